/*
 * Collects a controller's error state and turns it into ErrorInfo records for a caller's handler,
 * in two phases run by ErrorScan: a scan that reads through the connection and fills per-axis,
 * per-unit and per-slice records keyed by number, then a report that walks those records and hands
 * the ones marked both scanned and in error. Each record carries four flag bits: filled, in error,
 * reported, and a read that answered Fail or NotSupported. A record's reads happen at most once,
 * whichever path reaches it first: the MOTION_ERROR bits, the UNIT_ERROR bits, an axis's slot, or
 * an EtherCAT drive's list of axes. Reporting only starts once the whole scan has finished without
 * a fatal code.
 */
#include "shared/error_checker.hpp"

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "shared/ethercat_drive.hpp"
#include "shared/records.hpp"
#include "shared/utilities.hpp"

namespace Velto::PelluxApi::Shared {

namespace {

// Flags of every record of the scan.
constexpr std::uint32_t kScanned = 0x1000;  // for an axis's EtherCAT part: filled
// Set when a read shows a fault; a record is reported only with both this flag and kScanned.
constexpr std::uint32_t kInError = 0x2000;
// Set by the report step so that each record's report runs at most once.
constexpr std::uint32_t kReported = 0x4000;
constexpr std::uint32_t kReadFailed = 0x8000;  // a read answered Fail or NotSupported

// Joins two record types into one value, e.g. Axis with EthercatSubDevice for an axis that has a
// drive error.
ErrorInfoType WithFlag(ErrorInfoType type, ErrorInfoType flag) {
    return static_cast<ErrorInfoType>(static_cast<std::uint32_t>(type) | static_cast<std::uint32_t>(flag));
}

// These two codes mark a part as unread and let the scan go on; NoError is neither tolerated nor
// fatal.
bool IsTolerated(ErrorCode code) { return code == ErrorCode::Fail || code == ErrorCode::NotSupported; }

bool IsFatal(ErrorCode code) { return code != ErrorCode::NoError && !IsTolerated(code); }

// One per sub-device the unit's EtherCAT enumeration listed, in listing order.
struct SubDeviceEntry {
    EthercatNodeInfo node;
    std::uint32_t flags = 0;
    bool online = false;  // false until its state has been read
};

// flags track the axis's own reads from MOTION_ERROR; ethercat_flags track its drive error, filled
// by the first sub-device that lists the axis.
struct AxisErrorRecord {
    std::uint32_t flags = 0;
    std::int32_t axis = -1;
    AxisType type{};
    AxisStatus status{};  // masked with ERRORMASK
    EthercatSubDevice_Axis ethercat_axis{};
    std::uint32_t ethercat_flags = 0;
    const SubDeviceEntry* sub_device = nullptr;  // the one that listed the axis
    std::uint32_t drive_error_code = 0;
    std::int16_t slot = -1;
};

// Only slices whose bit is set in the unit's warning slice map get a record.
struct SliceErrorRecord {
    MsBusSliceStatus status{};
    MsBusSliceStatusEx status_ex{};
    std::uint32_t flags = 0;
};

// Holds the unit's own state plus the state of its EtherCAT network or its MS-Bus network, each
// with its own flag word.
struct UnitErrorRecord {
    std::uint32_t flags = 0;
    std::int16_t slot = 0;
    SlotCommsType comms_type{};
    std::uint32_t axis_offset = 0;
    std::uint32_t ethercat_flags = 0;
    // Filled once, by the unit's EtherCAT scan, and not changed afterwards:
    // axis records point into it.
    std::vector<SubDeviceEntry> sub_devices;
    std::int32_t ms_bus_slot = 0;
    std::uint32_t ms_bus_flags = 0;
    MsBusErrorFlags ms_bus_error_flags{};
    std::map<std::uint32_t, SliceErrorRecord> slices;  // by address
};

// A bit of scan_flags_ only, separate from the per-record flags.
constexpr std::uint32_t kUnitsScanned = 2;

// Lives for one ErrorChecker call: Scan must finish before Report, which reads the records Scan
// filled.
class ErrorScan {
public:
    ErrorScan(IConnection& connection, ErrorInfoCallback handler, ErrorInfoType mask)
        : connection_(connection),
          axis_parameters_(ParameterInterface<IAxisParameters>(connection)),
          system_parameters_(ParameterInterface<ISystemParameters>(connection)),
          slot_parameters_(ParameterInterface<ISlotParameters>(connection)),
          handler_(std::move(handler)),
          mask_(mask) {}

