// The EtherCAT methods that read and write single CoE objects of a
// sub-device, by slot and configured address or by axis, and raw bytes of its
// ESC registers and ESI memory by auto-increment address.

#include "binding/ethercat_docstrings.hpp"
#include "binding/method_frame.hpp"
#include "binding/methods_ethercat_coe.hpp"

namespace Velto::PelluxApi::Python {

using Shared::IConnection;
using namespace EthercatDocs;

namespace {

// The register and memory methods pass `data` without a count: the operation
// uses data_length (argument 3) bytes of it, so a shorter array is refused.
using DataOfLength = SizedArg<ValueOf<3>>;

}  // namespace

// Binds the raw ESC register and ESI memory operations of IConnection to Python methods of the
// same names on cls. Each Def takes the operation, the Python name, the help text and the return
// description, then the arguments in the operation's order. The Arg objects below are shared by
// several methods, so editing one description changes the help of every method that uses it.
void RegisterEthercatRegisterAccess(py::class_<PyVeltoConnectionWrapper>& cls) {
    const Arg slot{"slot", kSlot};
    // Auto-increment addressing picks the sub-device by its position on the network rather than by
    // a configured address, so sub_device here is not the conf_address used by the CoE methods.
    const Arg sub_device{"sub_device", "Auto-increment address"};
    const Arg esc_offset{"esc_offset", "Register address"};
    const Arg esi_offset{"esi_offset", "Memory offset"};
    // The write and read lengths share the Python name data_length but carry different help. Both
    // stand at argument 3, after slot, sub_device and the offset, which is the position
    // DataOfLength checks the data array against.
    const Arg write_length{"data_length", "Number of data bytes to write"};
    const Arg read_length{"data_length", "Number of bytes in the register size"};
    const Arg out_vr_index{"out_vr_index", kResultInVr};
    // Used by both writes. With data_length 4, a 6-byte array sends its first 4 bytes, and a
    // 2-byte array is refused before the operation is called.
    const DataOfLength write_data{"data", "Data values"};

    Def<&IConnection::Ethercat_SetSubDevice_ESC_Register>(
        cls, "Ethercat_SetSubDevice_ESC_Register",
        WithBasicHelp("Low-level write to the sub-device's ESC registers, addressing method used is auto-increment "
                      "addressing."),
        "None", slot, sub_device, esc_offset, write_length, write_data);
    // Built once so the VR form and the buffer form of the ESC read show the same summary.
    const std::string read_esc = WithBasicHelp(
        "Low-level read from the sub-device's ESC registers, addressing method used is auto-increment addressing.");
    // The _VR form takes out_vr_index in place of a buffer, so the bytes read go to a VR number
    // and nothing comes back into Python.
    Def<&IConnection::Ethercat_GetSubDevice_ESC_Register_VR>(cls, "Ethercat_GetSubDevice_ESC_Register_VR", read_esc,
                                                             "None", slot, sub_device, esc_offset, read_length,
                                                             out_vr_index);
    // The buffer form builds its own DataOfLength for data, so the caller's array must hold at
    // least data_length bytes. For example, reading 2 register bytes needs an array of 2 or more.
    Def<&IConnection::Ethercat_GetSubDevice_ESC_Register>(cls, "Ethercat_GetSubDevice_ESC_Register", read_esc,
                                                          "None", slot, sub_device, esc_offset, read_length,
                                                          DataOfLength{"data", kResultInVr});

    // Same argument layout as the ESC write, with esi_offset in place of esc_offset, so data is
    // checked against data_length in the same way.
    Def<&IConnection::Ethercat_SetSubDevice_ESI_Data>(
        cls, "Ethercat_SetSubDevice_ESI_Data",
        WithBasicHelp("Low-level write to the sub-device's ESI/SII registers, addressing method used is "
                      "auto-increment addressing."),
        "None", slot, sub_device, esi_offset, write_length, write_data);
    // Shared by the two ESI reads in the same way read_esc is shared by the ESC reads.
    const std::string read_esi = WithBasicHelp(
        "Low-level read from the sub-device's ESI/SII memory, addressing method used is auto-increment addressing.");
    // Like the ESC _VR read, the result goes to out_vr_index instead of a Python buffer.
    Def<&IConnection::Ethercat_GetSubDevice_ESI_Data_VR>(cls, "Ethercat_GetSubDevice_ESI_Data_VR", read_esi, "None",
                                                         slot, sub_device, esi_offset, read_length, out_vr_index);
    // The array passed as data receives the read bytes and must again be at least data_length
    // long. The help asks for a C-contiguous uint8 array.
    Def<&IConnection::Ethercat_GetSubDevice_ESI_Data>(
        cls, "Ethercat_GetSubDevice_ESI_Data", read_esi, "None", slot, sub_device, esi_offset, read_length,
        DataOfLength{"data", "Buffer that receives the bytes read (a C-contiguous uint8 array)"});
}

// Binds the CoE object reads and writes in two families: one addressed by slot and conf_address,
// the other by axis_number alone. Each family has a VR form, an integer form and a floating-point
// form. The argument order is the same in every method: address, object_index, object_subindex,
// type, then the VR number or the value.
void RegisterEthercatCoeObjectAccess(py::class_<PyVeltoConnectionWrapper>& cls) {
    const Arg slot{"slot", kSlot};
    const Arg conf_address{"conf_address", "Configured node address of the remote device on the network"};
    const Arg axis_number{"axis_number", "Axis number of the EtherCAT drive."};
    const Arg object_index{"object_index", "CANopen Object index"};
    const Arg object_subindex{"object_subindex", "CANopen Object sub-index"};
    // The type codes are shown one per line in the help, split by VELTO_ARG_LINE, and the value is
    // passed unchanged to every read and write here.
    const Arg type{"type", "Data type of the object" VELTO_ARG_LINE "1 : Boolean" VELTO_ARG_LINE
                           "2 : Integer 8" VELTO_ARG_LINE "3 : Integer 16" VELTO_ARG_LINE
                           "4 : Integer 32" VELTO_ARG_LINE "5 : Unsigned 8" VELTO_ARG_LINE
                           "6 : Unsigned 16" VELTO_ARG_LINE "7 : Unsigned 32" VELTO_ARG_LINE
                           "8 : Real 32" VELTO_ARG_LINE "17 : Real 64" VELTO_ARG_LINE
                           "21 : Integer 64" VELTO_ARG_LINE "27 : Unsigned 64"};
    const Arg out_vr_index{"out_vr_index", kResultInVr};
    // Return description for the Int and Double reads only. Every other method here reports
    // "None".
    constexpr const char* kResult = "The result value on success";

    constexpr const char* kGets =
        "This function gets a CANopen-over-EtherCAT (CoE) object from the remote drive or I/O device. ";
    constexpr const char* kSets =
        "This function sets a CANopen-over-EtherCAT (CoE) object in the remote drive or I/O device. The object\u2019s "
        "index and sub-index are used to write a value to that object.";
    constexpr const char* kForIntegers = "\nUse this function for integer values.";
    constexpr const char* kForFloats = "\nUse this function for floating-point values.";
    constexpr const char* kReferTo = "\nRefer to the remote device\u2019s manual for a list of available objects.";
    // Joins its parts in the given order with nothing between them, so each part carries its own
    // leading space or newline. For example, {kSets, kForIntegers, kReferTo} gives the set
    // sentence, then a line about integers, then a line pointing to the device manual.
    // WithBasicHelp is applied once, to the joined text.
    const auto summary = [](std::initializer_list<std::string_view> parts) {
        std::string text;
        for (const std::string_view part : parts) text += part;
        return WithBasicHelp(text);
    };

    // The VR read sends its result to out_vr_index. Its help adds only the VR sentence to kGets,
    // without kReferTo.
    Def<&IConnection::Ethercat_CoRead_VR>(
        cls, "Ethercat_CoRead_VR",
        summary({kGets, "The object\u2019s index and sub-index are used to request a value, which is either placed in "
                        "the VR or is displayed in the Solvira terminal if the VR number is set to -1."}),
        "None", slot, conf_address, object_index, object_subindex, type, out_vr_index);
    // Shared by the Int and Double reads. These differ only in the C++ operation called, and so in
    // the Python type of the value returned.
    const std::string read = summary(
        {kGets, "The object\u2019s index and sub-index are used to request a value, which is placed in 'result'."});
    Def<&IConnection::Ethercat_CoRead_IntValue>(cls, "Ethercat_CoRead_IntValue", read, kResult, slot, conf_address,
                                                object_index, object_subindex, type);
    Def<&IConnection::Ethercat_CoRead_DoubleValue>(cls, "Ethercat_CoRead_DoubleValue", read, kResult, slot,
                                                   conf_address, object_index, object_subindex, type);
    // The VR write ends with vr_index, the VR that holds the value to write. " The value comes
    // from a VR." starts with a space because kSets ends on a full stop with none after it.
    Def<&IConnection::Ethercat_CoWrite_VR>(
        cls, "Ethercat_CoWrite_VR", summary({kSets, " The value comes from a VR.", kForIntegers, kReferTo}), "None",
        slot, conf_address, object_index, object_subindex, type,
        Arg{"vr_index", "VR number between 0 and max VR where the result will be stored. (-1 means the value will "
                        "be printed to the terminal)"});
    // The Int and Double writes end with value. Their help differs only in kForIntegers versus
    // kForFloats.
    Def<&IConnection::Ethercat_CoWrite_IntValue>(cls, "Ethercat_CoWrite_IntValue",
                                                 summary({kSets, kForIntegers, kReferTo}), "None", slot, conf_address,
                                                 object_index, object_subindex, type, Arg{"value", "The value"});
    Def<&IConnection::Ethercat_CoWrite_DoubleValue>(cls, "Ethercat_CoWrite_DoubleValue",
                                                    summary({kSets, kForFloats, kReferTo}), "None", slot,
                                                    conf_address, object_index, object_subindex, type,
                                                    Arg{"value", "The value"});

    // The axis reads have no slot or conf_address; the object is reached through axis_number. This
    // one text, which unlike read also carries kReferTo, serves all three axis read forms.
    const std::string read_axis = summary(
        {kGets,
         "The object\u2019s index and sub-index are used to request a value and that value is either placed in the VR "
         "or is displayed in the Solvira terminal if the VR number is set to -1.",
         kReferTo});
    Def<&IConnection::Ethercat_CoReadAxis_VR>(cls, "Ethercat_CoReadAxis_VR", read_axis, "None", axis_number,
                                              object_index, object_subindex, type, out_vr_index);
    Def<&IConnection::Ethercat_CoReadAxis_IntValue>(cls, "Ethercat_CoReadAxis_IntValue", read_axis, kResult,
                                                    axis_number, object_index, object_subindex, type);
    Def<&IConnection::Ethercat_CoReadAxis_DoubleValue>(cls, "Ethercat_CoReadAxis_DoubleValue", read_axis, kResult,
                                                       axis_number, object_index, object_subindex, type);
    // Unlike Ethercat_CoWrite_VR, this summary has no kForIntegers line, and vr_index gets its own
    // help text.
    Def<&IConnection::Ethercat_CoWriteAxis_VR>(
        cls, "Ethercat_CoWriteAxis_VR", summary({kSets, " The value comes from a VR.", kReferTo}), "None",
        axis_number, object_index, object_subindex, type,
        Arg{"vr_index", "VR number between 0 and max VR where the value is stored."});
    // The axis Int and Double writes mirror the slot-addressed ones, with axis_number in place of
    // slot and conf_address.
    Def<&IConnection::Ethercat_CoWriteAxis_IntValue>(cls, "Ethercat_CoWriteAxis_IntValue",
                                                     summary({kSets, kForIntegers, kReferTo}), "None", axis_number,
                                                     object_index, object_subindex, type,
                                                     Arg{"value", "The value."});
    Def<&IConnection::Ethercat_CoWriteAxis_DoubleValue>(cls, "Ethercat_CoWriteAxis_DoubleValue",
                                                        summary({kSets, kForFloats, kReferTo}), "None", axis_number,
                                                        object_index, object_subindex, type,
                                                        Arg{"value", "The value."});
}

}  // namespace Velto::PelluxApi::Python
