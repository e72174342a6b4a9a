#pragma once
// The steps of the module definition. module.cpp runs them in a fixed order;
// each family of bound items lives in its own translation unit.

#include <pybind11/pybind11.h>

// Every translation unit that binds items converts the enumerations alike.
#include "binding/enum_caster.hpp"

namespace Velto::PelluxApi::Python {

namespace py = pybind11;

// The exception class raised for every failing error code.
py::handle VeltoConnectionErrorType();

// The translator of PyVeltoConnectionException, asked before pybind11's own.
void RegisterConnectionExceptionTranslator(py::module_& module);
void RegisterEnumerations(py::module_& module);
void RegisterConstantGroups(py::module_& module);
// Imports dataclasses, then registers the record classes and the array view.
void RegisterRecords(py::module_& module);
// The NumPy structured type of Range; imports NumPy.
void RegisterRangeDtype(py::module_& module);
void RegisterErrorFunctions(py::module_& module);
void RegisterErrorInfoFunctions(py::module_& module);
void RegisterStringResourceFunctions(py::module_& module);
void RegisterVersionAttributes(py::module_& module);
// VeltoConnection with __exit__ and __enter__; the method families follow it.
void RegisterConnectionClass(py::module_& module);
void RegisterConnectionMethods(py::module_& module);
void RegisterCommandMethods(py::module_& module);
void RegisterMoveMethods(py::module_& module);
void RegisterTableVrIoMethods(py::module_& module);
void RegisterProgramMethods(py::module_& module);
void RegisterScopeControlMethods(py::module_& module);
void RegisterParamBlockMethods(py::module_& module);
void RegisterEthercatMethods(py::module_& module);
void RegisterMsBusMethods(py::module_& module);
void RegisterTypedParameterMethods(py::module_& module);
void RegisterNamedParameterMethods(py::module_& module);
// VeltoConnectionTCP, VeltoConnectionHUBRIX and VeltoConnectionCorvana.
void RegisterConnectionSubclasses(py::module_& module);

}  // namespace Velto::PelluxApi::Python