    // The result is that of the last step run, so a tolerated code from the axes is replaced by
    // the later steps' results.
    ErrorCode Scan() {
        ErrorCode result = ScanAxes();
        if (!IsFatal(result)) result = ScanSystem();
        if (!IsFatal(result)) result = ScanUnits();
        return result;
    }

    void Report();

private:
    // Records are created on first access; numbers outside the accepted range
    // have none. std::map keeps references valid while others are added.
    AxisErrorRecord* Axis(std::int64_t axis) {
        // Bounded by kErrorCheckAxisLimit, so any axis number a module sends, including negative
        // ones, maps to at most 4096 records.
        if (axis < 0 || axis >= kErrorCheckAxisLimit) return nullptr;
        return &axes_[static_cast<std::int32_t>(axis)];
    }
    UnitErrorRecord* Unit(std::int32_t slot) {
        // Only a lower bound: any slot from -16 upwards gets a record.
        if (slot < kLowestSlot) return nullptr;
        return &units_[slot];
    }

    ErrorCode ScanAxes();
    ErrorCode ScanAxis(std::int32_t axis, AxisErrorRecord& record);
    ErrorCode ScanSystem();
    ErrorCode ScanUnits();
    ErrorCode ScanUnit(std::int32_t slot);
    ErrorCode ScanEthercatUnit(UnitErrorRecord& unit);
    void FillDriveErrors(const SubDeviceEntry& entry, const std::vector<std::uint32_t>& codes,
                         UnitErrorRecord& unit);
    ErrorCode ScanMsBusUnit(UnitErrorRecord& unit);
    ErrorCode ScanSlice(UnitErrorRecord& unit, std::uint32_t address);

    // A record passes when its type shares any bit with the mask: with a mask of Axis alone, an
    // Axis plus EthercatSubDevice record is still handed.
    void Hand(const ErrorInfo& info) {
        if ((static_cast<std::uint32_t>(info.type) & static_cast<std::uint32_t>(mask_)) != 0) handler_(info);
    }
    void ReportAxis(AxisErrorRecord& record, const ErrorInfo& blank);
    void ReportUnit(UnitErrorRecord& unit, const ErrorInfo& blank);

