// The resource-key parser, the resource library's lookup and the shared text
// and number utilities on arbitrary input, each checked against a plain
// reading of its rules. Every text is handed over in a buffer of exactly its
// size, so AddressSanitizer reports any read past it.
//
// Input: one selector byte, then the operation's arguments. The low three bits
// of the selector pick the operation, bit 7 sets its flag (see each case);
// arguments are separated by line feeds, the last one taking the rest.

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.hpp"
#include "resources/resource_library.hpp"
#include "shared/resource_stores.hpp"
#include "shared/utilities.hpp"

using namespace Velto::PelluxApi::Shared;

namespace {

// A copy of `text` in a heap block of exactly its size.
class ExactBytes {
public:
    // new char[0] is valid, so an empty text gives begin() == end(). AddressSanitizer flags any
    // byte read just past the block.
    explicit ExactBytes(std::string_view text) : bytes_(new char[text.size()]), size_(text.size()) {
        std::copy_n(text.data(), text.size(), bytes_.get());
    }
    const char* begin() const { return bytes_.get(); }
    const char* end() const { return bytes_.get() + size_; }
    std::string_view view() const { return {bytes_.get(), size_}; }

private:
    std::unique_ptr<char[]> bytes_;
    std::size_t size_;
};

// Splits at line feeds into at most max_parts parts, and the last part keeps any further line
// feeds. "a\nb\nc\nd" with 3 gives "a", "b", "c\nd"; an empty text gives one empty part.
std::vector<std::string_view> Split(std::string_view text, std::size_t max_parts) {
    std::vector<std::string_view> parts;
    while (parts.size() + 1 < max_parts) {
        const std::size_t line_feed = text.find('\n');
        if (line_feed == std::string_view::npos) break;
        parts.push_back(text.substr(0, line_feed));
        text.remove_prefix(line_feed + 1);
    }
    parts.push_back(text);
    return parts;
}

// A missing argument reads as empty, so short inputs still run every check.
std::string_view Part(const std::vector<std::string_view>& parts, std::size_t index) {
    return index < parts.size() ? parts[index] : std::string_view();
}

// Letters count from 10 in either case, and anything else gets 99. That is above any radix, so
// with radix 0 nothing counts as a digit.
int DigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    return 99;
}

// The leading digits of `text` in `radix`: how many, and their value (capped
// just above the 32-bit range).
struct Digits {
    std::size_t count = 0;
    std::uint64_t value = 0;
};

// Capping at 2^33 keeps any too-large value above UINT32_MAX without overflowing 64 bits, since
// 2^33 * 36 + 35 fits easily.
Digits ReadDigits(std::string_view text, std::uint32_t radix) {
    Digits digits;
    while (digits.count < text.size() && DigitValue(text[digits.count]) < static_cast<int>(radix)) {
        digits.value = std::min<std::uint64_t>(digits.value * radix + DigitValue(text[digits.count]), 1ull << 33);
        ++digits.count;
    }
    return digits;
}

// Arguments: key, prefix, suffix. Flag: hexadecimal.
void CheckResourceKey(const std::vector<std::string_view>& parts, bool hex) {
    const ExactBytes key(Part(parts, 0));
    const ExactBytes prefix(Part(parts, 1));
    const ExactBytes suffix(Part(parts, 2));
    // A sentinel: on failure the number must come back unchanged.
    std::uint32_t number = 0xDEADBEEF;
    const bool found = ParseResourceKey(key.view(), prefix.view(), suffix.view(), &number, hex);

    std::optional<std::uint32_t> expected;
    // The model uses the first occurrence of the prefix and the first occurrence of the suffix
    // anywhere in the key. An empty suffix stands for the key's end, and the suffix must not start
    // before the prefix ends.
    const std::size_t prefix_at = key.view().find(prefix.view());
    const std::size_t suffix_at = suffix.view().empty() ? key.view().size() : key.view().find(suffix.view());
    if (prefix_at != std::string_view::npos && suffix_at != std::string_view::npos &&
        suffix_at >= prefix_at + prefix.view().size()) {
        const std::size_t digits_at = prefix_at + prefix.view().size();
        // Only the leading digits count. With prefix "id", suffix "x" and key "id12zx", 12 is
        // expected, but "idx" has no digits and fails.
        const Digits digits = ReadDigits(key.view().substr(digits_at, suffix_at - digits_at), hex ? 16 : 10);
        if (digits.count != 0 && digits.value <= UINT32_MAX) expected = static_cast<std::uint32_t>(digits.value);
    }
    FUZZ_CHECK(found == expected.has_value());
    FUZZ_CHECK(number == expected.value_or(0xDEADBEEF));
}

