// Registration of the connection classes and the exception translator.

#include <pybind11/functional.h>
#include <pybind11/stl.h>

#include <optional>

#include "binding/connection.hpp"
#include "binding/registration.hpp"

namespace Velto::PelluxApi::Python {

using Shared::EventCallback;

namespace {

// Handles only PyVeltoConnectionException. Any other type escapes the catch and is rethrown out of
// this function, so pybind11 passes it on to the next registered translator.
void TranslateConnectionException(std::exception_ptr exception) {
    if (!exception) return;
    try {
        std::rethrow_exception(exception);
    } catch (const PyVeltoConnectionException& error) {
        try {
            // The Python error is raised with (message, ErrorCode member) as its arguments. If
            // building that tuple fails, the Python error from that failure is restored instead,
            // so an error is still set.
            const py::tuple arguments = py::make_tuple(py::str(error.what()), error.code);
            PyErr_SetObject(VeltoConnectionErrorType().ptr(), arguments.ptr());
        } catch (py::error_already_set& failure) {
            failure.restore();
        }
    }
}

}  // namespace

void RegisterConnectionExceptionTranslator(py::module_&) { py::register_exception_translator(&TranslateConnectionException); }

void RegisterConnectionClass(py::module_& module) {
    py::class_<PyVeltoConnectionWrapper>(module, "VeltoConnection")
        .def("__exit__",
             [](ConnectionSelf self, const std::optional<py::type>& exc_type, const py::object&,
                const py::object&) {
                 // On an object whose __init__ never ran there is nothing to release, so __exit__
                 // raises InvalidContext.
                 if (self.object == nullptr) throw PyVeltoConnectionException(Shared::ErrorCode::InvalidContext);
                 self.object->ReleaseModule();
                 // Answers True when no exception was in flight. When there is one, it answers
                 // False so that Python re-raises it after the release.
                 return !exc_type.has_value();
             })
        .def("__enter__", [](ConnectionSelf self) {
            // An object whose __init__ never ran has no connection to share.
            return self.object == nullptr ? PyVeltoConnectionWrapper() : *self.object;
        });
}

void RegisterConnectionSubclasses(py::module_& module) {
    // With the defaults, hostName "" and port 0 make the constructor leave the module's own host
    // and port untouched. None gives an empty callback.
    py::class_<PyVeltoConnectionWrapperTCP, PyVeltoConnectionWrapper>(module, "VeltoConnectionTCP")
        .def(py::init<const EventCallback&, const TextArgument&, std::uint16_t>(), "Construct TCP context",
             py::arg("eventCallback") = py::none(), py::arg("hostName") = "", py::arg("port") = 0);
    py::class_<PyVeltoConnectionWrapperHUBRIX, PyVeltoConnectionWrapper>(module, "VeltoConnectionHUBRIX")
        .def(py::init<const EventCallback&>(), "Construct Hubrix-2 context", py::arg("eventCallback") = py::none());
    py::class_<PyVeltoConnectionWrapperCorvana, PyVeltoConnectionWrapper>(module, "VeltoConnectionCorvana")
        .def(py::init<const EventCallback&>(), "Construct Corvana context", py::arg("eventCallback") = py::none());
}

}  // namespace Velto::PelluxApi::Python
