// The named parameter accessors: a direct, typed call of one slot of a
// parameter interface per method, without docstring or argument names. They
// keep the GIL during the call.

#include "binding/method_frame.hpp"
#include "binding/methods_named_parameters.hpp"
#include "binding/registration.hpp"

namespace Velto::PelluxApi::Python {

using Shared::IProcessParameters;
using Shared::ISlotParameters;

void RegisterNamedParameterMethods(py::module_& module) {
    auto cls = ConnectionClass(module);
    RegisterAxisParameterAccessors(cls);
    RegisterSystemParameterAccessors(cls);
#include "binding/named_accessors_process.inc"
#include "binding/named_accessors_slot.inc"
}

}  // namespace Velto::PelluxApi::Python
