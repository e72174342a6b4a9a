"""The move methods: names, argument names and defaults, the defaults that
reach the controller, overloads chosen by the number of arguments, the arrays
of the multi-axis moves and what never reaches the controller."""
import re

import numpy as np
import pytest

import simctl
from signatures import overloads

# (argument, default text or None)
LINEAR = [("pos", None), ("axis", "-1")]
ARC = [("axis", None), ("finishBase", None), ("finishNext", None), ("centreBase", None),
       ("centreNext", None), ("direction", None)]
HELIX = ARC + [("linearDistance", None), ("mode", None), ("transitionAngle", "0"), ("tableOutput", "0")]
SPHERE = [("axis", None), ("endMidX", None), ("endMidY", None), ("endMidZ", None),
          ("centreX", None), ("centreY", None), ("centreZ", None), ("mode", "0"), ("gtpi", "0"),
          ("rotau", "0"), ("rotav", "0"), ("rotaw", "0"), ("rotap", "0")]
SEQUENCE = [("axis", None), ("tablePointer", None), ("nAxes", None), ("nPoints", None),
            ("options", None), ("radius", None), ("tableOutput", "0"), ("transitionAngle", "0")]
MOTION = ["axis", "speed", "accel", "decel", "jerk"]
MOTION_SP = ["axis", "forceSpeed", "startMoveSpeed", "endMoveSpeed", "forceAccel", "forceDecel", "forceJerk",
             "forceRamp", "forceDwell"]

# name: (first line of the summary, [arguments of each overload in registration order])
METHODS = {
    "MoveRel": ("Incremental move of single axis", [LINEAR]),
    "MoveRelMulti": ("Incremental move of multiple axes", [[("dist", None), ("axis", "-1")]]),
    "MoveRelSp": ("Incremental move of single axis with speed changed between moves", [LINEAR]),
    "MoveRelSpMulti": ("Incremental move of multiple axes with speed changed between moves",
                       [[("dist", None), ("axis", "-1")]]),
    "MoveAbs": ("Absolute positional move of single axis", [LINEAR]),
    "MoveAbsMulti": ("Absolute positional move of multiple axes", [LINEAR]),
    "MoveAbsSp": ("Absolute positional move of single axis with speed changed between moves", [LINEAR]),
    "MoveAbsSpMulti": ("Absolute positional move of multiple axes with speed changed between moves", [LINEAR]),
    "MoveCirc": ("Moves 2 orthogonal axes in such a way as to produce a circular arc at the tool point.",
                 [ARC + [("transitionAngle", "0"), ("tableOutput", "-1")]]),
    "MoveCircSp": ("Works as MoveCirc and additionally allows vector speed to be changed when using multiple moves "
                   "in the look ahead buffer when MERGE = ON , using additional parameters FORCE_SPEED and "
                   "ENDMOVE_SPEED.", [ARC + [("transitionAngle", "0"), ("tableOutput", "0")]]),
    "MoveHelical": ("Performs a helical move.", [HELIX]),
    "MoveHelicalSp": ("Performs a helical move the same as MHELICAL and additionally allows vector speed to be "
                      "changed when using multiple moves in the buffer.", [HELIX]),
    "MoveSpherical": ("Moves the three axis group defined in BASE along a spherical path with a vector speed "
                      "determined by the SPEED set in the first axis of the BASE array.", [SPHERE]),
    "MoveSphericalSp": ("Performs a spherical move the same as MSPHERICAL and additionally allows vector speed to be "
                        "changed when using multiple moves in the look ahead buffer", [SPHERE]),
    "MoveRelSeq": ("Function allows a sequence of relative movements to be loaded via TABLE values.", [SEQUENCE]),
    "MoveAbsSeq": ("Function allows a sequence of absolute movements to be loaded via TABLE values.", [SEQUENCE]),
    "MoveModify": ("MOVEMODIFY will change the absolute end position of a single axis MOVE , MOVEABS , MOVESP , "
                   "MOVEABSSP or MOVEMODIFY that is in the last position in the movement buffer.",
                   [[("position", None), ("axis", "-1")]]),
    "MovePick": ("MOVEPICK is a new move type aimed at making it much simpler to program fast pick and place "
                 "operations",
                 [[("axis", None), ("mode", None), ("x", None), ("y", None), ("z", None),
                   ("withdraw", None), ("overlapControlA", "0.5"), ("overlapControlB", "0.5"), ("u", "0"),
                   ("v", "0"), ("w", "0"), ("withdrawControl", "1"), ("xyControl", "1"), ("approachControl", "1")]]),
    "MoveLink": ("The linked move command is designed for controlling movements such as:",
                 [[("axis", None), ("distance", None), ("link_dist", None), ("link_acc", None),
                   ("link_dec", None), ("link_axis", "-1"), ("link_options", "0"), ("link_pos", "0"),
                   ("base_dist", "0"), ("y_dist", "0"), ("z_dist", "0"), ("u_dist", "0"), ("v_dist", "0"),
                   ("w_dist", "0")]]),
    "SetMotion": ("Function used to pre-set the parameter list for a subsequent move using just one command.",
                  [[(name, None) for name in MOTION[:n]] for n in range(5, 1, -1)]),
    "SetMotionSp": ("SET_MOTIONSP is used to pre-set the parameter list for a subsequent MOVESP, MOVEABSSP, "
                    "MOVECIRCSP etc. using just one command.",
                    [[(name, None) for name in MOTION_SP[:n]] for n in range(9, 1, -1)]),
}


