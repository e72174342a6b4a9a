#pragma once
// Docstring pieces shared by the two EtherCAT method families.

// Starts a further line of an argument's description, indented below the
// argument's own line.
#define VELTO_ARG_LINE "\n        "
// Starts a further line of a Returns description.
#define VELTO_RETURNS_LINE "\n    "

namespace Velto::PelluxApi::Python::EthercatDocs {

inline constexpr const char* kSlot = "Slot number of EtherCAT port.";
inline constexpr const char* kResultInVr = "Result is placed in the selected VR variable";

}  // namespace Velto::PelluxApi::Python::EthercatDocs
