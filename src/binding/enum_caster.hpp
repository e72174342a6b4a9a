#pragma once
// Conversion of the bound enumerations at the Python boundary, for arguments,
// results, record fields and callback arguments alike.
//
// Python to native: only an instance of the enumeration's Python type
// converts, never a plain int. Native to Python: the Python type is called
// with the integer, so an IntEnum value that is no member raises ValueError.
// Flag words cross as their bit pattern of the underlying width: a signed
// 32-bit flag word with bit 31 set reaches Python as a non-negative int
// (Python's flag type would drop bits of a negative value) and comes back
// with every bit. A value that fits the width in neither signed nor unsigned
// form does not convert.

#include <pybind11/native_enum.h>
#include <pybind11/pybind11.h>

#include <cstdint>
#include <limits>
#include <type_traits>
#include <typeindex>

#include "binding/enumeration_kinds.hpp"

namespace Velto::PelluxApi::Python {

template <typename T>
concept BoundEnumeration = requires { EnumerationKind<T>::kIsFlag; };

}  // namespace Velto::PelluxApi::Python

namespace pybind11::detail {

template <typename T>
struct type_caster_enum_type_enabled<T, enable_if_t<Velto::PelluxApi::Python::BoundEnumeration<T>>>
    : std::false_type {};

template <typename T>
class type_caster<T, enable_if_t<Velto::PelluxApi::Python::BoundEnumeration<T>>> {
    using Underlying = std::underlying_type_t<T>;
    using Bits = std::make_unsigned_t<Underlying>;
    static constexpr bool kIsFlag = Velto::PelluxApi::Python::EnumerationKind<T>::kIsFlag;

    static handle PythonType() {
        return global_internals_native_enum_type_map_get_item(std::type_index(typeid(T)));
    }

    // The bit pattern of `number` when it fits the width as signed or unsigned.
    static bool ToBits(handle number, Bits* bits) {
        int overflow = 0;
        const long long as_signed = PyLong_AsLongLongAndOverflow(number.ptr(), &overflow);
        if (as_signed == -1 && PyErr_Occurred()) {
            PyErr_Clear();
            return false;
        }
        if (overflow < 0) return false;
        if (overflow == 0) {
            using Signed = std::make_signed_t<Underlying>;
            if (as_signed < std::numeric_limits<Signed>::min()) return false;
            if (as_signed >= 0 && static_cast<unsigned long long>(as_signed) > std::numeric_limits<Bits>::max())
                return false;
            *bits = static_cast<Bits>(as_signed);
            return true;
        }
        const unsigned long long as_unsigned = PyLong_AsUnsignedLongLong(number.ptr());
        if (PyErr_Occurred()) {
            PyErr_Clear();
            return false;
        }
        if (as_unsigned > std::numeric_limits<Bits>::max()) return false;
        *bits = static_cast<Bits>(as_unsigned);
        return true;
    }

public:
    PYBIND11_TYPE_CASTER(T, const_name<T>());

    bool load(handle src, bool /*convert*/) {
        const handle type = PythonType();
        if (!type || !isinstance(src, type)) return false;
        Bits bits = 0;
        if (!ToBits(src.attr("value"), &bits)) return false;
        value = static_cast<T>(static_cast<Underlying>(bits));
        return true;
    }

    static handle cast(T src, return_value_policy /*policy*/, handle /*parent*/) {
        const handle type = PythonType();
        if (!type) throw cast_error("enumeration type is not registered");
        const auto number = static_cast<Underlying>(src);
        if constexpr (kIsFlag) {
            return type(int_(static_cast<Bits>(number))).release();
        } else {
            return type(int_(number)).release();
        }
    }
};

}  // namespace pybind11::detail
