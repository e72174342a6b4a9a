// The EtherCAT network methods: starting and stopping the network, the state
// machine, sub-device presence, count, address and axis, enumeration,
// Sync0, distributed clocks, emergency telegrams, the status-word mask and
// trigger pattern, the drive reset sequence and the known vendors and
// products. The CoE and register methods are in methods_ethercat_coe.cpp;
// they are registered here, at the places of their operations.

#include "binding/ethercat_docstrings.hpp"
#include "binding/method_frame.hpp"
#include "binding/methods_ethercat_coe.hpp"
#include "binding/registration.hpp"

namespace Velto::PelluxApi::Python {

using Shared::EthercatInfoCallback;
using Shared::EthercatStartOption;
using Shared::IConnection;
using namespace EthercatDocs;

// The EtherCAT states 0 to 3, one a line, each line started by NEW_LINE.
#define VELTO_STATE_LINES(NEW_LINE)                                                           \
    "0 : Initial (EtherCAT ESC value 0x01)" NEW_LINE "1 : Pre-Operational (0x02)" NEW_LINE \
    "2 : Safe-Operational  (0x04)" NEW_LINE "3 : Operational  (0x08)"

// Registers every EtherCAT method on the connection class. The CoE and register-access groups are
// called from inside this function, so their methods are added in the middle of this list rather
// than after it.
void RegisterEthercatMethods(py::module_& module) {
    auto cls = ConnectionClass(module);
    // Shared Args keep the slot, sub-device position, configured address and VR result index
    // identical across the many methods below that take them.
    const Arg slot{"slot", kSlot};
    const Arg sub_device{"sub_device", "Position on the network of the sub-device"};
    const Arg conf_addr{"conf_addr", "Configured address of the sub-device"};
    const Arg out_vr_index{"out_vr_index", kResultInVr};
    // The help text is joined by literal concatenation, so VELTO_ARG_LINE must expand to a string
    // literal. As a worked value, options 5 sets bits 0 and 2, printing progress during an express
    // startup.
    const Arg options{"options",
                      "Start options" VELTO_ARG_LINE
                      "bit 0: 0-Do not print progress information; 1-Print out progress information (default)"
                      VELTO_ARG_LINE "bit 1: 0-Normal state change (default); 1-Force a re-scan of the network"
                      VELTO_ARG_LINE
                      "bit 2: 0-Standard startup; 1-Express startup; do not wait for PLL to lock between state "
                      "changes"};
    // Defaulting to py::none() lets both longer StartNetwork forms be called without a callback;
    // None then reaches the bound callback parameter.
    const Arg start_callback{"info_callback",
                             "Optional callback to receive state change notifications and device list if print "
                             "option is enabled",
                             py::none()};

    // Overloads from the longest argument list down: a third argument that is
    // an int reaches the MAC_retries form, a callable or None the shorter one.
    const std::string start_network = WithBasicHelp("Initialise EtherCAT network, and put it onto operational mode.");
    // MAC_retries has no default, so this form matches only when a third argument is given.
    // Ethercat_StartNetwork(0, opts) fails here and falls to the next form with the callback left
    // as None.
    Def<py::overload_cast<std::int32_t, EthercatStartOption, std::uint32_t, const EthercatInfoCallback&>(
        &IConnection::Ethercat_StartNetwork)>(
        cls, "Ethercat_StartNetwork", start_network, "None", slot, options,
        Arg{"MAC_retries",
            "Sets the number of times the main device attempts to restart the Ethernet auto-negotiation. Default = 2"},
        start_callback);
    Def<py::overload_cast<std::int32_t, EthercatStartOption, const EthercatInfoCallback&>(
        &IConnection::Ethercat_StartNetwork)>(cls, "Ethercat_StartNetwork", start_network, "None", slot, options,
                                              start_callback);
    // The slot-only form takes no options at all, so Ethercat_StartNetwork(0) always starts with
    // the controller's own start settings.
    Def<py::overload_cast<std::int32_t>(&IConnection::Ethercat_StartNetwork)>(cls, "Ethercat_StartNetwork",
                                                                              start_network, "None", slot);
    Def<&IConnection::Ethercat_StopNetwork>(cls, "Ethercat_StopNetwork", "Closedown the EtherCAT network.", "None",
                                            slot);

    // Each query below comes as a pair sharing one docstring. The _VR form writes its result into
    // the VR at out_vr_index and returns None; the plain form returns the value to Python.
    const std::string online = WithBasicHelp("Check whether given sub-device is online.");
    Def<&IConnection::Ethercat_CheckSubDeviceOnline_VR>(cls, "Ethercat_CheckSubDeviceOnline_VR", online, "None",
                                                        slot, sub_device, out_vr_index);
    Def<&IConnection::Ethercat_CheckSubDeviceOnline>(cls, "Ethercat_CheckSubDeviceOnline", online,
                                                     "On success true if sub-device is online or false otherwise",
                                                     slot, sub_device);
    const std::string count = WithBasicHelp("Determine the number of sub-devices on the bus.");
    Def<&IConnection::Ethercat_CheckNumberOfSubDevices_VR>(cls, "Ethercat_CheckNumberOfSubDevices_VR", count,
                                                           "None", slot, out_vr_index);
    Def<&IConnection::Ethercat_CheckNumberOfSubDevices>(cls, "Ethercat_CheckNumberOfSubDevices", count,
                                                        "On success the number of sub-devices on the bus", slot);
    const std::string address = WithBasicHelp(
        "Determine the configured address of the sub-device identified by its position on the network.");
    Def<&IConnection::Ethercat_GetSubDeviceAddress_VR>(cls, "Ethercat_GetSubDeviceAddress_VR", address, "None", slot,
                                                       sub_device, out_vr_index);
    Def<&IConnection::Ethercat_GetSubDeviceAddress>(cls, "Ethercat_GetSubDeviceAddress", address,
                                                    "On success the configured address of the sub-device", slot,
                                                    sub_device);
    const std::string axis =
        WithBasicHelp("Determine the axis of the sub-device identified by its position on the network.");
    Def<&IConnection::Ethercat_GetSubDeviceAxis_VR>(cls, "Ethercat_GetSubDeviceAxis_VR", axis, "None", slot,
                                                    sub_device, out_vr_index);
    Def<&IConnection::Ethercat_GetSubDeviceAxis>(cls, "Ethercat_GetSubDeviceAxis", axis,
                                                 "On success the axis of the sub-device", slot, sub_device);

    // The state argument lists -1 as reserved and 0 to 3 from VELTO_STATE_LINES. The callback
    // defaults to None, so state changes can be requested without a handler.
    Def<&IConnection::Ethercat_SetState>(
        cls, "Ethercat_SetState",
        WithBasicHelp("This function controls the EtherCAT State Machine (ESM).\n"
                      "It requests the main device change to given EtherCAT \u2018state\u2019, and hence changes all "
                      "sub-devices to the same state. When a change to a higher state is made, the EtherCAT network "
                      "will progress to the new state through the in-between states to allow correct starting of "
                      "the network."),
        "None", slot, Arg{"state", "Requested EtherCAT state" VELTO_ARG_LINE "-1 : Reserved" VELTO_ARG_LINE
                                   VELTO_STATE_LINES(VELTO_ARG_LINE)},
        Arg{"info_callback", "Optional callback to receive state change notifications", py::none()});
    const std::string state = WithBasicHelp("Gets the present state of the EtherCAT running on the defined slot.");
    // Uses its own out_vr_index Arg rather than the shared one so the help can list the state
    // values stored in the VR.
    Def<&IConnection::Ethercat_GetState_VR>(
        cls, "Ethercat_GetState_VR", state, "None", slot,
        Arg{"out_vr_index", "Result is placed in the selected VR variable" VELTO_ARG_LINE
                            "The returned value means:" VELTO_ARG_LINE VELTO_STATE_LINES(VELTO_ARG_LINE)});
    // The same macro builds the return description with VELTO_RETURNS_LINE as separator, so the
    // state list here and the one in the _VR help always match.
    Def<&IConnection::Ethercat_GetState>(cls, "Ethercat_GetState", state,
                                         "On success the present EtherCAT state" VELTO_RETURNS_LINE
                                             VELTO_STATE_LINES(VELTO_RETURNS_LINE),
                                         slot);
    // Adds the register-access methods, which reuse nothing defined in this function.
    RegisterEthercatRegisterAccess(cls);

    // Overloads from the longest argument list down; the shorter forms leave
    // mode and timeout to the controller.
    constexpr const char* kReset =
        "Reset a sub-device error. This function runs the error reset sequence on the drive control word. "
        "DRIVE_CONTROLWORD bit 8 is toggled high then low. This will instruct the drive to reset any errors in the "
        "drive where the cause of the error has been removed.";
    // Only the shorter forms get the default-timeout note; the full form documents timeout in its
    // own argument instead.
    const std::string reset_with_default = WithBasicHelp(std::string(kReset) + "\nDefault timeout is 100 ms");
    const Arg reset_axis{"axis", "The axis number of the drive to be reset"};
    // Shared by the two forms that take a mode. The single-argument form leaves mode to the
    // controller, which per this text is mode 0.
    const Arg reset_mode{"mode", "Reset mode" VELTO_ARG_LINE
                                 "0 : The 'Fault Reset' (bit 7) of DS402 control word is set high and then set low "
                                 "again after a hard coded timeout. (default)" VELTO_ARG_LINE
                                 "1 : Bit 7 is set high until the 'Fault Flag' (bit 3) of the status word goes low, "
                                 "or a timeout occurs."};
    // Registered first, so Ethercat_SendResetSequence(3, 1, 500) runs mode 1 on axis 3 with a 500
    // ms timeout. (3, 1) falls through to the next form and (3) to the last.
    Def<py::overload_cast<std::int32_t, std::uint32_t, std::uint32_t>(&IConnection::Ethercat_SendResetSequence)>(
        cls, "Ethercat_SendResetSequence", WithBasicHelp(kReset), "None", reset_axis, reset_mode,
        Arg{"timeout", "Timeout in ms used during mode 1 operation. Default is 100 ms. Range is 1 to 10000 ms."});
    Def<py::overload_cast<std::int32_t, std::uint32_t>(&IConnection::Ethercat_SendResetSequence)>(
        cls, "Ethercat_SendResetSequence", reset_with_default, "None", reset_axis, reset_mode);
    Def<py::overload_cast<std::int32_t>(&IConnection::Ethercat_SendResetSequence)>(
        cls, "Ethercat_SendResetSequence", reset_with_default, "None", reset_axis);

    // One docstring serves both setter forms below. The mask and trigger pattern must be set again
    // after each network restart.
    const std::string set_mask = WithBasicHelp(
        "This command enables the user to define a CoE Statusword (0x6041:00) mask and trigger pattern for raising "
        "the controller AXISSTATUS \u2018Remote Drive Status word Error\u2019 flag (bit 26.)\n"
        "The mask defines which bits within the CoE status word are relevant, and the trigger pattern defines the "
        "state of these bits(0 or 1) which will trigger the controller AXISSTATUS flag.\n"
        "The sub-device mask and pattern can be set and modified from preop to operational state of the "
        "network(after the configured addresses have been assigned.) It must be reset if the network is "
        "restarted.\n"
        "The sub-device must support the CoE statusword(0x6041:00) within the PDO cyclic data.\n"
        "If the Mask is zero the controller will not execute any runtime check of the CoE statusword.\n"
        "If the watchdog must be cleared to OFF when the \u2018remote drive statusword error\u2019 flag is raised "
        "then bit 26 of the axis ERRORMASK parameter must be set.");
    // The _VR form reads the mask from vr_index and the trigger pattern from vr_index+1, so two
    // adjacent VRs must already hold the values.
    Def<&IConnection::Ethercat_SetStatusMaskAndTriggerPattern_VR>(
        cls, "Ethercat_SetStatusMaskAndTriggerPattern_VR", set_mask, "None", slot, conf_addr,
        Arg{"vr_index", "VR index in range [0..max_vr_index-1]. The index of the VR which contains the mask and the "
                        "next VR (vr_index+1) contains the trigger_pattern."});
    // The direct form takes the mask and the trigger pattern as separate arguments. A zero mask
    // turns the runtime check off.
    Def<&IConnection::Ethercat_SetStatusMaskAndTriggerPattern>(
        cls, "Ethercat_SetStatusMaskAndTriggerPattern", set_mask, "None", slot, conf_addr,
        Arg{"mask", "Statusword mask"}, Arg{"trigger_pattern", "Trigger pattern"});
    const std::string get_mask = WithBasicHelp(
        "This command enables the user to display and check the mask and trigger pattern values set (if any) for a "
        "given sub-device.");
    // Writes two adjacent VRs, mask first, which is why its index range stops at max_vr_index-2.
    Def<&IConnection::Ethercat_GetStatusMaskAndTriggerPattern_VR>(
        cls, "Ethercat_GetStatusMaskAndTriggerPattern_VR", get_mask, "None", slot, conf_addr,
        Arg{"out_vr_index", "VR index in range [0..max_vr_index-2]. Index of the array of 2 VRs where the mask and "
                            "the trigger_pattern will be stored."});
    // Returns the mask and trigger pattern together as a tuple in that order, instead of writing
    // to VRs.
    Def<&IConnection::Ethercat_GetStatusMaskAndTriggerPattern>(
        cls, "Ethercat_GetStatusMaskAndTriggerPattern", get_mask,
        "On success a tuple is returned containing following:" VELTO_RETURNS_LINE
        "- Current statusword mask" VELTO_RETURNS_LINE "- Current trigger pattern",
        slot, conf_addr);

    // Results come back through the node_handler callback rather than as a return value, and the
    // method itself returns None.
    Def<&IConnection::Ethercat_EnumSubDevices>(cls, "Ethercat_EnumSubDevices",
                                               "Enumerate the sub-devices of the main device.", "None", slot,
                                               Arg{"node_handler", "Sub-device handler callback."});

    // Starts with a newline so it appends after either summary on its own line. Both Sync0 methods
    // take no slot argument.
    constexpr const char* kSync0Rules =
        "\nThe default start time is 1 second(1000000 microseconds).Add or subtract the required offset in "
        "microseconds.For example 1000150 is an offset of 150 microseconds and 999930 is an offset of -70 "
        "microseconds.The offset must not exceed \u00b150 % of the servo period.\n"
        "This command must be run before the EtherCAT network is started.";
    // This summary is not passed through WithBasicHelp, unlike the direct form below, so the two
    // docstrings differ beyond the offset sentence.
    Def<&IConnection::Ethercat_SetSync0StartTime_VR>(
        cls, "Ethercat_SetSync0StartTime_VR",
        std::string("Set the network default Sync0 start time offset. The offset value is from the given VR.") +
            kSync0Rules,
        "None", Arg{"vr_index", "Index of the VR variable that holds the start time offset"});
    Def<&IConnection::Ethercat_SetSync0StartTime>(
        cls, "Ethercat_SetSync0StartTime",
        WithBasicHelp(std::string("Set the network default Sync0 start time offset. If offset value is directly "
                                  "provided as a parameter.") +
                      kSync0Rules),
        "None", Arg{"offset", "Direct value for the start time"});

    const std::string clock_reference = WithBasicHelp(
        "Set the EtherCAT main device to enable the first DC enabled node to be the Distributed Clocks reference.\n"
        "As this requires the Velto Zentor to synchronise to the external DC reference,\n"
        "it does not function on X910, X930 or X940(X) as these have FPGA based fixed timing hardware for the "
        "EtherCAT port.\n"
        "This command must be run before the EtherCAT network is started.");
    // Shared by both clock-reference forms. The _VR form reads the value from the VR at vr_index,
    // while the direct form takes it as an argument.
    const Arg function{"function", "Distributed Clocks function. 2 = use first DC enabled node as clocks reference."};
    Def<&IConnection::Ethercat_SetDistrClockReference_VR>(
        cls, "Ethercat_SetDistrClockReference_VR", clock_reference, "None", slot, function,
        Arg{"vr_index", "VR index in range [0..max_vr_index-1]. Use the value in the VR number specified."});
    Def<&IConnection::Ethercat_SetDistrClockReference>(
        cls, "Ethercat_SetDistrClockReference", clock_reference, "None", slot, function,
        Arg{"value", "The value. 0 = use first DC enabled node as the clocks reference."});

    // Only a setter exists in direct form; mode 1 keeps the watchdog on and only logs emergency
    // telegrams.
    Def<&IConnection::Ethercat_SetEmergencyMsgControl>(
        cls, "Ethercat_SetEmergencyMsgControl",
        WithBasicHelp("Set the response of the main device to an emergency telegram transmitted by a sub-device "
                      "node. This function enables the user to determine whether emergency messages should trigger "
                      "a system error alarm and cause the WDOG to be dropped."),
        "None", slot,
        Arg{"mode", "Response to emergency telegrams" VELTO_ARG_LINE
                    "0 : Log error and raise a System Error and drop WDOG off. (Default)" VELTO_ARG_LINE
                    "1 : Log error only."});
    // One docstring for the _VR and direct getters, following the same pair pattern as the
    // sub-device queries.
    const std::string emergency = WithBasicHelp(
        "Get the current value; indicating the response of the main device to an emergency telegram transmitted by "
        "a sub-device node.");
    Def<&IConnection::Ethercat_GetEmergencyMsgControl_VR>(cls, "Ethercat_GetEmergencyMsgControl_VR", emergency,
                                                          "None", slot, out_vr_index);
    Def<&IConnection::Ethercat_GetEmergencyMsgControl>(cls, "Ethercat_GetEmergencyMsgControl", emergency,
                                                       "On success the current response to emergency telegrams",
                                                       slot);
    // Adds the CoE object-access methods at this point in the registration sequence.
    RegisterEthercatCoeObjectAccess(cls);

    // Shared by both enumeration methods; results arrive as ID and name pairs through the
    // callback, one call per entry.
    const Arg id_name_callback{"callback", "Callback to be called for each vendor"};
    Def<&IConnection::Ethercat_EnumKnownVendors>(
        cls, "Ethercat_EnumKnownVendors",
        "Get known EtherCAT vendors and returns them as ID and name pair via the callback", "None", id_name_callback);
    // For a vendor known to the firmware, the first callback entry is the vendor itself, so
    // handlers must not treat every entry as a product.
    Def<&IConnection::Ethercat_EnumKnownProducts>(
        cls, "Ethercat_EnumKnownProducts",
        "Get known EtherCAT products for given vendor and returns them as ID and name pair via the callback\n"
        "If the vendor is known to firmware, first returned entry will be vendor name and ID and remaining entries "
        "will be known products with their IDs",
        "None", Arg{"vendor_id", "EtherCAT vendor ID"}, id_name_callback);
}

#undef VELTO_STATE_LINES

}  // namespace Velto::PelluxApi::Python
