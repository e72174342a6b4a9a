#pragma once
// The register and CoE object methods, registered by RegisterEthercatMethods
// inside the EtherCAT run, in the order of their interface operations.

#include "binding/connection.hpp"

namespace Velto::PelluxApi::Python {

void RegisterEthercatRegisterAccess(py::class_<PyVeltoConnectionWrapper>& cls);
void RegisterEthercatCoeObjectAccess(py::class_<PyVeltoConnectionWrapper>& cls);

}  // namespace Velto::PelluxApi::Python
