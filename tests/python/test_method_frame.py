"""The method frame's argument adapters against the simulated controller:
through VeltoConnection's own methods, and through the frame probe
(tests/probe/frame_probe.cpp) for the forms those cannot show."""
import struct

import numpy as np
import pytest

import simctl
from conftest import read_only

PROBE_MODULE = "velto_frame_probe"  # what the probe fixture imports
RANGE = np.dtype([("start", "<u4"), ("count", "<u4")])


@pytest.fixture
def probe_connection(tcp, probe):
    """The test's connection with the probe's forms in front of its own methods."""
    return probe.ProbeConnection(tcp)


def file_info(size):
    return struct.pack("<iIIiI", 0, size, 0, -1, 1)


# ---------------------------------------------------------------- arrays with a count

def test_input_arrays_in_place_or_converted(V, sim, tcp):
    cases = [
        (np.array([1.5, 2.5, 3.5]), [1.5, 2.5, 3.5]),
        (read_only(np.array([4.0])), [4.0]),
        (np.arange(6.0).reshape(2, 3), [0.0, 1.0, 2.0, 3.0, 4.0, 5.0]),
        (np.arange(6.0)[::2], [0.0, 2.0, 4.0]),
        (np.array([1, 2], dtype=np.int32), [1.0, 2.0]),
        ([1, 2.5], [1.0, 2.5]),
        ([], []),
    ]
    for argument, expected in cases:
        tcp.MoveAbsMulti(argument, 7)
        call = sim.last_call("MoveAbsMulti")
        assert call.args == {"pos": simctl.Elements(len(expected), expected), "axis": 7}
        assert call.gil is False
    tcp.MoveAbsMulti([1.0])
    assert sim.last_call("MoveAbsMulti").args["axis"] == -1


@pytest.mark.parametrize("argument", [None, [None], ["1.5"], [1.0, "nan"], [[1.0, 2.0], [3.0]], [1j]])
def test_float_arrays_refuse_what_a_float_argument_refuses(V, sim, tcp, argument):
    with pytest.raises(TypeError):
        tcp.MoveAbsMulti(argument)
    assert sim.call_count("MoveAbsMulti") == 0


def test_float_arrays_take_numbers_element_by_element(V, sim, tcp):
    cases = [
        ([1, 2.5, True], [1.0, 2.5, 1.0]),
        ((np.float32(0.5), np.int64(-3)), [0.5, -3.0]),
        ([[1, 2], [3, 4]], [1.0, 2.0, 3.0, 4.0]),
        (range(2), [0.0, 1.0]),
        (4.5, [4.5]),
    ]
    for argument, expected in cases:
        tcp.MoveAbsMulti(argument)
        assert sim.last_call("MoveAbsMulti").args["pos"] == simctl.Elements(len(expected), expected)


@pytest.mark.parametrize("argument", [
    [1.5], [2**31], [-2**31 - 1], ["1"], [None], np.array([1, 2], dtype=np.int64), np.array([1.0]), "12", {1: 2}])
def test_integer_arrays_refuse_what_would_be_truncated_or_wrapped(V, sim, tcp, argument):
    with pytest.raises(TypeError):
        tcp.SetMultiAxisBase(argument)
    assert sim.call_count("SetMultiAxisBase") == 0


def test_integer_arrays_take_ints_element_by_element(V, sim, tcp, probe_connection):
    cases = [
        ([1, -2, 2**31 - 1], [1, -2, 2**31 - 1]),
        ((np.int64(5), True), [5, 1]),
        ([[1, 2], [3, 4]], [1, 2, 3, 4]),
        (range(3), [0, 1, 2]),
        (np.array([7, 8], dtype=np.int16), [7, 8]),
    ]
    for argument, expected in cases:
        tcp.SetMultiAxisBase(argument)
        assert sim.last_call("SetMultiAxisBase").args["axes"] == simctl.Elements(len(expected), expected)
    probe_connection.ParamBlockDefineVr([0, 2**32 - 1])
    assert sim.last_call(189).args["indices"].values == [0, 2**32 - 1]
    with pytest.raises(TypeError):
        probe_connection.ParamBlockDefineVr([-1])


class IntSubclass(int):
    pass


class FloatSubclass(float):
    pass


