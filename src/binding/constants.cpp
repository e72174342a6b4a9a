// Constant groups (types.SimpleNamespace instances) and the version attributes.

#include <array>
#include <string_view>
#include <utility>

#include "binding/registration.hpp"
#include "shared/api_version.hpp"
#include "shared/resource_categories.hpp"

namespace Velto::PelluxApi::Python {

namespace {

using Constant = std::pair<const char*, const char*>;

// Built from the X-macro list: each VELTO_STRING_RESOURCE_CATEGORIES entry becomes a pair of its
// stringized attribute name and its category text.
constexpr Constant kKnownCategory[] = {
#define VELTO_KNOWN_CATEGORY(attribute, name) {#attribute, name},
    VELTO_STRING_RESOURCE_CATEGORIES(VELTO_KNOWN_CATEGORY)
#undef VELTO_KNOWN_CATEGORY
};

// Each pair is the Python attribute name and the text that the by-name connection-parameter
// methods expect.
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

// N is deduced from the table, so adding a row needs no change here.
template <std::size_t N>
void AddConstantGroup(py::module_& module, const py::object& namespace_type, const char* group,
                      const Constant (&constants)[N]) {
    // Each group is its own SimpleNamespace instance whose attributes are plain str values.
    py::object instance = namespace_type();
    for (const auto& [name, value] : constants) instance.attr(name) = py::str(value);
    module.add_object(group, instance);
}

}  // namespace

void RegisterConstantGroups(py::module_& module) {
    // The SimpleNamespace type is looked up once and passed to every group.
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
    // ApiVersion goes through py::cast, so its Python form is that of the version record's caster.
    // ApiVersionStr is built from the view's length rather than by searching for a NUL.
    module.add_object("ApiVersion", py::cast(Shared::kApiVersion));
    const std::string_view text = Shared::kApiVersionString;
    module.add_object("ApiVersionStr", py::str(text.data(), text.size()));
}

}  // namespace Velto::PelluxApi::Python
