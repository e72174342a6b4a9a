// The move methods: linear moves of one or several axes, interpolated arcs,
// helices and spheres, TABLE sequences, the change of a buffered move,
// pick-and-place and linked moves, and the motion profiles for the next move.
// Every value goes to the controller unchanged; it alone judges ranges.

#include "binding/method_frame.hpp"
#include "binding/registration.hpp"

namespace Velto::PelluxApi::Python {

using Shared::IConnection;

namespace {

using Connection = py::class_<PyVeltoConnectionWrapper>;

// Shared help strings. The -1 they describe is also the default given to the single-axis Arg
// objects, so leaving the axis out moves the default base axis set by SetAxisBase.
constexpr const char* kDefaultBaseAxis = "Axis to move, -1 for the default base axis set by SetAxisBase";
constexpr const char* kFirstAxis = "First axis of the move, -1 for the default base axis set by SetAxisBase";
constexpr const char* kBaseAxisOfMove = "Base axis of the move, -1 for the default base axis set by SetAxisBase";
// The array forms move the axes chosen by SetMultiAxisBase, one array entry per axis, starting
// from the axis argument.
constexpr const char* kRelativeArray = "Array of distances in user units to move axes defined by SetMultiAxisBase";
constexpr const char* kAbsoluteArray =
    "Array of absolute positions in user units to move axes defined by SetMultiAxisBase";
// Used by the arc, helix and sequence moves. The default of 0 given where it is bound means no
// transition curve unless the caller asks for one.
constexpr const char* kTransitionAngle =
    "Transition angle (in Radians) for any filleted arcs that are generated. "
    "Set to 0 if no transition curve is to be applied.";
// The same default of 0 is given in the sequence and most arc moves, so by default nothing is
// written to TABLE.
constexpr const char* kTableOutput =
    "Output data to TABLE. 0 means do not output data to TABLE, otherwise is the TABLE start index for the data.";

// Binds the linear moves. Each single-axis form takes pos then axis, and each Multi form takes an
// array then the first axis. The Sp variants take exactly the same arguments as their plain forms.
void RegisterLinearMoves(Connection& cls) {
    // Defaulting to -1 lets MoveRel(5.0) run with the distance alone, the axis then being the
    // default base axis.
    const Arg axis{"axis", kDefaultBaseAxis, -1};
    const Arg firstAxis{"axis", kFirstAxis, -1};
    // Both distance and position are named pos in Python, so keyword callers write pos= for
    // relative and absolute single-axis moves alike. Only the relative array is named dist.
    const Arg distance{"pos", "Distance in user units to move"};
    const Arg position{"pos", "Absolute position in user units to move to"};
    const Arg distances{"dist", kRelativeArray};
    const Arg positions{"pos", kAbsoluteArray};

    // The distance comes before the axis, matching the order of the operation's parameters.
    Def<&IConnection::MoveRel>(cls, "MoveRel", "Incremental move of single axis", "None", distance, axis);
    Def<&IConnection::MoveRelMulti>(cls, "MoveRelMulti", "Incremental move of multiple axes", "None", distances,
                                    firstAxis);
    Def<&IConnection::MoveRelSp>(cls, "MoveRelSp", "Incremental move of single axis with speed changed between moves",
                                 "None", distance, axis);
    Def<&IConnection::MoveRelSpMulti>(cls, "MoveRelSpMulti",
                                      "Incremental move of multiple axes with speed changed between moves", "None",
                                      distances, firstAxis);
    Def<&IConnection::MoveAbs>(cls, "MoveAbs", "Absolute positional move of single axis", "None", position, axis);
    Def<&IConnection::MoveAbsMulti>(cls, "MoveAbsMulti", "Absolute positional move of multiple axes", "None",
                                    positions, firstAxis);
    Def<&IConnection::MoveAbsSp>(cls, "MoveAbsSp",
                                 "Absolute positional move of single axis with speed changed between moves", "None",
                                 position, axis);
    Def<&IConnection::MoveAbsSpMulti>(cls, "MoveAbsSpMulti",
                                      "Absolute positional move of multiple axes with speed changed between moves",
                                      "None", positions, firstAxis);
}

// Binds the arc, helix and sphere moves. Here axis has no default, so it must always be given, and
// it comes first, ahead of the end and centre points.
void RegisterInterpolatedMoves(Connection& cls) {
    const Arg axis{"axis", kBaseAxisOfMove};
    const Arg finishBase{"finishBase", "End point of the arc on the base axis"};
    const Arg finishNext{"finishNext", "End point of the arc on the next axis of the BASE array"};
    const Arg centreBase{"centreBase", "Centre of the arc on the base axis"};
    const Arg centreNext{"centreNext", "Centre of the arc on the next axis of the BASE array"};
    // The direction code is passed as given. The help lists four values: 0 anticlockwise, 1
    // clockwise, 2 shortest path, 3 longest.
    const Arg direction{"direction",
                        "Direction of the arc: 0 anticlockwise, 1 clockwise, 2 the shortest path to the end point, "
                        "3 the longest"};
    // Integer defaults of double arguments stay Python ints, converted on use.
    const Arg transitionAngle{"transitionAngle", kTransitionAngle, 0};
    // Shared by MoveCircSp and both helical moves.
    const Arg tableOutput{"tableOutput", kTableOutput, 0};
    const Arg linearDistance{"linearDistance", "Distance of the linear move on the third axis of the base vector"};
    // The helical mode has no default, so a helical call must give every argument up to mode. Only
    // transitionAngle and tableOutput may be left out.
    const Arg helicalMode{"mode", "Mode of operation. See the MHELICAL command documentation for more details."};

    Def<&IConnection::MoveCirc>(
        cls, "MoveCirc",
        "Moves 2 orthogonal axes in such a way as to produce a circular arc at the tool point.\n"
        "The move parameters are always relative to the end of the last specified move.\n"
        "Axis 1 is the current BASE axis.\n"
        "Axis 2 is the next axis in the BASE array.\n"
        "The first 4 distance parameters are scaled according to the current unit conversion factor for the BASE "
        "axis.",
        "None", axis, finishBase, finishNext, centreBase, centreNext, direction, transitionAngle,
        Arg{"tableOutput", kTableOutput, -1});
    // Takes the same arguments as MoveCirc. The speed parameters named in the help are axis
    // parameters and are not arguments here.
    Def<&IConnection::MoveCircSp>(
        cls, "MoveCircSp",
        "Works as MoveCirc and additionally allows vector speed to be changed when using multiple moves in the look "
        "ahead buffer when MERGE = ON , using additional parameters FORCE_SPEED and ENDMOVE_SPEED.",
        "None", axis, finishBase, finishNext, centreBase, centreNext, direction, transitionAngle, tableOutput);
    // Inserts linearDistance and mode between direction and transitionAngle, so positional callers
    // of MoveCirc must shift their trailing arguments.
    Def<&IConnection::MoveHelical>(
        cls, "MoveHelical",
        "Performs a helical move.\n"
        "Moves 2 orthogonal axes along an arc as MoveCirc does, with a simultaneous linear move on the third axis "
        "of the base vector.",
        "None", axis, finishBase, finishNext, centreBase, centreNext, direction, linearDistance, helicalMode,
        transitionAngle, tableOutput);
    // The same argument list as MoveHelical.
    Def<&IConnection::MoveHelicalSp>(
        cls, "MoveHelicalSp",
        "Performs a helical move the same as MHELICAL and additionally allows vector speed to be changed when using "
        "multiple moves in the buffer.\n"
        "Uses additional axis parameters FORCE_SPEED, ENDMOVE_SPEED and STARTMOVE_SPEED.",
        "None", axis, finishBase, finishNext, centreBase, centreNext, direction, linearDistance, helicalMode,
        transitionAngle, tableOutput);

    // The sphere moves take three end-or-mid coordinates and three centre coordinates rather than
    // the base/next pairs used by the arc moves.
    const Arg endMidX{"endMidX", "End or mid position on the first axis"};
    const Arg endMidY{"endMidY", "End or mid position on the second axis"};
    const Arg endMidZ{"endMidZ", "End or mid position on the third axis"};
    const Arg centreX{"centreX", "Centre position on the first axis"};
    const Arg centreY{"centreY", "Centre position on the second axis"};
    const Arg centreZ{"centreZ", "Centre position on the third axis"};
    // Unlike the helical mode, this one defaults to 0, so only axis and the six positions are
    // required for a spherical move.
    const Arg sphericalMode{"mode", "Mode of operation. See the MSPHERICAL command documentation for more details.",
                            0};
    // gtpi and the four rota flags default to 0, which by their help means no opposite-way move
    // and no extra interpolated axes.
    const Arg gtpi{"gtpi",
                   "If this optional parameter is non zero, modes 0 and 1 will perform a move taking the opposite way "
                   "around a 360 degree circle to the same endpoint",
                   0};
    const Arg rotau{"rotau", "Non-zero: the fourth axis in the BASE sequence interpolates linearly with the move", 0};
    const Arg rotav{"rotav", "Non-zero: the fifth axis in the BASE sequence interpolates linearly with the move", 0};
    const Arg rotaw{"rotaw", "Non-zero: the sixth axis in the BASE sequence interpolates linearly with the move", 0};
    const Arg rotap{"rotap", "Non-zero: the seventh axis in the BASE sequence interpolates linearly with the move",
                    0};
    // Appended to the MoveSpherical help only. MoveSphericalSp does not include it.
    constexpr const char* kSphericalModes =
        "There are 4 modes of operation with the option of finishing the move at an endpoint different to the "
        "start, or returning to the start point to complete a circle.";

    // The first literal is wrapped in std::string so that + can append kSphericalModes, since two
    // char pointers cannot be added.
    Def<&IConnection::MoveSpherical>(
        cls, "MoveSpherical",
        std::string("Moves the three axis group defined in BASE along a spherical path with a vector speed "
                    "determined by the SPEED set in the first axis of the BASE array.\n") +
            kSphericalModes,
        "None", axis, endMidX, endMidY, endMidZ, centreX, centreY, centreZ, sphericalMode, gtpi, rotau, rotav, rotaw,
        rotap);
    // The same arguments as MoveSpherical, from axis through rotap.
    Def<&IConnection::MoveSphericalSp>(
        cls, "MoveSphericalSp",
        "Performs a spherical move the same as MSPHERICAL and additionally allows vector speed to be changed when "
        "using multiple moves in the look ahead buffer\n"
        "when MERGE = ON, using the additional axis parameters FORCE_SPEED, ENDMOVE_SPEED and STARTMOVE_SPEED.",
        "None", axis, endMidX, endMidY, endMidZ, centreX, centreY, centreZ, sphericalMode, gtpi, rotau, rotav, rotaw,
        rotap);
}

// Binds the TABLE sequence moves, MoveModify, MovePick and MoveLink. Each call passes its
// arguments in the order of the operation's parameters.
void RegisterSequenceAndSpecialMoves(Connection& cls) {
    const Arg axis{"axis", kBaseAxisOfMove};
    const Arg tablePointer{"tablePointer", "TABLE index where the sequence starts"};
    // nAxes and nPoints are passed unchanged. The help gives 2 to 6 axes and 2 or 3 TABLE values
    // per point, which decides how much of TABLE from tablePointer the sequence covers.
    const Arg nAxes{"nAxes", "Number of axes 2 to 6"};
    const Arg nPoints{"nPoints", "The number of points, each point requires 2 or 3 table values"};
    const Arg options{"options", "Modifiers for the movements. See the VeltoBASIC MOVEABSSEQ documentation for more "
                                 "details."};
    const Arg radius{"radius", "The merging/filleting radius to be applied. 0 for no filleting"};
    const Arg tableOutput{"tableOutput", kTableOutput, 0};
    const Arg transitionAngle{"transitionAngle", kTransitionAngle, 0};
    constexpr const char* kSequenceRules =
        "\nThe moves can be automatically merged together using a circular or spherical arc.\n"
        "Movement on 2 to 6 axes may be controlled in this way.";

    // Here options and radius are required, while tableOutput and transitionAngle default to 0.
    // MoveAbsSeq below takes the same arguments, and the two differ only in the help's first
    // sentence.
    Def<&IConnection::MoveRelSeq>(
        cls, "MoveRelSeq",
        std::string("Function allows a sequence of relative movements to be loaded via TABLE values.") +
            kSequenceRules,
        "None", axis, tablePointer, nAxes, nPoints, options, radius, tableOutput, transitionAngle);
    Def<&IConnection::MoveAbsSeq>(
        cls, "MoveAbsSeq",
        std::string("Function allows a sequence of absolute movements to be loaded via TABLE values.") +
            kSequenceRules,
        "None", axis, tablePointer, nAxes, nPoints, options, radius, tableOutput, transitionAngle);

    // Takes position then axis, with axis defaulting to -1 as in the single-axis linear moves.
    Def<&IConnection::MoveModify>(
        cls, "MoveModify",
        "MOVEMODIFY will change the absolute end position of a single axis MOVE , MOVEABS , MOVESP , MOVEABSSP or "
        "MOVEMODIFY that is in the last position in the movement buffer.\n"
        "If there is no motion command in the movement buffers or the last movement is not a single axis linear "
        "move, then MOVEMODIFY is loaded.",
        "None", Arg{"position", "Absolute position in user units at which the current move is to complete"},
        Arg{"axis", kDefaultBaseAxis, -1});

    // Requires axis, mode, x, y, z and withdraw. For example, MovePick(0, 0, 10, 20, 5, 3) with
    // mode 0 (xyz) leaves u, v and w at 0, both corner roundings at 0.5 and all three speed
    // controls at 1.
    Def<&IConnection::MovePick>(
        cls, "MovePick",
        "MOVEPICK is a new move type aimed at making it much simpler to program fast pick and place operations",
        "None", axis, Arg{"mode", "Specify the number of axes 0 = xyz, 1 = xyzu, 2 = xyzuv, 3 = xyzuvw"},
        Arg{"x", "Target absolute position on the x axis"}, Arg{"y", "Target absolute position on the y axis"},
        Arg{"z", "Target absolute position on the z axis"},
        Arg{"withdraw", "Incremental withdraw distance from the start position on z axis"},
        Arg{"overlapControlA", "Rounding of corner A, range 0..0.9", 0.5},
        Arg{"overlapControlB", "Rounding of corner B, range 0..0.9", 0.5},
        Arg{"u", "Target absolute position on the u axis", 0}, Arg{"v", "Target absolute position on the v axis", 0},
        Arg{"w", "Target absolute position on the w axis", 0},
        Arg{"withdrawControl", "Speed adjustment of the withdraw section, range 0..1", 1},
        Arg{"xyControl", "Speed adjustment of the xy section, range 0..1", 1},
        Arg{"approachControl", "Speed adjustment of the approach section, range 0..1", 1});

    // Requires axis, distance, link_dist, link_acc and link_dec. link_axis defaults to -1, and the
    // options, start position and base-speed distances default to 0, which by their help sets no
    // option bits.
    Def<&IConnection::MoveLink>(
        cls, "MoveLink",
        "The linked move command is designed for controlling movements such as:\n"
        "- a linear move with separately variable acceleration and deceleration phases, linked through a software "
        "gearbox to the measured position (MPOS) of the link axis.\n"
        "The link distances specified are always positive.",
        "None", axis, Arg{"distance", "Incremental distance of the base axis"},
        Arg{"link_dist", "Distance measured on the link axis that produces the move"},
        Arg{"link_acc", "Distance on the link axis over which the base axis accelerates"},
        Arg{"link_dec", "Distance on the link axis over which the base axis decelerates"},
        Arg{"link_axis", "Axis to link to, -1 for the default base axis set by SetAxisBase", -1},
        Arg{"link_options",
            "Link option bits: 1 start on MARK of the link axis, 2 start at link_pos, 4 repeat bi-directionally, "
            "16 S speed profile, 32 link only while the link axis moves positively, 256 start on MARKB, "
            "512 start on R_MARK; bits 10 and 11 the S-ramp mode, bit 13 follow the master's DPOS, "
            "bit 14 positive threshold",
            0},
        Arg{"link_pos",
            "Absolute link axis position in user units where the move starts (option bit 1), or the registration "
            "channel (option bit 9)",
            0},
        Arg{"base_dist",
            "Part of distance travelled at the base speed. MOVELINK_MODIFY cannot be used when the base distance is "
            "in use.",
            0},
        Arg{"y_dist", "Part of the distance of the 2nd base axis travelled at the base speed", 0},
        Arg{"z_dist", "Part of the distance of the 3rd base axis travelled at the base speed", 0},
        Arg{"u_dist", "Part of the distance of the 4th base axis travelled at the base speed", 0},
        Arg{"v_dist", "Part of the distance of the 5th base axis travelled at the base speed", 0},
        Arg{"w_dist", "Part of the distance of the 6th base axis travelled at the base speed", 0});
}

// Each overload passes exactly the values given to its own operation; the
// longest is registered first, and the count of arguments picks one.
void RegisterMotionProfiles(Connection& cls) {
    using std::int32_t;
    // These Arg objects are shared by all four SetMotion overloads, so a renamed or re-described
    // argument changes each of them.
    const Arg axis{"axis", "Axis whose parameters are set"};
    const Arg speed{"speed", "Value for SPEED"};
    const Arg accel{"accel", "Value for ACCEL"};
    const Arg decel{"decel", "Value for DECEL"};
    const Arg jerk{"jerk", "Value for JERK"};
    constexpr const char* kMotion = "Function used to pre-set the parameter list for a subsequent move using just one "
                                    "command.";

    // overload_cast selects the C++ SetMotion by its parameter list, and the same Python name is
    // given each time, so each Def adds one overload. For example, SetMotion(1, 100.0, 500.0)
    // fails the five- and four-argument forms and runs the int32_t, double, double one.
    Def<py::overload_cast<int32_t, double, double, double, double>(&IConnection::SetMotion)>(
        cls, "SetMotion", kMotion, "None", axis, speed, accel, decel, jerk);
    Def<py::overload_cast<int32_t, double, double, double>(&IConnection::SetMotion)>(cls, "SetMotion", kMotion, "None",
                                                                                    axis, speed, accel, decel);
    Def<py::overload_cast<int32_t, double, double>(&IConnection::SetMotion)>(cls, "SetMotion", kMotion, "None", axis,
                                                                            speed, accel);
    Def<py::overload_cast<int32_t, double>(&IConnection::SetMotion)>(cls, "SetMotion", kMotion, "None", axis, speed);

    // The SetMotionSp arguments follow the order forceSpeed, startMoveSpeed, endMoveSpeed,
    // forceAccel, forceDecel, forceJerk, forceRamp, forceDwell. Each shorter overload drops the
    // last one.
    const Arg forceSpeed{"forceSpeed", "Value for FORCE_SPEED"};
    const Arg startMoveSpeed{"startMoveSpeed", "Value for STARTMOVE_SPEED"};
    const Arg endMoveSpeed{"endMoveSpeed", "Value for ENDMOVE_SPEED"};
    const Arg forceAccel{"forceAccel", "Value for FORCE_ACCEL"};
    const Arg forceDecel{"forceDecel", "Value for FORCE_DECEL"};
    const Arg forceJerk{"forceJerk", "Value for FORCE_JERK"};
    const Arg forceRamp{"forceRamp", "Value for FORCE_RAMP"};
    const Arg forceDwell{"forceDwell", "Value for FORCE_DWELL"};
    constexpr const char* kMotionSp = "SET_MOTIONSP is used to pre-set the parameter list for a subsequent MOVESP, "
                                      "MOVEABSSP, MOVECIRCSP etc. using just one command.";

    // Eight values down to one, longest first. A call with axis and three values reaches the
    // int32_t plus three doubles form, setting FORCE_SPEED, STARTMOVE_SPEED and ENDMOVE_SPEED.
    Def<py::overload_cast<int32_t, double, double, double, double, double, double, double, double>(
        &IConnection::SetMotionSp)>(cls, "SetMotionSp", kMotionSp, "None", axis, forceSpeed, startMoveSpeed,
                                    endMoveSpeed, forceAccel, forceDecel, forceJerk, forceRamp, forceDwell);
    Def<py::overload_cast<int32_t, double, double, double, double, double, double, double>(&IConnection::SetMotionSp)>(
        cls, "SetMotionSp", kMotionSp, "None", axis, forceSpeed, startMoveSpeed, endMoveSpeed, forceAccel, forceDecel,
        forceJerk, forceRamp);
    Def<py::overload_cast<int32_t, double, double, double, double, double, double>(&IConnection::SetMotionSp)>(
        cls, "SetMotionSp", kMotionSp, "None", axis, forceSpeed, startMoveSpeed, endMoveSpeed, forceAccel, forceDecel,
        forceJerk);
    Def<py::overload_cast<int32_t, double, double, double, double, double>(&IConnection::SetMotionSp)>(
        cls, "SetMotionSp", kMotionSp, "None", axis, forceSpeed, startMoveSpeed, endMoveSpeed, forceAccel, forceDecel);
    Def<py::overload_cast<int32_t, double, double, double, double>(&IConnection::SetMotionSp)>(
        cls, "SetMotionSp", kMotionSp, "None", axis, forceSpeed, startMoveSpeed, endMoveSpeed, forceAccel);
    Def<py::overload_cast<int32_t, double, double, double>(&IConnection::SetMotionSp)>(
        cls, "SetMotionSp", kMotionSp, "None", axis, forceSpeed, startMoveSpeed, endMoveSpeed);
    Def<py::overload_cast<int32_t, double, double>(&IConnection::SetMotionSp)>(cls, "SetMotionSp", kMotionSp, "None",
                                                                              axis, forceSpeed, startMoveSpeed);
    Def<py::overload_cast<int32_t, double>(&IConnection::SetMotionSp)>(cls, "SetMotionSp", kMotionSp, "None", axis,
                                                                      forceSpeed);
}

}  // namespace

// All four groups add their methods to the single class object returned by ConnectionClass. Each
// SetMotion and SetMotionSp overload set is registered entirely within RegisterMotionProfiles.
void RegisterMoveMethods(py::module_& module) {
    auto cls = ConnectionClass(module);
    RegisterLinearMoves(cls);
    RegisterInterpolatedMoves(cls);
    RegisterSequenceAndSpecialMoves(cls);
    RegisterMotionProfiles(cls);
}

}  // namespace Velto::PelluxApi::Python
