#pragma once
// Collects the error state of a whole controller (axes, system, units with
// their EtherCAT drives and MS-Bus slices) through a connection and reports
// it as ErrorInfo records, one per reportable fact.

#include <cstdint>

#include "shared/callbacks.hpp"
#include "shared/connection_interface.hpp"
#include "shared/enums.hpp"
#include "shared/error_codes.hpp"

namespace Velto::PelluxApi::Shared {

// What the checker accepts from a connection module; anything beyond is
// taken as no such axis or unit rather than trusted.
inline constexpr std::int32_t kErrorCheckAxisLimit = 4096;  // axes 0 .. 4095
inline constexpr std::uint32_t kMotionErrorWordLimit = kErrorCheckAxisLimit / 64;
inline constexpr std::int32_t kLowestSlot = -16;

// Scans first and reports afterwards, in this order: axes (by number), units
// (by slot, with their sub-devices and MS-Bus slices), then one record per set
// bit of SYSTEM_ERROR. Only records whose type shares a flag with `mask` are
// handed to `handler`.
//
// Fail and NotSupported from a read are tolerated: the part concerned stays
// unread and the scan goes on; the result is then 0. Any other failing code
// ends the scan at once and is returned, and nothing is reported. A null
// connection gives InvalidContext. An exception thrown by the handler
// propagates and ends the reporting.
ErrorCode ErrorChecker(IConnection* const& connection, ErrorInfoCallback handler, ErrorInfoType mask);

}  // namespace Velto::PelluxApi::Shared
