#pragma once
// Argument types whose conversion from Python the module controls itself.
//
// TextArgument: a str (its UTF-8 text), bytes or bytearray. A bytearray is
// copied, because other Python code may change it while an operation runs
// without the GIL; str and bytes are immutable and used in place.
//
// NumpyArray<T>: a C-contiguous, aligned NumPy array of element type T. An
// array of exactly that dtype is used in place (the first, non-converting
// pass of overload resolution takes only those); anything else is converted
// into a new array by NumPy without forced casting. Number arrays given as
// plain Python sequences are converted element by element instead, by the
// rules of a scalar argument of the element type: for integers floats and
// out-of-range values do not convert (NumPy would truncate or wrap them), for
// floating point None and str do not (NumPy would make NaN or parse text).
// A list or tuple of exact ints and floats, the common case, is read straight
// from its items; any other item sends the whole sequence the general way.
// Range arrays convert only from other structured arrays (field by field) or
// from nested sequences whose innermost items are (start, count) pairs of
// ints: NumPy would copy a plain number into both fields, truncate floats
// and parse text.
//
// ListArgument<T>: a sequence converted to std::vector<T> as pybind11 does,
// except that a sequence whose len() or items raise (a 0-d array, say) is
// refused like any other argument that does not convert, instead of its
// error escaping from the middle of overload resolution.

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "shared/records.hpp"

namespace Velto::PelluxApi::Python {

class TextArgument {
public:
    std::string_view view() const noexcept { return owned_ ? std::string_view(copy_) : borrowed_; }

    void Borrow(std::string_view text) noexcept {
        borrowed_ = text;
        owned_ = false;
    }
    void Copy(std::string_view text) {
        copy_.assign(text);
        owned_ = true;
    }

private:
    std::string_view borrowed_;
    std::string copy_;
    bool owned_ = false;
};

template <class T>
struct NumpyArray {
    pybind11::array_t<T, pybind11::array::c_style> array;
};

template <class T>
struct ListArgument {
    std::vector<T> values;
};

}  // namespace Velto::PelluxApi::Python

namespace pybind11::detail {

template <>
struct type_caster<Velto::PelluxApi::Python::TextArgument> {
    PYBIND11_TYPE_CASTER(Velto::PelluxApi::Python::TextArgument, const_name("str"));

    bool load(handle src, bool /*convert*/) {
        PyObject* object = src.ptr();
        if (PyUnicode_Check(object)) {
            Py_ssize_t size = 0;
            const char* data = PyUnicode_AsUTF8AndSize(object, &size);
            if (data == nullptr) {
                PyErr_Clear();
                return false;
            }
            value.Borrow({data, static_cast<std::size_t>(size)});
            return true;
        }
        if (PyBytes_Check(object)) {
            value.Borrow({PyBytes_AS_STRING(object), static_cast<std::size_t>(PyBytes_GET_SIZE(object))});
            return true;
        }
        if (PyByteArray_Check(object)) {
            value.Copy({PyByteArray_AS_STRING(object), static_cast<std::size_t>(PyByteArray_GET_SIZE(object))});
            return true;
        }
        return false;
    }

    static handle cast(const Velto::PelluxApi::Python::TextArgument& text, return_value_policy, handle) {
        const std::string_view view = text.view();
        return str(view.data(), view.size()).release();
    }
};

template <class T>
struct type_caster<Velto::PelluxApi::Python::ListArgument<T>> {
    using List = std::vector<T>;
    PYBIND11_TYPE_CASTER(Velto::PelluxApi::Python::ListArgument<T>, make_caster<List>::name);

    bool load(handle src, bool convert) {
        make_caster<List> list;
        try {
            if (!list.load(src, convert)) return false;
        } catch (error_already_set& error) {
            if (!error.matches(PyExc_Exception)) throw;
            return false;
        }
        value.values = cast_op<List&&>(std::move(list));
        return true;
    }

    static handle cast(const Velto::PelluxApi::Python::ListArgument<T>& src, return_value_policy policy,
                       handle parent) {
        return make_caster<List>::cast(src.values, policy, parent);
    }
};

template <class T>
struct type_caster<Velto::PelluxApi::Python::NumpyArray<T>> {
    using Array = array_t<T, array::c_style>;
    PYBIND11_TYPE_CASTER(Velto::PelluxApi::Python::NumpyArray<T>, make_caster<Array>::name);

    bool load(handle src, bool convert) {
        if (IsUsableInPlace(src)) {
            value.array = reinterpret_borrow<Array>(src);
            return true;
        }
        if (!convert) return false;
        if constexpr (std::is_arithmetic_v<T>) {
            if (!PyObject_CheckBuffer(src.ptr())) return LoadExactNumbers(src) || LoadElementByElement(src);
        } else {
            static_assert(std::is_same_v<T, Velto::PelluxApi::Shared::Range>, "arrays hold numbers or Range");
            if (!PyObject_CheckBuffer(src.ptr())) return LoadPairByPair(src);
            const array as_is = array::ensure(src);
            if (!as_is || !as_is.dtype().has_fields()) return false;
        }
        auto& api = npy_api::get();
        PyObject* converted = api.PyArray_FromAny_(
            src.ptr(), dtype::of<T>().release().ptr(), 0, 0,
            npy_api::NPY_ARRAY_ENSUREARRAY_ | npy_api::NPY_ARRAY_C_CONTIGUOUS_ | npy_api::NPY_ARRAY_ALIGNED_, nullptr);
        if (converted == nullptr) {
            PyErr_Clear();
            return false;
        }
        value.array = reinterpret_steal<Array>(converted);
        return true;
    }

