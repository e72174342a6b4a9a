import pytest

# The EtherCAT vendor id of the maker's own drives (OwnEthercatVendorId).
OWN_VENDOR_ID = 0x5645_4C54


def record(V, *flags, **fields):
    """An ErrorInfo with the given type flags; fields are "member.field" paths."""
    info = V.ErrorInfo()
    info.type = V.ErrorInfoType(0)
    for flag in flags:
        info.type |= getattr(V.ErrorInfoType, flag)
    for path, value in fields.items():
        member, field = path.split("__")
        setattr(getattr(info, member), field, value)
    return info


def axis_record(V, status=1, **fields):
    return record(V, "Axis", axis_error__status=V.AxisStatus(status), **fields)


def ethercat_record(V, *extra_flags, **fields):
    defaults = dict(
        ethercat_sub_device_error__vendor_id=2,
        ethercat_sub_device_error__product_code=0x044C2C52,
        ethercat_sub_device_error__error_code=16,
    )
    defaults.update(fields)
    return record(V, "EthercatSubDevice", *extra_flags, **defaults)


def system_record(V, bits):
    return record(V, "System", system_error__system_error=V.SystemError(bits))


# (record builder, title, description, resolution)
TEXT_CASES = [
    ("no type", lambda V: V.ErrorInfo(), "", "", ""),
    ("axis bit 0", lambda V: axis_record(V, 1), "Speed limit active", "L (0) - Speed limit active", ""),
    ("axis two bits", lambda V: axis_record(V, 3), "", "", ""),
    ("axis bit 33", lambda V: axis_record(V, 1 << 33), "VPU error", "(33) - VPU error", ""),
    (
        "sub-device alarm 0x10",
        lambda V: ethercat_record(V),
        "Handshake Error",
        "The handshake between DSP and FPGA failed",
        "Contact VELTO or the Authorized Distributor",
    ),
    ("sub-device alarm 10", lambda V: ethercat_record(V, ethercat_sub_device_error__error_code=10), "", "", ""),
    (
        "sub-device wins over axis",
        lambda V: ethercat_record(V, "Axis", axis_error__status=V.AxisStatus(1)),
        "Handshake Error",
        "The handshake between DSP and FPGA failed",
        "Contact VELTO or the Authorized Distributor",
    ),
    (
        "axis wins over system",
        lambda V: record(V, "Axis", "System", axis_error__status=V.AxisStatus(1),
                         system_error__system_error=V.SystemError(1)),
        "Speed limit active",
        "L (0) - Speed limit active",
        "",
    ),
    (
        "system bit 0",
        lambda V: system_record(V, 1),
        "Ram error",
        "Power up RAM test failed.",
        "Cycle power, check power supplies.",
    ),
    ("system without description", lambda V: system_record(V, 0x80000), "Invalid Unit error", "", ""),
    ("system two bits", lambda V: system_record(V, 0b101), "", "", ""),
    ("unit and MS-Bus only", lambda V: record(V, "Unit", "MsBus", "MsBusSlice"), "", "", ""),
]


@pytest.mark.parametrize("build, title, description, resolution", [c[1:] for c in TEXT_CASES],
                         ids=[c[0] for c in TEXT_CASES])
def test_error_info_string_per_record_type(V, build, title, description, resolution):
    info = build(V)
    T = V.ErrorInfoStringType
    assert V.GetErrorInfoString(info, T.Title) == title
    assert V.GetErrorInfoString(info, T.Description) == description
    assert V.GetErrorInfoString(info, T.Resolution) == resolution
    assert V.GetErrorInfoStringEx(info, T.Title, "{ERROR_MSG}") == title


def drive_axis(V, axis, profile=402, mode=8):
    entry = V.EthercatSubDevice_Axis()
    entry.axis, entry.drive_profile, entry.drive_mode = axis, profile, mode
    return entry


