// The error checker against the simulated controller: what it reads, what it
// reports and in which order, and how little it trusts the answers.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "scripted_connection.hpp"
#include "shared/error_checker.hpp"
#include "shared/ethercat_drive.hpp"

using namespace ScriptedConnectionTest;

namespace {

// Operation names as the simulator records them; each test scripts answers for these in the order
// the checker is expected to ask.
constexpr Operation kMotionErrorCount = Op("GetSystemParameter_MOTION_ERROR_COUNT");
constexpr Operation kMotionError = Op("GetSystemParameter_MOTION_ERROR");
constexpr Operation kSystemError = Op("GetSystemParameter_SYSTEM_ERROR");
constexpr Operation kUnitError = Op("GetSystemParameter_UNIT_ERROR");
constexpr Operation kAxisType = Op("GetAxisParameter_ATYPE");
constexpr Operation kAxisStatus = Op("GetAxisParameter_AXISSTATUS");
constexpr Operation kErrorMask = Op("GetAxisParameter_ERRORMASK");
constexpr Operation kSlotNumber = Op("GetAxisParameter_SLOT_NUMBER");
constexpr Operation kCommsType = Op("GetSlotParameter_COMMSTYPE");
constexpr Operation kSlotUInt32 = Op("GetSlotParameterUInt32Value");
constexpr Operation kEnumSubDevices = Op("Ethercat_EnumSubDevices");
constexpr Operation kCheckOnline = Op("Ethercat_CheckSubDeviceOnline");
constexpr Operation kCoRead = Op("Ethercat_CoRead_IntValue");
constexpr Operation kMsBusErrorFlags = Op("MsBus_GetErrorFlags");
constexpr Operation kWarningSliceMap = Op("MsBus_GetWarningSliceMap");
constexpr Operation kSliceStatus = Op("MsBus_GetSliceStatus");
constexpr Operation kSliceStatusEx = Op("MsBus_GetSliceExtendedStatus");

// One EtherCAT sub-device as a test describes it; InfoOf turns it into the record that
// Ethercat_EnumSubDevices returns.
struct Node {
    std::uint32_t vendor_id = 0;
    std::uint32_t product_code = 0;
    std::uint32_t index = 0;
    std::vector<std::int32_t> axes;
    std::uint32_t axis_count = 0;  // 0: the size of `axes`
};

// Every field of a node has a value of its own, so that a field filled from
// its neighbour shows.
EthercatInfo InfoOf(const Node& node) {
    // Example: index 3 gives alias 0x503 and conf 0x1003; axis entry 1 gets profile 0x101 and mode
    // 0x201, and the five I/O ranges hold 16 to 25.
    EthercatInfo info;
    EthercatNodeInfo& out = info.node_info;
    out.vendor_id = node.vendor_id;
    out.product_code = node.product_code;
    out.index = node.index;
    out.alias_addr = 0x500 + node.index;
    out.conf_addr = 0x1000 + node.index;
    // A nonzero axis_count lets a node claim more axes than it lists, even more than the axis
    // array holds.
    out.axis_count = node.axis_count != 0 ? node.axis_count : static_cast<std::uint32_t>(node.axes.size());
    // Only the listed entries are written; the rest of the array keeps its default values.
    for (std::size_t i = 0; i < node.axes.size(); ++i) {
        out.axes[i] = {node.axes[i], static_cast<std::int32_t>(0x100 + i), static_cast<std::int32_t>(0x200 + i)};
    }
    out.digital_in = {16, 17};
    out.digital_out = {18, 19};
    out.analog_in = {20, 21};
    out.analog_out = {22, 23};
    out.stepper_out = {24, 25};
    return info;
}

// Scripts the simulated controller through ScriptedConnection, runs the checker and collects each
// reported record in reported_.
class ErrorCheckerTest : public ScriptedConnection {
protected:
    // The next axis scan reads these; the slot only when the masked status is
    // not 0.
    static void AxisAnswers(AxisType type, std::uint64_t status, std::uint64_t mask, std::int16_t slot = 0) {
        // Answers are used in the order scripted, so these match the reads of one axis: type,
        // status, mask, then slot.
        Answer(kAxisType, type);
        Answer(kAxisStatus, static_cast<AxisStatus>(status));
        Answer(kErrorMask, static_cast<AxisStatus>(mask));
        // The checker reports the masked status, e.g. 0x101 & 0x100 = 256, and leaves slot -1 when
        // it reads none.
        if ((status & mask) != 0) Answer(kSlotNumber, slot);
    }
    static void MotionErrors(std::uint32_t count, std::vector<std::uint64_t> words) {
        Answer(kMotionErrorCount, count);
        // Each word covers 64 axes: bit b of word w is axis 64 * w + b.
        for (const std::uint64_t word : words) Answer(kMotionError, word);
    }
    static void SubDevices(const std::vector<Node>& nodes) {
        Simulated::Response response;
        // Each node becomes one enumerated item, its info sent as raw bytes.
        for (const Node& node : nodes) response.items.push_back({1, {Bytes(InfoOf(node)), ""}});
        Script(kEnumSubDevices, response);
    }
    static void Slice(std::int32_t status, std::int32_t status_ex) {
        // Each set bit of either status becomes a slice record of its own.
        Answer(kSliceStatus, static_cast<MsBusSliceStatus>(status));
        Answer(kSliceStatusEx, static_cast<MsBusSliceStatusEx>(status_ex));
    }

