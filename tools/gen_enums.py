"""Generates the enumerations, the error tables and their Python registration
from tools/enums.txt.

Outputs:
  src/shared/enums.hpp               the C++ scoped enumerations
  src/shared/error_tables.inc        rows of the API and controller error tables
  src/binding/enumeration_kinds.hpp  which enumerations are flag words
  src/binding/enumerations.cpp       RegisterEnumerations (the Python types)

--check compares instead of writing and exits non-zero on any difference.
"""
import ast
import re

from generator_files import ROOT, TableError, run

TABLE = ROOT / "tools" / "enums.txt"

UNDERLYING = {
    "int8": ("std::int8_t", -(1 << 7), (1 << 7) - 1),
    "uint8": ("std::uint8_t", 0, (1 << 8) - 1),
    "int16": ("std::int16_t", -(1 << 15), (1 << 15) - 1),
    "uint16": ("std::uint16_t", 0, (1 << 16) - 1),
    "int32": ("std::int32_t", -(1 << 31), (1 << 31) - 1),
    "uint32": ("std::uint32_t", 0, (1 << 32) - 1),
    "int64": ("std::int64_t", -(1 << 63), (1 << 63) - 1),
    "uint64": ("std::uint64_t", 0, (1 << 64) - 1),
}
BASES = ("IntEnum", "IntFlag")

API_GROUP = 0x1_0000_0000
SYSTEM_GROUP = 0x2_0000_0000
CONTROLLER_GROUP = 0x4_0000_0000
API_ROW_COUNT = 26
CONTROLLER_ROW_COUNT = 285
CONTROLLER_PREFIX = "ControllerError_"

TOKEN = re.compile(r'\w+="(?:[^"\\]|\\.)*"|\w+=\S+|"(?:[^"\\]|\\.)*"|\S+')
CPP_NAME = re.compile(r"[A-Za-z][A-Za-z0-9_]*\Z")


class Member:
    def __init__(self, name, value, doc, message, cpp):
        self.name, self.value, self.doc, self.message, self.cpp = name, value, doc, message, cpp


class Enumeration:
    def __init__(self, name, base, underlying, doc):
        self.name, self.base, self.underlying, self.doc = name, base, underlying, doc
        self.members = []

    @property
    def is_flag(self):
        return self.base == "IntFlag"


def text(token, where):
    if not token.startswith('"'):
        raise TableError(f"{where}: expected a quoted text, got {token}")
    value = ast.literal_eval(token)
    if not value.isascii():
        raise TableError(f"{where}: texts must be ASCII")
    return value


def parse(path):
    enumerations, terms = [], []
    for number, raw in enumerate(path.read_text().splitlines(), 1):
        line = raw.strip()
        where = f"{path.name}:{number}"
        if not line or line.startswith("#"):
            continue
        tokens = TOKEN.findall(line)
        if tokens[0] == "enum":
            if len(tokens) not in (4, 5) or tokens[2] not in BASES or tokens[3] not in UNDERLYING:
                raise TableError(f"{where}: expected enum <Name> <IntEnum|IntFlag> <type> [\"doc\"]")
            doc = text(tokens[4], where) if len(tokens) == 5 else None
            enumerations.append(Enumeration(tokens[1], tokens[2], tokens[3], doc))
        elif tokens[0] == "term":
            if len(tokens) != 3:
                raise TableError(f"{where}: expected term <WORDS> \"text\"")
            terms.append((tokens[1].split("_"), text(tokens[2], where)))
        else:
            if not enumerations:
                raise TableError(f"{where}: member before the first enum")
            name, value, rest = tokens[0], int(tokens[1], 0), tokens[2:]
            doc = message = cpp = None
            for token in rest:
                if token.startswith("message="):
                    message = text(token[len("message="):], where)
                elif token.startswith("cpp="):
                    cpp = token[len("cpp="):]
                elif doc is None:
                    doc = text(token, where)
                else:
                    raise TableError(f"{where}: unexpected {token}")
            enumerations[-1].members.append(Member(name, value, doc, message, cpp or name))
    return enumerations, terms


