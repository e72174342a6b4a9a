/*
 * Stateless helpers used across the module: integer parsing through std::from_chars with its
 * std::errc result mapped to ErrorCode, a packed pointer-plus-text list layout, lookup in
 * "key:value|key:value" text, case-insensitive comparisons, recognition of a "%[COMMAND n]"
 * prefix, splitting and ordering of floating-point firmware versions, and a time-stamped debug
 * trace. No function keeps state between calls, so they may be called in any order.
 */
#include "shared/utilities.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <system_error>
#include <limits>
#include <vector>

#include "platform/platform.hpp"

namespace Velto::PelluxApi::Shared {

namespace {

// The cast through unsigned char is needed because std::toupper is undefined for negative values
// other than EOF, which a plain char holding a byte above 0x7F can have.
char Upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

constexpr char kCommandPrefix[] = "%[COMMAND ";
// 10: the literal's characters without its terminating NUL.
constexpr std::size_t kCommandPrefixLength = sizeof(kCommandPrefix) - 1;

// std::from_chars writes the value only on success.
template <class Integer>
ErrorCode ParseInteger(const char* first, const char* last, Integer* out, std::uint32_t base) {
    // The base is checked here because std::from_chars requires a base in 2..36 as a precondition
    // rather than reporting it.
    if (base < 2 || base > 36) return ErrorCode::BadArgument;
    // A successful conversion has ec == std::errc{}, which converts to 0 and so maps to NoError.
    return ErrorCodeFromErrc(static_cast<int>(std::from_chars(first, last, *out, static_cast<int>(base)).ec));
}

}  // namespace

ErrorCode ErrorCodeFromErrc(int condition) {
    if (condition == 0) return ErrorCode::NoError;
    if (condition == static_cast<int>(std::errc::invalid_argument)) return ErrorCode::BadArgument;
    if (condition == static_cast<int>(std::errc::result_out_of_range)) return ErrorCode::OutOfRange;
    return ErrorCode::Fail;
}

ErrorCode ParseInt32(const char* first, const char* last, std::int32_t* out, std::uint32_t base) {
    return ParseInteger(first, last, out, base);
}

ErrorCode ParseUnsigned(const char* begin, const char* end, std::uint32_t* value, std::uint32_t radix) {
    return ParseInteger(begin, end, value, radix);
}

std::uint32_t PackedStringListSize(const std::string_view* items, std::uint32_t count) {
    if (!items || count == 0) return 0;
    // The total is kept in 64 bits so the 32-bit limit check below catches a sum that would
    // otherwise wrap. Example: {"ab", "c"} gives 16 + 3 + 2 = 21. A null list or a count of 0 also
    // gives 0, so 0 alone does not tell the caller why.
    std::uint64_t total = 8ull * count;
    for (std::uint32_t i = 0; i < count; ++i) {
        total += static_cast<std::uint64_t>(items[i].size()) + 1;
        if (total > std::numeric_limits<std::uint32_t>::max()) return 0;
    }
    return static_cast<std::uint32_t>(total);
}

// `out` must hold PackedStringListSize bytes. For {"ab", "c"} the slots at 0 and 8 receive the
// addresses of "ab\0" at offset 16 and "c\0" at offset 19. Each address is stored with memcpy, so
// `out` needs no pointer alignment.
void PackStringList(const std::string_view* items, std::uint32_t count, char* out) {
    if (!out || !items || count == 0) return;
    char* text = out + 8ull * count;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::memcpy(out + 8ull * i, &text, sizeof(char*));
        std::memcpy(text, items[i].data(), items[i].size());
        text += items[i].size();
        *text++ = '\0';
    }
}

// A hit counts only when it starts the text or follows '|' and is directly followed by ':'.
// Example: key "b" in "ab:1|b:2" skips the hit at 1 (preceded by 'a'), accepts the one at 5, and
// reports position 7 with length 1. The outputs are written only when the result is true.
bool FindKeyValue(const char* text, const char* key, std::size_t* value_pos, std::size_t* value_len) {
    if (!text || !key || *key == '\0') return false;
    const std::string_view haystack(text);
    const std::string_view needle(key);
    for (std::size_t hit = haystack.find(needle); hit != std::string_view::npos;
         hit = haystack.find(needle, hit + 1)) {
        const std::size_t colon = hit + needle.size();
        if ((hit == 0 || haystack[hit - 1] == '|') && colon < haystack.size() && haystack[colon] == ':') {
            const std::size_t start = colon + 1;
            const std::size_t end = haystack.find('|', start);
            *value_pos = start;
            *value_len = (end == std::string_view::npos ? haystack.size() : end) - start;
            return true;
        }
    }
    return false;
}

bool EqualsIgnoreCase(char a, char b) { return Upper(a) == Upper(b); }

// Differing lengths are rejected before any character is compared.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (Upper(a[i]) != Upper(b[i])) return false;
    }
    return true;
}

bool EqualsIgnoreCase(const std::string& a, const std::string& b) {
    return EqualsIgnoreCase(std::string_view(a), std::string_view(b));
}

bool EqualsIgnoreCase(const std::string& a, const char* b) {
    return EqualsIgnoreCase(std::string_view(a), std::string_view(b));
}

bool EqualsIgnoreCase(std::string_view a, const char* b) { return EqualsIgnoreCase(a, std::string_view(b)); }

// Arguments are in the order prefix, text. An empty prefix matches any text. The NUL check on
// `text` stops the comparison at the end of a shorter text.
bool IsPrefixIgnoreCase(const char* prefix, const char* text) {
    for (std::size_t i = 0; prefix[i] != '\0'; ++i) {
        if (text[i] == '\0' || Upper(text[i]) != Upper(prefix[i])) return false;
    }
    return true;
}

