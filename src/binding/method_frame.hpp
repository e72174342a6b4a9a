#pragma once
// The frame that every method of VeltoConnection follows, and the argument
// adapters it is built from.
//
// A method is one row: the interface operation it calls, its Python name,
// docstring summary and result text, and one descriptor per Python argument:
//
//     Def<&IConnection::SetTcpPort>(cls, "SetTcpPort", "Set TCP port ...", "None",
//                                   Arg{"port", "New value for the TCP port"});
//     Def<&IConnection::GetMultiTableValues>(cls, "GetMultiTableValues", "...", "None",
//                                   Arg{"start_index", "..."}, Arg{"count", "..."},
//                                   SizedArg<ValueOf<1>>{"values", "..."});
//     Def<py::overload_cast<std::int32_t>(&IConnection::Ex)>(...);  // overloaded operations
//     DefNamedAccessor(cls, "GetAxisParameter_ACCEL", &IAxisParameters::GetAxisParameter_ACCEL);
//
// Descriptors pair up with the operation's parameters from the left; how an
// argument converts follows from the parameter's type:
//   by value (number, bool, enumeration, Range)   the value, range-checked by pybind11
//   std::string_view                              TextArgument (str, bytes, bytearray)
//   const T* / T* followed by a uint32 count      NumpyArray<T>, passed with its element count
//   const T* / T* alone                           NumpyArray<T>; needs SizedArg<Rule>, whose
//                                                 rule gives the elements the operation uses
//   char* with the next uint32&                   the C-style buffer pair buff, buff_size
//   const std::vector<std::string_view>&          list of str, as views made without the GIL
//   const std::vector<T>&                         list, copied element by element
//   std::vector<T>&                               in/out list, refilled after success
//   other T&                                      a scalar whose written value is dropped
//   const callback&                               callable or None, behind a CallbackBridge
// The parameters after the last descriptor are the outputs: value-initialised
// locals whose values the method returns (none: None, one: the value, more:
// a tuple). A default goes as the third member of Arg: Arg{"axis", "...", -1}.
// Size rules name the Python argument they read by its index: ValueOf<I>,
// LengthOf<I>, RangeCountOf<I>, SumOfRangeCounts<I>.
//
// The frame of a call: the handle check (InvalidContext when empty), the
// preparation of every argument with the GIL held (counts, length checks,
// copies, then the writeable check of output arrays from the last argument
// back), the operation without the GIL, a failing code raised as
// VeltoConnectionError, string views copied at once, the GIL taken back, a
// callback's exception rethrown, in/out lists refilled. The frame is one
// function per signature and argument descriptors: the operation it calls is
// data (a member function pointer kept with the method), so the many methods
// that share a signature share their code.
//
// A new family is a translation unit with a registration step
// (void RegisterXxxMethods(py::module_&), declared in registration.hpp and
// listed in module.cpp between RegisterConnectionClass and
// RegisterConnectionSubclasses) whose body is such rows on
// ConnectionClass(module).

#include <pybind11/functional.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <exception>
#include <functional>
#include <initializer_list>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "binding/callback_bridge.hpp"
#include "binding/connection.hpp"
#include "binding/enum_caster.hpp"
#include "binding/python_arguments.hpp"
#include "shared/connection_interface.hpp"
#include "shared/records.hpp"
#include "shared/string_views.hpp"

