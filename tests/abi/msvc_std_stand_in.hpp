// Stand-ins for the few standard-library types that the connection interface
// headers use. No Microsoft standard library exists on Linux, yet the layout
// check compiles those headers for the Microsoft ABI, where only names,
// overloads and argument types decide the tables; these declarations give the
// compiler just that. Nothing built against them is ever linked or run.
#pragma once

#include <stddef.h>

namespace std {

using size_t = ::size_t;
using int8_t = __INT8_TYPE__;
using int16_t = __INT16_TYPE__;
using int32_t = __INT32_TYPE__;
using int64_t = __INT64_TYPE__;
using uint8_t = __UINT8_TYPE__;
using uint16_t = __UINT16_TYPE__;
using uint32_t = __UINT32_TYPE__;
using uint64_t = __UINT64_TYPE__;

template <class T, class U>
inline constexpr bool is_same_v = __is_same(T, U);
template <class T>
inline constexpr bool is_signed_v = __is_signed(T);
template <class T>
inline constexpr bool is_unsigned_v = __is_unsigned(T);
template <class T>
inline constexpr bool is_trivially_copyable_v = __is_trivially_copyable(T);
template <class T>
using underlying_type_t = __underlying_type(T);

template <class Char>
class basic_string_view {
    const Char* data_;
    size_t size_;
};
using string_view = basic_string_view<char>;

template <class Char>
class basic_string {
    Char* data_;
    size_t size_;
    size_t capacity_;
};
using string = basic_string<char>;

template <class T>
class vector {
    T* first_;
    T* last_;
    T* end_;
};

template <class Signature>
class function;
template <class Result, class... Arguments>
class function<Result(Arguments...)> {
    void* storage_[8];
};

}  // namespace std
