"""The contract generator's overload groups. The real table's layouts under both
ABIs are checked by tests/abi/check_interface_layouts.py; this covers the table
edits that no ABI could honour."""
import pathlib
import sys

import pytest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "tools"))
import gen_contract  # noqa: E402
from generator_files import TableError  # noqa: E402


def interface(names):
    operations = [gen_contract.Operation("IConnection", slot, name, []) for slot, name in enumerate(names)]
    return gen_contract.Interface("IConnection", 0, len(operations), operations)


@pytest.mark.parametrize("names, declared", [
    # Unused slots among overloads become overloads; those outside keep their own names.
    ([None, "A", None, None, "A", None], ["UnusedSlot0", "A", "A", "A", "A", "UnusedSlot5"]),
    (["A", "B", None, "B", "A"], None),  # the Microsoft ABI cannot keep A's overloads apart
    (["A", "B", "A", "B"], None),
])
def test_overload_groups_cover_consecutive_slots(names, declared):
    table = interface(names)
    if declared is None:
        with pytest.raises(TableError, match=r"\(slot 1\) stands between overloads of A"):
            gen_contract.fill_overload_groups(table)
        return
    gen_contract.fill_overload_groups(table)
    assert [gen_contract.cpp_name(operation) for operation in table.operations] == declared
