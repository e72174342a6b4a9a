"""Writes the seed corpora of the fuzz harnesses into OUTPUT/<harness>/.

The seeds come from what the system itself reads: the six resource documents
(cut down to their head and a few rows, so that every seed stays small), their
keys, and the template of GetErrorInfoStringEx's docstring. The harnesses'
input layouts are described at the top of each *_fuzzer.cpp.
"""
import pathlib
import re
import struct
import sys

ROOT = pathlib.Path(__file__).resolve().parents[2]
DOCUMENTS = sorted((ROOT / "src/resources/documents").glob("*.resx"))
DOCSTRING_SOURCE = ROOT / "src/binding/error_info_functions.cpp"

DATA_ROW = re.compile(rb"<data name=\"([^\"]*)\".*?</data>\r?\n", re.DOTALL)
RESHEADER = re.compile(rb"[ \t]*<resheader .*?</resheader>\r?\n", re.DOTALL)


def rows_of(document):
    """The data rows behind the schema (the explanatory comment shows examples)."""
    behind_schema = document.index(b"</xsd:schema>")
    return list(DATA_ROW.finditer(document, behind_schema))


def xml_seeds():
    for path in DOCUMENTS:
        document = path.read_bytes()
        head = document[: document.index(b"<root>") + len(b"<root>\r\n")]
        rows = rows_of(document)
        resheader = RESHEADER.search(document, document.index(b"</xsd:schema>")).group(0)
        body = resheader + b"".join(row.group(0) for row in rows[:2] + rows[-1:])
        yield path.stem, head + b"  <!-- rows -->\r\n" + body + b"</root>\r\n"


def docstring_templates():
    """The example template of the docstring: each of its lines, and all joined."""
    source = DOCSTRING_SOURCE.read_text()
    literal = re.search(r"kGetErrorInfoStringExDoc =(.*?);", source, re.DOTALL)
    if literal is None:
        sys.exit(f"make_seeds.py: no kGetErrorInfoStringExDoc in {DOCSTRING_SOURCE}")
    pieces = re.findall(r'"((?:[^"\\]|\\.)*)"', literal.group(1))
    docstring = "".join(pieces).encode().decode("unicode_escape")
    lines = [line for line in docstring.split("\n") if line.startswith(" ")]
    return lines + ["".join(lines)]


# Headers of the template harness: the made-up value source, then error
# records of every kind (type flags, text type, axis status bit, system error,
# drive error, axis, axis type, vendor, product).
def record_header(flags, text_type=0, status_bit=0, system_error=0, drive_error=0, axis=0, axis_type=0,
                  vendor=0, product=0, online=False):
    return struct.pack("<BBBBIHbBII", 1 | (2 if online else 0), flags, text_type, status_bit, system_error,
                       drive_error, axis, axis_type, vendor, product)


HEADERS = {
    "madeup": bytes(20),
    "axis": record_header(0x04, status_bit=0, axis=3, axis_type=65),
    "ethercat": record_header(0x08, text_type=1, drive_error=0x10, axis=-1, vendor=2, product=0x044C2C52,
                              online=True),
    "msbus": record_header(0x10 | 0x20, axis=-1),
    "system": record_header(0x01, text_type=2, system_error=0x5),
    "all": record_header(0x3F, status_bit=33, system_error=0x100100, drive_error=0x77, axis=1, axis_type=4,
                         vendor=0xB7, product=1),
}


# Fields that the docstring's example leaves out.
TEXT_FIELDS = "[{ATYPE_STR}|{AXISSTATUS_STR}|{VENDOR_ID_STR}|{PRODUCT_CODE_STR}|{ETHERCAT_ERROR}|{ETHERCAT_ERROR_STR}]{SYSTEM_ERROR_STR}"


def template_seeds():
    templates = docstring_templates()
    for kind, header in HEADERS.items():
        yield f"{kind}-texts", header + TEXT_FIELDS.encode()
    for kind, header in HEADERS.items():
        yield f"{kind}-joined", header + templates[-1].encode()
    for number, template in enumerate(templates[:-1]):
        yield f"line{number}", HEADERS["all"] + template.encode()


def key_seeds():
    """Selector byte (operation, bit 7 its flag), then the arguments."""
    for path in DOCUMENTS:
        yield f"resource-{path.stem}", b"\x01" + path.name.encode()
        for number, row in enumerate(rows_of(path.read_bytes())[:3]):
            key = row.group(1)
            prefix, digits, rest = re.match(rb"^(.*?(?:0x)?)([0-9][0-9A-Fa-f]*)(.*)$", key).groups()
            hex_key = rest.startswith(b"h") or prefix.endswith(b"0x")
            suffix = rest[rest.index(b"_"):] if b"_" in rest else b""
            yield f"key-{path.stem}-{number}", bytes([0x80 if hex_key else 0]) + b"\n".join([key, prefix, suffix])
    examples = {
        "number-min": b"\x02\x0a-2147483648", "number-over": b"\x02\x0a2147483648", "number-hex": b"\x02\x10aBc9",
        "keyvalue": b"\x03a|key:value|b\nkey", "keyvalue-later": b"\x03xkey:1|key:2\nkey",
        "command": b"\x04%[COMMAND 42]  PRINT", "command-short": b"\x04%[COMMAND 7]x",
        "firmware": b"\x052.0304\n2.0286\n150.0123", "packed": b"\x06ab\nc",
        "compare": b"\x87ATYPE_s_12\natype_",
    }
    yield from examples.items()


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_seeds.py OUTPUT")
    output = pathlib.Path(sys.argv[1])
    for harness, seeds in (("xml_reader", xml_seeds()), ("template_formatter", template_seeds()),
                           ("resource_keys", key_seeds())):
        directory = output / harness
        directory.mkdir(parents=True, exist_ok=True)
        for name, content in seeds:
            (directory / name).write_bytes(content)


if __name__ == "__main__":
    main()
