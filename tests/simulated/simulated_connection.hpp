/*
 * Each generated operation builds a Call, adds one argument per parameter in the operation's
 * order, then calls Finish. Inputs are stored at once as bytes in an ArgumentRecord. Callbacks,
 * outputs, filled arrays and in-out vectors also get closures that Finish can run later with
 * scripted bytes. Those closures capture the operation's own parameters by reference, so the Call
 * must finish before the operation returns. Decode and InvokeCallback turn scripted raw bytes back
 * into typed callback arguments.
 */
#pragma once
// The connection object of the simulated controller. Each generated operation
// describes its arguments to a Call, which records them and answers as
// scripted.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "shared/connection_interface.hpp"
#include "state.hpp"

namespace Velto::PelluxApi::Simulated {

using namespace Shared;

using Arguments = std::vector<std::string>;

// A callback argument decoded from its raw bytes; missing ones are zero.
template <class T>
std::remove_cvref_t<T> Decode(const Arguments& args, std::size_t index) {
    using Value = std::remove_cvref_t<T>;
    static_assert(!std::is_pointer_v<Value>);
    if constexpr (std::is_same_v<Value, std::string_view>) {
        // The view points into args, so it is only valid while the argument vector lives.
        return index < args.size() ? std::string_view(args[index]) : std::string_view();
    } else {
        static_assert(std::is_trivially_copyable_v<Value>);
        Value value{};
        if (index < args.size()) {
            // Copies at most sizeof(Value) bytes. Shorter bytes leave the rest zero and longer
            // ones are cut. For example, 2 bytes decoded as a uint32_t fill its first two bytes
            // and leave the other two zero.
            std::memcpy(&value, args[index].data(), std::min(args[index].size(), sizeof(Value)));
        }
        return value;
    }
}

// Pairs each parameter type with its position. For parameters (int, string_view), Index is 0 and
// 1, so args[0] is decoded as an int and args[1] as a view.
template <class Result, class... Params, std::size_t... Index>
std::optional<bool> InvokeWith(const std::function<Result(Params...)>& callback, const Arguments& args,
                               std::index_sequence<Index...>) {
    // Only callbacks that return bool produce an answer; every other callback yields nullopt.
    if constexpr (std::is_same_v<Result, bool>) {
        return callback(Decode<Params>(args, Index)...);
    } else {
        callback(Decode<Params>(args, Index)...);
        return std::nullopt;
    }
}

template <class Result, class... Params>
std::optional<bool> InvokeCallback(const std::function<Result(Params...)>& callback, const Arguments& args) {
    return InvokeWith(callback, args, std::index_sequence_for<Params...>{});
}

// The BASIC function information carries two parallel arrays.
std::optional<bool> InvokeCallback(const BasicFunctionInfoCallback& callback, const Arguments& args);

// Parses uint32-length-prefixed texts.
std::vector<std::string> SplitTexts(const std::string& bytes);

inline std::uint64_t SumOfCounts(const Range* ranges, std::uint32_t count) {
    std::uint64_t sum = 0;
    // A null ranges pointer gives 0 whatever count is. The 64-bit sum keeps 32-bit counts from
    // overflowing.
    for (std::uint32_t i = 0; ranges != nullptr && i < count; ++i) sum += ranges[i].count;
    return sum;
}

class Call {
public:
    Call(ConnectionRecord& connection, std::uint32_t interface, std::uint32_t slot, const char* name);
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;

    // Inputs.
    template <class T>
    void Value(const T& value) {
        Add().record.bytes = Bytes(value);
    }
    void Text(std::string_view text) { Add().record.bytes = std::string(text); }

    template <class T>
    void Array(const T* data, std::size_t count) {
        ArgumentRecord& record = Add().record;
        record.count = count;
        // A null array still records its count. For example, a null pointer with count 5 gives
        // count 5, null true and no bytes.
        record.null = data == nullptr;
        if (data != nullptr) record.bytes = std::string(reinterpret_cast<const char*>(data), count * sizeof(T));
    }

