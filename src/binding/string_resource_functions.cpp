// The module functions that answer string resources and EtherCAT names.

#include <cstdint>
#include <string_view>

#include "binding/registration.hpp"
#include "shared/string_resources.hpp"

namespace Velto::PelluxApi::Python {

void RegisterStringResourceFunctions(py::module_& module) {
    // The numeric overload comes first, so an int key never reaches the text one.
    module.def(
        "GetStringResource",
        [](std::string_view category, std::uint64_t key) { return Shared::GetStringResource(category, key); },
        "Retrieves the string resource by category and optional numeric resource key within category");
    module.def(
        "GetStringResource",
        [](std::string_view category, std::string_view key) { return Shared::GetStringResource(category, key); },
        "Retrieves the string resource by category and optional string resource key within category");
    module.def(
        "GetEthercatVID_Name", [](std::uint32_t vendor) { return Shared::GetEthercatVID_Name(vendor); },
        "Retrieves the name associated with a given EtherCAT Vendor ID (VID).");
    module.def(
        "GetEthercatPID_Name",
        [](std::uint32_t vendor, std::uint32_t product) { return Shared::GetEthercatPID_Name(vendor, product); },
        "Retrieves the name associated with a given EtherCAT Vendor ID (VID) and Product ID (PID).");
}

}  // namespace Velto::PelluxApi::Python
