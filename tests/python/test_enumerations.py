import enum
import zlib

import pytest

PROBE_MODULE = "velto_enum_probe"  # what the probe fixture imports

# name, Python base, member count (aliases included), CRC-32 of
# "name=value;..." over the members in registration order.
ENUMERATIONS = [
    ("ErrorCode", enum.IntFlag, 307, 0xE2D6C947),
    ("EventType", enum.IntEnum, 3, 0xD85E7C64),
    ("ConnectionType", enum.IntFlag, 4, 0x503FD144),
    ("ProgressEvent", enum.IntEnum, 3, 0x9C588FFE),
    ("Co_ObjectType", enum.IntEnum, 11, 0xD48904D7),
    ("EthercatState", enum.IntEnum, 6, 0x63EFB963),
    ("EthercatInfoType", enum.IntEnum, 5, 0xD54437BB),
    ("EthercatStartOption", enum.IntFlag, 4, 0x38F177C8),
    ("FileTransferOption", enum.IntFlag, 3, 0x11C781DE),
    ("FileType", enum.IntEnum, 24, 0x26D735AC),
    ("FileFlags", enum.IntFlag, 3, 0xDA3686F1),
    ("ConnectMode", enum.IntEnum, 2, 0x148BAFDE),
    ("PSwitchMode", enum.IntFlag, 4, 0x59EE7578),
    ("PSwitchMultiMode", enum.IntFlag, 6, 0x213389D6),
    ("CamBoxLinkOptions", enum.IntFlag, 10, 0x70E3A983),
    ("AxisType", enum.IntEnum, 135, 0x953053E4),
    ("AxisMode", enum.IntFlag, 19, 0x4802DE2F),
    ("CornerMode", enum.IntFlag, 9, 0xE8A4F8D1),
    ("CornerState", enum.IntFlag, 4, 0x378F5EF0),
    ("MotionType", enum.IntEnum, 62, 0x34D57323),
    ("AxisStatus", enum.IntFlag, 38, 0x9D7844E1),
    ("RobotStatus", enum.IntFlag, 17, 0x3979524C),
    ("SyncControl", enum.IntEnum, 12, 0x3026F3D3),
    ("RegistMode", enum.IntEnum, 24, 0x0874B5D6),
    ("RegistEdge", enum.IntEnum, 2, 0x9BF53EA1),
    ("RegistWindow", enum.IntEnum, 5, 0x1C42DCE1),
    ("ProcessStatus", enum.IntEnum, 9, 0xAE35E6AB),
    ("FileExistsFlags", enum.IntEnum, 5, 0x973C5CDA),
    ("SlotCommsType", enum.IntEnum, 24, 0x8681EC37),
    ("SystemError", enum.IntFlag, 24, 0xDAABF0A0),
    ("SystemWarning", enum.IntFlag, 9, 0x3D9D1714),
    ("MsBusErrorFlags", enum.IntFlag, 15, 0xF45F3792),
    ("ErrorInfoType", enum.IntFlag, 8, 0x8504FED6),
    ("ErrorInfoStringType", enum.IntEnum, 3, 0x57B4A67E),
    ("MsBusState", enum.IntEnum, 4, 0xC0B593FD),
    ("MsBusSliceType", enum.IntEnum, 16, 0x0D757F2F),
    ("MsBusSliceStatus", enum.IntFlag, 7, 0xFD11249E),
    ("MsBusSliceStatusEx", enum.IntFlag, 13, 0x3D3417DE),
    ("MsBusSliceInfoFields", enum.IntFlag, 8, 0xC8A2D1B3),
    ("BasicDataType", enum.IntFlag, 12, 0x7CAA3679),
    ("UpdateSystemProgressStage", enum.IntEnum, 6, 0x492B42D4),
    ("CompileMessageType", enum.IntEnum, 7, 0x5140F1A0),
]


def test_enumerations_are_registered_in_order(V):
    registered = [name for name, value in vars(V).items() if isinstance(value, enum.EnumMeta)]
    assert registered == [row[0] for row in ENUMERATIONS]
    assert list(vars(V)).index("ErrorCode") == list(vars(V)).index("VeltoConnectionError") + 1


@pytest.mark.parametrize("name, base, count, checksum", ENUMERATIONS, ids=[row[0] for row in ENUMERATIONS])
def test_members(V, name, base, count, checksum):
    enumeration = getattr(V, name)
    assert issubclass(enumeration, base)
    assert enumeration.__module__ == "Velto_PelluxApi"
    members = enumeration.__members__.items()
    assert len(members) == count
    assert zlib.crc32(";".join(f"{n}={int(v)}" for n, v in members).encode()) == checksum