bool StartsWith(std::string_view text, const char* prefix, bool ignore_case) {
    const std::string_view head(prefix);
    if (text.size() < head.size()) return false;
    const std::string_view start = text.substr(0, head.size());
    return ignore_case ? EqualsIgnoreCase(start, head) : start == head;
}

bool StartsWith(const std::string& text, const char* prefix, bool ignore_case) {
    return StartsWith(std::string_view(text), prefix, ignore_case);
}

bool StartsWith(const char* text, const char* prefix, bool ignore_case) {
    return StartsWith(std::string_view(text), prefix, ignore_case);
}

// Both outputs are reset first, so a false result leaves 0 and an empty view. Example: "%[COMMAND
// 42]  run" gives 42 and "run".
bool ParseCommandPrefix(const char* text, std::size_t length, std::int32_t* number, std::string_view* rest) {
    *number = 0;
    *rest = {};
    // The text must be longer than 12 characters. This also guarantees that strncmp has the 10
    // prefix characters to read.
    if (length <= 12 || std::strncmp(text, kCommandPrefix, kCommandPrefixLength) != 0) return false;
    const char* digits = text + kCommandPrefixLength;
    const char* end = text + length;
    const char* bracket = std::find(digits, end, ']');
    if (bracket == end) return false;
    // Only decimal digits are allowed before ']', which rules out a sign. An empty run passes this
    // loop but is then rejected by ParseInt32 with BadArgument, as is an out-of-range value.
    for (const char* p = digits; p != bracket; ++p) {
        if (*p < '0' || *p > '9') return false;
    }
    std::int32_t value = 0;
    if (ParseInt32(digits, bracket, &value, 10) != ErrorCode::NoError) return false;
    const char* start = bracket + 1;
    while (start != end && std::isspace(static_cast<unsigned char>(*start))) ++start;
    // The rest ends at the first NUL inside `length`, if there is one.
    const char* stop = std::find(start, end, '\0');
    *number = value;
    *rest = std::string_view(start, static_cast<std::size_t>(stop - start));
    return true;
}

bool SplitFirmwareVersion(double version, std::uint32_t* major, std::uint32_t* minor, std::uint32_t* third,
                          std::uint32_t* fourth) {
    *major = *minor = *third = *fourth = 0;
    // The upper bound keeps the whole part inside std::uint32_t. Example: 100.5 gives the parts
    // 100, 5000, 0 and 0, and then major 3.
    if (!std::isfinite(version) || version < 0.0 || version >= 4294967296.0) return false;
    double whole = 0.0;
    const double f1 = std::modf(version, &whole);
    *major = static_cast<std::uint32_t>(whole);
    // The first four fractional digits form the minor part and the next three the third part, both
    // truncated. Only the fourth part is rounded.
    const double f2 = std::modf(f1 * 10000.0, &whole);
    *minor = static_cast<std::uint32_t>(whole);
    const double f3 = std::modf(f2 * 1000.0, &whole);
    *third = static_cast<std::uint32_t>(whole);
    *fourth = static_cast<std::uint32_t>(f3 * 1000.0 + 0.5);
    // A major below 50 returns false with all four parts already filled in. Only a rejected input
    // leaves every part at 0.
    if (*major < 50) return false;
    *major = *major / 100 + 2;
    return true;
}

std::int32_t CompareFirmwareVersions(double a, double b) {
    std::uint32_t pa[4];
    std::uint32_t pb[4];
    const bool newer_a = SplitFirmwareVersion(a, &pa[0], &pa[1], &pa[2], &pa[3]);
    const bool newer_b = SplitFirmwareVersion(b, &pb[0], &pb[1], &pb[2], &pb[3]);
    auto compare = [](std::uint32_t x, std::uint32_t y) { return x < y ? -1 : (x > y ? 1 : 0); };
    for (int i = 0; i < 2; ++i) {
        if (const int c = compare(pa[i], pb[i])) return c;
    }
    if (newer_a != newer_b) return newer_a ? -1 : 1;
    for (int i = 2; i < 4; ++i) {
        if (const int c = compare(pa[i], pb[i])) return c;
    }
    return 0;
}

std::string_view TrimLeading(std::string_view text, char c) {
    const std::size_t first = text.find_first_not_of(c);
    // When every character equals `c`, the result is an empty view positioned at the end of
    // `text`.
    return first == std::string_view::npos ? text.substr(text.size()) : text.substr(first);
}

void DebugTrace(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    // A va_list may be traversed only once, so the length is measured with a copy and `args` is
    // kept for the real write.
    std::va_list measure;
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length <= 0) {
        va_end(args);
        return;
    }
    // The 22 extra bytes hold the 20-character "YYYY-MM-DD HH:MM:SS " stamp plus the '\n' and NUL
    // added below.
    std::vector<char> line(static_cast<std::size_t>(length) + 22);
    std::tm local{};
    std::size_t stamp = 0;
    if (Platform::LocalTime(std::time(nullptr), &local)) {
        // strftime returns 0 when the stamp does not fit in 21 bytes, and the line then carries no
        // stamp. The stamp's NUL is overwritten by the message.
        stamp = std::strftime(line.data(), 21, "%Y-%m-%d %H:%M:%S ", &local);
    }
    const int written = std::vsnprintf(line.data() + stamp, line.size() - stamp, format, args);
    va_end(args);
    if (written <= 0) return;
    // There is always room for both: end + 1 is at most stamp + length + 1, which is below the
    // line's size.
    const std::size_t end = stamp + static_cast<std::size_t>(written);
    line[end] = '\n';
    line[end + 1] = '\0';
    Platform::DebugOutput(line.data());
}

}  // namespace Velto::PelluxApi::Shared