def validate(enumerations):
    if len(enumerations) != 42:
        raise TableError(f"expected 42 enumerations, found {len(enumerations)}")
    if len({e.name for e in enumerations}) != len(enumerations):
        raise TableError("duplicate enumeration name")
    for e in enumerations:
        _, low, high = UNDERLYING[e.underlying]
        python_names, cpp_names = set(), set()
        for m in e.members:
            if not low <= m.value <= high:
                raise TableError(f"{e.name}.{m.name}: {m.value} does not fit {e.underlying}")
            if not CPP_NAME.match(m.cpp) or "__" in m.cpp:
                raise TableError(f"{e.name}.{m.name}: {m.cpp} is no usable C++ name (give cpp=)")
            if m.name in python_names or m.cpp in cpp_names:
                raise TableError(f"{e.name}.{m.name}: duplicate member name")
            if m.message is not None and e.name != "ErrorCode":
                raise TableError(f"{e.name}.{m.name}: only ErrorCode rows carry a message")
            python_names.add(m.name)
            cpp_names.add(m.cpp)


def derived_message(name, terms):
    """The name's words in sentence case, "__" starting a new fragment after
    ": "; the word sequences of `terms` keep their given spelling."""
    words, fragments, parts = name.split("_"), [], []
    longest_first = sorted(terms, key=lambda t: -len(t[0]))
    while words:
        for term_words, spelling in longest_first:
            if words[: len(term_words)] == term_words:
                parts.append(spelling)
                words = words[len(term_words):]
                break
        else:
            word = words.pop(0)
            if word:
                parts.append(word.lower())
            else:  # the empty word between the two underscores of "__"
                fragments.append(parts)
                parts = []
    fragments.append(parts)
    sentences = [" ".join(fragment) for fragment in fragments]
    return ": ".join(sentence[0].upper() + sentence[1:] for sentence in sentences)


def error_rows(enumerations, terms):
    error_code = next(e for e in enumerations if e.name == "ErrorCode")
    api_rows, controller_rows = {}, {}
    for m in error_code.members:
        low = m.value & 0xFFFF_FFFF
        if m.value & CONTROLLER_GROUP and not m.value & SYSTEM_GROUP and low:
            if not m.name.startswith(CONTROLLER_PREFIX) or low in controller_rows:
                raise TableError(f"ErrorCode.{m.name}: bad controller row")
            short_name = m.name[len(CONTROLLER_PREFIX):]
            controller_rows[low] = (m.name, m.message or derived_message(short_name, terms))
        elif m.message is not None:
            if not m.value & API_GROUP or m.value & (SYSTEM_GROUP | CONTROLLER_GROUP) or low in api_rows:
                raise TableError(f"ErrorCode.{m.name}: bad API row")
            api_rows[low] = (m.name, m.message)
    if sorted(api_rows) != list(range(API_ROW_COUNT)):
        raise TableError("the API rows must cover the low words 0..25")
    if not controller_rows or max(controller_rows) != CONTROLLER_ROW_COUNT:
        raise TableError("the controller rows must end at the low word 285")
    return api_rows, controller_rows


def c_string(value):
    escaped = value.replace("\\", "\\\\").replace('"', '\\"').replace("\n", "\\n")
    return f'"{escaped}"'


def cpp_value(e, value):
    return f"0x{value:X}" if e.is_flag else str(value)


HEADER = "// Generated by tools/gen_enums.py from tools/enums.txt; do not edit.\n"


def render_enums_hpp(enumerations):
    out = [
        "#pragma once\n",
        HEADER,
        "// The enumerations shared with connection modules, records and Python.\n"
        "// Their underlying types are part of the connection-module contract.\n\n",
        "#include <cstdint>\n\n",
        "namespace Velto::PelluxApi::Shared {\n",
    ]
    for e in enumerations:
        out.append(f"\n// Python enum.{e.base} `{e.name}`.\n")
        out.append(f"enum class {e.name} : {UNDERLYING[e.underlying][0]} {{\n")
        for m in e.members:
            out.append(f"    {m.cpp} = {cpp_value(e, m.value)},\n")
        out.append("};\n")
    out.append("\n}  // namespace Velto::PelluxApi::Shared\n")
    return "".join(out)


