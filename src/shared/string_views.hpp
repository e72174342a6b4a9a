#pragma once
// Lists of names cross into a connection module as vectors of string views.

#include <string>
#include <string_view>
#include <vector>

namespace Velto::PelluxApi::Shared {

// View i covers string i; the views stay valid while the strings live unchanged.
inline std::vector<std::string_view> ToStringViews(const std::vector<std::string>& strings) {
    return {strings.begin(), strings.end()};
}

}  // namespace Velto::PelluxApi::Shared
