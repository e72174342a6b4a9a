"""Writes the six ResX documents of the resource library from their row tables.

Input: src/resources/tables/<Document>.tsv (key<TAB>text, "\\n" in a text is a
line break) and, for AxisInfo, axis_types.tsv (code, short name, description).
Output: src/resources/documents/<Document>.resx, UTF-8 with CR LF line endings.

    python3 tools/gen_resx.py          # rewrite the documents
    python3 tools/gen_resx.py --check  # exit 1 when a checked-in document differs
"""
from generator_files import ROOT, TableError, run

TABLES = ROOT / "src" / "resources" / "tables"
DOCUMENTS = ROOT / "src" / "resources" / "documents"

BOM = b"\xef\xbb\xbf"

# name: (byte-order mark, indentation unit)
DOCUMENT_FORMS = {
    "AxisInfo": (True, "  "),
    "SystemErrors": (True, "  "),
    "ServexAlarms": (True, "  "),
    "Comms": (True, "\t"),
    "EthercatID": (True, "\t"),
    "EthercatStandardAlarms": (False, "\t"),
}

# The standard head of a ResX 2.0 document, indented with two spaces per level.
RESX_HEAD = """<?xml version="1.0" encoding="utf-8"?>
<root>
  <!-- 
    Microsoft ResX Schema 
    
    Version 2.0
    
    The primary goals of this format is to allow a simple XML format 
    that is mostly human readable. The generation and parsing of the 
    various data types are done through the TypeConverter classes 
    associated with the data types.
    
    Example:
    
    ... ado.net/XML headers & schema ...
    <resheader name="resmimetype">text/microsoft-resx</resheader>
    <resheader name="version">2.0</resheader>
    <resheader name="reader">System.Resources.ResXResourceReader, System.Windows.Forms, ...</resheader>
    <resheader name="writer">System.Resources.ResXResourceWriter, System.Windows.Forms, ...</resheader>
    <data name="Name1"><value>this is my long string</value><comment>this is a comment</comment></data>
    <data name="Color1" type="System.Drawing.Color, System.Drawing">Blue</data>
    <data name="Bitmap1" mimetype="application/x-microsoft.net.object.binary.base64">
        <value>[base64 mime encoded serialized .NET Framework object]</value>
    </data>
    <data name="Icon1" type="System.Drawing.Icon, System.Drawing" mimetype="application/x-microsoft.net.object.bytearray.base64">
        <value>[base64 mime encoded string representing a byte array form of the .NET Framework object]</value>
        <comment>This is a comment</comment>
    </data>
                
    There are any number of "resheader" rows that contain simple 
    name/value pairs.
    
    Each data row contains a name, and value. The row also contains a 
    type or mimetype. Type corresponds to a .NET class that support 
    text/value conversion through the TypeConverter architecture. 
    Classes that don't support this are serialized and stored with the 
    mimetype set.
    
    The mimetype is used for serialized objects, and tells the 
    ResXResourceReader how to depersist the object. This is currently not 
    extensible. For a given mimetype the value must be set accordingly:
    
    Note - application/x-microsoft.net.object.binary.base64 is the format 
    that the ResXResourceWriter will generate, however the reader can 
    read any of the formats listed below.
    
    mimetype: application/x-microsoft.net.object.binary.base64
    value   : The object must be serialized with 
            : System.Runtime.Serialization.Formatters.Binary.BinaryFormatter
            : and then encoded with base64 encoding.
    
    mimetype: application/x-microsoft.net.object.soap.base64
    value   : The object must be serialized with 
            : System.Runtime.Serialization.Formatters.Soap.SoapFormatter
            : and then encoded with base64 encoding.

    mimetype: application/x-microsoft.net.object.bytearray.base64
    value   : The object must be serialized into a byte array 
            : using a System.ComponentModel.TypeConverter
            : and then encoded with base64 encoding.
    -->
  <xsd:schema id="root" xmlns="" xmlns:xsd="http://www.w3.org/2001/XMLSchema" xmlns:msdata="urn:schemas-microsoft-com:xml-msdata">
    <xsd:import namespace="http://www.w3.org/XML/1998/namespace" />
    <xsd:element name="root" msdata:IsDataSet="true">
      <xsd:complexType>
        <xsd:choice maxOccurs="unbounded">
          <xsd:element name="metadata">
            <xsd:complexType>
              <xsd:sequence>
                <xsd:element name="value" type="xsd:string" minOccurs="0" />
              </xsd:sequence>
              <xsd:attribute name="name" use="required" type="xsd:string" />
              <xsd:attribute name="type" type="xsd:string" />
              <xsd:attribute name="mimetype" type="xsd:string" />
              <xsd:attribute ref="xml:space" />
            </xsd:complexType>
          </xsd:element>
          <xsd:element name="assembly">
            <xsd:complexType>
              <xsd:attribute name="alias" type="xsd:string" />
              <xsd:attribute name="name" type="xsd:string" />
            </xsd:complexType>
          </xsd:element>
          <xsd:element name="data">
            <xsd:complexType>
              <xsd:sequence>
                <xsd:element name="value" type="xsd:string" minOccurs="0" msdata:Ordinal="1" />
                <xsd:element name="comment" type="xsd:string" minOccurs="0" msdata:Ordinal="2" />
              </xsd:sequence>
              <xsd:attribute name="name" type="xsd:string" use="required" msdata:Ordinal="1" />
              <xsd:attribute name="type" type="xsd:string" msdata:Ordinal="3" />
              <xsd:attribute name="mimetype" type="xsd:string" msdata:Ordinal="4" />
              <xsd:attribute ref="xml:space" />
            </xsd:complexType>
          </xsd:element>
          <xsd:element name="resheader">
            <xsd:complexType>
              <xsd:sequence>
                <xsd:element name="value" type="xsd:string" minOccurs="0" msdata:Ordinal="1" />
              </xsd:sequence>
              <xsd:attribute name="name" type="xsd:string" use="required" />
            </xsd:complexType>
          </xsd:element>
        </xsd:choice>
      </xsd:complexType>
    </xsd:element>
  </xsd:schema>
  <resheader name="resmimetype">
    <value>text/microsoft-resx</value>
  </resheader>
  <resheader name="version">
    <value>2.0</value>
  </resheader>
  <resheader name="reader">
    <value>System.Resources.ResXResourceReader, System.Windows.Forms, Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089</value>
  </resheader>
  <resheader name="writer">
    <value>System.Resources.ResXResourceWriter, System.Windows.Forms, Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089</value>
  </resheader>
"""


