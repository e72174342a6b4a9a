#pragma once
// A connection of the simulated controller, scripted by operation name: each
// answer goes to the operation's last argument, the one it returns.

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string_view>
#include <type_traits>
#include <vector>

#include "shared/connection_module.hpp"
#include "simulated_connection.hpp"

namespace ScriptedConnectionTest {

using namespace Velto::PelluxApi::Shared;
using Velto::PelluxApi::Simulated::Bytes;
namespace Simulated = Velto::PelluxApi::Simulated;

struct Operation {
    std::uint32_t interface;  // position of its table pointer in the object
    std::uint32_t slot;
    std::uint32_t result_argument;
};

template <class Interface>
constexpr std::uint32_t InterfaceNumber() {
    if constexpr (std::is_same_v<Interface, IConnection>) return 0;
    if constexpr (std::is_same_v<Interface, IAxisParameters>) return 2;
    if constexpr (std::is_same_v<Interface, ISystemParameters>) return 3;
    if constexpr (std::is_same_v<Interface, IProcessParameters>) return 4;
    return 5;
}

template <class Class, class Result, class... Arguments>
constexpr std::uint32_t LastArgument(Result (Class::*)(Arguments...)) {
    return static_cast<std::uint32_t>(sizeof...(Arguments)) - 1;
}

// The first operation of that name (none of the ones used here is overloaded).
constexpr Operation Op(std::string_view name) {
#define OPERATION(Interface, slot, member, ...)                                                        \
    if (name == #member) {                                                                             \
        return {InterfaceNumber<Interface>(), slot, LastArgument(static_cast<__VA_ARGS__>(nullptr))}; \
    }
#include "contract_operations.inc"
#undef OPERATION
    throw "no such operation";
}

class ScriptedConnection : public testing::Test {
protected:
    void SetUp() override {
        Simulated::Reset();
        ASSERT_EQ(Simulated::CreateConnection("test", 1, &kVersionRecord, nullptr, &connection_), ErrorCode::NoError);
    }
    void TearDown() override { connection_->Release(); }

    // The next call of `op` returns `value` (a standing answer for every call
    // when `once` is false).
    template <class T>
    static void Answer(Operation op, const T& value, bool once = true) {
        Simulated::Response response;
        response.outputs[op.result_argument] = Bytes(value);
        Simulated::Script(op.interface, op.slot, std::move(response), once);
    }
    static void Fail(Operation op, ErrorCode code, bool once = true) {
        Simulated::Response response;
        response.result = static_cast<std::uint64_t>(code);
        Simulated::Script(op.interface, op.slot, std::move(response), once);
    }
    static void Script(Operation op, Simulated::Response response, bool once = true) {
        Simulated::Script(op.interface, op.slot, std::move(response), once);
    }
    static std::uint32_t CallCount(Operation op) { return Simulated::CallCount(op.interface, op.slot); }
    // The recorded calls of `op`, in order.
    static std::vector<std::shared_ptr<Simulated::CallRecord>> Calls(Operation op) {
        Simulated::State& state = Simulated::TheState();
        std::lock_guard lock(state.mutex);
        std::vector<std::shared_ptr<Simulated::CallRecord>> calls;
        for (const auto& call : state.calls) {
            if (call->interface == op.interface && call->slot == op.slot) calls.push_back(call);
        }
        return calls;
    }

    IConnection* connection_ = nullptr;
};

}  // namespace ScriptedConnectionTest
