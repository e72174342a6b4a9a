// The named accessors of ISystemParameters.

#include "binding/method_frame.hpp"
#include "binding/methods_named_parameters.hpp"

namespace Velto::PelluxApi::Python {

using Shared::ISystemParameters;

void RegisterSystemParameterAccessors(py::class_<PyVeltoConnectionWrapper>& cls) {
#include "binding/named_accessors_system.inc"
}

}  // namespace Velto::PelluxApi::Python
