#pragma once
// Registration of the record classes: one Python class per record, its fields
// derived from the record's field table.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

#include <pybind11/pybind11.h>

#include "binding/registration.hpp"
#include "shared/array_member_wrapper.hpp"
#include "shared/records.hpp"

namespace Velto::PelluxApi::Python {

template <auto Member>
struct MemberTraits;

template <class Record, class Field, Field Record::*Member>
struct MemberTraits<Member> {
    using RecordType = Record;
    using FieldType = Field;
};

// The view type through which Python reaches an array member.
template <auto Member>
using ArrayViewOf = Shared::ArrayMemberWrapper<
    typename MemberTraits<Member>::RecordType,
    std::remove_extent_t<typename MemberTraits<Member>::FieldType>,
    std::extent_v<typename MemberTraits<Member>::FieldType>>;

// A field's setter carries the field's name, so that a value that does not
// convert is reported as "<field>(): incompatible function arguments".
template <class Setter>
py::cpp_function NamedSetter(const char* name, Setter&& setter) {
    return py::cpp_function(std::forward<Setter>(setter), py::name(name));
}

template <auto Member, std::size_t Offset>
void BindField(py::class_<typename MemberTraits<Member>::RecordType>& cls, const char* name,
               const char* doc) {
    using Record = typename MemberTraits<Member>::RecordType;
    using Field = typename MemberTraits<Member>::FieldType;
    if constexpr (std::is_array_v<Field>) {
        // Each read makes a new view; it keeps the record alive, since it
        // points into the record's storage.
        cls.def_property_readonly(
            name, py::cpp_function(
                      [](Record& record) {
                          return ArrayViewOf<Member>(&record, static_cast<std::int32_t>(Offset));
                      },
                      py::keep_alive<0, 1>()));
    } else if constexpr (std::is_class_v<Field>) {
        // A nested record refers into its container and keeps it alive.
        cls.def_property(
            name, [](Record& record) -> Field& { return record.*Member; },
            NamedSetter(name, [](Record& record, const Field& value) { record.*Member = value; }), doc);
    } else {
        // By value through the field's bytes: a 64-bit field may sit on a
        // 4-byte boundary, where a reference to it would be misaligned.
        cls.def_property(
            name,
            [](const Record& record) {
                Field value;
                std::memcpy(&value, reinterpret_cast<const std::byte*>(&record) + Offset,
                            sizeof value);
                return value;
            },
            NamedSetter(name, [](Record& record, Field value) {
                std::memcpy(reinterpret_cast<std::byte*>(&record) + Offset, &value, sizeof value);
            }),
            doc);
    }
}

// A record with its defaults and every padding byte zero, so that all the
// bytes a connection module receives are defined (value-initialisation does
// not clear padding with every compiler).
template <class Record>
Record* NewDefaultRecord() {
    void* storage = ::operator new(sizeof(Record));
    std::memset(storage, 0, sizeof(Record));
    return new (storage) Record;
}

// Registers the class of Record with its no-argument constructor and fields.
template <class Record>
py::class_<Record> RegisterRecord(py::module_& module, const char* doc) {
    py::class_<Record> cls(module, Shared::RecordFields<Record>::kName, doc);
    // An instance made by __new__ alone gets its storage from the binding
    // library on first use: a default record too, not uninitialised bytes.
    // The library frees it as it frees a record of its own.
    py::detail::get_type_info(typeid(Record))->operator_new = [](std::size_t) -> void* {
        return NewDefaultRecord<Record>();
    };
    cls.def(py::init(&NewDefaultRecord<Record>));
    Shared::RecordFields<Record>::ForEach(
        [&cls]<auto Member, std::size_t Offset>(const char* name, const char* field_doc) {
            BindField<Member, Offset>(cls, name, field_doc);
        });
    return cls;
}

// Registers Record and passes its class through dataclasses.dataclass.
template <class Record>
void RegisterDataclassRecord(py::module_& module, const py::object& dataclass, const char* doc) {
    dataclass(RegisterRecord<Record>(module, doc));
}

void RegisterErrorRecords(py::module_& module, const py::object& dataclass);

}  // namespace Velto::PelluxApi::Python
