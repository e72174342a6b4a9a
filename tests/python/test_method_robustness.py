"""Hostile arguments to VeltoConnection's methods that once misbehaved; each
case was found by fuzzing every method against the simulated controller."""
import re

import numpy as np
import pytest


class UnsizedSequence(list):
    def __len__(self):
        raise ValueError("no length")


# A sequence whose len() raises used to escape from overload resolution with
# its own error instead of being refused like any argument that does not fit.
@pytest.mark.parametrize("method, argument", [
    ("AddDisableGroup", np.array(3)),               # overloads: int32 array, list of int
    ("ParamBlockDefineAxis", np.array(3)),          # list of str only
    ("ParamBlockDefineIO", UnsizedSequence([1])),   # overloads: Range array, list of Range
])
def test_sequence_without_length_is_refused_as_incompatible(sim, tcp, method, argument):
    with pytest.raises(TypeError, match=rf"^{method}\(\): incompatible function arguments"):
        getattr(tcp, method)(argument)
    assert sim.calls() == []


@pytest.mark.parametrize("item", [1.5, -1, 2**64, "7", None])
def test_refused_in_out_list_item_names_the_accepted_values(sim, tcp, item):
    values = [0, item]
    expected = f"list item {item!r} is no int from 0 to {2**64 - 1}"
    with pytest.raises(TypeError, match=f"^{re.escape(expected)}$"):
        tcp.ParamBlockFetchAllIO(1, False, values)
    assert values == [0, item]
    assert sim.calls() == []


@pytest.mark.parametrize("answer", ["yes", [True], object()])
def test_name_callback_answer_that_is_no_bool_raises_a_clear_error(sim, tcp, answer):
    # pybind11's own text ("Unable to cast ... to C++ type '?'") named no type.
    sim.script(367, callbacks=["ABS", "ACOS"])
    with pytest.raises(TypeError, match="^the callback returned a value that does not convert to bool$"):
        tcp.GetBasicFunctionNames(lambda name: answer)
    assert [call.result for call in sim.last_call(367).callbacks] == [False, False]


RANGE = np.dtype([("start", "<u4"), ("count", "<u4")])


# NumPy used to copy a plain number into both fields of a Range, truncate
# floats and parse text: [0.5, 1.5] became the ranges (0, 0), (1, 1), and it
# still makes the range (5, 5) of a NumPy number 5.
@pytest.mark.parametrize("ranges", [
    [0.5, 1.5], 7, [(1.5, 2)], [("1", 2)], np.array([1, 2], dtype=np.uint8), bytearray(b"\x01\x02"),
    np.array([[3, 4]], dtype=np.uint32), np.uint32(5), np.float64(0.5),
])
def test_range_array_refuses_what_is_no_start_count_pair(sim, tcp, ranges):
    with pytest.raises(TypeError, match=r"^ParamBlockDefineIO\(\): incompatible function arguments"):
        tcp.ParamBlockDefineIO(ranges)
    assert sim.calls() == []


@pytest.mark.parametrize("ranges, received", [
    ([(1, 2), (3, 4)], [(1, 2), (3, 4)]),
    ([[1, 2]], [(1, 2)]),
    ((5, 6), [(5, 6)]),
    (np.array([(7, 1)], dtype=[("a", "<u2"), ("b", "<u1")]), [(7, 1)]),
])
def test_range_array_takes_pairs_and_other_structured_arrays(sim, tcp, ranges, received):
    tcp.ParamBlockDefineIO(ranges)
    assert sim.last_call(209).args["ranges"].values == received
