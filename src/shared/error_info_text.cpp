/*
 * Turns an error record into text in two ways: GetErrorInfoString picks a title, description or
 * resolution from a resource store according to the record's type flags, and ErrorAttributeByName
 * answers template field names for TemplateFormatter. A name is resolved by ResolveField, which
 * asks the field table of each group whose flag is set in the record, in kFieldGroups order, and
 * falls back to ERROR_MSG. A found value is held as a FieldValue variant and rendered by one of
 * three visitors: StreamOutput writes it into a stream, BufferOutput copies it into a caller's
 * buffer, and MeasureOutput counts its length without writing.
 */
#include "shared/error_info_text.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <optional>
#include <type_traits>
#include <variant>

#include "shared/ethercat_drive.hpp"
#include "shared/resource_categories.hpp"
#include "shared/resource_stores.hpp"
#include "shared/string_resources.hpp"
#include "shared/utilities.hpp"

namespace Velto::PelluxApi::Shared {

namespace {

// True when the record's type holds the given group flag; a group's fields are read only then,
// because its member is valid only under that flag.
bool HasType(const ErrorInfo& info, ErrorInfoType flag) {
    return HasFlags(static_cast<std::uint32_t>(info.type), static_cast<std::uint32_t>(flag));
}

// The three categories of one store, in the order of ErrorInfoStringType;
// empty where the store has no such text.
using TextCategories = std::array<std::string_view, 3>;

// Maps the string type to its index in the array; a type past the third gives an empty category
// instead of reading out of range.
std::string_view CategoryOf(const TextCategories& categories, ErrorInfoStringType type) {
    const auto index = static_cast<std::uint32_t>(type);
    return index < categories.size() ? categories[index] : std::string_view();
}

// The titles of the set bits of a SYSTEM_ERROR value, joined by '|'.
struct SystemErrorTitles {
    // Kept as raw bits so that each output renders the titles its own way: streamed in full,
    // copied up to a buffer's size, or only measured.
    std::uint32_t bits;
};

using FieldValue = std::variant<std::int64_t, std::uint64_t, std::string_view, SystemErrorTitles>;
using FoundField = std::optional<FieldValue>;

// These helpers wrap a value in a filled FoundField; returning an empty FoundField instead reports
// the name as not found.
FoundField Signed(std::int64_t value) { return FieldValue(std::in_place_type<std::int64_t>, value); }
FoundField Unsigned(std::uint64_t value) { return FieldValue(std::in_place_type<std::uint64_t>, value); }
FoundField Text(std::string_view text) { return FieldValue(std::in_place_type<std::string_view>, text); }

// A named field of one member record; `value` reads it from that record, or gives an empty
// FoundField when the field does not apply.
template <class Member>
struct Field {
    std::string_view name;
    FoundField (*value)(const Member&);
};

// The enum values go out as unsigned numbers, and each _STR name looks up that same number in the
// string resources.
constexpr Field<AxisErrorInfo> kAxisFields[] = {
    {"AXIS", [](const AxisErrorInfo& e) { return Signed(e.axis); }},
    {"ATYPE", [](const AxisErrorInfo& e) { return Unsigned(static_cast<std::uint16_t>(e.type)); }},
    {"ATYPE_STR",
     [](const AxisErrorInfo& e) {
         return Text(GetStringResource(ResourceCategory::AxisType_Name, static_cast<std::uint16_t>(e.type)));
     }},
    {"AXISSTATUS", [](const AxisErrorInfo& e) { return Unsigned(static_cast<std::uint64_t>(e.status)); }},
    {"AXISSTATUS_STR",
     [](const AxisErrorInfo& e) {
         return Text(GetStringResource(ResourceCategory::AxisStatus_Short, static_cast<std::uint64_t>(e.status)));
     }},
    {"SLOT", [](const AxisErrorInfo& e) { return Signed(e.slot); }},
};

// The drive profile and mode mean nothing for an entry without an axis.
constexpr Field<EthercatSubDeviceErrorInfo> kEthercatFields[] = {
    {"VENDOR_ID", [](const EthercatSubDeviceErrorInfo& e) { return Unsigned(e.vendor_id); }},
    {"VENDOR_ID_STR", [](const EthercatSubDeviceErrorInfo& e) { return Text(GetEthercatVID_Name(e.vendor_id)); }},
    {"PRODUCT_CODE", [](const EthercatSubDeviceErrorInfo& e) { return Unsigned(e.product_code); }},
    {"PRODUCT_CODE_STR",
     [](const EthercatSubDeviceErrorInfo& e) { return Text(GetEthercatPID_Name(e.vendor_id, e.product_code)); }},
    {"ETHERCAT_ALIAS_ADDR", [](const EthercatSubDeviceErrorInfo& e) { return Unsigned(e.alias_addr); }},
    {"ETHERCAT_CONFIGURED_ADDR", [](const EthercatSubDeviceErrorInfo& e) { return Unsigned(e.conf_addr); }},
    {"ETHERCAT_DRIVE_PROFILE",
     [](const EthercatSubDeviceErrorInfo& e) { return e.axis.axis < 0 ? FoundField() : Signed(e.axis.drive_profile); }},
    {"ETHERCAT_DRIVE_MODE",
     [](const EthercatSubDeviceErrorInfo& e) { return e.axis.axis < 0 ? FoundField() : Signed(e.axis.drive_mode); }},
    {"SLOT", [](const EthercatSubDeviceErrorInfo& e) { return Signed(e.slot); }},
    {"ETHERCAT_ERROR", [](const EthercatSubDeviceErrorInfo& e) { return Signed(e.error_code); }},
    {"ETHERCAT_ERROR_STR",
     [](const EthercatSubDeviceErrorInfo& e) {
         // A temporary drive is built for each lookup; for a vendor other than OwnEthercatVendorId
         // it has no model, so the text is empty.
         EthercatDrive drive(e.vendor_id, e.product_code, e.slot, e.conf_addr);
         return Text(drive.GetErrorText(static_cast<std::uint32_t>(e.error_code)));
     }},
    {"ETHERCAT_IS_ONLINE", [](const EthercatSubDeviceErrorInfo& e) { return Unsigned(e.is_online ? 1 : 0); }},
    // Only the low 8 bits: the position of the sub-device on its network.
    {"ETHERCAT_INDEX",
     [](const EthercatSubDeviceErrorInfo& e) { return Unsigned(static_cast<std::uint8_t>(e.index)); }},
};

// SLOT goes out unsigned here while the axis and EtherCAT groups give it signed, so a slot of -1
// prints as 4294967295 in this group.
constexpr Field<MsBusNetworkErrorInfo> kMsBusFields[] = {
    {"MSBUS_ERROR_FLAGS",
     [](const MsBusNetworkErrorInfo& e) { return Unsigned(static_cast<std::uint32_t>(e.error_flags)); }},
    {"SLOT", [](const MsBusNetworkErrorInfo& e) { return Unsigned(static_cast<std::uint32_t>(e.slot)); }},
};

constexpr Field<MsBusSliceErrorInfo> kMsBusSliceFields[] = {
    {"MSBUS_SLICE_ADDR", [](const MsBusSliceErrorInfo& e) { return Unsigned(e.address); }},
    {"MSBUS_SLICE_STATUS",
     [](const MsBusSliceErrorInfo& e) { return Unsigned(static_cast<std::uint32_t>(e.slice_status)); }},
    {"MSBUS_SLICE_STATUS_EX",
     [](const MsBusSliceErrorInfo& e) { return Unsigned(static_cast<std::uint32_t>(e.slice_status_ex)); }},
};

constexpr Field<SystemErrorInfo> kSystemFields[] = {
    {"SYSTEM_ERROR", [](const SystemErrorInfo& e) { return Unsigned(static_cast<std::uint32_t>(e.system_error)); }},
    {"SYSTEM_ERROR_STR",
     [](const SystemErrorInfo& e) {
         // Only the bits are stored; the titles are looked up later, when the value is written.
         return FoundField(SystemErrorTitles{static_cast<std::uint32_t>(e.system_error)});
     }},
};

// Scans one group's table linearly and stops at the first entry with that name; if that entry's
// reader returns an empty value, the name counts as not found for the group and the scan does not
// continue.
template <auto Member, const auto& Fields>
FoundField FindField(const ErrorInfo& info, std::string_view name) {
    for (const auto& field : Fields) {
        if (field.name == name) return field.value(info.*Member);
    }
    return std::nullopt;
}

struct FieldGroup {
    ErrorInfoType flag;
    FoundField (*find)(const ErrorInfo&, std::string_view);
};

// Asked in this order; the first group that resolves a name supplies it.
constexpr FieldGroup kFieldGroups[] = {
    {ErrorInfoType::Axis, FindField<&ErrorInfo::axis_error, kAxisFields>},
    {ErrorInfoType::EthercatSubDevice, FindField<&ErrorInfo::ethercat_sub_device_error, kEthercatFields>},
    {ErrorInfoType::MsBus, FindField<&ErrorInfo::ms_bus_network_error, kMsBusFields>},
    {ErrorInfoType::MsBusSlice, FindField<&ErrorInfo::ms_bus_slice_error, kMsBusSliceFields>},
    {ErrorInfoType::System, FindField<&ErrorInfo::system_error, kSystemFields>},
};

// Example: for a record whose type holds both Axis and EthercatSubDevice, the name SLOT gives
// axis_error.slot, because the Axis group is asked first. A name that no set group resolves, such
// as ETHERCAT_DRIVE_PROFILE with a negative axis, passes on to the later groups and then to
// ERROR_MSG.
FoundField ResolveField(const ErrorInfo& info, std::string_view message, std::string_view name) {
    for (const FieldGroup& group : kFieldGroups) {
        if (!HasType(info, group.flag)) continue;
        if (FoundField value = group.find(info, name)) return value;
    }
    // ERROR_MSG is tried only after every group, and an empty message leaves it unknown.
    if (name == "ERROR_MSG" && !message.empty()) return Text(message);
    return std::nullopt;
}

// Calls visit(title) for each set bit of `bits`, lowest first.
template <class Visit>
void ForEachSystemErrorTitle(std::uint32_t bits, Visit&& visit) {
    // Each title is looked up by the bit's own value, 1 shifted by its position; for example, bits
    // 0b101 look up the keys 1 and 4.
    ForEachSetBit(bits, [&](std::uint32_t bit) {
        visit(GetStringResource(ResourceCategory::SystemError_Title, std::uint64_t{1} << bit));
    });
}

struct StreamOutput {
    std::stringstream& stream;

