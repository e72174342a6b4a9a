"""The EtherCAT methods: network and sub-devices, CoE objects and register access.

Routing, argument order, GIL and result shapes are covered for every method by
test_method_routing.py; this file covers what that cannot show: the argument
names and defaults, which overload a call reaches, callbacks carrying records,
the range rules of the arguments and the data arrays sized by data_length.
"""
import struct

import numpy as np
import pytest

import simctl
from conftest import read_only
from signatures import overloads

# Every method in registration order, and each overload's arguments in order,
# "=None" marking a default of None.
SIGNATURES = {
    "Ethercat_StartNetwork": ["slot options MAC_retries info_callback=None", "slot options info_callback=None",
                              "slot"],
    "Ethercat_StopNetwork": ["slot"],
    "Ethercat_CheckSubDeviceOnline_VR": ["slot sub_device out_vr_index"],
    "Ethercat_CheckSubDeviceOnline": ["slot sub_device"],
    "Ethercat_CheckNumberOfSubDevices_VR": ["slot out_vr_index"],
    "Ethercat_CheckNumberOfSubDevices": ["slot"],
    "Ethercat_GetSubDeviceAddress_VR": ["slot sub_device out_vr_index"],
    "Ethercat_GetSubDeviceAddress": ["slot sub_device"],
    "Ethercat_GetSubDeviceAxis_VR": ["slot sub_device out_vr_index"],
    "Ethercat_GetSubDeviceAxis": ["slot sub_device"],
    "Ethercat_SetState": ["slot state info_callback=None"],
    "Ethercat_GetState_VR": ["slot out_vr_index"],
    "Ethercat_GetState": ["slot"],
    "Ethercat_SetSubDevice_ESC_Register": ["slot sub_device esc_offset data_length data"],
    "Ethercat_GetSubDevice_ESC_Register_VR": ["slot sub_device esc_offset data_length out_vr_index"],
    "Ethercat_GetSubDevice_ESC_Register": ["slot sub_device esc_offset data_length data"],
    "Ethercat_SetSubDevice_ESI_Data": ["slot sub_device esi_offset data_length data"],
    "Ethercat_GetSubDevice_ESI_Data_VR": ["slot sub_device esi_offset data_length out_vr_index"],
    "Ethercat_GetSubDevice_ESI_Data": ["slot sub_device esi_offset data_length data"],
    "Ethercat_SendResetSequence": ["axis mode timeout", "axis mode", "axis"],
    "Ethercat_SetStatusMaskAndTriggerPattern_VR": ["slot conf_addr vr_index"],
    "Ethercat_SetStatusMaskAndTriggerPattern": ["slot conf_addr mask trigger_pattern"],
    "Ethercat_GetStatusMaskAndTriggerPattern_VR": ["slot conf_addr out_vr_index"],
    "Ethercat_GetStatusMaskAndTriggerPattern": ["slot conf_addr"],
    "Ethercat_EnumSubDevices": ["slot node_handler"],
    "Ethercat_SetSync0StartTime_VR": ["vr_index"],
    "Ethercat_SetSync0StartTime": ["offset"],
    "Ethercat_SetDistrClockReference_VR": ["slot function vr_index"],
    "Ethercat_SetDistrClockReference": ["slot function value"],
    "Ethercat_SetEmergencyMsgControl": ["slot mode"],
    "Ethercat_GetEmergencyMsgControl_VR": ["slot out_vr_index"],
    "Ethercat_GetEmergencyMsgControl": ["slot"],
    "Ethercat_CoRead_VR": ["slot conf_address object_index object_subindex type out_vr_index"],
    "Ethercat_CoRead_IntValue": ["slot conf_address object_index object_subindex type"],
    "Ethercat_CoRead_DoubleValue": ["slot conf_address object_index object_subindex type"],
    "Ethercat_CoWrite_VR": ["slot conf_address object_index object_subindex type vr_index"],
    "Ethercat_CoWrite_IntValue": ["slot conf_address object_index object_subindex type value"],
    "Ethercat_CoWrite_DoubleValue": ["slot conf_address object_index object_subindex type value"],
    "Ethercat_CoReadAxis_VR": ["axis_number object_index object_subindex type out_vr_index"],
    "Ethercat_CoReadAxis_IntValue": ["axis_number object_index object_subindex type"],
    "Ethercat_CoReadAxis_DoubleValue": ["axis_number object_index object_subindex type"],
    "Ethercat_CoWriteAxis_VR": ["axis_number object_index object_subindex type vr_index"],
    "Ethercat_CoWriteAxis_IntValue": ["axis_number object_index object_subindex type value"],
    "Ethercat_CoWriteAxis_DoubleValue": ["axis_number object_index object_subindex type value"],
    "Ethercat_EnumKnownVendors": ["callback"],
    "Ethercat_EnumKnownProducts": ["vendor_id callback"],
}
SEE_HELP = "See Velto BASIC help for more details."
WITHOUT_HELP = {"Ethercat_StopNetwork", "Ethercat_EnumSubDevices", "Ethercat_SetSync0StartTime_VR",
                "Ethercat_EnumKnownVendors", "Ethercat_EnumKnownProducts"}


