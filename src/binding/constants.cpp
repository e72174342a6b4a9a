// Constant groups (types.SimpleNamespace instances) and the version attributes.

#include <array>
#include <string_view>
#include <utility>

#include "binding/registration.hpp"
#include "shared/api_version.hpp"
#include "shared/records.hpp"

namespace Velto::PelluxApi::Python {

namespace {

using Constant = std::pair<const char*, const char*>;

// Attribute name and value; the values equal the names except the two
// EtherCAT name categories, whose keys have no "_Name" suffix.
constexpr Constant kKnownCategory[] = {
    {"ErrorCode_Name", "ErrorCode_Name"},
    {"ErrorCode_Description", "ErrorCode_Description"},
    {"SystemError_Title", "SystemError_Title"},
    {"SystemError_Description", "SystemError_Description"},
    {"SystemError_Resolution", "SystemError_Resolution"},
    {"AxisStatus_Short", "AxisStatus_Short"},
    {"AxisStatus_Description", "AxisStatus_Description"},
    {"RobotStatus_Short", "RobotStatus_Short"},
    {"RobotStatus_Description", "RobotStatus_Description"},
    {"AxisType_Name", "AxisType_Name"},
    {"AxisType_Description", "AxisType_Description"},
    {"MotionType_Name", "MotionType_Name"},
    {"ServexError_Title", "ServexError_Title"},
    {"ServexError_Description", "ServexError_Description"},
    {"ServexError_Resolution", "ServexError_Resolution"},
    {"MsBusSliceType_Name", "MsBusSliceType_Name"},
    {"MsBusSliceType_Description", "MsBusSliceType_Description"},
    {"CommsType_Name", "CommsType_Name"},
    {"StdEthercatError_Name", "StdEthercatError_Name"},
    {"EthercatVID_Name", "EthercatVID"},
    {"EthercatPID_Name", "EthercatPID"},
};

constexpr Constant kKnownConnectionParameterString[] = {
    {"TcpHostName", "TcpHostName"},
};

// The controller's own name for the send-buffer size carries a trailing blank.
constexpr Constant kKnownConnectionParameterInt[] = {
    {"TcpHostPort", "TcpHostPort"},
    {"TcpConnectTimeoutMS", "TcpConnectTimeoutMS"},
    {"TcpCommandTimeoutMS", "TcpCommandTimeoutMS"},
    {"TcpSendBufferSize", "TcpSendBufferSize "},
};

constexpr Constant kKnownConnectionParameterBool[] = {
    {"TcpSetMultiValuesEnableMode3", "TcpSetMultiValuesEnableMode3"},
    {"TcpNoDelay", "TcpNoDelay"},
};

template <std::size_t N>
void AddConstantGroup(py::module_& module, const py::object& namespace_type, const char* group,
                      const Constant (&constants)[N]) {
    py::object instance = namespace_type();
    for (const auto& [name, value] : constants) instance.attr(name) = py::str(value);
    module.add_object(group, instance);
}

}  // namespace

void RegisterConstantGroups(py::module_& module) {
    py::object namespace_type = py::module_::import("types").attr("SimpleNamespace");
    AddConstantGroup(module, namespace_type, "KnownCategory", kKnownCategory);
    AddConstantGroup(module, namespace_type, "KnownConnectionParameterString",
                     kKnownConnectionParameterString);
    AddConstantGroup(module, namespace_type, "KnownConnectionParameterInt",
                     kKnownConnectionParameterInt);
    AddConstantGroup(module, namespace_type, "KnownConnectionParameterBool",
                     kKnownConnectionParameterBool);
}

void RegisterVersionAttributes(py::module_& module) {
    const Shared::VersionInfo version{Shared::kApiVersion.major, Shared::kApiVersion.minor,
                                      Shared::kApiVersion.patch, Shared::kApiVersion.build};
    module.add_object("ApiVersion", py::cast(version));
    const std::string_view text = Shared::kApiVersionString;
    module.add_object("ApiVersionStr", py::str(text.data(), text.size()));
}

}  // namespace Velto::PelluxApi::Python
