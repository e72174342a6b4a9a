"""Parameter block methods: names, overloads, the size of the bit-mask arrays,
lists refilled after a fetch, the buffer form and failures, beyond what the
routing test shows."""
import re

import numpy as np
import pytest

import simctl
from conftest import read_only
from signatures import overloads

RANGE = np.dtype([("start", "<u4"), ("count", "<u4")])
FETCH_ARGS = ["blk", "values"]
AXES_ARGS = ["blk", "axes", "values"]
GETTER_ARGS = ["blk", "index"]
GETTER = "Retrieves a fetched value from a parameter block."

# name: (summary, argument names per overload in registration order).
METHODS = {
    "ParamBlockDefineVr": ("Define or re-define a parameter block of VR values", [["indices"]] * 2),
    "ParamBlockAppendVr": ("Append to a parameter block of VR values", [["indices", "blk"]] * 2),
    "ParamBlockDefineTable": ("Define or re-define a parameter block of TABLE values", [["indices"]] * 2),
    "ParamBlockAppendTable": ("Append a parameter block of TABLE values", [["indices", "blk"]] * 2),
    "ParamBlockDefineAxis": ("Define or re-define a parameter block of Axis parameter values", [["axisParams"]]),
    "ParamBlockAppendAxis": ("Append a parameter block of Axis parameter values", [["axisParams", "blk"]]),
    "ParamBlockDefineSystem": ("Define or re-define a parameter block of System parameter values", [["sysParams"]]),
    "ParamBlockAppendSystem": ("Append to a parameter block of System parameter values", [["sysParams", "blk"]]),
    "ParamBlockDefineProgVar": ("Define or re-define a parameter block of Program variables.",
                                [["program", "process", "variables"]]),
    "ParamBlockAppendProgVar": ("Append to a parameter block of Program variables.",
                                [["program", "process", "variables", "blk"]]),
    "ParamBlockDefineIO": ("Define or re-define a parameter block of Digital IO.", [["ranges"]] * 2),
    "ParamBlockAppendIO": ("Append to a parameter block of Digital IO.", [["ranges", "blk"]] * 2),
    "ParamBlockDelete": ("Deletes a defined parameter block.", [["blk"]]),
    "ParamBlockDeleteAll": ("Deletes all defined parameter blocks.", [[]]),
    "ParamBlockFetchChangedVr": ("Fetches only changed values of a VR parameter block.", [FETCH_ARGS]),
    "ParamBlockFetchChangedTable": ("Fetches only changed values of a TABLE parameter block.", [FETCH_ARGS]),
    "ParamBlockFetchChangedAxisParam": (
        "Fetches only changed values of an Axis parameter block.",
        [["blk", "axis", "values"], AXES_ARGS + ["changed_bitmasks"], AXES_ARGS + ["changed_bitmasks"],
         ["blk", "ranges", "values", "changed_bitmasks"]]),
    "ParamBlockFetchChangedSystem": ("Fetches only changed values of a System parameter block.", [FETCH_ARGS]),
    "ParamBlockFetchChangedProgVar": ("Fetches only changed values of a block of program variables.", [FETCH_ARGS]),
    "ParamBlockFetchAllVr": ("Fetches all values in a VR parameter block.", [FETCH_ARGS]),
    "ParamBlockFetchAllTable": ("Fetches all values in a TABLE parameter block.", [FETCH_ARGS]),
    "ParamBlockFetchAllAxisParam": ("Fetches all values in an Axis parameter block.",
                                    [["blk", "axis", "values"], AXES_ARGS, AXES_ARGS, ["blk", "ranges", "values"]]),
    "ParamBlockFetchAllSystem": ("Fetches all values in a System parameter block.", [FETCH_ARGS]),
    "ParamBlockFetchAllProgVar": ("Fetches all values in a block of program variables.", [FETCH_ARGS]),
    "ParamBlockGetProgDoubleValue": (GETTER, [GETTER_ARGS]),
    "ParamBlockGetProgInt64Value": (GETTER, [GETTER_ARGS]),
    "ParamBlockGetProgUInt64Value": (GETTER, [GETTER_ARGS]),
    "ParamBlockGetProgInt32Value": (GETTER, [GETTER_ARGS]),
    "ParamBlockGetProgUInt32Value": (GETTER, [GETTER_ARGS]),
    "ParamBlockGetProgBoolValue": (GETTER, [GETTER_ARGS]),
    "ParamBlockGetProgStrValue": (GETTER, [GETTER_ARGS + ["buff", "buff_size"], GETTER_ARGS]),
    "ParamBlockFetchChangedIO": ("Fetches only changed values in a Digital IO parameter block.",
                                 [["blk", "outputs", "values"]] * 2),
    "ParamBlockFetchAllIO": ("Fetches all values in a Digital IO parameter block.", [["blk", "outputs", "values"]] * 2),
}


