/*
 * Tests shared helpers: number parsing that reports error codes, errno mapping, packing strings
 * into one block of pointers followed by texts, key:value lookup in '|'-separated text,
 * case-insensitive comparisons and prefix checks, a command-prefix parser, firmware version
 * splitting and comparison, a flag test, leading trim and a timestamped stderr trace. Each test
 * feeds fixed inputs and checks the results. Where a call fails, the test seeds its out value
 * first so it can see whether the value was left alone or reset.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "shared/utilities.hpp"

using namespace Velto::PelluxApi::Shared;

namespace {

// The value is what the output holds after the call; 99 is the seed, so it means the call left the
// output untouched.
struct ParseCase {
    const char* text;
    std::uint32_t base;
    ErrorCode code;
    std::int32_t value;
};

}  // namespace

// Parsing stops at the first character that is not a digit ("12x" gives 12 with NoError). A
// leading '+' or space is rejected, and only bases 2 through 36 are accepted. Letters match in
// either case: "Zz" in base 36 is 35 * 36 + 35 = 1295. "2147483648" is one past the maximum and
// gives OutOfRange without writing.
TEST(Utilities, ParseInt32FollowsFromCharsRules) {
    const ParseCase cases[] = {
        {"-2147483648", 10, ErrorCode::NoError, std::numeric_limits<std::int32_t>::min()},
        {"2147483647", 10, ErrorCode::NoError, 2147483647},
        {"2147483648", 10, ErrorCode::OutOfRange, 99},
        {"-", 10, ErrorCode::BadArgument, 99},
        {"", 10, ErrorCode::BadArgument, 99},
        {"12x", 10, ErrorCode::NoError, 12},
        {"+1", 10, ErrorCode::BadArgument, 99},
        {" 1", 10, ErrorCode::BadArgument, 99},
        {"ff", 16, ErrorCode::NoError, 255},
        {"Zz", 36, ErrorCode::NoError, 35 * 36 + 35},
        {"10", 1, ErrorCode::BadArgument, 99},
        {"10", 37, ErrorCode::BadArgument, 99},
        {"10", 0, ErrorCode::BadArgument, 99},
    };
    for (const auto& c : cases) {
        std::int32_t out = 99;
        EXPECT_EQ(ParseInt32(c.text, c.text + std::strlen(c.text), &out, c.base), c.code) << c.text;
        EXPECT_EQ(out, c.value) << c.text;
    }
}

// Overflow wins over trailing junk: "99999999999999999999x" is OutOfRange, not a partial value.
// "g1" in base 16 has no leading digit, so it is BadArgument.
TEST(Utilities, ParseUnsignedReportsErrorCodes) {
    struct Case {
        std::string_view text;
        std::uint32_t radix;
        ErrorCode code;
        std::uint32_t value;
    };
    const Case cases[] = {
        {"4294967295", 10, ErrorCode::NoError, 4294967295u},
        {"4294967296", 10, ErrorCode::OutOfRange, 7},
        {"99999999999999999999x", 10, ErrorCode::OutOfRange, 7},
        {"aBc9", 16, ErrorCode::NoError, 0xABC9},
        {"12abc", 10, ErrorCode::NoError, 12},
        {"", 10, ErrorCode::BadArgument, 7},
        {"g1", 16, ErrorCode::BadArgument, 7},
        {"+1", 10, ErrorCode::BadArgument, 7},
        {" 1", 10, ErrorCode::BadArgument, 7},
    };
    for (const Case& c : cases) {
        std::uint32_t value = 7;
        EXPECT_EQ(ParseUnsigned(c.text.data(), c.text.data() + c.text.size(), &value, c.radix), c.code) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
    // The end bounds the digits even when more follow in memory.
    const char* digits = "12345";
    std::uint32_t value = 0;
    // Only the first two characters lie inside [digits, digits + 2), so the result is 12, not
    // 12345.
    EXPECT_EQ(ParseUnsigned(digits, digits + 2, &value, 10), ErrorCode::NoError);
    EXPECT_EQ(value, 12u);
}

// Any errno other than the three named ones, such as EIO, maps to Fail.
TEST(Utilities, ErrorCodeFromErrc) {
    EXPECT_EQ(ErrorCodeFromErrc(0), ErrorCode::NoError);
    EXPECT_EQ(ErrorCodeFromErrc(EINVAL), ErrorCode::BadArgument);
    EXPECT_EQ(ErrorCodeFromErrc(ERANGE), ErrorCode::OutOfRange);
    EXPECT_EQ(ErrorCodeFromErrc(EIO), ErrorCode::Fail);
}

// The block holds the pointer array first, then each text with its NUL. With 8-byte pointers that
// is 2 * 8 = 16, plus "ab\0" (3) and "c\0" (2), for 21 bytes. "ab" starts at offset 16 and "c" at
// 19.
TEST(Utilities, PackStringListLaysPointersThenTexts) {
    const std::string_view items[] = {"ab", "c"};
    ASSERT_EQ(PackedStringListSize(items, 2), 21u);
    // The 'x' fill makes any missing NUL or unwritten byte visible in the comparison.
    std::vector<char> block(21, 'x');
    PackStringList(items, 2, block.data());
    const char* pointers[2];
    std::memcpy(pointers, block.data(), sizeof(pointers));
    EXPECT_EQ(pointers[0], block.data() + 16);
    EXPECT_EQ(pointers[1], block.data() + 19);
    EXPECT_EQ(std::string(block.data() + 16, 5), std::string("ab\0c\0", 5));
    EXPECT_EQ(PackedStringListSize(nullptr, 2), 0u);
    EXPECT_EQ(PackedStringListSize(items, 0), 0u);
}

// The size is a 32-bit count, and 0 signals that the total would not fit. Two texts of 0x7FFF'FFFF
// bytes plus a third already overflow it.
TEST(Utilities, PackedStringListSizeRefusesOverflow) {
    // Views over one large region: no memory is touched by measuring.
    static const char big = 'x';
    const std::string_view items[] = {{&big, 0x7FFF'FFFF}, {&big, 0x7FFF'FFFF}, {&big, 3}};
    EXPECT_EQ(PackedStringListSize(items, 3), 0u);
    // 8 bytes of pointer, the text and its NUL: exactly the largest size, then one byte more.
    const std::string_view at_limit[] = {{&big, 0xFFFF'FFF6}};
    // 8 + 0xFFFF'FFF6 + 1 = 0xFFFF'FFFF, the largest representable size. One more byte of text
    // gives 0.
    EXPECT_EQ(PackedStringListSize(at_limit, 1), 0xFFFF'FFFFu);
    const std::string_view past_limit[] = {{&big, 0xFFFF'FFF7}};
    EXPECT_EQ(PackedStringListSize(past_limit, 1), 0u);
}

// The key must start the text or follow '|', and must be followed by ':'. The value then runs to
// the next '|' or the end. In "a|key:value|b" the value starts at 6 with length 5. "xkey" does not
// count, and a bare "key" without ':' is skipped, so "key|key:2" finds position 8.
TEST(Utilities, FindKeyValue) {
    std::size_t pos = 0;
    std::size_t len = 0;
    ASSERT_TRUE(FindKeyValue("a|key:value|b", "key", &pos, &len));
    EXPECT_EQ(pos, 6u);
    EXPECT_EQ(len, 5u);
    ASSERT_TRUE(FindKeyValue("xkey:1|key:2", "key", &pos, &len));
    EXPECT_EQ(std::string("xkey:1|key:2").substr(pos, len), "2");
    ASSERT_TRUE(FindKeyValue("key:1", "key", &pos, &len));
    EXPECT_EQ(pos, 4u);
    EXPECT_EQ(len, 1u);
    ASSERT_TRUE(FindKeyValue("key|key:2", "key", &pos, &len));
    EXPECT_EQ(pos, 8u);
    EXPECT_FALSE(FindKeyValue("key", "key", &pos, &len));
    // An empty key would make no progress; it is simply not found.
    EXPECT_FALSE(FindKeyValue("a:1|:2", "", &pos, &len));
}

TEST(Utilities, CaseInsensitiveComparisons) {
    const char storage[] = "AbcXYZ";
    // Only the first three characters of each view take part, so "AbcXYZ" and "aBCdef" compare
    // equal here.
    EXPECT_TRUE(EqualsIgnoreCase(std::string_view(storage, 3), std::string_view("aBCdef", 3)));
    EXPECT_TRUE(EqualsIgnoreCase(std::string("Abc"), "aBC"));
    EXPECT_FALSE(EqualsIgnoreCase(std::string("Abc"), std::string("aBCd")));
    EXPECT_TRUE(EqualsIgnoreCase('q', 'Q'));
    // Bytes above 0x7F must not reach toupper as negative values.
    EXPECT_TRUE(EqualsIgnoreCase(std::string_view("\xE9\xFF"), "\xE9\xFF"));
    EXPECT_FALSE(EqualsIgnoreCase(std::string_view("\xE9"), "\xC9x"));
    // IsPrefixIgnoreCase takes the prefix first. An empty prefix matches anything, and a prefix
    // longer than the text never does.
    EXPECT_TRUE(IsPrefixIgnoreCase("atype_", "ATYPE_s_12"));
    EXPECT_TRUE(IsPrefixIgnoreCase("", "x"));
    EXPECT_FALSE(IsPrefixIgnoreCase("ATYPE_", "AT"));
}

// The text comes first and the prefix second; the flag turns on case-insensitive matching, as the
// "atype_s_1" pair shows.
TEST(Utilities, StartsWith) {
    EXPECT_TRUE(StartsWith("ATYPE_s_12", "ATYPE_", false));
    EXPECT_FALSE(StartsWith("AT", "ATYPE_", false));
    EXPECT_TRUE(StartsWith("ATYPE_", "ATYPE_", false));  // the text is the prefix
    EXPECT_TRUE(StartsWith(std::string("atype_"), "ATYPE_", true));
    EXPECT_FALSE(StartsWith(std::string("atype_s_1"), "ATYPE_", false));
    EXPECT_TRUE(StartsWith(std::string_view("atype_s_1"), "ATYPE_", true));
    EXPECT_TRUE(StartsWith("anything", "", false));
}

// The literal "%[COMMAND " must be upper case and the number decimal digits only. A number too
// large for int32 fails. Spaces after ']' are skipped, and the rest ends at an embedded NUL
// ("a\0b" gives "a").
TEST(Utilities, ParseCommandPrefix) {
    struct Case {
        std::string text;
        bool ok;
        std::int32_t number;
        std::string rest;
    };
    const Case cases[] = {
        {"%[COMMAND 42]  PRINT", true, 42, "PRINT"},
        {"%[COMMAND 7]", false, 0, ""},
        {"%[COMMAND 7]X", true, 7, "X"},
        {"%[COMMAND 42]", true, 42, ""},
        {"%[COMMAND ]  PRINT", false, 0, ""},
        {"%[COMMAND 4a]  PRINT", false, 0, ""},
        {"%[COMMAND 90]x", true, 90, "x"},  // the highest and the lowest digit
        {"%[COMMAND 99999999999] x", false, 0, ""},
        {"%[command 42]  PRINT", false, 0, ""},
        {std::string("%[COMMAND 1] a\0b", 16), true, 1, "a"},
    };
    for (const auto& c : cases) {
        // Seeds that would show if a failed parse left them alone: on failure the number must be 0
        // and the rest a null view.
        std::int32_t number = -1;
        std::string_view rest = "unchanged";
        EXPECT_EQ(ParseCommandPrefix(c.text.data(), c.text.size(), &number, &rest), c.ok) << c.text;
        EXPECT_EQ(number, c.number) << c.text;
        EXPECT_EQ(std::string(rest), c.rest) << c.text;
        if (!c.ok) {
            EXPECT_EQ(rest.data(), nullptr);
        }
    }
}

// Versions arrive as doubles and are split into four parts. The result is true only for the newer
// numbering, which maps major 150 to 3 and major 50 to 2. Below 50, such as 49, the major is kept
// and the result is false. Comparison ranks 150.0123 below 3.0123.
TEST(Utilities, FirmwareVersions) {
    std::uint32_t p[4];
    EXPECT_FALSE(SplitFirmwareVersion(2.0286, &p[0], &p[1], &p[2], &p[3]));
    EXPECT_EQ((std::vector<std::uint32_t>{p[0], p[1], p[2], p[3]}), (std::vector<std::uint32_t>{2, 285, 999, 1000}));
    EXPECT_FALSE(SplitFirmwareVersion(2.0304, &p[0], &p[1], &p[2], &p[3]));
    EXPECT_EQ((std::vector<std::uint32_t>{p[0], p[1], p[2], p[3]}), (std::vector<std::uint32_t>{2, 304, 0, 0}));
    EXPECT_TRUE(SplitFirmwareVersion(150.0123, &p[0], &p[1], &p[2], &p[3]));
    EXPECT_EQ(p[0], 3u);
    EXPECT_EQ(p[1], 123u);
    // The newer numbering begins at major 50.
    EXPECT_TRUE(SplitFirmwareVersion(50.0123, &p[0], &p[1], &p[2], &p[3]));
    EXPECT_EQ(p[0], 2u);
    EXPECT_FALSE(SplitFirmwareVersion(49.0123, &p[0], &p[1], &p[2], &p[3]));
    EXPECT_EQ(p[0], 49u);

    EXPECT_EQ(CompareFirmwareVersions(2.5, 2.5), 0);
    EXPECT_EQ(CompareFirmwareVersions(150.0123, 3.0123), -1);
    EXPECT_EQ(CompareFirmwareVersions(3.0123, 150.0123), 1);
    EXPECT_EQ(CompareFirmwareVersions(2.0304, 2.0286), 1);

    // Versions that differ only in their fourth part.
    EXPECT_FALSE(SplitFirmwareVersion(2.030400102, &p[0], &p[1], &p[2], &p[3]));
    EXPECT_EQ((std::vector<std::uint32_t>{p[0], p[1], p[2], p[3]}), (std::vector<std::uint32_t>{2, 304, 1, 20}));
    EXPECT_FALSE(SplitFirmwareVersion(2.030400101, &p[0], &p[1], &p[2], &p[3]));
    EXPECT_EQ((std::vector<std::uint32_t>{p[0], p[1], p[2], p[3]}), (std::vector<std::uint32_t>{2, 304, 1, 10}));
    EXPECT_EQ(CompareFirmwareVersions(2.030400102, 2.030400101), 1);
    EXPECT_EQ(CompareFirmwareVersions(2.030400101, 2.030400102), -1);
}

TEST(Utilities, FirmwareVersionOutsideRangeGivesZeroParts) {
    // NaN, infinity, a negative value and a huge value each return false and overwrite all four
    // seeded 7s with 0.
    const double bad[] = {std::nan(""), std::numeric_limits<double>::infinity(), -1.5, 1e300};
    for (double version : bad) {
        std::uint32_t p[4] = {7, 7, 7, 7};
        EXPECT_FALSE(SplitFirmwareVersion(version, &p[0], &p[1], &p[2], &p[3])) << version;
        EXPECT_EQ((std::vector<std::uint32_t>{p[0], p[1], p[2], p[3]}), (std::vector<std::uint32_t>{0, 0, 0, 0}));
    }
}

// True only when every bit of the second argument is set in the first, so an empty mask always
// passes.
TEST(Utilities, HasFlagsWantsEveryBit) {
    EXPECT_TRUE(HasFlags(0b110, 0b010));
    EXPECT_TRUE(HasFlags(0b110, 0b110));
    EXPECT_FALSE(HasFlags(0b110, 0b011));
    EXPECT_TRUE(HasFlags(0, 0));
}

TEST(Utilities, TrimLeading) {
    EXPECT_EQ(TrimLeading("   ab ", ' '), "ab ");
    EXPECT_EQ(TrimLeading("ab", ' '), "ab");
    // Text made only of the trimmed character becomes empty.
    EXPECT_EQ(TrimLeading("   ", ' '), "");
}

TEST(Utilities, DebugTraceWritesOneStampedLine) {
    testing::internal::CaptureStderr();
    // The line is a 19-character "YYYY-MM-DD HH:MM:SS" stamp and a space (20 characters), the
    // formatted text, and a newline. An empty formatted text writes no line at all, so only one
    // line is captured.
    DebugTrace("value %d", 42);
    DebugTrace("%s", "");
    const std::string out = testing::internal::GetCapturedStderr();
    // "YYYY-MM-DD HH:MM:SS value 42\n"; the empty text writes nothing.
    ASSERT_EQ(out.size(), 20u + 8u + 1u) << out;
    EXPECT_EQ(out.substr(4, 1), "-");
    EXPECT_EQ(out.substr(20), "value 42\n");
}