    void operator()(std::int64_t value) const { stream << value; }
    void operator()(std::uint64_t value) const { stream << value; }
    void operator()(std::string_view text) const { stream << text; }
    void operator()(SystemErrorTitles titles) const {
        bool first = true;
        ForEachSystemErrorTitle(titles.bits, [&](std::string_view title) {
            if (!first) stream << '|';
            stream << title;
            first = false;
        });
    }
};

// Writes into buffer[0..size) and returns the count written. A number that
// does not fit is not written and counts as the whole size, so that the
// caller's buffer counts as full.
struct BufferOutput {
    char* buffer;
    std::size_t size;

    // Example: 12345 with size 3 returns 3, and with size 8 returns 5.
    template <class Number>
        requires std::is_integral_v<Number>
    std::size_t operator()(Number value) const {
        const auto [end, error] = std::to_chars(buffer, buffer + size, value);
        return error == std::errc() ? static_cast<std::size_t>(end - buffer) : size;
    }
    std::size_t operator()(std::string_view text) const { return Copy(text, 0); }
    // Pieces and separators go in one after another until the space is used up.
    std::size_t operator()(SystemErrorTitles titles) const {
        // Example: with size 5 and the titles ABC and DEF, ABC takes 3 bytes, the separator 1, and
        // D the last byte, so 5 is returned; any later piece copies 0 bytes.
        std::size_t written = 0;
        bool first = true;
        ForEachSystemErrorTitle(titles.bits, [&](std::string_view title) {
            if (!first) written += Copy("|", written);
            first = false;
            written += Copy(title, written);
        });
        return written;
    }

private:
    std::size_t Copy(std::string_view text, std::size_t at) const {
        // `at` never passes `size`, because every earlier count was capped the same way, so `size
        // - at` cannot wrap.
        const std::size_t count = std::min(text.size(), size - at);
        if (count != 0) std::memcpy(buffer + at, text.data(), count);
        return count;
    }
};

// The length a value needs.
struct MeasureOutput {
    template <class Number>
        requires std::is_integral_v<Number>
    std::size_t operator()(Number value) const {
        // 24 bytes hold any 64-bit integer with its sign, so the conversion here always succeeds.
        char digits[24];
        return static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, value).ptr - digits);
    }
    std::size_t operator()(std::string_view text) const { return text.size(); }
    std::size_t operator()(SystemErrorTitles titles) const {
        std::size_t length = 0;
        bool first = true;
        ForEachSystemErrorTitle(titles.bits, [&](std::string_view title) {
            // Every title but the first adds one separator; for example, titles of 3 and 5
            // characters need 9.
            length += title.size() + (first ? 0 : 1);
            first = false;
        });
        return length;
    }
};

}  // namespace

