#pragma once
// The named accessors of the parameter interfaces: one method per operation,
// registered from the rows that tools/gen_contract.py derives from the
// contract table. The two large interfaces have translation units of their own.

#include "binding/connection.hpp"

namespace Velto::PelluxApi::Python {

void RegisterAxisParameterAccessors(py::class_<PyVeltoConnectionWrapper>& cls);
void RegisterSystemParameterAccessors(py::class_<PyVeltoConnectionWrapper>& cls);

}  // namespace Velto::PelluxApi::Python
