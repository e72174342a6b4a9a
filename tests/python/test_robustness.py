"""Hostile input that once misbehaved; each case was found by fuzzing the module."""
import pytest

from test_records import RECORDS

PROBE_MODULE = "velto_record_probe"  # what the probe fixture imports


@pytest.mark.parametrize("record", RECORDS)
def test_record_made_by_new_alone_holds_its_defaults(V, probe, record):
    # Without __init__ the storage is allocated on first use; it used to be
    # handed out uninitialised.
    cls = getattr(V, record)
    assert probe.to_bytes(cls.__new__(cls)) == probe.to_bytes(cls())


@pytest.mark.parametrize("record, field, value", [
    ("VersionInfo", "major", -1),
    ("ProcessInfo", "cpu_usage", "1.0"),
    ("AxisErrorInfo", "type", 2),
    ("ErrorInfo", "axis_error", None),
    ("EthercatInfo", "node_info", "a VersionInfo"),
])
def test_refused_field_value_names_the_field(V, record, field, value):
    if value == "a VersionInfo":
        value = V.VersionInfo()
    with pytest.raises(TypeError, match=rf"^{field}\(\): incompatible function arguments"):
        setattr(getattr(V, record)(), field, value)