def signature_lines(method):
    """(arguments, docstring) of each overload; an argument with the default None
    reads "name=None"."""
    return [(" ".join(name if default is None else f"{name}={default}" for name, default in overload.arguments),
             overload.body) for overload in overloads(method)]


def test_names_arguments_defaults_and_docstring_layout(V):
    # The register and CoE methods stand inside the run, at their operations' places.
    registered = [name for name in vars(V.VeltoConnection) if name.startswith("Ethercat_")]
    assert registered == list(SIGNATURES)
    for name, overloads in SIGNATURES.items():
        found = signature_lines(getattr(V.VeltoConnection, name))
        assert [arguments for arguments, _ in found] == overloads, name
        for arguments, doc in found:
            summary, _, rest = doc.partition("\n\nArgs:\n")
            assert (summary.endswith("\n" + SEE_HELP)) == (name not in WITHOUT_HELP), name
            lines = [line for line in rest.split("\n\nReturns:\n")[0].splitlines() if not line.startswith(" " * 8)]
            assert [line.split('"')[1] for line in lines] == [a.split("=")[0] for a in arguments.split()], name
            assert all(line.startswith('    "') for line in lines), name
    # Only the reset forms that leave the timeout out name its default.
    resets = signature_lines(V.VeltoConnection.Ethercat_SendResetSequence)
    assert ["Default timeout is 100 ms\n" in doc for _, doc in resets] == [False, True, True]


def only_call(sim):
    (call,) = sim.calls()
    sim.reset()
    return call


# ---------------------------------------------------------------- overloads and defaults

def test_start_network_overloads(V, sim, tcp):
    option = V.EthercatStartOption
    cases = [
        ((2, option.ForceRescan, 3), 124, {"slot": 2, "options": 2, "MAC_retries": 3,
                                           "info_callback": simctl.Handler(True)}),
        ((2, option.ExpressStartup, lambda info, text: None), 123,
         {"slot": 2, "options": 4, "info_callback": simctl.Handler(False)}),
        ((2, option.PrintOutProgress | option.ForceRescan), 123,
         {"slot": 2, "options": 3, "info_callback": simctl.Handler(True)}),
        ((2, option.NONE, None), 123, {"slot": 2, "options": 0, "info_callback": simctl.Handler(True)}),
        ((2,), 122, {"slot": 2}),
    ]
    for arguments, slot, received in cases:
        assert tcp.Ethercat_StartNetwork(*arguments) is None
        call = only_call(sim)
        assert (call.slot, call.args) == (slot, received), arguments
    tcp.Ethercat_StartNetwork(1, option.NONE, MAC_retries=5, info_callback=lambda info, text: None)
    assert only_call(sim).args["info_callback"] == simctl.Handler(False)
    tcp.Ethercat_SetState(1, V.EthercatState.PreOperational)
    assert only_call(sim).args == {"slot": 1, "state": 1, "info_callback": simctl.Handler(True)}


def test_reset_sequence_reaches_the_form_of_its_arity(V, sim, tcp):
    for arguments, slot in [((4, 1, 250), 145), ((4, 1), 144), ((4,), 143)]:
        tcp.Ethercat_SendResetSequence(*arguments)
        call = only_call(sim)
        assert (call.slot, list(call.args.values())) == (slot, list(arguments))


