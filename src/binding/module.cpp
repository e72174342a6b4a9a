// Module entry and the ordered definition of everything Python sees.

#include <pybind11/gil_safe_call_once.h>
#include <pybind11/pybind11.h>

#include "binding/registration.hpp"

namespace Velto::PelluxApi::Python {

namespace {

void SetModuleDocstring(py::module_& module) { module.doc() = "Velto Pellux API"; }

// Created once per process; a second run of the definition reuses it and
// leaves the module attribute alone.
PYBIND11_CONSTINIT py::gil_safe_call_once_and_store<py::object> g_connection_error;

void CreateConnectionError(py::module_& module) {
    g_connection_error.call_once_and_store_result([&module] {
        return py::object(py::exception<void>(module, "VeltoConnectionError", PyExc_Exception));
    });
}

using RegistrationStep = void (*)(py::module_&);

// The order is part of the module's contract: later steps rely on types
// registered by earlier ones, and attributes appear in this order.
constexpr RegistrationStep kDefinitionSteps[] = {
    SetModuleDocstring,
    CreateConnectionError,
    RegisterConnectionExceptionTranslator,
    RegisterEnumerations,
    RegisterConstantGroups,
    RegisterRecords,
    RegisterRangeDtype,
    RegisterErrorFunctions,
    RegisterErrorInfoFunctions,
    RegisterStringResourceFunctions,
    RegisterVersionAttributes,
    RegisterConnectionClass,
    RegisterConnectionMethods,
    RegisterCommandMethods,
    RegisterMoveMethods,
    RegisterTableVrIoMethods,
    RegisterProgramMethods,
    RegisterScopeControlMethods,
    RegisterParamBlockMethods,
    RegisterEthercatMethods,
    RegisterMsBusMethods,
    RegisterTypedParameterMethods,
    RegisterNamedParameterMethods,
    RegisterConnectionSubclasses,
};

}  // namespace

py::handle VeltoConnectionErrorType() { return g_connection_error.get_stored(); }

void DefineModule(py::module_& module) {
    for (RegistrationStep step : kDefinitionSteps) step(module);
}

}  // namespace Velto::PelluxApi::Python

PYBIND11_MODULE(Velto_PelluxApi, module, pybind11::multiple_interpreters::not_supported()) {
    Velto::PelluxApi::Python::DefineModule(module);
}
