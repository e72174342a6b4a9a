"""Connection objects against the simulated controller: loading the connection
module, the with protocol and the shared handle, the release sequence, events
and the translation of failing codes."""
import os
import struct
import subprocess
import sys
import threading
import time

import pytest

import simctl
from conftest import lay_out_module_dir

INVALID_CONTEXT = 0x81_0000_0004
CONNECTION_MODULE = 0x81_0000_0003
TCP_MODULE = simctl.CONNECTION_MODULES["TCP"]


def object_of_last_factory_call(sim):
    return sim.factory_calls()[-1].object


def release_quietly(V, connection):
    try:
        connection.__exit__(None, None, None)
    except V.VeltoConnectionError:
        pass


def test_each_class_loads_its_module_with_the_version_record(V, sim):
    connections = [V.VeltoConnectionTCP(), V.VeltoConnectionHUBRIX(), V.VeltoConnectionCorvana()]
    calls = sim.factory_calls()
    assert [(call.module, call.type) for call in calls] == [
        (TCP_MODULE, 1), (simctl.CONNECTION_MODULES["HUBRIX"], 2), (simctl.CONNECTION_MODULES["CORVANA"], 4)]
    for call in calls:
        assert call.version[:8] == struct.pack("<4H", 1, 3, 0, 1397)
        assert call.version[16:] == struct.pack("<Q", 18)
        assert call.version_text == b"1.3.0-rc1+78dad562"
        assert (call.context, call.gil, call.result) == ("empty", True, 0)
    for connection in connections:
        assert type(connection).__mro__[1] is V.VeltoConnection
        release_quietly(V, connection)


def test_tcp_passes_host_and_port_only_when_given(V, sim):
    for arguments in [(), (None, "", 0)]:
        release_quietly(V, V.VeltoConnectionTCP(*arguments))
    assert sim.calls("SetTcpHostName") == [] and sim.calls("SetTcpPort") == []

    # The module refusing them does not fail the construction.
    sim.script("SetTcpHostName", result=0x1_0000_000C)
    sim.script("SetTcpPort", result=0x1_0000_000C)
    connection = V.VeltoConnectionTCP(lambda *event: None, bytearray(b"controller"), 23)
    host, port = sim.calls("SetTcpHostName")[0], sim.calls("SetTcpPort")[0]
    assert (host.args, host.gil, port.args, port.gil) == ({"host": b"controller"}, True, {"port": 23}, True)
    assert sim.factory_calls()[-1].context == "set"
    release_quietly(V, connection)

    release_quietly(V, V.VeltoConnectionTCP(hostName="h", port=1))
    assert sim.last_call("SetTcpHostName").args == {"host": b"h"}


def test_bytearray_host_name_is_copied_before_python_code_can_change_it(V, sim):
    host = bytearray(b"controller")

    def event(*reported):
        host[:] = b"?" * 4096  # new storage for the bytearray

    sim.script_factory(events=[(2, 0, "creating")])
    connection = V.VeltoConnectionTCP(event, host)
    assert host == b"?" * 4096
    assert sim.last_call("SetTcpHostName").args == {"host": b"controller"}
    release_quietly(V, connection)


@pytest.mark.parametrize("arguments", [
    {"port": 70000}, {"port": -1}, {"port": 1.0}, {"hostName": None}, {"eventCallback": 5}])
def test_bad_constructor_arguments_fail_before_loading(V, sim, arguments):
    with pytest.raises(TypeError):
        V.VeltoConnectionTCP(**arguments)
    assert sim.factory_calls() == []


def test_base_class_has_no_constructor(V):
    with pytest.raises(TypeError, match=r": No constructor defined!$"):
        V.VeltoConnection()


def test_module_keeps_the_event_callback(V, sim):
    events = []
    connection = V.VeltoConnectionTCP(lambda *event: events.append(event))
    assert sim.fire_event(1, 0x1234, "on this thread") == "delivered"
    assert sim.fire_event(2, 7, "from a thread of its own", worker=True) == "delivered"
    assert events == [(V.EventType.Warning, 0x1234, "on this thread"), (V.EventType.Message, 7, "from a thread of its own")]
    assert isinstance(events[0][0], V.EventType)
    release_quietly(V, connection)


