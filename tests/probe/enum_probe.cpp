// Test-only extension module: passes enumeration values through the binding's
// enumeration caster, so Python tests can check both directions of the
// conversion. Import Velto_PelluxApi first; it registers the Python types.

#include <string>
#include <type_traits>

#include "binding/enum_caster.hpp"

namespace {

namespace py = pybind11;
using namespace Velto::PelluxApi::Shared;

// native_<Name>(member) -> the native value as an int of the underlying type;
// make_<Name>(int) -> the native value turned into its Python form.
template <typename T>
void AddProbe(py::module_& module, const char* name) {
    using Underlying = std::underlying_type_t<T>;
    module.def((std::string("native_") + name).c_str(), [](T value) { return static_cast<Underlying>(value); });
    module.def((std::string("make_") + name).c_str(), [](Underlying value) { return static_cast<T>(value); });
}

}  // namespace

PYBIND11_MODULE(velto_enum_probe, module) {
    AddProbe<MsBusSliceStatus>(module, "MsBusSliceStatus");
    AddProbe<MsBusSliceStatusEx>(module, "MsBusSliceStatusEx");
    AddProbe<MsBusSliceInfoFields>(module, "MsBusSliceInfoFields");
    AddProbe<BasicDataType>(module, "BasicDataType");
    AddProbe<ConnectionType>(module, "ConnectionType");
    AddProbe<ErrorCode>(module, "ErrorCode");
    AddProbe<AxisStatus>(module, "AxisStatus");
    AddProbe<AxisType>(module, "AxisType");
    AddProbe<FileType>(module, "FileType");
    AddProbe<SyncControl>(module, "SyncControl");
}
