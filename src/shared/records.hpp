/*
 * Defines the plain records exchanged with connection modules from X-macro field tables, so each
 * field's type, name, offset, default and docstring are written only once. VELTO_DECLARE_RECORD
 * expands a table into a struct under 4-byte packing. VELTO_DESCRIBE_RECORD expands the same table
 * into a RecordFields specialization: its ForEach hands each member pointer, offset and docstring
 * to a visitor, and its CheckLayout asserts every offset, the size and the alignment at compile
 * time. A record must be declared after every record or array it contains, and a table change that
 * moves a field breaks the build until the offsets in the table are updated.
 */
#pragma once
// The records that connection modules fill and that cross the connection
// interface. Their layout is part of the connection-module contract: 4-byte
// packing, so a 64-bit field may start on a 4-byte boundary.
//
// Each record is described by one field table,
//   FIELD(type, name, byte offset, default value, docstring or nullptr),
// from which its members, its layout checks and its Python fields are derived.

#include <cstddef>
#include <cstdint>

#include "shared/enums.hpp"

// All four fields are 16-bit, so the record's alignment is 2 and its size is 8, as asserted below.
#define VELTO_FIELDS_VersionInfo(FIELD)         \
    FIELD(std::uint16_t, major, 0, {}, nullptr) \
    FIELD(std::uint16_t, minor, 2, {}, nullptr) \
    FIELD(std::uint16_t, patch, 4, {}, nullptr) \
    FIELD(std::uint16_t, build, 6, {}, nullptr)

// autorun_process defaults to -1; every `{}` default value-initializes its member to zero.
#define VELTO_FIELDS_FileInfo(FIELD)                                       \
    FIELD(FileType, type, 0, {}, "Type of the file on the controller")     \
    FIELD(std::uint32_t, size, 4, {}, "Text code size")                    \
    FIELD(std::uint32_t, compiled_size, 8, {}, "Compiled binary size")     \
    FIELD(std::int32_t, autorun_process, 12, -1, "Autorun process number") \
    FIELD(FileFlags, flags, 16, {}, "Flags related to files and programs on the controller")

#define VELTO_FIELDS_DataStreamPacket(FIELD)                                                         \
    FIELD(std::uint32_t, total_length, 0, {}, "The length of the stream, if available. 0 otherwise") \
    FIELD(std::uint32_t, packet_number, 4, {}, "The packet number")                                  \
    FIELD(std::uint32_t, packet_count, 8, {},                                                        \
          "The total count of the packets of the stream, if available. 0 otherwise.")                \
    FIELD(std::uint32_t, data_length, 12, {}, "The number of bytes")

// evt starts as ProgressEvent::Finish, not as the enum's zero value.
#define VELTO_FIELDS_ProgressInfo(FIELD)                                                                \
    FIELD(std::uint32_t, total_length, 0, {}, "The length of the process. If 0 the length is unknown.") \
    FIELD(std::uint32_t, current_pos, 4, {}, "The current progress position.")                          \
    FIELD(ProgressEvent, evt, 8, ProgressEvent::Finish, "Progress event")

#define VELTO_FIELDS_Range(FIELD)                     \
    FIELD(std::uint32_t, start, 0, {}, "Start value") \
    FIELD(std::uint32_t, count, 4, {}, "Value count")

// Under 4-byte packing, time_millisecond starts at 12 instead of 16 and cpu_usage at 20, so the
// record is 4+4+4+8+8 = 28 bytes with no padding.
#define VELTO_FIELDS_ProcessInfo(FIELD)                                                     \
    FIELD(std::int32_t, process, 0, {}, "The process number")                               \
    FIELD(ProcessStatus, status, 4, {}, "Status of the process on the controller")          \
    FIELD(std::int32_t, line, 8, {}, "The current line - when the process is in step mode") \
    FIELD(std::uint64_t, time_millisecond, 12, {}, "The process running time")              \
    FIELD(double, cpu_usage, 20, {}, "CPU usage in percent (%)")

#define VELTO_FIELDS_EthercatSubDevice_Axis(FIELD)     \
    FIELD(std::int32_t, axis, 0, {}, nullptr)          \
    FIELD(std::int32_t, drive_profile, 4, {}, nullptr) \
    FIELD(std::int32_t, drive_mode, 8, {}, nullptr)