def render_error_tables(api_rows, controller_rows):
    out = [
        HEADER,
        "// Included by error_codes.cpp only; the lookups there are the way in.\n\n",
        "// Indexed by the low word of an API error code.\n",
        f"constexpr ErrorEntry kApiErrorRows[{API_ROW_COUNT}] = {{\n",
    ]
    for low in range(API_ROW_COUNT):
        name, message = api_rows[low]
        out.append(f"    {{0x{low:02X}, {c_string(name)}, {c_string(message)}}},\n")
    out.append("};\n\n")
    out.append("// Indexed by the controller error number - 1; a number without a name has\n"
               "// an empty row and resolves as an unknown error.\n")
    out.append("constexpr ErrorEntry kControllerErrorRows[kControllerErrorCount] = {\n")
    for low in range(1, CONTROLLER_ROW_COUNT + 1):
        if low in controller_rows:
            name, message = controller_rows[low]
            out.append(f"    {{0x{low:03X}, {c_string(name)}, {c_string(message)}}},\n")
        else:
            out.append(f"    {{0x{low:03X}, {{}}, {{}}}},\n")
    out.append("};\n")
    return "".join(out)


def render_kinds_hpp(enumerations):
    out = [
        "#pragma once\n",
        HEADER,
        "// The Python base of every bound enumeration: enum.IntFlag for flag words,\n"
        "// enum.IntEnum otherwise. Only these types use the enumeration caster.\n\n",
        '#include "shared/enums.hpp"\n\n',
        "namespace Velto::PelluxApi::Python {\n\n",
        "template <typename T>\n",
        "struct EnumerationKind {};\n\n",
    ]
    for e in enumerations:
        out.append(f"template <>\nstruct EnumerationKind<Shared::{e.name}> {{\n"
                   f"    static constexpr bool kIsFlag = {'true' if e.is_flag else 'false'};\n}};\n")
    out.append("\n}  // namespace Velto::PelluxApi::Python\n")
    return "".join(out)


def render_registration_cpp(enumerations):
    out = [
        HEADER,
        "// The Python enumeration types, in registration order.\n\n",
        '#include "binding/enum_registration.hpp"\n\n',
        "namespace Velto::PelluxApi::Python {\n\n",
        "namespace {\n",
    ]
    for e in enumerations:
        out.append(f"\nconstexpr EnumerationMember<Shared::{e.name}> k{e.name}[] = {{\n")
        for m in e.members:
            doc = c_string(m.doc) if m.doc is not None else "nullptr"
            out.append(f"    {{{c_string(m.name)}, Shared::{e.name}::{m.cpp}, {doc}}},\n")
        out.append("};\n")
    out.append("\n}  // namespace\n\n")
    out.append("void RegisterEnumerations(py::module_& module) {\n")
    for e in enumerations:
        doc = c_string(e.doc) if e.doc is not None else '""'
        out.append(f"    RegisterEnumeration(module, {c_string(e.name)}, {doc}, k{e.name});\n")
    out.append("}\n\n}  // namespace Velto::PelluxApi::Python\n")
    return "".join(out)


def outputs():
    enumerations, terms = parse(TABLE)
    validate(enumerations)
    api_rows, controller_rows = error_rows(enumerations, terms)
    return {
        ROOT / "src/shared/enums.hpp": render_enums_hpp(enumerations),
        ROOT / "src/shared/error_tables.inc": render_error_tables(api_rows, controller_rows),
        ROOT / "src/binding/enumeration_kinds.hpp": render_kinds_hpp(enumerations),
        ROOT / "src/binding/enumerations.cpp": render_registration_cpp(enumerations),
    }


if __name__ == "__main__":
    run(__doc__.splitlines()[0], outputs)
