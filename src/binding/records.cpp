// The record classes up to MsBusSliceInfo, the array view of
// EthercatNodeInfo.axes and the NumPy structured type of Range.

#include <pybind11/numpy.h>

#include "binding/record_binding.hpp"

namespace Velto::PelluxApi::Python {

namespace {

using namespace Shared;

using EthercatNodeAxesView = ArrayViewOf<&EthercatNodeInfo::axes>;

// Registers the Python type of the axes view; its instances come only from the
// EthercatNodeInfo.axes property, each holding the node and the member's offset.
void RegisterEthercatNodeAxesView(py::module_& module) {
    using Element = EthercatSubDevice_Axis;
    // Only the axes property makes views: an instance made through __new__
    // would hold no node, so the type refuses instantiation altogether.
    py::class_<EthercatNodeAxesView>(
        module, "EthercatNodeInfo_axes",
        "Helper structure to provide access to array member axes of EthercatNodeInfo structure",
        py::custom_type_setup([](PyHeapTypeObject* heap_type) {
            // The flag is set while the heap type is being set up, so calling
            // EthercatNodeInfo_axes from Python raises TypeError.
            heap_type->ht_type.tp_flags |= Py_TPFLAGS_DISALLOW_INSTANTIATION;
        }))
        .def(
            "__getitem__",
            [](const EthercatNodeAxesView& view, std::size_t index) -> Element& {
                // At throws std::out_of_range at index kSize or above, which Python sees as
                // IndexError; reference_internal ties the returned axis record to the view, which
                // in turn keeps the node alive.
                return view.At(index);
            },
            py::return_value_policy::reference_internal)
        .def("__setitem__", [](const EthercatNodeAxesView& view, std::size_t index,
                               const Element& value) { view.At(index) = value; })
        .def("__len__", [](const EthercatNodeAxesView&) { return EthercatNodeAxesView::kSize; });
}

}  // namespace

// Registers the record classes, the axes view and, last, the error records; every class except
// EthercatNodeInfo goes through dataclasses.dataclass.
void RegisterRecords(py::module_& module) {
    // Imported once and handed to each dataclass registration below.
    const py::object dataclass = py::module_::import("dataclasses").attr("dataclass");
    RegisterDataclassRecord<VersionInfo>(module, dataclass, "Version info");
    RegisterDataclassRecord<FileInfo>(
        module, dataclass, "Data used with a callback for processing the response of Dir command");
    RegisterDataclassRecord<DataStreamPacket>(
        module, dataclass,
        "Data used with a callback for streaming back the response of commands that return string "
        "data");
    RegisterDataclassRecord<ProgressInfo>(module, dataclass, "Data used with progress callback");
    RegisterDataclassRecord<Range>(module, dataclass,
                                   "A structure representing a range of consecutive values");
    RegisterDataclassRecord<ProcessInfo>(
        module, dataclass,
        "Data used with a callback for processing the response of Process command");

    // One docstring is shared by the axis, I/O range and node classes.
    constexpr const char* kEnumSubDevicesDoc =
        "Data used with a callback for processing the response of "
        "VeltoConnection.Ethercat_EnumSubDevices command";
    RegisterDataclassRecord<EthercatSubDevice_Axis>(module, dataclass, kEnumSubDevicesDoc);
    RegisterDataclassRecord<EthercatSubDevice_IORange>(module, dataclass, kEnumSubDevicesDoc);
    // Registered after the axis record, the class that its __getitem__ returns.
    RegisterEthercatNodeAxesView(module);
    // Not a dataclass: it keeps identity comparison and the default repr.
    RegisterRecord<EthercatNodeInfo>(module, kEnumSubDevicesDoc);
    RegisterDataclassRecord<EthercatInfo>(module, dataclass,
                                          "Data used with EthercatInfoCallback callback");
    RegisterDataclassRecord<MsBusSliceInfo>(
        module, dataclass,
        "Data used with MsBusSliceInfoCallback callback for processing the response MS-Bus "
        "functions returning list of slices such as VeltoConnection.MsBus_EnumNetwork and "
        "VeltoConnection.MsBus_StartNetwork");
    // The error records take the same decorator object.
    RegisterErrorRecords(module, dataclass);
}

// Gives Range a NumPy structured dtype with the fields start and count, in that order; the module
// argument is not used.
void RegisterRangeDtype(py::module_&) { PYBIND11_NUMPY_DTYPE(Range, start, count); }

}  // namespace Velto::PelluxApi::Python