// Argument: the name. Flag: a null name. Bit 6 of the selector: a null size.
void CheckGetResource(std::string_view text, bool null_name, bool null_size) {
    // The copy adds the terminating NUL the C interface needs.
    const std::string name(text);
    // A sentinel: any lookup that gives null must write 0 to the size.
    std::size_t size = 12345;
    const void* data = kyx_get_resource(null_name ? nullptr : name.c_str(), null_size ? nullptr : &size);
    if (data == nullptr) {
        FUZZ_CHECK(null_size || size == 0);
        return;
    }
    // The name is measured as a C string: anything behind a NUL is not part of it.
    FUZZ_CHECK(!null_name && std::string_view(name.c_str()).ends_with(".resx"));
    std::size_t again = 0;
    // A repeated lookup returns the same pointer and a non-zero size.
    FUZZ_CHECK(kyx_get_resource(name.c_str(), &again) == data && again > 0);
    FUZZ_CHECK(null_size || size == again);
    const std::string_view document(static_cast<const char*>(data), again);
    // "\xEF\xBB\xBF" is the UTF-8 byte order mark, which may come before the XML declaration.
    FUZZ_CHECK(document.starts_with("<?xml") || document.starts_with("\xEF\xBB\xBF<?xml"));
}

// Arguments: one byte giving the base (taken modulo 40), then the text.
void CheckNumberParsers(std::string_view text) {
    // The base is taken modulo 40, so its range, 0 to 39, includes the invalid bases 0, 1 and 37
    // to 39. Empty input falls back to base 10.
    const std::uint32_t base = text.empty() ? 10 : static_cast<std::uint8_t>(text.front()) % 40;
    const ExactBytes digits(text.substr(text.empty() ? 0 : 1));
    const bool base_valid = base >= 2 && base <= 36;

    std::int32_t signed_value = 77;
    const ErrorCode signed_code = ParseInt32(digits.begin(), digits.end(), &signed_value, base);
    const bool negative = digits.view().starts_with('-');
    // An invalid base reads with radix 0, which finds no digits and so expects BadArgument.
    const Digits read = ReadDigits(digits.view().substr(negative ? 1 : 0), base_valid ? base : 0);
    // A negative number may go one further, to 2147483648, so that INT32_MIN parses.
    const std::uint64_t limit = negative ? 2147483648ull : 2147483647ull;
    if (!base_valid || read.count == 0) {
        FUZZ_CHECK(signed_code == ErrorCode::BadArgument && signed_value == 77);
    } else if (read.value > limit) {
        FUZZ_CHECK(signed_code == ErrorCode::OutOfRange && signed_value == 77);
    } else {
        // Only the leading digits are taken, so "12z" in base 10 must parse as 12 with NoError.
        const std::int64_t value = negative ? -static_cast<std::int64_t>(read.value) : read.value;
        FUZZ_CHECK(signed_code == ErrorCode::NoError && signed_value == value);
    }

    std::uint32_t unsigned_value = 77;
    const ErrorCode unsigned_code = ParseUnsigned(digits.begin(), digits.end(), &unsigned_value, base);
    // No sign handling here, so a leading '-' gives no digits and must fail with BadArgument.
    const Digits unsigned_read = ReadDigits(digits.view(), base_valid ? base : 0);
    if (!base_valid || unsigned_read.count == 0) {
        FUZZ_CHECK(unsigned_code == ErrorCode::BadArgument && unsigned_value == 77);
    } else if (unsigned_read.value > UINT32_MAX) {
        FUZZ_CHECK(unsigned_code == ErrorCode::OutOfRange && unsigned_value == 77);
    } else {
        FUZZ_CHECK(unsigned_code == ErrorCode::NoError && unsigned_value == unsigned_read.value);
    }
}