    template <class T>
    void Vector(const std::vector<T>& values) {
        Array(values.data(), values.size());
        // data() of an empty vector may be null, but a vector argument is never recorded as null.
        arguments_.back().record.null = false;
    }
    void Vector(const std::vector<std::string_view>& values);

    template <class Callback>
    void Handler(const Callback& callback) {
        Argument& argument = Add();
        // The invoke closure holds the callback by reference, so the caller's callback must
        // outlive Finish.
        argument.record.empty = !callback;
        if (callback) {
            argument.invoke = [&callback](const Arguments& args) { return InvokeCallback(callback, args); };
        }
    }

    // Arguments the module writes.
    template <class T>
    void FilledArray(T* data, std::size_t count) {
        Argument& argument = Add();
        argument.record.count = count;
        argument.record.null = data == nullptr;
        if (data != nullptr) {
            argument.write = [data, count](const std::string& bytes) {
                // Writes whole elements only, and at most count of them. For example, 10 scripted
                // bytes into a uint32_t array of count 4 write 2 elements.
                std::memcpy(data, bytes.data(), std::min(bytes.size() / sizeof(T), count) * sizeof(T));
            };
        }
    }

    template <class T>
    void InOutVector(std::vector<T>& values) {
        Vector(values);
        // The current contents are recorded first; scripted bytes then replace the vector,
        // resizing it.
        arguments_.back().write = [&values](const std::string& bytes) { AssignElements(values, bytes); };
    }
    void InOutVector(std::vector<std::string_view>& values);

    // A caller's text buffer and its size: two arguments.
    void Buffer(char* buffer, std::uint32_t& size);

    template <class T>
    void Output(T& value) {
        static_assert(std::is_trivially_copyable_v<T>);
        Argument& argument = Add();
        // Output bytes are decoded like callback arguments, so short bytes leave the upper part
        // zero.
        argument.write = [&value](const std::string& bytes) { value = Decode<T>(Arguments{bytes}, 0); };
        argument.write_default = [&value] { value = T{}; };
    }
    void Output(std::string& value);
    void Output(std::string_view& value);
    template <class T>
    void Output(std::vector<T>& values) {
        Argument& argument = Add();
        argument.write = [&values](const std::string& bytes) { AssignElements(values, bytes); };
        argument.write_default = [&values] { values.clear(); };
    }

    // Records the call, then blocks, calls back and writes outputs as
    // scripted; returns the scripted result.
    std::uint64_t Finish();

private:
    struct Argument {
        ArgumentRecord record;
        std::function<void(const std::string&)> write;
        std::function<void()> write_default;
        std::function<std::optional<bool>(const Arguments&)> invoke;
    };

    template <class T>
    static void AssignElements(std::vector<T>& values, const std::string& bytes) {
        // A trailing partial element is dropped. For example, 7 bytes of uint32_t give 1 element.
        values.resize(bytes.size() / sizeof(T));
        if (!values.empty()) std::memcpy(values.data(), bytes.data(), values.size() * sizeof(T));
    }

    // emplace_back may reallocate, which invalidates references from earlier Add calls. Each
    // method therefore finishes with its reference before the next Add.
    Argument& Add() { return arguments_.emplace_back(); }
    void RunItems(const Response& response);
    std::string_view Keep(std::string text);

    ConnectionRecord& connection_;
    CallRecord record_;
    std::vector<Argument> arguments_;
    std::shared_ptr<CallRecord> logged_;
};

class SimulatedConnection final : public ConnectionObject {
public:
    // The record is owned by State::connections, which is never freed, so the reference stays
    // valid.
    explicit SimulatedConnection(ConnectionRecord& record) : record_(record) {}

    void Reserved() override {}

#include "simulated_operations.inc"

private:
    ConnectionRecord& record_;
};

}  // namespace Velto::PelluxApi::Simulated
