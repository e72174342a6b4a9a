// Test-only extension module: binds, through the method frame, the argument
// forms that VeltoConnection's own methods cannot show, so that tests can prove
// those adapters against the simulated controller, and calls a callback bridge
// as a module would. A ProbeConnection shares the handle of the connection it
// is made from. Import Velto_PelluxApi first; it registers the types used here.

#include "binding/method_frame.hpp"

namespace {

namespace py = pybind11;
using namespace Velto::PelluxApi;
using namespace Velto::PelluxApi::Python;
using Shared::IConnection;

class ProbeConnection : public PyVeltoConnectionWrapper {
public:
    explicit ProbeConnection(const PyVeltoConnectionWrapper& connection) : PyVeltoConnectionWrapper(connection) {}
};

// Calls a BasicFunctionInfo bridge as a module would, with the parameter
// arrays present or missing, and raises what the bridge kept.
void CallBasicFunctionInfoBridge(const PyBasicFunctionInfoCallback& handler, std::uint32_t count,
                                 bool with_arrays) {
    std::exception_ptr captured;
    Shared::BasicFunctionInfoCallback bridge;
    MakeCallbackBridge(bridge, handler, &captured);
    const std::vector<Shared::BasicDataType> types(count, Shared::BasicDataType::Integer);
    const std::vector<std::string_view> names(count, "p");
    {
        py::gil_scoped_release release;
        bridge("f", 1, "text", Shared::BasicDataType::Float, count, with_arrays ? types.data() : nullptr,
               with_arrays ? names.data() : nullptr);
    }
    if (captured) std::rethrow_exception(captured);
}

}  // namespace

PYBIND11_MODULE(velto_frame_probe, module) {
    py::class_<ProbeConnection, PyVeltoConnectionWrapper> cls(module, "ProbeConnection");
    cls.def(py::init<const PyVeltoConnectionWrapper&>());

    // Forms the real methods do not take: a list reaching a counted uint32 array
    // (the real ParamBlockDefineVr hands a list to its vector form), and a
    // callback left out for its default None (the real Dir has no default).
    Def<py::overload_cast<const std::uint32_t*, std::uint32_t, std::int32_t&>(&IConnection::ParamBlockDefineVr)>(
        cls, "ParamBlockDefineVr", "Counted uint32 input", "block", Arg{"indices", "indices"});
    Def<&IConnection::Dir>(cls, "Dir", "Record callback", "None", Arg{"handler", "handler", py::none()});

    module.def("CallBasicFunctionInfoBridge", &CallBasicFunctionInfoBridge);
}
