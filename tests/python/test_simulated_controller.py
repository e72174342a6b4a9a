"""The simulated controller and the module directory, driven with ctypes alone."""
import ctypes
import re
import struct
import threading

import pytest

import simctl
from conftest import CONNECTION_MODULES, lay_out_module_dir

U64 = ctypes.c_uint64


def version_record():
    text = b"1.3.0-rc1+78dad562"
    return simctl.VersionRecord(1, 3, 0, 1397, text, len(text))


def create(module_dir, type_name="TCP", connection_type=1):
    module = ctypes.CDLL(str(module_dir / CONNECTION_MODULES[type_name]))
    version = version_record()
    code, address = simctl.call_factory(module, connection_type, ctypes.pointer(version))
    assert code == 0 and address
    return module, address


def test_factory_and_scripted_slots_through_the_tables(sim, module_dir):
    module, address = create(module_dir)
    (factory_call,) = sim.factory_calls()
    assert (factory_call.module, factory_call.type, factory_call.context) == (CONNECTION_MODULES["TCP"], 1, "null")
    assert factory_call.version[:8] == struct.pack("<4H", 1, 3, 0, 1397)
    assert factory_call.version[16:] == struct.pack("<Q", 18)
    assert factory_call.version_text == b"1.3.0-rc1+78dad562"

    sim.script("GetTcpPort", outputs={"value": 8080})
    sim.script("SetTcpPort", result=0x1_0000_000C)
    port = ctypes.c_uint16(1)
    assert simctl.table_function(address, 3, U64, ctypes.POINTER(ctypes.c_uint16))(ctypes.byref(port)) == 0
    assert port.value == 8080
    assert simctl.table_function(address, 2, U64, ctypes.c_uint16, hold_gil=True)(502) == 0x1_0000_000C

    values = (ctypes.c_double * 3)(1.5, 2.5, 3.5)
    set_values = simctl.table_function(address, 76, U64, ctypes.c_uint32, ctypes.c_uint32, ctypes.c_void_p)
    assert set_values(10, 2, ctypes.addressof(values)) == 0
    sim.script("GetSystemParameter_MOTION_ERROR", outputs={"value": 2**64 - 1})
    error = ctypes.c_uint64()
    get_error = simctl.table_function(address, ("ISystemParameters", 93), U64, ctypes.c_uint32,
                                      ctypes.POINTER(ctypes.c_uint64))
    assert get_error(7, ctypes.byref(error)) == 0 and error.value == 2**64 - 1

    get_port, set_port, set_table, get_motion_error = sim.calls()
    assert (get_port.name, get_port.gil, get_port.thread) == ("GetTcpPort", False, threading.get_native_id())
    assert (set_port.args, set_port.gil, set_port.result) == ({"port": 502}, True, 0x1_0000_000C)
    assert set_table.args == {"start_index": 10, "count": 2, "values": simctl.Elements(2, [1.5, 2.5])}
    assert get_motion_error.interface == "ISystemParameters"
    assert get_motion_error.args == {"index": 7, "value": None}
    assert sim.call_count(3) == 1 and not get_port.after_release


def test_blocked_call_waits_for_release_or_times_out(sim, module_dir):
    module, address = create(module_dir)
    open_connection = simctl.table_function(address, "OpenConnection", U64)
    sim.script("OpenConnection", block=True)
    results = []
    caller = threading.Thread(target=lambda: results.append(open_connection()))
    caller.start()
    assert sim.wait_blocked("OpenConnection")
    assert caller.is_alive() and sim.last_call("OpenConnection").result is None
    sim.release("OpenConnection")
    caller.join(10)
    assert results == [0]

    sim.script("OpenConnection", block=True, block_timeout=0.05, timeout_result=0x81_0000_0015)
    assert open_connection() == 0x81_0000_0015
    assert sim.last_call("OpenConnection").timed_out


def test_state_survives_unloading_the_module_file(sim, tmp_path):
    directory = lay_out_module_dir(tmp_path / "modules")
    sim.script("GetTcpPort", outputs={"value": 7})
    module, first = create(directory, "HUBRIX", 2)
    assert sim.loaded_modules()[CONNECTION_MODULES["HUBRIX"]] == 1
    release = simctl.table_function(first, "Release", U64)
    assert release() == 0
    simctl.unload(module)
    assert sim.loaded_modules()[CONNECTION_MODULES["HUBRIX"]] == 0

    module, second = create(directory, "HUBRIX", 2)
    port = ctypes.c_uint16()
    assert simctl.table_function(second, 3, U64, ctypes.POINTER(ctypes.c_uint16))(ctypes.byref(port)) == 0
    assert port.value == 7
    assert [call.type for call in sim.factory_calls()] == [2, 2]
    assert simctl.table_function(first, "IsConnected", ctypes.c_bool)() is False
    assert [(call.name, call.after_release) for call in sim.calls()][-1] == ("IsConnected", True)


def test_scenario_directory_layout(run_scenario):
    result = run_scenario("""
        import ctypes, os
        directory = sys.path[0]
        assert os.path.dirname(V.__file__) == directory
        assert hasattr(ctypes.CDLL(os.path.join(directory, simctl.CONNECTION_MODULES["TCP"])), "kyx_factory")
        assert not hasattr(ctypes.CDLL(os.path.join(directory, simctl.CONNECTION_MODULES["HUBRIX"])), "kyx_factory")
        assert not os.path.exists(os.path.join(directory, simctl.CONNECTION_MODULES["CORVANA"]))
        sim.script("GetTcpPort", outputs={"value": 5})
        print(sim.calls())
    """, modules={"HUBRIX": "no_factory", "CORVANA": None})
    assert result.stdout.strip() == "[]"


@pytest.mark.parametrize("name, interface, slot", [
    (9, "IConnection", 9),
    (("ISystemParameters", 93), "ISystemParameters", 93),
    ("OpenConnection", "IConnection", 23),
    ("GetConnectionParameterStringValue(param, value)", "IConnection", 9),
    ("GetConnectionParameterStringValue( param,buff,  buff_size )", "IConnection", 10),
    ("SetMotion(axis, speed, accel)", "IConnection", 63),
])
def test_operations_are_named_by_slot_name_or_signature(name, interface, slot):
    operation = simctl.operation(name)
    assert (operation.interface, operation.slot) == (interface, slot)


@pytest.mark.parametrize("name, listed", [
    ("GetConnectionParameterStringValue", "GetConnectionParameterStringValue(param, buff, buff_size) is slot 10"),
    ("ParamBlockDefineVr(indices, value)", "ParamBlockDefineVr(indices, value) is slot 189"),  # differ by type
    ("OpenConnection(value)", "names 0 operations"),
])
def test_a_name_that_is_not_unique_lists_the_candidates(name, listed):
    with pytest.raises(KeyError, match=re.escape(listed)):
        simctl.operation(name)