@pytest.mark.parametrize("name", METHODS)
def test_names_arguments_defaults_and_summaries(V, name):
    summary, expected = METHODS[name]
    found = overloads(getattr(V.VeltoConnection, name))
    assert [overload.arguments for overload in found] == expected
    for overload, parameters in zip(found, expected):
        assert overload.signature.endswith(" -> None")
        assert re.findall(r'^    "(\w+)": \S', overload.body, re.MULTILINE) == [name for name, _ in parameters]
        assert overload.summary == summary
        assert overload.body.endswith("\n\nReturns:\n    None")


DEFAULTS_REACHED = [
    ("MoveCirc", (-1, 10, 0, 5, 0, 0),
     [-1, 10.0, 0.0, 5.0, 0.0, 0, 0.0, -1]),
    ("MoveCircSp", (-1, 10, 0, 5, 0, 0),
     [-1, 10.0, 0.0, 5.0, 0.0, 0, 0.0, 0]),
    ("MoveHelical", (1, 2, 3, 4, 5, 1, 7.5, 2),
     [1, 2.0, 3.0, 4.0, 5.0, 1, 7.5, 2, 0.0, 0]),
    ("MoveHelicalSp", (1, 2, 3, 4, 5, 1, 7.5, 2),
     [1, 2.0, 3.0, 4.0, 5.0, 1, 7.5, 2, 0.0, 0]),
    ("MoveSpherical", (3, 1, 2, 3, 4, 5, 6),
     [3, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 0, 0, 0.0, 0.0, 0.0, 0.0]),
    ("MoveSphericalSp", (3, 1, 2, 3, 4, 5, 6),
     [3, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 0, 0, 0.0, 0.0, 0.0, 0.0]),
    ("MoveRelSeq", (0, 100, 2, 5, 0, 1.5),
     [0, 100, 2, 5, 0, 1.5, 0, 0.0]),
    ("MoveAbsSeq", (0, 100, 2, 5, 0, 1.5),
     [0, 100, 2, 5, 0, 1.5, 0, 0.0]),
    ("MovePick", (0, 0, 1, 2, 3, 4),
     [0, 0, 1.0, 2.0, 3.0, 4.0, 0.5, 0.5, 0.0, 0.0, 0.0, 1.0, 1.0, 1.0]),
    ("MoveLink", (0, 10, 20, 5, 5),
     [0, 10.0, 20.0, 5.0, 5.0, -1, 0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0]),
    ("MoveModify", (2.5,), [2.5, -1]),
] + [(name, (1.5,), [1.5, -1]) for name in ("MoveRel", "MoveRelSp", "MoveAbs", "MoveAbsSp")]


@pytest.mark.parametrize("name, arguments, received", DEFAULTS_REACHED)
def test_omitted_arguments_pass_their_defaults(V, sim, tcp, name, arguments, received):
    assert getattr(tcp, name)(*arguments) is None
    call = sim.last_call(name)
    assert call.arg_list == received
    # Doubles arrive as doubles even where the default is registered as an int.
    op = simctl.operation(name)
    assert [type(value) for value in call.arg_list] == [
        float if param["type"] == "double" else int for param in op.params]


