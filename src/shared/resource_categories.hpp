#pragma once
// The names of the string-resource categories: the keys of the resource
// stores' category tables, of the string-resource registry and the values of
// the Python constant group KnownCategory, all from this one list.

#include <string_view>

// X(attribute, name): the KnownCategory attribute and the category's name.
// Only the two EtherCAT name categories differ from their attribute.
#define VELTO_STRING_RESOURCE_CATEGORIES(X)                    \
    X(ErrorCode_Name, "ErrorCode_Name")                        \
    X(ErrorCode_Description, "ErrorCode_Description")          \
    X(SystemError_Title, "SystemError_Title")                  \
    X(SystemError_Description, "SystemError_Description")      \
    X(SystemError_Resolution, "SystemError_Resolution")        \
    X(AxisStatus_Short, "AxisStatus_Short")                    \
    X(AxisStatus_Description, "AxisStatus_Description")        \
    X(RobotStatus_Short, "RobotStatus_Short")                  \
    X(RobotStatus_Description, "RobotStatus_Description")      \
    X(AxisType_Name, "AxisType_Name")                          \
    X(AxisType_Description, "AxisType_Description")            \
    X(MotionType_Name, "MotionType_Name")                      \
    X(ServexError_Title, "ServexError_Title")                  \
    X(ServexError_Description, "ServexError_Description")      \
    X(ServexError_Resolution, "ServexError_Resolution")        \
    X(MsBusSliceType_Name, "MsBusSliceType_Name")              \
    X(MsBusSliceType_Description, "MsBusSliceType_Description") \
    X(CommsType_Name, "CommsType_Name")                        \
    X(StdEthercatError_Name, "StdEthercatError_Name")          \
    X(EthercatVID_Name, "EthercatVID")                         \
    X(EthercatPID_Name, "EthercatPID")

namespace Velto::PelluxApi::Shared::ResourceCategory {

#define VELTO_DEFINE_CATEGORY(attribute, name) inline constexpr std::string_view attribute = name;
VELTO_STRING_RESOURCE_CATEGORIES(VELTO_DEFINE_CATEGORY)
#undef VELTO_DEFINE_CATEGORY

}  // namespace Velto::PelluxApi::Shared::ResourceCategory
