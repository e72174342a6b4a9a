/*
 * Maps an EtherCAT sub-device to one of several process-wide drive models and forwards error reads
 * and error names to that model. EthercatDrive keeps the device address only when the vendor id
 * equals OwnEthercatVendorId, and it chooses the model by product code. Each model reads its error
 * objects with the connection's CoE read and names its codes from one resource category.
 */
#include "shared/ethercat_drive.hpp"

#include "shared/resource_categories.hpp"
#include "shared/string_resources.hpp"

namespace Velto::PelluxApi::Shared {

namespace {

struct CoeObject {
    std::uint16_t index;
    std::uint8_t subindex;
};

// The low 32 bits of a CoE value; 0 means no error.
ErrorCode ReadErrorObject(IConnection* connection, const EthercatDevice& device, CoeObject object,
                          std::uint32_t& code) {
    // `code` is written only when the read succeeds, so a failed read leaves the caller's value as
    // it was.
    std::int64_t value = 0;
    const ErrorCode result =
        connection->Ethercat_CoRead_IntValue(device.slot, static_cast<std::int32_t>(device.conf_addr), object.index,
                                             object.subindex, Co_ObjectType::Unsigned16, value);
    if (result == ErrorCode::NoError) code = static_cast<std::uint32_t>(value);
    return result;
}

// A drive that reports one error code in one CoE object.
class SingleObjectDrive : public IEthercatDrive {
public:
    SingleObjectDrive(CoeObject object, std::string_view category) : object_(object), category_(category) {}

    ErrorCode ReadErrors(IConnection* connection, const EthercatDevice& device,
                         std::vector<std::uint32_t>& errors) override {
        errors.clear();
        std::uint32_t code = 0;
        const ErrorCode result = ReadErrorObject(connection, device, object_, code);
        if (result != ErrorCode::NoError) return result;
        // A zero code means no error, so `errors` stays empty.
        if (code != 0) errors.push_back(code);
        return ErrorCode::NoError;
    }

    std::string_view GetErrorText(std::uint32_t error_code) override {
        return GetStringResource(category_, error_code);
    }

private:
    CoeObject object_;
    std::string_view category_;
};

// Any other drive of the maker: the standard error code of a CiA 402 drive.
class DefaultDevice final : public SingleObjectDrive {
public:
    DefaultDevice() : SingleObjectDrive({0x603F, 0x00}, ResourceCategory::StdEthercatError_Name) {}
};

class VeltoServex3 final : public SingleObjectDrive {
public:
    VeltoServex3() : SingleObjectDrive({0x3681, 0x01}, ResourceCategory::StdEthercatError_Name) {}
};

class VeltoServex4 final : public SingleObjectDrive {
public:
    // Reads the same object as VeltoServex3, but names its codes from the servo alarm titles
    // instead of the standard EtherCAT names.
    VeltoServex4() : SingleObjectDrive({0x3681, 0x01}, ResourceCategory::ServexError_Title) {}
};

// Two axes, one error object each. Both codes are reported as soon as one of
// them is set, because a code's position names the axis it belongs to.
class VeltoServex5 final : public IEthercatDrive {
public:
    ErrorCode ReadErrors(IConnection* connection, const EthercatDevice& device,
                         std::vector<std::uint32_t>& errors) override {
        errors.clear();
        std::uint32_t first = 0;
        // When the first read fails, the second object is not read; either failure returns with
        // `errors` already cleared.
        ErrorCode result = ReadErrorObject(connection, device, {0x3838, 0x00}, first);
        if (result != ErrorCode::NoError) return result;
        std::uint32_t second = 0;
        result = ReadErrorObject(connection, device, {0x4038, 0x00}, second);
        if (result != ErrorCode::NoError) return result;
        // Example: first 0 and second 0x12 give {0, 0x12}, which keeps the second code in the
        // second axis's position.
        if (first != 0 || second != 0) errors.assign({first, second});
        return ErrorCode::NoError;
    }

    std::string_view GetErrorText(std::uint32_t error_code) override {
        return GetStringResource(ResourceCategory::ServexError_Title, error_code);
    }
};

template <class Model>
IEthercatDrive* ModelInstance() {
    // One instance per model type, built on first use and shared by every EthercatDrive for the
    // rest of the process.
    static Model model;
    return &model;
}

IEthercatDrive* SelectModel(std::uint32_t product_code) {
    switch (product_code) {
    case 0x1000:
        return ModelInstance<VeltoServex4>();
    case 0x1001:
        return ModelInstance<VeltoServex5>();
    case 0x1002:
        return ModelInstance<VeltoServex3>();
    default:
        // Any product code not listed above gets the standard CiA 402 error object.
        return ModelInstance<DefaultDevice>();
    }
}

}  // namespace

EthercatDrive::EthercatDrive(std::uint32_t vendor_id, std::uint32_t product_code, std::int32_t slot,
                             std::uint32_t conf_addr) {
    // For another vendor the constructor stops here: model_ stays null and the device keeps its
    // defaults (slot -1, conf_addr 0), so ReadErrors returns NotSupported and GetErrorText gives
    // empty text.
    if (vendor_id != OwnEthercatVendorId) return;
    model_ = SelectModel(product_code);
    this->vendor_id = vendor_id;
    this->slot = slot;
    this->conf_addr = conf_addr;
}

ErrorCode EthercatDrive::ReadErrors(IConnection* connection, std::vector<std::uint32_t>& errors) {
    if (model_ == nullptr) return ErrorCode::NotSupported;
    // The drive passes itself as the EthercatDevice, so the model addresses the slot and
    // configured address stored by the constructor.
    return model_->ReadErrors(connection, *this, errors);
}

std::string_view EthercatDrive::GetErrorText(std::uint32_t error_code) {
    return model_ == nullptr ? std::string_view() : model_->GetErrorText(error_code);
}

}  // namespace Velto::PelluxApi::Shared
