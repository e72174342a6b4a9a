/*
 * Checks the packed record types against the byte layout connection modules use: raw bytes written
 * at fixed offsets are copied into each record and read back through its fields. It also checks a
 * few default values, the compile-time field table's names and offsets, and ArrayMemberWrapper,
 * which reaches an array inside an owner object from the owner's address plus a byte offset and
 * refuses indexes past the end.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "shared/array_member_wrapper.hpp"
#include "shared/records.hpp"

namespace Velto::PelluxApi::Shared {
namespace {

// Copies the object representation of value into bytes at offset so a test can lay out a record
// byte by byte; there is no bounds check, so offset plus the value's size must fit within N.
template <std::size_t N>
void Put(std::array<unsigned char, N>& bytes, std::size_t offset, const auto& value) {
    std::memcpy(bytes.data() + offset, &value, sizeof value);
}

// Bytes as a connection module lays them out, read back through the fields.
TEST(Records, FieldsReadTheContractLayout) {
    std::array<unsigned char, sizeof(AxisErrorInfo)> axis_bytes{};
    Put(axis_bytes, 0, std::int32_t{-3});
    // Type 2 must read back as AxisType::Servo; bytes 6 and 7 are left zero, and slot starts at 8.
    Put(axis_bytes, 4, std::uint16_t{2});
    Put(axis_bytes, 8, std::int32_t{7});
    // Both the top and bottom bits are set, so a status field that is narrower than 64 bits or
    // sits at a wrong offset would fail the check below.
    Put(axis_bytes, 12, std::uint64_t{0x8000000000000001});
    AxisErrorInfo axis;
    std::memcpy(&axis, axis_bytes.data(), sizeof axis);
    EXPECT_EQ(axis.axis, -3);
    EXPECT_EQ(axis.type, AxisType::Servo);
    EXPECT_EQ(axis.slot, 7);
    EXPECT_EQ(static_cast<std::uint64_t>(axis.status), 0x8000000000000001u);

    std::array<unsigned char, sizeof(ProcessInfo)> process_bytes{};
    // Bytes 0 to 7 stay zero; line starts at 8, time at 12 and cpu_usage at 20, the same offsets
    // the field table test below expects.
    Put(process_bytes, 8, std::int32_t{11});
    Put(process_bytes, 12, std::uint64_t{123456789012345});
    Put(process_bytes, 20, 99.5);
    ProcessInfo process;
    std::memcpy(&process, process_bytes.data(), sizeof process);
    EXPECT_EQ(process.line, 11);
    // By value: a reference to a packed 64-bit field may be misaligned.
    EXPECT_EQ(std::uint64_t{process.time_millisecond}, 123456789012345u);
    EXPECT_EQ(double{process.cpu_usage}, 99.5);

    std::array<unsigned char, sizeof(ErrorInfo)> error_bytes{};
    // Each offset is a member's place in ErrorInfo plus the field's place in that member:
    // is_online at 80 inside the sub-device error at 36, status at 12 inside the axis error at 16,
    // and slice_status_ex at 8 inside the slice error at 128.
    Put(error_bytes, 36 + 80, true);
    Put(error_bytes, 16 + 12, std::uint64_t{4});
    Put(error_bytes, 128 + 8, std::int32_t{-1});
    ErrorInfo error;
    std::memcpy(&error, error_bytes.data(), sizeof error);
    EXPECT_TRUE(error.ethercat_sub_device_error.is_online);
    EXPECT_EQ(static_cast<std::uint64_t>(error.axis_error.status), 4u);
    EXPECT_EQ(static_cast<std::int32_t>(error.ms_bus_slice_error.slice_status_ex), -1);
}

TEST(Records, DefaultsAreZeroExceptTwoFields) {
    // autorun_process defaults to -1 rather than zero.
    EXPECT_EQ(FileInfo{}.autorun_process, -1);
    EXPECT_EQ(FileInfo{}.type, FileType::BASIC);
    EXPECT_EQ(ProgressInfo{}.evt, ProgressEvent::Finish);
    const EthercatInfo info{};
    // Index 255 is the last of the 256 node axes, so reading it shows the whole nested array was
    // value-initialised.
    EXPECT_EQ(info.node_info.axes[255].drive_mode, 0);
    EXPECT_EQ(info.node_info.stepper_out.length, 0);
}

TEST(Records, FieldTableVisitsFieldsInOrderWithTheirOffsets) {
    std::vector<std::pair<std::string, std::size_t>> seen;
    // The visitor is a templated lambda: ForEach passes each field's member pointer and byte
    // offset as template arguments and its name as the first ordinary argument.
    RecordFields<ProcessInfo>::ForEach([&seen]<auto, std::size_t Offset>(const char* name, const char*) {
        seen.emplace_back(name, Offset);
    });
    const std::vector<std::pair<std::string, std::size_t>> expected{
        {"process", 0}, {"status", 4}, {"line", 8}, {"time_millisecond", 12}, {"cpu_usage", 20}};
    EXPECT_EQ(seen, expected);
    EXPECT_STREQ(RecordFields<EthercatSubDeviceErrorInfo>::kName, "EthercatSubDeviceErrorInfo");
}

TEST(ArrayMemberWrapper, AddressesElementsFromOwnerAndOffset) {
    EthercatInfo info;
    // A node nested at offset 4 of its container: the axes start at 4 + 24.
    const ArrayMemberWrapper<EthercatInfo, EthercatSubDevice_Axis, kEthercatNodeAxisCount> view(&info, 28);
    EXPECT_EQ(&view.At(0), &info.node_info.axes[0]);
    EXPECT_EQ(&view.At(255), &info.node_info.axes[255]);
    view.At(17).drive_profile = 5;
    EXPECT_EQ(info.node_info.axes[17].drive_profile, 5);
    EXPECT_EQ(info.node_info.axes[16].drive_profile, 0);
}

TEST(ArrayMemberWrapper, RefusesIndexAtOrPastTheEnd) {
    EthercatNodeInfo node;
    const ArrayMemberWrapper<EthercatNodeInfo, EthercatSubDevice_Axis, kEthercatNodeAxisCount> view(&node, 24);
    // 256 is one past the last index, and the cast of -1 is the largest size_t; both must throw
    // rather than yield an element.
    for (std::size_t index : {std::size_t{256}, static_cast<std::size_t>(-1)}) {
        try {
            view.At(index);
            ADD_FAILURE() << index;
        } catch (const std::out_of_range& error) {
            EXPECT_STREQ(error.what(), "Index out of range");
        }
    }
}

}  // namespace
}  // namespace Velto::PelluxApi::Shared