@pytest.mark.parametrize("owner, expected", [
    ("ErrorCode", "Enumeration of error codes used in Pellux API"),
    ("EventType.Error", "Error processing a command."),
    ("ErrorCode._Unknown", "An error code that cannot be determined"),
    ("ErrorCode.Api_Unknown", "An PelluxAPI error that cannot be determined"),
    ("ErrorCode.ControllerError_FAIL_TO_WRITE_AXIS_PARAM", "Failed SDO Write"),
    ("FileType.__Size", "Not a file type. Used to size the FileType enumeration."),
    ("EthercatStartOption.ForceRescan",
     "Network re-scan\n off - Normal state change (default)\n on - Force a re-scan of the network"),
    ("AxisStatus.BISS_CLEAN_WARNING", "' ' - BISS encoder warning flag"),
    ("MotionType.MOVEU", "MoveUndulate for RPS."),
    ("AxisType.QUADin", "Standard encoder only axis"),
    ("SystemError", None),
    ("SystemWarning.USB1_OVERCURRENT", None),
])
def test_docstrings(V, owner, expected):
    target = V
    for part in owner.split("."):
        target = getattr(target, part)
    assert target.__doc__ == expected


def test_member_values_and_aliases(V):
    assert V.ErrorInfoType.All == 4294967295
    assert V.FileExistsFlags.HasFileOpenForReadingAndWriting == -4
    assert V.FileType.Undefined == -1 and V.SyncControl.WAITING_TO_START == -1
    assert V.EventType.Warning == 1
    assert V.AxisType(14) is V.AxisType.EncoderOut is V.AxisType.HighestMotionType
    assert V.AxisType(200) is V.AxisType.SLMvirtual
    assert V.MotionType.OPENMOVE_1 is V.MotionType.OPENMOVE_BASE
    assert V.RegistMode.OutsideOpenCloseWindow == 0x300 and V.RegistMode.InsideOpenCloseWindow == 0x100
    assert V.PSwitchMultiMode.Mask == (V.PSwitchMultiMode.DPOS | V.PSwitchMultiMode.TimerMode
                                       | V.PSwitchMultiMode.NegativeDirection | V.PSwitchMultiMode.ZOut)
    assert V.AxisStatus.CANCEL_LAST_BUFFERED == 0x20_0000_0000
    assert V.SystemError(0x10001) == V.SystemError.System_Ram | V.SystemError.Unit_Lost
    assert V.ErrorCode._ApiLast != V.ErrorCode.Project


def test_flag_iteration_yields_single_bits(V):
    assert [m.name for m in V.MsBusSliceInfoFields] == ["Address", "Type", "Vendor", "FPGAVer", "HwVer", "FwVer",
                                                        "SerNo"]


@pytest.mark.parametrize("call", [lambda V: V.FileType(28), lambda V: V.AxisType(150)])
def test_intenum_refuses_non_members(V, call):
    with pytest.raises(ValueError):
        call(V)


def test_arguments_accept_only_the_enumeration_type(V, probe):
    combination = V.ErrorInfoType.System | V.ErrorInfoType.Axis
    assert probe.native_ErrorCode(V.ErrorCode(0x2_0000_0005)) == 0x2_0000_0005
    for plain in (0, 5, True, 1.0, V.FileType.BASIC):
        with pytest.raises(TypeError):
            probe.native_ErrorCode(plain)
    with pytest.raises(TypeError):
        probe.native_ConnectionType(combination)
    assert probe.native_ConnectionType(V.ConnectionType.TCP | V.ConnectionType.CORVANA) == 5


def test_native_values_reach_python_as_the_type(V, probe):
    assert probe.make_FileType(-1) is V.FileType.Undefined
    assert probe.make_AxisType(37) is V.AxisType.PWMout_SDFREQin
    assert probe.make_ErrorCode(0x81_0000_0004) is V.ErrorCode.InvalidContext
    unnamed = probe.make_AxisStatus(0x8000_0000_0020_0000)
    assert isinstance(unnamed, V.AxisStatus) and unnamed == 0x8000_0000_0020_0000
    assert probe.native_AxisStatus(unnamed) == 0x8000_0000_0020_0000
    with pytest.raises(ValueError):
        probe.make_FileType(28)
    with pytest.raises(ValueError):
        probe.make_SyncControl(7)


SIGNED_FLAGS = ["MsBusSliceStatus", "MsBusSliceStatusEx", "MsBusSliceInfoFields", "BasicDataType"]


@pytest.mark.parametrize("name", SIGNED_FLAGS)
@pytest.mark.parametrize("native", [-1, -(1 << 31), -(1 << 31) | 0x21, 0x7FFF_FFFF])
def test_signed_flag_words_keep_every_bit(V, probe, name, native):
    value = getattr(probe, f"make_{name}")(native)
    assert isinstance(value, getattr(V, name))
    assert int(value) == native & 0xFFFF_FFFF
    assert getattr(probe, f"native_{name}")(value) == native
    # A value made in Python from the bit pattern arrives with bit 31 set.
    assert getattr(probe, f"native_{name}")(getattr(V, name)(0x8000_0000)) == -(1 << 31)


def test_values_outside_the_width_do_not_convert(V, probe):
    with pytest.raises(TypeError):
        probe.native_ConnectionType(V.ConnectionType(1 << 40))
    with pytest.raises(TypeError):
        probe.native_MsBusSliceStatus(V.MsBusSliceStatus(1 << 32))
