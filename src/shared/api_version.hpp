#pragma once
#include <cstdint>
#include <string_view>

namespace Velto::PelluxApi::Shared {

// The API version this module speaks; connection modules receive it at creation.
struct ApiVersionNumbers {
    std::uint16_t major;
    std::uint16_t minor;
    std::uint16_t patch;
    std::uint16_t build;
};
inline constexpr ApiVersionNumbers kApiVersion{1, 3, 0, 1397};
inline constexpr std::string_view kApiVersionString = "1.3.0-rc1+78dad562";

}  // namespace Velto::PelluxApi::Shared