# Lists and tuples that start with plain floats or ints and go on with other
# items: the whole sequence is judged by the element rules above.
@pytest.mark.parametrize("method, argument, expected", [
    ("MoveAbsMulti", [1.0, 2, True], [1.0, 2.0, 1.0]),
    ("MoveAbsMulti", (1.5, FloatSubclass(2.5), IntSubclass(3)), [1.5, 2.5, 3.0]),
    ("MoveAbsMulti", [0.5, 2**53 + 1, -2**63], [0.5, float(2**53 + 1), float(-2**63)]),
    ("MoveAbsMulti", [1.0, 2**1024], None),
    ("MoveAbsMulti", [1.0, 2.0, [3.0]], None),
    ("MoveAbsMulti", [1.0, 2.0, None], None),
    ("MoveAbsMulti", (1.0, "2"), None),
    ("SetMultiAxisBase", [1, True, IntSubclass(5)], [1, 1, 5]),
    ("SetMultiAxisBase", (2**31 - 1, -2**31), [2**31 - 1, -2**31]),
    ("SetMultiAxisBase", [1, 2**31], None),
    ("SetMultiAxisBase", [1, -2**31 - 1], None),
    ("SetMultiAxisBase", [1, 2**64], None),
    ("SetMultiAxisBase", [1, 2.0], None),
    ("SetMultiAxisBase", [1, FloatSubclass(2.0)], None),
    ("SetMultiAxisBase", [1, [2]], None),
])
def test_sequences_of_numbers_mixed_with_other_items(V, sim, tcp, method, argument, expected):
    if expected is None:
        with pytest.raises(TypeError):
            getattr(tcp, method)(argument)
        assert sim.call_count(method) == 0
    else:
        getattr(tcp, method)(argument)
        assert list(sim.last_call(method).args.values())[0] == simctl.Elements(len(expected), expected)


def test_unsigned_elements_refuse_negative_and_too_large_ints(V, sim, tcp, probe_connection):
    # A tuple is no list, so it reaches the uint64 array form.
    tcp.ParamBlockFetchChangedIO(1, True, (0, 2**64 - 1))
    assert sim.last_call(254).args["values"] == simctl.Elements(2, None)
    probe_connection.ParamBlockDefineVr((7, 2**32 - 1))
    assert sim.last_call(189).args["indices"].values == [7, 2**32 - 1]
    calls = len(sim.calls())
    for argument in [(0, -1), (0, 2**64)]:
        with pytest.raises(TypeError):
            tcp.ParamBlockFetchChangedIO(1, True, argument)
    for argument in [[7, -1], [7, 2**32], (7, 2**64)]:
        with pytest.raises(TypeError):
            probe_connection.ParamBlockDefineVr(argument)
    assert len(sim.calls()) == calls


def test_output_arrays_in_place_converted_or_refused(V, sim, tcp):
    sim.script(254, outputs={"values": [11, 12, 13], "value": 0b101})
    values = np.zeros(3, dtype=np.uint64)
    assert tcp.ParamBlockFetchChangedIO(1, True, values) == 0b101
    assert values.tolist() == [11, 12, 13]
    assert sim.last_call(254).args["values"] == simctl.Elements(3, None)

    sim.script("GetMultiTableValues", outputs={"values": [float(i) for i in range(6)]})
    grid = np.zeros((2, 3))
    tcp.GetMultiTableValues(0, 6, grid)
    assert grid.tolist() == [[0.0, 1.0, 2.0], [3.0, 4.0, 5.0]]
    other_dtype = np.zeros(6, dtype=np.int32)
    tcp.GetMultiTableValues(0, 6, other_dtype)
    assert other_dtype.tolist() == [0] * 6

    # An unaligned array is no valid double*: the values go into an aligned copy.
    unaligned = np.frombuffer(bytearray(6 * 8 + 1), dtype=np.float64, offset=1)
    assert unaligned.flags.c_contiguous and not unaligned.flags.aligned
    tcp.GetMultiTableValues(0, 6, unaligned)
    assert unaligned.tolist() == [0.0] * 6

    calls = len(sim.calls())
    with pytest.raises(ValueError, match="^array is not writeable$"):
        tcp.GetMultiTableValues(0, 2, read_only(np.zeros(2)))
    with pytest.raises(ValueError, match="^array is not writeable$"):
        tcp.ParamBlockFetchChangedIO(1, True, read_only(np.zeros(2, dtype=np.uint64)))
    assert len(sim.calls()) == calls


# ---------------------------------------------------------------- arrays sized by another argument

def test_arrays_shorter_than_their_size_are_refused(V, sim, tcp):
    one_range = V.Range()
    one_range.start, one_range.count = 1, 3
    cases = [
        lambda: tcp.SetMultiTableValues(0, 3, np.zeros(2)),
        lambda: tcp.GetMultiTableValues(0, 4, np.zeros((1, 3))),
        lambda: tcp.Ethercat_GetSubDevice_ESC_Register(0, 1, 16, 8, np.zeros(7, dtype=np.uint8)),
        lambda: tcp.ParamBlockFetchChangedAxisParam(1, np.array([(0, 2), (5, 3)], dtype=RANGE), np.zeros(10),
                                                     np.zeros(4, dtype=np.uint64)),
        lambda: tcp.ParamBlockFetchChangedAxisParam(1, np.array([3, 4], dtype=np.int32), np.zeros(4),
                                                     np.zeros(1, dtype=np.uint64)),
        lambda: tcp.ParamBlockFetchChangedAxisParam(1, one_range, np.zeros(6), np.zeros(2, dtype=np.uint64)),
    ]
    for call in cases:
        with pytest.raises(ValueError, match="holds .* elements, but the operation uses"):
            call()
    assert sim.calls() == []


