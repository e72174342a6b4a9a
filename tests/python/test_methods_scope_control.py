"""SCOPE, frame groups, disable groups, controller control and the error scan:
names and arguments, overload choice, defaults, results and the error handler."""
import struct

import numpy as np
import pytest

import simctl
from signatures import overloads

ALL_BITS = 0xFFFF_FFFF

# Per method, per overload in registration order: the arguments (with " = default"
# where there is one) and the first line of the summary.
SURFACE = {
    "DeleteFrameGroup": [(["group"], "Delete frame group.")],
    "SetFrameGroup": [(["group", "tableOffset", "axes"], "Define new frame group.")],
    "GetFrameGroup": [(["group"], "Get frame group info.")],
    "ScopeOff": [([], "Disable SCOPE.")],
    "ScopeOn": [
        ([], "Enable SCOPE with previous settings."),
        (["period_cycles"], "Enable SCOPE with previous settings and new capture period."),
        (["period_cycles", "table_start", "table_end", "prms"],
         "Enable SCOPE and configure for capture to TABLE range."),
        (["period_cycles", "fifo_name", "fifo_size", "sample_count", "prms"],
         "Enable SCOPE and configure for capture to FIFO."),
    ],
    "Trigger": [(["rearm = False"], "Starts a previously set up SCOPE command.")],
    "EnumErrors": [(["error_handler", "mask = {All}"],
                    "Checks for zentor and axis error state and reports the error(s).")],
    "UnitClear": [([], "Execute UNIT_CLEAR command to clear system and unit errors.")],
    "LockController": [(["lock_code"], "Locks the controller up by an up to 7 digit lock code.")],
    "UnlockController": [(["lock_code"], "Unlocks the controller been locked.")],
    "ClearDisableGroups": [([], "Clear disable groups.")],
    "AddDisableGroup": [(["axes"], "Add new disable group."), (["axes"], "Add new disable group.")],
    "Initialise": [([], "Sets all Axis Parameters to their default values.")],
}


def surface(method):
    """(arguments, with " = default" where there is one, and the first summary line) per overload."""
    return [([name if default is None else f"{name} = {default}" for name, default in overload.arguments],
             overload.summary) for overload in overloads(method)]


def error_info(type_bits, unit_slot=0, comms_type=0, axis=0, axis_type=0, axis_slot=0, axis_status=0):
    data = bytearray(140)
    struct.pack_into("<I", data, 0, type_bits)
    struct.pack_into("<ii", data, 8, unit_slot, comms_type)
    struct.pack_into("<iHxxiQ", data, 16, axis, axis_type, axis_slot, axis_status)
    return bytes(data)


def test_names_arguments_defaults_and_summaries(V):
    expected = {name: [([argument.format(All="ErrorInfoType.All") for argument in arguments], summary)
                       for arguments, summary in forms] for name, forms in SURFACE.items()}
    assert {name: surface(getattr(V.VeltoConnection, name)) for name in SURFACE} == expected


def test_docstrings_carry_the_rules(V):
    doc = V.VeltoConnection.GetFrameGroup.__doc__.rstrip("\n")
    assert doc.endswith("Returns:\n    On success a tuple is returned containing following:\n"
                        "    Current start offset of TABLE range used by the frame group\n"
                        "    Array of axis indices currently belonging to the frame group")
    rules = {
        "DeleteFrameGroup": "When the group is deleted FRAME is set to 0.",
        "Trigger": "This allows you to manually start the scope capture.",
        "EnumErrors": "The SYSTEM_ERROR and MOTION_ERROR are examined as a first step.",
        "UnitClear": "See Velto BASIC help for more details.",
        "LockController": '"lock_code": (up to) 7-digit lock/unlock code.',
        "Initialise": "NOTE: INITIALISE may reset a parameter relating to a digital drive communication or "
                      "encoder causing the connection to be lost.",
    }
    for name, text in rules.items():
        assert text in getattr(V.VeltoConnection, name).__doc__, name


@pytest.mark.parametrize("arguments, keywords, slot, received", [
    ((), {}, 269, {}),
    ((20,), {}, 268, {"period_cycles": 20}),
    ((2, 10, 19, ["MPOS AXIS(0)", "DPOS"]), {}, 267,
     {"period_cycles": 2, "table_start": 10, "table_end": 19, "prms": simctl.Elements(2, [b"MPOS AXIS(0)", b"DPOS"])}),
    ((2, 10, 19, []), {}, 267,
     {"period_cycles": 2, "table_start": 10, "table_end": 19, "prms": simctl.Elements(0, [])}),
    ((), {"period_cycles": 1, "fifo_name": "cap.fifo", "fifo_size": 4096, "sample_count": 100, "prms": ["FE"]}, 265,
     {"period_cycles": 1, "fifo_name": b"cap.fifo", "fifo_size": 4096, "sample_count": 100,
      "prms": simctl.Elements(1, [b"FE"])}),
])
def test_scope_on_reaches_the_form_of_its_arguments(V, sim, tcp, arguments, keywords, slot, received):
    assert tcp.ScopeOn(*arguments, **keywords) is None
    call = sim.last_call()
    assert (call.slot, call.args, call.gil) == (slot, received, False)


