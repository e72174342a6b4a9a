#pragma once
// Error codes of the maker's own EtherCAT drives: read over CoE and named from
// the string resources. The drive model is chosen by product code; a
// sub-device of any other vendor has no model, so nothing can be read from it
// and its codes have no names.

#include <cstdint>
#include <string_view>
#include <vector>

#include "shared/connection_interface.hpp"
#include "shared/error_codes.hpp"

namespace Velto::PelluxApi::Shared {

// The EtherCAT vendor id under which the maker's drives identify themselves.
inline constexpr std::uint32_t OwnEthercatVendorId = 0x5645'4C54;

// What a drive model needs to address its sub-device.
struct EthercatDevice {
    std::uint32_t vendor_id = 0;
    std::uint32_t reserved = 0;  // always 0
    std::int32_t slot = -1;
    std::uint32_t conf_addr = 0;
};

class IEthercatDrive {
public:
    // The drive's current error codes, in the order of its axes; empty when
    // it reports none. A failed CoE read is returned unchanged and leaves
    // `errors` empty. `connection` must not be null.
    virtual ErrorCode ReadErrors(IConnection* connection, const EthercatDevice& device,
                                 std::vector<std::uint32_t>& errors) = 0;
    // The name of one of its codes; empty when it has none.
    virtual std::string_view GetErrorText(std::uint32_t error_code) = 0;
    virtual ~IEthercatDrive() = default;
};

// Built on the caller's stack for one lookup or one scan step.
class EthercatDrive final : public EthercatDevice {
public:
    EthercatDrive(std::uint32_t vendor_id, std::uint32_t product_code, std::int32_t slot, std::uint32_t conf_addr);
    EthercatDrive(const EthercatDrive&) = delete;
    EthercatDrive& operator=(const EthercatDrive&) = delete;

    // NotSupported, with `errors` untouched, when the drive has no model.
    virtual ErrorCode ReadErrors(IConnection* connection, std::vector<std::uint32_t>& errors);
    virtual std::string_view GetErrorText(std::uint32_t error_code);

private:
    IEthercatDrive* model_ = nullptr;  // one of the process-wide models
};

}  // namespace Velto::PelluxApi::Shared
