// The drive models: which CoE objects each reads, what becomes of the values,
// and under which category its codes are named.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "scripted_connection.hpp"
#include "shared/ethercat_drive.hpp"

using namespace ScriptedConnectionTest;

namespace {

// The scripted operation whose answers each case queues and whose recorded calls it checks.
constexpr Operation kCoRead = Op("Ethercat_CoRead_IntValue");

using Values = std::vector<std::uint32_t>;

// The fixture supplies connection_ and the scripted answers that the drive's reads receive.
class EthercatDriveTest : public ScriptedConnection {};

struct ReadCase {
    const char* name;
    std::uint32_t product_code;
    std::vector<std::int64_t> read;                        // the values the CoE reads answer
    std::vector<std::pair<std::uint16_t, std::uint8_t>> objects;  // index:subindex read, in order
    Values errors;
};

TEST_F(EthercatDriveTest, ModelsReadTheirObjectsAndKeepNonZeroCodes) {
    // Servex4 (0x1000) and Servex3 (0x1002) read 0x3681:1, other products read the CiA 402 object
    // 0x603F:0, and Servex5 (0x1001) reads one object per axis. A zero value yields no code, and
    // so does a value with only bits above 31 set, so only the low 32 bits count. Servex5 keeps
    // both values, zero included, once either is non-zero.
    const ReadCase cases[] = {
        {"Servex4", 0x1000, {0x10}, {{0x3681, 1}}, {0x10}},
        {"Servex3", 0x1002, {0x2110}, {{0x3681, 1}}, {0x2110}},
        {"other product: CiA 402 error code", 0x1003, {0x2310}, {{0x603F, 0}}, {0x2310}},
        {"no error", 0x1003, {0}, {{0x603F, 0}}, {}},
        {"only bits above 31 set", 0x1000, {0x1'0000'0000}, {{0x3681, 1}}, {}},
        {"Servex5, second axis in error", 0x1001, {0, 7}, {{0x3838, 0}, {0x4038, 0}}, {0, 7}},
        {"Servex5, first axis in error", 0x1001, {9, 0}, {{0x3838, 0}, {0x4038, 0}}, {9, 0}},
        {"Servex5, no error", 0x1001, {0, 0}, {{0x3838, 0}, {0x4038, 0}}, {}},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        Simulated::Reset();
        for (const std::int64_t value : c.read) Answer(kCoRead, value);
        // The third and fourth constructor values are sent as the first two arguments of every
        // read.
        EthercatDrive drive(OwnEthercatVendorId, c.product_code, 3, 0x1001);
        // The 42 proves that ReadErrors replaces the list rather than appending to it.
        Values errors{42};
        EXPECT_EQ(drive.ReadErrors(connection_, errors), ErrorCode::NoError);
        EXPECT_EQ(errors, c.errors);

        const auto calls = Calls(kCoRead);
        ASSERT_EQ(calls.size(), c.objects.size());
        for (std::size_t i = 0; i < calls.size(); ++i) {
            const auto& args = calls[i]->args;
            EXPECT_EQ(args[0].bytes, Bytes(std::int32_t{3}));
            EXPECT_EQ(args[1].bytes, Bytes(std::int32_t{0x1001}));
            EXPECT_EQ(args[2].bytes, Bytes(c.objects[i].first));
            EXPECT_EQ(args[3].bytes, Bytes(c.objects[i].second));
            // Every read asks for an unsigned 16-bit object.
            EXPECT_EQ(args[4].bytes, Bytes(Co_ObjectType::Unsigned16));
        }
    }
}

TEST_F(EthercatDriveTest, FailedReadIsReturnedWithNoCodes) {
    // A failing read ends the reading with its own code, whichever object it
    // is; Servex5 drops the first value when the second read fails.
    struct Case {
        std::uint32_t product_code;
        std::vector<std::int64_t> read_before;  // the reads that succeed first
        std::uint32_t reads;
    };
    const Case cases[] = {
        {0x1000, {}, 1},
        {0x1001, {}, 1},
        {0x1001, {5}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.product_code << " after " << c.read_before.size());
        Simulated::Reset();
        for (const std::int64_t value : c.read_before) Answer(kCoRead, value);
        Fail(kCoRead, ErrorCode::SocketRead);
        // This answer must never be read: CallCount stops at the failing read.
        Answer(kCoRead, std::int64_t{7});
        EthercatDrive drive(OwnEthercatVendorId, c.product_code, 0, 0);
        Values errors{42};
        EXPECT_EQ(drive.ReadErrors(connection_, errors), ErrorCode::SocketRead);
        EXPECT_TRUE(errors.empty());
        EXPECT_EQ(CallCount(kCoRead), c.reads);
    }
}

TEST_F(EthercatDriveTest, ForeignSubDeviceHasNoModel) {
    EthercatDrive drive(0, 0x1000, 0, 0);
    Values errors{42};
    EXPECT_EQ(drive.ReadErrors(connection_, errors), ErrorCode::NotSupported);
    // Unlike a failed read, an unknown vendor leaves the list untouched and issues no read.
    EXPECT_EQ(errors, Values{42});
    EXPECT_EQ(CallCount(kCoRead), 0u);
    EXPECT_EQ(drive.GetErrorText(0x10), "");
    // slot stays -1 without a model.
    EXPECT_EQ(drive.slot, -1);
}

TEST(EthercatDrive, CodesAreNamedByTheModelsCategory) {
    struct Case {
        std::uint32_t product_code;
        std::uint32_t code;
        std::string_view text;
    };
    // Servex4 and Servex5 share one table, and Servex3 and other products share another. A code
    // from one table therefore has no text under the other.
    const Case cases[] = {
        {0x1000, 0x10, "Handshake Error"},  // Servex alarms are keyed by their hexadecimal number
        {0x1001, 0x10, "Handshake Error"},
        {0x1000, 0x2110, ""},
        {0x1002, 0x2110, "Short circuit/earth leakage (input)"},
        {0x1003, 0x2110, "Short circuit/earth leakage (input)"},
        {0x1002, 0x10, ""},
    };
    for (const Case& c : cases) {
        EthercatDrive drive(OwnEthercatVendorId, c.product_code, 0, 0);
        EXPECT_EQ(drive.GetErrorText(c.code), c.text) << std::hex << c.product_code << " " << c.code;
    }
}

}  // namespace