    static handle cast(const Velto::PelluxApi::Python::NumpyArray<T>& src, return_value_policy, handle) {
        return src.array.inc_ref();
    }

private:
    // An unaligned element pointer is no valid T*, so such arrays are copied.
    static bool IsUsableInPlace(handle src) {
        return Array::check_(src) && check_flags(src.ptr(), npy_api::NPY_ARRAY_ALIGNED_);
    }

    static array ObjectArray(handle src) {
        return reinterpret_borrow<array>(
            module_::import("numpy").attr("array")(src, arg("dtype") = "object", arg("order") = "C"));
    }

    bool LoadPairByPair(handle src) {
        try {
            const array objects = ObjectArray(src);
            if (objects.ndim() == 0 || objects.shape(objects.ndim() - 1) != 2) return false;
            std::vector<ssize_t> shape(objects.shape(), objects.shape() + objects.ndim() - 1);
            Array result(shape);
            const auto* items = static_cast<PyObject* const*>(objects.data());
            T* out = result.mutable_data();
            for (ssize_t i = 0; i < result.size(); ++i) {
                make_caster<std::uint32_t> start;
                make_caster<std::uint32_t> count;
                if (!start.load(handle(items[2 * i]), false) || !count.load(handle(items[2 * i + 1]), false)) {
                    return false;
                }
                out[i].start = cast_op<std::uint32_t>(start);
                out[i].count = cast_op<std::uint32_t>(count);
            }
            value.array = std::move(result);
            return true;
        } catch (const error_already_set&) {
            return false;
        }
    }

    // A flat list or tuple whose items are all exact floats or ints that the
    // element rules take as they are. Anything else (bool, subclasses, numbers
    // out of range, nested sequences) answers false without refusing, so that
    // LoadElementByElement decides on the whole sequence from the start.
    bool LoadExactNumbers(handle src) {
        PyObject* sequence = src.ptr();
        if (!PyList_CheckExact(sequence) && !PyTuple_CheckExact(sequence)) return false;
        const ssize_t size = PySequence_Fast_GET_SIZE(sequence);
        Array result(size);
        // Allocating may run a finalizer that changes the list.
        if (PySequence_Fast_GET_SIZE(sequence) != size) return false;
        PyObject* const* items = PySequence_Fast_ITEMS(sequence);
        T* out = result.mutable_data();
        for (ssize_t i = 0; i < size; ++i) {
            if (!ExactNumber(items[i], out[i])) return false;
        }
        value.array = std::move(result);
        return true;
    }

    // Reads nothing but exact floats and ints and runs no Python code before it
    // answers (an overflow's error is cleared at once), so the items stay in
    // place while the loop above reads them.
    static bool ExactNumber(PyObject* item, T& out) {
        if constexpr (std::is_floating_point_v<T>) {
            if (PyFloat_CheckExact(item)) {
                out = static_cast<T>(PyFloat_AS_DOUBLE(item));
                return true;
            }
            if (!PyLong_CheckExact(item)) return false;
            const double number = PyLong_AsDouble(item);
            if (number == -1.0 && PyErr_Occurred()) {
                PyErr_Clear();
                return false;
            }
            out = static_cast<T>(number);
            return true;
        } else {
            if (!PyLong_CheckExact(item)) return false;
            if constexpr (std::is_unsigned_v<T> && sizeof(T) == sizeof(unsigned long long)) {
                const unsigned long long number = PyLong_AsUnsignedLongLong(item);
                if (number == static_cast<unsigned long long>(-1) && PyErr_Occurred()) {
                    PyErr_Clear();
                    return false;
                }
                out = static_cast<T>(number);
                return true;
            } else {
                int overflow = 0;
                const long long number = PyLong_AsLongLongAndOverflow(item, &overflow);
                if (overflow != 0 || number < std::numeric_limits<T>::min() ||
                    number > std::numeric_limits<T>::max()) {
                    return false;
                }
                out = static_cast<T>(number);
                return true;
            }
        }
    }

    bool LoadElementByElement(handle src) {
        try {
            const array objects = ObjectArray(src);
            std::vector<ssize_t> shape(objects.shape(), objects.shape() + objects.ndim());
            Array result(shape);
            const auto* items = static_cast<PyObject* const*>(objects.data());
            T* out = result.mutable_data();
            for (ssize_t i = 0; i < objects.size(); ++i) {
                make_caster<T> element;
                // A float element takes an int as a float argument does.
                if (!element.load(handle(items[i]), std::is_floating_point_v<T>)) return false;
                out[i] = cast_op<T>(element);
            }
            value.array = std::move(result);
            return true;
        } catch (const error_already_set&) {
            return false;
        }
    }
};

}  // namespace pybind11::detail