def make_range(V, start, count):
    value = V.Range()
    value.start, value.count = start, count
    return value


def test_names_arguments_and_docstrings(V):
    for name, (summary, expected) in METHODS.items():
        found = overloads(getattr(V.VeltoConnection, name))
        assert [overload.names for overload in found] == expected, name
        for overload in found:
            assert "=" not in overload.signature, name
            assert overload.body.startswith(summary + "\n"), name
            assert overload.listed == overload.names, name
            assert re.search(r"\n\nReturns:\n    \S", overload.body), name


def test_rule_sentences_of_the_axis_forms(V):
    limit = "Maximum of 15 axes is supported by this method due to limitations of the protocol."
    changed = [overload.body for overload in overloads(V.VeltoConnection.ParamBlockFetchChangedAxisParam)]
    every = [overload.body for overload in overloads(V.VeltoConnection.ParamBlockFetchAllAxisParam)]
    assert [limit in body for body in changed] == [False, False, True, False]
    assert [limit in body for body in every] == [False, False, True, True]
    assert [body.rstrip().endswith("Returns:\n    None") for body in changed] == [False, True, True, True]
    assert all("A value is considered changed if it differs from the previous fetch." in body for body in changed)
    assert all("Each value in the array corresponds to an axis." in body for body in changed[1:])


def test_each_form_reaches_its_overload(V, sim, tcp):
    values, masks = np.zeros(4), np.zeros(4, dtype=np.uint64)
    axes_range = make_range(V, 0, 2)
    cases = [
        (lambda: tcp.ParamBlockDefineVr(np.array([1, 2], dtype=np.uint32)), 189),
        (lambda: tcp.ParamBlockDefineVr([1, 2]), 188),
        (lambda: tcp.ParamBlockDefineVr((1, 2)), 188),
        (lambda: tcp.ParamBlockAppendTable(np.array([3], dtype=np.uint32), 1), 195),
        (lambda: tcp.ParamBlockAppendTable([3], blk=1), 194),
        (lambda: tcp.ParamBlockDefineIO(np.array([(0, 8)], dtype=RANGE)), 209),
        (lambda: tcp.ParamBlockDefineIO([make_range(V, 0, 8)]), 208),
        (lambda: tcp.ParamBlockAppendIO(np.array([(0, 8)], dtype=RANGE), 2), 211),
        (lambda: tcp.ParamBlockAppendIO([make_range(V, 0, 8)], 2), 210),
        (lambda: tcp.ParamBlockFetchChangedAxisParam(1, 2, values), 225),
        (lambda: tcp.ParamBlockFetchChangedAxisParam(1, axes_range, values, masks), 223),
        (lambda: tcp.ParamBlockFetchChangedAxisParam(1, np.array([0, 1], dtype=np.int32), values, masks), 221),
        (lambda: tcp.ParamBlockFetchChangedAxisParam(1, [0, 1], values, masks), 221),
        (lambda: tcp.ParamBlockFetchChangedAxisParam(1, np.array([(0, 2)], dtype=RANGE), values, masks), 219),
        (lambda: tcp.ParamBlockFetchAllAxisParam(1, 2, values), 241),
        (lambda: tcp.ParamBlockFetchAllAxisParam(1, axes_range, values), 239),
        (lambda: tcp.ParamBlockFetchAllAxisParam(1, np.array([0, 1], dtype=np.int32), values), 237),
        (lambda: tcp.ParamBlockFetchAllAxisParam(1, [0, 1], values), 237),
        (lambda: tcp.ParamBlockFetchAllAxisParam(1, np.array([(0, 2)], dtype=RANGE), values), 235),
        (lambda: tcp.ParamBlockGetProgStrValue(1, 2), 252),
        (lambda: tcp.ParamBlockGetProgStrValue(1, 2, "", 8), 253),
        (lambda: tcp.ParamBlockFetchChangedIO(1, True, [0]), 255),
        (lambda: tcp.ParamBlockFetchChangedIO(1, True, np.zeros(1, dtype=np.uint64)), 254),
        (lambda: tcp.ParamBlockFetchAllIO(1, False, [0]), 257),
        (lambda: tcp.ParamBlockFetchAllIO(1, False, np.zeros(1, dtype=np.uint64)), 256),
    ]
    for index, (call, slot) in enumerate(cases):
        call()
        assert sim.last_call().slot == slot, index
    assert len(sim.calls()) == len(cases)


