#pragma once
// Expands templates with named fields {NAME}, optional groups [ ... ] that
// vanish when a field inside them has no value, and backslash escapes.

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>

#include "shared/error_codes.hpp"

namespace Velto::PelluxApi::Shared {

// Source of the field values. Never deleted through this interface.
class IValueByName {
public:
    // With a buffer: writes the field's text into at most `size` characters
    // (no NUL) and returns the count it accounts for. With a null buffer:
    // returns the length the text needs. Unknown name: -1, nothing written.
    virtual std::int32_t WriteValueToBuffer(char* buffer, std::size_t size, std::string_view name) = 0;
    // Inserts the field's text at the stream's put position; false for an
    // unknown name.
    virtual bool WriteValueToStream(std::stringstream& stream, std::string_view name) = 0;

protected:
    ~IValueByName() = default;
};

class TemplateFormatter {
public:
    // The expansion of the whole template; an empty template gives "".
    static std::string FormatToString(std::string_view format, IValueByName& values);

    // `*length` holds the buffer's capacity on entry. On success it receives
    // the text's length (the NUL stored behind it). When the text and its NUL
    // do not fit it receives the size needed and the result is BufferTooSmall;
    // a null buffer only measures. BadArgument for a null format, length or
    // value source; Fail for an empty template.
    static ErrorCode FormatToBuffer(char* buffer, std::uint32_t* length, const char* format, IValueByName* values);
};

}  // namespace Velto::PelluxApi::Shared
