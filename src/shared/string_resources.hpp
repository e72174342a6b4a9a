#pragma once
// Texts by category and key: one entry point for every text the module holds
// (error-code names and messages, the resource stores, EtherCAT names). An
// unknown category or key gives an empty text, never an error. The views
// stay valid until the process ends.
//
// No locks: every caller holds the Python GIL.

#include <cstdint>
#include <functional>
#include <map>
#include <string_view>

namespace Velto::PelluxApi::Shared {

// Returns the text under a numeric key; empty when there is none.
using StringResourceGetter = std::function<std::string_view(std::uint64_t key)>;

// Category name (one of ResourceCategory) -> its getter.
using StringResourceRegistry = std::map<std::string_view, StringResourceGetter, std::less<>>;

// Category name -> getter over a text key. No category takes text keys yet.
using StringResourceTextRegistry =
    std::map<std::string_view, std::function<std::string_view(std::string_view key)>, std::less<>>;

// `category` is matched exactly (case-sensitive). Each getter uses as much of
// the key as its table's key is wide; "EthercatPID" takes the vendor id from
// the low and the product code from the high 32 bits.
std::string_view GetStringResource(std::string_view category, std::uint64_t key);
std::string_view GetStringResource(std::string_view category, std::string_view key);

std::string_view GetEthercatVID_Name(std::uint32_t vendor);
std::string_view GetEthercatPID_Name(std::uint32_t vendor, std::uint32_t product);

}  // namespace Velto::PelluxApi::Shared
