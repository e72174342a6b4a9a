// Commands and axis set-up: command lines, stops, base axes, homing, position
// definitions, continuous moves, axis links, position switches, backlash and
// encoder/step ratios, cams and registration.

#include "binding/method_frame.hpp"
#include "binding/registration.hpp"

namespace Velto::PelluxApi::Python {

using Shared::ConnectMode;
using Shared::IConnection;

namespace {

// Every method in this file returns nothing to Python, so this string is passed as the
// return-value description wherever the bound call has no result; ExecuteWithResponse is the one
// place a real description is given.
constexpr const char* kNone = "None";
// -1 is passed through; the controller then acts on its BASE axis.
constexpr const char* kBaseAxis = "Axis number, -1 for the default base axis set by SetAxisBase";
// Same -1 rule as kBaseAxis, worded for calls where the axis names the first of several base axes
// (DefPosMulti, CamBoxMulti), not a single axis.
constexpr const char* kFirstBaseAxis = "First axis, -1 for the default base axis set by SetAxisBase";
// Same -1 rule again, worded for the axis whose demand position is linked, used by Connect and
// ConnPath.
constexpr const char* kLinkedAxis = "Linked axis, -1 for the default base axis set by SetAxisBase";

// Shared by both AddDac overloads; the one-argument form appends a sentence to it, so it must stay
// a plain literal that std::string can be built from.
constexpr const char* kAddDacSummary =
    "Adds the output from the servo control block of a secondary axis to the output of the base axis.\n\n"
    "The resulting DAC_OUT of the base axis is then the sum of the two control loop outputs.";
// Shared by both AddAx overloads in the same way as kAddDacSummary; the one-argument form adds its
// base-axis sentence after a blank line.
constexpr const char* kAddAxSummary =
    "Function is used to superimpose 2 or more movements to build up a more complex movement profile.";
// The leading space lets it be appended directly after a sentence ending in a full stop, e.g.
// "Secondary axis whose servo control output is added. -1 breaks the link with the other axis."
constexpr const char* kBreaksLink = " -1 breaks the link with the other axis.";

// Ends in a newline so that the sentence each Regist overload appends starts on its own line in
// the Python docstring.
constexpr const char* kRegistSummary =
    "The REGIST command initiates a capture of an axis position when it sees a registration input or the Z mark "
    "on the encoder. Once a registration event is captured MARK is set and the position and speed at the event "
    "can be read back.\n";

// Ex takes only a mode that defaults to 0, so Ex() from Python is valid. Cancel's mode has no
// default, so it must always be given; axis falls back to -1, the base axis.
void RegisterCommandsAndStops(py::class_<PyVeltoConnectionWrapper>& cls) {
    Def<&IConnection::Ex>(cls, "Ex", "Perform software reset on Zentor.", kNone,
                          Arg{"mode", "Reset mode. See the VeltoBASIC EX documentation for more details.", 0});
    Def<&IConnection::Cancel>(
        cls, "Cancel",
        "Used to cancel current or buffered axis commands on an axis or an interpolating axis group.", kNone,
        Arg{"mode", "Cancel mode: which current or buffered commands are cancelled"},
        Arg{"axis", "Axis or first axis of the interpolating group, -1 for the default base axis set by SetAxisBase",
            -1});
}

// Both link methods put the driving axis before the linked axis and leave the linked axis
// defaulted to -1. A call such as Connect(2.0, 1) therefore gears the current base axis to axis 1
// in the default MPOS mode.
void RegisterAxisLinks(py::class_<PyVeltoConnectionWrapper>& cls) {
    // mode defaults to ConnectMode::MPOS, so the base axis follows the measured rather than the
    // demand position of the driving axis unless DPOS is asked for.
    Def<&IConnection::Connect>(
        cls, "Connect",
        "Links the demand position of the base axis to the measured movements of the driving axes to produce an "
        "electronic gearbox.",
        kNone,
        Arg{"ratio",
            "Number of edges the base axis moves per increment of the driving axis, positive or negative. "
            "The ratio is always specified as an encoder edge ratio"},
        Arg{"linkAxis", "Driving axis"},
        Arg{"mode", "MPOS follows the measured position of the driving axis, DPOS its demand position",
            ConnectMode::MPOS},
        Arg{"axis", kLinkedAxis, -1});
    // ConnPath has no mode argument; it always links to the interpolated path distance of the
    // driving axis.
    Def<&IConnection::ConnPath>(
        cls, "ConnPath",
        "Enables you to link to the path of an interpolated movement by linking the demand position of the base "
        "axis, to the interpolated path distance of the driving axis.",
        kNone,
        Arg{"ratio",
            "Ratio between the interpolated distance moved on the driving axis and the distance moved on the base "
            "axis"},
        Arg{"linkAxis", "Driving axis"}, Arg{"axis", kLinkedAxis, -1});
}

// The four Arg objects are built once and passed to all three Def calls below, so the switch, axis
// and output arguments keep identical names and help text on PSwitch, PSwitchOff and PSwitchMulti.
void RegisterPositionSwitches(py::class_<PyVeltoConnectionWrapper>& cls) {
    const Arg switchNumber{"switchNumber", "The switch number in the range 0..63"};
    const Arg axis{"axis", "Axis the switch is linked to, any real or virtual axis"};
    const Arg outputNumber{"outputNumber", "Output to drive, any real or virtual output"};
    const Arg outputState{"outputState", "False turns the output OFF at the set position, True turns it ON"};

    // Every argument is required here. Arguments are listed in the order of the bound
    // IConnection::PSwitch parameters, mode sitting between the switch number and the axis.
    Def<&IConnection::PSwitch>(cls, "PSwitch",
                               "The PSWITCH command allows an output to be set when a predefined position is "
                               "reached, and to be reset when a second position is reached",
                               kNone, switchNumber, Arg{"mode", "Flags of the position switch"}, axis, outputNumber,
                               outputState, Arg{"setPosition", "Position in user units at which the output is set"},
                               Arg{"resetPosition", "Position in user units at which the output is reset"});
    // Only the switch number is required; hold defaults to false, so PSwitchOff(n) leaves the
    // output in whatever state it was in.
    Def<&IConnection::PSwitchOff>(
        cls, "PSwitchOff", "The PSWITCHOFF command disables a position switch.", kNone, switchNumber,
        Arg{"hold", "False keeps the output in the state it had when the switch is turned off, True forces it OFF",
            false});
    // pulseTime is the only defaulted argument and sits last, so a call that omits it still passes
    // every other argument positionally.
    Def<&IConnection::PSwitchMulti>(
        cls, "PSwitchMulti",
        "The PSWITCHMULTI command allows an output to be set that turns the output on and off at selected "
        "positions loaded from the TABLE memory.",
        kNone, switchNumber, Arg{"mode", "Flags of the position switch in multi/sequence mode"}, axis, outputNumber,
        outputState, Arg{"tableStart", "TABLE index of the first switch position"},
        Arg{"tableEnd", "TABLE index of the last switch position"},
        Arg{"pulseTime", "Time in servo-cycles when pulse output mode bit 4 is set", 0});
}

// The two methods differ only in whether a reply is wanted: Execute documents no result,
// ExecuteWithResponse documents the command response as its return value.
void RegisterCommandLines(py::class_<PyVeltoConnectionWrapper>& cls) {
    Def<&IConnection::Execute>(cls, "Execute", "Execute arbitrary command.", kNone,
                               Arg{"command", "Command line to execute"});
    Def<&IConnection::ExecuteWithResponse>(cls, "ExecuteWithResponse", "Execute arbitrary command with response.",
                                           "Command response", Arg{"command", "Command line to execute"});
}

// SetAxisBase sets the axis that every -1 axis argument elsewhere in this file resolves to, so it
// is normally called before those methods.
void RegisterBaseAxesAndPositions(py::class_<PyVeltoConnectionWrapper>& cls) {
    // The axis argument has no default: choosing the base axis always requires an explicit number.
    Def<&IConnection::SetAxisBase>(
        cls, "SetAxisBase",
        "The BASE command is used to direct all subsequent motion commands and axis parameter read/writes to a "
        "particular axis, or group of axes.\nThe default setting is a sequence: 0, 1, 2, 3...",
        kNone, Arg{"axis", "Axis to direct subsequent motion commands and axis parameter read/writes to"});
    // Sets a list of base axes. DefPosMulti then applies its array of positions to the axes in
    // this list.
    Def<&IConnection::SetMultiAxisBase>(cls, "SetMultiAxisBase", "Set multiple base axes.", kNone,
                                        Arg{"axes", "Array of axis indexes to set as base axes"});
    // The sequence bit-mask has no default, so each Datum call must say which homing sequence to
    // run.
    Def<&IConnection::Datum>(cls, "Datum",
                             "Performs one of 6 homing sequences to locate an axis to an absolute position.", kNone,
                             Arg{"sequence", "Bit-mask for homing sequence to be executed"},
                             Arg{"axis", kBaseAxis, -1});
    Def<&IConnection::DefPos>(cls, "DefPos", "Defines the current axis position as a new absolute value", kNone,
                              Arg{"pos", "New absolute position in user units"}, Arg{"axis", kBaseAxis, -1});
    // pos is an array that pairs with the axes set by SetMultiAxisBase; axis names only the first
    // of them, -1 meaning the first base axis.
    Def<&IConnection::DefPosMulti>(
        cls, "DefPosMulti", "Defines the current axis position as a new absolute value to multiple axes", kNone,
        Arg{"pos", "Array of absolute positions in user units to set on axes defined by SetMultiAxisBase"},
        Arg{"axis", kFirstBaseAxis, -1});
    // Forward and Reverse take only the axis, so Forward() with no arguments moves the base axis.
    Def<&IConnection::Forward>(cls, "Forward", "Sets continuous forward movement.", kNone,
                               Arg{"axis", kBaseAxis, -1});
    Def<&IConnection::Reverse>(cls, "Reverse", "Sets continuous reverse movement.", kNone,
                               Arg{"axis", kBaseAxis, -1});
}

// Unlike Cancel, RapidStop has no axis argument because it acts on all axes. Its mode defaults to
// 0, so RapidStop() cancels only the commands held in the MTYPE buffers.
void RegisterRapidStop(py::class_<PyVeltoConnectionWrapper>& cls) {
    Def<&IConnection::RapidStop>(
        cls, "RapidStop",
        "The RAPIDSTOP command operates like the CANCEL command but does so for ALL axes using a subset of cancel "
        "modes",
        kNone,
        Arg{"mode",
            "Cancel mode: 0 cancels axis commands from the MTYPE buffers, 1 cancels all buffered moves on all axes "
            "except the PMOVE, 2 cancels all active and buffered moves including the PMOVE",
            0});
}

// The two-argument forms first: a call with one argument falls through to
// the form that acts on the axis chosen by SetAxisBase.
void RegisterSuperimposition(py::class_<PyVeltoConnectionWrapper>& cls) {
    // Both strings are locals. The c_str() pointers handed to Arg below stay valid only until this
    // function returns.
    const std::string secondAxis = std::string("Secondary axis whose servo control output is added.") + kBreaksLink;
    const std::string linkAxis = std::string("Axis whose movements are superimposed.") + kBreaksLink;

    // py::overload_cast picks the AddDac member that takes (axis, secondAxis) out of the
    // overloaded pair. AddDac(1, 0) therefore adds axis 0's control output to axis 1.
    Def<py::overload_cast<std::int32_t, std::int32_t>(&IConnection::AddDac)>(
        cls, "AddDac", kAddDacSummary, kNone, Arg{"axis", "Axis subject to superimposition of DAC_OUT value"},
        Arg{"secondAxis", secondAxis.c_str()});
    // Registered under the same Python name as the two-argument form, so pybind11 chains the two
    // into one overloaded method. AddDac(0) reaches this form and acts on the base axis.
    Def<py::overload_cast<std::int32_t>(&IConnection::AddDac)>(
        cls, "AddDac",
        std::string(kAddDacSummary) +
            "\nAxis previously set by SetAxisBase() is subject to superimposition of DAC_OUT value.",
        kNone, Arg{"secondAxis", secondAxis.c_str()});
    // The two-argument AddAx mirrors AddDac: AddAx(1, 2) superimposes the movements of axis 2 on
    // axis 1.
    Def<py::overload_cast<std::int32_t, std::int32_t>(&IConnection::AddAx)>(
        cls, "AddAx", kAddAxSummary, kNone, Arg{"axis", "Axis subject to superimposition"},
        Arg{"linkAxis", linkAxis.c_str()});
    // The one-argument AddAx acts on the base axis. Passing -1 as linkAxis breaks an existing
    // superimposition.
    Def<py::overload_cast<std::int32_t>(&IConnection::AddAx)>(
        cls, "AddAx",
        std::string(kAddAxSummary) + "\n\nAxis previously set by SetAxisBase() is subject to superimposition.",
        kNone, Arg{"linkAxis", linkAxis.c_str()});
}

// Each method here ends with an axis defaulted to -1. A call with only the ratio or compensation
// values therefore configures the base axis.
void RegisterCompensationAndRatios(py::class_<PyVeltoConnectionWrapper>& cls) {
    Def<&IConnection::BacklashDisable>(cls, "BacklashDisable", "This axis function disables backlash compensation.",
                                       kNone, Arg{"axis", kBaseAxis, -1});
    // distance, speed and acceleration are all required. The compensation move is described
    // entirely by these three values and needs no separate enable call; BacklashDisable removes
    // it.
    Def<&IConnection::Backlash>(
        cls, "Backlash",
        "This axis function allows backlash compensation to be loaded.\n\n"
        "An offset move of the backlash distance is applied when the motor demand runs in one direction and "
        "reversed when it runs in the other. These moves are superimposed on the commanded axis movements. "
        "The backlash compensation is applied after a reversal of the direction of change of the DPOS parameter.",
        kNone, Arg{"distance", "Offset distance in user units"},
        Arg{"speed", "Speed of the compensation move"},
        Arg{"acceleration", "Acceleration of the compensation move"}, Arg{"axis", kBaseAxis, -1});
    // Following the formula in the docstring, mpos_count 1 and input_count 2 on an input of 1000
    // encoder edges gives an MPOS of 500. Numerator and denominator are passed unreduced.
    Def<&IConnection::EncoderRatio>(
        cls, "EncoderRatio",
        "This command allows the incoming encoder count to be scaled by a non integer ratio :\n"
        "MPOS = (mpos_count / input_count) x encoder_edges_input\n\n"
        "Unlike the UNITS parameter, which only affects the scaling seen by the user programs, ENCODER_RATIO "
        "affects all motion commands. PP_STEP and ENCODER_RATIO cannot be used at the same time on the same axis.",
        kNone, Arg{"mpos_count", "Numerator of the ratio"}, Arg{"input_count", "Denominator of the ratio"},
        Arg{"axis", kBaseAxis, -1});
    // output_count comes before dpos_count, the reverse of reading the ratio as DPOS change to
    // output counts. Calls must keep that argument order.
    Def<&IConnection::StepRatio>(
        cls, "StepRatio",
        "This command sets up an integer ratio for the axis\u2019 demanded position.\n\n"
        "Every servo-period the change in position is passed through the STEP_RATIO function before it goes to the "
        "step pulse or network drive output. The STEP_RATIO function operates before the divide by 16 "
        "factor(divide by 256 in Tessik X920) in the stepper axis. STEP_RATIO does not replace UNITS.",
        kNone,
        Arg{"output_count", "Number of counts to output for a change of dpos_count in DPOS. Range: 0 to 16777215"},
        Arg{"dpos_count", "Change in DPOS that gives output_count counts. Range: 0 to 16777215"},
        Arg{"axis", kBaseAxis, -1});
}

// The table range and multiplier Args are shared by Cam and CamBox, so both describe the profile
// bounds in the same words and the same argument order.
void RegisterCams(py::class_<PyVeltoConnectionWrapper>& cls) {
    const Arg tableStart{"tableStart", "TABLE index where the cam profile starts"};
    const Arg tableStop{"tableStop", "TABLE index where the cam profile ends"};
    const Arg tableMultiplier{"tableMultiplier",
                              "The table values are multiplied by this value to generate the positions."};

    // linkDistance has no default here. Only the axis may be left out, in which case the profile
    // runs on the base axis.
    Def<&IConnection::Cam>(
        cls, "Cam",
        "This command is used to generate movement of an axis according to a table of positions which define a "
        "movement profile.",
        kNone, tableStart, tableStop, tableMultiplier,
        Arg{"linkDistance",
            "The distance parameter relates the speed of the axis to the time taken to complete the cam profile."},
        Arg{"axis", kBaseAxis, -1});
    // linkPos and offsetStart default to 0 and precede the defaulted axis. A call may therefore
    // stop after linkOptions, but cannot give an axis positionally without also giving those two.
    Def<&IConnection::CamBox>(
        cls, "CamBox",
        "This command is used to generate movement of an axis according to a table of POSITIONS which define the "
        "movement profile",
        kNone, tableStart, tableStop, tableMultiplier,
        Arg{"linkDistance", "The distance the link axis must move to complete CAMBOX profile."},
        Arg{"linkAxis", "Axis to link to"}, Arg{"linkOptions", "Link options"},
        Arg{"linkPos",
            "With link option bit 1 the absolute position on the link axis in user units where the profile starts; "
            "with bit 9 the registration channel to start on",
            0},
        Arg{"offsetStart", "The position defined on the link_dist where the profile will start.", 0},
        Arg{"axis", kBaseAxis, -1});
    // Each axis reads 8 consecutive TABLE entries, so tableStart 100 with axisCount 3 uses indices
    // 100 to 123. Validation is all-or-nothing across those blocks.
    Def<&IConnection::CamBoxMulti>(
        cls, "CamBoxMulti",
        "This command is used to generate movement of multiple axas according to a table of POSITIONS which define "
        "the movement profile\n\n"
        "Each axis takes a block of 8 TABLE values: profile start, profile end, multiplier, link distance, link "
        "axis, link options, link position (or registration channel) and the forced start point. "
        "The data will be validated and if an error is detected then no CAMBOX requests will be loaded and a "
        "run-time error will be raised.",
        kNone, Arg{"tableStart", "TABLE index of the parameter block of the first axis"},
        Arg{"axisCount", "Number of axes, one parameter block each"}, Arg{"axis", kFirstBaseAxis, -1});
}

// The short form first; a call with channel, source, edge and window reaches
// the long one.
void RegisterRegistration(py::class_<PyVeltoConnectionWrapper>& cls) {
    // The mode Arg is shared so both Regist overloads expose it under the same name and help text
    // as their first argument.
    const Arg mode{"mode", "Registration mode"};

    // py::overload_cast selects the (mode, axis) member. Regist(m) and Regist(m, 2) both land
    // here, the second on axis 2.
    Def<py::overload_cast<Shared::RegistMode, std::int32_t>(&IConnection::Regist)>(
        cls, "Regist",
        std::string(kRegistSummary) +
            "This variant is used with all other modes except 20, 21 and 22 and is not recommended for new "
            "applications.",
        kNone, mode, Arg{"axis", kBaseAxis, -1});
    // The long form's four leading extra arguments have no default, so a call reaches it only when
    // channel, source, edge and window are all given. repeatCount, tableStart and axis can then
    // still be omitted.
    Def<py::overload_cast<Shared::RegistMode, std::uint32_t, std::uint32_t, Shared::RegistEdge, Shared::RegistWindow,
                          std::uint32_t, std::uint32_t, std::int32_t>(&IConnection::Regist)>(
        cls, "Regist",
        std::string(kRegistSummary) +
            "This variant is used with modes 20, 21 and 22 and is recommended for new applications.",
        kNone, mode, Arg{"channel", "Registration channel"}, Arg{"source", "Registration input source"},
        Arg{"edge", "0 - raising edge, 1 - falling edge."}, Arg{"window", "Registration window"},
        Arg{"repeatCount", "Quantity of registration captures to store in the TABLE.", 0},
        Arg{"tableStart", "Start position in the TABLE for the registration positions.", 0},
        Arg{"axis", kBaseAxis, -1});
}

}  // namespace

// Every group below adds methods to the same connection class, which is obtained once from
// ConnectionClass(module) and passed by reference.
void RegisterCommandMethods(py::module_& module) {
    auto cls = ConnectionClass(module);
    RegisterCommandsAndStops(cls);
    RegisterAxisLinks(cls);
    RegisterPositionSwitches(cls);
    RegisterCommandLines(cls);
    RegisterBaseAxesAndPositions(cls);
    RegisterRapidStop(cls);
    RegisterSuperimposition(cls);
    RegisterCompensationAndRatios(cls);
    RegisterCams(cls);
    RegisterRegistration(cls);
    // Halt is bound directly here with no arguments and no result.
    Def<&IConnection::Halt>(cls, "Halt", "Halts execution of all running programs.", kNone);
}

}  // namespace Velto::PelluxApi::Python
