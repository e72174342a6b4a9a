"""MS-Bus methods: names, slice callbacks, enumeration results and the ranges
of their arguments, beyond what the routing test shows."""
import struct

import pytest

import simctl
from signatures import overloads

BASIC_HELP = "See Velto BASIC help for more details."

# name: (argument names, summary, "Returns:" text)
METHODS = {
    "MsBus_StartNetwork": (["slot", "slice_handler"], "Initialise MS-Bus network, and put it onto active mode.",
                           "None"),
    "MsBus_StopNetwork": (["slot"], "Stop MS-Bus network.", "None"),
    "MsBus_GetNetworkState": (["slot"], "Get MS-Bus network state.", "MS-Bus network state."),
    "MsBus_EnumNetwork": (["slot", "slice_handler"], "Display MS-Bus network, and put it onto active mode.", "None"),
    "MsBus_GetErrorFlags": (["slot"], "Get MS-Bus error flags.", "MS-Bus error flags."),
    "MsBus_GetNumberOfSlices": (["slot"], "Get number of slices in MS-Bus network.", "Number of MS-Bus slices."),
    "MsBus_GetWarningSliceMap": (
        ["slot"], "Get MS-Bus bitmap of slices that have problem and caused SYSTEM_WARNING to be set.",
        "Bitmask of slices with problems."),
    "MsBus_GetSliceOnline": (["slot", "address"], "Get MS-Bus if slice is online.", "True if slice is online."),
    "MsBus_GetSliceType": (["slot", "address"], "Get MS-Bus if slice type.", "Type of the slice."),
    "MsBus_GetSliceStatus": (["slot", "address"], "Get MS-Bus if slice single byte status.", "Status of a slice."),
    "MsBus_GetSliceExtendedStatus": (["slot", "address"],
                                     "Get MS-Bus if slice extended status (via register read operation).",
                                     "Status of a slice."),
    "MsBus_ReadSliceRegister": (["slot", "address", "reg_addr"],
                                "Read the value of a 32-bit register of a MS-Bus slice.", "Read value."),
    "MsBus_ReadSliceRegister_VR": (["slot", "address", "reg_addr", "out_vr_index"],
                                   "Read into a VR the value of a 32-bit register of a MS-Bus slice.", "None"),
    "MsBus_WriteSliceRegister": (["slot", "address", "reg_addr", "value"],
                                 "Write a new value to a 32-bit register of a MS-Bus slice.", "None"),
}


def slice_info(address, module_type, serial):
    """The bytes of an MsBusSliceInfo with address, type and serial number valid."""
    return struct.pack("<IiHBBBBxxI", 0x1 | 0x2 | 0x40, module_type, address, 0, 3, 4, 5, serial)


def test_names_arguments_and_docstrings(V):
    for name, (names, summary, returns) in METHODS.items():
        (overload,) = overloads(getattr(V.VeltoConnection, name))
        assert overload.names == names and not overload.has_defaults, name
        assert overload.body.startswith(f"{summary}\n{BASIC_HELP}\n\nArgs:\n"), name
        assert overload.body.endswith(f"\n\nReturns:\n    {returns}"), name
        assert '    "slot": Slot number of MS-Bus port.' in overload.body, name
    assert ('"slice_handler": Optinal callback providing slice info back to the client.'
            in V.VeltoConnection.MsBus_StartNetwork.__doc__)
    assert ('"slice_handler": Callback providing slice info back to the client.'
            in V.VeltoConnection.MsBus_EnumNetwork.__doc__)


@pytest.mark.parametrize("method", ["MsBus_StartNetwork", "MsBus_EnumNetwork"])
def test_slice_handler_receives_records_it_may_keep(V, sim, tcp, method):
    sim.script(method, callbacks=[slice_info(1, 5, 1001), slice_info(2, 15, 2**32 - 1)], worker=True)
    seen = []
    assert getattr(tcp, method)(2, seen.append) is None
    assert [(info.address, info.module_type, info.ser_no, info.fpga_version, info.fw_version) for info in seen] == [
        (1, V.MsBusSliceType.MSAI4S, 1001, 3, 5), (2, V.MsBusSliceType.MSAO4DV, 2**32 - 1, 3, 5)]
    assert seen[0].fields == V.MsBusSliceInfoFields.Address | V.MsBusSliceInfoFields.Type | V.MsBusSliceInfoFields.SerNo
    assert sim.last_call(method).args == {"slot": 2, "slice_handler": simctl.Handler(False)}


