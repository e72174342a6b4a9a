// The module functions that describe error records.

#include "binding/registration.hpp"
#include "shared/error_info_text.hpp"

namespace Velto::PelluxApi::Python {

namespace {

// Docstring of GetErrorInfoStringEx. The braced names are shown to Python users as placeholders
// for the format argument. The escaped sequences put a backslash followed by a quote around
// {ERROR_MSG} in the text that help() shows.
constexpr const char* kGetErrorInfoStringExDoc =
    "Retrieves the string representation (message) of given type for the error info (see velto_ErrorInfo "
    "structure) with optional formatting (see extended_fmt parameter)\n"
    "\n"
    "A comprehensive example of format string is (assume line concatenation below - defining a single string):\n"
    " Error: \\\"{ERROR_MSG}\\\"\n"
    " [Axis {AXIS}, type:{ATYPE}, status:{AXISSTATUS}, slot:{SLOT} ]\n"
    " [Ethercat slot:{SLOT}, error:{ERROR}, on-line:{ETHERCAT_IS_ONLINE}, vendor:{VENDOR_ID}, "
    "product:{PRODUCT_CODE}, index:{ETHERCAT_INDEX}, alias_addr:{ETHERCAT_ALIAS_ADDR}, "
    "conf_addr:{ETHERCAT_CONFIGURED_ADDR}, drive_profile:{ETHERCAT_DRIVE_PROFILE}, "
    "drive_mode:{ETHERCAT_DRIVE_MODE} ]\n"
    " [MsBus slot:{SLOT}, error_flags:{MSBUS_ERROR_FLAGS} ]\n"
    " [MSBus slice address:{MSBUS_SLICE_ADDR}, status:{MSBUS_SLICE_STATUS}, status_ex:{MSBUS_SLICE_STATUS_EX}]\n"
    " [System error:{SYSTEM_ERROR} ]\n"
    " [Slot {SLOT}, commstype:{COMMSTYPE}]";

}  // namespace

// Both functions take the ErrorInfo by const reference, so Python passes an instance of the bound
// ErrorInfo record. The ErrorInfoStringType argument chooses which text is produced.
void RegisterErrorInfoFunctions(py::module_& module) {
    module.def(
        "GetErrorInfoString",
        [](const Shared::ErrorInfo& info, Shared::ErrorInfoStringType type) {
            return Shared::GetErrorInfoString(info, type);
        },
        "Get string representation of given type for given error info");
    module.def(
        "GetErrorInfoStringEx",
        [](const Shared::ErrorInfo& info, Shared::ErrorInfoStringType type, std::string_view format) {
            // pybind11 turns the Python str into a string_view that refers to the Python object's
            // data during this call, and the view is handed on without a copy.
            return Shared::GetErrorInfoStringEx(info, type, format);
        },
        kGetErrorInfoStringExDoc);
}

}  // namespace Velto::PelluxApi::Python
