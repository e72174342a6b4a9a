// The template formatter on arbitrary templates, over a made-up value source
// and over the error-record source: the string form and the bounded-buffer
// form agree, the measured size holds the whole text and its NUL, and every
// smaller buffer gives BufferTooSmall with a NUL in its last character and
// not a byte written past it.
//
// Input: a header of kHeaderSize bytes, then the template (the buffer form and
// the comparisons take it up to its first NUL).
//   [0]       bit 0: use the error-record source; bit 1: the record's is_online
//   [1]       the record's type flags      [2]      the text type
//   [3]       number of the axis status bit (taken modulo 64)
//   [4..8)    system error bits            [8..10)  drive error code
//   [10]      axis number (signed)         [11]     axis type
//   [12..16)  vendor id                    [16..20) product code
// Multi-byte numbers are little-endian.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.hpp"
#include "shared/error_info_text.hpp"
#include "shared/template_formatter.hpp"

using namespace Velto::PelluxApi::Shared;

namespace {

constexpr std::size_t kHeaderSize = 20;

// Names beginning with U are unknown. Names beginning with N give a number,
// written all or nothing: one that does not fit counts as the whole space,
// as the error-record source writes numbers. Any other name gives itself.
class MadeUpValues final : public IValueByName {
public:
    std::int32_t WriteValueToBuffer(char* buffer, std::size_t size, std::string_view name) override {
        const std::optional<std::string> text = Text(name);
        if (!text) return -1;
        if (buffer == nullptr) return static_cast<std::int32_t>(text->size());
        if (name.starts_with('N') && text->size() > size) return static_cast<std::int32_t>(size);
        const std::size_t count = std::min(size, text->size());
        std::memcpy(buffer, text->data(), count);
        return static_cast<std::int32_t>(count);
    }
    bool WriteValueToStream(std::stringstream& stream, std::string_view name) override {
        const std::optional<std::string> text = Text(name);
        if (text) stream << *text;
        return text.has_value();
    }

private:
    static std::optional<std::string> Text(std::string_view name) {
        if (name.starts_with('U')) return std::nullopt;
        if (name.starts_with('N')) return std::to_string(name.size() * 1234567u);
        return std::string(name);
    }
};

template <class Number>
Number Read(const std::uint8_t* bytes) {
    Number value = 0;
    for (std::size_t i = 0; i < sizeof(Number); ++i) value |= static_cast<Number>(Number{bytes[i]} << (8 * i));
    return value;
}

ErrorInfo RecordFrom(const std::uint8_t* header) {
    ErrorInfo info;
    info.type = static_cast<ErrorInfoType>(header[1]);
    info.system_error.system_error = static_cast<SystemError>(Read<std::uint32_t>(header + 4));
    const std::int32_t axis = static_cast<std::int8_t>(header[10]);
    info.axis_error.axis = axis;
    info.axis_error.type = static_cast<AxisType>(header[11]);
    info.axis_error.slot = axis;
    info.axis_error.status = static_cast<AxisStatus>(std::uint64_t{1} << (header[3] % 64));
    auto& device = info.ethercat_sub_device_error;
    device.slot = axis;
    device.vendor_id = Read<std::uint32_t>(header + 12);
    device.product_code = Read<std::uint32_t>(header + 16);
    device.index = axis * 7;
    device.conf_addr = 1001 + header[11];
    device.axis.axis = axis;
    device.error_code = Read<std::uint16_t>(header + 8);
    device.is_online = (header[0] & 2) != 0;
    info.ms_bus_network_error.slot = axis;
    info.ms_bus_slice_error.address = header[11];
    return info;
}

// Capacities below the measured size worth trying: all of them for a short
// text, else both ends and a spread in between.
std::vector<std::uint32_t> SmallerCapacities(std::uint32_t needed, std::size_t text_length) {
    std::vector<std::uint32_t> capacities;
    if (needed <= 64) {
        for (std::uint32_t c = 0; c < needed; ++c) capacities.push_back(c);
        return capacities;
    }
    capacities = {0, 1, 2, needed - 2, needed - 1};
    if (text_length < needed) capacities.push_back(static_cast<std::uint32_t>(text_length));
    for (std::uint32_t step = 1; step < 8; ++step) capacities.push_back(needed / 8 * step);
    return capacities;
}

template <class ToBuffer>
void CheckForms(const std::string& format, const std::string& text, ToBuffer to_buffer) {
    const ErrorCode expected = format.empty() ? ErrorCode::Fail : ErrorCode::NoError;
    std::uint32_t needed = 0;
    FUZZ_CHECK(to_buffer(nullptr, &needed) == expected);
    FUZZ_CHECK(needed >= text.size() + 1);

    for (const std::uint32_t extra : {0u, 5u}) {
        std::vector<char> buffer(needed + extra, '#');
        std::uint32_t length = needed + extra;
        FUZZ_CHECK(to_buffer(buffer.data(), &length) == expected);
        FUZZ_CHECK(length == text.size());
        FUZZ_CHECK(std::string_view(buffer.data(), length) == text && buffer[length] == '\0');
    }

    for (const std::uint32_t capacity : SmallerCapacities(needed, text.size())) {
        // Exactly `capacity` bytes: AddressSanitizer reports any byte past them.
        const std::unique_ptr<char[]> buffer(new char[capacity]);
        std::fill_n(buffer.get(), capacity, '#');
        std::uint32_t length = capacity;
        FUZZ_CHECK(to_buffer(buffer.get(), &length) == ErrorCode::BufferTooSmall);
        FUZZ_CHECK(length == needed);
        if (capacity != 0) FUZZ_CHECK(buffer[capacity - 1] == '\0');
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::uint8_t header[kHeaderSize] = {};
    const std::size_t header_size = std::min(size, kHeaderSize);
    std::copy_n(data, header_size, header);
    const std::string_view rest(reinterpret_cast<const char*>(data) + header_size, size - header_size);
    const std::string format(rest.substr(0, rest.find('\0')));

    if ((header[0] & 1) == 0) {
        MadeUpValues values;
        // The string form also takes a template with NULs in it.
        if (format.size() != rest.size()) TemplateFormatter::FormatToString(rest, values);
        const std::string text = TemplateFormatter::FormatToString(format, values);
        CheckForms(format, text, [&](char* buffer, std::uint32_t* length) {
            return TemplateFormatter::FormatToBuffer(buffer, length, format.c_str(), &values);
        });
        return 0;
    }
    const ErrorInfo info = RecordFrom(header);
    const auto type = static_cast<ErrorInfoStringType>(header[2]);
    const std::string text = GetErrorInfoStringEx(info, type, format);
    CheckForms(format, text, [&](char* buffer, std::uint32_t* length) {
        return GetErrorInfoStringExToBuffer(info, type, format.c_str(), buffer, length);
    });
    return 0;
}
