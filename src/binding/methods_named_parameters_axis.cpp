// The named accessors of IAxisParameters.

#include "binding/method_frame.hpp"
#include "binding/methods_named_parameters.hpp"

namespace Velto::PelluxApi::Python {

using Shared::IAxisParameters;

void RegisterAxisParameterAccessors(py::class_<PyVeltoConnectionWrapper>& cls) {
#include "binding/named_accessors_axis.inc"
}

}  // namespace Velto::PelluxApi::Python
