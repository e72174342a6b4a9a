"""TABLE, VR and I/O methods: names, overloads, arrays sized by their count,
range checks and results beyond what the routing test shows."""
import numpy as np
import pytest

import simctl
from conftest import read_only
from signatures import overloads

NEXT_SERVO_CYCLE = "Note that the actual change will happen on the next servo cycle."

# name: [(argument names, summary)] per overload, in registration order.
METHODS = {
    "SetTableValue": [(["index", "value"], "Set single table value.")],
    "GetTableValue": [(["index"], "Get single table value.")],
    "SetMultiTableValues": [(["start_index", "count", "values"], "Set multiple table entries.")],
    "GetMultiTableValues": [(["start_index", "count", "values"], "Get multiple table entries.")],
    "SetVrValue": [(["index", "value"], "Set single VR value.")],
    "GetVrValue": [(["index"], "Get single VR value.")],
    "SetMultiVrValues": [(["start_index", "count", "values"], "Set multiple VR entries.")],
    "GetMultiVrValues": [(["start_index", "count", "values"], "Get multiple VR entries.")],
    "SetInvertIN": [(["input", "invert"],
                     "The INVERT_IN command allows the input channels to be individually inverted in software.")],
    "GetInvertIN": [(["input"], "Gets the invert status set by INVERT_IN command.")],
    "SetVrString": [(["vr", "str"], "Set a null-terminated string into consecutive VRs")],
    "GetVrString": [(["vr"], "Get a null-terminated string from consecutive VRs")],
    "GetAIn": [(["channel"], "Get a value from an Analogue Input.")],
    "GetAOut": [(["channel"], "Get the state of the Analogue Output")],
    "SetAOut": [(["channel", "value"], "Set the state of the Analogue Output.")],
    "GetDIn": [(["firstChannel", "lastChannel"], "Get the state of the Digital Inputs"),
               (["channel"], "Get the state of the Digital Input")],
    "GetDIn32": [([], "Get the state of the first 32 Digital Inputs")],
    "GetDOut": [(["firstChannel", "lastChannel"], "Get the state of the Digital Outputs"),
                (["channel"], "Get the state of the Digital Output")],
    "GetDOut32": [([], "Get the state of the first 32 Digital Outputs")],
    "SetDOut": [(["firstChannel", "lastChannel", "states"], "Set the state of the Digital Outputs"),
                (["channel", "state"], "Set the state of the Digital Output.")],
    "SetDOut32": [(["states32"], "Set the state of the first 32 Digital Outputs.")],
    "SetVrBit": [(["bit", "vr_variable"], "The function can be used to set the value of a single bit within a VR "
                                          "variable. All other bits are unchanged.")],
    "ClearVrBit": [(["bit", "vr_variable"],
                    "The function can be used to clear the value of a single bit within a VR variable.")],
    "GetVrBit": [(["bit", "vr_variable"],
                  "The function can be used to test the value of a single bit within a VR variable.")],
}


def test_names_arguments_and_summaries(V):
    for name, expected in METHODS.items():
        found = overloads(getattr(V.VeltoConnection, name))
        assert [(o.names, o.body.split("\n")[0]) for o in found] == expected, name
        assert not any(o.has_defaults for o in found), name
        for overload in found:
            assert overload.listed == overload.names, name


def test_output_writes_carry_the_servo_cycle_note(V):
    noted = [overloads(V.VeltoConnection.SetAOut)[0], overloads(V.VeltoConnection.SetDOut)[1],
             overloads(V.VeltoConnection.SetDOut32)[0]]
    assert all(overload.body.split("\n")[1] == NEXT_SERVO_CYCLE for overload in noted)
    for name in ("GetMultiTableValues", "GetMultiVrValues"):
        assert '\n    "values": Placeholder array for the values to be read\n' in getattr(V.VeltoConnection, name).__doc__


@pytest.mark.parametrize("method", ["GetMultiTableValues", "GetMultiVrValues"])
def test_get_multi_writes_only_into_float64_arrays_in_place(V, sim, tcp, method):
    sim.script(method, outputs={"values": [float(i) for i in range(10)]})
    array = np.zeros(10)
    assert getattr(tcp, method)(0, 10, array) is None
    assert array.tolist() == [float(i) for i in range(10)]
    assert sim.last_call(method).args == {"start_index": 0, "count": 10, "values": simctl.Elements(10, None)}

    for untouched in ([0.0] * 10, np.zeros(10, dtype=np.float32), np.zeros(20)[::2]):
        before = list(untouched)
        getattr(tcp, method)(0, 10, untouched)
        assert list(untouched) == before

    calls = len(sim.calls())
    with pytest.raises(ValueError, match="^array is not writeable$"):
        getattr(tcp, method)(0, 10, read_only(np.zeros(10)))
    assert len(sim.calls()) == calls