#define VELTO_FIELDS_EthercatSubDevice_IORange(FIELD) \
    FIELD(std::int32_t, start, 0, {}, nullptr)        \
    FIELD(std::int32_t, length, 4, {}, nullptr)

// axes holds 256 entries of 12 bytes, so it spans 24 to 3096, and the five 8-byte ranges end at
// 3136, which is the asserted size.
#define VELTO_FIELDS_EthercatNodeInfo(FIELD)                                     \
    FIELD(std::uint32_t, vendor_id, 0, {}, nullptr)                              \
    FIELD(std::uint32_t, product_code, 4, {}, nullptr)                           \
    FIELD(std::uint32_t, index, 8, {}, "auto-increment address/index of device") \
    FIELD(std::uint32_t, alias_addr, 12, {}, "configured alias address")         \
    FIELD(std::uint32_t, conf_addr, 16, {}, "configured node address")           \
    FIELD(std::uint32_t, axis_count, 20, {}, nullptr)                            \
    FIELD(EthercatNodeAxes, axes, 24, {}, nullptr)                               \
    FIELD(EthercatSubDevice_IORange, digital_in, 3096, {}, nullptr)              \
    FIELD(EthercatSubDevice_IORange, digital_out, 3104, {}, nullptr)             \
    FIELD(EthercatSubDevice_IORange, analog_in, 3112, {}, nullptr)               \
    FIELD(EthercatSubDevice_IORange, analog_out, 3120, {}, nullptr)              \
    FIELD(EthercatSubDevice_IORange, stepper_out, 3128, {}, nullptr)

// node_info starts at 4, so state lands at 4 + 3136 = 3140 and the record is 3144 bytes.
#define VELTO_FIELDS_EthercatInfo(FIELD)                                   \
    FIELD(EthercatInfoType, type, 0, {}, "Type of the information")        \
    FIELD(EthercatNodeInfo, node_info, 4, {}, "EtherCAT node information") \
    FIELD(EthercatState, state, 3140, {}, "EtherCAT state")

// The 8-bit fields end at byte 14; ser_no is padded to the next 4-byte boundary at 16, giving 20
// bytes.
#define VELTO_FIELDS_MsBusSliceInfo(FIELD)                                  \
    FIELD(MsBusSliceInfoFields, fields, 0, {}, "bitmask of valid fields")   \
    FIELD(MsBusSliceType, module_type, 4, {}, "slice type")                 \
    FIELD(std::uint16_t, address, 8, {}, "slice address")                   \
    FIELD(std::uint8_t, vendor, 10, {}, "vendor (currently not supported)") \
    FIELD(std::uint8_t, fpga_version, 11, {}, "FPGA version")               \
    FIELD(std::uint8_t, hw_version, 12, {}, "H/w version")                  \
    FIELD(std::uint8_t, fw_version, 13, {}, "F/w version")                  \
    FIELD(std::uint32_t, ser_no, 16, {}, "Serial number")

#define VELTO_FIELDS_SystemErrorInfo(FIELD) \
    FIELD(SystemError, system_error, 0, {}, "System error as reported by SYSTEM_ERROR system parameter")

#define VELTO_FIELDS_UnitErrorInfo(FIELD)           \
    FIELD(std::int32_t, slot, 0, {}, "Slot number") \
    FIELD(SlotCommsType, comms_type, 4, {}, "Slot comms type")

#define VELTO_FIELDS_AxisErrorInfo(FIELD)           \
    FIELD(std::int32_t, axis, 0, {}, "Axis number") \
    FIELD(AxisType, type, 4, {}, "Axis type")       \
    FIELD(std::int32_t, slot, 8, {}, "Slot number") \
    FIELD(AxisStatus, status, 12, {}, "Axis status")

