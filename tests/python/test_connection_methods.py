"""The connection methods: docstrings, overloads, conversions and results."""
import re
import struct

import pytest

from signatures import overloads

CONNECTION_METHODS = [
    "SetTcpHostName", "GetTcpHostName", "SetTcpPort", "GetTcpPort", "SetTcpCommandTimeout", "GetTcpCommandTimeout",
    "SetTcpConnectTimeout", "GetTcpConnectTimeout", "SetConnectionParameterStringValue",
    "GetConnectionParameterStringValue", "SetConnectionParameterIntValue", "GetConnectionParameterIntValue",
    "SetConnectionParameterBoolValue", "GetConnectionParameterBoolValue", "SetConnectionParameterDoubleValue",
    "GetConnectionParameterDoubleValue", "IsConnected", "GetConnectionType", "GetApiVersion", "GetApiVersionStr",
    "GetFirmwareVersionNumber", "OpenConnection", "CloseConnection",
]


def test_methods_are_registered_in_order(V):
    names = [name for name in vars(V.VeltoConnection) if not name.startswith("_") or name in ("__exit__", "__enter__")]
    assert names[:2] == ["__exit__", "__enter__"]
    assert names[2:2 + len(CONNECTION_METHODS)] == CONNECTION_METHODS
    assert V.VeltoConnection.__doc__ is None


@pytest.mark.parametrize("method, signature, doc", [
    ("SetTcpHostName", "SetTcpHostName(self: Velto_PelluxApi.VeltoConnection, host: str) -> None",
     'Set host name or IP to connection object. Valid only for TCP connection\n\nArgs:\n'
     '    "host": New value for the host name\n\nReturns:\n    None'),
    ("GetTcpCommandTimeout", "GetTcpCommandTimeout(self: Velto_PelluxApi.VeltoConnection) -> int",
     "Get current timeout for command execution. Valid only for TCP connection.\n\nReturns:\n"
     "    Current value of the command execution timeout in milliseconds"),
    ("OpenConnection", "OpenConnection(self: Velto_PelluxApi.VeltoConnection) -> None",
     "Open a connection to the Zentor.\n\nIn case of TCP connection SetTcpConnectTimeout function can be used "
     "to adjust the maximum connection delay\n\nReturns:\n    None"),
    ("IsConnected", "IsConnected(self: Velto_PelluxApi.VeltoConnection) -> bool",
     "Check if a connection to the Zentor was opened.\n\nReturns:\n"
     "    If true if there is active connection to the Zentor or false otherwise."),
    ("GetApiVersion", "GetApiVersion(self: Velto_PelluxApi.VeltoConnection) -> Velto_PelluxApi.VersionInfo",
     "Get Pellux API version info\n\nReturns:\n    On success version info of the Pellux API"),
])
def test_docstrings_follow_the_signature_line(V, method, signature, doc):
    (overload,) = overloads(getattr(V.VeltoConnection, method))
    assert overload.signature == signature
    assert overload.body == doc


def test_every_docstring_lists_the_argument_names(V):
    for name in CONNECTION_METHODS:
        for overload in overloads(getattr(V.VeltoConnection, name)):
            assert overload.listed == overload.names, name
            assert re.search(r"\n\nReturns:\n    \S", overload.body), name


def test_string_parameter_overloads(V, sim, tcp):
    sim.script(9, outputs={"value": "192.168.0.250"})
    assert tcp.GetConnectionParameterStringValue("TcpHostName") == "192.168.0.250"
    assert sim.last_call().slot == 9

    # The buffer form: the text and the size reach the module; nothing comes back.
    sim.script(10, outputs={"buff": b"y" * 100, "buff_size": 100})
    assert tcp.GetConnectionParameterStringValue("TcpHostName", "ab", 100) is None
    call = sim.last_call()
    assert (call.slot, call.args) == (10, {"param": b"TcpHostName", "buff": b"ab", "buff_size": 100})
    # A size below the text still gives a buffer that holds the text and its
    # NUL: the module reads it up to the NUL. Texts of 24 and 40 bytes would
    # fill their heap blocks exactly, so a missing NUL shows even without the
    # sanitizers.
    for text, size in [("abcdef", 2), ("x" * 24, 0), ("y" * 40, 24)]:
        tcp.GetConnectionParameterStringValue("TcpHostName", text, size)
        assert sim.last_call().args["buff"] == text.encode()
    tcp.GetConnectionParameterStringValue("TcpHostName", None, 50)
    assert sim.last_call().args == {"param": b"TcpHostName", "buff": None, "buff_size": 0}


def test_text_arguments(V, sim, tcp):
    for value in ["Zentör", b"raw\xff", bytearray(b"copied")]:
        tcp.SetConnectionParameterStringValue("name", value)
        expected = value.encode() if isinstance(value, str) else bytes(value)
        assert sim.last_call().args == {"param": b"name", "value": expected}
    calls = len(sim.calls())
    for bad in [None, 5, "\ud800"]:
        with pytest.raises(TypeError):
            tcp.SetConnectionParameterStringValue("name", bad)
    assert len(sim.calls()) == calls


@pytest.mark.parametrize("method, argument", [
    ("SetTcpPort", 65536), ("SetTcpPort", -1), ("SetTcpPort", 1.0), ("SetTcpCommandTimeout", 2**32),
    ("SetConnectionParameterIntValue", 2**63), ("SetConnectionParameterDoubleValue", "1.0"),
])
def test_arguments_out_of_range_do_not_reach_the_module(V, sim, tcp, method, argument):
    arguments = (argument,) if method.startswith("SetTcp") else ("p", argument)
    with pytest.raises(TypeError):
        getattr(tcp, method)(*arguments)
    assert sim.calls() == []


def test_results(V, sim, tcp):
    sim.script("GetTcpHostName", outputs={"value": "zentor.local"})
    sim.script("GetApiVersion", outputs={"value": struct.pack("<4H", 1, 3, 0, 1397)})
    sim.script("GetConnectionParameterIntValue", outputs={"value": -2**63})
    sim.script("GetConnectionType", result=1)
    assert tcp.GetTcpHostName() == "zentor.local"
    version = tcp.GetApiVersion()
    assert (version.major, version.minor, version.patch, version.build) == (1, 3, 0, 1397)
    assert tcp.GetConnectionParameterIntValue("p") == -2**63
    assert tcp.GetConnectionType() is V.ConnectionType.TCP

    sim.script(9, outputs={"value": b"\xff"})
    with pytest.raises(UnicodeDecodeError):
        tcp.GetConnectionParameterStringValue("p")


def test_outputs_after_a_failure_are_not_returned(V, sim, tcp):
    sim.script("GetTcpPort", outputs={"value": 8080}, result=0x81_0000_0006)
    with pytest.raises(V.VeltoConnectionError) as raised:
        tcp.GetTcpPort()
    assert raised.value.args == ("Operation timed out", V.ErrorCode.Timeout)


def test_methods_without_interface(V, sim, tcp):
    tcp.__exit__(None, None, None)
    sim.reset()
    assert tcp.IsConnected() is False
    assert tcp.GetConnectionType() == V.ConnectionType.Unknown
    with pytest.raises(V.VeltoConnectionError) as raised:
        tcp.OpenConnection()
    assert raised.value.args == ("Invalid context.", V.ErrorCode.InvalidContext)
    with pytest.raises(V.VeltoConnectionError, match="Invalid context."):
        tcp.SetTcpPort(1)
    assert sim.calls() == []
