import dataclasses
import gc
import re
import struct
import weakref

import numpy as np
import pytest

PROBE_MODULE = "velto_record_probe"  # what the probe fixture imports

# Registration order and the fields of each record, in declaration order.
RECORD_FIELDS = {
    "VersionInfo": "major minor patch build",
    "FileInfo": "type size compiled_size autorun_process flags",
    "DataStreamPacket": "total_length packet_number packet_count data_length",
    "ProgressInfo": "total_length current_pos evt",
    "Range": "start count",
    "ProcessInfo": "process status line time_millisecond cpu_usage",
    "EthercatSubDevice_Axis": "axis drive_profile drive_mode",
    "EthercatSubDevice_IORange": "start length",
    "EthercatNodeInfo": "vendor_id product_code index alias_addr conf_addr axis_count axes "
                        "digital_in digital_out analog_in analog_out stepper_out",
    "EthercatInfo": "type node_info state",
    "MsBusSliceInfo": "fields module_type address vendor fpga_version hw_version fw_version ser_no",
    "SystemErrorInfo": "system_error",
    "UnitErrorInfo": "slot comms_type",
    "AxisErrorInfo": "axis type slot status",
    "EthercatSubDeviceErrorInfo": "slot vendor_id product_code index alias_addr conf_addr axis "
                                  "digital_in digital_out analog_in analog_out stepper_out "
                                  "error_code is_online",
    "MsBusNetworkErrorInfo": "slot error_flags",
    "MsBusSliceErrorInfo": "address slice_status slice_status_ex",
    "ErrorInfo": "type system_error unit_error axis_error ethercat_sub_device_error "
                 "ms_bus_network_error ms_bus_slice_error",
}
RECORDS = list(RECORD_FIELDS)

ENUM_FIELDS = {
    ("FileInfo", "type"): "FileType",
    ("FileInfo", "flags"): "FileFlags",
    ("ProgressInfo", "evt"): "ProgressEvent",
    ("ProcessInfo", "status"): "ProcessStatus",
    ("EthercatInfo", "type"): "EthercatInfoType",
    ("EthercatInfo", "state"): "EthercatState",
    ("MsBusSliceInfo", "fields"): "MsBusSliceInfoFields",
    ("MsBusSliceInfo", "module_type"): "MsBusSliceType",
    ("SystemErrorInfo", "system_error"): "SystemError",
    ("UnitErrorInfo", "comms_type"): "SlotCommsType",
    ("AxisErrorInfo", "type"): "AxisType",
    ("AxisErrorInfo", "status"): "AxisStatus",
    ("MsBusNetworkErrorInfo", "error_flags"): "MsBusErrorFlags",
    ("MsBusSliceErrorInfo", "slice_status"): "MsBusSliceStatus",
    ("MsBusSliceErrorInfo", "slice_status_ex"): "MsBusSliceStatusEx",
    ("ErrorInfo", "type"): "ErrorInfoType",
}


def fields_of(cls):
    return [name for name, value in vars(cls).items() if isinstance(value, property)]


def test_classes_and_fields_in_registration_order(V):
    names = [name for name in vars(V) if not name.startswith("__")]
    position = names.index("VersionInfo")
    expected = RECORDS[:8] + ["EthercatNodeInfo_axes"] + RECORDS[8:]
    assert names[position:position + len(expected)] == expected
    assert names.index("KnownConnectionParameterBool") < position
    assert names.index("ApiVersion") + 1 == names.index("ApiVersionStr")
    for record, fields in RECORD_FIELDS.items():
        assert fields_of(getattr(V, record)) == fields.split(), record


def assert_defaults(V, record, path):
    for name in fields_of(type(record)):
        value = getattr(record, name)
        where = f"{path}.{name}"
        if name == "axes":
            assert all(element.axis == element.drive_profile == element.drive_mode == 0
                       for element in value), where
        elif type(value).__module__ == "Velto_PelluxApi" and type(value).__name__ in RECORD_FIELDS:
            assert_defaults(V, value, where)
        elif where == "FileInfo.autorun_process":
            assert value == -1
        elif where == "ProgressInfo.evt":
            assert value is V.ProgressEvent.Finish
        else:
            assert value == 0 and type(value) in (int, float, bool) or value.value == 0, where
        enum_type = ENUM_FIELDS.get((type(record).__name__, name))
        if enum_type:
            assert type(value) is getattr(V, enum_type), where