def test_sized_arrays_reach_the_operation(V, sim, tcp):
    tcp.SetMultiTableValues(5, 2, np.array([1.5, 2.5, 3.5]))
    assert sim.last_call("SetMultiTableValues").args == {
        "start_index": 5, "count": 2, "values": simctl.Elements(2, [1.5, 2.5])}

    sim.script(219, outputs={"values": [1.0] * 10, "changed_bitmasks": [7] * 5})
    masks = np.zeros(5, dtype=np.uint64)
    ranges = np.array([(0, 2), (5, 3)], dtype=RANGE)
    assert tcp.ParamBlockFetchChangedAxisParam(2, ranges, np.zeros(10), masks) is None
    assert masks.tolist() == [7] * 5
    call = sim.last_call(219)
    assert call.args["ranges"] == simctl.Elements(2, [(0, 2), (5, 3)])
    assert call.args["values"].count == 10

    data = np.zeros(4, dtype=np.uint8)
    sim.script("Ethercat_GetSubDevice_ESC_Register", outputs={"data": b"\x01\x02\x03\x04"})
    tcp.Ethercat_GetSubDevice_ESC_Register(0, 1, 16, 4, data)
    assert data.tolist() == [1, 2, 3, 4]


# ---------------------------------------------------------------- lists

def test_lists_of_names_and_records(V, sim, tcp):
    sim.script("ParamBlockDefineAxis", outputs={"value": 9})
    assert tcp.ParamBlockDefineAxis(["ACCEL", "DECEL"]) == 9
    assert sim.last_call("ParamBlockDefineAxis").args["axisParams"] == simctl.Elements(2, [b"ACCEL", b"DECEL"])
    tcp.ParamBlockDefineAxis(())
    assert sim.last_call("ParamBlockDefineAxis").args["axisParams"] == simctl.Elements(0, [])
    for refused in ["ACCEL", [1], None]:
        with pytest.raises(TypeError):
            tcp.ParamBlockDefineAxis(refused)

    first, second = V.Range(), V.Range()
    first.start, first.count, second.start, second.count = 1, 2, 30, 4
    tcp.ParamBlockDefineIO([first, second])
    assert sim.last_call(208).args["ranges"] == simctl.Elements(2, [(1, 2), (30, 4)])


def test_in_out_lists_are_refilled_only_after_success(V, sim, tcp):
    sim.script("ParamBlockFetchAllProgVar", outputs={"values": ["x", "y"]})
    values = ["a", 2, None]
    tcp.ParamBlockFetchAllProgVar(4, values)
    assert values == ["x", "y"]
    assert sim.last_call("ParamBlockFetchAllProgVar").args["values"].count == 3

    for outputs, result, raised in [({"values": ["ok", b"\xff"]}, 0, UnicodeDecodeError),
                                    ({"values": ["z"]}, 0x1_0000_0016, V.VeltoConnectionError)]:
        sim.script("ParamBlockFetchAllProgVar", outputs=outputs, result=result)
        values = ["kept"]
        with pytest.raises(raised):
            tcp.ParamBlockFetchAllProgVar(4, values)
        assert values == ["kept"]

    sim.script(255, outputs={"values": [5, 6, 7, 8], "value": 0xF})
    numbers = [1, 2, 3, 2**64 - 1]
    assert tcp.ParamBlockFetchChangedIO(1, False, numbers) == 0xF
    assert numbers == [5, 6, 7, 8]
    assert sim.last_call(255).args["values"] == simctl.Elements(4, [1, 2, 3, 2**64 - 1])
    calls = len(sim.calls())
    for bad in (["x"], [1.5], [-1]):
        with pytest.raises(TypeError):
            tcp.ParamBlockFetchChangedIO(1, False, bad)
    assert len(sim.calls()) == calls


# ---------------------------------------------------------------- callbacks

@pytest.mark.parametrize("worker", [False, True])
def test_callback_exceptions_reach_the_caller_after_the_operation(V, sim, tcp, worker):
    sim.script("Dir", callbacks=[(file_info(size), f"P{size}") for size in range(1, 6)], worker=worker)
    seen = []

    def handler(info, name):
        seen.append((info.size, name, type(info).__name__))
        if info.size in (3, 5):
            raise KeyError(f"item {info.size}")

    with pytest.raises(KeyError, match="item 5"):
        tcp.Dir(handler)
    assert seen == [(size, f"P{size}", "FileInfo") for size in range(1, 6)]
    call = sim.last_call("Dir")
    assert call.result == 0 and call.gil is False
    # The module calls the bridge without the GIL; the bridge returns normally every time.
    assert all(callback.gil is False and callback.error is None for callback in call.callbacks)
    assert (call.callbacks[0].thread != call.thread) == worker

    sim.script("Dir", callbacks=[(file_info(3), "P3")], result=0x1_0000_0001)
    with pytest.raises(V.VeltoConnectionError, match="Non-fatal generic failure."):
        tcp.Dir(handler)


