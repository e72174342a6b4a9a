#pragma once
// Docstring pieces shared by the two EtherCAT method families.

#include <string>
#include <string_view>

// Starts a further line of an argument's description, indented below the
// argument's own line.
#define VELTO_ARG_LINE "\n        "
// Starts a further line of a Returns description.
#define VELTO_RETURNS_LINE "\n    "

namespace Velto::PelluxApi::Python::EthercatDocs {

inline constexpr const char* kSlot = "Slot number of EtherCAT port.";
inline constexpr const char* kResultInVr = "Result is placed in the selected VR variable";

// The summary of a method whose details are in the BASIC help.
inline std::string WithBasicHelp(std::string_view summary) {
    std::string text(summary);
    text += "\nSee Velto BASIC help for more details.";
    return text;
}

}  // namespace Velto::PelluxApi::Python::EthercatDocs
