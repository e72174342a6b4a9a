// The buffer forms of the error-record fields, which Python cannot reach.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "shared/error_info_text.hpp"

using namespace Velto::PelluxApi::Shared;

namespace {

// Axis -12 is negative so the sign's handling shows in AXIS, and Servo gives ATYPE_STR a
// five-character text.
ErrorInfo AxisRecord() {
    ErrorInfo info;
    info.type = ErrorInfoType::Axis;
    info.axis_error.axis = -12;
    info.axis_error.type = AxisType::Servo;
    info.axis_error.status = AxisStatus::LOOKAHEAD_OVERRIDE;
    return info;
}

// Bits 0, 1 and 2 give 'Ram error', 'Battery error' and 'Invalid module', joined by '|' in bit
// order.
ErrorInfo SystemRecord(std::uint32_t bits) {
    ErrorInfo info;
    info.type = ErrorInfoType::System;
    info.system_error.system_error = static_cast<SystemError>(bits);
    return info;
}

struct BufferCase {
    ErrorInfo info;
    const char* name;
    std::size_t size;
    std::int32_t count;   // returned
    std::string written;  // the buffer's first `size` characters afterwards ('.' untouched)
};

TEST(ErrorAttributeByName, WritesFieldsIntoBoundedBuffers) {
    const std::string message = "Speed limit active";
    // Counts exclude a terminator and none is written. SYSTEM_ERROR_STR for 0b101 is 9 + 1 + 14 =
    // 24 characters, so with 30 bytes the last six stay '.'. With 10 bytes the text stops at the
    // capacity and the count equals it. Unknown or lowercase names give -1 and leave the buffer
    // alone, as does a field whose group flag is unset.
    const BufferCase cases[] = {
        {AxisRecord(), "AXIS", 3, 3, "-12"},
        // The sign fits, the digits do not: only the sign, and the buffer counts as full.
        {AxisRecord(), "AXIS", 2, 2, "-."},
        {AxisRecord(), "AXIS", 0, 0, ""},
        {AxisRecord(), "AXISSTATUS", 0, 0, ""},
        {AxisRecord(), "ATYPE_STR", 3, 3, "Ser"},
        {AxisRecord(), "ERROR_MSG", 5, 5, "Speed"},
        {AxisRecord(), "MSBUS_ERROR_FLAGS", 4, -1, "...."},  // its group's flag is not set
        {AxisRecord(), "axis", 4, -1, "...."},
        {SystemRecord(0b101), "SYSTEM_ERROR_STR", 30, 24, "Ram error|Invalid module......"},
        {SystemRecord(0b101), "SYSTEM_ERROR_STR", 10, 10, "Ram error|"},
        {SystemRecord(0b101), "SYSTEM_ERROR_STR", 12, 12, "Ram error|In"},
        {SystemRecord(0), "SYSTEM_ERROR_STR", 4, 0, "...."},
    };
    for (const BufferCase& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " size " + std::to_string(c.size));
        ErrorAttributeByName values(&c.info, message);
        // One spare '.' beyond the capacity lets the last check catch any write past it.
        std::string buffer(c.size + 1, '.');
        EXPECT_EQ(values.WriteValueToBuffer(buffer.data(), c.size, c.name), c.count);
        EXPECT_EQ(buffer.substr(0, c.size), c.written);
        EXPECT_EQ(buffer.back(), '.');
    }
}

TEST(ErrorAttributeByName, MeasuresWithoutABuffer) {
    struct Case {
        ErrorInfo info;
        const char* name;
        std::int32_t length;
    };
    // With a null buffer and size 0 the full length is returned; SYSTEM_ERROR for 0b101 is the
    // number 5, one character.
    const Case cases[] = {
        {AxisRecord(), "AXIS", 3},
        {AxisRecord(), "ATYPE_STR", 5},
        {AxisRecord(), "ERROR_MSG", 7},
        {AxisRecord(), "NOPE", -1},
        {SystemRecord(0b1), "SYSTEM_ERROR_STR", 9},    // "Ram error", no separator
        {SystemRecord(0b101), "SYSTEM_ERROR_STR", 24},
        {SystemRecord(0b111), "SYSTEM_ERROR_STR", 38},  // "Ram error|Battery error|Invalid module"
        {SystemRecord(0b101), "SYSTEM_ERROR", 1},
    };
    for (const Case& c : cases) {
        ErrorAttributeByName values(&c.info, "message");
        EXPECT_EQ(values.WriteValueToBuffer(nullptr, 0, c.name), c.length) << c.name;
    }
    const ErrorInfo info = AxisRecord();
    // An empty message counts as none, so ERROR_MSG then reports -1 instead of 0.
    ErrorAttributeByName without_message(&info, "");
    EXPECT_EQ(without_message.WriteValueToBuffer(nullptr, 0, "ERROR_MSG"), -1);
}

TEST(GetErrorInfoString, TextTypeOutsideTheEnumerationGivesNoText) {
    ErrorInfo ethercat;
    ethercat.type = ErrorInfoType::EthercatSubDevice;
    ethercat.ethercat_sub_device_error.error_code = 1;
    // Title gives text for each record type here, while the type values 3 and 0xFFFFFFFF give an
    // empty string.
    for (const ErrorInfo& info : {SystemRecord(1), AxisRecord(), ethercat}) {
        SCOPED_TRACE(static_cast<int>(info.type));
        EXPECT_FALSE(GetErrorInfoString(info, ErrorInfoStringType::Title).empty());
        for (const std::uint32_t type : {3u, 0xFFFFFFFFu}) {
            EXPECT_TRUE(GetErrorInfoString(info, static_cast<ErrorInfoStringType>(type)).empty()) << type;
        }
    }
}

TEST(GetErrorInfoStringExToBuffer, FollowsTheFormattersBufferConventions) {
    const ErrorInfo info = AxisRecord();
    char buffer[64];
    std::uint32_t length = sizeof buffer;
    // No message is passed, yet ERROR_MSG resolves to 'Speed limit active'. The 18 + 4 + 3
    // characters make the 25 reported, without the terminator.
    ASSERT_EQ(GetErrorInfoStringExToBuffer(info, ErrorInfoStringType::Title, "{ERROR_MSG} on {AXIS}", buffer, &length),
              ErrorCode::NoError);
    EXPECT_STREQ(buffer, "Speed limit active on -12");
    EXPECT_EQ(length, 25u);

    length = 4;
    // When the buffer is too small, the required length comes back with the terminator counted,
    // giving 26.
    EXPECT_EQ(GetErrorInfoStringExToBuffer(info, ErrorInfoStringType::Title, "{ERROR_MSG} on {AXIS}", buffer, &length),
              ErrorCode::BufferTooSmall);
    EXPECT_EQ(length, 26u);

    length = sizeof buffer;
    // A null template is a bad argument, while an empty one is reported as Fail.
    EXPECT_EQ(GetErrorInfoStringExToBuffer(info, ErrorInfoStringType::Title, nullptr, buffer, &length),
              ErrorCode::BadArgument);
    EXPECT_EQ(GetErrorInfoStringExToBuffer(info, ErrorInfoStringType::Title, "", buffer, &length), ErrorCode::Fail);
}

}  // namespace