// The nested axis (12 bytes) and the five ranges (8 bytes each) fill bytes 24 to 76; is_online is
// one byte at 80, and the record is padded to 84.
#define VELTO_FIELDS_EthercatSubDeviceErrorInfo(FIELD)                           \
    FIELD(std::int32_t, slot, 0, {}, "Slot number")                              \
    FIELD(std::uint32_t, vendor_id, 4, {}, "Vendor Id")                          \
    FIELD(std::uint32_t, product_code, 8, {}, "Product code")                    \
    FIELD(std::int32_t, index, 12, {}, "Sub-device index")                       \
    FIELD(std::uint32_t, alias_addr, 16, {}, "Alias address")                    \
    FIELD(std::uint32_t, conf_addr, 20, {}, "Configured node address")           \
    FIELD(EthercatSubDevice_Axis, axis, 24, {}, "Axis info")                     \
    FIELD(EthercatSubDevice_IORange, digital_in, 36, {}, "Digital input info")   \
    FIELD(EthercatSubDevice_IORange, digital_out, 44, {}, "Digital output info") \
    FIELD(EthercatSubDevice_IORange, analog_in, 52, {}, "Analog input info")     \
    FIELD(EthercatSubDevice_IORange, analog_out, 60, {}, "Analog output info")   \
    FIELD(EthercatSubDevice_IORange, stepper_out, 68, {}, "Stepper output")      \
    FIELD(std::int32_t, error_code, 76, {}, "Error code")                        \
    FIELD(bool, is_online, 80, {}, "On-line status")

#define VELTO_FIELDS_MsBusNetworkErrorInfo(FIELD)   \
    FIELD(std::int32_t, slot, 0, {}, "Slot number") \
    FIELD(MsBusErrorFlags, error_flags, 4, {}, "MS-Bus error flags")

#define VELTO_FIELDS_MsBusSliceErrorInfo(FIELD)                         \
    FIELD(std::uint32_t, address, 0, {}, "Slice number")                \
    FIELD(MsBusSliceStatus, slice_status, 4, {}, "MS-Bus slice status") \
    FIELD(MsBusSliceStatusEx, slice_status_ex, 8, {}, "MS-Bus slice extended status")

// Each member is a block at a fixed offset: 4 + 4 + 8 + 20 + 84 + 8 + 12 = 140 bytes, the asserted
// size.
#define VELTO_FIELDS_ErrorInfo(FIELD)                                                                        \
    FIELD(ErrorInfoType, type, 0, {}, "Error info type: flags telling which of the members below are valid") \
    FIELD(SystemErrorInfo, system_error, 4, {},                                                              \
          "System error. Valid when type has ErrorInfoType::System")                                         \
    FIELD(UnitErrorInfo, unit_error, 8, {}, "Unit error. Valid when type has ErrorInfoType::Unit")           \
    FIELD(AxisErrorInfo, axis_error, 16, {}, "Axis error. Valid when type has ErrorInfoType::Axis")          \
    FIELD(EthercatSubDeviceErrorInfo, ethercat_sub_device_error, 36, {},                                     \
          "EtherCat sub-device error. Valid when type has ErrorInfoType::EthercatSubDevice")                 \
    FIELD(MsBusNetworkErrorInfo, ms_bus_network_error, 120, {},                                              \
          "MS-Bus network error. Valid when type has ErrorInfoType::MsBus")                                  \
    FIELD(MsBusSliceErrorInfo, ms_bus_slice_error, 128, {},                                                  \
          "MS-Bus slice error. Valid when type has ErrorInfoType::MsBusSlice")

