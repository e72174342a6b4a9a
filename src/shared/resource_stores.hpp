#pragma once
// Process-wide stores of the texts in the resource library's documents. Each
// store is built on its first use: its document is fetched, read with the XML
// reader and its `data` rows sorted into tables by the document's key scheme.
// A document that cannot be fetched or read leaves the store empty and is
// looked for again at the next use. Once loaded, a store never changes, so
// views of its texts stay valid until the process ends.
//
// No locks: every user holds the Python GIL, which serialises loading.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>

#include "resources/resource_library.hpp"
#include "shared/enums.hpp"

namespace Velto::PelluxApi::Shared {

template <class Key>
using TextTable = std::map<Key, std::string>;

// Category name (one of ResourceCategory) -> texts of that category.
template <class Key>
using CategoryTable = std::map<std::string_view, TextTable<Key>, std::less<>>;

// The text under `key`, or an empty view (null data) when there is none.
template <class Key>
std::string_view FindResourceString(const TextTable<Key>& table, std::type_identity_t<Key> key) {
    const auto found = table.find(key);
    return found == table.end() ? std::string_view() : std::string_view(found->second);
}

template <class Key>
std::string_view FindResourceString(const CategoryTable<Key>& table, std::string_view category,
                                    std::type_identity_t<Key> key) {
    const auto found = table.find(category);
    return found == table.end() ? std::string_view() : FindResourceString(found->second, key);
}

struct AxisInfoStore {
    CategoryTable<std::uint64_t> axis_status;  // status bit -> text
    CategoryTable<std::uint32_t> robot_status;
    CategoryTable<std::uint16_t> axis_type;
    TextTable<std::uint32_t> motion_type;

    static const AxisInfoStore& Instance();
};

struct SystemErrorStore {
    CategoryTable<std::uint32_t> texts;  // system-error bit -> text

    static const SystemErrorStore& Instance();
};

struct ServexAlarmStore {
    CategoryTable<std::int32_t> texts;  // alarm number -> text

    static const ServexAlarmStore& Instance();
};

struct CommsStore {
    TextTable<std::int32_t> names;  // slot module type -> name

    static const CommsStore& Instance();
};

struct EthercatIdStore {
    TextTable<std::uint32_t> vendors;                            // vendor id -> name
    std::map<std::uint32_t, TextTable<std::uint32_t>> products;  // vendor id -> product code -> name

    static const EthercatIdStore& Instance();
};

struct EthercatStandardAlarmStore {
    TextTable<std::uint32_t> names;  // drive error code -> name

    static const EthercatStandardAlarmStore& Instance();
};

// Filled from a table built into the module, not from a document.
struct MsBusSliceTypeStore {
    TextTable<std::int32_t> names;  // slice type -> short name
    TextTable<std::int32_t> descriptions;

    static const MsBusSliceTypeStore& Instance();
};

// Document parsers: on a document the XML reader accepts, empty the store and
// fill it from the rows that fit the scheme (a later row replaces an earlier
// one with the same key); otherwise false with the store left as it was.
bool ParseAxisInfo(const std::string& document, AxisInfoStore& store);
bool ParseSystemErrors(const std::string& document, SystemErrorStore& store);
bool ParseServexAlarms(const std::string& document, ServexAlarmStore& store);
bool ParseComms(const std::string& document, CommsStore& store);
bool ParseEthercatId(const std::string& document, EthercatIdStore& store);
bool ParseEthercatStandardAlarms(const std::string& document, EthercatStandardAlarmStore& store);

bool FillMsBusSliceTypes(MsBusSliceTypeStore& store);

// Fetches the named document from the resource library and hands a copy of
// its bytes to `parse`; false when the library does not hold it.
template <class Store>
bool LoadResxDocument(const char* name, Store& store, bool (*parse)(const std::string&, Store&)) {
    std::size_t size = 0;
    const void* data = kyx_get_resource(name, &size);
    if (data == nullptr) return false;
    return parse(std::string(static_cast<const char*>(data), size), store);
}

// Reads the number of a resource key: the digits right after the first
// occurrence of `prefix` (an empty prefix: the start of the key), up to the
// first occurrence of `suffix` (empty: the end of the key) or the first byte
// that is no digit. False when the prefix or suffix is missing, no digit
// follows the prefix or the value does not fit in 32 bits.
bool ParseResourceKey(std::string_view key, std::string_view prefix, std::string_view suffix,
                      std::uint32_t* number, bool hex);

}  // namespace Velto::PelluxApi::Shared
