// Names and messages of error codes: two static tables and a cache of the
// texts of Windows error numbers.

#include "shared/error_codes.hpp"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <unordered_map>

#include "platform/platform.hpp"

namespace Velto::PelluxApi::Shared {

namespace {

#include "shared/error_tables.inc"

constexpr ErrorEntry kNoErrorRow{0, "NoError", "No error."};
constexpr ErrorEntry kUnknownErrorRow{0, "UnknownError", "Unknown error."};

constexpr std::uint64_t kSystemErrorBit = static_cast<std::uint64_t>(ErrorCode::SystemError);
constexpr std::uint64_t kControllerErrorBit = static_cast<std::uint64_t>(ErrorCode::ControllerError);
constexpr std::uint64_t kApiErrorBit = static_cast<std::uint64_t>(ErrorCode::ApiError);

// The owned texts of one Windows error number; `entry` views them. Entries
// live in the nodes of the cache, so they never move.
struct SystemErrorEntry {
    std::string name;
    std::string message;
    ErrorEntry entry{};
};

std::unordered_map<std::uint32_t, SystemErrorEntry>& SystemErrorCache() {
    static std::unordered_map<std::uint32_t, SystemErrorEntry> cache;
    return cache;
}

// Copies `text` into buffer[0..size) as a NUL-terminated string. A non-empty
// text is padded with NULs up to the capacity, an empty one gets a single NUL.
// Nothing is written unless the buffer has room for at least the terminator.
std::int32_t CopyTextToBuffer(std::string_view text, char* buffer, std::int32_t& size) {
    const std::int32_t capacity = size;
    const auto needed = static_cast<std::int32_t>(text.size() + 1);
    size = needed;
    if (buffer == nullptr || capacity <= 0) return -1;
    if (text.empty()) {
        buffer[0] = '\0';
        return needed;
    }
    const std::size_t copied = std::min(text.size(), static_cast<std::size_t>(capacity) - 1);
    std::memcpy(buffer, text.data(), copied);
    std::memset(buffer + copied, 0, static_cast<std::size_t>(capacity) - copied);
    return needed <= capacity ? needed : -1;
}

}  // namespace

static_assert(std::size(kControllerErrorRows) == kControllerErrorCount);

const ErrorEntry& GetSystemErrorEntry(std::uint32_t number) {
    if (number == 0) return kNoErrorRow;
    auto& cache = SystemErrorCache();
    if (auto found = cache.find(number); found != cache.end()) return found->second.entry;
    SystemErrorEntry& stored = cache[number];
    stored.name = "SysErr_" + std::to_string(number);
    stored.message = Platform::SystemErrorText(number);
    stored.entry = ErrorEntry{number, stored.name, stored.message};
    return stored.entry;
}

const std::string_view& GetSystemErrorStringRef(std::uint32_t number) {
    return GetSystemErrorEntry(number).message;
}

const ErrorEntry& FindErrorEntry(ErrorCode code) {
    const auto value = static_cast<std::uint64_t>(code);
    const auto low = static_cast<std::uint32_t>(value);
    // Group bits are read Windows first, then controller, then API; the
    // fatal bit plays no part.
    if (value & kSystemErrorBit) {
        if (code == ErrorCode::Sys_Unknown) return kUnknownErrorRow;
        return GetSystemErrorEntry(low);
    }
    if (value & kControllerErrorBit) {
        if (low == 0) return kNoErrorRow;
        if (low - 1 >= kControllerErrorCount) return kUnknownErrorRow;
        const ErrorEntry& row = kControllerErrorRows[low - 1];
        return row.name.empty() ? kUnknownErrorRow : row;
    }
    if (value & kApiErrorBit) {
        return low < std::size(kApiErrorRows) ? kApiErrorRows[low] : kUnknownErrorRow;
    }
    return value == 0 ? kNoErrorRow : kUnknownErrorRow;
}

const std::string_view& GetErrorNameRef(ErrorCode code) { return FindErrorEntry(code).name; }

const std::string_view& GetErrorStringRef(ErrorCode code) { return FindErrorEntry(code).message; }

std::string_view GetErrorName(ErrorCode code) { return GetErrorNameRef(code); }

std::string_view GetErrorString(ErrorCode code) { return GetErrorStringRef(code); }

std::int32_t GetErrorName(ErrorCode code, char* buffer, std::int32_t& size) {
    return CopyTextToBuffer(GetErrorNameRef(code), buffer, size);
}

std::int32_t GetErrorString(ErrorCode code, char* buffer, std::int32_t& size) {
    return CopyTextToBuffer(GetErrorStringRef(code), buffer, size);
}

}  // namespace Velto::PelluxApi::Shared
