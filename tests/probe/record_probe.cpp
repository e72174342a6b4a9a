// Test-only extension module: shows Python the raw bytes of the records and
// the NumPy structured type of Range that Velto_PelluxApi registers. Import
// Velto_PelluxApi first; it registers the record classes and the dtype.

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <utility>
#include <vector>

#include "shared/records.hpp"

namespace {

namespace py = pybind11;
using namespace Velto::PelluxApi::Shared;

template <class... Records>
void AddToBytes(py::module_& module) {
    (module.def("to_bytes",
                [](const Records& record) {
                    return py::bytes(reinterpret_cast<const char*>(&record), sizeof record);
                }),
     ...);
}

}  // namespace

PYBIND11_MODULE(velto_record_probe, module) {
    // to_bytes(record) -> the record's bytes as a connection module sees them.
    AddToBytes<VersionInfo, FileInfo, DataStreamPacket, ProgressInfo, Range, ProcessInfo,
               EthercatSubDevice_Axis, EthercatSubDevice_IORange, EthercatNodeInfo, EthercatInfo,
               MsBusSliceInfo, SystemErrorInfo, UnitErrorInfo, AxisErrorInfo,
               EthercatSubDeviceErrorInfo, MsBusNetworkErrorInfo, MsBusSliceErrorInfo, ErrorInfo>(
        module);
    module.def("range_dtype", [] { return py::dtype::of<Range>(); });
    // ranges(array) -> the (start, count) pairs of an array converted to Range.
    module.def("ranges", [](const py::array_t<Range, py::array::c_style>& array) {
        std::vector<std::pair<std::uint32_t, std::uint32_t>> pairs;
        const Range* first = array.data();
        for (py::ssize_t i = 0; i < array.size(); ++i) pairs.emplace_back(first[i].start, first[i].count);
        return pairs;
    });
}
