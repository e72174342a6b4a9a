#pragma once
// Registration of one enumeration as a native Python enum type.

#include <cstddef>

#include "binding/registration.hpp"

namespace Velto::PelluxApi::Python {

template <typename T>
struct EnumerationMember {
    const char* name;  // Python name
    T value;
    const char* doc;  // null: no docstring
};

// Creates the type with its base and class docstring (empty: none), adds the
// members in order and stores the type on the module.
template <BoundEnumeration T, std::size_t N>
void RegisterEnumeration(py::module_& module, const char* name, const char* doc,
                         const EnumerationMember<T> (&members)[N]) {
    py::native_enum<T> enumeration(module, name, EnumerationKind<T>::kIsFlag ? "enum.IntFlag" : "enum.IntEnum",
                                   doc);
    for (const EnumerationMember<T>& member : members) enumeration.value(member.name, member.value, member.doc);
    enumeration.finalize();
}

}  // namespace Velto::PelluxApi::Python