    IConnection& connection_;
    IAxisParameters& axis_parameters_;
    ISystemParameters& system_parameters_;
    ISlotParameters& slot_parameters_;
    ErrorInfoCallback handler_;
    ErrorInfoType mask_;
    // Holds kUnitsScanned once ScanUnits has gone through every set bit of UNIT_ERROR without a
    // fatal code.
    std::uint32_t scan_flags_ = 0;
    SystemError system_error_{};
    std::uint32_t system_flags_ = 0;
    std::map<std::int32_t, UnitErrorRecord> units_;  // by slot
    std::map<std::int32_t, AxisErrorRecord> axes_;   // by axis number
};

// MOTION_ERROR bit b of word w stands for axis 64 * w + b. A module whose
// words never reach MOTION_ERROR_COUNT is not read beyond the accepted axes.
ErrorCode ErrorScan::ScanAxes() {
    std::uint32_t count = 0;
    ErrorCode result = system_parameters_.GetSystemParameter_MOTION_ERROR_COUNT(count);
    if (result != ErrorCode::NoError || count == 0) return result;

    ErrorCode tolerated = ErrorCode::NoError;
    std::uint64_t met = 0;
    // The words are read in order until as many set bits as MOTION_ERROR_COUNT have been met, or
    // the 64 words covering axes 0..4095 are used up.
    for (std::uint32_t word = 0; word < kMotionErrorWordLimit && met < count; ++word) {
        std::uint64_t bits = 0;
        result = system_parameters_.GetSystemParameter_MOTION_ERROR(word, bits);
        // Any failing read of a word, Fail and NotSupported included, stops the axis scan and
        // returns that code.
        if (result != ErrorCode::NoError) return result;
        ErrorCode fatal = ErrorCode::NoError;
        ForEachSetBit(bits, [&](std::uint32_t bit) {
            if (fatal != ErrorCode::NoError) return;
            // E.g. word 2, bit 5 gives axis 133.
            const std::int32_t axis = static_cast<std::int32_t>(64 * word + bit);
            // Never null: word stays below 64 and bit below 64, so the axis is below 4096.
            AxisErrorRecord& record = *Axis(axis);
            record.flags |= kInError;
            const ErrorCode scanned = ScanAxis(axis, record);
            if (IsFatal(scanned)) fatal = scanned;
            // Only the last tolerated code is kept; scanning goes on to the next bit.
            if (IsTolerated(scanned)) tolerated = scanned;
            ++met;
        });
        if (fatal != ErrorCode::NoError) return fatal;
    }
    return tolerated;
}

ErrorCode ErrorScan::ScanAxis(std::int32_t axis, AxisErrorRecord& record) {
    // An axis that is already filled is not read again.
    if (HasFlags(record.flags, kScanned)) return ErrorCode::NoError;
    record.axis = axis;
    AxisType type{};
    ErrorCode result = axis_parameters_.GetAxisParameter_ATYPE(axis, type);
    // Returning before kScanned is set leaves the record in error but unreported.
    if (result != ErrorCode::NoError) return result;
    record.type = type;
    AxisStatus status{};
    result = axis_parameters_.GetAxisParameter_AXISSTATUS(axis, status);
    if (result != ErrorCode::NoError) return result;
    AxisStatus error_mask{};
    result = axis_parameters_.GetAxisParameter_ERRORMASK(axis, error_mask);
    if (result != ErrorCode::NoError) return result;
    record.status = static_cast<AxisStatus>(static_cast<std::uint64_t>(status) & static_cast<std::uint64_t>(error_mask));

    ErrorCode unit_result = ErrorCode::NoError;
    // Only an axis whose status has bits left after ERRORMASK has its slot read and its unit
    // scanned.
    if (record.status != AxisStatus::NONE) {
        std::int16_t slot = -1;
        result = axis_parameters_.GetAxisParameter_SLOT_NUMBER(axis, slot);
        if (result != ErrorCode::NoError) return result;
        record.slot = slot;
        // A unit reached this way is filled but not marked in error, so it is reported only if its
        // own reads find a fault.
        unit_result = ScanUnit(slot);
        if (IsFatal(unit_result)) return unit_result;
    }
    record.flags |= kScanned;
    return unit_result;
}

ErrorCode ErrorScan::ScanSystem() {
    // A failed read leaves kScanned unset, so ScanUnits reads SYSTEM_ERROR again.
    if (HasFlags(system_flags_, kScanned)) return ErrorCode::NoError;
    SystemError value{};
    const ErrorCode result = system_parameters_.GetSystemParameter_SYSTEM_ERROR(value);
    if (result != ErrorCode::NoError) return result;
    system_error_ = value;
    if (value != SystemError::NONE) system_flags_ |= kInError;
    system_flags_ |= kScanned;
    return ErrorCode::NoError;
}

ErrorCode ErrorScan::ScanUnits() {
    if (HasFlags(scan_flags_, kUnitsScanned)) return ErrorCode::NoError;
    // Any failure here, tolerated or not, leaves every unit unread.
    ErrorCode result = ScanSystem();
    if (result != ErrorCode::NoError) return result;
    std::uint32_t unit_error = 0;
    result = system_parameters_.GetSystemParameter_UNIT_ERROR(unit_error);
    if (result != ErrorCode::NoError) return result;

    ErrorCode tolerated = ErrorCode::NoError;
    ErrorCode fatal = ErrorCode::NoError;
    ForEachSetBit(unit_error, [&](std::uint32_t bit) {
        if (fatal != ErrorCode::NoError) return;
        const auto slot = static_cast<std::int32_t>(bit);
        // Never null: UNIT_ERROR bits give slots 0..31, above kLowestSlot.
        Unit(slot)->flags |= kInError;
        const ErrorCode scanned = ScanUnit(slot);
        if (IsFatal(scanned)) fatal = scanned;
        if (IsTolerated(scanned)) tolerated = scanned;
    });
    if (fatal != ErrorCode::NoError) return fatal;
    scan_flags_ |= kUnitsScanned;
    return tolerated;
}

ErrorCode ErrorScan::ScanUnit(std::int32_t slot) {
    UnitErrorRecord* unit = Unit(slot);
    // Slots below kLowestSlot are skipped and count as success.
    if (unit == nullptr || HasFlags(unit->flags, kScanned)) return ErrorCode::NoError;
    unit->slot = static_cast<std::int16_t>(slot);
    SlotCommsType comms_type{};
    ErrorCode result = slot_parameters_.GetSlotParameter_COMMSTYPE(slot, comms_type);
    if (result != ErrorCode::NoError) return result;
    unit->comms_type = comms_type;
    std::uint32_t axis_offset = 0;
    result = connection_.GetSlotParameterUInt32Value("AXIS_OFFSET", slot, axis_offset);
    if (result != ErrorCode::NoError) return result;
    unit->axis_offset = axis_offset;

    // Units of any other comms type end the scan with NoError after these two reads.
    if (comms_type == SlotCommsType::Ethercat_Module) result = ScanEthercatUnit(*unit);
    if (comms_type == SlotCommsType::MS_Bus_Module) result = ScanMsBusUnit(*unit);
    unit->flags |= kScanned;
    // Even with a tolerated code the unit is filled, so a unit in error is still reported with
    // what was read.
    if (IsTolerated(result)) unit->flags |= kReadFailed;
    return result;
}

ErrorCode ErrorScan::ScanEthercatUnit(UnitErrorRecord& unit) {
    if (HasFlags(unit.ethercat_flags, kScanned)) return ErrorCode::NoError;
    const std::int32_t slot = unit.slot;
    // Collects every listed sub-device before any is checked, so axis records can point into the
    // vector without it growing afterwards.
    ErrorCode result = connection_.Ethercat_EnumSubDevices(
        slot, [&unit](const EthercatInfo& info, std::string_view) { unit.sub_devices.push_back({info.node_info}); });
    if (IsFatal(result)) return result;
    // A tolerated enumeration leaves the unit with no sub-devices, so none can be reported as
    // offline.
    if (IsTolerated(result)) {
        unit.ethercat_flags |= kScanned | kReadFailed;
        unit.flags |= kReadFailed;
        return result;
    }

    for (SubDeviceEntry& entry : unit.sub_devices) {
        bool online = false;
        const ErrorCode checked =
            connection_.Ethercat_CheckSubDeviceOnline(slot, static_cast<std::int32_t>(entry.node.index), online);
        if (IsFatal(checked)) return checked;
        // online stays false after a tolerated check, so such a sub-device is treated as offline
        // when the unit is reported.
        if (IsTolerated(checked)) {
            entry.flags |= kReadFailed;
            result = checked;
        } else {
            entry.online = online;
            if (!online) entry.flags |= kInError;
        }
        if (entry.online && !HasFlags(entry.flags, kScanned) && entry.node.axis_count > 0) {
            // A drive of another vendor has no model and answers NotSupported,
            // which ends the scan of this unit's network.
            EthercatDrive drive(entry.node.vendor_id, entry.node.product_code, slot, entry.node.conf_addr);
            std::vector<std::uint32_t> codes;
            const ErrorCode read = drive.ReadErrors(&connection_, codes);
            // Any failing read returns before ethercat_flags gets kScanned, so the unit then hands
            // no per-sub-device records and the remaining sub-devices go unchecked.
            if (read != ErrorCode::NoError) return read;
            FillDriveErrors(entry, codes, unit);
        }
        entry.flags |= kScanned;
    }
    unit.ethercat_flags |= kScanned;
    if (IsTolerated(result)) unit.ethercat_flags |= kReadFailed;
    return result;
}

// The n-th code belongs to the n-th axis the sub-device lists. Only the first
// sub-device that lists an axis fills its record.
void ErrorScan::FillDriveErrors(const SubDeviceEntry& entry, const std::vector<std::uint32_t>& codes,
                                UnitErrorRecord& unit) {
    // Bounded by the size of the axes array, whatever axis_count the module reports.
    const std::size_t axis_count = std::min<std::size_t>(entry.node.axis_count, kEthercatNodeAxisCount);
    for (std::size_t j = 0; j < axis_count; ++j) {
        const EthercatSubDevice_Axis& listed = entry.node.axes[j];
        AxisErrorRecord* record = Axis(listed.axis);
        // Skipped: axis numbers outside 0..4095, and axes already filled by an earlier sub-device.
        if (record == nullptr || HasFlags(record->ethercat_flags, kScanned)) continue;
        record->ethercat_axis = listed;
        record->sub_device = &entry;
        // With fewer codes than listed axes, the remaining axes are filled with a zero code and no
        // error.
        if (j < codes.size()) {
            record->drive_error_code = codes[j];
            if (codes[j] != 0) {
                record->ethercat_flags |= kInError;
                unit.ethercat_flags |= kInError;
            }
        }
        record->ethercat_flags |= kScanned;
    }
}

ErrorCode ErrorScan::ScanMsBusUnit(UnitErrorRecord& unit) {
    if (HasFlags(unit.ms_bus_flags, kScanned)) return ErrorCode::NoError;
    // The unit's own slot serves as the network's slot.
    unit.ms_bus_slot = unit.slot;
    MsBusErrorFlags error_flags{};
    ErrorCode result = connection_.MsBus_GetErrorFlags(unit.ms_bus_slot, error_flags);
    // A tolerated read leaves the network filled with no flags and reads no slices.
    if (IsTolerated(result)) {
        unit.ms_bus_flags |= kScanned | kReadFailed;
        return result;
    }
    if (result != ErrorCode::NoError) return result;
    unit.ms_bus_error_flags = error_flags;
    // The flags are reported with the unit's record, so they put the unit
    // itself in error: one reached only through an axis would drop them.
    if (error_flags != MsBusErrorFlags::NONE) {
        unit.flags |= kInError;
        unit.ms_bus_flags |= kInError;
    }

    // Bit n of the map stands for the slice at address n.
    std::uint32_t slice_map = 0;
    result = connection_.MsBus_GetWarningSliceMap(unit.ms_bus_slot, slice_map);
    if (result != ErrorCode::NoError) return result;
    ErrorCode tolerated = ErrorCode::NoError;
    ErrorCode fatal = ErrorCode::NoError;
    ForEachSetBit(slice_map, [&](std::uint32_t address) {
        if (fatal != ErrorCode::NoError) return;
        const ErrorCode scanned = ScanSlice(unit, address);
        if (IsFatal(scanned)) fatal = scanned;
        if (IsTolerated(scanned)) {
            unit.ms_bus_flags |= kReadFailed;
            tolerated = scanned;
        }
    });
    if (fatal != ErrorCode::NoError) return fatal;
    unit.ms_bus_flags |= kScanned;
    return tolerated;
}

ErrorCode ErrorScan::ScanSlice(UnitErrorRecord& unit, std::uint32_t address) {
    MsBusSliceStatus status{};
    ErrorCode result = connection_.MsBus_GetSliceStatus(unit.ms_bus_slot, address, status);
    // A fatal code returns before a slice record is created.
    if (IsFatal(result)) return result;
    SliceErrorRecord& slice = unit.slices[address];
    if (IsTolerated(result)) {
        slice.flags |= kReadFailed;
        return result;
    }
    MsBusSliceStatusEx status_ex{};
    result = connection_.MsBus_GetSliceExtendedStatus(unit.ms_bus_slot, address, status_ex);
    // With both values NONE the slice record stays without flags and is never reported.
    if (result == ErrorCode::NoError) {
        if (status != MsBusSliceStatus::NONE || status_ex != MsBusSliceStatusEx::NONE) {
            slice.status = status;
            slice.status_ex = status_ex;
            slice.flags |= kScanned | kInError;
            unit.flags |= kInError;
            unit.ms_bus_flags |= kInError;
        }
    } else if (IsTolerated(result)) {
        slice.flags |= kReadFailed;
    }
    return result;
}

void ErrorScan::Report() {
    ErrorInfo blank{};
    blank.system_error.system_error = system_error_;
    for (auto& [number, record] : axes_) ReportAxis(record, blank);
    for (auto& [slot, unit] : units_) ReportUnit(unit, blank);
    // One record per set bit of SYSTEM_ERROR, after all axes and units.
    if (HasFlags(system_flags_, kScanned | kInError) && !HasFlags(system_flags_, kReported)) {
        ForEachSetBit(static_cast<std::uint32_t>(system_error_), [&](std::uint32_t bit) {
            ErrorInfo info{};
            info.type = ErrorInfoType::System;
            // E.g. bit 3 gives a record whose system error is 8.
            info.system_error.system_error = static_cast<SystemError>(std::uint32_t{1} << bit);
            Hand(info);
        });
        system_flags_ |= kReported;
    }
}

void ErrorScan::ReportAxis(AxisErrorRecord& record, const ErrorInfo& blank) {
    // Skipped: axes whose reads stopped early, axes created only by a drive's axis list, and axes
    // already reported.
    if (!HasFlags(record.flags, kScanned | kInError) || HasFlags(record.flags, kReported)) return;
    ErrorInfo info = blank;
    info.type = ErrorInfoType::Axis;
    info.axis_error = {record.axis, record.type, record.slot, record.status};
    // Set only when the listed axis's drive code was nonzero; the sub-device's data then joins the
    // same record.
    if (HasFlags(record.ethercat_flags, kScanned | kInError)) {
        const EthercatNodeInfo& node = record.sub_device->node;
        info.type = WithFlag(info.type, ErrorInfoType::EthercatSubDevice);
        EthercatSubDeviceErrorInfo& device = info.ethercat_sub_device_error;
        device.slot = record.slot;
        device.vendor_id = node.vendor_id;
        device.product_code = node.product_code;
        device.index = static_cast<std::int32_t>(node.index);
        device.alias_addr = node.alias_addr;
        device.conf_addr = node.conf_addr;
        device.axis = record.ethercat_axis;
        device.digital_in = node.digital_in;
        device.digital_out = node.digital_out;
        device.analog_in = node.analog_in;
        device.analog_out = node.analog_out;
        device.stepper_out = node.stepper_out;
        device.error_code = static_cast<std::int32_t>(record.drive_error_code);
        device.is_online = record.sub_device->online;
    }
    // Marked before the hand, so the flag is set even if the handler throws.
    record.flags |= kReported;
    Hand(info);
}

void ErrorScan::ReportUnit(UnitErrorRecord& unit, const ErrorInfo& blank) {
    if (!HasFlags(unit.flags, kScanned | kInError) || HasFlags(unit.flags, kReported)) return;
    ErrorInfo info = blank;
    info.type = ErrorInfoType::Unit;
    info.unit_error = {unit.slot, unit.comms_type};
    // The network's error flags travel with every record of an MS-Bus unit.
    if (HasFlags(unit.ms_bus_flags, kScanned) && unit.ms_bus_error_flags != MsBusErrorFlags::NONE) {
        info.type = WithFlag(info.type, ErrorInfoType::MsBus);
        info.ms_bus_network_error = {unit.ms_bus_slot, unit.ms_bus_error_flags};
    }

    // An offline sub-device gets the unit's record with no sub-device detail; two offline
    // sub-devices mean two identical records and no further one.
    bool handed_for_sub_device = false;
    if (HasFlags(unit.ethercat_flags, kScanned)) {
        for (const SubDeviceEntry& entry : unit.sub_devices) {
            if (entry.online) continue;
            Hand(info);
            handed_for_sub_device = true;
        }
    }
    // Each slice in error gives one record per set bit, each with a single status bit; the network
    // slot is filled even when the network flags are NONE.
    if (HasFlags(unit.ms_bus_flags, kScanned | kInError) && !HasFlags(unit.ms_bus_flags, kReported)) {
        for (auto& [address, slice] : unit.slices) {
            if (!HasFlags(slice.flags, kScanned | kInError) || HasFlags(slice.flags, kReported)) continue;
            ErrorInfo slice_info = info;
            slice_info.type = WithFlag(info.type, ErrorInfoType::MsBusSlice);
            slice_info.ms_bus_network_error.slot = unit.ms_bus_slot;
            slice_info.ms_bus_slice_error.address = address;
            // E.g. a status with bits 0 and 2 gives two records, with statuses 1 and 4.
            ForEachSetBit(static_cast<std::uint32_t>(slice.status), [&](std::uint32_t bit) {
                slice_info.ms_bus_slice_error.slice_status = static_cast<MsBusSliceStatus>(std::uint32_t{1} << bit);
                slice_info.ms_bus_slice_error.slice_status_ex = MsBusSliceStatusEx::NONE;
                Hand(slice_info);
            });
            ForEachSetBit(static_cast<std::uint32_t>(slice.status_ex), [&](std::uint32_t bit) {
                slice_info.ms_bus_slice_error.slice_status = MsBusSliceStatus::NONE;
                slice_info.ms_bus_slice_error.slice_status_ex =
                    static_cast<MsBusSliceStatusEx>(std::uint32_t{1} << bit);
                Hand(slice_info);
            });
            slice.flags |= kReported;
        }
        unit.ms_bus_flags |= kReported;
    }
    // The plain unit record is handed once only when no offline sub-device already produced one.
    if (!handed_for_sub_device) Hand(info);
    unit.flags |= kReported;
}

}  // namespace

// Reporting runs only after a scan without a fatal code, so tolerated failures end in NoError and
// a fatal one leaves the handler uncalled.
ErrorCode ErrorChecker(IConnection* const& connection, ErrorInfoCallback handler, ErrorInfoType mask) {
    if (connection == nullptr) return ErrorCode::InvalidContext;
    ErrorScan scan(*connection, std::move(handler), mask);
    const ErrorCode result = scan.Scan();
    if (IsFatal(result)) return result;
    scan.Report();
    return ErrorCode::NoError;
}

}  // namespace Velto::PelluxApi::Shared