@pytest.mark.parametrize("record", RECORDS)
def test_new_instance_has_defaults(V, record):
    assert_defaults(V, getattr(V, record)(), record)


def test_documentation(V):
    assert V.VersionInfo.__doc__ == "Version info"
    assert V.FileInfo.autorun_process.__doc__ == "Autorun process number"
    assert V.ErrorInfo.ethercat_sub_device_error.__doc__ == (
        "EtherCat sub-device error. Valid when type has ErrorInfoType::EthercatSubDevice")
    assert V.EthercatNodeInfo_axes.__doc__ == (
        "Helper structure to provide access to array member axes of EthercatNodeInfo structure")
    assert all(getattr(V, record).__doc__ for record in RECORDS)


@pytest.mark.parametrize("record", RECORDS)
def test_constructor_takes_no_arguments_and_no_new_attributes(V, record):
    cls = getattr(V, record)
    with pytest.raises(TypeError):
        cls(0)
    with pytest.raises(AttributeError):
        cls().no_such_field = 1


def test_dataclass_pass_without_fields(V):
    for record in RECORDS:
        cls = getattr(V, record)
        assert dataclasses.is_dataclass(cls) == (record != "EthercatNodeInfo"), record
    first, second = V.VersionInfo(), V.VersionInfo()
    second.major = 7
    assert dataclasses.fields(first) == ()
    assert V.VersionInfo.__match_args__ == ()
    assert repr(first) == "VersionInfo()"
    assert first == second
    with pytest.raises(TypeError):
        hash(first)
    assert first.major == 0 and second.major == 7, "the class keeps its own __init__"
    nodes = V.EthercatNodeInfo(), V.EthercatNodeInfo()
    assert nodes[0] != nodes[1] and nodes[0] == nodes[0]
    assert not dataclasses.is_dataclass(V.EthercatNodeInfo_axes)


@pytest.mark.parametrize("record, field, good, bad", [
    ("VersionInfo", "major", [0, 65535], [65536, -1, 1.0, "1", None]),
    ("MsBusSliceInfo", "vendor", [255], [256, -1]),
    ("FileInfo", "autorun_process", [-2**31, 2**31 - 1], [2**31, -2**31 - 1]),
    ("ProcessInfo", "time_millisecond", [2**64 - 1], [2**64, -1]),
    ("ProcessInfo", "cpu_usage", [12.5, 3], ["1.0", None]),
    ("EthercatSubDeviceErrorInfo", "is_online", [True, False], ["yes"]),
])
def test_integer_and_float_fields_check_their_range(V, record, field, good, bad):
    instance = getattr(V, record)()
    for value in good:
        setattr(instance, field, value)
        assert getattr(instance, field) == value
    kept = getattr(instance, field)
    for value in bad:
        with pytest.raises(TypeError):
            setattr(instance, field, value)
        assert getattr(instance, field) == kept


def test_enumeration_fields_take_only_members(V):
    info = V.AxisErrorInfo()
    info.type = V.AxisType.Servo
    assert info.type is V.AxisType.Servo
    with pytest.raises(TypeError):
        info.type = 2
    with pytest.raises(TypeError):
        info.type = V.FileType.GCode
    assert info.type is V.AxisType.Servo
    error = V.ErrorInfo()
    error.type = V.ErrorInfoType.System | V.ErrorInfoType.Axis
    assert error.type == 5 and type(error.type) is V.ErrorInfoType


def test_64_bit_fields_on_4_byte_boundaries_leave_neighbours_alone(V):
    process = V.ProcessInfo()
    process.time_millisecond = 2**64 - 1
    assert (process.line, process.cpu_usage) == (0, 0.0)
    process.cpu_usage = -1.5
    process.line = -1
    assert (process.time_millisecond, process.cpu_usage) == (2**64 - 1, -1.5)
    axis = V.AxisErrorInfo()
    axis.status = V.AxisStatus(2**64 - 1)
    assert axis.slot == 0 and axis.status.value == 2**64 - 1


def test_nested_records_refer_into_their_container(V):
    error = V.ErrorInfo()
    nested = error.axis_error
    nested.status = V.AxisStatus.FE_WARNING
    assert error.axis_error.status is V.AxisStatus.FE_WARNING
    held = weakref.ref(error)
    del error
    gc.collect()
    assert held() is not None and nested.status is V.AxisStatus.FE_WARNING
    del nested
    gc.collect()
    assert held() is None