def test_slice_handler_none_is_no_callback_but_not_optional(V, sim, tcp):
    tcp.MsBus_StartNetwork(0, None)
    tcp.MsBus_EnumNetwork(0, None)
    assert [call.args["slice_handler"] for call in sim.calls()] == [simctl.Handler(True)] * 2
    for call in (lambda: tcp.MsBus_StartNetwork(0), lambda: tcp.MsBus_EnumNetwork(0, 5)):
        with pytest.raises(TypeError):
            call()
    assert len(sim.calls()) == 2


def test_slice_handler_exceptions(V, sim, tcp):
    def handler(info):
        raise LookupError(f"slice {info.address}")

    sim.script("MsBus_EnumNetwork", callbacks=[slice_info(7, 1, 0)])
    with pytest.raises(LookupError, match="slice 7"):
        tcp.MsBus_EnumNetwork(0, handler)
    assert sim.last_call().result == 0

    sim.script("MsBus_EnumNetwork", callbacks=[slice_info(7, 1, 0)], result=0x1_0000_0001)
    with pytest.raises(V.VeltoConnectionError, match="Non-fatal generic failure."):
        tcp.MsBus_EnumNetwork(0, handler)


def test_flag_results_keep_every_bit(V, sim, tcp):
    flags = V.MsBusErrorFlags
    sim.script("MsBus_GetErrorFlags", outputs={"value": 0x3000})
    assert tcp.MsBus_GetErrorFlags(0) == flags.SLICE_NOT_FOUND | flags.SLICE_REPORTED_ERROR
    assert type(tcp.MsBus_GetErrorFlags(0)) is flags
    # Undefined bits stay in the value; the int32 words come back as their 32-bit pattern.
    for method, arguments, scripted, expected, kind in [
            ("MsBus_GetErrorFlags", (0,), 0x8000_4001, 0x8000_4001, flags),
            ("MsBus_GetSliceStatus", (0, 1), -1, 0xFFFF_FFFF, V.MsBusSliceStatus),
            ("MsBus_GetSliceExtendedStatus", (0, 1), 0x4000_0000, 0x4000_0000, V.MsBusSliceStatusEx)]:
        sim.script(method, outputs={"value": scripted})
        answer = getattr(tcp, method)(*arguments)
        assert int(answer) == expected and type(answer) is kind, method


@pytest.mark.parametrize("method, arguments, value", [
    ("MsBus_GetNetworkState", (0,), 7), ("MsBus_GetSliceType", (0, 1), 16), ("MsBus_GetSliceType", (0, 1), -1)])
def test_enumeration_results_outside_their_members_raise(V, sim, tcp, method, arguments, value):
    sim.script(method, outputs={"value": value})
    with pytest.raises(ValueError):
        getattr(tcp, method)(*arguments)
    assert sim.last_call(method).result == 0


def test_register_arguments_span_32_bits(V, sim, tcp):
    tcp.MsBus_WriteSliceRegister(-1, 2**32 - 1, 2**32 - 1, 2**32 - 1)
    assert sim.last_call().args == {"slot": -1, "address": 2**32 - 1, "reg_addr": 2**32 - 1, "value": 2**32 - 1}
    calls = len(sim.calls())
    for call in (lambda: tcp.MsBus_WriteSliceRegister(0, 1, 2, -1), lambda: tcp.MsBus_ReadSliceRegister(0, -1, 0),
                 lambda: tcp.MsBus_ReadSliceRegister_VR(0, 1, 2, 2**32), lambda: tcp.MsBus_StopNetwork(2**31),
                 lambda: tcp.MsBus_GetSliceOnline(0, 1.0)):
        with pytest.raises(TypeError):
            call()
    assert len(sim.calls()) == calls


def test_register_read_and_its_vr_twin(V, sim, tcp):
    sim.script("MsBus_ReadSliceRegister", outputs={"value": 0xDEADBEEF})
    assert tcp.MsBus_ReadSliceRegister(1, 2, 3) == 0xDEADBEEF
    assert tcp.MsBus_ReadSliceRegister_VR(1, 2, 3, 40) is None
    assert sim.last_call().args == {"slot": 1, "address": 2, "reg_addr": 3, "out_vr_index": 40}
