// The connection methods: TCP settings, connection parameters by name, state,
// versions, open and close.

#include "binding/method_frame.hpp"
#include "binding/registration.hpp"

namespace Velto::PelluxApi::Python {

using Shared::ConnectionType;
using Shared::IConnection;

// Adds methods to the VeltoConnection class that is already registered, which ConnectionClass
// borrows from the module attribute, so RegisterConnectionClass must run first. The subclasses
// reach these methods through their Python base class.
void RegisterConnectionMethods(py::module_& module) {
    auto cls = ConnectionClass(module);
    // Shared by every by-name setter and getter below, so all of them take Python arguments named
    // param and value.
    const Arg param{"param", "Parameter name"};
    const Arg value{"value", "New value for the parameter"};
    // The result description shared by the four by-name getters that answer a value.
    constexpr const char* kCurrentValue = "Current value of the parameter";

    // Each Def names an IConnection member as its template argument. It is followed by the Python
    // name and the docstring, then a text describing the result ("None" where nothing is
    // answered), then one Arg per Python argument.
    Def<&IConnection::SetTcpHostName>(cls, "SetTcpHostName",
                                      "Set host name or IP to connection object. Valid only for TCP connection",
                                      "None", Arg{"host", "New value for the host name"});
    Def<&IConnection::GetTcpHostName>(
        cls, "GetTcpHostName", "Get current host name or IP of connection object. Valid only for TCP connection",
        "Current value of the host name");
    // These are registered on the base class, so the TCP settings also appear on HUBRIX and
    // Corvana objects; only the docstrings restrict them to TCP, and what a non-TCP module answers
    // is left to the module.
    Def<&IConnection::SetTcpPort>(cls, "SetTcpPort", "Set TCP port to connection object. Valid only for TCP connection.",
                                  "None", Arg{"port", "New value for the TCP port"});
    Def<&IConnection::GetTcpPort>(cls, "GetTcpPort",
                                  "Get current TCP port from connection object. Valid only for TCP connection.",
                                  "Current value of the TCP port");
    // Both timeouts are in milliseconds, as the argument names state; the command timeout and the
    // connect timeout are separate settings with separate getters.
    Def<&IConnection::SetTcpCommandTimeout>(
        cls, "SetTcpCommandTimeout", "Set new timeout for command execution. Valid only for TCP connection.", "None",
        Arg{"timeout_ms", "New value for the command execution timeout in milliseconds"});
    Def<&IConnection::GetTcpCommandTimeout>(
        cls, "GetTcpCommandTimeout", "Get current timeout for command execution. Valid only for TCP connection.",
        "Current value of the command execution timeout in milliseconds");
    Def<&IConnection::SetTcpConnectTimeout>(
        cls, "SetTcpConnectTimeout", "Set new timeout for opening TCP connection. Valid only for TCP connection.",
        "None", Arg{"timeout_ms", "New value for the open connection timeout in milliseconds"});
    Def<&IConnection::GetTcpConnectTimeout>(
        cls, "GetTcpConnectTimeout", "Get current timeout for opening TCP connection. Valid only for TCP connection.",
        "Current value of the open connection timeout in milliseconds");

    // The by-name family takes the parameter's text, such as a value of the
    // KnownConnectionParameter groups, and exists in string, 64-bit integer, bool and double
    // forms, each a Set and Get pair.
    Def<&IConnection::SetConnectionParameterStringValue>(cls, "SetConnectionParameterStringValue",
                                                         "Set string parameter", "None", param, value);
    // The buffer form first: one argument reaches the str form, three this one.
    Def<py::overload_cast<std::string_view, char*, std::uint32_t&>(&IConnection::GetConnectionParameterStringValue)>(
        cls, "GetConnectionParameterStringValue", "Get string parameter", "None", param,
        Arg{"buff", "Buffer to receive current value"},
        Arg{"buff_size", "Size of the buffer on input and count of received chars on output"});
    // This form is registered second under the same Python name, so a call with only param lands
    // here and answers the current value as a str.
    Def<py::overload_cast<std::string_view, std::string&>(&IConnection::GetConnectionParameterStringValue)>(
        cls, "GetConnectionParameterStringValue", "Get string parameter", kCurrentValue, param);
    // The integer getter and setter work on 64-bit values, as the docstrings state.
    Def<&IConnection::SetConnectionParameterIntValue>(cls, "SetConnectionParameterIntValue",
                                                      "Set 64-bit integer parameter", "None", param, value);
    Def<&IConnection::GetConnectionParameterIntValue>(cls, "GetConnectionParameterIntValue",
                                                      "Get 64-bit integer parameter", kCurrentValue, param);
    Def<&IConnection::SetConnectionParameterBoolValue>(cls, "SetConnectionParameterBoolValue",
                                                       "Set boolean parameter", "None", param, value);
    Def<&IConnection::GetConnectionParameterBoolValue>(cls, "GetConnectionParameterBoolValue",
                                                       "Get boolean parameter", kCurrentValue, param);
    Def<&IConnection::SetConnectionParameterDoubleValue>(cls, "SetConnectionParameterDoubleValue",
                                                         "Set double parameter", "None", param, value);
    Def<&IConnection::GetConnectionParameterDoubleValue>(cls, "GetConnectionParameterDoubleValue",
                                                         "Get double parameter", kCurrentValue, param);

    // DefQuery takes a second template argument next to the member: false here and
    // ConnectionType::Unknown below. The GetConnectionType docstring ties Unknown to a disposed
    // connection.
    DefQuery<&IConnection::IsConnected, false>(
        cls, "IsConnected", "Check if a connection to the Zentor was opened.",
        "If true if there is active connection to the Zentor or false otherwise.");
    DefQuery<&IConnection::GetConnectionType, ConnectionType::Unknown>(
        cls, "GetConnectionType", "Get connection type",
        "Connection type or current connection instance or Unknown if connection is disposed");
    // GetApiVersion answers the version record, and GetApiVersionStr answers its text form; the
    // module-level ApiVersion and ApiVersionStr attributes hold the binding's own constants
    // instead.
    Def<&IConnection::GetApiVersion>(cls, "GetApiVersion", "Get Pellux API version info",
                                     "On success version info of the Pellux API");
    Def<&IConnection::GetApiVersionStr>(cls, "GetApiVersionStr", "Get Pellux API version string",
                                        "On success string representation of the Pellux API version");
    // This asks the module for the controller's firmware version, answered as a floating-point
    // number.
    Def<&IConnection::GetFirmwareVersionNumber>(cls, "GetFirmwareVersionNumber",
                                                "Get the firmware version of the Zentor.",
                                                "On success Zentor version as a floating point number");
    // In the TCP case the docstring points to SetTcpConnectTimeout, which must be called before
    // this method to bound how long opening may take.
    Def<&IConnection::OpenConnection>(cls, "OpenConnection",
                                      "Open a connection to the Zentor.\n\n"
                                      "In case of TCP connection SetTcpConnectTimeout function can be used to "
                                      "adjust the maximum connection delay",
                                      "None");
    // This only calls the module's CloseConnection. Emptying the handle and unloading the module
    // is done by __exit__ through ReleaseModule.
    Def<&IConnection::CloseConnection>(cls, "CloseConnection", "Closes previously open connection to the Zentor.",
                                       "None");
}

}  // namespace Velto::PelluxApi::Python
