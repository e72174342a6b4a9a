/*
 * Checks how ResX-shaped documents are parsed into resource stores and how those stores are looked
 * up. Test documents are built from a fixed header plus data rows. ParseResourceKey pulls a number
 * out of a row's key, each parser sorts rows by key scheme into the maps of its store, and
 * FindResourceString reads those maps back, giving an empty view where a category or key is
 * missing. The later tests load the real documents through LoadResxDocument and the stores'
 * Instance accessors.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "shared/resource_categories.hpp"
#include "shared/resource_stores.hpp"

using namespace Velto::PelluxApi::Shared;
namespace Category = Velto::PelluxApi::Shared::ResourceCategory;

namespace {

// A ResX-shaped document holding the given `data` rows.
std::string Document(std::string_view rows) {
    // The rows are wrapped in leading bytes, an XML declaration, a comment and a resheader, all
    // with CRLF line ends, so every parser must skip everything except the data rows.
    return "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<root>\r\n"
           "  <!-- comment -->\r\n"
           "  <resheader name=\"version\">\r\n    <value>2.0</value>\r\n  </resheader>\r\n" +
           std::string(rows) + "</root>\r\n";
}

// Builds one data row with key as its name attribute and text as its value; text goes in
// unescaped, so callers write entities such as &amp; themselves.
std::string Row(std::string_view key, std::string_view text) {
    return "  <data name=\"" + std::string(key) + "\" xml:space=\"preserve\">\r\n    <value>" + std::string(text) +
           "</value>\r\n  </data>\r\n";
}

}  // namespace

TEST(ResourceStores, ParseResourceKeyReadsTheNumberBetweenPrefixAndSuffix) {
    struct Case {
        const char* key;
        const char* prefix;
        const char* suffix;
        bool hex;
        bool found;
        std::uint32_t number;
    };
    // Traced: in StrAlarmNo_F004h_Name the prefix ends just before F004, the hex digits run up to
    // h, and _Name must follow somewhere after them. The key 100000000h has nine hex digits, more
    // than 32 bits, so it is refused. A hex flag reads 10 as 0x10, while a decimal flag stops at
    // the first non-digit, so 12ab gives 12.
    const Case cases[] = {
        {"StrAlarmNo_2110h_Name", "StrAlarmNo_", "", true, true, 0x2110},
        {"StrAlarmNo_F004h_Name", "StrAlarmNo_", "_Name", true, true, 0xF004},
        {"StrSysErr0xff00", "StrSysErr0x", "", true, true, 0xFF00},
        {"COMMSTYPE_42_Name", "COMMSTYPE_", "", false, true, 42},
        {"AXISSTATUS_07", "AXISSTATUS_", "", false, true, 7},
        {"StrAlarmNo_10_Name", "StrAlarmNo_", "_Name", true, true, 0x10},
        {"StrAlarmNo_12ab_Name", "StrAlarmNo_", "_Name", false, true, 12},  // bytes before the suffix ignored
        {"xxCOMMSTYPE_7", "COMMSTYPE_", "", false, true, 7},                // prefix found anywhere
        {"12_Name", "", "_Name", false, true, 12},                          // empty prefix: the start
        {"StrEcatVID_ffffffffh", "StrEcatVID_", "", true, true, 0xFFFFFFFF},
        {"StrEcatVID_100000000h", "StrEcatVID_", "", true, false, 0},  // more than 32 bits
        {"COMMSTYPE__Name", "COMMSTYPE_", "", false, false, 0},        // no digit
        {"COMMSTYPE_x1", "COMMSTYPE_", "", false, false, 0},
        {"COMMSTYPE_-1", "COMMSTYPE_", "", false, false, 0},
        {"COMMSTYPE_42", "COMMS_", "", false, false, 0},                   // no prefix
        {"StrAlarmNo_1_Description", "StrAlarmNo_", "_Name", true, false, 0},  // no suffix
        {"_NameStrAlarmNo_1", "StrAlarmNo_", "_Name", false, false, 0},    // suffix before the digits
        {"StrAlarmNo_1_Name", "StrAlarmNo_", "1_Name", false, false, 0},   // suffix right at the digits
    };
    for (const Case& c : cases) {
        // A sentinel start value lets the check below show that a failed parse leaves the output
        // untouched.
        std::uint32_t number = 0xDEAD;
        EXPECT_EQ(ParseResourceKey(c.key, c.prefix, c.suffix, &number, c.hex), c.found) << c.key;
        EXPECT_EQ(number, c.found ? c.number : 0xDEADu) << c.key;
    }
}

TEST(ResourceStores, FindResourceStringIsEmptyForMissingCategoryOrKey) {
    // Indexing with [] creates both the category entry and the number entry.
    CategoryTable<std::uint32_t> table;
    table[Category::SystemError_Title][1] = "one";
    EXPECT_EQ(FindResourceString(table, Category::SystemError_Title, 1), "one");
    // A missing key yields a view whose data pointer is null, which differs from a present empty
    // text.
    EXPECT_EQ(FindResourceString(table, Category::SystemError_Title, 2).data(), nullptr);
    // Category lookup is case-sensitive, so a lower-case t finds nothing.
    EXPECT_EQ(FindResourceString(table, "SystemError_title", 1).data(), nullptr);
    EXPECT_EQ(FindResourceString(table, Category::SystemError_Description, 1).data(), nullptr);
}

TEST(ResourceStores, AxisInfoRowsAreSortedByKeyScheme) {
    AxisInfoStore store;
    // Each AXISSTATUS_n row fills bit n of a 64-bit mask key. The Short map keeps the text after
    // the separator, so "(33) - VPU error" gives "VPU error", while the Description map keeps the
    // whole text. ROBOTSTATUS rows do the same with 32-bit masks, ATYPE_s and ATYPE_d rows give
    // axis type names and descriptions, and MTYPE rows give motion types.
    ASSERT_TRUE(ParseAxisInfo(Document(Row("AXISSTATUS_00", "L (0) - Speed limit active") +
                                       Row("AXISSTATUS_33", "(33) - VPU error") +
                                       Row("AXISSTATUS_64", "X (64) - wraps to bit 0") +
                                       Row("AXISSTATUS_05", "no separator") +
                                       Row("AXISSTATUS_06", ") -") +
                                       Row("AXISSTATUS_07", ") - ") +
                                       Row("ROBOTSTATUS_12", "M (12) - Collision detected") +
                                       Row("ROBOTSTATUS_40", "(40) - beyond 32 bits") +
                                       Row("ROBOTSTATUS_63", "(63) - beyond 32 bits too") +
                                       Row("ROBOTSTATUS_65", "(65) - wraps to bit 1") +
                                       Row("ATYPE_s_100", "P&amp;D Out (HD)") +
                                       Row("ATYPE_d_100", "Pulse and Direction output (High Density)") +
                                       Row("ATYPE_s_65540", "Step Enc") +  // code cut to 16 bits
                                       Row("ATYPE_x_7", "skipped") + Row("ATYPE_s_", "skipped") +
                                       Row("MTYPE_00", "Idle") + Row("MTYPE_52", "MOVEU") + Row("MTYPE_5", "MOVE") +
                                       Row("MTYPE_", "skipped") + Row("FormatUnknownSTATUS", "({0}) - Unknown") +
                                       Row("Unknown_ATYPE_s", "Unknown")),
                              store));
    // The Short and Description maps share the same bit-mask keys; 64 wraps to bit 0, so the later
    // row replaced the text of AXISSTATUS_00.
    const auto& axis_short = store.axis_status.at(Category::AxisStatus_Short);
    const auto& axis_description = store.axis_status.at(Category::AxisStatus_Description);
    EXPECT_EQ(axis_short.at(1), "wraps to bit 0");  // a later row replaces the text
    EXPECT_EQ(axis_description.at(1), "X (64) - wraps to bit 0");
    EXPECT_EQ(axis_short.at(std::uint64_t{1} << 33), "VPU error");
    // Without a separator, the short text is the whole text.
    EXPECT_EQ(axis_short.at(1 << 5), "no separator");
    EXPECT_EQ(axis_short.at(1 << 6), ") -");
    EXPECT_EQ(axis_short.at(1 << 7), "");  // nothing after the separator
    // Five distinct bits remain out of six rows, since 00 and 64 share bit 0.
    EXPECT_EQ(axis_short.size(), 5u);
    const auto& robot_short = store.robot_status.at(Category::RobotStatus_Short);
    EXPECT_EQ(robot_short.at(0x1000), "Collision detected");
    // Robot masks are 32 bits wide: 40 and 63 both end up at key 0, and 63 comes later so its text
    // stays; 65 wraps to bit 1, giving key 2.
    EXPECT_EQ(robot_short.at(0), "beyond 32 bits too");  // bits 40 and 63 have no place in 32 bits
    EXPECT_EQ(robot_short.at(2), "wraps to bit 1");
    // The keys are 0x1000, 0 and 2, so four rows yield three entries.
    EXPECT_EQ(robot_short.size(), 3u);
    EXPECT_EQ(store.robot_status.at(Category::RobotStatus_Description).at(0x1000), "M (12) - Collision detected");
    // The parser decodes the &amp; entity.
    EXPECT_EQ(store.axis_type.at(Category::AxisType_Name).at(100), "P&D Out (HD)");
    // 65540 keeps only its low 16 bits: 65540 - 65536 = 4.
    EXPECT_EQ(store.axis_type.at(Category::AxisType_Name).at(4), "Step Enc");
    // ATYPE_x_7 and ATYPE_s_ are skipped, leaving codes 100 and 4; only 100 has a d row.
    EXPECT_EQ(store.axis_type.at(Category::AxisType_Name).size(), 2u);
    EXPECT_EQ(store.axis_type.at(Category::AxisType_Description).size(), 1u);
    // MTYPE numbers are decimal of any width: 00, 52 and 5 give keys 0, 52 and 5, while the
    // digitless MTYPE_ and the Format and Unknown rows add nothing.
    EXPECT_EQ(store.motion_type.size(), 3u);
    EXPECT_EQ(store.motion_type.at(52), "MOVEU");
    EXPECT_EQ(store.motion_type.at(5), "MOVE");  // one digit
}

TEST(ResourceStores, ParsersSortTheOtherDocuments) {
    SystemErrorStore system;
    // The StrSysErr0x, StrSysErrDescr0x and StrSysErrRecovery0x prefixes fill Title, Description
    // and Resolution; the Group and Undefined rows add no title.
    ASSERT_TRUE(ParseSystemErrors(Document(Row("StrSysErr0x01", "Ram error") + Row("StrSysErrDescr0x100", "d") +
                                           Row("StrSysErrRecovery0x100", "r") + Row("StrSysErrGroup0xff", "x") +
                                           Row("StrSysErrUndefined", "x")),
                                  system));
    EXPECT_EQ(FindResourceString(system.texts, Category::SystemError_Title, 1), "Ram error");
    EXPECT_EQ(FindResourceString(system.texts, Category::SystemError_Description, 0x100), "d");
    EXPECT_EQ(FindResourceString(system.texts, Category::SystemError_Resolution, 0x100), "r");
    EXPECT_EQ(system.texts.at(Category::SystemError_Title).size(), 1u);

    ServexAlarmStore servex;
    // Servex keys are hex, and the suffixes _Name, _Description and _Correction_Measures choose
    // the category.
    ASSERT_TRUE(ParseServexAlarms(Document(Row("StrAlarmNo_10_Name", "Handshake Error") +
                                           Row("StrAlarmNo_10_Description", "d") +
                                           Row("StrAlarmNo_10_Correction_Measures", "c") +
                                           Row("StrAlarmNo_10", "no suffix")),
                                  servex));
    EXPECT_EQ(FindResourceString(servex.texts, Category::ServexError_Title, 0x10), "Handshake Error");
    // The key is 0x10, not decimal 10.
    EXPECT_EQ(FindResourceString(servex.texts, Category::ServexError_Title, 10).data(), nullptr);
    EXPECT_EQ(FindResourceString(servex.texts, Category::ServexError_Description, 0x10), "d");
    EXPECT_EQ(FindResourceString(servex.texts, Category::ServexError_Resolution, 0x10), "c");

    CommsStore comms;
    // COMMSTYPE keys are decimal; COMMSTYPE_x has no digit and is dropped.
    ASSERT_TRUE(ParseComms(Document(Row("COMMSTYPE_42_Name", "Ethercat module") + Row("COMMSTYPE_x", "x")), comms));
    EXPECT_EQ(comms.names.size(), 1u);
    EXPECT_EQ(FindResourceString(comms.names, 42), "Ethercat module");

    EthercatStandardAlarmStore alarms;
    // Standard alarm keys are hex ending in h, so 8611h gives 0x8611.
    ASSERT_TRUE(ParseEthercatStandardAlarms(Document(Row("StrAlarmNo_8611h_Name", "Following error")), alarms));
    EXPECT_EQ(FindResourceString(alarms.names, 0x8611), "Following error");
}

TEST(ResourceStores, EthercatIdRowsNameVendorsAndProducts) {
    EthercatIdStore store;
    // Vendor rows take one hex id ending in h; product rows take a vendor id and a product id and
    // file the product under its vendor. Hex digits are read in either case, so the second product
    // row has the same key and, coming later, wins; the repeated vendor row is replaced the same
    // way.
    ASSERT_TRUE(ParseEthercatId(Document(Row("StrEcatVID_00000002h", "Beckhoff") +
                                         Row("StrEcatVID_00000002h", "Beckhoff Automation GmbH") +
                                         Row("StrEcatVID_0000026ch", "Nanotec Electronic GmbH &amp; Co. KG") +
                                         Row("StrEcatPID_00000002h_044c2c52h", "EK1100") +
                                         Row("StrEcatPID_00000002h_044C2C52h", "EK1100 (later)") +
                                         Row("StrEcatPID_00000002h", "no product") +
                                         Row("StrEcatPID_00000002h_h", "no product digit") +
                                         Row("StrEcatPID_zzh_00000001h", "no vendor digit")),
                                store));
    EXPECT_EQ(store.vendors.size(), 2u);
    EXPECT_EQ(store.vendors.at(2), "Beckhoff Automation GmbH");
    EXPECT_EQ(store.vendors.at(0x26C), "Nanotec Electronic GmbH & Co. KG");
    // The three malformed product rows, lacking a product id, a product digit or a vendor digit,
    // add nothing, so vendor 2 holds the only product map.
    ASSERT_EQ(store.products.size(), 1u);
    EXPECT_EQ(store.products.at(2).size(), 1u);
    EXPECT_EQ(store.products.at(2).at(0x044C2C52), "EK1100 (later)");
}

TEST(ResourceStores, OnlyDataRowsOfTheRootCount) {
    CommsStore store;
    // Only lower-case data elements directly under the root that have a name attribute count, so
    // Data, the nameless row and the row nested in group are dropped; a row with no value child is
    // kept with an empty text.
    ASSERT_TRUE(ParseComms(Document("  <Data name=\"COMMSTYPE_1\"><value>case</value></Data>\r\n"
                                    "  <data name=\"COMMSTYPE_2\"><text>no value child</text></data>\r\n"
                                    "  <data><value>no name</value></data>\r\n"
                                    "  <group><data name=\"COMMSTYPE_3\"><value>nested</value></data></group>\r\n"),
                           store));
    ASSERT_EQ(store.names.size(), 1u);
    EXPECT_EQ(store.names.at(2), "");
}

TEST(ResourceStores, UnreadableOrMissingDocumentLeavesTheStoreAsItWas) {
    CommsStore store;
    store.names[1] = "kept";
    // An unterminated document and an empty string both fail to parse.
    EXPECT_FALSE(ParseComms("<?xml?><root><data name=\"COMMSTYPE_2\">", store));
    EXPECT_FALSE(ParseComms("", store));
    // Document names are matched exactly, so a lower-case name or one without .resx finds no
    // document.
    EXPECT_FALSE(LoadResxDocument("comms.resx", store, ParseComms));
    EXPECT_FALSE(LoadResxDocument("Comms", store, ParseComms));
    // Failed parses and loads leave the store's earlier entry in place.
    ASSERT_EQ(store.names.size(), 1u);
    EXPECT_EQ(store.names.at(1), "kept");

    // A document that reads replaces everything the store held.
    EXPECT_TRUE(LoadResxDocument("Comms.resx", store, ParseComms));
    // A successful load clears the store first, so the hand-added key 1 is gone.
    EXPECT_EQ(store.names.count(1), 0u);
    EXPECT_EQ(store.names.at(42), "Ethercat module");
}

TEST(ResourceStores, StoresLoadedFromTheResourceLibrary) {
    // Instance returns the same object on each call; the counts below pin the contents of the
    // documents it reads.
    const AxisInfoStore& axis = AxisInfoStore::Instance();
    EXPECT_EQ(&axis, &AxisInfoStore::Instance());
    EXPECT_EQ(axis.axis_status.at(Category::AxisStatus_Short).size(), 33u);
    EXPECT_EQ(axis.axis_status.at(Category::AxisStatus_Description).size(), 33u);
    EXPECT_EQ(axis.robot_status.at(Category::RobotStatus_Short).size(), 13u);
    EXPECT_EQ(axis.axis_type.at(Category::AxisType_Name).size(), 89u);
    EXPECT_EQ(axis.axis_type.at(Category::AxisType_Description).size(), 89u);
    EXPECT_EQ(axis.motion_type.size(), 51u);

    const SystemErrorStore& system = SystemErrorStore::Instance();
    EXPECT_EQ(system.texts.at(Category::SystemError_Title).size(), 20u);
    EXPECT_EQ(system.texts.at(Category::SystemError_Description).size(), 19u);
    EXPECT_EQ(system.texts.at(Category::SystemError_Resolution).size(), 19u);
    // Texts keep their line ends as they appear in the document.
    EXPECT_TRUE(FindResourceString(system.texts, Category::SystemError_Description, 0x100000).ends_with("\r\n"));

    EXPECT_EQ(CommsStore::Instance().names.size(), 24u);
    EXPECT_EQ(FindResourceString(EthercatIdStore::Instance().vendors, 0xB7), "ABB");
    EXPECT_EQ(FindResourceString(EthercatStandardAlarmStore::Instance().names, 0xF004), "Control");
    EXPECT_EQ(FindResourceString(ServexAlarmStore::Instance().texts, Category::ServexError_Title, 1),
              "Parameter Storage Error");

    const MsBusSliceTypeStore& slices = MsBusSliceTypeStore::Instance();
    EXPECT_EQ(slices.names.size(), 15u);
    EXPECT_EQ(slices.descriptions.at(15), "MS-Bus Analogue Output 4D Voltage");
    // No slice type has key 0.
    EXPECT_EQ(slices.names.count(0), 0u);
}
