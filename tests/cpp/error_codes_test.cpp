/*
 * Tests the error-code layer: a 64-bit code holds a group in its upper bits and a number in its
 * low 32 bits, and FindErrorEntry maps any code to a row with a name and a message. System numbers
 * get rows built on demand that keep their address. The buffer forms copy a row's text into caller
 * storage and report the needed size back through the size argument.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "shared/error_codes.hpp"

using namespace Velto::PelluxApi::Shared;

namespace {

ErrorCode Code(std::uint64_t value) { return static_cast<ErrorCode>(value); }

// Reads the byte just past the view's end, to check that names and messages can be handed out as C
// strings.
bool NulTerminated(std::string_view text) { return text.data()[text.size()] == '\0'; }

}  // namespace

TEST(ErrorCodes, MakeErrorCodeCombinesGroupAndCode) {
    // 126 is 0x7E, which fills the low 32 bits under the group's upper bits.
    EXPECT_EQ(MakeErrorCode(ErrorCode::SystemError, 126), Code(0x2'0000'007E));
    EXPECT_EQ(MakeErrorCode(Code(0x81'0000'0000), 4), ErrorCode::InvalidContext);
}

TEST(ErrorCodes, RowsCarryTheCodeWithinTheirGroup) {
    struct Case {
        std::uint64_t value;
        std::uint32_t code;
        const char* name;
    };
    // The 0x80 bit of the group byte does not change the row found. A controller number without a
    // name, such as 0x114, falls back to UnknownError with code 0.
    const Case cases[] = {
        {0x81'0000'0004, 4, "InvalidContext"},
        {0x1'0000'0004, 4, "InvalidContext"},
        {0x4'0000'011C, 0x11C, "ControllerError_FAIL_TO_WRITE_AXIS_PARAM"},
        {0x4'0000'0000, 0, "NoError"},
        {0x4'0000'0001, 1, "ControllerError_COMMAND_NOT_RECOGNISED"},
        {0x4'0000'0114, 0, "UnknownError"},  // a controller number without a name
        // Each table's last row, and one past it: the unknown row, with no
        // read beyond the table (the sanitizer run would show one).
        {0x4'0000'011D, 0x11D, "ControllerError_INVALID_FIRMWARE_VERSION"},
        {0x4'0000'011E, 0, "UnknownError"},
        {0x1'0000'0019, 0x19, "Project"},
        {0x1'0000'001A, 0, "UnknownError"},
        {0x81'0000'001A, 0, "UnknownError"},
        {0x1'0000'0020, 0, "UnknownError"},
        {0x7'0000'0000, 0, "NoError"},  // the Windows group wins, and 0 is no error
        {0xFFFF'FFFF'FFFF'FFFF, 0xFFFF'FFFF, "SysErr_4294967295"},
    };
    for (const Case& c : cases) {
        const ErrorEntry& entry = FindErrorEntry(Code(c.value));
        EXPECT_EQ(entry.code, c.code) << std::hex << c.value;
        EXPECT_EQ(entry.name, c.name) << std::hex << c.value;
        EXPECT_TRUE(NulTerminated(entry.name) && NulTerminated(entry.message)) << std::hex << c.value;
        // Equal addresses show that the Ref accessors return the row's own fields, not copies.
        EXPECT_EQ(&GetErrorNameRef(Code(c.value)), &entry.name);
        EXPECT_EQ(&GetErrorStringRef(Code(c.value)), &entry.message);
    }
}

TEST(ErrorCodes, SystemEntriesAreBuiltOnceAndKept) {
    const ErrorEntry& first = GetSystemErrorEntry(5);
    EXPECT_EQ(first.code, 5u);
    EXPECT_EQ(first.name, "SysErr_5");
    EXPECT_EQ(first.message, "Access is denied.");
    // Many later entries must not move the first one.
    for (std::uint32_t number = 1000; number < 1200; ++number) GetSystemErrorEntry(number);
    // Rows are cached by number and do not move, and FindErrorEntry on group 0x2 reaches the same
    // cache.
    EXPECT_EQ(&GetSystemErrorEntry(5), &first);
    EXPECT_EQ(&FindErrorEntry(Code(0x2'0000'0005)), &first);
    EXPECT_EQ(&GetSystemErrorStringRef(5), &first.message);
    EXPECT_EQ(first.name, "SysErr_5");
    EXPECT_TRUE(NulTerminated(first.name) && NulTerminated(first.message));
    EXPECT_EQ(GetSystemErrorEntry(0).name, "NoError");
}

TEST(ErrorCodes, BufferFormCopiesTheName) {
    char buffer[8];
    std::int32_t size = sizeof buffer;
    EXPECT_EQ(GetErrorName(ErrorCode::NoError, buffer, size), 8);
    EXPECT_STREQ(buffer, "NoError");
    size = 7;
    // One byte short gives -1 and sets size to the needed 8, yet the buffer still holds six
    // characters and a terminator.
    EXPECT_EQ(GetErrorName(ErrorCode::NoError, buffer, size), -1);
    EXPECT_EQ(size, 8);
    EXPECT_STREQ(buffer, "NoErro");
}

TEST(ErrorCodes, BufferFormsNeverWritePastTheCapacity) {
    struct Case {
        ErrorCode code;
        std::int32_t capacity;
        bool null_buffer;
        std::int32_t result;
        std::int32_t size;
        const char* written;  // null: the buffer stays untouched
    };
    const ErrorCode no_text = Code(0x2'DEAD'BEEF);  // a Windows number without text
    // NoError's message needs 10 bytes, and with 9 it is cut to eight characters. A null buffer,
    // or a capacity of zero or below, leaves the storage as it is while size still reports 10.
    const Case cases[] = {
        {ErrorCode::NoError, 10, false, 10, 10, "No error."},
        {ErrorCode::NoError, 9, false, -1, 10, "No error"},
        {ErrorCode::NoError, 1, false, -1, 10, ""},
        {ErrorCode::NoError, 10, true, -1, 10, nullptr},
        {ErrorCode::NoError, 0, false, -1, 10, nullptr},
        {ErrorCode::NoError, -5, false, -1, 10, nullptr},
        {no_text, 4, false, 1, 1, ""},
        {no_text, 0, false, -1, 1, nullptr},
        {no_text, 4, true, -1, 1, nullptr},
    };
    for (const Case& c : cases) {
        char storage[32];
        std::memset(storage, '#', sizeof storage);
        char* buffer = c.null_buffer ? nullptr : storage;
        std::int32_t size = c.capacity;
        EXPECT_EQ(GetErrorString(c.code, buffer, size), c.result) << c.capacity;
        EXPECT_EQ(size, c.size);
        std::size_t touched = 0;
        if (c.written) {
            EXPECT_STREQ(storage, c.written);
            // An empty result may touch only its terminator, while any other may fill the whole
            // capacity because shorter text is padded.
            touched = std::string_view(c.written).empty() ? 1 : c.capacity;
        }
        for (std::size_t i = touched; i < sizeof storage; ++i) ASSERT_EQ(storage[i], '#') << c.capacity << " at " << i;
    }
}

TEST(ErrorCodes, BufferFormsPadANonEmptyTextWithNuls) {
    char buffer[24];
    std::memset(buffer, '#', sizeof buffer);
    std::int32_t size = 20;
    EXPECT_EQ(GetErrorString(ErrorCode::InvalidContext, buffer, size), 17);
    EXPECT_EQ(size, 17);
    EXPECT_STREQ(buffer, "Invalid context.");
    // 'Invalid context.' needs 17 bytes, so bytes 16 to 19 up to the capacity are NUL and byte 20
    // stays '#'.
    for (int i = 16; i < 20; ++i) EXPECT_EQ(buffer[i], '\0');
    EXPECT_EQ(buffer[20], '#');
}
