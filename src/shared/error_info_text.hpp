#pragma once
// Human-readable texts of an error record: its title, description or
// resolution from the resource stores, and templates filled with its fields
// (see TemplateFormatter for the template syntax).
//
// No locks: every caller holds the Python GIL (the stores rely on it).

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>

#include "shared/enums.hpp"
#include "shared/error_codes.hpp"
#include "shared/records.hpp"
#include "shared/template_formatter.hpp"

namespace Velto::PelluxApi::Shared {

// The text comes from the first of these that `info.type` holds: the drive
// alarm of an EtherCAT sub-device, the axis status (one bit; no resolution),
// the system error (one bit). Empty when there is none.
std::string_view GetErrorInfoString(const ErrorInfo& info, ErrorInfoStringType type);

// `format` filled with the record's fields; ERROR_MSG is the text above.
std::string GetErrorInfoStringEx(const ErrorInfo& info, ErrorInfoStringType type, std::string_view format);

// The same into a caller's buffer, with the conventions of
// TemplateFormatter::FormatToBuffer.
ErrorCode GetErrorInfoStringExToBuffer(const ErrorInfo& info, ErrorInfoStringType type, const char* format,
                                       char* buffer, std::uint32_t* length);

// The fields of one error record, by name. Each group of fields is known only
// when its flag is set in the record's type; ERROR_MSG always, when the
// message is not empty.
class ErrorAttributeByName final : public IValueByName {
public:
    // `info` must outlive the object.
    ErrorAttributeByName(const ErrorInfo* info, std::string_view message);

    std::int32_t WriteValueToBuffer(char* buffer, std::size_t size, std::string_view name) override;
    bool WriteValueToStream(std::stringstream& stream, std::string_view name) override;

private:
    const ErrorInfo* info_;
    std::string message_;
};

}  // namespace Velto::PelluxApi::Shared