def test_assigning_a_nested_record_copies_it(V):
    device = V.EthercatSubDeviceErrorInfo()
    axis = V.EthercatSubDevice_Axis()
    axis.drive_mode = 5
    device.axis = axis
    axis.drive_mode = 6
    assert device.axis.drive_mode == 5
    for wrong in (V.EthercatSubDevice_IORange(), None, 5):
        with pytest.raises(TypeError):
            device.axis = wrong
    assert device.axis.drive_mode == 5


def test_axes_view_bounds(V):
    node = V.EthercatNodeInfo()
    axes = node.axes
    assert type(axes) is V.EthercatNodeInfo_axes
    assert len(axes) == 256
    assert axes[255].axis == 0
    with pytest.raises(IndexError, match="^Index out of range$"):
        axes[256]
    with pytest.raises(IndexError, match="^Index out of range$"):
        axes[256] = V.EthercatSubDevice_Axis()
    for index in (-1, slice(0, 2)):
        with pytest.raises(TypeError):
            axes[index]
        with pytest.raises(TypeError):
            axes[index] = V.EthercatSubDevice_Axis()
    with pytest.raises(TypeError):
        axes[0] = V.EthercatSubDevice_IORange()
    assert sum(1 for _ in axes) == 256
    with pytest.raises(AttributeError):
        node.axes = axes


def test_axes_view_reads_and_writes_the_node(V):
    node = V.EthercatNodeInfo()
    node.axes[3].axis = 7
    assert node.axes[3].axis == 7
    stored = V.EthercatSubDevice_Axis()
    stored.drive_profile = 9
    node.axes[4] = stored
    stored.drive_profile = 10
    assert node.axes[4].drive_profile == 9
    assert node.axes[2].drive_profile == node.axes[5].drive_profile == 0
    info = V.EthercatInfo()
    info.node_info.axes[255].drive_mode = 3
    assert info.node_info.axes[255].drive_mode == 3 and info.state == 0


def test_axes_view_cannot_be_made_from_python(V):
    view_type = V.EthercatNodeInfo_axes
    for make in (view_type, lambda: view_type.__new__(view_type),
                 lambda: view_type.__base__.__new__(view_type)):
        with pytest.raises(TypeError):
            make()


def test_views_and_elements_outlive_their_records(V):
    for round_ in range(200):
        node = V.EthercatNodeInfo()
        node.axes[round_].axis = round_
        held = weakref.ref(node)
        view = node.axes
        element = V.EthercatInfo().node_info.axes[round_]
        del node
        gc.collect()
        churn = [V.EthercatNodeInfo() for _ in range(3)]
        assert view[round_].axis == round_
        element.axis = round_
        assert element.axis == round_
        del view, churn
        gc.collect()
        assert held() is None, "the view must not keep its node alive once it is gone"


def test_api_version(V):
    assert type(V.ApiVersion) is V.VersionInfo
    version = V.ApiVersion
    assert (version.major, version.minor, version.patch, version.build) == (1, 3, 0, 1397)


def test_range_dtype_registration_imports_numpy(run_python):
    result = run_python("""
        sys.modules["numpy"] = None
        try:
            import Velto_PelluxApi
        except ImportError as error:
            assert str(error) == "initialization failed", error
            assert isinstance(error.__cause__, ImportError), error.__cause__
            assert "numpy" in str(error.__cause__), error.__cause__
        # The failed definition is not undone: a second attempt stops at the
        # first enumeration, which is still registered.
        del sys.modules["numpy"]
        try:
            import Velto_PelluxApi
        except ImportError as error:
            assert "ErrorCode" in str(error), error
            print("ok")
    """)
    assert result.stdout.strip() == "ok", result.stderr


RECORD_SIZES = {
    "VersionInfo": 8, "FileInfo": 20, "DataStreamPacket": 16, "ProgressInfo": 12, "Range": 8,
    "ProcessInfo": 28, "EthercatSubDevice_Axis": 12, "EthercatSubDevice_IORange": 8,
    "EthercatNodeInfo": 3136, "EthercatInfo": 3144, "MsBusSliceInfo": 20, "SystemErrorInfo": 4,
    "UnitErrorInfo": 8, "AxisErrorInfo": 20, "EthercatSubDeviceErrorInfo": 84,
    "MsBusNetworkErrorInfo": 8, "MsBusSliceErrorInfo": 12, "ErrorInfo": 140,
}