def test_arguments_by_keyword_and_the_block_handle(V, sim, tcp):
    sim.script(204, outputs={"value": -7})
    assert tcp.ParamBlockDefineProgVar(variables=["a", "b"], process=-1, program="MAIN") == -7
    assert sim.last_call(204).args == {"program": b"MAIN", "process": -1,
                                       "variables": simctl.Elements(2, [b"a", b"b"]), "value": None}
    tcp.ParamBlockAppendProgVar("MAIN", 3, ["c"], blk=-7)
    assert sim.last_call(206).args["blk"] == -7
    for refused in (lambda: tcp.ParamBlockDelete(2**31), lambda: tcp.ParamBlockGetProgBoolValue(1, -1),
                    lambda: tcp.ParamBlockDefineSystem("SERVO_PERIOD"), lambda: tcp.ParamBlockDefineVr(["1"])):
        with pytest.raises(TypeError):
            refused()
    assert len(sim.calls()) == 2


@pytest.mark.parametrize("define, slot", [
    (lambda tcp: tcp.ParamBlockDefineVr([]), 188),
    (lambda tcp: tcp.ParamBlockDefineVr(np.array([], dtype=np.uint32)), 189),
    (lambda tcp: tcp.ParamBlockDefineTable([]), 192),
    (lambda tcp: tcp.ParamBlockDefineIO(np.zeros(0, dtype=RANGE)), 209),
    (lambda tcp: tcp.ParamBlockDefineAxis([]), 196),
])
def test_empty_definitions_pass_a_count_of_zero(V, sim, tcp, define, slot):
    sim.script(slot, outputs={"value": 4})
    assert define(tcp) == 4
    assert sim.last_call(slot).arg_list[0].count == 0


def test_values_arrays_count_every_element_and_are_filled_in_place(V, sim, tcp):
    sim.script(231, outputs={"values": [float(i) for i in range(12)]})
    grid = np.zeros((3, 4))
    tcp.ParamBlockFetchAllVr(5, grid)
    assert sim.last_call(231).args == {"blk": 5, "values": simctl.Elements(12, None)}
    assert grid.tolist() == np.arange(12.0).reshape(3, 4).tolist()

    sim.script(215, outputs={"values": [1.0, 2.0, 3.0], "value": 0b110})
    for converted in (np.zeros(3, dtype=np.float32), np.zeros(6)[::2], [0.0, 0.0, 0.0]):
        before = converted.copy()
        assert tcp.ParamBlockFetchChangedVr(5, converted) == 0b110
        assert sim.last_call(215).args["values"].count == 3
        assert np.array_equal(converted, before)


def test_changed_bitmasks_must_cover_every_axis(V, sim, tcp):
    forms = [  # axes with three axes, slot
        (make_range(V, 4, 3), 223),
        (np.array([4, 5, 6], dtype=np.int32), 221),
        (np.array([(4, 1), (8, 2)], dtype=RANGE), 219),
    ]
    for axes, slot in forms:
        with pytest.raises(ValueError, match="holds 2 elements, but the operation uses 3"):
            tcp.ParamBlockFetchChangedAxisParam(1, axes, np.zeros(6), np.zeros(2, dtype=np.uint64))
        assert sim.call_count(slot) == 0

        sim.script(slot, outputs={"values": [0.5] * 6, "changed_bitmasks": [1, 2, 3]})
        values, masks = np.zeros((3, 2)), np.zeros(3, dtype=np.uint64)
        assert tcp.ParamBlockFetchChangedAxisParam(1, axes, values, masks) is None
        assert masks.tolist() == [1, 2, 3] and values.sum() == 3.0
        assert sim.last_call(slot).args["values"].count == 6


def test_read_only_outputs_are_refused_before_the_call(V, sim, tcp):
    masks = np.zeros(2, dtype=np.uint64)
    cases = [
        lambda: tcp.ParamBlockFetchAllSystem(1, read_only(np.zeros(2))),
        lambda: tcp.ParamBlockFetchChangedTable(1, read_only(np.zeros(2))),
        lambda: tcp.ParamBlockFetchAllIO(1, True, read_only(np.zeros(2, dtype=np.uint64))),
        lambda: tcp.ParamBlockFetchChangedAxisParam(1, make_range(V, 0, 2), read_only(np.zeros(2)), masks),
        lambda: tcp.ParamBlockFetchChangedAxisParam(1, [0, 1], np.zeros(2), read_only(masks.copy())),
    ]
    for call in cases:
        with pytest.raises(ValueError, match="^array is not writeable$"):
            call()
    assert sim.calls() == []
    # Input arrays are only read.
    tcp.ParamBlockFetchAllAxisParam(1, read_only(np.array([0, 1], dtype=np.int32)), np.zeros(2))
    tcp.ParamBlockDefineVr(read_only(np.array([7], dtype=np.uint32)))
    assert [call.slot for call in sim.calls()] == [237, 189]