// Arguments: the key:value list, the key.
void CheckKeyValue(const std::vector<std::string_view>& parts) {
    const std::string text(Part(parts, 0));
    const std::string key(Part(parts, 1));
    std::size_t position = 99;
    std::size_t length = 99;
    const bool found = FindKeyValue(text.c_str(), key.c_str(), &position, &length);

    // The first place where the key starts an entry and is followed by ':'.
    const std::string_view list(text.c_str());  // what the function sees: up to the NUL
    const std::string_view wanted(key.c_str());
    std::optional<std::size_t> value_at;
    // The at + size < list.size() condition leaves room for the ':' after the key. An entry starts
    // at index 0 or right after '|'. For "ab:1|b:2" with key "b", the match is at 5 and the value
    // at 7.
    for (std::size_t at = 0; !wanted.empty() && at + wanted.size() < list.size() && !value_at; ++at) {
        if ((at == 0 || list[at - 1] == '|') && list.substr(at).starts_with(wanted) &&
            list[at + wanted.size()] == ':') {
            value_at = at + wanted.size() + 1;
        }
    }
    FUZZ_CHECK(found == value_at.has_value());
    if (!found) return;
    // The value runs to the next '|' or to the end of the list.
    const std::size_t value_end = std::min(list.find('|', *value_at), list.size());
    FUZZ_CHECK(position == *value_at && length == value_end - *value_at);
}

// Argument: the command text, NULs included.
void CheckCommandPrefix(std::string_view text) {
    const ExactBytes command(text);
    std::int32_t number = 77;
    std::string_view rest = "unchanged";
    // Pointer and length are passed, so NUL bytes fall inside the range the parser reads.
    const bool found = ParseCommandPrefix(command.begin(), text.size(), &number, &rest);

    constexpr std::string_view kPrefix = "%[COMMAND ";
    std::optional<std::int32_t> expected_number;
    std::string_view expected_rest;
    const std::size_t bracket = text.find(']');
    // The shortest full command, "%[COMMAND 1]", is 12 bytes and is still rejected. One more byte
    // after ']' is needed, and the first ']' anywhere is the one used.
    if (text.size() > 12 && text.starts_with(kPrefix) && bracket != std::string_view::npos) {
        const std::string_view digits = text.substr(kPrefix.size(), bracket - kPrefix.size());
        const Digits read = ReadDigits(digits, 10);
        // Every byte between the prefix and ']' must be a decimal digit, and the value must fit
        // INT32_MAX. "%[COMMAND 7]  go" gives 7 and "go".
        if (read.count == digits.size() && read.count != 0 && read.value <= INT32_MAX) {
            expected_number = static_cast<std::int32_t>(read.value);
            std::size_t start = bracket + 1;
            while (start < text.size() && std::isspace(static_cast<unsigned char>(text[start]))) ++start;
            expected_rest = text.substr(start);
            // The rest ends at its first NUL.
            expected_rest = expected_rest.substr(0, expected_rest.find('\0'));
        }
    }
    FUZZ_CHECK(found == expected_number.has_value());
    if (!found) {
        // A failed parse writes 0 and an empty view with a null data pointer.
        FUZZ_CHECK(number == 0 && rest.data() == nullptr && rest.empty());
        return;
    }
    FUZZ_CHECK(number == *expected_number && rest == expected_rest);
    // The rest is a view into the caller's own buffer, not a copy.
    FUZZ_CHECK(rest.data() >= command.begin() && rest.data() + rest.size() <= command.end());
}

// Arguments: three versions as decimal texts.
void CheckFirmwareVersions(const std::vector<std::string_view>& parts) {
    double versions[3];
    // strtod gives 0.0 for any text it cannot read.
    for (std::size_t i = 0; i < 3; ++i) versions[i] = std::strtod(std::string(Part(parts, i)).c_str(), nullptr);
    // Each comparison is checked to give only -1, 0 or 1, and to flip sign when the arguments are
    // swapped.
    const auto compare = [](double a, double b) {
        const std::int32_t result = CompareFirmwareVersions(a, b);
        FUZZ_CHECK(result == -1 || result == 0 || result == 1);
        FUZZ_CHECK(CompareFirmwareVersions(b, a) == -result);
        return result;
    };
    const auto [a, b, c] = versions;
    FUZZ_CHECK(compare(a, a) == 0);
    const std::int32_t ab = compare(a, b);
    const std::int32_t bc = compare(b, c);
    const std::int32_t ac = compare(a, c);
    // Transitivity: a <= b and b <= c must give a <= c.
    if (ab <= 0 && bc <= 0) FUZZ_CHECK(ac <= 0);
    // Equal values must compare the same way with any third value.
    if (ab == 0) FUZZ_CHECK(ac == bc);
}