def test_with_block_shares_the_handle_and_releases_it(V, sim):
    before = sim.loaded_modules().get(TCP_MODULE, 0)
    connection = V.VeltoConnectionTCP()
    assert sim.loaded_modules()[TCP_MODULE] == before + 1
    sim.script("IsConnected", result=1)
    with connection as entered:
        assert type(entered) is V.VeltoConnection and entered is not connection
        entered.OpenConnection()
        assert sim.last_call("OpenConnection").object == object_of_last_factory_call(sim)
    release = [(call.name, call.gil) for call in sim.calls()[-3:]]
    assert release == [("IsConnected", True), ("CloseConnection", True), ("Release", True)]
    assert sim.loaded_modules()[TCP_MODULE] == before

    calls = len(sim.calls())
    for either in (connection, entered):
        with pytest.raises(V.VeltoConnectionError) as raised:
            either.OpenConnection()
        assert raised.value.args == ("Invalid context.", V.ErrorCode.InvalidContext)
        assert either.IsConnected() is False
        assert either.GetConnectionType() == V.ConnectionType.Unknown
        with pytest.raises(V.VeltoConnectionError, match="Invalid context."):
            either.__exit__(None, None, None)
    assert len(sim.calls()) == calls


def test_exit_never_suppresses_and_answers_by_exception_type(V, sim):
    with pytest.raises(KeyError):
        with V.VeltoConnectionTCP():
            raise KeyError("inside")
    assert sim.last_call().name == "Release"
    assert V.VeltoConnectionTCP().__exit__(None, None, None) is True
    assert V.VeltoConnectionTCP().__exit__(ValueError, ValueError("x"), None) is False
    connection = V.VeltoConnectionTCP()
    with pytest.raises(TypeError):
        connection.__enter__().__exit__(5, None, None)
    connection.__exit__(None, None, None)


def test_release_of_a_closed_connection_makes_no_close_call(V, sim, tcp):
    tcp.__exit__(None, None, None)
    assert [call.name for call in sim.calls()] == ["IsConnected", "Release"]


@pytest.mark.parametrize("close, expected", [
    ({"result": 0x1_0000_0015}, ("No connection to Zentor", "Disconnected")),
    ({"throws": True}, ("API unspecified error.", "Api_Unknown")),
])
def test_close_failure_is_raised_after_the_release(V, sim, tcp, close, expected):
    before = sim.loaded_modules()[TCP_MODULE]
    sim.script("IsConnected", result=1)
    sim.script("CloseConnection", **close)
    with pytest.raises(V.VeltoConnectionError) as raised:
        tcp.__exit__(None, None, None)
    message, member = expected
    assert raised.value.args == (message, V.ErrorCode[member])
    assert sim.last_call().name == "Release"
    assert sim.loaded_modules()[TCP_MODULE] == before - 1
    assert tcp.IsConnected() is False


def test_two_connections_of_one_type_are_released_apart(V, sim):
    before = sim.loaded_modules().get(TCP_MODULE, 0)
    first, second = V.VeltoConnectionTCP(), V.VeltoConnectionTCP()
    second_object = object_of_last_factory_call(sim)
    first.__exit__(None, None, None)
    assert sim.loaded_modules()[TCP_MODULE] == before + 1
    second.OpenConnection()
    assert sim.last_call("OpenConnection").object == second_object
    second.__exit__(None, None, None)
    assert sim.loaded_modules()[TCP_MODULE] == before


def test_objects_that_keep_their_module_loaded(run_scenario):
    run_scenario("""
        import gc, pytest
        # Deleting the object does nothing to the connection.
        connection = V.VeltoConnectionTCP()
        made = sim.factory_calls()[-1].object
        del connection
        gc.collect()
        assert sim.calls() == [] and sim.loaded_modules()[simctl.CONNECTION_MODULES["TCP"]] == 1
        assert not next(o for o in sim.objects() if o["id"] == made)["released"]

        # A factory that succeeds without an object leaves its module loaded.
        sim.script_factory("no_object")
        empty = V.VeltoConnectionHUBRIX()
        assert empty.IsConnected() is False and empty.GetConnectionType() == V.ConnectionType.Unknown
        with pytest.raises(V.VeltoConnectionError, match="Invalid context."):
            empty.GetTcpPort()
        with pytest.raises(V.VeltoConnectionError, match="Invalid context."):
            empty.__exit__(None, None, None)
        assert sim.calls() == [] and sim.loaded_modules()[simctl.CONNECTION_MODULES["HUBRIX"]] == 1

        # Without an object there is nobody to pass the host and port to.
        empty = V.VeltoConnectionTCP(None, "controller", 23)
        assert empty.IsConnected() is False
        assert sim.calls() == [] and sim.loaded_modules()[simctl.CONNECTION_MODULES["TCP"]] == 1
    """)