# (record builder, template, result)
FIELD_CASES = [
    (
        "axis fields",
        lambda V: axis_record(V, 0x100, axis_error__axis=-5, axis_error__type=V.AxisType.Servo,
                              axis_error__slot=2),
        "{AXIS}|{ATYPE}|{ATYPE_STR}|{AXISSTATUS}|{AXISSTATUS_STR}|{SLOT}",
        "-5|2|Servo|256|Following error exceeds limit|2",
    ),
    ("axis status of two bits has no short text", lambda V: axis_record(V, 3), "[{AXISSTATUS_STR}]", ""),
    (
        "sub-device fields",
        lambda V: ethercat_record(
            V,
            ethercat_sub_device_error__slot=-1,
            ethercat_sub_device_error__index=300,
            ethercat_sub_device_error__alias_addr=4,
            ethercat_sub_device_error__conf_addr=1001,
            ethercat_sub_device_error__error_code=-7,
            ethercat_sub_device_error__is_online=True,
            ethercat_sub_device_error__axis=drive_axis(V, 0),
        ),
        "{VENDOR_ID}|{VENDOR_ID_STR}|{PRODUCT_CODE}|{PRODUCT_CODE_STR}|{ETHERCAT_ALIAS_ADDR}|"
        "{ETHERCAT_CONFIGURED_ADDR}|{ETHERCAT_DRIVE_PROFILE}|{ETHERCAT_DRIVE_MODE}|{SLOT}|{ETHERCAT_ERROR}|"
        "[{ETHERCAT_ERROR_STR}]|{ETHERCAT_IS_ONLINE}|{ETHERCAT_INDEX}",
        "2|Beckhoff Automation GmbH|72100946|EK1100|4|1001|402|8|-1|-7||1|44",
    ),
    (
        "own drive names its code",
        lambda V: ethercat_record(V, ethercat_sub_device_error__vendor_id=OWN_VENDOR_ID,
                                  ethercat_sub_device_error__product_code=0x1000),
        "{ETHERCAT_ERROR_STR}|{VENDOR_ID_STR}|{ETHERCAT_IS_ONLINE}",
        "Handshake Error||0",
    ),
    (
        "standard drive names its code",
        lambda V: ethercat_record(V, ethercat_sub_device_error__vendor_id=OWN_VENDOR_ID,
                                  ethercat_sub_device_error__product_code=0x1002,
                                  ethercat_sub_device_error__error_code=0x2110),
        "{ETHERCAT_ERROR_STR}",
        "Short circuit/earth leakage (input)",
    ),
    (
        "drive fields without an axis",
        lambda V: ethercat_record(V, ethercat_sub_device_error__axis=drive_axis(V, -1)),
        "a[p{ETHERCAT_DRIVE_PROFILE}]b[m{ETHERCAT_DRIVE_MODE}]c",
        "abc",
    ),
    ("index keeps its low 8 bits", lambda V: ethercat_record(V, ethercat_sub_device_error__index=-1),
     "{ETHERCAT_INDEX}", "255"),
    (
        "SLOT of the axis before that of the sub-device",
        lambda V: ethercat_record(V, "Axis", axis_error__slot=3, ethercat_sub_device_error__slot=9),
        "{SLOT}",
        "3",
    ),
    (
        "MS-Bus network fields",
        lambda V: record(V, "MsBus", ms_bus_network_error__slot=-1,
                         ms_bus_network_error__error_flags=V.MsBusErrorFlags(0x9)),
        "{SLOT}|{MSBUS_ERROR_FLAGS}",
        "4294967295|9",
    ),
    (
        "MS-Bus slice fields",
        lambda V: record(V, "MsBusSlice", ms_bus_slice_error__address=3,
                         ms_bus_slice_error__slice_status=V.MsBusSliceStatus(0x11),
                         ms_bus_slice_error__slice_status_ex=V.MsBusSliceStatusEx(0x100)),
        "{MSBUS_SLICE_ADDR}|{MSBUS_SLICE_STATUS}|{MSBUS_SLICE_STATUS_EX}[|{SLOT}]",
        "3|17|256",
    ),
    ("system fields", lambda V: system_record(V, 0b101), "{SYSTEM_ERROR}:{SYSTEM_ERROR_STR}",
     "5:Ram error|Invalid module"),
    ("untitled bit gives an empty piece", lambda V: system_record(V, 0b1000_0001), "{SYSTEM_ERROR_STR}",
     "Ram error|"),
    ("no system error bits", lambda V: system_record(V, 0), "[<{SYSTEM_ERROR_STR}>]", "<>"),
    ("a unit has no fields", lambda V: record(V, "Unit", unit_error__slot=1), "a[{SLOT}]b{SLOT}c", "ab"),
    ("fields of unset groups", lambda V: axis_record(V), "[{SYSTEM_ERROR}][{MSBUS_SLICE_ADDR}]{VENDOR_ID}x", ""),
    ("names are case-sensitive", lambda V: axis_record(V), "[{axis}]{AXIS}", "0"),
    ("escaped braces", lambda V: axis_record(V), "\\{AXIS\\}={AXIS}", "{AXIS}=0"),
    ("unresolved field ends the text", lambda V: V.ErrorInfo(), "before {ERROR_MSG} after", "before "),
]