namespace Velto::PelluxApi::Python {

namespace py = pybind11;

enum class Gil { Release, Hold };

// ---------------------------------------------------------------- descriptors

struct NoDefault {};

template <class Default = NoDefault>
struct Arg {
    const char* name;
    const char* doc;
    Default value{};
};
Arg(const char*, const char*) -> Arg<NoDefault>;
template <class Default>
Arg(const char*, const char*, Default) -> Arg<Default>;

// An array passed without a count; Rule::Needed(arguments) gives how many
// elements the operation uses. A shorter array raises ValueError.
template <class Rule>
struct SizedArg {
    const char* name;
    const char* doc;
};

// The value of Python argument I.
template <std::size_t I>
struct ValueOf {
    template <class Arguments>
    static std::uint64_t Needed(const Arguments& arguments) {
        return static_cast<std::uint64_t>(std::get<I>(arguments));
    }
};

// The element count of the array argument I.
template <std::size_t I>
struct LengthOf {
    template <class Arguments>
    static std::uint64_t Needed(const Arguments& arguments) {
        return static_cast<std::uint64_t>(std::get<I>(arguments).array.size());
    }
};

// The count of the Range argument I.
template <std::size_t I>
struct RangeCountOf {
    template <class Arguments>
    static std::uint64_t Needed(const Arguments& arguments) {
        return std::get<I>(arguments).count;
    }
};

// The sum of the counts of the Range array argument I.
template <std::size_t I>
struct SumOfRangeCounts {
    template <class Arguments>
    static std::uint64_t Needed(const Arguments& arguments) {
        const auto& ranges = std::get<I>(arguments).array;
        const Shared::Range* range = ranges.data();
        std::uint64_t sum = 0;
        for (py::ssize_t i = 0; i < ranges.size(); ++i) sum += range[i].count;
        return sum;
    }
};

struct ArgumentDoc {
    const char* name;
    const char* doc;
};

// Summary, an Args block (omitted without arguments) and a Returns block.
std::string MethodDocstring(std::string_view summary, std::initializer_list<ArgumentDoc> arguments,
                            std::string_view returns);

// The summary of a method whose details are in the BASIC help.
std::string WithBasicHelp(std::string_view summary);

namespace frame {

template <class... T>
struct Types {};

template <class T>
struct IsFunction : std::false_type {};
template <class R, class... A>
struct IsFunction<std::function<R(A...)>> : std::true_type {};

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

template <class T>
inline constexpr bool kIsConstReference =
    std::is_lvalue_reference_v<T> && std::is_const_v<std::remove_reference_t<T>>;
template <class T>
inline constexpr bool kIsMutableReference =
    std::is_lvalue_reference_v<T> && !std::is_const_v<std::remove_reference_t<T>>;

std::uint32_t ElementCount(py::ssize_t size);

// The text "int from <min> to <max>" of an integer type.
template <class T>
std::string IntegerBounds() {
    static_assert(std::is_integral_v<T>, "in/out lists hold texts or integers");
    return "int from " + std::to_string(std::numeric_limits<T>::min()) + " to " +
           std::to_string(std::numeric_limits<T>::max());
}
[[noreturn]] void ThrowListItemRefused(py::handle item, const std::string& expected);
[[noreturn]] void ThrowArrayTooShort(std::size_t argument, py::ssize_t size, std::uint64_t needed);

// Members every adapter may leave out.
struct AdapterBase {
    void CheckWriteable() {}
    template <class Python>
    void Finish(Python&) {}
};

template <class T>
struct ValueAdapter : AdapterBase {
    static constexpr std::size_t kOperationParams = 1;
    using Python = T;

    template <class Arguments>
    ValueAdapter(Python& value, const Arguments&) : value_(value) {}
    std::tuple<T> Native(std::exception_ptr&) { return {value_}; }

private:
    T value_;
};

// A parameter the operation may write although Python supplies it: the
// operation gets a copy, and what it writes is dropped.
template <class T>
struct InOutScalarAdapter : AdapterBase {
    static constexpr std::size_t kOperationParams = 1;
    using Python = T;

    template <class Arguments>
    InOutScalarAdapter(Python& value, const Arguments&) : copy_(value) {}
    std::tuple<T&> Native(std::exception_ptr&) { return {copy_}; }

private:
    T copy_;
};

struct TextAdapter : AdapterBase {
    static constexpr std::size_t kOperationParams = 1;
    using Python = TextArgument;