// The three branches are tried in order and the first flag found wins, so an EtherCAT record that
// also holds Axis gets the drive alarm text, keyed by its error code.
std::string_view GetErrorInfoString(const ErrorInfo& info, ErrorInfoStringType type) {
    namespace C = ResourceCategory;
    if (HasType(info, ErrorInfoType::EthercatSubDevice)) {
        const std::string_view category =
            CategoryOf({C::ServexError_Title, C::ServexError_Description, C::ServexError_Resolution}, type);
        return FindResourceString(ServexAlarmStore::Instance().texts, category,
                                  info.ethercat_sub_device_error.error_code);
    }
    if (HasType(info, ErrorInfoType::Axis)) {
        // The axis status store has no resolution category, so Resolution gives an empty category.
        const std::string_view category = CategoryOf({C::AxisStatus_Short, C::AxisStatus_Description, {}}, type);
        return FindResourceString(AxisInfoStore::Instance().axis_status, category,
                                  static_cast<std::uint64_t>(info.axis_error.status));
    }
    if (HasType(info, ErrorInfoType::System)) {
        const std::string_view category =
            CategoryOf({C::SystemError_Title, C::SystemError_Description, C::SystemError_Resolution}, type);
        return FindResourceString(SystemErrorStore::Instance().texts, category,
                                  static_cast<std::uint32_t>(info.system_error.system_error));
    }
    return {};
}

