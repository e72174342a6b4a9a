#pragma once
// Small stateless text and number helpers shared by the whole module.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "shared/error_codes.hpp"

namespace Velto::PelluxApi::Shared {

// std::from_chars rules for a signed 32-bit integer: optional '-', digits of
// `base` (2..36); the first other character ends the number. BadArgument
// without a digit or with a base outside 2..36, OutOfRange when it does not
// fit; *out is written only on success.
ErrorCode ParseInt32(const char* first, const char* last, std::int32_t* out, std::uint32_t base);
// The same rules for an unsigned 32-bit integer (no sign).
ErrorCode ParseUnsigned(const char* begin, const char* end, std::uint32_t* value, std::uint32_t radix);

// The error code of a std::errc condition of the standard number conversion:
// BadArgument, OutOfRange, Fail for any other, NoError for 0.
ErrorCode ErrorCodeFromErrc(int condition);

// Size of the block PackStringList writes: 8 bytes of pointer per item plus
// each text and its NUL. 0 when the block would not fit in 32 bits.
std::uint32_t PackedStringListSize(const std::string_view* items, std::uint32_t count);
// Writes `count` pointers followed by the NUL-terminated texts they point at.
void PackStringList(const std::string_view* items, std::uint32_t count, char* out);

// Finds `key` in "k1:v1|k2:v2" and reports where its value is. An empty key
// is never found.
bool FindKeyValue(const char* text, const char* key, std::size_t* value_pos, std::size_t* value_len);

bool EqualsIgnoreCase(char a, char b);
bool EqualsIgnoreCase(const std::string& a, const std::string& b);
bool EqualsIgnoreCase(const std::string& a, const char* b);
bool EqualsIgnoreCase(std::string_view a, std::string_view b);
bool EqualsIgnoreCase(std::string_view a, const char* b);

bool IsPrefixIgnoreCase(const char* prefix, const char* text);

bool StartsWith(const std::string& text, const char* prefix, bool ignore_case);
bool StartsWith(std::string_view text, const char* prefix, bool ignore_case);
bool StartsWith(const char* text, const char* prefix, bool ignore_case);

// Recognises "%[COMMAND <digits>]" at the start of a command text.
bool ParseCommandPrefix(const char* text, std::size_t length, std::int32_t* number, std::string_view* rest);

// Splits a firmware version such as 2.0304 into its parts; true for the
// newer numbering (major of 50 or more, folded to major / 100 + 2). A version
// that is not finite or out of range gives false with every part 0.
bool SplitFirmwareVersion(double version, std::uint32_t* major, std::uint32_t* minor, std::uint32_t* third,
                          std::uint32_t* fourth);
// -1, 0 or 1.
std::int32_t CompareFirmwareVersions(double a, double b);

std::string_view TrimLeading(std::string_view text, char c);

// Calls visit(bit number) for each set bit of `bits`, lowest first.
template <class Visit>
void ForEachSetBit(std::uint64_t bits, Visit&& visit) {
    for (; bits != 0; bits &= bits - 1) visit(static_cast<std::uint32_t>(std::countr_zero(bits)));
}

// True when every bit of `flags` is set in `value`.
constexpr bool HasFlags(std::uint32_t value, std::uint32_t flags) { return (value & flags) == flags; }

// Writes a time-stamped line to the diagnostic trace (printf-style).
void DebugTrace(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

}  // namespace Velto::PelluxApi::Shared