    template <class Arguments>
    TextAdapter(Python& value, const Arguments&) : view_(value.view()) {}
    std::tuple<std::string_view> Native(std::exception_ptr&) { return {view_}; }

private:
    std::string_view view_;
};

// `buff` of a C-style buffer form: a zero-filled buffer of
// max(buff_size, text length + 1) bytes that starts with the text, so the
// operation may write buff_size bytes; None gives no buffer.
template <std::size_t Index>
struct BufferAdapter : AdapterBase {
    static constexpr std::size_t kOperationParams = 1;
    using Python = std::optional<TextArgument>;

    template <class Arguments>
    BufferAdapter(Python& text, const Arguments& arguments) {
        if (!text) return;
        const std::string_view view = text->view();
        const std::uint64_t size =
            std::max<std::uint64_t>(std::get<Index + 1>(arguments), static_cast<std::uint64_t>(view.size()) + 1);
        buffer_.reset(static_cast<char*>(std::calloc(static_cast<std::size_t>(size), 1)));
        if (!buffer_) throw std::bad_alloc();
        std::memcpy(buffer_.get(), view.data(), view.size());
    }
    std::tuple<char*> Native(std::exception_ptr&) { return {buffer_.get()}; }

private:
    struct Free {
        void operator()(char* buffer) const noexcept { std::free(buffer); }
    };
    std::unique_ptr<char, Free> buffer_;
};

// `buff_size` of a C-style buffer form: a copy; 0 when `buff` is None.
template <std::size_t Index>
struct BufferSizeAdapter : AdapterBase {
    static constexpr std::size_t kOperationParams = 1;
    using Python = std::uint32_t;

    template <class Arguments>
    BufferSizeAdapter(Python& size, const Arguments& arguments)
        : size_(std::get<Index - 1>(arguments) ? size : 0) {}
    std::tuple<std::uint32_t&> Native(std::exception_ptr&) { return {size_}; }

private:
    std::uint32_t size_;
};

template <class T, bool Writes>
struct ArrayAdapterBase : AdapterBase {
    using Python = NumpyArray<T>;
    using Pointer = std::conditional_t<Writes, T*, const T*>;

    explicit ArrayAdapterBase(Python& value) : array_(value.array) {}

    void CheckWriteable() {
        if constexpr (Writes) data_ = array_.mutable_data();
    }

protected:
    Pointer data() {
        if constexpr (Writes) {
            return data_;
        } else {
            return array_.data();
        }
    }

    py::array_t<T, py::array::c_style>& array_;

private:
    T* data_ = nullptr;
};

template <class T, bool Writes>
struct CountedArrayAdapter : ArrayAdapterBase<T, Writes> {
    static constexpr std::size_t kOperationParams = 2;
    using Base = ArrayAdapterBase<T, Writes>;

    template <class Arguments>
    CountedArrayAdapter(typename Base::Python& value, const Arguments&)
        : Base(value), count_(ElementCount(value.array.size())) {}
    std::tuple<typename Base::Pointer, std::uint32_t> Native(std::exception_ptr&) { return {this->data(), count_}; }

private:
    std::uint32_t count_;
};

template <class T, bool Writes, class Rule, std::size_t Index>
struct SizedArrayAdapter : ArrayAdapterBase<T, Writes> {
    static constexpr std::size_t kOperationParams = 1;
    using Base = ArrayAdapterBase<T, Writes>;

    template <class Arguments>
    SizedArrayAdapter(typename Base::Python& value, const Arguments& arguments) : Base(value) {
        const std::uint64_t needed = Rule::Needed(arguments);
        if (static_cast<std::uint64_t>(value.array.size()) < needed) {
            ThrowArrayTooShort(Index, value.array.size(), needed);
        }
    }
    std::tuple<typename Base::Pointer> Native(std::exception_ptr&) { return {this->data()}; }
};

struct NameListAdapter : AdapterBase {
    static constexpr std::size_t kOperationParams = 1;
    using Python = ListArgument<std::string>;

