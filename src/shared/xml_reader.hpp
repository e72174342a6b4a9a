#pragma once
// A small non-validating XML reader for the embedded ResX documents: UTF-8
// only, an XML declaration required, no DOCTYPE, CDATA, namespaces or
// single-quoted values. The tree holds views into the document's own copy of
// the text; entities are decoded in place inside that copy.

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Velto::PelluxApi::Shared {

// Values of XmlNode::kind.
inline constexpr std::int32_t kXmlNotRead = 0;
inline constexpr std::int32_t kXmlOpeningTag = 1;
inline constexpr std::int32_t kXmlClosingTag = 2;
inline constexpr std::int32_t kXmlText = 3;

struct XmlAttribute {
    std::string_view name;
    std::string_view value;  // decoded
};

// One element. Copying, moving and destroying walk the subtree without
// recursion, so a document nested to any depth cannot exhaust the stack.
struct XmlNode {
    std::string_view name;
    std::string_view content;  // decoded text of the element
    bool self_closing = false;
    std::int32_t kind = kXmlNotRead;
    std::vector<XmlNode> children;
    std::vector<XmlAttribute> attributes;
    XmlNode* parent = nullptr;  // used while reading only

    XmlNode() = default;
    XmlNode(const XmlNode& other);
    XmlNode(XmlNode&& other) noexcept = default;
    XmlNode& operator=(const XmlNode& other);
    XmlNode& operator=(XmlNode&& other) noexcept;
    ~XmlNode();

    // First attribute / child whose name equals `name` exactly; a shared empty
    // one when none does.
    const XmlAttribute& Attribute(const char* name) const;
    const XmlNode& Child(const char* name) const;
};

class XmlDocument {
public:
    XmlDocument() = default;
    // The tree points into `source_`, so a copy or move would leave it dangling.
    XmlDocument(const XmlDocument&) = delete;
    XmlDocument& operator=(const XmlDocument&) = delete;

    // True when the root element and everything up to its closing tag were
    // read; otherwise error() holds the message. A true result may come with
    // "Content set twice" in error().
    bool Parse(const std::string& text);
    bool LoadFile(const std::string& path);
    bool LoadStream(std::istream& stream);
    void Clear();

    const std::string& error() const { return error_; }
    const XmlNode& root() const { return root_; }

private:
    bool ParseSource();

    std::string error_;
    std::string source_;
    XmlNode root_;
};

// Decodes character and entity references in place and returns the new
// length; on failure (a reference without ';', an empty or digitless one, a
// code point from 0x10000 up) the text is left unchanged.
std::optional<std::size_t> DecodeXmlEntities(char* text, std::size_t length);

// Writes `code_point` as 1 to 3 bytes of UTF-8 and returns the count; 0 when
// it is 0x10000 or above or `capacity` is too small.
std::size_t EncodeUtf8(char* out, std::uint32_t code_point, std::size_t capacity);

}  // namespace Velto::PelluxApi::Shared