// Arguments: the items, any number of them.
void CheckPackedStringList(std::string_view text, bool null_items) {
    // SIZE_MAX means every line feed splits, and an empty text is one empty item.
    const std::vector<std::string_view> items = Split(text, SIZE_MAX);
    const auto count = static_cast<std::uint32_t>(items.size());
    const std::string_view* list = null_items ? nullptr : items.data();
    // A null list has size 0.
    const std::uint32_t size = PackedStringListSize(list, count);
    if (null_items) {
        FUZZ_CHECK(size == 0);
        return;
    }
    // Each item takes an 8-byte pointer slot plus its text and a NUL, so "ab" and "c" need 16 + 3
    // + 2 = 21 bytes.
    std::size_t expected = 8 * items.size();
    for (const std::string_view item : items) expected += item.size() + 1;
    FUZZ_CHECK(size == expected);

    const std::unique_ptr<char[]> block(new char[size]);  // exactly the size asked for
    PackStringList(list, count, block.get());
    // The texts follow the pointer table, in item order.
    const char* next_text = block.get() + 8 * items.size();
    for (std::size_t i = 0; i < items.size(); ++i) {
        const char* pointer = nullptr;
        // The slot is read through memcpy rather than a pointer cast.
        std::memcpy(&pointer, block.get() + 8 * i, sizeof pointer);
        FUZZ_CHECK(pointer == next_text);
        FUZZ_CHECK(std::string_view(pointer, items[i].size()) == items[i] && pointer[items[i].size()] == '\0');
        next_text += items[i].size() + 1;
    }
    // The last text must end exactly at the end of the block.
    FUZZ_CHECK(next_text == block.get() + size);
}

// Arguments: two texts. Flag: ignore case.
void CheckComparisons(const std::vector<std::string_view>& parts, bool ignore_case) {
    const ExactBytes a(Part(parts, 0));
    const ExactBytes b(Part(parts, 1));
    // The cast to unsigned char keeps toupper's argument in range for bytes above 0x7F.
    const auto upper = [](char c) { return std::toupper(static_cast<unsigned char>(c)); };
    bool equal = a.view().size() == b.view().size();
    for (std::size_t i = 0; equal && i < a.view().size(); ++i) equal = upper(a.view()[i]) == upper(b.view()[i]);
    FUZZ_CHECK(EqualsIgnoreCase(a.view(), b.view()) == equal);

    // StartsWith takes a C string, so the prefix is b up to its first NUL.
    const std::string prefix(b.view().substr(0, b.view().find('\0')));
    bool starts = a.view().size() >= prefix.size();
    for (std::size_t i = 0; starts && i < prefix.size(); ++i) {
        starts = ignore_case ? upper(a.view()[i]) == upper(prefix[i]) : a.view()[i] == prefix[i];
    }
    FUZZ_CHECK(StartsWith(a.view(), prefix.c_str(), ignore_case) == starts);

    // The character to trim is the prefix's first one, or a space when the prefix is empty.
    const char trimmed = prefix.empty() ? ' ' : prefix.front();
    const std::string_view rest = TrimLeading(a.view(), trimmed);
    // TrimLeading keeps the end of the text, stops before the first other character, and removes
    // nothing but the trimmed character.
    FUZZ_CHECK(rest.data() + rest.size() == a.end());
    FUZZ_CHECK(rest.empty() || rest.front() != trimmed);
    FUZZ_CHECK(a.view().substr(0, a.view().size() - rest.size()).find_first_not_of(trimmed) == std::string_view::npos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Empty input holds no selector and tests nothing.
    if (size == 0) return 0;
    const std::uint8_t selector = data[0];
    // Bit 7 is each operation's flag; bit 6 is read only by case 1.
    const bool flag = (selector & 0x80) != 0;
    const std::string_view arguments(reinterpret_cast<const char*>(data) + 1, size - 1);
    // The low three bits pick one of eight operations, and bits 3 to 5 are ignored.
    switch (selector & 7) {
    case 0: CheckResourceKey(Split(arguments, 3), flag); break;
    case 1: CheckGetResource(arguments, flag, (selector & 0x40) != 0); break;
    case 2: CheckNumberParsers(arguments); break;
    case 3: CheckKeyValue(Split(arguments, 2)); break;
    case 4: CheckCommandPrefix(arguments); break;
    case 5: CheckFirmwareVersions(Split(arguments, 3)); break;
    case 6: CheckPackedStringList(arguments, flag); break;
    case 7: CheckComparisons(Split(arguments, 2), flag); break;
    }
    return 0;
}
