// The floors of the call benchmark: pybind11 methods that do nothing, one with
// the GIL held and one that releases it, called like the connection methods.
#include <pybind11/pybind11.h>

namespace py = pybind11;

namespace {

struct Reference {};

}  // namespace

PYBIND11_MODULE(velto_bench_reference, module) {
    py::class_<Reference>(module, "Reference")
        .def(py::init<>())
        .def("Empty", [](Reference&) {})
        .def("EmptyReleasingGil", [](Reference&) {}, py::call_guard<py::gil_scoped_release>());
}
