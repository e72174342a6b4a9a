// The module functions that name and describe error codes.

#include "binding/registration.hpp"
#include "shared/error_codes.hpp"

namespace Velto::PelluxApi::Python {

// Adds two module functions that take an ErrorCode. Each lambda forwards the code to the shared
// function of the same name, and pybind11 converts that function's result for Python.
void RegisterErrorFunctions(py::module_& module) {
    module.def(
        "GetErrorName", [](Shared::ErrorCode code) { return Shared::GetErrorName(code); },
        "Retrieves the string alias name for the passed API error code (see ErrorCode)");
    module.def(
        "GetErrorString", [](Shared::ErrorCode code) { return Shared::GetErrorString(code); },
        "Retrieves the string representation (message) for the passed API error code (see ErrorCode)");
}

}  // namespace Velto::PelluxApi::Python
