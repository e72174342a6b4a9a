"""Commands and axis set-up: names, defaults, overloads, arrays and refusals."""
import re

import numpy as np
import pytest

from signatures import overloads

# Per overload, in registration order: (argument, registered default or None).
SIGNATURES = {
    "Ex": [[("mode", "0")]],
    "Cancel": [[("mode", None), ("axis", "-1")]],
    "Connect": [[("ratio", None), ("linkAxis", None), ("mode", "ConnectMode.MPOS"), ("axis", "-1")]],
    "ConnPath": [[("ratio", None), ("linkAxis", None), ("axis", "-1")]],
    "PSwitch": [[("switchNumber", None), ("mode", None), ("axis", None), ("outputNumber", None),
                 ("outputState", None), ("setPosition", None), ("resetPosition", None)]],
    "PSwitchOff": [[("switchNumber", None), ("hold", "False")]],
    "PSwitchMulti": [[("switchNumber", None), ("mode", None), ("axis", None), ("outputNumber", None),
                      ("outputState", None), ("tableStart", None), ("tableEnd", None), ("pulseTime", "0")]],
    "Execute": [[("command", None)]],
    "ExecuteWithResponse": [[("command", None)]],
    "SetAxisBase": [[("axis", None)]],
    "SetMultiAxisBase": [[("axes", None)]],
    "Datum": [[("sequence", None), ("axis", "-1")]],
    "DefPos": [[("pos", None), ("axis", "-1")]],
    "DefPosMulti": [[("pos", None), ("axis", "-1")]],
    "Forward": [[("axis", "-1")]],
    "Reverse": [[("axis", "-1")]],
    "RapidStop": [[("mode", "0")]],
    "AddDac": [[("axis", None), ("secondAxis", None)], [("secondAxis", None)]],
    "AddAx": [[("axis", None), ("linkAxis", None)], [("linkAxis", None)]],
    "BacklashDisable": [[("axis", "-1")]],
    "Backlash": [[("distance", None), ("speed", None), ("acceleration", None), ("axis", "-1")]],
    "EncoderRatio": [[("mpos_count", None), ("input_count", None), ("axis", "-1")]],
    "StepRatio": [[("output_count", None), ("dpos_count", None), ("axis", "-1")]],
    "Cam": [[("tableStart", None), ("tableStop", None), ("tableMultiplier", None), ("linkDistance", None),
             ("axis", "-1")]],
    "CamBox": [[("tableStart", None), ("tableStop", None), ("tableMultiplier", None), ("linkDistance", None),
                ("linkAxis", None), ("linkOptions", None), ("linkPos", "0"), ("offsetStart", "0"), ("axis", "-1")]],
    "CamBoxMulti": [[("tableStart", None), ("axisCount", None), ("axis", "-1")]],
    "Regist": [[("mode", None), ("axis", "-1")],
               [("mode", None), ("channel", None), ("source", None), ("edge", None), ("window", None),
                ("repeatCount", "0"), ("tableStart", "0"), ("axis", "-1")]],
    "Halt": [[]],
}


def test_names_arguments_and_defaults(V):
    for name, expected in SIGNATURES.items():
        assert [overload.arguments for overload in overloads(getattr(V.VeltoConnection, name))] == expected, name


def test_quoted_docstring_texts(V):
    doc = V.VeltoConnection.StepRatio.__doc__
    assert "integer ratio for the axis\u2019 demanded position." in doc
    assert re.search(r'"dpos_count": .*Range: 0 to 16777215', doc)
    short, long = V.VeltoConnection.Regist.__doc__.split("\n2. ")
    assert "is not recommended for new applications." in short and "is recommended for new" in long
    assert V.VeltoConnection.ExecuteWithResponse.__doc__.endswith("Returns:\n    Command response\n")