def test_no_callback_reaches_the_module_as_an_empty_one(V, sim, tcp, probe_connection):
    tcp.Dir(None)
    probe_connection.Dir()
    assert [call.args["handler"] for call in sim.calls("Dir")] == [simctl.Handler(True)] * 2
    tcp.Dir(lambda info, name: None)
    assert sim.last_call("Dir").args["handler"] == simctl.Handler(False)
    with pytest.raises(TypeError):
        tcp.Dir(5)


def test_callbacks_answering_a_bool(V, sim, tcp):
    sim.script(367, callbacks=["KEEP", "DROP", "FAIL"])

    def handler(name):
        if name == "FAIL":
            raise RuntimeError("no")
        return name == "KEEP"

    with pytest.raises(RuntimeError, match="no"):
        tcp.GetBasicFunctionNames(handler)
    assert [callback.result for callback in sim.last_call(367).callbacks] == [True, False, False]


def test_basic_function_information_arrives_as_a_tuple(V, sim, tcp, probe):
    names = b"".join(struct.pack("<I", len(text)) + text for text in (b"a", b"bc"))
    # The simulated controller derives the count from the arrays, given raw after the type.
    sim.script(370, callbacks=[("F", 2, "lib", 16, struct.pack("<2i", 32, 8), names),
                               ("G", 0, "", 1, b"", b"")])
    seen = []
    tcp.GetBasicFunctionInfos(lambda *arguments: seen.append(arguments))
    assert seen == [("F", 2, "lib", V.BasicDataType.Float,
                     ((V.BasicDataType.Integer, "a"), (V.BasicDataType.String, "bc"))),
                    ("G", 0, "", V.BasicDataType.Any, ())]

    probe.CallBasicFunctionInfoBridge(lambda *arguments: seen.append(arguments), 1, True)
    assert seen[-1][4] == ((V.BasicDataType.Integer, "p"),)
    calls = len(seen)
    with pytest.raises(V.VeltoConnectionError) as raised:
        probe.CallBasicFunctionInfoBridge(lambda *arguments: seen.append(arguments), 2, False)
    assert raised.value.args[1] == V.ErrorCode.BadResponse and len(seen) == calls


# ---------------------------------------------------------------- results

def test_results_with_two_outputs_or_a_string_view(V, sim, tcp):
    sim.script("GetFrameGroup", outputs={"tableOffset": 7, "axes": [1, 2]})
    assert tcp.GetFrameGroup(3) == (7, [1, 2])
    sim.script("Ethercat_GetStatusMaskAndTriggerPattern", outputs={"mask": 0xF0, "trigger_pattern": 0x0F})
    assert tcp.Ethercat_GetStatusMaskAndTriggerPattern(0, 1001) == (0xF0, 0x0F)

    sim.script(252, outputs={"value": "text"})
    assert tcp.ParamBlockGetProgStrValue(1, 2) == "text"
    sim.script(252, outputs={"value": b"\xc3"})
    with pytest.raises(UnicodeDecodeError):
        tcp.ParamBlockGetProgStrValue(1, 2)


def test_failed_operations_return_nothing(V, sim, tcp):
    sim.script("GetMultiTableValues", outputs={"values": [1.0, 2.0]}, result=0x1_0000_0017)
    values = np.zeros(2)
    with pytest.raises(V.VeltoConnectionError, match="Value out of range"):
        tcp.GetMultiTableValues(0, 2, values)
    # What the module wrote before it failed stays in the caller's array.
    assert values.tolist() == [1.0, 2.0]


def test_undocumented_parameter_interface_methods_keep_the_gil(V, sim, tcp):
    sim.script(("IAxisParameters", 0), outputs={"value": 2.5})
    assert tcp.GetAxisParameter_ACCEL(3) == 2.5
    tcp.SetAxisParameter_ACCEL(4, 1.5)
    get, set_ = sim.calls()
    assert (get.interface, get.args["axis"], get.gil) == ("IAxisParameters", 3, True)
    assert (set_.slot, set_.args, set_.gil) == (1, {"axis": 4, "value": 1.5}, True)
    assert tcp.GetAxisParameter_ACCEL.__doc__.rstrip() == (
        "GetAxisParameter_ACCEL(self: Velto_PelluxApi.VeltoConnection, arg0: typing.SupportsInt | "
        "typing.SupportsIndex) -> float")