    // The handler only copies records, so reported_ keeps the checker's order.
    ErrorCode Check(ErrorInfoType mask = ErrorInfoType::All) {
        return ErrorChecker(connection_, [this](const ErrorInfo& info) { reported_.push_back(info); }, mask);
    }

    std::vector<ErrorInfo> reported_;
};

// One line per record, enough to tell records and their order apart.
std::string Describe(const ErrorInfo& info) {
    // Type bits as the expected lines show them: 1 system, 2 unit, 4 axis, 8 EtherCAT sub-device,
    // 16 MS-Bus network, 32 MS-Bus slice; e.g. 12 = axis plus EtherCAT part, 34 = unit plus slice.
    const auto type = static_cast<std::uint32_t>(info.type);
    std::string text = "type " + std::to_string(type) +
                       " system " + std::to_string(static_cast<std::uint32_t>(info.system_error.system_error));
    // Each part is printed only when its bit is set, so fields filled in a record whose bit is
    // clear do not show.
    if (type & static_cast<std::uint32_t>(ErrorInfoType::Axis)) {
        const AxisErrorInfo& a = info.axis_error;
        text += " axis " + std::to_string(a.axis) + " atype " + std::to_string(static_cast<int>(a.type)) + " slot " +
                std::to_string(a.slot) + " status " + std::to_string(static_cast<std::uint64_t>(a.status));
    }
    if (type & static_cast<std::uint32_t>(ErrorInfoType::EthercatSubDevice)) {
        const EthercatSubDeviceErrorInfo& e = info.ethercat_sub_device_error;
        text += " ecat slot " + std::to_string(e.slot) + " index " + std::to_string(e.index) + " conf " +
                std::to_string(e.conf_addr) + " axis " + std::to_string(e.axis.axis) + " in " +
                std::to_string(e.digital_in.start) + " code " + std::to_string(e.error_code) + " online " +
                std::to_string(e.is_online);
    }
    if (type & static_cast<std::uint32_t>(ErrorInfoType::Unit)) {
        text += " unit " + std::to_string(info.unit_error.slot) + " comms " +
                std::to_string(static_cast<int>(info.unit_error.comms_type));
    }
    if (type & static_cast<std::uint32_t>(ErrorInfoType::MsBus)) {
        text += " msbus flags " + std::to_string(static_cast<std::uint32_t>(info.ms_bus_network_error.error_flags));
    }
    if (type & static_cast<std::uint32_t>(ErrorInfoType::MsBusSlice)) {
        const MsBusSliceErrorInfo& s = info.ms_bus_slice_error;
        text += " msbus slot " + std::to_string(info.ms_bus_network_error.slot) + " slice " +
                std::to_string(s.address) + " status " + std::to_string(static_cast<int>(s.slice_status)) + "/" +
                std::to_string(static_cast<int>(s.slice_status_ex));
    }
    return text;
}

std::vector<std::string> Describe(const std::vector<ErrorInfo>& infos) {
    std::vector<std::string> lines;
    for (const ErrorInfo& info : infos) lines.push_back(Describe(info));
    return lines;
}

using Lines = std::vector<std::string>;

TEST_F(ErrorCheckerTest, ReportsAxesThenUnitsThenSystemBits) {
    // Axes 1 and 3 are in error; both sit on the EtherCAT unit in slot 0,
    // where a Servex4 drive lists them and reports code 0x10 for axis 1 only.
    MotionErrors(2, {0b1010});
    // Axis 1: 0x101 masked by 0x100 leaves 256, so its slot (0) is read and unit 0 is scanned for
    // it.
    AxisAnswers(AxisType::Servo, 0x101, 0x100);
    Answer(kCommsType, SlotCommsType::Ethercat_Module);
    // conf is 0x1000 + 300 = 4396; one drive code, 0x10, is scripted, and the expected record
    // gives it to axis 1, the first listed, while axis 3 gets no EtherCAT part.
    SubDevices({{OwnEthercatVendorId, 0x1000, 300, {1, 3}}, {2, 0x044C2C52, 301, {}}});
    // The first node is on-line and the second (index 301) off-line, which later earns unit 0 one
    // record.
    Answer(kCheckOnline, true);
    Answer(kCheckOnline, false);
    Answer(kCoRead, std::int64_t{0x10});
    // Axis 3: masked status 2, again in slot 0, and unit 0 is not scanned a second time.
    AxisAnswers(AxisType::Servo, 0x2, 0xFFFF);
    // 0b10010 = 18: every record carries it, and bits 1 and 4 end the list as separate records 2
    // and 16.
    Answer(kSystemError, SystemError(0b10010));
    // Units 0 and 2 report errors; slot 2 is an MS-Bus unit with one slice in error.
    Answer(kUnitError, 0b101u);
    Answer(kCommsType, SlotCommsType::MS_Bus_Module);
    // Slice map 0b10 selects slice address 1.
    Answer(kWarningSliceMap, 0b10u);
    // 17 gives slice records 1 and 16, 6 gives 2 and 4, and all come before the unit's own record.
    Slice(17, 6);

    ASSERT_EQ(Check(), ErrorCode::NoError);
    EXPECT_EQ(Describe(reported_),
              (Lines{
                  "type 12 system 18 axis 1 atype 2 slot 0 status 256 ecat slot 0 index 300 conf 4396 axis 1 in 16 "
                  "code 16 online 1",
                  "type 4 system 18 axis 3 atype 2 slot 0 status 2",
                  "type 2 system 18 unit 0 comms 42",  // once for its one off-line sub-device
                  "type 34 system 18 unit 2 comms 56 msbus slot 2 slice 1 status 1/0",
                  "type 34 system 18 unit 2 comms 56 msbus slot 2 slice 1 status 16/0",
                  "type 34 system 18 unit 2 comms 56 msbus slot 2 slice 1 status 0/2",
                  "type 34 system 18 unit 2 comms 56 msbus slot 2 slice 1 status 0/4",
                  "type 2 system 18 unit 2 comms 56",
                  "type 1 system 2",
                  "type 1 system 16",
              }));
    // Unit 0 was scanned once, for axis 1; AXIS_OFFSET is read for each unit.
    EXPECT_EQ(CallCount(kCommsType), 2u);
    ASSERT_EQ(CallCount(kSlotUInt32), 2u);
    EXPECT_EQ(Calls(kSlotUInt32)[0]->args[0].bytes, "AXIS_OFFSET");
    // The second on-line check addresses the second sub-device by its index, 301.
    EXPECT_EQ(Calls(kCheckOnline)[1]->args[1].bytes, Bytes(std::int32_t{301}));
}

TEST_F(ErrorCheckerTest, AxisWithoutMaskedStatusIsReportedWithoutItsUnit) {
    MotionErrors(1, {0b1});
    // 0x4 & 0x1 is 0: no slot is read, slot stays -1, no unit is scanned, and status 0 is
    // reported.
    AxisAnswers(AxisType::Stepper, 0x4, 0x1);
    ASSERT_EQ(Check(), ErrorCode::NoError);
    EXPECT_EQ(Describe(reported_), Lines{"type 4 system 0 axis 0 atype 1 slot -1 status 0"});
    EXPECT_EQ(CallCount(kSlotNumber), 0u);
    EXPECT_EQ(CallCount(kCommsType), 0u);
}

TEST_F(ErrorCheckerTest, NoMotionErrorsReadsNoAxis) {
    // The count is left unscripted and no word is read, so this answer goes unused.
    Answer(kMotionError, std::uint64_t{0b1});
    Answer(kSystemError, SystemError(0b1));
    ASSERT_EQ(Check(), ErrorCode::NoError);
    EXPECT_EQ(CallCount(kMotionError), 0u);
    EXPECT_EQ(CallCount(kAxisType), 0u);
    EXPECT_EQ(Describe(reported_), Lines{"type 1 system 1"});
}

TEST_F(ErrorCheckerTest, MotionErrorWordsAreReadUntilTheCountIsMet) {
    // Word 0 is empty; word 1 gives axis 64; word 2 gives 129 and 191 (128 + 1, 128 + 63),
    // reaching 3 of 2, so word 3 is never read.
    MotionErrors(2, {0, 0b1, std::uint64_t{1} << 63 | 0b10, 0b1});
    // One set of answers for each of the three axes found.
    AxisAnswers(AxisType::Servo, 0, 0);
    AxisAnswers(AxisType::Servo, 0, 0);
    AxisAnswers(AxisType::Servo, 0, 0);
    ASSERT_EQ(Check(), ErrorCode::NoError);
    // The whole word in which the count is met is reported.
    EXPECT_EQ(CallCount(kMotionError), 3u);
    EXPECT_EQ(Describe(reported_), (Lines{
                                       "type 4 system 0 axis 64 atype 2 slot -1 status 0",
                                       "type 4 system 0 axis 129 atype 2 slot -1 status 0",
                                       "type 4 system 0 axis 191 atype 2 slot -1 status 0",
                                   }));
}

TEST_F(ErrorCheckerTest, MotionErrorWordsStopAtTheWordThatMeetsTheCount) {
    struct Case {
        std::uint32_t count;
        std::vector<std::uint64_t> words;
        std::uint32_t words_read;
        Lines reported;
    };
    // Count 1 stops after the first word although the second has a bit; count 2 needs two words,
    // one axis each.
    const Case cases[] = {
        {1, {0b1, 0b1}, 1, {"type 4 system 0 axis 0 atype 2 slot -1 status 0"}},
        {2, {0b1, 0b1, 0b1},
         2,
         {"type 4 system 0 axis 0 atype 2 slot -1 status 0", "type 4 system 0 axis 64 atype 2 slot -1 status 0"}},
    };
    for (const Case& c : cases) {
        Simulated::Reset();
        reported_.clear();
        MotionErrors(c.count, c.words);
        // One type answer serves every axis; status and mask are not scripted and read back as 0,
        // as the expected slot -1 status 0 shows.
        Answer(kAxisType, AxisType::Servo, false);
        ASSERT_EQ(Check(), ErrorCode::NoError);
        EXPECT_EQ(CallCount(kMotionError), c.words_read) << c.count;
        EXPECT_EQ(Describe(reported_), c.reported) << c.count;
    }
}

TEST_F(ErrorCheckerTest, FatalAxisFailureLeavesTheRestOfItsWordUnscanned) {
    MotionErrors(2, {0b11});
    // A Timeout on axis 0's type ends the whole check at once: axis 1 in the same word is never
    // read and nothing is reported.
    Fail(kAxisType, ErrorCode::Timeout);
    EXPECT_EQ(Check(), ErrorCode::Timeout);
    EXPECT_EQ(CallCount(kAxisType), 1u);
    EXPECT_TRUE(reported_.empty());
}

TEST_F(ErrorCheckerTest, SystemErrorFailSkipsTheUnitScan) {
    // The unit scan asks for SYSTEM_ERROR once more; its Fail ends that scan
    // before UNIT_ERROR is read, and is swallowed.
    Fail(kSystemError, ErrorCode::Fail, false);
    Answer(kUnitError, 0b1u);
    ASSERT_EQ(Check(), ErrorCode::NoError);
    // Once for the system bits and once more in the unit scan.
    EXPECT_EQ(CallCount(kSystemError), 2u);
    EXPECT_EQ(CallCount(kUnitError), 0u);
    EXPECT_TRUE(reported_.empty());
}

TEST_F(ErrorCheckerTest, SubDevicesWithoutAxesAreNotAskedForDriveErrors) {
    // Neither the maker's own drive nor another vendor's is asked, so the
    // other vendor's does not end the scan of the network either.
    Answer(kUnitError, 0b1u);
    Answer(kCommsType, SlotCommsType::Ethercat_Module);
    SubDevices({{OwnEthercatVendorId, 0x1000, 0, {}}, {2, 1, 1, {}}, {2, 2, 2, {}}});
    // The one answer serves all three on-line checks.
    Answer(kCheckOnline, true, false);
    ASSERT_EQ(Check(), ErrorCode::NoError);
    // No drive code is read, not even from the maker's own drive, since it lists no axes.
    EXPECT_EQ(CallCount(kCoRead), 0u);
    EXPECT_EQ(CallCount(kCheckOnline), 3u);
    // The unit is reported once, because none of its sub-devices was.
    EXPECT_EQ(Describe(reported_), Lines{"type 2 system 0 unit 0 comms 42"});
}

TEST_F(ErrorCheckerTest, UnitWithTwoOfflineSubDevicesIsReportedTwice) {
    Answer(kUnitError, 0b10u);
    Answer(kCommsType, SlotCommsType::Ethercat_Module);
    // On-line checks are left unscripted; the two records show both sub-devices taken as off-line.
    SubDevices({{2, 1, 0, {}}, {2, 2, 1, {}}});
    ASSERT_EQ(Check(), ErrorCode::NoError);
    // One unit record per off-line sub-device, not one per unit.
    EXPECT_EQ(Describe(reported_), (Lines{"type 2 system 0 unit 1 comms 42", "type 2 system 0 unit 1 comms 42"}));
}

TEST_F(ErrorCheckerTest, DriveCodeZeroLeavesTheEthercatPartOut) {
    MotionErrors(1, {0b1});
    AxisAnswers(AxisType::Servo, 0x8, 0x8);
    Answer(kCommsType, SlotCommsType::Ethercat_Module);
    // Product 0x1001 lists axes 0 and 1 and is asked one code per axis, in list order.
    SubDevices({{OwnEthercatVendorId, 0x1001, 0, {0, 1}}});
    Answer(kCheckOnline, true);
    Answer(kCoRead, std::int64_t{0});
    Answer(kCoRead, std::int64_t{7});  // axis 1 has a code, axis 0 has 0
    ASSERT_EQ(Check(), ErrorCode::NoError);
    // Axis 0's code 0 drops the EtherCAT part from its record; axis 1 has code 7 but no motion
    // error bit, so no record.
    EXPECT_EQ(Describe(reported_), Lines{"type 4 system 0 axis 0 atype 2 slot 0 status 8"});
}

TEST_F(ErrorCheckerTest, DriveErrorRecordTakesEachFieldFromItsOwnSource) {
    // Axis 5 sits in slot 2 and is the second axis of a Servex5 drive, whose
    // second code (0x22) is therefore its own.
    MotionErrors(1, {0b100000});
    AxisAnswers(AxisType::Servo, 0x40, 0x40, 2);
    Answer(kCommsType, SlotCommsType::Ethercat_Module);
    // Index 3, listing axes 9 and 5: axis 5 is entry 1, so its profile and mode are 0x101 and
    // 0x201 and the second code, 0x22, is its own.
    SubDevices({{OwnEthercatVendorId, 0x1001, 3, {9, 5}}});
    Answer(kCheckOnline, true);
    Answer(kCoRead, std::int64_t{0x21});
    Answer(kCoRead, std::int64_t{0x22});
    ASSERT_EQ(Check(), ErrorCode::NoError);

    ASSERT_EQ(reported_.size(), 1u);
    const ErrorInfo& info = reported_[0];
    EXPECT_EQ(info.type, ErrorInfoType(static_cast<std::uint32_t>(ErrorInfoType::Axis) |
                                       static_cast<std::uint32_t>(ErrorInfoType::EthercatSubDevice)));
    EXPECT_EQ(info.axis_error.axis, 5);
    EXPECT_EQ(info.axis_error.type, AxisType::Servo);
    EXPECT_EQ(info.axis_error.slot, 2);
    EXPECT_EQ(static_cast<std::uint64_t>(info.axis_error.status), 0x40u);  // a packed field: read by value
    const EthercatSubDeviceErrorInfo& device = info.ethercat_sub_device_error;
    // The record's slot is the axis's slot, 2, not any field of the node info.
    EXPECT_EQ(device.slot, 2);
    EXPECT_EQ(device.vendor_id, OwnEthercatVendorId);
    EXPECT_EQ(device.product_code, 0x1001u);
    EXPECT_EQ(device.index, 3);
    EXPECT_EQ(device.alias_addr, 0x503u);
    EXPECT_EQ(device.conf_addr, 0x1003u);
    using Triple = std::tuple<std::int32_t, std::int32_t, std::int32_t>;
    EXPECT_EQ(Triple(device.axis.axis, device.axis.drive_profile, device.axis.drive_mode), Triple(5, 0x101, 0x201));
    using Span = std::pair<std::int32_t, std::int32_t>;
    const auto span = [](const EthercatSubDevice_IORange& range) { return Span(range.start, range.length); };
    EXPECT_EQ(span(device.digital_in), Span(16, 17));
    EXPECT_EQ(span(device.digital_out), Span(18, 19));
    EXPECT_EQ(span(device.analog_in), Span(20, 21));
    EXPECT_EQ(span(device.analog_out), Span(22, 23));
    EXPECT_EQ(span(device.stepper_out), Span(24, 25));
    EXPECT_EQ(device.error_code, 0x22);
    EXPECT_TRUE(device.is_online);

    // The sub-device is addressed by the unit's slot, its index and its
    // configured address, each where it belongs.
    ASSERT_EQ(CallCount(kCheckOnline), 1u);
    EXPECT_EQ(Calls(kCheckOnline)[0]->args[0].bytes, Bytes(std::int32_t{2}));
    EXPECT_EQ(Calls(kCheckOnline)[0]->args[1].bytes, Bytes(std::int32_t{3}));
    // Every drive-code read goes to slot 2 and conf 0x1003, never to the index or the alias.
    for (const auto& call : Calls(kCoRead)) {
        EXPECT_EQ(call->args[0].bytes, Bytes(std::int32_t{2}));
        EXPECT_EQ(call->args[1].bytes, Bytes(std::int32_t{0x1003}));
    }
}

TEST_F(ErrorCheckerTest, ForeignDriveEndsItsUnitsEthercatScanOnly) {
    Answer(kUnitError, 0b11u);
    Answer(kCommsType, SlotCommsType::Ethercat_Module);
    // Unit 0's first node is another vendor's drive with an axis: after its on-line check the
    // unit's EtherCAT scan ends, so the maker's drive after it is neither checked nor asked for
    // codes.
    SubDevices({{2, 1, 0, {0}}, {OwnEthercatVendorId, 0x1000, 1, {1}}});
    Answer(kCheckOnline, true);
    Answer(kCommsType, SlotCommsType::Ethercat_Module);
    // Unit 1 lists one node whose on-line check is not scripted, which leaves it off-line.
    SubDevices({{2, 2, 0, {}}});
    ASSERT_EQ(Check(), ErrorCode::NoError);
    EXPECT_EQ(CallCount(kCoRead), 0u);
    EXPECT_EQ(CallCount(kCheckOnline), 2u);  // one in each unit
    // Unit 0's sub-devices are not reported, so the unit itself is; unit 1
    // is reported for its off-line sub-device.
    EXPECT_EQ(Describe(reported_), (Lines{"type 2 system 0 unit 0 comms 42", "type 2 system 0 unit 1 comms 42"}));
}

TEST_F(ErrorCheckerTest, ToleratedFailuresAreSwallowed) {
    // Slot 0 answers NotSupported for its MS-Bus flags, axis 1 Fail for its
    // type; the rest is still reported and the result is 0.
    MotionErrors(2, {0b11});
    // Fail on axis 0's type skips only that axis, where a Timeout in the same place would end the
    // check.
    Fail(kAxisType, ErrorCode::Fail);
    // Axis 1 sits in slot 1, and the first comms answer below, Ethercat with one off-line node, is
    // read for that slot.
    AxisAnswers(AxisType::Servo, 0x1, 0x1, 1);
    Answer(kUnitError, 0b11u);
    Answer(kCommsType, SlotCommsType::Ethercat_Module);
    SubDevices({{2, 1, 0, {}}});
    // Unit 0 comes second and is MS-Bus; NotSupported for its flags is tolerated and the unit is
    // still reported.
    Answer(kCommsType, SlotCommsType::MS_Bus_Module);
    Fail(kMsBusErrorFlags, ErrorCode::NotSupported);
    ASSERT_EQ(Check(), ErrorCode::NoError);
    // Unit records come out in slot order after all axis records, although unit 1 was scanned
    // first.
    EXPECT_EQ(Describe(reported_), (Lines{
                                       "type 4 system 0 axis 1 atype 2 slot 1 status 1",
                                       "type 2 system 0 unit 0 comms 56",
                                       "type 2 system 0 unit 1 comms 42",
                                   }));
}

TEST_F(ErrorCheckerTest, OtherFailuresEndTheScanWithoutReports) {
    // Each script ends in a Timeout at a different read; the checker must return it and report
    // nothing.
    const std::function<void()> failures[] = {
        [] { Fail(kMotionErrorCount, ErrorCode::Timeout); },
        [] {
            MotionErrors(1, {});
            Fail(kMotionError, ErrorCode::Timeout);
        },
        [] {
            MotionErrors(1, {0b1});
            AxisAnswers(AxisType::Servo, 1, 1);
            Fail(kCommsType, ErrorCode::Timeout);
        },
        [] {
            Answer(kSystemError, SystemError(0b1));
            Answer(kUnitError, 0b1u);
            Answer(kCommsType, SlotCommsType::MS_Bus_Module);
            Answer(kWarningSliceMap, 0b1u);
            Fail(kSliceStatusEx, ErrorCode::Timeout);
        },
        [] {
            MotionErrors(1, {0b1});
            Answer(kAxisType, AxisType::Servo);
            Fail(kAxisStatus, ErrorCode::Timeout);
        },
        [] {
            Answer(kUnitError, 0b1u);
            Answer(kCommsType, SlotCommsType::Ethercat_Module);
            SubDevices({{2, 1, 0, {}}});
            Fail(kCheckOnline, ErrorCode::Timeout);
        },
        [] {
            MotionErrors(1, {0b1});
            Answer(kAxisType, AxisType::Servo);
            Answer(kAxisStatus, AxisStatus(1));
            Fail(kErrorMask, ErrorCode::Timeout);
        },
        [] {
            MotionErrors(1, {0b1});
            Answer(kAxisType, AxisType::Servo);
            Answer(kAxisStatus, AxisStatus(1));
            Answer(kErrorMask, AxisStatus(1));
            Fail(kSlotNumber, ErrorCode::Timeout);
        },
        [] { Fail(kSystemError, ErrorCode::Timeout); },
        [] { Fail(kUnitError, ErrorCode::Timeout); },
        [] {
            Answer(kUnitError, 0b1u);
            Answer(kCommsType, SlotCommsType::Ethercat_Module);
            Fail(kSlotUInt32, ErrorCode::Timeout);
        },
        [] {
            Answer(kUnitError, 0b1u);
            Answer(kCommsType, SlotCommsType::Ethercat_Module);
            Fail(kEnumSubDevices, ErrorCode::Timeout);
        },
        [] {
            Answer(kUnitError, 0b1u);
            Answer(kCommsType, SlotCommsType::Ethercat_Module);
            SubDevices({{OwnEthercatVendorId, 0x1000, 0, {0}}});
            Answer(kCheckOnline, true);
            Fail(kCoRead, ErrorCode::Timeout);
        },
        [] {
            Answer(kUnitError, 0b1u);
            Answer(kCommsType, SlotCommsType::MS_Bus_Module);
            Fail(kMsBusErrorFlags, ErrorCode::Timeout);
        },
        [] {
            Answer(kUnitError, 0b1u);
            Answer(kCommsType, SlotCommsType::MS_Bus_Module);
            Fail(kWarningSliceMap, ErrorCode::Timeout);
        },
        [] {
            Answer(kUnitError, 0b1u);
            Answer(kCommsType, SlotCommsType::MS_Bus_Module);
            Answer(kWarningSliceMap, 0b1u);
            Fail(kSliceStatus, ErrorCode::Timeout);
        },
    };
    for (const auto& script : failures) {
        Simulated::Reset();
        reported_.clear();
        // Something to report, had the scan gone on.
        Answer(kSystemError, SystemError(0b100), false);
        script();
        EXPECT_EQ(Check(), ErrorCode::Timeout);
        // Records found before the failure are dropped too: the handler is called only when the
        // whole scan succeeds.
        EXPECT_TRUE(reported_.empty());
    }
}

TEST_F(ErrorCheckerTest, MsBusUnitReachedThroughAnAxis) {
    // The unit's UNIT_ERROR bit is not set: only network error flags or a
    // slice in error put it in error, and a slice needs either of its
    // statuses for that.
    struct Case {
        MsBusErrorFlags flags;
        std::int32_t status;
        std::int32_t status_ex;
        Lines reported;
    };
    // Axis 0 in slot 3 with status 1 leads the checker to the MS-Bus unit in slot 3.
    const std::string axis = "type 4 system 0 axis 0 atype 2 slot 3 status 1";
    // Case 1: slice status 4 gives a slice record and then a plain unit record; case 2: TIMEOUT
    // flags (printed 8) alone give one unit record of type 18 that carries them; case 3: nothing
    // is in error, so only the axis is reported.
    const Case cases[] = {
        {MsBusErrorFlags::NONE, 4, 0,
         {axis, "type 34 system 0 unit 3 comms 56 msbus slot 3 slice 1 status 4/0", "type 2 system 0 unit 3 comms 56"}},
        {MsBusErrorFlags::TIMEOUT, 0, 0, {axis, "type 18 system 0 unit 3 comms 56 msbus flags 8"}},
        {MsBusErrorFlags::NONE, 0, 0, {axis}},
    };
    for (const Case& c : cases) {
        Simulated::Reset();
        reported_.clear();
        MotionErrors(1, {0b1});
        AxisAnswers(AxisType::Servo, 1, 1, 3);
        Answer(kCommsType, SlotCommsType::MS_Bus_Module);
        Answer(kMsBusErrorFlags, c.flags);
        // Slice map 0b10 names slice address 1 for both status reads.
        Answer(kWarningSliceMap, 0b10u);
        Slice(c.status, c.status_ex);
        ASSERT_EQ(Check(), ErrorCode::NoError);
        EXPECT_EQ(Describe(reported_), c.reported) << c.status << " " << static_cast<std::uint32_t>(c.flags);
        // The network is asked by its slot, the slice by slot and address.
        EXPECT_EQ(Calls(kMsBusErrorFlags)[0]->args[0].bytes, Bytes(std::int32_t{3}));
        for (const Operation op : {kSliceStatus, kSliceStatusEx}) {
            ASSERT_EQ(CallCount(op), 1u);
            EXPECT_EQ(Calls(op)[0]->args[0].bytes, Bytes(std::int32_t{3}));
            EXPECT_EQ(Calls(op)[0]->args[1].bytes, Bytes(std::uint32_t{1}));
        }
    }
}

TEST_F(ErrorCheckerTest, MaskSelectsTheReportedRecords) {
    MotionErrors(1, {0b1});
    AxisAnswers(AxisType::Servo, 0, 0);
    Answer(kSystemError, SystemError(0b11));
    // Only system records pass the mask: 0b11 yields values 1 and 2.
    ASSERT_EQ(Check(ErrorInfoType::System), ErrorCode::NoError);
    EXPECT_EQ(Describe(reported_), (Lines{"type 1 system 1", "type 1 system 2"}));
}

TEST_F(ErrorCheckerTest, MsBusErrorFlagsTravelWithTheUnitsRecords) {
    Answer(kUnitError, 0b1u);
    Answer(kCommsType, SlotCommsType::MS_Bus_Module);
    Answer(kMsBusErrorFlags, MsBusErrorFlags::TIMEOUT);
    // Map 0b1000 selects slice 3; status_ex 0x100 prints as 256.
    Answer(kWarningSliceMap, 0b1000u);
    Slice(0, 0x100);
    ASSERT_EQ(Check(), ErrorCode::NoError);
    // Network flags add the MS-Bus bit to each record of the unit: 50 = 32 + 16 + 2 for the slice,
    // 18 = 16 + 2 for the unit.
    EXPECT_EQ(Describe(reported_), (Lines{
                                       "type 50 system 0 unit 0 comms 56 msbus flags 8 msbus slot 0 slice 3 status 0/256",
                                       "type 18 system 0 unit 0 comms 56 msbus flags 8",
                                   }));
}

TEST_F(ErrorCheckerTest, HandlerFailures) {
    Answer(kSystemError, SystemError(0b11), false);
    IConnection* const none = nullptr;
    // A null connection is refused with InvalidContext.
    EXPECT_EQ(ErrorChecker(none, [](const ErrorInfo&) {}, ErrorInfoType::All), ErrorCode::InvalidContext);
    // Calling an empty std::function throws std::bad_function_call, and the checker lets it
    // through.
    EXPECT_THROW(ErrorChecker(connection_, ErrorInfoCallback(), ErrorInfoType::All), std::bad_function_call);
    int calls = 0;
    // Two system bits are set, but the handler's exception ends the check after its first call.
    EXPECT_THROW(ErrorChecker(
                     connection_,
                     [&calls](const ErrorInfo&) {
                         ++calls;
                         throw std::runtime_error("handler failed");
                     },
                     ErrorInfoType::All),
                 std::runtime_error);
    EXPECT_EQ(calls, 1);
}

// What a connection module answers is bounded before it is used.

TEST_F(ErrorCheckerTest, MotionErrorWordsThatNeverReachTheCountAreBounded) {
    // A count of 5 with only zero words: reading stops after kMotionErrorWordLimit words and the
    // system bit is still reported.
    Answer(kMotionErrorCount, 5u);
    Answer(kMotionError, std::uint64_t{0}, false);
    Answer(kSystemError, SystemError(0b1));
    ASSERT_EQ(Check(), ErrorCode::NoError);
    EXPECT_EQ(CallCount(kMotionError), kMotionErrorWordLimit);
    EXPECT_EQ(Describe(reported_), Lines{"type 1 system 1"});
}

TEST_F(ErrorCheckerTest, LastMotionErrorWordEndsTheAcceptedAxes) {
    // Axis 4095 (bit 63 of word 63) is the last one scanned; word 64, which
    // would name axis 4096, is not read. A drive listing both fills only
    // the record of 4095.
    std::vector<std::uint64_t> words(kMotionErrorWordLimit, 0);
    words.back() = std::uint64_t{1} << 63;
    words.push_back(0b1);
    MotionErrors(2, words);
    AxisAnswers(AxisType::Servo, 1, 1);
    Answer(kCommsType, SlotCommsType::Ethercat_Module);
    // The drive lists kErrorCheckAxisLimit, beyond the accepted axes, then 4095; the second code,
    // 0x22 = 34, goes to 4095.
    SubDevices({{OwnEthercatVendorId, 0x1001, 0, {kErrorCheckAxisLimit, kErrorCheckAxisLimit - 1}}});
    Answer(kCheckOnline, true);
    Answer(kCoRead, std::int64_t{0x21});
    Answer(kCoRead, std::int64_t{0x22});
    ASSERT_EQ(Check(), ErrorCode::NoError);
    EXPECT_EQ(CallCount(kMotionError), 64u);
    // Only one axis turns up in 64 words, so the count of 2 is never met, yet the scan ends there.
    EXPECT_EQ(CallCount(kAxisType), 1u);
    EXPECT_EQ(Describe(reported_), Lines{"type 12 system 0 axis 4095 atype 2 slot 0 status 1 ecat slot 0 index 0 conf "
                                         "4096 axis 4095 in 16 code 34 online 1"});
}

TEST_F(ErrorCheckerTest, SlotBelowTheLowestSlotHasNoUnit) {
    MotionErrors(2, {0b11});
    // Slot -17 lies below the lowest slot and skips the unit scan; -16 is accepted and its comms
    // type is read.
    AxisAnswers(AxisType::Servo, 1, 1, -17);
    AxisAnswers(AxisType::Servo, 1, 1, -16);
    ASSERT_EQ(Check(), ErrorCode::NoError);
    ASSERT_EQ(CallCount(kCommsType), 1u);
    EXPECT_EQ(Calls(kCommsType)[0]->args[0].bytes, Bytes(std::int32_t{-16}));
    EXPECT_EQ(Describe(reported_), (Lines{
                                       "type 4 system 0 axis 0 atype 2 slot -17 status 1",
                                       "type 4 system 0 axis 1 atype 2 slot -16 status 1",
                                   }));
}

TEST_F(ErrorCheckerTest, AxesListedBeyondTheNodesArrayOrTheAxisLimitAreIgnored) {
    // The first drive claims more axes than a node holds; past its 256
    // entries lie its I/O ranges, whose first value (16) must not be taken
    // for an axis. So axis 16 keeps the code that the second drive reports.
    // Axis numbers beyond the accepted axes get no record at all.
    MotionErrors(1, {std::uint64_t{1} << 16});
    AxisAnswers(AxisType::Servo, 1, 1);
    Answer(kCommsType, SlotCommsType::Ethercat_Module);
    // 256 entries fill the node's axis array, the axis_count of 100000 claims far more, and
    // listed[0] names an axis at the limit.
    std::vector<std::int32_t> listed(256, 0x7FFF'FFFF);
    listed[0] = kErrorCheckAxisLimit;
    // The second drive's conf is 0x1000 + 1 = 4097.
    SubDevices({{OwnEthercatVendorId, 0x1000, 0, listed, 100'000}, {OwnEthercatVendorId, 0x1000, 1, {16}}});
    // One answer serves every on-line check, and the next one every drive-code read.
    Answer(kCheckOnline, true, false);
    Answer(kCoRead, std::int64_t{0x10}, false);
    ASSERT_EQ(Check(), ErrorCode::NoError);
    EXPECT_EQ(Describe(reported_), Lines{"type 12 system 0 axis 16 atype 2 slot 0 status 1 ecat slot 0 index 1 conf "
                                         "4097 axis 16 in 16 code 16 online 1"});
}

}  // namespace