    template <class Arguments>
    NameListAdapter(Python& names, const Arguments&) : names_(names.values) {}
    std::tuple<const std::vector<std::string_view>&> Native(std::exception_ptr&) {
        views_ = Shared::ToStringViews(names_);
        return {views_};
    }

private:
    const std::vector<std::string>& names_;
    std::vector<std::string_view> views_;
};

template <class T>
struct ListAdapter : AdapterBase {
    static constexpr std::size_t kOperationParams = 1;
    using Python = ListArgument<T>;

    template <class Arguments>
    ListAdapter(Python& values, const Arguments&) : values_(values.values) {}
    std::tuple<const std::vector<T>&> Native(std::exception_ptr&) { return {values_}; }

private:
    const std::vector<T>& values_;
};

// A list that the operation reads and rewrites; after success the caller's
// list holds what the operation left (str for views, int for numbers).
template <class T>
struct InOutListAdapter : AdapterBase {
    static constexpr std::size_t kOperationParams = 1;
    using Python = py::list;

    template <class Arguments>
    InOutListAdapter(Python& list, const Arguments&) {
        if constexpr (std::is_same_v<T, std::string_view>) {
            values_.resize(list.size());
        } else {
            values_.reserve(list.size());
            for (const py::handle item : list) {
                py::detail::make_caster<T> element;
                if (!element.load(item, false)) ThrowListItemRefused(item, IntegerBounds<T>());
                values_.push_back(py::detail::cast_op<T>(element));
            }
        }
    }
    std::tuple<std::vector<T>&> Native(std::exception_ptr&) { return {values_}; }

    void Finish(Python& list) {
        if constexpr (std::is_same_v<T, std::string_view>) {
            RefillListFromViews(values_, list);
        } else {
            py::list items = py::cast(values_);
            if (PyList_SetSlice(list.ptr(), 0, PY_SSIZE_T_MAX, items.ptr()) != 0) throw py::error_already_set();
        }
    }

private:
    std::vector<T> values_;
};

template <class Callback, class Handler>
struct CallbackAdapter : AdapterBase {
    static constexpr std::size_t kOperationParams = 1;
    using Python = Handler;

    template <class Arguments>
    CallbackAdapter(Python& handler, const Arguments&) : handler_(handler) {}
    std::tuple<const Callback&> Native(std::exception_ptr& captured) {
        MakeCallbackBridge(bridge_, handler_, &captured);
        return {bridge_};
    }

private:
    const Handler& handler_;
    Callback bridge_;
};

template <class Descriptor>
struct SizeRuleOf {
    using type = void;
};
template <class Rule>
struct SizeRuleOf<SizedArg<Rule>> {
    using type = Rule;
};

template <class Adapter>
struct Chosen {
    using type = Adapter;
};

template <class Descriptor, class Previous, class Param, class Next, std::size_t Index>
constexpr auto ChooseAdapter() {
    using Bare = std::remove_cvref_t<Param>;
    using Rule = typename SizeRuleOf<Descriptor>::type;
    if constexpr (!std::is_void_v<Rule>) {
        static_assert(std::is_pointer_v<Param>, "SizedArg describes an array passed as a pointer alone");
        using Element = std::remove_pointer_t<Param>;
        return Chosen<SizedArrayAdapter<std::remove_const_t<Element>, !std::is_const_v<Element>, Rule, Index>>{};
    } else if constexpr (std::is_same_v<Param, char*>) {
        return Chosen<BufferAdapter<Index>>{};
    } else if constexpr (std::is_pointer_v<Param>) {
        static_assert(std::is_same_v<Next, std::uint32_t>,
                      "an array without a count needs SizedArg with the rule of its size");
        using Element = std::remove_pointer_t<Param>;
        return Chosen<CountedArrayAdapter<std::remove_const_t<Element>, !std::is_const_v<Element>>>{};
    } else if constexpr (std::is_same_v<Param, std::uint32_t&> && std::is_same_v<Previous, char*>) {
        return Chosen<BufferSizeAdapter<Index>>{};
    } else if constexpr (std::is_same_v<Param, std::string_view>) {
        return Chosen<TextAdapter>{};
    } else if constexpr (std::is_same_v<Bare, Shared::BasicFunctionInfoCallback>) {
        return Chosen<CallbackAdapter<Bare, PyBasicFunctionInfoCallback>>{};
    } else if constexpr (IsFunction<Bare>::value) {
        static_assert(kIsConstReference<Param>, "callbacks are passed by const reference");
        return Chosen<CallbackAdapter<Bare, Bare>>{};
    } else if constexpr (IsVector<Bare>::value && kIsConstReference<Param>) {
        if constexpr (std::is_same_v<Bare, std::vector<std::string_view>>) {
            return Chosen<NameListAdapter>{};
        } else {
            return Chosen<ListAdapter<typename Bare::value_type>>{};
        }
    } else if constexpr (IsVector<Bare>::value && kIsMutableReference<Param>) {
        return Chosen<InOutListAdapter<typename Bare::value_type>>{};
    } else if constexpr (kIsMutableReference<Param>) {
        return Chosen<InOutScalarAdapter<Bare>>{};
    } else {
        static_assert(!std::is_reference_v<Param>, "no adapter for this parameter type");
        return Chosen<ValueAdapter<Param>>{};
    }
}

// An out-parameter: a value-initialised local the operation writes.
template <class Param>
struct Output {
    static_assert(kIsMutableReference<Param>, "parameters after the Python arguments are out-parameters");
    using Value = std::remove_reference_t<Param>;
    using Result = Value;

