"""Typed parameters by name and the named parameter accessors: names and
arguments, conversions at the edges of each value type, the string buffer
form, and the accessors' positional, GIL-holding calls."""
import re

import pytest

import simctl
from signatures import overloads

SCOPES = {"System": None, "Axis": "axis", "Process": "process", "Slot": "slot", "Port": "port"}
# Value type: getter and setter summaries up to the scope word.
VALUE_TYPES = {
    "Double": ("Get double value of", "Set double value to"),
    "Int64": ("Get 64-bit signed integer value of", "Set 64 bit signed integer value to"),
    "UInt64": ("Get 64 bit unsigned integer value of", "Set 64 bit unsigned integer value to"),
    "Int32": ("Get 32-bit signed integer value of", "Set 32-bit signed integer value to"),
    "UInt32": ("Get 32-bit unsigned integer value of", "Set 32 bit unsigned integer value to"),
    "Bool": ("Get boolean value of", "Set boolean value to"),
}


def typed_methods():
    """(name, arguments, summary) of every typed method but the string ones."""
    for scope, index in SCOPES.items():
        inputs = ["param_name"] + ([index] if index else [])
        for type_word, (getter, setter) in VALUE_TYPES.items():
            of_scope = f" {scope.lower()} parameter by name"
            yield f"Get{scope}Parameter{type_word}Value", inputs, getter + of_scope
            yield f"Set{scope}Parameter{type_word}Value", inputs + ["value"], setter + of_scope


def test_typed_methods_names_arguments_and_summaries(V):
    for name, arguments, summary in typed_methods():
        method = getattr(V.VeltoConnection, name)
        (overload,) = overloads(method)
        assert overload.arguments == [(argument, None) for argument in arguments], name
        assert overload.body.split("\n\n")[0] == summary, name
        assert method.__doc__.endswith("Returns:\n    " + ("None" if name.startswith("Set") else
                                                           "Variable to receive the value") + "\n"), name


def test_string_forms_in_registration_order(V):
    doc = V.VeltoConnection.GetSystemParameterStringValue.__doc__
    assert [overload.names for overload in overloads(V.VeltoConnection.GetSystemParameterStringValue)] == \
        [["param_name", "buff", "buff_size"], ["param_name"]]
    assert "Get string value of system parameter by name, into provided buffer with size\n" in doc
    assert '"buff_size": Size of the buffer on input and on exit required buffer size including null terminator' \
        in doc
    (overload,) = overloads(V.VeltoConnection.SetSystemParameterStringValue)
    assert overload.names == ["param_name", "value"]


def test_one_accessor_per_parameter_operation(V):
    operations = [op for op in simctl.OPERATIONS if op.interface != "IConnection"]
    accessors = {name for name in vars(V.VeltoConnection) if re.match(r"(Get|Set)\w+Parameter_", name)}
    assert accessors == {op.name for op in operations}
    assert (len([n for n in accessors if n.startswith("Get")]), len([n for n in accessors if n.startswith("Set")])) \
        == (299, 214)
    # Read-only parameters and the slot interface have no setter.
    assert "GetAxisParameter_DPOS" in accessors and "SetAxisParameter_DPOS" not in accessors
    assert not [name for name in accessors if name.startswith("SetSlotParameter_")]
    # No docstring beyond the signature, and no argument names.
    doc = V.VeltoConnection.SetAxisParameter_ACCEL.__doc__
    (overload,) = overloads(V.VeltoConnection.SetAxisParameter_ACCEL)
    assert overload.body == "" and "arg0" in doc and "axis" not in doc


@pytest.mark.parametrize("method, arguments", [
    ("SetAxisParameterUInt32Value", ("p", 0, -1)),
    ("SetAxisParameterUInt32Value", ("p", 0, 2**32)),
    ("SetSlotParameterUInt64Value", ("p", 0, -1)),
    ("SetProcessParameterInt32Value", ("p", 0, 2**31)),
    ("SetSystemParameterInt64Value", ("p", 1.0)),
    ("SetSystemParameterDoubleValue", ("p", "1.0")),
    ("SetAxisParameterInt32Value", ("p", 2**31, 0)),
    ("GetPortParameterBoolValue", ("p",)),
    ("GetSystemParameterDoubleValue", (5,)),
    ("SetSystemParameterStringValue", ("p", None)),
    ("SetAxisParameter_DATUM_IN", (0, 2**15)),
    ("SetAxisParameter_ENCODER_BITS", (0, -1)),
    ("SetAxisParameter_ACCEL", (2**31, 1.0)),
    ("SetAxisParameter_ERRORMASK", (0, 1)),
    ("GetSystemParameter_MOTION_ERROR", (-1,)),
    ("GetSystemParameter_MOTION_ERROR_COUNT", (0,)),
    ("GetAxisParameter_ACCEL", ()),
])
def test_arguments_that_do_not_convert_never_reach_the_module(V, sim, tcp, method, arguments):
    with pytest.raises(TypeError):
        getattr(tcp, method)(*arguments)
    assert sim.calls() == []