@pytest.mark.parametrize("call", [
    lambda c: c.ScopeOn(1, 2),
    lambda c: c.ScopeOn(1, 2, 3),
    lambda c: c.ScopeOn(1, "f", 3, ["DPOS"]),
    lambda c: c.ScopeOn(1, 2, 3, ["DPOS", 4]),
    lambda c: c.ScopeOn(1, 2, 3, "DPOS"),
    lambda c: c.ScopeOn(-1),
    lambda c: c.DeleteFrameGroup(-1),
    lambda c: c.SetFrameGroup(1, 0, [2**31]),
    lambda c: c.SetFrameGroup(1, 0, [1.0]),
    lambda c: c.LockController(2**32),
    lambda c: c.UnlockController(-1),
    lambda c: c.EnumErrors(5),
    lambda c: c.EnumErrors(None, 1),
    lambda c: c.AddDisableGroup(np.array([1.5])),
    lambda c: c.AddDisableGroup([2**31]),
])
def test_arguments_that_do_not_convert_call_nothing(V, sim, tcp, call):
    with pytest.raises(TypeError):
        call(tcp)
    assert sim.calls() == []


def test_defaults_reach_the_operation(V, sim, tcp):
    tcp.Trigger()
    tcp.Trigger(rearm=True)
    assert [call.args["rearm"] for call in sim.calls("Trigger")] == [False, True]

    tcp.EnumErrors(None)
    tcp.EnumErrors(lambda info: None, V.ErrorInfoType.System | V.ErrorInfoType.Axis)
    assert [call.args for call in sim.calls("EnumErrors")] == [
        {"error_handler": simctl.Handler(True), "mask": ALL_BITS},
        {"error_handler": simctl.Handler(False), "mask": 0b101},
    ]


def test_lock_code_range_is_left_to_the_controller(V, sim, tcp):
    tcp.LockController(2**32 - 1)
    tcp.UnlockController(12345678)
    assert [call.args["lock_code"] for call in sim.calls()] == [2**32 - 1, 12345678]


@pytest.mark.parametrize("axes", [[], [3, -1, 2**31 - 1]])
def test_get_frame_group_returns_offset_and_a_new_list(V, sim, tcp, axes):
    sim.script("GetFrameGroup", outputs={"tableOffset": 500, "axes": axes})
    first = tcp.GetFrameGroup(4)
    second = tcp.GetFrameGroup(4)
    assert first == second == (500, axes)
    assert type(first[1]) is list and first[1] is not second[1]
    assert sim.last_call().args["group"] == 4


def test_get_frame_group_failure_raises(V, sim, tcp):
    sim.script("GetFrameGroup", result=0x1_0000_000C, outputs={"tableOffset": 7, "axes": [1]})
    with pytest.raises(V.VeltoConnectionError) as raised:
        tcp.GetFrameGroup(1)
    assert raised.value.args[1] == V.ErrorCode.BadArgument


@pytest.mark.parametrize("axes, slot, received", [
    (np.arange(6, dtype=np.int32).reshape(2, 3), 373, [0, 1, 2, 3, 4, 5]),
    (np.array([], dtype=np.int32), 373, []),
    ([4, -1], 372, [4, -1]),
    ((7,), 372, [7]),
    (np.array([8, 9], dtype=np.int64), 372, [8, 9]),
])
def test_add_disable_group_forms(V, sim, tcp, axes, slot, received):
    tcp.AddDisableGroup(axes)
    call = sim.last_call()
    assert (call.slot, call.args["axes"]) == (slot, simctl.Elements(len(received), received))


@pytest.mark.parametrize("worker", [False, True])
def test_enum_errors_hands_each_record_to_the_handler(V, sim, tcp, worker):
    records = [error_info(0x1), error_info(0x2 | 0x4, unit_slot=5, comms_type=32, axis=3, axis_type=2, axis_slot=7,
                                          axis_status=0x4)]
    sim.script("EnumErrors", callbacks=records, worker=worker)
    seen = []
    tcp.EnumErrors(seen.append, V.ErrorInfoType.All)
    assert [type(info).__name__ for info in seen] == ["ErrorInfo", "ErrorInfo"]
    assert seen[0].type == V.ErrorInfoType.System
    unit_and_axis = seen[1]
    assert unit_and_axis.type == V.ErrorInfoType.Unit | V.ErrorInfoType.Axis
    assert (unit_and_axis.unit_error.slot, unit_and_axis.unit_error.comms_type) == (5, V.SlotCommsType.SERCOS)
    axis_error = unit_and_axis.axis_error
    assert (axis_error.axis, axis_error.type, axis_error.slot, axis_error.status) == (
        3, V.AxisType.Servo, 7, V.AxisStatus.COMMS_ERROR)
    call = sim.last_call("EnumErrors")
    assert call.gil is False and all(callback.gil is False for callback in call.callbacks)
    assert (call.callbacks[0].thread != call.thread) == worker


def test_enum_errors_handler_exception_after_the_scan_or_dropped_for_a_code(V, sim, tcp):
    sim.script("EnumErrors", callbacks=[error_info(0x1), error_info(0x2), error_info(0x4)])
    seen = []

    def handler(info):
        seen.append(int(info.type))
        if info.type == V.ErrorInfoType.Unit:
            raise RuntimeError("handler failed")

    with pytest.raises(RuntimeError, match="handler failed"):
        tcp.EnumErrors(handler)
    assert seen == [0x1, 0x2, 0x4]

    sim.script("EnumErrors", callbacks=[error_info(0x2)], result=0x1_0000_000C)
    with pytest.raises(V.VeltoConnectionError) as raised:
        tcp.EnumErrors(handler)
    assert raised.value.args[1] == V.ErrorCode.BadArgument
