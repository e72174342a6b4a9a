// SCOPE capture, frame groups and disable groups, unit errors, axis parameter
// reset, the controller lock and the error scan.

#include "binding/method_frame.hpp"
#include "binding/registration.hpp"

namespace Velto::PelluxApi::Python {

using Shared::ErrorInfoType;
using Shared::IConnection;

// Adds the SCOPE, frame group, disable group, error scan, lock and axis reset operations to the
// connection class; module.cpp runs it as one step of its ordered list, after
// RegisterConnectionClass, so the class exists before any Def here.
void RegisterScopeControlMethods(py::module_& module) {
    // Every Def below gets this same cls, so all the operations in this function end up on the one
    // object ConnectionClass returns.
    auto cls = ConnectionClass(module);

    // As each call in this file uses it, Def takes the member pointer as a template argument, then
    // the Python name, the docstring, the text for the return value ("None" when nothing is
    // returned) and one Arg per parameter.
    Def<&IConnection::DeleteFrameGroup>(cls, "DeleteFrameGroup",
                                        "Delete frame group.\n\n"
                                        "When the group is deleted FRAME is set to 0.\n"
                                        "See the VeltoBASIC FRAME_GROUP documentation for more information",
                                        "None", Arg{"group", "Frame group number to delete"});
    Def<&IConnection::SetFrameGroup>(cls, "SetFrameGroup", "Define new frame group.", "None",
                                     Arg{"group", "Frame group number to define"},
                                     Arg{"tableOffset", "Start offset of TABLE range used by the frame group"},
                                     Arg{"axes", "Array of axes to be added to the frame group"});
    // Only group is an argument; the table offset and the axis array are returned as a tuple, not
    // passed in.
    Def<&IConnection::GetFrameGroup>(cls, "GetFrameGroup", "Get frame group info.",
                                     "On success a tuple is returned containing following:\n"
                                     "    Current start offset of TABLE range used by the frame group\n"
                                     "    Array of axis indices currently belonging to the frame group",
                                     Arg{"group", "Frame group number to get info"});

    // period_cycles and prms are shared by several ScopeOn forms, so each form documents these
    // parameters the same way.
    const Arg period_cycles{"period_cycles", "The number of servo periods between data samples."};
    const Arg prms{"prms", "Array of parameters to be captured."};
    Def<&IConnection::ScopeOff>(cls, "ScopeOff", "Disable SCOPE.", "None");
    // Registered by number of arguments: none, one, four (TABLE), five (FIFO).
    Def<py::overload_cast<>(&IConnection::ScopeOn)>(cls, "ScopeOn", "Enable SCOPE with previous settings.", "None");
    // The one-argument form changes only the capture period and keeps the rest of the previous
    // configuration.
    Def<py::overload_cast<std::uint32_t>(&IConnection::ScopeOn)>(
        cls, "ScopeOn", "Enable SCOPE with previous settings and new capture period.", "None", period_cycles);
    // overload_cast picks the ScopeOn overload by its exact parameter list; in this four-argument
    // TABLE form table_end is inclusive, so table_start 100 and table_end 199 give a range of 100
    // entries.
    Def<py::overload_cast<std::uint32_t, std::uint32_t, std::uint32_t, const std::vector<std::string_view>&>(
        &IConnection::ScopeOn)>(cls, "ScopeOn", "Enable SCOPE and configure for capture to TABLE range.", "None",
                                period_cycles, Arg{"table_start", "Start of table range to use store captured data."},
                                Arg{"table_end", "End of table range to use (inclusive)."}, prms);
    // The FIFO form has five arguments, so a call is matched to this form or to the TABLE form by
    // its argument count, even though fifo_name is a string in second place.
    Def<py::overload_cast<std::uint32_t, std::string_view, std::uint32_t, std::uint32_t,
                          const std::vector<std::string_view>&>(&IConnection::ScopeOn)>(
        cls, "ScopeOn", "Enable SCOPE and configure for capture to FIFO.", "None", period_cycles,
        Arg{"fifo_name",
            "Name of the FIFO file to be written. If this file already exists on the Zentor it must be a FIFO file."},
        Arg{"fifo_size",
            "Size of the FIFO file to be created. If the FIFO file already exists with a different size then it "
            "will be deleted and recreated with the correct size."},
        Arg{"sample_count", "Number of samples to store to the FIFO file."}, prms);
    // The third Arg field gives rearm a default of false, so Trigger() with no arguments starts a
    // capture that does not retrigger.
    Def<&IConnection::Trigger>(cls, "Trigger",
                               "Starts a previously set up SCOPE command.\n\n"
                               "This allows you to manually start the scope capture.",
                               "None",
                               Arg{"rearm", "If true the SCOPE will automatically retrigger at the end of each scan.",
                                   false});

    // mask defaults to ErrorInfoType::All, so leaving it out scans for every error type;
    // error_handler has no default and must be passed.
    Def<&IConnection::EnumErrors>(cls, "EnumErrors",
                                  "Checks for zentor and axis error state and reports the error(s).\n\n"
                                  "Because different checks are executed this can take some time compared to other "
                                  "functions.\n"
                                  "The SYSTEM_ERROR and MOTION_ERROR are examined as a first step.",
                                  "None", Arg{"error_handler", "Error handler."},
                                  Arg{"mask", "Optional mask to check only for certain types of errors.",
                                      ErrorInfoType::All});
    Def<&IConnection::UnitClear>(cls, "UnitClear",
                                 "Execute UNIT_CLEAR command to clear system and unit errors.\n\n"
                                 "See Velto BASIC help for more details.",
                                 "None");

    // One Arg serves both lock and unlock, so both document the same code of up to seven digits.
    const Arg lock_code{"lock_code", "(up to) 7-digit lock/unlock code."};
    Def<&IConnection::LockController>(cls, "LockController", "Locks the controller up by an up to 7 digit lock code.",
                                      "None", lock_code);
    Def<&IConnection::UnlockController>(cls, "UnlockController", "Unlocks the controller been locked.", "None",
                                        lock_code);

    // Both AddDisableGroup overloads use this Arg, so each form shows the same name and
    // description.
    const Arg disable_axes{"axes", "Array of axis indexes to be added as new disable group"};
    Def<&IConnection::ClearDisableGroups>(cls, "ClearDisableGroups", "Clear disable groups.", "None");
    // The array form first: an int32 array is used in place, a list reaches the list form.
    Def<py::overload_cast<const std::int32_t*, std::uint32_t>(&IConnection::AddDisableGroup)>(
        cls, "AddDisableGroup", "Add new disable group.", "None", disable_axes);
    // Because this form is registered after the pointer form, pybind11 tries it only when the
    // pointer form refuses the argument.
    Def<py::overload_cast<const std::vector<std::int32_t>&>(&IConnection::AddDisableGroup)>(
        cls, "AddDisableGroup", "Add new disable group.", "None", disable_axes);
    // Its own docstring warns that resetting the parameters can drop a drive or encoder
    // connection, so a caller may lose communication after this call.
    Def<&IConnection::Initialise>(cls, "Initialise",
                                  "Sets all Axis Parameters to their default values.\n\n"
                                  "The parameters are also reset each time the controller is powered up, or when an "
                                  "EX (software reset) command is performed.\n"
                                  "NOTE: INITIALISE may reset a parameter relating to a digital drive communication "
                                  "or encoder causing the connection to be lost.",
                                  "None");
}

}  // namespace Velto::PelluxApi::Python