def test_accessors_take_positional_arguments_only(V, sim, tcp):
    with pytest.raises(TypeError):
        tcp.GetAxisParameter_ACCEL(axis=0)
    assert sim.calls() == []


@pytest.mark.parametrize("method, arguments, received", [
    ("SetAxisParameterUInt32Value", ("p", 3, 2**32 - 1), 2**32 - 1),
    ("SetSystemParameterDoubleValue", ("p", 2), 2.0),
    ("SetPortParameterUInt64Value", ("p", 1, 2**64 - 1), 2**64 - 1),
    ("SetSlotParameterInt64Value", ("p", 1, -2**63), -2**63),
    ("SetProcessParameterBoolValue", ("p", 1, None), False),
    ("SetProcessParameterBoolValue", ("p", 1, 2.5), True),
    ("SetProcessParameterBoolValue", ("p", 1, 0), False),
    ("SetAxisParameter_DATUM_IN", (-2**31, -2**15), -2**15),
    ("SetSystemParameter_IP_MAC", (2**64 - 1,), 2**64 - 1),
])
def test_values_at_the_edges_of_their_types(V, sim, tcp, method, arguments, received):
    assert getattr(tcp, method)(*arguments) is None
    assert sim.last_call().arg_list[-1] == received
    assert type(sim.last_call().arg_list[-1]) is type(received)


def test_names_as_bytes_and_results_above_int64(V, sim, tcp):
    sim.script("GetSystemParameterUInt64Value", outputs={"value": 2**64 - 1})
    assert tcp.GetSystemParameterUInt64Value(b"raw\xff") == 2**64 - 1
    assert sim.last_call().args == {"param_name": b"raw\xff", "value": None}
    sim.script("GetSystemParameter_MOTION_ERROR", outputs={"value": 2**63})
    assert tcp.GetSystemParameter_MOTION_ERROR(2**32 - 1) == 2**63
    assert sim.last_call().args["index"] == 2**32 - 1


def test_enumerations_both_ways(V, sim, tcp):
    mask = V.AxisStatus.CANCEL_LAST_BUFFERED | V.AxisStatus(1)
    tcp.SetAxisParameter_ERRORMASK(2, mask)
    assert sim.last_call().args == {"axis": 2, "value": int(mask)}
    sim.script("GetAxisParameter_ATYPE", outputs={"value": int(V.AxisType.Servo)})
    result = tcp.GetAxisParameter_ATYPE(0)
    assert result is V.AxisType.Servo
    sim.script("GetSystemParameter_SYSTEM_ERROR", outputs={"value": 0})
    assert type(tcp.GetSystemParameter_SYSTEM_ERROR()) is V.SystemError


def test_string_overloads(V, sim, tcp):
    sim.script(284, outputs={"value": "Zentör"})
    assert tcp.GetSystemParameterStringValue("NAME") == "Zentör"
    assert sim.last_call().slot == 284

    # The buffer form returns None whatever the module wrote; the buffer has
    # room for buff_size bytes even when the text is shorter.
    sim.script(285, outputs={"buff": b"y" * 100, "buff_size": 7})
    assert tcp.GetSystemParameterStringValue("NAME", "ab", 100) is None
    assert sim.last_call().args == {"param_name": b"NAME", "buff": b"ab", "buff_size": 100}
    # Without a buffer the module is told it has no room.
    assert tcp.GetSystemParameterStringValue("NAME", None, 50) is None
    assert sim.last_call().args == {"param_name": b"NAME", "buff": None, "buff_size": 0}

    tcp.SetSystemParameterStringValue("NAME", "value")
    assert sim.last_call().args == {"param_name": b"NAME", "value": b"value"}


@pytest.mark.parametrize("method, arguments", [
    ("GetAxisParameterDoubleValue", ("p", 0)),
    ("GetAxisParameter_ACCEL", (0,)),
    ("SetSystemParameter_WDOG", (True,)),
])
def test_failing_codes_and_released_connections(V, sim, tcp, method, arguments):
    sim.script(method, result=0x1_0000_000C, outputs={"value": 1} if method.startswith("Get") else None)
    with pytest.raises(V.VeltoConnectionError) as failed:
        getattr(tcp, method)(*arguments)
    assert failed.value.args[1] == V.ErrorCode.BadArgument

    released = V.VeltoConnectionTCP()
    released.__exit__(None, None, None)
    with pytest.raises(V.VeltoConnectionError) as failed:
        getattr(released, method)(*arguments)
    assert failed.value.args[1] == V.ErrorCode.InvalidContext
    assert sim.call_count(method) == 1
