#pragma once
// The 64-bit error code: low 32 bits the code within its group, high bits the
// group (ErrorCode::ApiError, SystemError for Windows error numbers,
// ControllerError) and the fatal flag. Every known code has a name and a
// message; Windows error numbers get theirs from the system, once.

#include <cstdint>
#include <string_view>

#include "shared/enums.hpp"

namespace Velto::PelluxApi::Shared {

// One row of the error tables. `code` is the code within its group; the
// texts are NUL-terminated in storage and live as long as the process.
struct ErrorEntry {
    std::uint32_t code;
    std::string_view name;
    std::string_view message;
};

// Rows of the controller error table (codes 1..285).
inline constexpr std::uint32_t kControllerErrorCount = 285;

// `group` holds the group and fatal bits; `code` fills the low word.
constexpr ErrorCode MakeErrorCode(ErrorCode group, std::uint32_t code) noexcept {
    return static_cast<ErrorCode>(static_cast<std::uint64_t>(group) | code);
}

// Never fails: unknown codes give the "UnknownError" row, 0 the "NoError" row.
const ErrorEntry& FindErrorEntry(ErrorCode code);
const std::string_view& GetErrorNameRef(ErrorCode code);
const std::string_view& GetErrorStringRef(ErrorCode code);
std::string_view GetErrorName(ErrorCode code);
std::string_view GetErrorString(ErrorCode code);

// Copy the name or message into buffer[0..size). On entry `size` is the
// capacity; on return the capacity the whole text needs (length + 1).
// Return that size when the text fitted, -1 when the buffer is missing or too
// small (then it holds the text cut short, NUL-terminated, if it has room).
std::int32_t GetErrorName(ErrorCode code, char* buffer, std::int32_t& size);
std::int32_t GetErrorString(ErrorCode code, char* buffer, std::int32_t& size);

// The entry of a Windows error number: name "SysErr_<n>", the system's text
// (empty when it has none). Built on first use and kept; callers hold the GIL.
const ErrorEntry& GetSystemErrorEntry(std::uint32_t number);
const std::string_view& GetSystemErrorStringRef(std::uint32_t number);

}  // namespace Velto::PelluxApi::Shared