@pytest.mark.parametrize("method, arguments", [
    ("Ethercat_SetState", (0, 1)),
    ("Ethercat_StartNetwork", (0, 1)),
    ("Ethercat_StartNetwork", (0, 1, 2)),
    ("Ethercat_GetState_VR", (0, -1)),
    ("Ethercat_StartNetwork", (0, "NONE", -1)),
    ("Ethercat_SendResetSequence", (0, 0, 2**32)),
    ("Ethercat_SetStatusMaskAndTriggerPattern", (0, 1, -1, 0)),
    ("Ethercat_EnumKnownProducts", (2**32, None)),
    ("Ethercat_EnumKnownVendors", (5,)),
    ("Ethercat_CoRead_IntValue", (0, 1001, 65536, 0, "Unsigned16")),
    ("Ethercat_CoRead_IntValue", (0, 1001, 0x6041, 256, "Unsigned16")),
    ("Ethercat_CoRead_IntValue", (0, 1001, 0x6041, 0, 6)),
    ("Ethercat_CoRead_VR", (0, 1001, 0x6041, 0, "Unsigned16", -1)),
    ("Ethercat_CoWrite_IntValue", (0, 1001, 0x6041, 0, "Integer64", 2**63)),
    ("Ethercat_CoWriteAxis_VR", (3, 0x6041, 0, "Unsigned16", -1)),
    ("Ethercat_CoWriteAxis_IntValue", (3, 0x6041, 0, "Integer32", 1.5)),
])
def test_arguments_that_do_not_convert(V, sim, tcp, method, arguments):
    # Member names stand in for the enumeration members, so that the table stays plain.
    enums = {"Ethercat_StartNetwork": V.EthercatStartOption}
    resolved = [getattr(enums.get(method, V.Co_ObjectType), item) if isinstance(item, str) else item
                for item in arguments]
    with pytest.raises(TypeError):
        getattr(tcp, method)(*resolved)
    assert sim.calls() == []


# ---------------------------------------------------------------- results

def test_state_results(V, sim, tcp):
    sim.script("Ethercat_GetState", outputs={"value": 3})
    assert tcp.Ethercat_GetState(0) is V.EthercatState.Operational
    # The operation succeeded; its value is no EthercatState member.
    sim.script("Ethercat_GetState", outputs={"value": 42})
    with pytest.raises(ValueError):
        tcp.Ethercat_GetState(0)
    assert sim.last_call("Ethercat_GetState").result == 0


def test_coe_values_cross_as_int64_or_float64(V, sim, tcp):
    sim.script("Ethercat_CoRead_IntValue", outputs={"value": -2**63})
    value = tcp.Ethercat_CoRead_IntValue(0, 1001, 0x6041, 0, V.Co_ObjectType.Unsigned16)
    assert (type(value), value) == (int, -2**63)
    assert sim.last_call("Ethercat_CoRead_IntValue").args["type"] == 6
    sim.script("Ethercat_CoReadAxis_DoubleValue", outputs={"value": 2.5})
    value = tcp.Ethercat_CoReadAxis_DoubleValue(3, 0x6064, 0, V.Co_ObjectType.Integer32)
    assert (type(value), value) == (float, 2.5)

    for value in (-2**63, 2**63 - 1):
        tcp.Ethercat_CoWrite_IntValue(0, 1001, 0xFFFF, 255, V.Co_ObjectType.Unsigned64, value)
        assert sim.last_call("Ethercat_CoWrite_IntValue").args == {
            "slot": 0, "conf_address": 1001, "object_index": 0xFFFF, "object_subindex": 255, "type": 27,
            "value": value}
    tcp.Ethercat_CoWriteAxis_DoubleValue(3, 0x607A, 0, V.Co_ObjectType.Integer32, 7)
    assert sim.last_call("Ethercat_CoWriteAxis_DoubleValue").args["value"] == 7.0


# ---------------------------------------------------------------- callbacks

def ethercat_info(info_type, conf_addr, state, axes=()):
    data = bytearray(3144)
    struct.pack_into("<iIIIIII", data, 0, info_type, 0x0000_0ABC, 0x1234, 5, 0, conf_addr, len(axes))
    for index, (axis, profile, mode) in enumerate(axes):
        struct.pack_into("<iii", data, 28 + 12 * index, axis, profile, mode)
    struct.pack_into("<i", data, 3140, state)
    return bytes(data)


@pytest.mark.parametrize("worker", [False, True])
def test_sub_devices_arrive_as_records_the_caller_may_keep(V, sim, tcp, worker):
    sim.script("Ethercat_EnumSubDevices", worker=worker, callbacks=[
        (ethercat_info(1, 1001, 3, axes=[(4, 402, 8)]), "drive"),
        (ethercat_info(1, 1002, 3), "io"),
    ])
    kept = []
    tcp.Ethercat_EnumSubDevices(0, lambda info, text: kept.append((info, text)))
    first, second = kept
    # The records outlive the call: each is a copy of its own.
    assert [(info.type, info.state, info.node_info.conf_addr, text) for info, text in kept] == [
        (V.EthercatInfoType.NodeInfo, V.EthercatState.Operational, 1001, "drive"),
        (V.EthercatInfoType.NodeInfo, V.EthercatState.Operational, 1002, "io")]
    node = first[0].node_info
    assert (node.vendor_id, node.product_code, node.index, node.axis_count) == (0xABC, 0x1234, 5, 1)
    assert (node.axes[0].axis, node.axes[0].drive_profile, node.axes[0].drive_mode) == (4, 402, 8)