    Value& Target() { return value; }
    void Settle() {}
    Result Take() { return std::move(value); }

    Value value{};
};

// A string view into text that the module owns: copied as soon as the
// operation returns, before anything may unload the module.
template <>
struct Output<std::string_view&> {
    using Result = std::string;

    std::string_view& Target() { return view; }
    void Settle() { copy.assign(view); }
    Result Take() { return std::move(copy); }

    std::string_view view;
    std::string copy;
};

template <class... T>
struct First {
    using type = void;
};
template <class T, class... Rest>
struct First<T, Rest...> {
    using type = T;
};

template <std::size_t Count, class List>
struct Drop;
template <class List>
struct Drop<0, List> {
    using type = List;
};
template <class T, class... Rest>
struct Drop<1, Types<T, Rest...>> {
    using type = Types<Rest...>;
};

// Pairs descriptors with parameters from the left: the adapters, then the
// parameters left over as outputs.
template <std::size_t Index, class Previous, class Params, class Descriptors, class Adapters>
struct Plan;

template <std::size_t Index, class Previous, class... Params, class... Adapters>
struct Plan<Index, Previous, Types<Params...>, Types<>, Types<Adapters...>> {
    using AdapterList = Types<Adapters...>;
    using OutputList = Types<Output<Params>...>;
};

template <std::size_t Index, class Previous, class Param, class... Params, class Descriptor, class... Descriptors,
          class... Adapters>
struct Plan<Index, Previous, Types<Param, Params...>, Types<Descriptor, Descriptors...>, Types<Adapters...>> {
    using Next = typename First<Params...>::type;
    using Adapter = typename decltype(ChooseAdapter<Descriptor, Previous, Param, Next, Index>())::type;
    using Consumed = std::conditional_t<Adapter::kOperationParams == 2, Next, Param>;
    using Rest = Plan<Index + 1, Consumed, typename Drop<Adapter::kOperationParams - 1, Types<Params...>>::type,
                      Types<Descriptors...>, Types<Adapters..., Adapter>>;
    using AdapterList = typename Rest::AdapterList;
    using OutputList = typename Rest::OutputList;
};

template <std::size_t Index, class Previous, class Descriptor, class... Descriptors, class... Adapters>
struct Plan<Index, Previous, Types<>, Types<Descriptor, Descriptors...>, Types<Adapters...>> {
    static_assert(sizeof(Descriptor) == 0, "more Python arguments than the operation takes");
};

// The Python arguments of an undocumented method: one per parameter before
// the first out-parameter.
struct Unnamed {};

template <class Params, class Descriptors = Types<>>
struct UnnamedInputs;
template <class Param, class... Params, class... Descriptors>
struct UnnamedInputs<Types<Param, Params...>, Types<Descriptors...>> {
    using type = std::conditional_t<kIsMutableReference<Param>, Types<Descriptors...>,
                                    typename UnnamedInputs<Types<Params...>, Types<Descriptors..., Unnamed>>::type>;
};
template <class... Descriptors>
struct UnnamedInputs<Types<>, Types<Descriptors...>> {
    using type = Types<Descriptors...>;
};

template <class Member>
struct MemberTraits;
template <class Interface, class Result, class... Params>
struct MemberTraits<Result (Interface::*)(Params...)> {
    using Object = Interface;
    using ParamList = Types<Params...>;
};

template <class Interface>
Interface& InterfaceOf(Shared::IConnection& connection) {
    if constexpr (std::is_same_v<Interface, Shared::IConnection>) {
        return connection;
    } else {
        return Shared::ParameterInterface<Interface>(connection);
    }
}

struct KeepGil {};

template <class... Outputs>
struct Shape {
    using type = std::tuple<typename Outputs::Result...>;
};
template <>
struct Shape<> {
    using type = void;
};
template <class Output>
struct Shape<Output> {
    using type = typename Output::Result;
};

template <class Member, Gil GilUse, class AdapterList, class OutputList>
struct Frame;

template <class Member, Gil GilUse, class... Adapters, class... Outputs>
struct Frame<Member, GilUse, Types<Adapters...>, Types<Outputs...>> {
    using Object = typename MemberTraits<Member>::Object;
    using Result = typename Shape<Outputs...>::type;
    using GilGuard = std::conditional_t<GilUse == Gil::Release, py::gil_scoped_release, KeepGil>;