def read_table(path):
    """Non-comment lines of a tab-separated table, split into their cells."""
    lines = path.read_text(encoding="utf-8").splitlines()
    return [line.split("\t") for line in lines if line and not line.startswith("#")]


def rows_of(document):
    rows = [(key, text.replace("\\n", "\n")) for key, text in read_table(TABLES / f"{document}.tsv")]
    if document == "AxisInfo":
        for code, short_name, description in read_table(TABLES / "axis_types.tsv"):
            rows += [(f"ATYPE_s_{code}", short_name), (f"ATYPE_d_{code}", description)]
    return rows


def escape(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


def reindent(line, unit):
    """Writes each two-space level of leading indentation as one `unit`."""
    stripped = line.lstrip(" ")
    return unit * ((len(line) - len(stripped)) // 2) + " " * ((len(line) - len(stripped)) % 2) + stripped


def render(document):
    with_bom, unit = DOCUMENT_FORMS[document]
    lines = [reindent(line, unit) for line in RESX_HEAD.splitlines()]
    for key, text in rows_of(document):
        if not key or text != text.lstrip():
            raise TableError(f"{document}: bad row {key!r}")
        lines += [f'{unit}<data name="{escape(key)}" xml:space="preserve">',
                  f"{unit * 2}<value>{escape(text)}</value>",
                  f"{unit}</data>"]
    lines.append("</root>")
    text = "\r\n".join(lines).replace("\r\n", "\n").replace("\n", "\r\n") + "\r\n"
    return (BOM if with_bom else b"") + text.encode("utf-8")


def outputs():
    return {DOCUMENTS / f"{document}.resx": render(document) for document in DOCUMENT_FORMS}


if __name__ == "__main__":
    run(__doc__.splitlines()[0], outputs)