def calls_with_defaults(V):
    """(call, slot reached, arguments the operation receives)."""
    mode = V.RegistMode.HardwareRegistration
    edge, window = V.RegistEdge.Falling, V.RegistWindow.InsideOpenCloseWin
    return [
        (lambda c: c.Ex(), 25, {"mode": 0}),
        (lambda c: c.Cancel(2), 26, {"mode": 2, "axis": -1}),
        (lambda c: c.Connect(1.5, 2), 27, {"ratio": 1.5, "linkAxis": 2, "mode": 0, "axis": -1}),
        (lambda c: c.Connect(-2, 3, V.ConnectMode.DPOS, axis=4), 27,
         {"ratio": -2.0, "linkAxis": 3, "mode": 1, "axis": 4}),
        (lambda c: c.ConnPath(0.5, 3), 28, {"ratio": 0.5, "linkAxis": 3, "axis": -1}),
        (lambda c: c.PSwitchOff(4), 30, {"switchNumber": 4, "hold": False}),
        (lambda c: c.PSwitchMulti(1, V.PSwitchMultiMode.DPOS | V.PSwitchMultiMode.ZOut, 2, 3, True, 10, 20), 31,
         {"switchNumber": 1, "mode": 0x44, "axis": 2, "outputNumber": 3, "outputState": True, "tableStart": 10,
          "tableEnd": 20, "pulseTime": 0}),
        (lambda c: c.Datum(3), 38, {"sequence": 3, "axis": -1}),
        (lambda c: c.DefPos(7), 39, {"pos": 7.0, "axis": -1}),
        (lambda c: c.Forward(), 41, {"axis": -1}),
        (lambda c: c.Reverse(axis=5), 42, {"axis": 5}),
        (lambda c: c.RapidStop(), 84, {"mode": 0}),
        (lambda c: c.AddDac(2), 112, {"secondAxis": 2}),
        (lambda c: c.AddDac(1, 2), 113, {"axis": 1, "secondAxis": 2}),
        (lambda c: c.AddAx(-1), 114, {"linkAxis": -1}),
        (lambda c: c.AddAx(1, 2), 115, {"axis": 1, "linkAxis": 2}),
        (lambda c: c.AddAx(linkAxis=2, axis=1), 115, {"axis": 1, "linkAxis": 2}),
        (lambda c: c.BacklashDisable(), 179, {"axis": -1}),
        (lambda c: c.Backlash(0.5, 10, 100), 180, {"distance": 0.5, "speed": 10.0, "acceleration": 100.0, "axis": -1}),
        (lambda c: c.EncoderRatio(-2**63, 2**63 - 1), 181, {"mpos_count": -2**63, "input_count": 2**63 - 1, "axis": -1}),
        (lambda c: c.StepRatio(16777215, 1), 182, {"output_count": 16777215, "dpos_count": 1, "axis": -1}),
        (lambda c: c.Cam(0, 2**32 - 1, 1.5, 10), 183,
         {"tableStart": 0, "tableStop": 2**32 - 1, "tableMultiplier": 1.5, "linkDistance": 10.0, "axis": -1}),
        (lambda c: c.CamBox(1, 9, 2.0, 100.0, 3, V.CamBoxLinkOptions.LinkMark | V.CamBoxLinkOptions.LinkRepeat), 184,
         {"tableStart": 1, "tableStop": 9, "tableMultiplier": 2.0, "linkDistance": 100.0, "linkAxis": 3,
          "linkOptions": 5, "linkPos": 0.0, "offsetStart": 0.0, "axis": -1}),
        (lambda c: c.CamBoxMulti(100, 2), 185, {"tableStart": 100, "axisCount": 2, "axis": -1}),
        (lambda c: c.Regist(V.RegistMode.ZAMarkRising), 187, {"mode": 1, "axis": -1}),
        (lambda c: c.Regist(V.RegistMode.ZAMarkRising, 3), 187, {"mode": 1, "axis": 3}),
        (lambda c: c.Regist(mode, 1, 2, edge, window), 186,
         {"mode": 20, "channel": 1, "source": 2, "edge": 1, "window": 1, "repeatCount": 0, "tableStart": 0,
          "axis": -1}),
        (lambda c: c.Regist(mode, channel=1, source=2, edge=edge, window=window, axis=6), 186,
         {"mode": 20, "channel": 1, "source": 2, "edge": 1, "window": 1, "repeatCount": 0, "tableStart": 0,
          "axis": 6}),
        (lambda c: c.Halt(), 261, {}),
    ]


def test_defaults_and_overloads_reach_their_slots(V, sim, tcp):
    for index, (call, slot, arguments) in enumerate(calls_with_defaults(V)):
        before = len(sim.calls())
        assert call(tcp) is None, index
        (made,) = sim.calls()[before:]
        assert (made.slot, made.args, made.gil) == (slot, arguments, False), index


