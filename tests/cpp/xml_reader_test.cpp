/*
 * These tests cover XmlDocument, which reads UTF-8 XML from a string, a file or a stream into a
 * tree of XmlNode values. When reading fails, error() holds one fixed message, and a successful
 * read can still leave a warning there. Node names, attribute values and contents are views into
 * the read text, so they stay valid only while the document keeps that text. Child and Attribute
 * return the first match, or one shared empty node when nothing matches. DecodeXmlEntities
 * rewrites a buffer in place and returns its new length or nothing, and EncodeUtf8 writes at most
 * three bytes.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "shared/xml_reader.hpp"

using namespace Velto::PelluxApi::Shared;

namespace {

// Builds strings holding NUL bytes, which a plain literal would cut short at the first NUL.
std::string Bytes(const char* text, std::size_t length) { return std::string(text, length); }

}  // namespace

TEST(XmlReader, ReportsEachErrorWithItsMessage) {
    struct Case {
        std::string text;
        const char* message;
    };
    // Leading spaces without a byte order mark are not XML, while other byte order marks are
    // refused as not UTF-8. The declaration needs at least seven bytes, so "<?ab?>" at six fails,
    // and a comment must reach its closing "-->".
    const Case cases[] = {
        {"", "Not an XML file"},
        {"<a", "Not an XML file"},
        {"  <?xml?><r/>", "Not an XML file"},
        {"\xFE\xFF<?xml?><r/>", "Only UTF-8 files accepted"},
        {Bytes("\xFF\xFE\x00\x00<?xml?>", 11), "Only UTF-8 files accepted"},
        {"\xEF\xBB\xBFr/>", "Missing or invalid Xml header"},
        {"<?a?><r/>", "Missing or invalid Xml header"},
        {"<?ab?><r/>", "Missing or invalid Xml header"},  // six bytes: one short
        {"<xml ?><r/>", "Missing or invalid Xml header"},
        {"<?xml version", "Closing '>' not found"},
        {"<?xml?>", "Content not found"},
        {"<?xml?><r><a>", "Content not found"},
        {"<?xml?><r>text", "Content closing '<' not found"},
        {"<?xml?><!-- open <r/>", "Closing '-->' not found"},
        {"<?xml?><!--abc", "Closing '-->' not found"},  // the shortest comment that counts as one
        {"<?xml?><r", "Closing '>' not found"},
        {"<?xml?><>", "Node error"},
        {"<?xml?>< r/>", "Name not found after '<'"},
        {"<?xml?></r/>", "Closing tag error"},
        {"<?xml?><r a/>", "Value expected"},
        {"<?xml?><r a b=\"1\"/>", "Value expected"},
        {"<?xml?><r a= \"1\"/>", "Quoted value expected"},
        {"<?xml?><r a='1'/>", "Quoted value expected"},
        {"<?xml?><r a=\"1/>", "Quotes not closed"},
        {"<?xml?><r a=\"&#x1F600;\"/>", "XML character decode error"},
        {"<?xml?><a></b>", "Tag not closed"},
        {"<?xml?><a><!-- note -->text</a>", "Node error"},
        {"<?xml?><a><!-- note -->", "Content not found"},
    };
    // A fresh document for each case; Parse must fail and error() must match the expected text
    // exactly.
    for (const Case& c : cases) {
        XmlDocument document;
        EXPECT_FALSE(document.Parse(c.text)) << c.text;
        EXPECT_EQ(document.error(), c.message) << c.text;
    }
}

TEST(XmlReader, ReadsTreeOfElementsAttributesAndTexts) {
    XmlDocument document;
    // Accepted: a UTF-8 byte order mark, whitespace and CR LF before the declaration, comments
    // before and inside the root, a space before '=', and text after the closing root tag, which
    // is never read.
    ASSERT_TRUE(document.Parse("\xEF\xBB\xBF \r\n<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                               "<!-- header --> <root>\n"
                               "  <!-- rows --><data name=\"A&amp;B\" xml:space =\"preserve\" name=\"second\">\n"
                               "    <value>  Fish &amp; chips \r\n</value>\n"
                               "  </data>\n"
                               "  <xsd:schema id=\"x\"/>\n"
                               "</root> trailing text is not read <"));
    EXPECT_EQ(document.error(), "");
    const XmlNode& root = document.root();
    EXPECT_EQ(root.name, "root");
    EXPECT_EQ(root.kind, kXmlOpeningTag);
    // Comments and whitespace produce no nodes, so the root holds only data and xsd:schema.
    ASSERT_EQ(root.children.size(), 2u);

    const XmlNode& data = root.Child("data");
    // The repeated "name" attribute is kept, so there are three attributes, not two.
    ASSERT_EQ(data.attributes.size(), 3u);
    EXPECT_EQ(data.Attribute("name").value, "A&B");  // the first of two
    EXPECT_EQ(data.Attribute("xml:space").value, "preserve");
    // "  Fish &amp; chips \r\n" loses its leading spaces but keeps the trailing space and CR LF,
    // and &amp; becomes '&'.
    EXPECT_EQ(data.Child("value").content, "Fish & chips \r\n");

    const XmlNode& schema = root.Child("xsd:schema");
    EXPECT_TRUE(schema.self_closing);
    EXPECT_EQ(schema.Attribute("id").value, "x");

    const XmlNode& missing = data.Child("comment");
    // Both misses return the address of one shared empty node, whose kind says it was never read.
    EXPECT_EQ(&missing, &root.Child("nothing"));  // one shared empty node
    EXPECT_EQ(missing.kind, kXmlNotRead);
    EXPECT_TRUE(missing.content.empty());
    // Attribute names match case-sensitively, so "Name" misses "name".
    EXPECT_TRUE(data.Attribute("Name").value.empty());
}

TEST(XmlReader, EdgeCasesOfTheDocumentFrame) {
    XmlDocument document;
    // The shortest declaration, "<?xml?>", is seven bytes long.
    EXPECT_TRUE(document.Parse("<?xml?><r/>"));  // a seven-byte declaration, self-closing root
    EXPECT_EQ(document.root().name, "r");

    // A second text replaces the first and is reported, but reading goes on.
    EXPECT_TRUE(document.Parse("<?xml?><a>x<b/>y</a>"));
    // "x" is replaced by "y", the text after the child <b/>.
    EXPECT_EQ(document.root().content, "y");
    EXPECT_EQ(document.error(), "Content set twice");

    // A text whose references do not decode is kept as written.
    EXPECT_TRUE(document.Parse("<?xml?><a>Tom & Jerry &amp;</a>"));
    EXPECT_EQ(document.root().content, "Tom & Jerry &amp;");

    // Clear resets both the error and the root node.
    document.Clear();
    EXPECT_EQ(document.error(), "");
    EXPECT_TRUE(document.root().name.empty());
    EXPECT_TRUE(document.root().children.empty());
}

TEST(XmlReader, DecodesReferences) {
    struct Case {
        std::string text;
        std::optional<std::string> decoded;
    };
    // Decimal and hex code points, including the capital X form, are accepted. "&#12abc;" uses
    // only its leading digits, 12, giving byte 0x0C, and an overflowing number gives 0. 0xFFFFFFFF
    // and 0x1F600 fail. &nbsp; becomes a plain space, while unknown or upper-case names such as
    // &apos; and &LT; stay as written. A bare '&', "&;" or a reference without digits fails the
    // whole text.
    const Case cases[] = {
        {"a&lt;b", "a<b"},
        {"&#65;&#x41;&#X41;", "AAA"},
        {"&#xE9;", "\xC3\xA9"},
        {"&#xA9;", "\xC2\xA9"},
        {"&#x20AC;", "\xE2\x82\xAC"},
        {"&#12abc;", "\x0C"},
        {"&#0;", Bytes("\0", 1)},
        {"&#99999999999;", Bytes("\0", 1)},  // overflow gives 0
        {"&#4294967296;", Bytes("\0", 1)},   // one past 32 bits
        {"&#x100000000;", Bytes("\0", 1)},
        {"&#4294967295;", std::nullopt},     // the top of 32 bits is no character
        {"&gt;&quot;&Tab;&nbsp;&NewLine;", ">\"\t \n"},
        {"&amp;x&apos;y", "&x&apos;y"},
        {"&LT;", "&LT;"},
        {"&#x1F600;", std::nullopt},
        {"a & b", std::nullopt},
        {"&;", std::nullopt},
        {"&#;", std::nullopt},
        {"&#xg;", std::nullopt},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        // Decodes in place; the result is the new length, and any bytes past it are left over from
        // the old text.
        const std::optional<std::size_t> length = DecodeXmlEntities(text.data(), text.size());
        ASSERT_EQ(length.has_value(), c.decoded.has_value()) << c.text;
        if (length) {
            EXPECT_EQ(text.substr(0, *length), *c.decoded) << c.text;
        } else {
            EXPECT_EQ(text, c.text);  // a failure changes nothing
        }
    }
}

TEST(XmlReader, EncodesUtf8WithinCapacity) {
    char out[3] = {};
    // 0xD800 is encoded like any other three-byte code point; no check rejects it.
    EXPECT_EQ(EncodeUtf8(out, 0xD800, 3), 3u);
    EXPECT_EQ(std::string(out, 3), "\xED\xA0\x80");
    // 0xE9 needs two bytes, so a capacity of 1 gives 0.
    EXPECT_EQ(EncodeUtf8(out, 0xE9, 1), 0u);
    // 0x10000 would need four bytes, more than the capacity of 3 allows.
    EXPECT_EQ(EncodeUtf8(out, 0x10000, 3), 0u);
}

TEST(XmlReader, EncodesUtf8AtEachWidthBoundary) {
    struct Case {
        std::uint32_t code_point;
        std::string bytes;
    };
    const Case cases[] = {
        {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {0xFFFF, "\xEF\xBF\xBF"},
    };
    for (const Case& c : cases) {
        char out[4] = {};
        // Each boundary value needs exactly its expected number of bytes, and one byte less
        // capacity must give 0.
        EXPECT_EQ(EncodeUtf8(out, c.code_point, c.bytes.size()), c.bytes.size()) << c.code_point;
        EXPECT_EQ(std::string(out, c.bytes.size()), c.bytes) << c.code_point;
        EXPECT_EQ(EncodeUtf8(out, c.code_point, c.bytes.size() - 1), 0u) << c.code_point;
    }
    char out[4] = {};
    // Even with room for four bytes, nothing at or above 0x10000 is written.
    EXPECT_EQ(EncodeUtf8(out, 0x10000, sizeof out), 0u);
}

TEST(XmlReader, LoadsFilesAndStreams) {
    XmlDocument document;
    EXPECT_FALSE(document.LoadFile("/nonexistent/dir/doc.resx"));
    // A file that cannot be opened gets its own message.
    EXPECT_EQ(document.error(), "Failed to open the file");

    const std::string path = ::testing::TempDir() + "xml_reader_test.resx";
    // The temporary stream is flushed and closed at the end of this statement, before LoadFile
    // opens the file.
    std::ofstream(path) << "<?xml?><root><data name=\"k\"/></root>";
    EXPECT_TRUE(document.LoadFile(path));
    EXPECT_EQ(document.root().Child("data").Attribute("name").value, "k");
    std::remove(path.c_str());

    std::istringstream stream("ignored|<?xml?><r/>");
    // Skips the 8 bytes of "ignored|"; LoadStream reads from the stream's current position.
    stream.ignore(8);
    EXPECT_TRUE(document.LoadStream(stream));
    EXPECT_EQ(document.root().name, "r");
}

TEST(XmlReader, NoElementKeepsItsParentAfterReading) {
    XmlDocument document;
    // Nine elements in all: root, a, b, c, b2, d, e, f and g.
    ASSERT_TRUE(document.Parse("<?xml?><root><a><b><c/></b><b2/></a><d/><e><f>x</f></e><g/></root>"));
    // An explicit stack walks the tree, with no recursion.
    std::vector<const XmlNode*> pending{&document.root()};
    std::size_t seen = 0;
    while (!pending.empty()) {
        const XmlNode* node = pending.back();
        pending.pop_back();
        ++seen;
        EXPECT_EQ(node->parent, nullptr) << node->name;  // a closed element may have moved since
        for (const XmlNode& child : node->children) pending.push_back(&child);
    }
    EXPECT_EQ(seen, 9u);
}

TEST(XmlReader, CopyAssignmentCopiesTheWholeSubtree) {
    XmlDocument document;
    ASSERT_TRUE(document.Parse("<?xml?><root id=\"r\"><a><b k=\"v\">deep</b></a><c/></root>"));
    // Starts as a copy of a, which has a child of its own, so the assignment below must replace an
    // existing subtree.
    XmlNode copy = document.root().Child("a");
    copy = document.root();  // over a node that has children of its own
    EXPECT_EQ(copy.name, "root");
    EXPECT_EQ(copy.Attribute("id").value, "r");
    ASSERT_EQ(copy.children.size(), 2u);
    const XmlNode& b = copy.Child("a").Child("b");
    EXPECT_EQ(b.content, "deep");
    EXPECT_EQ(b.Attribute("k").value, "v");
    EXPECT_EQ(&b.content.front(), &document.root().Child("a").Child("b").content.front());  // views into one source
    EXPECT_TRUE(copy.Child("c").self_closing);
}

TEST(XmlReader, DeepNestingNeedsNoStackPerLevel) {
    // 700,000 levels would likely overflow the stack if parsing, copying or destroying recursed
    // once per level.
    constexpr std::size_t kDepth = 700'000;
    std::string text = "<?xml?>";
    for (std::size_t i = 0; i < kDepth; ++i) text += "<a>";
    text += "x";
    for (std::size_t i = 0; i < kDepth; ++i) text += "</a>";

    XmlDocument document;
    ASSERT_TRUE(document.Parse(text));
    XmlNode copy = document.root();  // copying and destroying walk the tree too
    std::size_t depth = 1;
    const XmlNode* node = &copy;
    while (!node->children.empty()) {
        node = &node->children.front();
        ++depth;
    }
    // The root counts as depth 1, so the innermost <a> sits at kDepth.
    EXPECT_EQ(depth, kDepth);
    EXPECT_EQ(node->content, "x");

    copy = std::move(copy.children.front());  // a subtree taking the place of its ancestor
    // The old second level now sits at the top, and it still has its one child.
    EXPECT_EQ(copy.children.size(), 1u);
    // Clear must also release the deep tree without recursing.
    document.Clear();
}
