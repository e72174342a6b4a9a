#pragma once
#include <string_view>

#include "shared/records.hpp"

namespace Velto::PelluxApi::Shared {

// The API version this module speaks; connection modules receive it at creation.
inline constexpr VersionInfo kApiVersion{1, 3, 0, 1397};
inline constexpr std::string_view kApiVersionString = "1.3.0-rc1+78dad562";

}  // namespace Velto::PelluxApi::Shared