# (record, field path, struct format, byte offset) as connection modules lay them out.
FIELD_LAYOUT = [
    ("VersionInfo", "major", "H", 0), ("VersionInfo", "minor", "H", 2),
    ("VersionInfo", "patch", "H", 4), ("VersionInfo", "build", "H", 6),
    ("FileInfo", "type", "i", 0), ("FileInfo", "size", "I", 4),
    ("FileInfo", "compiled_size", "I", 8), ("FileInfo", "autorun_process", "i", 12),
    ("FileInfo", "flags", "I", 16),
    ("DataStreamPacket", "total_length", "I", 0), ("DataStreamPacket", "packet_number", "I", 4),
    ("DataStreamPacket", "packet_count", "I", 8), ("DataStreamPacket", "data_length", "I", 12),
    ("ProgressInfo", "total_length", "I", 0), ("ProgressInfo", "current_pos", "I", 4),
    ("ProgressInfo", "evt", "i", 8),
    ("Range", "start", "I", 0), ("Range", "count", "I", 4),
    ("ProcessInfo", "process", "i", 0), ("ProcessInfo", "status", "I", 4),
    ("ProcessInfo", "line", "i", 8), ("ProcessInfo", "time_millisecond", "Q", 12),
    ("ProcessInfo", "cpu_usage", "d", 20),
    ("EthercatSubDevice_Axis", "axis", "i", 0), ("EthercatSubDevice_Axis", "drive_profile", "i", 4),
    ("EthercatSubDevice_Axis", "drive_mode", "i", 8),
    ("EthercatSubDevice_IORange", "start", "i", 0), ("EthercatSubDevice_IORange", "length", "i", 4),
    ("EthercatNodeInfo", "vendor_id", "I", 0), ("EthercatNodeInfo", "product_code", "I", 4),
    ("EthercatNodeInfo", "index", "I", 8), ("EthercatNodeInfo", "alias_addr", "I", 12),
    ("EthercatNodeInfo", "conf_addr", "I", 16), ("EthercatNodeInfo", "axis_count", "I", 20),
    ("EthercatNodeInfo", "axes[0].axis", "i", 24),
    ("EthercatNodeInfo", "axes[255].drive_mode", "i", 3092),
    ("EthercatNodeInfo", "digital_in.start", "i", 3096),
    ("EthercatNodeInfo", "digital_out.length", "i", 3108),
    ("EthercatNodeInfo", "analog_in.start", "i", 3112),
    ("EthercatNodeInfo", "analog_out.start", "i", 3120),
    ("EthercatNodeInfo", "stepper_out.length", "i", 3132),
    ("EthercatInfo", "type", "i", 0), ("EthercatInfo", "node_info.vendor_id", "I", 4),
    ("EthercatInfo", "node_info.axes[1].axis", "i", 40),
    ("EthercatInfo", "node_info.stepper_out.length", "i", 3136), ("EthercatInfo", "state", "i", 3140),
    ("MsBusSliceInfo", "fields", "i", 0), ("MsBusSliceInfo", "module_type", "i", 4),
    ("MsBusSliceInfo", "address", "H", 8), ("MsBusSliceInfo", "vendor", "B", 10),
    ("MsBusSliceInfo", "fpga_version", "B", 11), ("MsBusSliceInfo", "hw_version", "B", 12),
    ("MsBusSliceInfo", "fw_version", "B", 13), ("MsBusSliceInfo", "ser_no", "I", 16),
    ("SystemErrorInfo", "system_error", "I", 0),
    ("UnitErrorInfo", "slot", "i", 0), ("UnitErrorInfo", "comms_type", "i", 4),
    ("AxisErrorInfo", "axis", "i", 0), ("AxisErrorInfo", "type", "H", 4),
    ("AxisErrorInfo", "slot", "i", 8), ("AxisErrorInfo", "status", "Q", 12),
    ("EthercatSubDeviceErrorInfo", "slot", "i", 0), ("EthercatSubDeviceErrorInfo", "vendor_id", "I", 4),
    ("EthercatSubDeviceErrorInfo", "product_code", "I", 8), ("EthercatSubDeviceErrorInfo", "index", "i", 12),
    ("EthercatSubDeviceErrorInfo", "alias_addr", "I", 16), ("EthercatSubDeviceErrorInfo", "conf_addr", "I", 20),
    ("EthercatSubDeviceErrorInfo", "axis.drive_mode", "i", 32),
    ("EthercatSubDeviceErrorInfo", "digital_in.start", "i", 36),
    ("EthercatSubDeviceErrorInfo", "digital_out.start", "i", 44),
    ("EthercatSubDeviceErrorInfo", "analog_in.start", "i", 52),
    ("EthercatSubDeviceErrorInfo", "analog_out.length", "i", 64),
    ("EthercatSubDeviceErrorInfo", "stepper_out.length", "i", 72),
    ("EthercatSubDeviceErrorInfo", "error_code", "i", 76), ("EthercatSubDeviceErrorInfo", "is_online", "?", 80),
    ("MsBusNetworkErrorInfo", "slot", "i", 0), ("MsBusNetworkErrorInfo", "error_flags", "I", 4),
    ("MsBusSliceErrorInfo", "address", "I", 0), ("MsBusSliceErrorInfo", "slice_status", "i", 4),
    ("MsBusSliceErrorInfo", "slice_status_ex", "i", 8),
    ("ErrorInfo", "type", "I", 0), ("ErrorInfo", "system_error.system_error", "I", 4),
    ("ErrorInfo", "unit_error.comms_type", "i", 12), ("ErrorInfo", "axis_error.status", "Q", 28),
    ("ErrorInfo", "ethercat_sub_device_error.is_online", "?", 116),
    ("ErrorInfo", "ms_bus_network_error.error_flags", "I", 124),
    ("ErrorInfo", "ms_bus_slice_error.slice_status_ex", "i", 136),
]