def test_factory_failures(V, sim):
    before = sim.loaded_modules().get(TCP_MODULE, 0)
    events = []

    sim.script_factory("fail", result=0x1_0000_0001)
    with pytest.raises(V.VeltoConnectionError) as raised:
        V.VeltoConnectionTCP(lambda *event: events.append(event))
    assert raised.value.args == ("Non-fatal generic failure.", V.ErrorCode.Fail)
    assert sim.loaded_modules()[TCP_MODULE] == before

    # The object the failing factory made anyway is released, and its module unloaded.
    sim.script_factory("fail_with_object", result=0x81_0000_0012)
    with pytest.raises(V.VeltoConnectionError) as raised:
        V.VeltoConnectionTCP(lambda *event: events.append(event))
    assert raised.value.args[1] == V.ErrorCode.VersionMismatch
    assert [call.name for call in sim.calls()] == ["IsConnected", "Release"]
    made = object_of_last_factory_call(sim)
    assert next(o for o in sim.objects() if o["id"] == made)["released"]
    assert sim.loaded_modules()[TCP_MODULE] == before
    assert events == []


def test_missing_module_is_reported_through_the_event_callback(run_scenario):
    run_scenario("""
        import pytest
        events = []
        with pytest.raises(V.VeltoConnectionError) as raised:
            V.VeltoConnectionTCP(lambda *event: events.append(event))
        assert raised.value.args == ("Connection module error (missing?).", V.ErrorCode.ConnectionModule)
        ((kind, code, text),) = events
        assert (kind, code) == (V.EventType.Error, 0x81_0000_0003)
        if simctl.WINDOWS:
            assert text == simctl.windows_error_text(126, None)  # the system's text names no file
        else:
            assert simctl.CONNECTION_MODULES["TCP"] in text  # the loader's message

        def refuse(*event):
            raise LookupError("from the callback")
        with pytest.raises(LookupError, match="from the callback"):
            V.VeltoConnectionTCP(refuse)
        V.VeltoConnectionHUBRIX().__exit__(None, None, None)
    """, modules={"TCP": None})


@pytest.mark.parametrize("directory", ["modules", "módulos Ω"])
def test_module_finds_the_libraries_beside_it_from_any_working_directory(tmp_path, directory):
    # A fresh interpreter that has not loaded the simulated controller's own
    # library: the connection module must find it in its directory.
    module_dir = lay_out_module_dir(tmp_path / directory)
    elsewhere = tmp_path / "elsewhere"
    elsewhere.mkdir()
    code = "import Velto_PelluxApi as V\nV.VeltoConnectionTCP().__exit__(None, None, None)\nprint('released')"
    result = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, timeout=60, cwd=elsewhere,
                            env=dict(os.environ, PYTHONPATH=str(module_dir)))
    assert (result.returncode, result.stdout, result.stderr) == (0, "released\n", "")


def test_module_without_factory_is_reported_and_unloaded(run_scenario):
    run_scenario("""
        import pytest
        def mapped():
            return simctl.is_loaded(simctl.CONNECTION_MODULES["TCP"])

        events = []
        with pytest.raises(V.VeltoConnectionError) as raised:
            V.VeltoConnectionTCP(lambda *event: events.append(event))
        assert events == [(V.EventType.Error, 0x2_0000_007F, "")]
        message, code = raised.value.args
        assert (code, message) == (V.ErrorCode(0x2_0000_007F), simctl.windows_error_text(127, "The specified procedure could not be found."))
        assert not mapped()

        def refuse(*event):
            raise LookupError("from the callback")
        with pytest.raises(LookupError):
            V.VeltoConnectionTCP(refuse)
        assert not mapped()
    """, modules={"TCP": "no_factory"})