std::string GetErrorInfoStringEx(const ErrorInfo& info, ErrorInfoStringType type, std::string_view format) {
    // The message is copied into the attribute object, so the view from the store is not needed
    // after construction; `info` is only referenced and must stay alive while the template is
    // filled.
    ErrorAttributeByName values(&info, GetErrorInfoString(info, type));
    return TemplateFormatter::FormatToString(format, values);
}

ErrorCode GetErrorInfoStringExToBuffer(const ErrorInfo& info, ErrorInfoStringType type, const char* format,
                                       char* buffer, std::uint32_t* length) {
    ErrorAttributeByName values(&info, GetErrorInfoString(info, type));
    return TemplateFormatter::FormatToBuffer(buffer, length, format, &values);
}

ErrorAttributeByName::ErrorAttributeByName(const ErrorInfo* info, std::string_view message)
    : info_(info), message_(message) {}

// Returns -1 for an unknown name; with a null buffer, the length the value needs; otherwise the
// number of bytes written, which stops at `size` and adds no terminator.
std::int32_t ErrorAttributeByName::WriteValueToBuffer(char* buffer, std::size_t size, std::string_view name) {
    const FoundField value = ResolveField(*info_, message_, name);
    if (!value) return -1;
    const std::size_t count =
        buffer == nullptr ? std::visit(MeasureOutput{}, *value) : std::visit(BufferOutput{buffer, size}, *value);
    return static_cast<std::int32_t>(count);
}

// Returns false and leaves the stream untouched when the name is unknown.
bool ErrorAttributeByName::WriteValueToStream(std::stringstream& stream, std::string_view name) {
    const FoundField value = ResolveField(*info_, message_, name);
    if (!value) return false;
    std::visit(StreamOutput{stream}, *value);
    return true;
}

}  // namespace Velto::PelluxApi::Shared
