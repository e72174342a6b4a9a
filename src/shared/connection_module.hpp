#pragma once
// What crosses into a connection module when it creates a connection object.
// The module is built separately, so every layout here is binary contract.

#include <cstddef>
#include <cstdint>

#include "shared/api_version.hpp"
#include "shared/callbacks.hpp"
#include "shared/connection_interface.hpp"
#include "shared/error_codes.hpp"

namespace Velto::PelluxApi::Shared {

// The version of this module, handed to the factory: a VersionInfo followed by
// the text of a string view. Spelt out field by field so that the bytes stay
// where modules read them, whatever the standard library does to string_view.
struct VersionRecord {
    std::uint16_t major;
    std::uint16_t minor;
    std::uint16_t patch;
    std::uint16_t build;
    const char* text;          // NUL-terminated
    std::uint64_t text_length;
};
static_assert(sizeof(VersionRecord) == 24);
static_assert(offsetof(VersionRecord, build) == 6);
static_assert(offsetof(VersionRecord, text) == 8);
static_assert(offsetof(VersionRecord, text_length) == 16);

inline constexpr VersionRecord kVersionRecord{
    kApiVersion.major, kApiVersion.minor, kApiVersion.patch, kApiVersion.build,
    kApiVersionString.data(), kApiVersionString.size()};

// The connection's event callback, owned by the caller for the factory call
// only: a module that reports events later keeps a copy.
using ConnectionContext = const EventCallback*;

// The one export of a connection module. On success it returns 0 with
// *connection set; on failure a code, with *connection left null.
using KyxFactory = ErrorCode (*)(std::uint32_t connectionType, const VersionRecord* version,
                                 ConnectionContext context, IConnection** connection);
inline constexpr const char* kKyxFactoryName = "kyx_factory";

}  // namespace Velto::PelluxApi::Shared