def test_failing_codes_become_connection_errors(V, sim, tcp):
    cases = [
        (0x1_0000_000C, "A bad argument has been passed", V.ErrorCode.BadArgument),
        (0x4_0000_0009, "Divide by zero", V.ErrorCode.ControllerError_DIVISION_BY_ZERO),
        (0x2_0000_0005, simctl.windows_error_text(5, "Access is denied."), V.ErrorCode(0x2_0000_0005)),
        (0x1_0000_00FF, "Unknown error.", V.ErrorCode(0x1_0000_00FF)),
    ]
    for code, message, member in cases:
        sim.script("SetConnectionParameterIntValue", result=code)
        with pytest.raises(V.VeltoConnectionError) as raised:
            tcp.SetConnectionParameterIntValue("TcpHostPort", 1)
        assert raised.value.args == (message, member)
        assert type(raised.value.args[1]) is V.ErrorCode


def test_release_waits_for_calls_in_flight(V, sim, tcp):
    sim.script("OpenConnection", block=True, block_timeout=10)
    sim.script("IsConnected", result=1)
    opened, exited = [], []
    opener = threading.Thread(target=lambda: opened.append(tcp.OpenConnection()))
    opener.start()
    assert sim.wait_blocked("OpenConnection")
    closer = threading.Thread(target=lambda: exited.append(tcp.__exit__(None, None, None)))
    closer.start()

    # The handle is emptied at once; the release waits for the call in flight.
    time.sleep(0.3)
    assert tcp.IsConnected() is False
    with pytest.raises(V.VeltoConnectionError, match="Invalid context."):
        tcp.GetTcpPort()
    assert closer.is_alive() and sim.call_count("Release") == 0

    sim.release("OpenConnection")
    opener.join(10)
    closer.join(10)
    assert opened == [None] and exited == [True]
    names = [call.name for call in sim.calls()]
    assert names == ["OpenConnection", "IsConnected", "CloseConnection", "Release"]
    assert sim.calls()[0].result == 0 and not any(call.after_release for call in sim.calls())


def test_release_from_inside_its_own_call_is_refused(V, sim):
    # An event reported during IsConnected runs on the calling thread, inside
    # the call: a release there would wait for itself, so it is refused.
    refusals = []

    def on_event(kind, code, text):
        try:
            connection.__exit__(None, None, None)
        except RuntimeError as error:
            refusals.append(str(error))

    connection = V.VeltoConnectionTCP(on_event)
    sim.script("IsConnected", result=1, events=[(0, 5, "ping")])
    assert connection.IsConnected() is True
    assert refusals == ["a connection cannot be released from inside one of its own calls or callbacks"]

    sim.script("IsConnected", result=0)
    assert connection.__exit__(None, None, None) is True
    assert connection.IsConnected() is False


def test_release_from_a_callback_on_a_module_thread_is_refused(run_scenario):
    # A per-call callback that the module runs on a thread of its own works
    # for the call that waits for it: a release there would wait for itself.
    # A fresh interpreter, so that a release that is let through hangs there.
    run_scenario("""
        import struct
        connection = V.VeltoConnectionTCP()
        refusals = []

        def release(*arguments):
            try:
                connection.__exit__(None, None, None)
            except RuntimeError as error:
                refusals.append(str(error))

        names = struct.pack("<I", 5) + b"value"
        for method, slot, item in [
                ("Dir", 85, (bytes(20), "PROG")),
                ("GetBasicFunctionInfos", 370, ("ROUND", 7, "math", 0x10, struct.pack("<i", 0x10), names))]:
            sim.script(slot, callbacks=[item], worker=True)
            getattr(connection, method)(release)
            call = sim.last_call(slot)
            assert call.callbacks[0].thread != call.thread
        assert refusals == ["a connection cannot be released from inside one of its own calls or callbacks"] * 2
        assert connection.__exit__(None, None, None) is True
    """, timeout=30)


@pytest.mark.parametrize("name", ["VeltoConnection", "VeltoConnectionTCP", "VeltoConnectionCorvana"])
def test_objects_whose_init_never_ran_have_no_interface(V, sim, name):
    cls = getattr(V, name)
    bare = cls.__new__(cls)
    assert bare.IsConnected() is False
    assert bare.GetConnectionType() == V.ConnectionType.Unknown
    for call in (bare.OpenConnection, lambda: bare.SetTcpPort(1), lambda: bare.__exit__(None, None, None)):
        with pytest.raises(V.VeltoConnectionError) as raised:
            call()
        assert raised.value.args[1] == V.ErrorCode.InvalidContext
    assert bare.__enter__().IsConnected() is False
    assert sim.calls() == []