@pytest.mark.parametrize("build, template, result", [c[1:] for c in FIELD_CASES], ids=[c[0] for c in FIELD_CASES])
def test_error_info_fields(V, build, template, result):
    assert V.GetErrorInfoStringEx(build(V), V.ErrorInfoStringType.Title, template) == result


def docstring_example(V):
    doc = V.GetErrorInfoStringEx.__doc__
    lines = doc[doc.index("defining a single string):\n"):].splitlines()[1:]
    assert len(lines) == 7 and all(line.startswith(" ") for line in lines)
    return "".join(lines)


def test_docstring_example(V):
    template = docstring_example(V)
    assert template.startswith(' Error: \\"{ERROR_MSG}\\" [Axis {AXIS},')
    info = axis_record(V, 1, axis_error__axis=3, axis_error__type=V.AxisType.Servo)
    T = V.ErrorInfoStringType
    assert V.GetErrorInfoStringEx(info, T.Title, template) == (
        ' Error: "Speed limit active" Axis 3, type:2, status:1, slot:0 ' + " " * 5)
    # The Ethercat line needs ERROR, which no record has.
    info.type |= V.ErrorInfoType.EthercatSubDevice
    info.ethercat_sub_device_error.error_code = 16
    assert V.GetErrorInfoStringEx(info, T.Title, template).startswith(' Error: "Handshake Error" Axis 3,')
    assert "Ethercat" not in V.GetErrorInfoStringEx(info, T.Title, template)
    # Without a message the text stops at the field.
    assert V.GetErrorInfoStringEx(axis_record(V, 1), T.Resolution, template) == ' Error: "'
    assert V.GetErrorInfoStringEx(axis_record(V, 3), T.Title, template) == ' Error: "'


def test_template_from_python_is_expanded_safely(V):
    info = axis_record(V)
    T = V.ErrorInfoStringType
    # Unmatched brackets are kept as text, each opening a group to the end.
    assert V.GetErrorInfoStringEx(info, T.Title, "[" * 200_000 + "{AXIS}") == "[" * 200_000 + "0"
    assert V.GetErrorInfoStringEx(info, T.Title, "x" + "[" * 200_000 + "{U}") == "x"
    assert V.GetErrorInfoStringEx(info, T.Title, "") == ""
    assert V.GetErrorInfoStringEx(info, T.Title, "é{AXIS}\0") == "é0\0"


def test_argument_conversion(V):
    info = axis_record(V)
    with pytest.raises(TypeError):
        V.GetErrorInfoString(info, 0)  # a plain int is no ErrorInfoStringType
    with pytest.raises(TypeError):
        V.GetErrorInfoString(V.AxisErrorInfo(), V.ErrorInfoStringType.Title)
    with pytest.raises(TypeError):
        V.GetErrorInfoStringEx(info, V.ErrorInfoStringType.Title)
    with pytest.raises(TypeError):
        V.GetErrorInfoString(info=info, type=V.ErrorInfoStringType.Title)
