/*
 * Answers a text lookup by category name and numeric key through one registry of getters built on
 * first use. Each store getter turns the 64-bit key into its table's key type and reads the
 * matching resource store through that store's Instance, so a store is first loaded, or retried,
 * by the lookup that needs it. Error-code texts and EtherCAT names come from lookup functions
 * rather than from a store table.
 */
#include "shared/string_resources.hpp"

#include "shared/error_codes.hpp"
#include "shared/resource_categories.hpp"
#include "shared/resource_stores.hpp"

namespace Velto::PelluxApi::Shared {

namespace {

// A category of one of a store's category tables; the key is cut to the
// width of the table's key.
template <class Store, class Key>
StringResourceGetter CategoryGetter(const CategoryTable<Key> Store::*table, std::string_view category) {
    // Captures the member pointer and the category, not the store, so every call goes through
    // Instance and sees the store once it has loaded; for AxisType_Name a key of 0x10005 becomes
    // 5.
    return [table, category](std::uint64_t key) {
        return FindResourceString(Store::Instance().*table, category, static_cast<Key>(key));
    };
}

// Like CategoryGetter, for stores whose table has no categories.
template <class Store, class Key>
StringResourceGetter TableGetter(const TextTable<Key> Store::*table) {
    return [table](std::uint64_t key) { return FindResourceString(Store::Instance().*table, static_cast<Key>(key)); };
}

// Built on first use and only read afterwards.
const StringResourceRegistry& CategoryRegistry() {
    namespace C = ResourceCategory;
    // The registry key is also the key into the store's category table, so both use the same
    // ResourceCategory string.
    static const StringResourceRegistry registry = {
        {C::ErrorCode_Name, [](std::uint64_t key) { return GetErrorNameRef(static_cast<ErrorCode>(key)); }},
        {C::ErrorCode_Description, [](std::uint64_t key) { return GetErrorStringRef(static_cast<ErrorCode>(key)); }},
        {C::SystemError_Title, CategoryGetter(&SystemErrorStore::texts, C::SystemError_Title)},
        {C::SystemError_Description, CategoryGetter(&SystemErrorStore::texts, C::SystemError_Description)},
        {C::SystemError_Resolution, CategoryGetter(&SystemErrorStore::texts, C::SystemError_Resolution)},
        {C::AxisStatus_Short, CategoryGetter(&AxisInfoStore::axis_status, C::AxisStatus_Short)},
        {C::AxisStatus_Description, CategoryGetter(&AxisInfoStore::axis_status, C::AxisStatus_Description)},
        {C::RobotStatus_Short, CategoryGetter(&AxisInfoStore::robot_status, C::RobotStatus_Short)},
        {C::RobotStatus_Description, CategoryGetter(&AxisInfoStore::robot_status, C::RobotStatus_Description)},
        {C::AxisType_Name, CategoryGetter(&AxisInfoStore::axis_type, C::AxisType_Name)},
        {C::AxisType_Description, CategoryGetter(&AxisInfoStore::axis_type, C::AxisType_Description)},
        {C::MotionType_Name, TableGetter(&AxisInfoStore::motion_type)},
        {C::ServexError_Title, CategoryGetter(&ServexAlarmStore::texts, C::ServexError_Title)},
        {C::ServexError_Description, CategoryGetter(&ServexAlarmStore::texts, C::ServexError_Description)},
        {C::ServexError_Resolution, CategoryGetter(&ServexAlarmStore::texts, C::ServexError_Resolution)},
        {C::MsBusSliceType_Name, TableGetter(&MsBusSliceTypeStore::names)},
        {C::MsBusSliceType_Description, TableGetter(&MsBusSliceTypeStore::descriptions)},
        {C::CommsType_Name, TableGetter(&CommsStore::names)},
        {C::StdEthercatError_Name, TableGetter(&EthercatStandardAlarmStore::names)},
        {C::EthercatVID_Name, [](std::uint64_t key) { return GetEthercatVID_Name(static_cast<std::uint32_t>(key)); }},
        {C::EthercatPID_Name,
         [](std::uint64_t key) {
             // A key of 0x000001A200000002 asks for product 0x1A2 of vendor 0x2.
             return GetEthercatPID_Name(static_cast<std::uint32_t>(key), static_cast<std::uint32_t>(key >> 32));
         }},
    };
    return registry;
}

const StringResourceTextRegistry& TextRegistry() {
    // Default-constructed and never filled, so every text-key lookup misses and returns the empty
    // view.
    static const StringResourceTextRegistry registry;
    return registry;
}

}  // namespace

std::string_view GetStringResource(std::string_view category, std::uint64_t key) {
    const StringResourceRegistry& registry = CategoryRegistry();
    // An unknown category returns the empty view without calling any getter, so no store is
    // loaded.
    const auto found = registry.find(category);
    return found == registry.end() ? std::string_view() : found->second(key);
}

std::string_view GetStringResource(std::string_view category, std::string_view key) {
    const StringResourceTextRegistry& registry = TextRegistry();
    const auto found = registry.find(category);
    return found == registry.end() ? std::string_view() : found->second(key);
}

std::string_view GetEthercatVID_Name(std::uint32_t vendor) {
    // The first call loads the EtherCAT ID store; an unknown vendor gives the empty view.
    return FindResourceString(EthercatIdStore::Instance().vendors, vendor);
}

std::string_view GetEthercatPID_Name(std::uint32_t vendor, std::uint32_t product) {
    const auto& products = EthercatIdStore::Instance().products;
    // An unknown vendor returns before any product search.
    const auto found = products.find(vendor);
    return found == products.end() ? std::string_view() : FindResourceString(found->second, product);
}

}  // namespace Velto::PelluxApi::Shared