def test_commands(V, sim, tcp):
    sim.script("ExecuteWithResponse", outputs={"value": "1.5000"})
    assert tcp.ExecuteWithResponse("?MPOS AXIS(0)") == "1.5000"
    assert sim.last_call().args == {"command": b"?MPOS AXIS(0)", "value": None}
    # A command that answers nothing gives an empty text.
    sim.reset()
    assert tcp.ExecuteWithResponse("BASE(0)") == ""
    tcp.Execute("PRINT \"\u00e4\"\x00tail")
    assert sim.last_call(32).args == {"command": "PRINT \"\u00e4\"\x00tail".encode()}

    sim.script("ExecuteWithResponse", outputs={"value": "partial"}, result=0x4_0000_0001)
    with pytest.raises(V.VeltoConnectionError) as raised:
        tcp.ExecuteWithResponse("BAD")
    assert raised.value.args[1] == 0x4_0000_0001


@pytest.mark.parametrize("method, argument, dtype", [
    ("SetMultiAxisBase", np.zeros(0, np.int32), np.int32),
    ("SetMultiAxisBase", np.arange(6, dtype=np.int32).reshape(2, 3), np.int32),
    ("SetMultiAxisBase", np.array(7, np.int32), np.int32),
    ("SetMultiAxisBase", [3, -1, 2], np.int32),
    ("SetMultiAxisBase", np.arange(8, dtype=np.int32)[::2], np.int32),
    ("SetMultiAxisBase", np.array([1, 2], np.int16), np.int32),
    ("DefPosMulti", np.arange(6, dtype=np.float64).reshape(2, 3) / 4, np.float64),
    ("DefPosMulti", [1, 2.5], np.float64),
    ("DefPosMulti", np.zeros(0), np.float64),
])
def test_array_counts(V, sim, tcp, method, argument, dtype):
    getattr(tcp, method)(argument)
    call = sim.last_call()
    values = np.asarray(argument, dtype=dtype).ravel().tolist()
    name = "axes" if method == "SetMultiAxisBase" else "pos"
    assert (call.args[name].count, call.args[name].values) == (len(values), values)
    if method == "DefPosMulti":
        assert call.args["axis"] == -1


@pytest.mark.parametrize("call", [
    lambda V, c: c.Cam(-1, 2, 1.0, 1.0),
    lambda V, c: c.Cam(1, 2**32, 1.0, 1.0),
    lambda V, c: c.EncoderRatio(2**63, 1),
    lambda V, c: c.Datum(1.0),
    lambda V, c: c.Connect(1.0, 2, 0),
    lambda V, c: c.PSwitch(1, V.PSwitchMultiMode.DPOS, 0, 1, True, 0.0, 1.0),
    lambda V, c: c.PSwitchOff(1, "yes"),
    lambda V, c: c.Regist(V.RegistMode.HardwareRegistration, 1, 2),
    lambda V, c: c.Regist(1),
    lambda V, c: c.AddAx(),
    lambda V, c: c.AddDac(1, 2, 3),
    lambda V, c: c.SetMultiAxisBase([1.5]),
    lambda V, c: c.SetMultiAxisBase([2**31]),
    lambda V, c: c.DefPosMulti(["x"]),
    lambda V, c: c.Execute(None),
])
def test_arguments_that_do_not_convert_reach_nothing(V, sim, tcp, call):
    with pytest.raises(TypeError):
        call(V, tcp)
    assert sim.calls() == []


def test_failures_and_missing_interface(V, sim, tcp):
    sim.script(186, result=0x1_0000_000C)
    with pytest.raises(V.VeltoConnectionError) as raised:
        tcp.Regist(V.RegistMode.HardwareRegistration, 0, 0, V.RegistEdge.Rising, V.RegistWindow.No)
    assert raised.value.args == ("A bad argument has been passed", V.ErrorCode.BadArgument)

    tcp.__exit__(None, None, None)
    sim.reset()
    with pytest.raises(V.VeltoConnectionError) as raised:
        tcp.SetMultiAxisBase([1, 2])
    assert raised.value.args == ("Invalid context.", V.ErrorCode.InvalidContext)
    assert sim.calls() == []