    // The method that calls `operation`.
    static auto Bound(Member operation) {
        return [operation](ConnectionSelf self, typename Adapters::Python... arguments) {
            return Call(operation, self, arguments...);
        };
    }

private:
    static Result Call(Member operation, ConnectionSelf self, typename Adapters::Python&... arguments) {
        ConnectionCall call(RequireHandle(self));
        const auto all = std::forward_as_tuple(arguments...);
        std::tuple<Adapters...> adapters{Adapters(arguments, all)...};
        CheckWriteableFromLast(adapters, std::index_sequence_for<Adapters...>{});

        std::tuple<Outputs...> outputs;
        std::exception_ptr captured;
        {
            [[maybe_unused]] GilGuard gil;
            Object& object = InterfaceOf<Object>(call.connection());
            const Shared::ErrorCode code =
                Invoke(object, operation, NativesOf(adapters, captured, std::index_sequence_for<Adapters...>{}),
                       outputs, std::index_sequence_for<Outputs...>{});
            if (code != Shared::ErrorCode::NoError) throw PyVeltoConnectionException(code);
            std::apply([](auto&... output) { (output.Settle(), ...); }, outputs);
        }
        if (captured) std::rethrow_exception(captured);
        FinishAll(adapters, all, std::index_sequence_for<Adapters...>{});
        return TakeResult(outputs);
    }

    template <std::size_t... I>
    static auto NativesOf(std::tuple<Adapters...>& adapters, std::exception_ptr& captured,
                          std::index_sequence<I...>) {
        return std::tuple_cat(std::get<I>(adapters).Native(captured)...);
    }

    template <class Natives, std::size_t... I>
    static Shared::ErrorCode Invoke(Object& object, Member operation, Natives&& natives,
                                    std::tuple<Outputs...>& outputs, std::index_sequence<I...>) {
        return std::apply(
            [&](auto&&... native) {
                return (object.*operation)(std::forward<decltype(native)>(native)...,
                                           std::get<I>(outputs).Target()...);
            },
            std::forward<Natives>(natives));
    }

