// Typed parameters by name: a getter and a setter per value type in each of
// the five scopes (system, axis, process, slot, port), and the system
// parameters of string type.

#include <cstdint>
#include <string>
#include <string_view>

#include "binding/method_frame.hpp"
#include "binding/registration.hpp"

namespace Velto::PelluxApi::Python {

using Shared::IConnection;

namespace {

const Arg kParamName{"param_name", "Parameter name"};
const Arg kValue{"value", "New value"};
constexpr const char* kReceivesValue = "Variable to receive the value";

// The getter and setter of one value type in one scope. `getter` and
// `setter` are the summaries up to the scope word; `index` is the scope's
// index argument, none in the system scope.
template <auto Get, auto Set, class Class, class... Index>
void DefTypedParameter(Class& cls, const char* get_name, const char* set_name, std::string_view scope,
                       std::string_view getter, std::string_view setter, const Index&... index) {
    const std::string of_scope = " " + std::string(scope) + " parameter by name";
    Def<Get>(cls, get_name, std::string(getter) + of_scope, kReceivesValue, kParamName, index...);
    Def<Set>(cls, set_name, std::string(setter) + of_scope, "None", kParamName, index..., kValue);
}

#define VELTO_TYPED_PARAMETER(Scope, Type, scope, getter, setter, ...)                                     \
    DefTypedParameter<&IConnection::Get##Scope##Parameter##Type##Value,                                   \
                      &IConnection::Set##Scope##Parameter##Type##Value>(                                  \
        cls, "Get" #Scope "Parameter" #Type "Value", "Set" #Scope "Parameter" #Type "Value", scope, getter, \
        setter __VA_OPT__(, ) __VA_ARGS__);

// The value types of one scope, in the order of the operations.
#define VELTO_TYPED_PARAMETERS(Scope, scope, ...)                                                          \
    VELTO_TYPED_PARAMETER(Scope, Double, scope, "Get double value of",                                    \
                          "Set double value to" __VA_OPT__(, ) __VA_ARGS__)                               \
    VELTO_TYPED_PARAMETER(Scope, Int64, scope, "Get 64-bit signed integer value of",                      \
                          "Set 64 bit signed integer value to" __VA_OPT__(, ) __VA_ARGS__)                \
    VELTO_TYPED_PARAMETER(Scope, UInt64, scope, "Get 64 bit unsigned integer value of",                   \
                          "Set 64 bit unsigned integer value to" __VA_OPT__(, ) __VA_ARGS__)              \
    VELTO_TYPED_PARAMETER(Scope, Int32, scope, "Get 32-bit signed integer value of",                      \
                          "Set 32-bit signed integer value to" __VA_OPT__(, ) __VA_ARGS__)                \
    VELTO_TYPED_PARAMETER(Scope, UInt32, scope, "Get 32-bit unsigned integer value of",                   \
                          "Set 32 bit unsigned integer value to" __VA_OPT__(, ) __VA_ARGS__)              \
    VELTO_TYPED_PARAMETER(Scope, Bool, scope, "Get boolean value of",                                     \
                          "Set boolean value to" __VA_OPT__(, ) __VA_ARGS__)

}  // namespace

void RegisterTypedParameterMethods(py::module_& module) {
    auto cls = ConnectionClass(module);

    VELTO_TYPED_PARAMETERS(System, "system")
    // The buffer form first: one argument reaches the str form, three this one.
    Def<py::overload_cast<std::string_view, char*, std::uint32_t&>(&IConnection::GetSystemParameterStringValue)>(
        cls, "GetSystemParameterStringValue",
        "Get string value of system parameter by name, into provided buffer with size", "None", kParamName,
        Arg{"buff", "Buffer to receive the response string value"},
        Arg{"buff_size", "Size of the buffer on input and on exit required buffer size including null terminator"});
    Def<py::overload_cast<std::string_view, std::string&>(&IConnection::GetSystemParameterStringValue)>(
        cls, "GetSystemParameterStringValue", "Get string value of system parameter by name", kReceivesValue,
        kParamName);
    Def<&IConnection::SetSystemParameterStringValue>(cls, "SetSystemParameterStringValue",
                                                     "Set string value to system parameter by name", "None",
                                                     kParamName, kValue);

    const Arg axis{"axis", "Axis index"};
    const Arg process{"process", "Process index"};
    const Arg slot{"slot", "Slot index"};
    const Arg port{"port", "Port index"};
    VELTO_TYPED_PARAMETERS(Axis, "axis", axis)
    VELTO_TYPED_PARAMETERS(Process, "process", process)
    VELTO_TYPED_PARAMETERS(Slot, "slot", slot)
    VELTO_TYPED_PARAMETERS(Port, "port", port)
}

#undef VELTO_TYPED_PARAMETERS
#undef VELTO_TYPED_PARAMETER

}  // namespace Velto::PelluxApi::Python
