#pragma once
#include <cstdint>

namespace Velto::PelluxApi::Shared {

// 64-bit error code: low 32 bits the code within its group, high bits the group.
enum class ErrorCode : std::uint64_t {
    NoError = 0,
    _ApiError = 0x1'0000'0000,
    Fail = 0x1'0000'0001,
    BadArgument = 0x1'0000'000C,
    BufferTooSmall = 0x1'0000'000E,
    OutOfRange = 0x1'0000'0017,
};

}  // namespace Velto::PelluxApi::Shared
