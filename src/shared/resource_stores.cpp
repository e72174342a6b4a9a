/*
 * Builds the process-wide text stores from the resource library's documents and from one table
 * built into the module. Each store's Instance hands LoadedStore a loader; the loader fetches a
 * named document through LoadResxDocument, and a Parse function runs ParseResxRows with that
 * store's row handler. Each handler reads the number in a row's key with ParseResourceKey and
 * files the row's text under it, in the table chosen by the key's prefix, suffix or kind letters.
 * A store whose loader fails stays empty, and the loader runs again on the next Instance call.
 */
#include "shared/resource_stores.hpp"

#include "shared/resource_categories.hpp"
#include "shared/utilities.hpp"
#include "shared/xml_reader.hpp"

namespace Velto::PelluxApi::Shared {

namespace {

// The store is constructed on the first call; while it is not loaded, every
// call runs the loader again, so a document missing now is looked for later.
template <class Store, class Loader>
const Store& LoadedStore(Loader load) {
    // Store differs in each Instance, so each store gets its own object and its own flag.
    static Store store;
    static bool loaded = false;
    // The flag turns true only on a successful load; FillMsBusSliceTypes always returns true, so
    // that store is filled exactly once.
    if (!loaded) loaded = load(store);
    return store;
}

// The frame of every document parser: `apply_row`(store, key, text) for each
// `data` row of the root element, in document order.
template <class Store, class ApplyRow>
bool ParseResxRows(const std::string& document, Store& store, ApplyRow apply_row) {
    XmlDocument xml;
    // A document the XML reader rejects returns before the reset below, so the store keeps
    // whatever it held.
    if (!xml.Parse(document)) return false;
    // Emptied only after a successful parse, so a reparse never mixes old rows with new ones.
    store = Store{};
    for (const XmlNode& row : xml.root().children) {
        if (row.name != "data") continue;
        // Only the content of the row's value child becomes the text; the handler decides from the
        // name attribute whether and where it is filed.
        apply_row(store, row.Attribute("name").value, row.Child("value").content);
    }
    return true;
}

// "L (0) - Speed limit active" -> "Speed limit active".
std::string_view StatusShortText(std::string_view text) {
    constexpr std::string_view kSeparator = ") - ";
    const std::size_t found = text.find(kSeparator);
    if (text.size() < kSeparator.size() || found == std::string_view::npos) return text;
    // The short text starts right after the first separator; without one, the short and
    // description tables end up holding the same text.
    return text.substr(found + kSeparator.size());
}

// Names for the `hex` argument of ParseResourceKey: base 16 or base 10 digits.
constexpr bool kHex = true;
constexpr bool kDecimal = false;

void ApplyAxisInfoRow(AxisInfoStore& store, std::string_view key, std::string_view text) {
    std::uint32_t number = 0;
    if (ParseResourceKey(key, "AXISSTATUS_", {}, &number, kDecimal)) {
        // A status key names a bit index, and the table is keyed by that bit's mask, so
        // AXISSTATUS_3 files its texts under 8; the index is taken modulo 64 to keep the shift
        // within 64 bits.
        const std::uint64_t bit = std::uint64_t{1} << (number % 64);
        store.axis_status[ResourceCategory::AxisStatus_Short][bit] = StatusShortText(text);
        store.axis_status[ResourceCategory::AxisStatus_Description][bit] = text;
    }
    if (ParseResourceKey(key, "ROBOTSTATUS_", {}, &number, kDecimal)) {
        const auto bit = static_cast<std::uint32_t>(std::uint64_t{1} << (number % 64));
        store.robot_status[ResourceCategory::RobotStatus_Short][bit] = StatusShortText(text);
        store.robot_status[ResourceCategory::RobotStatus_Description][bit] = text;
        return;
    }
    // "ATYPE_s_<code>" holds the short name, "ATYPE_d_<code>" the description.
    if (StartsWith(key, "ATYPE_", false) && key.size() > 8) {
        // key.substr(7) starts at the underscore after the kind letter, so the "_" prefix is found
        // at its start: ATYPE_d_12 gives 12. The size check leaves at least one character after
        // "ATYPE_d_".
        if (!ParseResourceKey(key.substr(7), "_", {}, &number, kDecimal)) return;
        // Characters 5 to 7 hold the kind, such as "_d_"; any other kind drops the row.
        const std::string_view kind = key.substr(5, 3);
        const std::string_view category = kind == "_d_"   ? ResourceCategory::AxisType_Description
                                          : kind == "_s_" ? ResourceCategory::AxisType_Name
                                                          : std::string_view();
        if (category.empty()) return;
        // The code is cut to 16 bits, the width of the axis type table's key.
        store.axis_type[category][static_cast<std::uint16_t>(number)] = text;
    } else if (StartsWith(key, "MTYPE_", false) && key.size() > 6) {
        // MTYPE_ keys have no kind letter: the digits start right after the six-character prefix,
        // read with an empty prefix.
        if (ParseResourceKey(key.substr(6), {}, {}, &number, kDecimal)) store.motion_type[number] = text;
    }
}

void ApplySystemErrorRow(SystemErrorStore& store, std::string_view key, std::string_view text) {
    std::uint32_t bit = 0;
    std::string_view category;
    // The two longer prefixes do not contain "StrSysErr0x", so a description or recovery key
    // always reaches its own test; the digits after 0x are read in base 16.
    if (ParseResourceKey(key, "StrSysErr0x", {}, &bit, kHex)) {
        category = ResourceCategory::SystemError_Title;
    } else if (ParseResourceKey(key, "StrSysErrDescr0x", {}, &bit, kHex)) {
        category = ResourceCategory::SystemError_Description;
    } else if (ParseResourceKey(key, "StrSysErrRecovery0x", {}, &bit, kHex)) {
        category = ResourceCategory::SystemError_Resolution;
    } else {
        return;
    }
    store.texts[category][bit] = text;
}

// The alarm numbers are written with decimal digits and read as hexadecimal:
// "StrAlarmNo_10_Name" names alarm 0x10.
void ApplyServexAlarmRow(ServexAlarmStore& store, std::string_view key, std::string_view text) {
    std::uint32_t number = 0;
    std::string_view category;
    // The suffix is searched in the whole key, so "StrAlarmNo_10_Description" fails here for lack
    // of "_Name" and matches the next test.
    if (ParseResourceKey(key, "StrAlarmNo_", "_Name", &number, kHex)) {
        category = ResourceCategory::ServexError_Title;
    } else if (ParseResourceKey(key, "StrAlarmNo_", "_Description", &number, kHex)) {
        category = ResourceCategory::ServexError_Description;
    } else if (ParseResourceKey(key, "StrAlarmNo_", "_Correction_Measures", &number, kHex)) {
        category = ResourceCategory::ServexError_Resolution;
    } else {
        return;
    }
    store.texts[category][static_cast<std::int32_t>(number)] = text;
}

void ApplyCommsRow(CommsStore& store, std::string_view key, std::string_view text) {
    std::uint32_t type = 0;
    // COMMSTYPE_ numbers are decimal.
    if (ParseResourceKey(key, "COMMSTYPE_", {}, &type, kDecimal)) store.names[static_cast<std::int32_t>(type)] = text;
}

// "StrEcatVID_<vendor>h" names a vendor, "StrEcatPID_<vendor>h_<product>h" a
// product; the hexadecimal digits end at the letter h.
void ApplyEthercatIdRow(EthercatIdStore& store, std::string_view key, std::string_view text) {
    std::uint32_t vendor = 0;
    if (ParseResourceKey(key, "StrEcatVID_", {}, &vendor, kHex)) store.vendors[vendor] = text;
    // A vendor row fails this test and ends here. The length check makes position 12, one past the
    // first vendor digit, exist before the search below starts from it.
    if (!ParseResourceKey(key, "StrEcatPID_", {}, &vendor, kHex) || key.size() <= 12) return;
    // In "StrEcatPID_2h_1A2h" the vendor digits start at 11, the search finds the '_' at 13, and
    // "_1A2h" gives product 0x1A2 under vendor 0x2.
    const std::size_t product_start = key.find('_', 12);
    std::uint32_t product = 0;
    if (product_start == std::string_view::npos ||
        !ParseResourceKey(key.substr(product_start), "_", {}, &product, kHex)) {
        return;
    }
    store.products[vendor][product] = text;
}

void ApplyEthercatStandardAlarmRow(EthercatStandardAlarmStore& store, std::string_view key, std::string_view text) {
    std::uint32_t code = 0;
    // The same prefix as the Servex alarms but no suffix: the hexadecimal digits run to the first
    // byte that is not one.
    if (ParseResourceKey(key, "StrAlarmNo_", {}, &code, kHex)) store.names[code] = text;
}

struct MsBusSliceTypeRow {
    MsBusSliceType type;
    const char* name;
    const char* description;
};

// Each row's enum value keys both its name and its description in FillMsBusSliceTypes.
constexpr MsBusSliceTypeRow kMsBusSliceTypeTable[] = {
    {MsBusSliceType::MSDI16N, "MSDI16N", "MS-Bus Digital Input 16 NPN"},
    {MsBusSliceType::MSDI16P, "MSDI16P", "MS-Bus Digital Input 16 PNP"},
    {MsBusSliceType::MSDO16N, "MSDO16N", "MS-Bus Digital Output 16 NPN"},
    {MsBusSliceType::MSDO16P, "MSDO16P", "MS-Bus Digital Output 16 PNP"},
    {MsBusSliceType::MSAI4S, "MSAI4S", "MS-Bus Analogue Input 4"},
    {MsBusSliceType::MSAO4SV, "MSAO4SV", "MS-Bus Analogue Output 4 Voltage"},
    {MsBusSliceType::MSAO4SC, "MSAO4SC", "MS-Bus Analogue Output 4 Current"},
    {MsBusSliceType::MSDI8DO8N, "MSDI8DO8N", "MS-Bus Digital Input(8) and Output(8) NPN"},
    {MsBusSliceType::MSDI8DO8P, "MSDI8DO8P", "MS-Bus Digital Input(8) and Output(8) PNP"},
    {MsBusSliceType::MSDI8N, "MSDI8N", "MS-Bus Digital Input 8 NPN"},
    {MsBusSliceType::MSDO8N, "MSDO8N", "MS-Bus Digital Output 8 NPN"},
    {MsBusSliceType::MSDI8P, "MSDI8P", "MS-Bus Digital Input 8 PNP"},
    {MsBusSliceType::MSDO8P, "MSDO8P", "MS-Bus Digital Output 8 PNP"},
    {MsBusSliceType::MSAI4D, "MSAI4D", "MS-Bus Analogue Input 4D"},
    {MsBusSliceType::MSAO4DV, "MSAO4DV", "MS-Bus Analogue Output 4D Voltage"},
};

}  // namespace

// Each parser binds the shared row loop to one row handler, so the handlers stay internal to this
// file.
bool ParseAxisInfo(const std::string& document, AxisInfoStore& store) {
    return ParseResxRows(document, store, ApplyAxisInfoRow);
}

bool ParseSystemErrors(const std::string& document, SystemErrorStore& store) {
    return ParseResxRows(document, store, ApplySystemErrorRow);
}

bool ParseServexAlarms(const std::string& document, ServexAlarmStore& store) {
    return ParseResxRows(document, store, ApplyServexAlarmRow);
}

bool ParseComms(const std::string& document, CommsStore& store) {
    return ParseResxRows(document, store, ApplyCommsRow);
}

bool ParseEthercatId(const std::string& document, EthercatIdStore& store) {
    return ParseResxRows(document, store, ApplyEthercatIdRow);
}

bool ParseEthercatStandardAlarms(const std::string& document, EthercatStandardAlarmStore& store) {
    return ParseResxRows(document, store, ApplyEthercatStandardAlarmRow);
}

bool FillMsBusSliceTypes(MsBusSliceTypeStore& store) {
    // Reset first, so the table's rows are the store's only content.
    store = MsBusSliceTypeStore{};
    for (const MsBusSliceTypeRow& row : kMsBusSliceTypeTable) {
        const auto type = static_cast<std::int32_t>(row.type);
        store.names[type] = row.name;
        store.descriptions[type] = row.description;
    }
    return true;
}

// Until a load succeeds, each call fetches and parses AxisInfo.resx again.
const AxisInfoStore& AxisInfoStore::Instance() {
    return LoadedStore<AxisInfoStore>(
        [](AxisInfoStore& store) { return LoadResxDocument("AxisInfo.resx", store, ParseAxisInfo); });
}

const SystemErrorStore& SystemErrorStore::Instance() {
    return LoadedStore<SystemErrorStore>(
        [](SystemErrorStore& store) { return LoadResxDocument("SystemErrors.resx", store, ParseSystemErrors); });
}

const ServexAlarmStore& ServexAlarmStore::Instance() {
    return LoadedStore<ServexAlarmStore>(
        [](ServexAlarmStore& store) { return LoadResxDocument("ServexAlarms.resx", store, ParseServexAlarms); });
}

const CommsStore& CommsStore::Instance() {
    return LoadedStore<CommsStore>(
        [](CommsStore& store) { return LoadResxDocument("Comms.resx", store, ParseComms); });
}

const EthercatIdStore& EthercatIdStore::Instance() {
    return LoadedStore<EthercatIdStore>(
        [](EthercatIdStore& store) { return LoadResxDocument("EthercatID.resx", store, ParseEthercatId); });
}

const EthercatStandardAlarmStore& EthercatStandardAlarmStore::Instance() {
    return LoadedStore<EthercatStandardAlarmStore>([](EthercatStandardAlarmStore& store) {
        return LoadResxDocument("EthercatStandardAlarms.resx", store, ParseEthercatStandardAlarms);
    });
}

const MsBusSliceTypeStore& MsBusSliceTypeStore::Instance() {
    // FillMsBusSliceTypes already has the loader's signature, so it is passed without a lambda.
    return LoadedStore<MsBusSliceTypeStore>(FillMsBusSliceTypes);
}

bool ParseResourceKey(std::string_view key, std::string_view prefix, std::string_view suffix,
                      std::uint32_t* number, bool hex) {
    // A search, not a prefix test: the prefix may occur anywhere in the key, and an empty prefix
    // is found at 0.
    const std::size_t prefix_at = key.find(prefix);
    if (prefix_at == std::string_view::npos) return false;
    // The first occurrence in the whole key, not only after the prefix.
    const std::size_t suffix_at = suffix.empty() ? key.size() : key.find(suffix);
    if (suffix_at == std::string_view::npos) return false;
    const std::size_t digits_at = prefix_at + prefix.size();
    // A suffix that occurs before the digits leaves no digit to read.
    if (suffix_at < digits_at) return false;
    // For "StrAlarmNo_10_Name", digits_at is 11 and suffix_at 13, so "10" is read in base 16 as
    // 16.
    return ParseUnsigned(key.data() + digits_at, key.data() + suffix_at, number, hex ? 16 : 10) ==
           ErrorCode::NoError;
}

}  // namespace Velto::PelluxApi::Shared