    template <std::size_t... I>
    static void CheckWriteableFromLast(std::tuple<Adapters...>& adapters, std::index_sequence<I...>) {
        (std::get<sizeof...(I) - 1 - I>(adapters).CheckWriteable(), ...);
    }

    template <class Arguments, std::size_t... I>
    static void FinishAll(std::tuple<Adapters...>& adapters, const Arguments& arguments, std::index_sequence<I...>) {
        (std::get<I>(adapters).Finish(std::get<I>(arguments)), ...);
    }

    static Result TakeResult(std::tuple<Outputs...>& outputs) {
        if constexpr (sizeof...(Outputs) == 0) {
            return;
        } else if constexpr (sizeof...(Outputs) == 1) {
            return std::get<0>(outputs).Take();
        } else {
            return std::apply([](auto&... output) { return Result(output.Take()...); }, outputs);
        }
    }
};

inline py::arg PythonArg(const Arg<NoDefault>& descriptor) { return py::arg(descriptor.name); }
template <class Default>
py::arg_v PythonArg(const Arg<Default>& descriptor) {
    py::arg_v argument = py::arg(descriptor.name) = descriptor.value;
    if constexpr (BoundEnumeration<Default>) {
        // help() shows an enumeration default as it is written in Python
        // (ConnectMode.MPOS), not as its repr; the binding library copies
        // the text when the method is registered.
        static std::deque<std::string> texts;
        const py::object member = py::cast(descriptor.value);
        texts.push_back(py::str("{}.{}").format(py::type::of(member).attr("__name__"), member.attr("name")));
        argument.descr = texts.back().c_str();
    }
    return argument;
}
template <class Rule>
py::arg PythonArg(const SizedArg<Rule>& descriptor) {
    return py::arg(descriptor.name);
}

}  // namespace frame

// Registers one method that calls `Operation` in the frame.
template <auto Operation, class Class, class... Descriptors>
void Def(Class& cls, const char* name, std::string_view summary, std::string_view returns,
         const Descriptors&... arguments) {
    using Member = decltype(Operation);
    using Plan = frame::Plan<0, void, typename frame::MemberTraits<Member>::ParamList, frame::Types<Descriptors...>,
                             frame::Types<>>;
    using Frame = frame::Frame<Member, Gil::Release, typename Plan::AdapterList, typename Plan::OutputList>;
    const std::string doc = MethodDocstring(summary, {ArgumentDoc{arguments.name, arguments.doc}...}, returns);
    cls.def(name, Frame::Bound(Operation), doc.c_str(), frame::PythonArg(arguments)...);
}

// Registers a named parameter accessor: no docstring and no argument names
// (the parameters before the first out-parameter are its Python arguments),
// and the GIL held during the call.
template <class Class, class Member>
void DefNamedAccessor(Class& cls, const char* name, Member operation) {
    using Params = typename frame::MemberTraits<Member>::ParamList;
    using Plan = frame::Plan<0, void, Params, typename frame::UnnamedInputs<Params>::type, frame::Types<>>;
    using Frame = frame::Frame<Member, Gil::Hold, typename Plan::AdapterList, typename Plan::OutputList>;
    cls.def(name, Frame::Bound(operation));
}

// Registers a method of an operation that answers without an error code,
// with the GIL held; without an interface it answers `kWithoutConnection`.
template <auto Operation, auto kWithoutConnection, class Class>
void DefQuery(Class& cls, const char* name, std::string_view summary, std::string_view returns) {
    struct Query {
        static decltype(kWithoutConnection) Call(ConnectionSelf self) {
            if (self.object == nullptr || self.object->handle().connection == nullptr) return kWithoutConnection;
            ConnectionCall call(self.object->handle());
            return (call.connection().*Operation)();
        }
    };
    cls.def(name, &Query::Call, MethodDocstring(summary, {}, returns).c_str());
}

}  // namespace Velto::PelluxApi::Python