namespace Velto::PelluxApi::Shared {

// `init` is pasted after `=`, so `{}` value-initializes the member and a literal such as -1
// becomes its default.
#define VELTO_RECORD_MEMBER(type, name, offset, init, doc) type name = init;
#define VELTO_DECLARE_RECORD(Record)               \
    struct Record {                                \
        VELTO_FIELDS_##Record(VELTO_RECORD_MEMBER) \
    };

#pragma pack(push, 4)
// Declared in dependency order: EthercatSubDevice_Axis and EthercatNodeAxes must exist before
// EthercatNodeInfo, and each error record must exist before ErrorInfo, which embeds them.
VELTO_DECLARE_RECORD(VersionInfo)
VELTO_DECLARE_RECORD(FileInfo)
VELTO_DECLARE_RECORD(DataStreamPacket)
VELTO_DECLARE_RECORD(ProgressInfo)
VELTO_DECLARE_RECORD(Range)
VELTO_DECLARE_RECORD(ProcessInfo)
VELTO_DECLARE_RECORD(EthercatSubDevice_Axis)
VELTO_DECLARE_RECORD(EthercatSubDevice_IORange)
inline constexpr std::size_t kEthercatNodeAxisCount = 256;
using EthercatNodeAxes = EthercatSubDevice_Axis[kEthercatNodeAxisCount];
// Its axes member is the 256-element array declared just above, with every entry zeroed by
// default.
VELTO_DECLARE_RECORD(EthercatNodeInfo)
VELTO_DECLARE_RECORD(EthercatInfo)
VELTO_DECLARE_RECORD(MsBusSliceInfo)
VELTO_DECLARE_RECORD(SystemErrorInfo)
VELTO_DECLARE_RECORD(UnitErrorInfo)
VELTO_DECLARE_RECORD(AxisErrorInfo)
VELTO_DECLARE_RECORD(EthercatSubDeviceErrorInfo)
VELTO_DECLARE_RECORD(MsBusNetworkErrorInfo)
VELTO_DECLARE_RECORD(MsBusSliceErrorInfo)
VELTO_DECLARE_RECORD(ErrorInfo)
#pragma pack(pop)

#undef VELTO_DECLARE_RECORD
#undef VELTO_RECORD_MEMBER

// RecordFields<Record>::ForEach(visit) calls
//   visit.template operator()<&Record::field, offset>("field", docstring)
// for every field of Record, in table order.
template <class Record>
struct RecordFields;

// `template` is required because the visitor's type is a template parameter; the offset is passed
// as a std::size_t template argument so that visitors can use it at compile time, and `doc` may be
// nullptr.
#define VELTO_VISIT_FIELD(type, name, offset, init, doc) \
    visit.template operator()<&Record::name, std::size_t{offset}>(#name, doc);
// offsetof is taken on the packed struct, so the check compares the packed offset with the one in
// the table.
#define VELTO_CHECK_OFFSET(type, name, offset, init, doc) \
    static_assert(offsetof(Record, name) == (offset), "offset of " #name);
// CheckLayout is an ordinary member of an explicit specialization, so its static_asserts are
// checked whenever this header is compiled even though nothing calls it; ForEach is a template and
// is compiled only when used.
#define VELTO_DESCRIBE_RECORD(Name, size, alignment)                              \
    template <>                                                                   \
    struct RecordFields<Name> {                                                   \
        static constexpr const char* kName = #Name;                               \
        template <class Visitor>                                                  \
        static void ForEach(Visitor&& visit) {                                    \
            using Record = Name;                                                  \
            VELTO_FIELDS_##Name(VELTO_VISIT_FIELD)                                \
        }                                                                         \
                                                                                  \
      private:                                                                    \
        static void CheckLayout() {                                               \
            using Record = Name;                                                  \
            VELTO_FIELDS_##Name(VELTO_CHECK_OFFSET)                               \
            static_assert(sizeof(Record) == (size), "size of " #Name);            \
            static_assert(alignof(Record) == (alignment), "alignment of " #Name); \
        }                                                                         \
    };

// The last two arguments are the expected size and alignment; for example, ErrorInfo is asserted
// at 140 bytes with 4-byte alignment.
VELTO_DESCRIBE_RECORD(VersionInfo, 8, 2)
VELTO_DESCRIBE_RECORD(FileInfo, 20, 4)
VELTO_DESCRIBE_RECORD(DataStreamPacket, 16, 4)
VELTO_DESCRIBE_RECORD(ProgressInfo, 12, 4)
VELTO_DESCRIBE_RECORD(Range, 8, 4)
VELTO_DESCRIBE_RECORD(ProcessInfo, 28, 4)
VELTO_DESCRIBE_RECORD(EthercatSubDevice_Axis, 12, 4)
VELTO_DESCRIBE_RECORD(EthercatSubDevice_IORange, 8, 4)
VELTO_DESCRIBE_RECORD(EthercatNodeInfo, 3136, 4)
VELTO_DESCRIBE_RECORD(EthercatInfo, 3144, 4)
VELTO_DESCRIBE_RECORD(MsBusSliceInfo, 20, 4)
VELTO_DESCRIBE_RECORD(SystemErrorInfo, 4, 4)
VELTO_DESCRIBE_RECORD(UnitErrorInfo, 8, 4)
VELTO_DESCRIBE_RECORD(AxisErrorInfo, 20, 4)
VELTO_DESCRIBE_RECORD(EthercatSubDeviceErrorInfo, 84, 4)
VELTO_DESCRIBE_RECORD(MsBusNetworkErrorInfo, 8, 4)
VELTO_DESCRIBE_RECORD(MsBusSliceErrorInfo, 12, 4)
VELTO_DESCRIBE_RECORD(ErrorInfo, 140, 4)

#undef VELTO_DESCRIBE_RECORD
#undef VELTO_CHECK_OFFSET
#undef VELTO_VISIT_FIELD

}  // namespace Velto::PelluxApi::Shared
