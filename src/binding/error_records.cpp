// The record classes of error reports, ending with ErrorInfo.

#include "binding/record_binding.hpp"

namespace Velto::PelluxApi::Python {

// Each error record type becomes a Python class through the shared `dataclass` object passed in.
// Only the class docstring is given here; the Python name is not passed at this call.
void RegisterErrorRecords(py::module_& module, const py::object& dataclass) {
    using namespace Shared;
    RegisterDataclassRecord<SystemErrorInfo>(module, dataclass, "System error info");
    RegisterDataclassRecord<UnitErrorInfo>(module, dataclass, "Unit error info");
    RegisterDataclassRecord<AxisErrorInfo>(module, dataclass, "Axis error info");
    RegisterDataclassRecord<EthercatSubDeviceErrorInfo>(module, dataclass,
                                                        "EtherCat sub-device error info");
    RegisterDataclassRecord<MsBusNetworkErrorInfo>(module, dataclass, "MS-Bus network error info");
    RegisterDataclassRecord<MsBusSliceErrorInfo>(module, dataclass, "MS-Bus slice error info");
    // ErrorInfo is registered after the part records and is the record handed to the EnumErrors
    // traversal callback.
    RegisterDataclassRecord<ErrorInfo>(
        module, dataclass, "Data used with a callback for traversing errors by EnumErrors function");
}

}  // namespace Velto::PelluxApi::Python