SAMPLES = {"H": 0xBEEF, "I": 0xDEADBEEF, "Q": 0xFEDCBA9876543210, "i": -123456, "B": 0xAB,
           "d": 1234.5, "?": True}


def resolve(V, record, path):
    """The object holding the last field of path, and that field's name."""
    *parents, name = re.findall(r"\w+(?:\[\d+\])?", path)
    for step in parents:
        field, _, index = step.partition("[")
        record = getattr(record, field)
        if index:
            record = record[int(index[:-1])]
    return record, name


def sample_for(V, record, field, fmt):
    enum_name = ENUM_FIELDS.get((type(record).__name__, field))
    if enum_name:
        return max(getattr(V, enum_name), key=lambda member: member.value)
    return SAMPLES[fmt]


@pytest.mark.parametrize("record", RECORDS)
def test_new_record_bytes(V, probe, record):
    data = probe.to_bytes(getattr(V, record)())
    expected = bytearray(RECORD_SIZES[record])
    if record == "FileInfo":
        struct.pack_into("<i", expected, 12, -1)
    if record == "ProgressInfo":
        struct.pack_into("<i", expected, 8, 2)
    assert data == expected


@pytest.mark.parametrize("record, path, fmt, offset", FIELD_LAYOUT,
                         ids=[f"{row[0]}.{row[1]}" for row in FIELD_LAYOUT])
def test_field_writes_its_own_bytes_only(V, probe, record, path, fmt, offset):
    instance = getattr(V, record)()
    before = probe.to_bytes(instance)
    holder, field = resolve(V, instance, path)
    value = sample_for(V, holder, field, fmt)
    setattr(holder, field, value)
    after = probe.to_bytes(instance)
    width = struct.calcsize("<" + fmt)
    assert struct.unpack_from("<" + fmt, after, offset)[0] == value
    assert after[:offset] + after[offset + width:] == before[:offset] + before[offset + width:]
    assert getattr(holder, field) == value


def test_every_field_is_in_the_layout_table():
    covered = {(record, path.split(".")[0].split("[")[0]) for record, path, _, _ in FIELD_LAYOUT}
    assert covered == {(record, field) for record, fields in RECORD_FIELDS.items()
                       for field in fields.split()}


def test_range_dtype(V, probe):
    dtype = probe.range_dtype()
    assert dtype == np.dtype({"names": ["start", "count"], "formats": ["<u4", "<u4"],
                              "offsets": [0, 4], "itemsize": 8})
    array = np.zeros(3, dtype=dtype)
    array["start"] = [1, 5, 2**32 - 1]
    array["count"] = [2, 0, 7]
    assert probe.ranges(array) == [(1, 2), (5, 0), (2**32 - 1, 7)]
    assert probe.ranges(array[::2]) == [(1, 2), (2**32 - 1, 7)]
    with pytest.raises(TypeError):
        probe.ranges(np.zeros(2, dtype=np.float64))
