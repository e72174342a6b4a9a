// The MS-Bus network of a controller slot: starting, stopping and listing it,
// its state and error flags, and the presence, type, status and registers of
// its slices.

#include "binding/method_frame.hpp"
#include "binding/registration.hpp"

namespace Velto::PelluxApi::Python {

using Shared::IConnection;

void RegisterMsBusMethods(py::module_& module) {
    auto cls = ConnectionClass(module);
    // The three shared Arg objects are passed in a fixed order: slot comes first in every MS-Bus
    // binding below, address second where a slice is addressed, and reg_addr third where a
    // register is addressed.
    const Arg slot{"slot", "Slot number of MS-Bus port."};
    const Arg address{"address", "MS-Bus slice address."};
    const Arg reg_addr{"reg_addr", "MS-Bus slice register address."};

    // slice_handler has no default, but None passes no callback.
    Def<&IConnection::MsBus_StartNetwork>(
        cls, "MsBus_StartNetwork", WithBasicHelp("Initialise MS-Bus network, and put it onto active mode."), "None",
        slot, Arg{"slice_handler", "Optinal callback providing slice info back to the client."});
    // Stopping takes only the slot, so there is no slice handler to pass here.
    Def<&IConnection::MsBus_StopNetwork>(cls, "MsBus_StopNetwork", WithBasicHelp("Stop MS-Bus network."), "None",
                                         slot);
    // The state, error-flag, slice-count and warning-map queries each take only the slot and
    // describe a returned value.
    Def<&IConnection::MsBus_GetNetworkState>(cls, "MsBus_GetNetworkState", WithBasicHelp("Get MS-Bus network state."),
                                             "MS-Bus network state.", slot);
    // Here the slice handler is described as required, while MsBus_StartNetwork calls its own
    // handler optional and accepts None for it.
    Def<&IConnection::MsBus_EnumNetwork>(
        cls, "MsBus_EnumNetwork", WithBasicHelp("Display MS-Bus network, and put it onto active mode."), "None", slot,
        Arg{"slice_handler", "Callback providing slice info back to the client."});
    Def<&IConnection::MsBus_GetErrorFlags>(cls, "MsBus_GetErrorFlags", WithBasicHelp("Get MS-Bus error flags."),
                                           "MS-Bus error flags.", slot);
    Def<&IConnection::MsBus_GetNumberOfSlices>(cls, "MsBus_GetNumberOfSlices",
                                               WithBasicHelp("Get number of slices in MS-Bus network."),
                                               "Number of MS-Bus slices.", slot);
    // The result is a bitmask: each set bit marks a slice whose problem caused SYSTEM_WARNING to
    // be set.
    Def<&IConnection::MsBus_GetWarningSliceMap>(
        cls, "MsBus_GetWarningSliceMap",
        WithBasicHelp("Get MS-Bus bitmap of slices that have problem and caused SYSTEM_WARNING to be set."),
        "Bitmask of slices with problems.", slot);
    // The per-slice queries from here on add the slice address after the slot.
    Def<&IConnection::MsBus_GetSliceOnline>(cls, "MsBus_GetSliceOnline", WithBasicHelp("Get MS-Bus if slice is online."),
                                            "True if slice is online.", slot, address);
    Def<&IConnection::MsBus_GetSliceType>(cls, "MsBus_GetSliceType", WithBasicHelp("Get MS-Bus if slice type."),
                                          "Type of the slice.", slot, address);
    Def<&IConnection::MsBus_GetSliceStatus>(cls, "MsBus_GetSliceStatus",
                                            WithBasicHelp("Get MS-Bus if slice single byte status."),
                                            "Status of a slice.", slot, address);
    // The extended status comes from a register read, whereas MsBus_GetSliceStatus returns a
    // single status byte.
    Def<&IConnection::MsBus_GetSliceExtendedStatus>(
        cls, "MsBus_GetSliceExtendedStatus",
        WithBasicHelp("Get MS-Bus if slice extended status (via register read operation)."), "Status of a slice.", slot,
        address);
    // Register reads and writes add reg_addr after slot and address, and their values are 32 bits
    // wide.
    Def<&IConnection::MsBus_ReadSliceRegister>(cls, "MsBus_ReadSliceRegister",
                                               WithBasicHelp("Read the value of a 32-bit register of a MS-Bus slice."),
                                               "Read value.", slot, address, reg_addr);
    // Unlike MsBus_ReadSliceRegister, this form describes no returned value: the value read goes
    // into the VR named by out_vr_index.
    Def<&IConnection::MsBus_ReadSliceRegister_VR>(
        cls, "MsBus_ReadSliceRegister_VR",
        WithBasicHelp("Read into a VR the value of a 32-bit register of a MS-Bus slice."), "None", slot, address,
        reg_addr, Arg{"out_vr_index", "Result is placed in the selected VR variable"});
    // The new value comes last, after the three addressing arguments, and nothing is returned.
    Def<&IConnection::MsBus_WriteSliceRegister>(
        cls, "MsBus_WriteSliceRegister", WithBasicHelp("Write a new value to a 32-bit register of a MS-Bus slice."),
        "None", slot, address, reg_addr, Arg{"value", "New value to set."});
}

}  // namespace Velto::PelluxApi::Python