@pytest.mark.parametrize("fetch, slot, mask", [
    (lambda tcp, values: tcp.ParamBlockFetchAllProgVar(3, values), 244, None),
    (lambda tcp, values: tcp.ParamBlockFetchChangedProgVar(3, values), 228, 0b10),
])
def test_program_variable_lists_are_refilled_after_success(V, sim, tcp, fetch, slot, mask):
    empty = []
    sim.script(slot, outputs={"value": 0} if mask is not None else {})
    fetch(tcp, empty)
    assert empty == [] and sim.last_call(slot).args["values"] == simctl.Elements(0, [])

    # The list takes as many str as the module left in the vector.
    sim.script(slot, outputs={"values": ["1.5", "ON"]} | ({"value": mask} if mask is not None else {}))
    values = ["a", "b", "c"]
    assert fetch(tcp, values) == mask
    assert values == ["1.5", "ON"]
    assert sim.last_call(slot).args["values"] == simctl.Elements(3, [b""] * 3)

    sim.script(slot, outputs={"values": ["lost"]}, result=0x1_0000_0016)
    values = ["kept"]
    with pytest.raises(V.VeltoConnectionError) as raised:
        fetch(tcp, values)
    assert raised.value.args[1] == V.ErrorCode.InvalidParamBlock
    assert values == ["kept"]


@pytest.mark.parametrize("fetch, slot, mask", [
    (lambda tcp, values: tcp.ParamBlockFetchChangedIO(2, True, values), 255, 0b1001),
    (lambda tcp, values: tcp.ParamBlockFetchAllIO(2, False, values), 257, None),
])
def test_io_lists_are_refilled_after_success(V, sim, tcp, fetch, slot, mask):
    sim.script(slot, outputs={"values": [9, 0, 2**64 - 1, 4]} | ({"value": mask} if mask is not None else {}))
    values = [1, 2, 3, 4]
    assert fetch(tcp, values) == mask
    assert values == [9, 0, 2**64 - 1, 4]
    assert sim.last_call(slot).args["values"] == simctl.Elements(4, [1, 2, 3, 4])

    sim.script(slot, outputs={"values": [5]}, result=0x1_0000_0016)
    values = [1, 2]
    with pytest.raises(V.VeltoConnectionError):
        fetch(tcp, values)
    assert values == [1, 2]
    calls = sim.call_count(slot)
    for refused in (["1"], [-1], [2**64]):
        with pytest.raises(TypeError):
            fetch(tcp, refused)
    assert sim.call_count(slot) == calls


def test_string_value_buffer_form(V, sim, tcp):
    # The module may write buff_size bytes, however short the text is.
    sim.script(253, outputs={"buff": b"y" * 64, "buff_size": 100})
    assert tcp.ParamBlockGetProgStrValue(1, 2, "abc", 64) is None
    assert sim.last_call(253).args == {"blk": 1, "index": 2, "buff": b"abc", "buff_size": 64}
    assert tcp.ParamBlockGetProgStrValue(1, 2, None, 64) is None
    assert sim.last_call(253).args | {"blk": 0} == {"blk": 0, "index": 2, "buff": None, "buff_size": 0}

    sim.script(252, outputs={"value": "Zentor"})
    assert tcp.ParamBlockGetProgStrValue(blk=1, index=3) == "Zentor"


@pytest.mark.parametrize("method, slot, value", [
    ("ParamBlockGetProgDoubleValue", 246, -1.5),
    ("ParamBlockGetProgInt64Value", 247, -2**63),
    ("ParamBlockGetProgUInt64Value", 248, 2**64 - 1),
    ("ParamBlockGetProgInt32Value", 249, -2**31),
    ("ParamBlockGetProgUInt32Value", 250, 2**32 - 1),
    ("ParamBlockGetProgBoolValue", 251, True),
])
def test_typed_getters_return_their_full_range(V, sim, tcp, method, slot, value):
    sim.script(slot, outputs={"value": value})
    result = getattr(tcp, method)(4, 2**32 - 1)
    assert result == value and type(result) is type(value)
    assert sim.last_call(slot).args["index"] == 2**32 - 1


def test_failures(V, sim, tcp):
    sim.script(212, result=0x1_0000_0016)
    with pytest.raises(V.VeltoConnectionError) as raised:
        tcp.ParamBlockDelete(99)
    assert raised.value.args == ("The parameter block is invalid", V.ErrorCode.InvalidParamBlock)

    released = V.VeltoConnectionTCP()
    released.__exit__(None, None, None)
    calls = len(sim.calls())
    for call in (lambda: released.ParamBlockDeleteAll(), lambda: released.ParamBlockFetchAllVr(1, np.zeros(2)),
                 lambda: released.ParamBlockFetchAllProgVar(1, ["x"])):
        with pytest.raises(V.VeltoConnectionError) as raised:
            call()
        assert raised.value.args[1] == V.ErrorCode.InvalidContext
    assert len(sim.calls()) == calls