def test_callback_exceptions_and_failing_codes(V, sim, tcp):
    infos = [(ethercat_info(2, 0, state), "state") for state in (1, 2, 3)]

    def handler(info, text):
        if info.state == V.EthercatState.SafeOperational:
            raise LookupError("state 2")

    sim.script(134, callbacks=infos)
    with pytest.raises(LookupError, match="state 2"):
        tcp.Ethercat_SetState(0, V.EthercatState.Operational, handler)
    assert sim.last_call(134).result == 0
    sim.script(124, callbacks=infos, result=0x1_0000_000C)
    with pytest.raises(V.VeltoConnectionError) as raised:
        tcp.Ethercat_StartNetwork(0, V.EthercatStartOption.NONE, 2, handler)
    assert raised.value.args[1] == V.ErrorCode.BadArgument


def test_known_vendors_and_products(V, sim, tcp):
    sim.script("Ethercat_EnumKnownVendors", callbacks=[(2, "Velto"), (0xFFFFFFFF, "Other")])
    seen = []
    assert tcp.Ethercat_EnumKnownVendors(lambda id, name: seen.append((id, name))) is None
    assert seen == [(2, "Velto"), (0xFFFFFFFF, "Other")]
    assert tcp.Ethercat_EnumKnownProducts(2, None) is None
    assert sim.last_call("Ethercat_EnumKnownProducts").args == {"vendor_id": 2, "callback": simctl.Handler(True)}


# ---------------------------------------------------------------- register and memory data

@pytest.mark.parametrize("method", ["Ethercat_GetSubDevice_ESC_Register", "Ethercat_GetSubDevice_ESI_Data"])
def test_read_data_fills_the_callers_array(V, sim, tcp, method):
    sim.script(method, outputs={"data": b"\x01\x02\x03\x04"})
    data = np.zeros((2, 2), dtype=np.uint8)
    assert getattr(tcp, method)(0, -1, 0x130, 4, data) is None
    assert data.tolist() == [[1, 2], [3, 4]]
    assert sim.last_call(method).args["data"] == simctl.Elements(4, None)

    # A list is converted into a new array, which receives the bytes instead.
    listed = [0, 0, 0, 0]
    assert getattr(tcp, method)(0, -1, 0x130, 4, listed) is None
    assert listed == [0, 0, 0, 0]
    # A bytearray is taken over by NumPy without a copy, so it receives them.
    buffer = bytearray(4)
    getattr(tcp, method)(0, -1, 0x130, 4, buffer)
    assert buffer == b"\x01\x02\x03\x04"

    calls = len(sim.calls())
    with pytest.raises(ValueError, match="^array is not writeable$"):
        getattr(tcp, method)(0, -1, 0x130, 4, read_only(np.zeros(4, dtype=np.uint8)))
    with pytest.raises(ValueError, match="holds 3 elements, but the operation uses 4"):
        getattr(tcp, method)(0, -1, 0x130, 4, np.zeros(3, dtype=np.uint8))
    assert len(sim.calls()) == calls


@pytest.mark.parametrize("method", ["Ethercat_SetSubDevice_ESC_Register", "Ethercat_SetSubDevice_ESI_Data"])
def test_write_data_passes_data_length_bytes(V, sim, tcp, method):
    cases = [
        ([1, 2, 255], 3, [1, 2, 255]),
        (np.arange(6, dtype=np.uint8).reshape(2, 3)[:, ::2], 4, [0, 2, 3, 5]),
        (read_only(np.array([9, 8, 7], dtype=np.uint8)), 2, [9, 8]),
        (bytearray(b"\x05\x06"), 2, [5, 6]),
        ([], 0, []),
    ]
    for data, length, received in cases:
        getattr(tcp, method)(1, -2, 0x20, length, data)
        call = only_call(sim)
        assert list(call.args.values())[:4] == [1, -2, 0x20, length]
        assert call.args["data"] == simctl.Elements(length, received)

    for refused in ([1, 256], [-1], [1.5], np.zeros(2), b"\x05\x06"):
        with pytest.raises(TypeError):
            getattr(tcp, method)(1, -2, 0x20, 2, refused)
    with pytest.raises(ValueError, match="holds 2 elements, but the operation uses 3"):
        getattr(tcp, method)(1, -2, 0x20, 3, [1, 2])
    assert sim.calls() == []