def test_keywords_reach_their_place(V, sim, tcp):
    tcp.MoveLink(0, 10, 20, 5, 5, w_dist=9, link_options=16)
    assert sim.last_call("MoveLink").arg_list == [0, 10.0, 20.0, 5.0, 5.0, -1, 16, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 9.0]
    tcp.MoveCirc(axis=2, finishBase=1, finishNext=2, centreBase=3, centreNext=4, direction=3, tableOutput=100)
    assert sim.last_call("MoveCirc").arg_list == [2, 1.0, 2.0, 3.0, 4.0, 3, 0.0, 100]


@pytest.mark.parametrize("name, params, first_slot", [("SetMotion", MOTION, 62), ("SetMotionSp", MOTION_SP, 66)])
def test_the_number_of_arguments_picks_the_profile_overload(V, sim, tcp, name, params, first_slot):
    for count in range(2, len(params) + 1):
        arguments = [2] + [10.0 * k for k in range(1, count)]
        calls = len(sim.calls())
        getattr(tcp, name)(*arguments)
        made = sim.calls()[calls:]
        assert [(call.slot, call.arg_list) for call in made] == [(first_slot + count - 2, arguments)]
    getattr(tcp, name)(2, 100)  # an int for a double converts
    assert sim.last_call().slot == first_slot
    calls = len(sim.calls())
    for count in (0, 1, len(params) + 1):
        with pytest.raises(TypeError):
            getattr(tcp, name)(*range(count))
    with pytest.raises(TypeError):
        getattr(tcp, name)(2.0, 100.0)
    assert len(sim.calls()) == calls


@pytest.mark.parametrize("name", ["MoveRelMulti", "MoveRelSpMulti", "MoveAbsMulti", "MoveAbsSpMulti"])
def test_multi_axis_moves_pass_every_element(V, sim, tcp, name):
    cases = [
        (np.array([], dtype=np.float64), []),
        ([1, 2, 3], [1.0, 2.0, 3.0]),
        (np.arange(4.0).reshape(2, 2), [0.0, 1.0, 2.0, 3.0]),
        (np.array([5, -6], dtype=np.int32), [5.0, -6.0]),
    ]
    for argument, expected in cases:
        getattr(tcp, name)(argument)
        assert sim.last_call(name).arg_list == [simctl.Elements(len(expected), expected), -1]
    getattr(tcp, name)(np.array([7.5]), 4)
    assert sim.last_call(name).arg_list == [simctl.Elements(1, [7.5]), 4]

    calls = len(sim.calls())
    refusals = [np.array([1 + 2j]), ["a"], None]
    if np.dtype(np.longdouble).itemsize > 8:  # on Windows long double is double, which converts safely
        refusals.append(np.array([1.0]).astype(np.longdouble))
    for refused in refusals:
        with pytest.raises(TypeError):
            getattr(tcp, name)(refused)
    assert len(sim.calls()) == calls


@pytest.mark.parametrize("name, arguments", [
    ("MoveRel", (1.0, 1.5)),                       # float for an int32 axis
    ("MoveAbs", (1.0, 2**31)),                     # axis outside int32
    ("MoveAbs", ("1.0",)),                         # str for a double
    ("MoveRelSeq", (0, -1, 2, 5, 0, 1.5)),         # negative TABLE index
    ("MoveAbsSeq", (0, 100, 2, 2**32, 0, 1.5)),    # count outside uint32
    ("MoveCirc", (0, 1, 2, 3, 4)),                 # direction missing
    ("MoveSpherical", (0, 1, 2, 3, 4, 5, 6, 0, 0, 0, 0, 0, 0, 0)),  # one argument too many
])
def test_arguments_that_do_not_convert_reach_nothing(V, sim, tcp, name, arguments):
    with pytest.raises(TypeError):
        getattr(tcp, name)(*arguments)
    assert sim.calls() == []


def test_a_failing_move_raises_with_its_code(V, sim, tcp):
    sim.script("MoveAbs", result=0x1_0000_000C)
    with pytest.raises(V.VeltoConnectionError) as raised:
        tcp.MoveAbs(10.0)
    assert raised.value.args == ("A bad argument has been passed", V.ErrorCode.BadArgument)

    tcp.__exit__(None, None, None)
    with pytest.raises(V.VeltoConnectionError) as raised:
        tcp.SetMotion(0, 1.0)
    assert raised.value.args == ("Invalid context.", V.ErrorCode.InvalidContext)
