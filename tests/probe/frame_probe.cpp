// Test-only extension module: binds, through the method frame, operations of
// the families that VeltoConnection does not offer yet, so that tests can
// prove every argument adapter against the simulated controller. A
// ProbeConnection shares the handle of the connection it is made from.
// Import Velto_PelluxApi first; it registers the types used here.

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

    // Arrays with a count, in and out.
    Def<&IConnection::MoveAbsMulti>(cls, "MoveAbsMulti", "Counted float64 input", "None", Arg{"pos", "positions"},
                                    Arg{"axis", "axis", -1});
    Def<&IConnection::SetMultiAxisBase>(cls, "SetMultiAxisBase", "Counted int32 input", "None", Arg{"axes", "axes"});
    Def<py::overload_cast<std::int32_t, bool, std::uint64_t*, std::uint32_t, std::uint64_t&>(
        &IConnection::ParamBlockFetchChangedIO)>(cls, "ParamBlockFetchChangedIO", "Counted uint64 output",
                                                 "mask", Arg{"blk", "block"}, Arg{"outputs", "outputs"},
                                                 Arg{"values", "values"});
    Def<py::overload_cast<const std::uint32_t*, std::uint32_t, std::int32_t&>(&IConnection::ParamBlockDefineVr)>(
        cls, "ParamBlockDefineVr", "Counted uint32 input", "block", Arg{"indices", "indices"});

    // Arrays sized by another argument.
    Def<&IConnection::SetMultiTableValues>(cls, "SetMultiTableValues", "Sized float64 input", "None",
                                           Arg{"start_index", "start"}, Arg{"count", "count"},
                                           SizedArg<ValueOf<1>>{"values", "values"});
    Def<&IConnection::GetMultiTableValues>(cls, "GetMultiTableValues", "Sized float64 output", "None",
                                           Arg{"start_index", "start"}, Arg{"count", "count"},
                                           SizedArg<ValueOf<1>>{"values", "values"});
    Def<&IConnection::Ethercat_GetSubDevice_ESC_Register>(
        cls, "Ethercat_GetSubDevice_ESC_Register", "Sized uint8 output", "None", Arg{"slot", "slot"},
        Arg{"sub_device", "sub-device"}, Arg{"esc_offset", "offset"}, Arg{"data_length", "length"},
        SizedArg<ValueOf<3>>{"data", "data"});
    Def<py::overload_cast<std::int32_t, const Shared::Range*, std::uint32_t, double*, std::uint32_t, std::uint64_t*>(
        &IConnection::ParamBlockFetchChangedAxisParam)>(cls, "ParamBlockFetchChangedAxisParam", "Range array", "None",
                                                        Arg{"blk", "block"}, Arg{"ranges", "ranges"},
                                                        Arg{"values", "values"},
                                                        SizedArg<SumOfRangeCounts<1>>{"changed_bitmasks", "masks"});
    Def<py::overload_cast<std::int32_t, const std::int32_t*, std::uint32_t, double*, std::uint32_t, std::uint64_t*>(
        &IConnection::ParamBlockFetchChangedAxisParam)>(cls, "ParamBlockFetchChangedAxisParam", "Axis array", "None",
                                                        Arg{"blk", "block"}, Arg{"axes", "axes"},
                                                        Arg{"values", "values"},
                                                        SizedArg<LengthOf<1>>{"changed_bitmasks", "masks"});
    Def<py::overload_cast<std::int32_t, Shared::Range, double*, std::uint32_t, std::uint64_t*>(
        &IConnection::ParamBlockFetchChangedAxisParam)>(cls, "ParamBlockFetchChangedAxisParam", "One Range", "None",
                                                        Arg{"blk", "block"}, Arg{"axes", "axes"},
                                                        Arg{"values", "values"},
                                                        SizedArg<RangeCountOf<1>>{"changed_bitmasks", "masks"});

    // Lists: names, values, in/out.
    Def<&IConnection::ParamBlockDefineAxis>(cls, "ParamBlockDefineAxis", "Name list", "block",
                                            Arg{"axisParams", "names"});
    Def<py::overload_cast<const std::vector<Shared::Range>&, std::int32_t&>(&IConnection::ParamBlockDefineIO)>(
        cls, "ParamBlockDefineIO", "Range list", "block", Arg{"ranges", "ranges"});
    Def<&IConnection::ParamBlockFetchAllProgVar>(cls, "ParamBlockFetchAllProgVar", "In/out names", "None",
                                                 Arg{"blk", "block"}, Arg{"values", "values"});
    Def<py::overload_cast<std::int32_t, bool, std::vector<std::uint64_t>&, std::uint64_t&>(
        &IConnection::ParamBlockFetchChangedIO)>(cls, "ParamBlockFetchChangedIO", "In/out numbers", "mask",
                                                 Arg{"blk", "block"}, Arg{"outputs", "outputs"},
                                                 Arg{"values", "values"});

    // Callbacks.
    Def<&IConnection::Dir>(cls, "Dir", "Record callback", "None", Arg{"handler", "handler", py::none()});
    Def<py::overload_cast<const Shared::BasicFunctionNameCallback&>(&IConnection::GetBasicFunctionNames)>(
        cls, "GetBasicFunctionNames", "Callback answering a bool", "None", Arg{"handler", "handler"});
    Def<py::overload_cast<const Shared::BasicFunctionInfoCallback&>(&IConnection::GetBasicFunctionInfos)>(
        cls, "GetBasicFunctionInfos", "Tuple callback", "None", Arg{"handler", "handler"});

    // Two outputs; a string view output; a parameter interface with the GIL kept.
    Def<&IConnection::GetFrameGroup>(cls, "GetFrameGroup", "Two outputs", "offset and axes", Arg{"group", "group"});
    Def<&IConnection::Ethercat_GetStatusMaskAndTriggerPattern>(cls, "Ethercat_GetStatusMaskAndTriggerPattern",
                                                               "Two outputs", "mask and pattern",
                                                               Arg{"slot", "slot"}, Arg{"conf_addr", "address"});
    Def<py::overload_cast<std::int32_t, std::uint32_t, std::string_view&>(&IConnection::ParamBlockGetProgStrValue)>(
        cls, "ParamBlockGetProgStrValue", "String view output", "text", Arg{"blk", "block"},
        Arg{"index", "index"});
    DefUndocumented<&Shared::IAxisParameters::GetAxisParameter_ACCEL, Gil::Hold>(cls, "GetAxisParameter_ACCEL");
    DefUndocumented<&Shared::IAxisParameters::SetAxisParameter_ACCEL, Gil::Hold>(cls, "SetAxisParameter_ACCEL");

    module.def("CallBasicFunctionInfoBridge", &CallBasicFunctionInfoBridge);
}
