/*
 * Tests a formatter that expands "{name}" fields through a value lookup, drops "[...]" groups
 * whose fields cannot be resolved, and honours backslash escapes. A fake lookup records every name
 * it is asked for, so tests can check both the output and which names reached the lookup. One
 * table of cases runs through the string form and the buffer form to show they agree. Further
 * tests pin buffer sizes and error codes, NUL handling, argument checks and formats with 200,000
 * brackets.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "shared/template_formatter.hpp"

using namespace Velto::PelluxApi::Shared;

namespace {

// Knows X = "1", LONG = "abcdef", AB]C = "v", NONE = "" and the empty name = "E".
class FakeValues : public IValueByName {
public:
    // With a null buffer this only measures and returns the value's full length. Otherwise it
    // copies at most size bytes, adds no NUL and returns the count copied, so "LONG" with size 3
    // writes "abc" and returns 3. Unknown names give -1.
    std::int32_t WriteValueToBuffer(char* buffer, std::size_t size, std::string_view name) override {
        const auto value = Find(name);
        if (!value) return -1;
        if (buffer == nullptr) return static_cast<std::int32_t>(value->size());
        const std::size_t count = std::min(size, value->size());
        std::memcpy(buffer, value->data(), count);
        return static_cast<std::int32_t>(count);
    }
    // "NONE" counts as known even though it writes nothing, which is why "a[b{NONE}]c" keeps its
    // group.
    bool WriteValueToStream(std::stringstream& stream, std::string_view name) override {
        const auto value = Find(name);
        if (value) stream << *value;
        return value != nullptr;
    }

    // Every name passed to either write method, in call order, including unknown ones.
    std::vector<std::string> asked;

private:
    // The name is recorded before the lookup, so failed lookups show up in asked as well.
    const std::string* Find(std::string_view name) {
        asked.emplace_back(name);
        const auto found = values_.find(name);
        return found == values_.end() ? nullptr : &found->second;
    }

    // The transparent std::less<> lets find take a string_view directly. The entries "AB]C" and ""
    // show that a field's name runs to the '}' and may be empty.
    std::map<std::string, std::string, std::less<>> values_{{"X", "1"}, {"LONG", "abcdef"}, {"AB]C", "v"}, {"NONE", ""}, {"", "E"}};
};

struct StringCase {
    const char* format;
    const char* expected;
};

// "a{U}b" giving "a" shows that an unknown field outside any group stops the output there. An
// unclosed '[' stays as text ("a[b"), and a trailing lone backslash is dropped ("x\\"). In
// "[{AB]C}" the field reads up to '}' and gives "v", while the group still closes at the ']', so
// "C}" follows as text. A failed inner group removes the group around it unless that group later
// resolves a field of its own: compare "[x[{U}]]y" with "[x[{U}]{X}]y".
const StringCase kStringCases[] = {
    {"a{X}b", "a1b"},
    {"a{U}b", "a"},
    {"{X", ""},
    {"a[b{X}c]d", "ab1cd"},
    {"a[b{U}c]d", "ad"},
    {"a[b]c", "abc"},
    {"[x[{U}]]y", "y"},
    {"[x[{U}]{X}]y", "x1y"},
    {"[x[{X}]]y", "x1y"},
    {"[{X}]tail", "1tail"},
    {"\\[\\]\\{\\}\\\\", "[]{}\\"},
    {"a[b\\]c]", "abc]"},
    {"a[b", "a[b"},
    {"a[b{U}", "a"},
    {"a[b[c", "a[b[c"},
    {"[{AB]C}", "vC}"},
    {"]}x", "]}x"},
    {"{}", "E"},
    {"a[b{NONE}]c", "abc"},  // an empty value resolves
    {"{NONE}x", "x"},
    {"x\\", "x"},
    {"", ""},
};

}  // namespace

TEST(TemplateFormatter, ExpandsFieldsGroupsAndEscapes) {
    for (const StringCase& c : kStringCases) {
        FakeValues values;
        EXPECT_EQ(TemplateFormatter::FormatToString(c.format, values), c.expected) << c.format;
    }
}

// The empty format is skipped because the buffer form returns Fail for it. On success, length
// comes back as the text's length without the NUL.
TEST(TemplateFormatter, BufferFormAgreesWithStringForm) {
    for (const StringCase& c : kStringCases) {
        if (*c.format == '\0') continue;
        FakeValues values;
        char buffer[64];
        std::uint32_t length = sizeof buffer;
        EXPECT_EQ(TemplateFormatter::FormatToBuffer(buffer, &length, c.format, &values), ErrorCode::NoError);
        EXPECT_EQ(std::string(buffer), c.expected) << c.format;
        EXPECT_EQ(length, std::strlen(c.expected));
    }
}

// Braces pass their contents on raw: neither the backslash nor the '[' inside "{a\\b[c}" is
// interpreted.
TEST(TemplateFormatter, FieldNameIsPassedAsWritten) {
    FakeValues values;
    TemplateFormatter::FormatToString("{} {a\\b[c}", values);
    EXPECT_EQ(values.asked, (std::vector<std::string>{"", "a\\b[c"}));
}

TEST(TemplateFormatter, NulEndsAnOpenField) {
    struct Case {
        std::string_view format;
        std::string expected;
        std::vector<std::string> asked;
    };
    // A NUL inside an open field ends the format as if the field never closed, so X is never
    // looked up. A NUL outside a field is copied as text, and the field after it is still
    // resolved.
    const Case cases[] = {
        {std::string_view("a{X\0}b", 6), "a", {}},
        {std::string_view("x[{X\0}]y", 8), "xy", {}},
        {std::string_view("a\0{X}", 5), std::string("a\0" "1", 3), {"X"}},
    };
    for (const Case& c : cases) {
        FakeValues values;
        EXPECT_EQ(TemplateFormatter::FormatToString(c.format, values), c.expected);
        EXPECT_EQ(values.asked, c.asked);
    }
}

// On BufferTooSmall, length reports the bytes needed including the NUL ("abc" needs 4); on NoError
// it reports the text length without it. Text inside a dropped group still counts toward the size
// needed, so "[abc{U}]" needs 4 bytes to succeed. In "a{LONG}" with capacity 4, "a" takes slot 0,
// the value's first bytes "abc" fill slots 1 to 3, and the closing NUL replaces the 'c', leaving
// "aab".
TEST(TemplateFormatter, BufferResultsAndSizes) {
    struct Case {
        const char* format;
        std::uint32_t capacity;
        ErrorCode code;
        std::uint32_t length;
        const char* text;  // the buffer up to its first NUL
    };
    const Case cases[] = {
        {"[abc{U}]", 1, ErrorCode::BufferTooSmall, 4, ""},
        {"[abc{U}]", 4, ErrorCode::NoError, 0, ""},
        {"abc", 0, ErrorCode::BufferTooSmall, 4, "####"},
        {"abc", 3, ErrorCode::BufferTooSmall, 4, "ab"},
        {"abc", 4, ErrorCode::NoError, 3, "abc"},
        {"a{LONG}", 4, ErrorCode::BufferTooSmall, 8, "aab"},
        {"[abc{U}]x", 3, ErrorCode::BufferTooSmall, 4, "xb"},  // "x" fits, but the buffer was full for a while
        // The refused "d" ends the group before its unknown field: the group stays, and so does its text.
        {"[abcd{U}]x", 3, ErrorCode::BufferTooSmall, 5, "ab"},
        // A value fills the buffer, then the group fails: what was written stays in front of the NUL.
        {"a[{LONG}{U}]", 4, ErrorCode::BufferTooSmall, 8, "aab"},
        {"a[b{NONE}]c", 2, ErrorCode::BufferTooSmall, 4, "a"},
        {"", 1, ErrorCode::Fail, 0, ""},
        {"", 0, ErrorCode::BufferTooSmall, 1, "####"},
    };
    for (const Case& c : cases) {
        FakeValues values;
        // The four guard bytes past the capacity must still read "####" after the call.
        std::string buffer(c.capacity + 4, '#');  // the tail guards against writing past the capacity
        std::uint32_t length = c.capacity;
        EXPECT_EQ(TemplateFormatter::FormatToBuffer(buffer.data(), &length, c.format, &values), c.code) << c.format;
        EXPECT_EQ(length, c.length) << c.format;
        EXPECT_EQ(std::string(buffer.c_str()), c.text) << c.format;
        EXPECT_EQ(buffer.substr(c.capacity), "####") << c.format;
    }
}

// With a null buffer, length returns the size including the NUL: "a{X}b" expands to "a1b", which
// needs 4. The value 99 passed in is ignored.
TEST(TemplateFormatter, NullBufferMeasures) {
    FakeValues values;
    std::uint32_t length = 99;
    EXPECT_EQ(TemplateFormatter::FormatToBuffer(nullptr, &length, "a{X}b", &values), ErrorCode::NoError);
    EXPECT_EQ(length, 4u);
    EXPECT_EQ(TemplateFormatter::FormatToBuffer(nullptr, &length, "a[b{NONE}]c", &values), ErrorCode::NoError);
    EXPECT_EQ(length, 4u);
    EXPECT_EQ(TemplateFormatter::FormatToBuffer(nullptr, &length, "", &values), ErrorCode::Fail);
    EXPECT_EQ(length, 1u);
    // Output of a removed group counts: a buffer of this size holds the whole expansion.
    EXPECT_EQ(TemplateFormatter::FormatToBuffer(nullptr, &length, "[abc{U}]", &values), ErrorCode::NoError);
    EXPECT_EQ(length, 4u);
}

// Each missing pointer gives BadArgument and leaves length and the buffer as they were.
TEST(TemplateFormatter, RejectsMissingArguments) {
    FakeValues values;
    char buffer[4] = "xy";
    std::uint32_t length = 4;
    EXPECT_EQ(TemplateFormatter::FormatToBuffer(buffer, &length, nullptr, &values), ErrorCode::BadArgument);
    EXPECT_EQ(length, 4u);
    EXPECT_STREQ(buffer, "xy");
    EXPECT_EQ(TemplateFormatter::FormatToBuffer(buffer, nullptr, "a", &values), ErrorCode::BadArgument);
    EXPECT_EQ(TemplateFormatter::FormatToBuffer(buffer, &length, "a", nullptr), ErrorCode::BadArgument);
}

TEST(TemplateFormatter, ManyAndDeeplyNestedBrackets) {
    constexpr std::size_t kCount = 200'000;
    const std::string opens(kCount, '[');
    const std::string closes(kCount, ']');
    struct Case {
        std::string format;
        std::string expected;
    };
    std::string no_brace_groups;
    // Each "[{]" opens a group and a field. The field never finds a '}', so nothing is produced.
    for (std::size_t i = 0; i < kCount; ++i) no_brace_groups += "[{]";
    const Case cases[] = {
        {opens, opens},                       // every '[' unmatched, each group inside the last
        {opens + "{X}", opens + "1"},
        {opens + "{U}", ""},                  // the innermost group fails, so every group is empty
        {opens + "{X}" + closes, "1"},
        {opens + "x{U}" + closes + "y", "y"},
        {closes, closes},
        {no_brace_groups, ""},                // each field searches for a '}' that never comes
        {std::string(kCount, '{'), ""},
    };
    for (const Case& c : cases) {
        FakeValues values;
        EXPECT_EQ(TemplateFormatter::FormatToString(c.format, values), c.expected);
    }

    FakeValues values;
    char buffer[16];
    std::uint32_t length = sizeof buffer;
    // All 200,000 unmatched '[' are literal text, so the size needed is kCount plus the NUL. The
    // 16-byte buffer receives 15 of them and a terminator.
    EXPECT_EQ(TemplateFormatter::FormatToBuffer(buffer, &length, opens.c_str(), &values), ErrorCode::BufferTooSmall);
    EXPECT_EQ(length, kCount + 1);
    EXPECT_EQ(std::string(buffer), std::string(15, '['));
}