@pytest.mark.parametrize("set_method, get_method",
                         [("SetMultiTableValues", "GetMultiTableValues"), ("SetMultiVrValues", "GetMultiVrValues")])
def test_multi_value_arrays_hold_at_least_count_elements(V, sim, tcp, set_method, get_method):
    getattr(tcp, set_method)(5, 3, [1, 2, 3])
    assert sim.last_call(set_method).args == {"start_index": 5, "count": 3,
                                              "values": simctl.Elements(3, [1.0, 2.0, 3.0])}
    # A longer array gives only its first count elements.
    getattr(tcp, set_method)(0, 2, np.array([7.5, 8.5, 9.5]))
    assert sim.last_call(set_method).args["values"] == simctl.Elements(2, [7.5, 8.5])
    getattr(tcp, get_method)(0, 0, np.zeros(0))
    assert sim.last_call(get_method).args["count"] == 0

    calls = len(sim.calls())
    for method in (set_method, get_method):
        with pytest.raises(ValueError, match="holds 2 elements, but the operation uses 3"):
            getattr(tcp, method)(0, 3, np.zeros(2))
        with pytest.raises(TypeError):
            getattr(tcp, method)(0, 1, ["x"])
    assert len(sim.calls()) == calls


def test_overloads_are_chosen_by_argument_count(V, sim, tcp):
    sim.script(94, outputs={"value": True})
    sim.script(95, outputs={"value": 0xA5})
    sim.script(97, outputs={"value": True})
    sim.script(98, outputs={"value": 0x5A})
    cases = [
        (lambda: tcp.GetDIn(3), 94, {"channel": 3, "value": None}, True),
        (lambda: tcp.GetDIn(0, 7), 95, {"firstChannel": 0, "lastChannel": 7, "value": None}, 0xA5),
        (lambda: tcp.GetDOut(4), 97, {"channel": 4, "value": None}, True),
        (lambda: tcp.GetDOut(8, 15), 98, {"firstChannel": 8, "lastChannel": 15, "value": None}, 0x5A),
        (lambda: tcp.SetDOut(8, True), 100, {"channel": 8, "state": True}, None),
        (lambda: tcp.SetDOut(8, 15, 255), 101, {"firstChannel": 8, "lastChannel": 15, "states": 255}, None),
    ]
    for call, slot, arguments, result in cases:
        answer = call()
        assert answer == result and type(answer) is type(result)
        assert (sim.last_call().slot, sim.last_call().args) == (slot, arguments)


@pytest.mark.parametrize("call", [
    lambda c: c.SetVrBit(70000, 10), lambda c: c.GetVrBit(-1, 10), lambda c: c.ClearVrBit(1, 2**32),
    lambda c: c.GetTableValue(-1), lambda c: c.SetVrValue(1.0, 2.0), lambda c: c.SetAOut(0, 2**31),
    lambda c: c.SetDOut32(2**32), lambda c: c.SetTableValue(0, "1.0"), lambda c: c.SetVrString(0, None),
    lambda c: c.GetDIn(0, 1, 2), lambda c: c.SetDOut(1),
])
def test_arguments_that_do_not_convert_reach_no_operation(V, sim, tcp, call):
    with pytest.raises(TypeError):
        call(tcp)
    assert sim.calls() == []


def test_values_pass_unchecked_within_their_types(V, sim, tcp):
    tcp.SetVrBit(53, 10)
    assert sim.last_call("SetVrBit").args == {"bit": 53, "vr_variable": 10}
    tcp.SetTableValue(2**32 - 1, 3)
    assert sim.last_call("SetTableValue").args == {"index": 2**32 - 1, "value": 3.0}
    tcp.SetAOut(1, -2**31)
    assert sim.last_call("SetAOut").args == {"channel": 1, "value": -2**31}


def test_vr_strings(V, sim, tcp):
    tcp.SetVrString(100, "Zentör")
    assert sim.last_call("SetVrString").args == {"vr": 100, "str": "Zentör".encode()}
    assert tcp.GetVrString(100) == ""
    sim.script("GetVrString", outputs={"value": "HELLO"})
    assert tcp.GetVrString(100) == "HELLO"


def test_failures_raise_and_return_nothing(V, sim, tcp):
    sim.script("GetVrValue", outputs={"value": 1.5}, result=0x1_0000_0017)
    with pytest.raises(V.VeltoConnectionError) as raised:
        tcp.GetVrValue(3)
    assert raised.value.args == ("Value out of range", V.ErrorCode.OutOfRange)
