/*
 * Reads an XML document held in a string into a tree of XmlNode below root_. The text is first
 * checked for an accepted byte-order mark and a "<?...?>" declaration. Items (tags and texts, with
 * comments skipped) are then read one after another, and each opening tag attaches a child to the
 * innermost open node until the root's closing tag. Names, attribute values and contents are views
 * into source_, and entity references are decoded in place, shrinking that text. Clear and every
 * load reset source_ and root_ together. Copying and destroying a tree use explicit work lists
 * instead of recursion.
 */
#include "shared/xml_reader.hpp"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <istream>
#include <iterator>
#include <sstream>
#include <utility>

namespace Velto::PelluxApi::Shared {

namespace {

// These texts are stored in error_. Every one except kContentSetTwice comes with a false result.
constexpr const char* kNotAnXmlFile = "Not an XML file";
constexpr const char* kOnlyUtf8 = "Only UTF-8 files accepted";
constexpr const char* kInvalidHeader = "Missing or invalid Xml header";
constexpr const char* kTagNotEnded = "Closing '>' not found";
constexpr const char* kContentNotFound = "Content not found";
constexpr const char* kTextNotEnded = "Content closing '<' not found";
constexpr const char* kCommentNotEnded = "Closing '-->' not found";
constexpr const char* kNodeError = "Node error";
constexpr const char* kNameNotFound = "Name not found after '<'";
constexpr const char* kClosingTagError = "Closing tag error";
constexpr const char* kValueExpected = "Value expected";
constexpr const char* kQuotedValueExpected = "Quoted value expected";
constexpr const char* kQuotesNotClosed = "Quotes not closed";
constexpr const char* kDecodeError = "XML character decode error";
constexpr const char* kTagNotClosed = "Tag not closed";
constexpr const char* kContentSetTwice = "Content set twice";
constexpr const char* kOpenFailed = "Failed to open the file";
constexpr const char* kReadFailedText = "Failed to read the file";

// An accepted mark is skipped. A recognised but unaccepted one gives kOnlyUtf8.
struct ByteOrderMark {
    std::string_view bytes;
    bool accepted;
};

// Searched in this order; the first whose bytes begin the text wins.
constexpr ByteOrderMark kByteOrderMarks[] = {
    {std::string_view("\xEF\xBB\xBF", 3), true},       // UTF-8
    {std::string_view("\xFE\xFF", 2), false},          // UTF-16 BE
    {std::string_view("\xFF\xFE", 2), false},          // UTF-16 LE
    {std::string_view("\x00\x00\xFE\xFF", 4), false},  // UTF-32 BE
    {std::string_view("\xFF\xFE\x00\x00", 4), false},  // UTF-32 LE
    {std::string_view("\x2B\x2F\x76", 3), false},      // UTF-7
    {std::string_view("\xF7\x64\x4C", 3), false},      // UTF-1
    {std::string_view("\xDD\x73\x66\x73", 4), false},  // UTF-EBCDIC
    {std::string_view("\x0E\xFE\xFF", 3), false},      // SCSU
    {std::string_view("\xFB\xEE\x28", 3), false},      // BOCU-1
    {std::string_view("\x84\x31\x95\x33", 4), false},  // GB 18030
};

struct NamedEntity {
    std::string_view name;
    char value;
};

// Names are matched exactly, including case. Besides the XML names this includes "Tab", "nbsp"
// (which becomes a plain space) and "NewLine". A name not listed, such as "apos", is kept as
// written.
constexpr NamedEntity kNamedEntities[] = {
    {"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}, {"Tab", '\t'}, {"nbsp", ' '}, {"NewLine", '\n'},
};

// Also counts '\v' and '\f' as space.
bool IsXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Returns -1 for a character that is not a digit of `radix`, which ends the digit run. Letters
// count only in base 16.
int DigitValue(char c, std::uint32_t radix) {
    if (c >= '0' && c <= '9') return c - '0';
    if (radix == 16 && c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (radix == 16 && c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// One reference, from its '&' to its ';'.
struct Reference {
    // Invalid means there is no ';', the body is empty, a numeric reference has no digit, or the
    // value cannot be encoded. KeptAsWritten means an unlisted name, copied unchanged.
    enum Kind { Invalid, Replaced, KeptAsWritten } kind = Invalid;
    std::size_t end = 0;  // index of the ';'
    // Three bytes is the longest encoding EncodeUtf8 produces.
    char bytes[3] = {};
    std::size_t size = 0;
};

// The search for ';' stays inside `length`. Example: "&#x41;" takes base 16, value 0x41 and the
// single byte 'A'. "&#12ab;" stops its digits at 'a' and encodes 12. A code point above 0xFFFF
// cannot be encoded, so that reference is Invalid.
Reference ReadReference(const char* text, std::size_t length, std::size_t ampersand) {
    Reference reference;
    const std::size_t body_begin = ampersand + 1;
    const void* semicolon = std::memchr(text + body_begin, ';', length - body_begin);
    if (semicolon == nullptr) return reference;
    reference.end = static_cast<std::size_t>(static_cast<const char*>(semicolon) - text);
    const std::string_view body(text + body_begin, reference.end - body_begin);
    if (body.empty()) return reference;

    if (body[0] == '#') {
        std::size_t i = 1;
        std::uint32_t radix = 10;
        if (i < body.size() && (body[i] == 'x' || body[i] == 'X')) {
            radix = 16;
            ++i;
        }
        std::uint64_t value = 0;
        bool overflow = false;
        const std::size_t first_digit = i;
        for (; i < body.size(); ++i) {
            const int digit = DigitValue(body[i], radix);
            if (digit < 0) break;  // the rest up to ';' is ignored
            value = value * radix + static_cast<std::uint64_t>(digit);
            if (value > 0xFFFFFFFFu) {
                overflow = true;
                value &= 0xFFFFFFFFu;
            }
        }
        if (i == first_digit) return reference;
        // The reference without its ';' always has room for the encoding.
        reference.size = EncodeUtf8(reference.bytes, overflow ? 0 : static_cast<std::uint32_t>(value), body.size() + 1);
        if (reference.size != 0) reference.kind = Reference::Replaced;
        return reference;
    }

    for (const NamedEntity& entity : kNamedEntities) {
        if (body == entity.name) {
            reference.bytes[0] = entity.value;
            reference.size = 1;
            reference.kind = Reference::Replaced;
            return reference;
        }
    }
    reference.kind = Reference::KeptAsWritten;
    return reference;
}

// Moves over the text without writing; used to check a text before it is
// decoded so that a failure leaves it untouched.
bool AllReferencesDecode(const char* text, std::size_t length) {
    // Scanning resumes after each ';', so characters inside a reference are never taken for the
    // start of another.
    std::size_t i = 0;
    while (i < length) {
        const void* ampersand = std::memchr(text + i, '&', length - i);
        if (ampersand == nullptr) return true;
        const Reference reference =
            ReadReference(text, length, static_cast<std::size_t>(static_cast<const char*>(ampersand) - text));
        if (reference.kind == Reference::Invalid) return false;
        i = reference.end + 1;
    }
    return true;
}

// A view over the document text that the reader moves along.
struct Cursor {
    // Not const, because texts are decoded in place inside the document buffer.
    char* data;
    std::size_t position;
    std::size_t end;

    bool AtEnd() const { return position >= end; }
    std::size_t Left() const { return end - position; }
    // Unchecked: callers test AtEnd first.
    char Peek() const { return data[position]; }
    bool LooksAt(std::string_view text) const {
        return Left() >= text.size() && std::memcmp(data + position, text.data(), text.size()) == 0;
    }
    void SkipSpace() {
        while (position < end && IsXmlSpace(data[position])) ++position;
    }
    // Index of the first `c` at or after `from`, or `end`.
    std::size_t Find(char c, std::size_t from) const {
        if (from >= end) return end;
        const void* hit = std::memchr(data + from, c, end - from);
        return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - data) : end;
    }
};

bool SkipComments(Cursor& cursor, std::string& error) {
    constexpr std::string_view kOpen = "<!--";
    constexpr std::string_view kClose = "-->";
    for (;;) {
        cursor.SkipSpace();
        // Seven characters is the shortest complete comment, "<!---->". The loop skips consecutive
        // comments and leaves the cursor at the next non-space character.
        if (cursor.Left() < 7 || !cursor.LooksAt(kOpen)) return true;
        const std::string_view rest(cursor.data + cursor.position + kOpen.size(), cursor.Left() - kOpen.size());
        // The close is searched only after "<!--", so "<!-->" does not end itself.
        const std::size_t close = rest.find(kClose);
        if (close == std::string_view::npos) {
            error = kCommentNotEnded;
            return false;
        }
        cursor.position += kOpen.size() + close + kClose.size();
    }
}

// The tag spans from '<' through the first '>' that follows, both included. Its start and length
// are handed back through `tag` and `tag_length`.
bool ReadTag(Cursor& cursor, char*& tag, std::size_t& tag_length, std::string& error) {
    cursor.SkipSpace();
    if (cursor.AtEnd()) {  // only reachable behind a comment
        error = kContentNotFound;
        return false;
    }
    if (cursor.Peek() != '<') {  // a text right behind a comment
        error = kNodeError;
        return false;
    }
    const std::size_t close = cursor.Find('>', cursor.position + 1);
    if (close == cursor.end) {
        error = kTagNotEnded;
        return false;
    }
    tag = cursor.data + cursor.position;
    tag_length = close - cursor.position + 1;
    cursor.position = close + 1;
    return true;
}

// `text` is the part of the tag after its name. Each attribute must be name="value" in double
// quotes, and no space is needed between attributes, so a="1"b="2" is accepted. Every attribute is
// appended, duplicates included.
bool ParseAttributes(char* text, std::size_t length, std::vector<XmlAttribute>& attributes, std::string& error) {
    std::size_t i = 0;
    for (;;) {
        while (i < length && IsXmlSpace(text[i])) ++i;
        if (i == length) return true;
        const std::size_t name_begin = i;
        while (i < length && !IsXmlSpace(text[i]) && text[i] != '=') ++i;
        const std::string_view name(text + name_begin, i - name_begin);
        while (i < length && IsXmlSpace(text[i])) ++i;
        // A name followed by anything but '=' has no value either.
        if (i == length || text[i] != '=') {
            error = kValueExpected;
            return false;
        }
        ++i;
        if (i == length || text[i] != '"') {
            error = kQuotedValueExpected;
            return false;
        }
        const std::size_t value_begin = ++i;
        const void* quote = std::memchr(text + value_begin, '"', length - value_begin);
        if (quote == nullptr) {
            error = kQuotesNotClosed;
            return false;
        }
        const std::size_t value_end = static_cast<std::size_t>(static_cast<const char*>(quote) - text);
        // The value is decoded in place, so its view is the shorter decoded length. The bytes
        // behind it up to the quote are left as they were.
        const std::optional<std::size_t> decoded = DecodeXmlEntities(text + value_begin, value_end - value_begin);
        if (!decoded) {
            error = kDecodeError;
            return false;
        }
        attributes.push_back({name, std::string_view(text + value_begin, *decoded)});
        i = value_end + 1;
    }
}

// Example: "<item id=\"7\"/>" gives a self-closing opening tag named "item" with one attribute.
// "<>" is rejected by the length check. A closing tag returns before the rest of its body is read,
// so text after its name is not examined.
bool ParseTag(XmlNode& node, char* tag, std::size_t length, std::string& error) {
    if (length <= 2) {
        error = kNodeError;
        return false;
    }
    const bool closing = tag[1] == '/';
    node.kind = closing ? kXmlClosingTag : kXmlOpeningTag;
    node.self_closing = tag[length - 2] == '/';
    const std::size_t name_begin = closing ? 2 : 1;
    const std::size_t body_end = node.self_closing ? length - 2 : length - 1;
    std::size_t name_end = name_begin;
    while (name_end < body_end && !IsXmlSpace(tag[name_end])) ++name_end;
    if (name_end <= name_begin) {
        error = kNameNotFound;
        return false;
    }
    node.name = std::string_view(tag + name_begin, name_end - name_begin);
    if (closing && node.self_closing) {
        error = kClosingTagError;
        return false;
    }
    if (closing) return true;
    return ParseAttributes(tag + name_end, body_end - name_end, node.attributes, error);
}

// Reads the next tag or text into the fresh `node`.
bool ReadItem(Cursor& cursor, XmlNode& node, std::string& error) {
    // Leading space is skipped and trailing space stays part of a text. A text must be followed by
    // a '<', otherwise kTextNotEnded.
    cursor.SkipSpace();
    if (cursor.AtEnd()) {
        error = kContentNotFound;
        return false;
    }
    if (cursor.Peek() == '<') {
        char* tag = nullptr;
        std::size_t tag_length = 0;
        // The checks run in order and stop at the first failure. Comments are skipped only here,
        // after a '<' has been seen.
        return SkipComments(cursor, error) && ReadTag(cursor, tag, tag_length, error) &&
               ParseTag(node, tag, tag_length, error);
    }
    const std::size_t text_end = cursor.Find('<', cursor.position + 1);
    if (text_end == cursor.end) {
        error = kTextNotEnded;
        return false;
    }
    char* text = cursor.data + cursor.position;
    const std::size_t length = text_end - cursor.position;
    // A text whose references do not decode is kept as written.
    node.kind = kXmlText;
    node.content = std::string_view(text, DecodeXmlEntities(text, length).value_or(length));
    cursor.position = text_end;
    return true;
}

// Copies every member except the children. The parent pointer is copied unchanged.
XmlNode WithoutChildren(const XmlNode& node) {
    XmlNode copy;
    copy.name = node.name;
    copy.content = node.content;
    copy.self_closing = node.self_closing;
    copy.kind = node.kind;
    copy.attributes = node.attributes;
    copy.parent = node.parent;
    return copy;
}

}  // namespace

// The subtree is copied with an explicit stack, so a deep tree does not deepen the call stack.
// Each copied node's parent still holds the value from `other`.
XmlNode::XmlNode(const XmlNode& other) : XmlNode(WithoutChildren(other)) {
    std::vector<std::pair<const XmlNode*, XmlNode*>> pending{{&other, this}};
    while (!pending.empty()) {
        const auto [from, to] = pending.back();
        pending.pop_back();
        to->children.reserve(from->children.size());  // keeps the addresses below stable
        for (const XmlNode& child : from->children) {
            to->children.push_back(WithoutChildren(child));
            pending.emplace_back(&child, &to->children.back());
        }
    }
}

XmlNode& XmlNode::operator=(const XmlNode& other) {
    // The copy is built completely before *this is replaced by a move.
    if (this != &other) *this = XmlNode(other);
    return *this;
}

XmlNode& XmlNode::operator=(XmlNode&& other) noexcept {
    if (this == &other) return *this;
    // Taken out first: `other` may live inside the subtree that is dropped.
    XmlNode taken(std::move(other));
    // `dropped` takes the old subtree and releases it when the function returns, after every
    // member has been taken from `taken`.
    XmlNode dropped(std::move(*this));
    name = taken.name;
    content = taken.content;
    self_closing = taken.self_closing;
    kind = taken.kind;
    children = std::move(taken.children);
    attributes = std::move(taken.attributes);
    parent = taken.parent;
    return *this;
}

XmlNode::~XmlNode() {
    if (children.empty()) return;
    // Detach every list of children before it is destroyed, so each node dies
    // without children and no destructor recurses.
    std::vector<std::vector<XmlNode>> pending;
    // Each popped list is destroyed at the end of its iteration, after the children lists of its
    // nodes have been moved onto the work list.
    pending.push_back(std::move(children));
    while (!pending.empty()) {
        std::vector<XmlNode> level = std::move(pending.back());
        pending.pop_back();
        for (XmlNode& node : level) {
            if (!node.children.empty()) pending.push_back(std::move(node.children));
        }
    }
}

// Matching is exact, and the first attribute with the name wins. A null or missing name returns a
// shared empty attribute, so the result is always a usable reference.
const XmlAttribute& XmlNode::Attribute(const char* wanted) const {
    static const XmlAttribute kNoAttribute;
    if (wanted != nullptr) {
        const std::string_view key(wanted);
        for (const XmlAttribute& attribute : attributes) {
            if (attribute.name == key) return attribute;
        }
    }
    return kNoAttribute;
}

// The first child with the name wins. A null or missing name returns a shared empty node, so
// lookups can be chained without checks.
const XmlNode& XmlNode::Child(const char* wanted) const {
    static const XmlNode kNoNode;
    if (wanted != nullptr) {
        const std::string_view key(wanted);
        for (const XmlNode& child : children) {
            if (child.name == key) return child;
        }
    }
    return kNoNode;
}

void XmlDocument::Clear() {
    error_.clear();
    source_.clear();
    root_ = XmlNode();
}

// The text is copied into source_, so the tree's views point into source_ and not into `text`.
bool XmlDocument::Parse(const std::string& text) {
    Clear();
    source_ = text;
    return ParseSource();
}

bool XmlDocument::LoadStream(std::istream& stream) {
    Clear();
    source_.assign(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
    return ParseSource();
}

bool XmlDocument::LoadFile(const std::string& path) {
    Clear();
    std::ifstream file(path);
    if (!file.is_open()) {
        error_ = kOpenFailed;
        return false;
    }
    std::stringstream contents;
    contents << file.rdbuf();
    // Copying through the buffer leaves the file stream's state untouched even
    // when reading fails; asking for one more character records the error.
    file.peek();
    if (file.bad()) {
        error_ = kReadFailedText;
        return false;
    }
    // LoadStream calls Clear again and then fills source_ from `contents`.
    return LoadStream(contents);
}

// Runs in this order: at least three characters, an optional byte-order mark, the declaration, the
// root item, then items until the root's closing tag. Anything after that tag is not read.
bool XmlDocument::ParseSource() {
    Cursor cursor{source_.data(), 0, source_.size()};
    if (cursor.Left() < 3) {
        error_ = kNotAnXmlFile;
        return false;
    }
    // A byte-order mark is looked for only when the text does not start with '<'.
    if (cursor.Peek() != '<') {
        const auto mark = std::find_if(std::begin(kByteOrderMarks), std::end(kByteOrderMarks),
                                       [&](const ByteOrderMark& candidate) { return cursor.LooksAt(candidate.bytes); });
        if (mark == std::end(kByteOrderMarks)) {
            error_ = kNotAnXmlFile;
            return false;
        }
        if (!mark->accepted) {
            error_ = kOnlyUtf8;
            return false;
        }
        cursor.position += mark->bytes.size();
    }

    cursor.SkipSpace();
    if (cursor.AtEnd() || cursor.Peek() != '<') {
        error_ = kInvalidHeader;
        return false;
    }
    const std::size_t declaration_end = cursor.Find('>', cursor.position + 1);
    if (declaration_end == cursor.end) {
        error_ = kTagNotEnded;
        return false;
    }
    const std::string_view declaration(cursor.data + cursor.position, declaration_end - cursor.position + 1);
    // Only the "<?" and "?>" ends are checked, and the shortest accepted declaration, "<?xml?>",
    // has 7 characters.
    if (declaration.size() < 7 || declaration.substr(0, 2) != "<?" || declaration.substr(declaration.size() - 2) != "?>") {
        error_ = kInvalidHeader;
        return false;
    }
    cursor.position = declaration_end + 1;

    if (!ReadItem(cursor, root_, error_)) return false;
    // A self-closing root completes the document at once.
    if (root_.self_closing) return true;

    XmlNode* current = &root_;
    while (current != nullptr) {
        XmlNode item;
        if (!ReadItem(cursor, item, error_)) return false;
        switch (item.kind) {
        case kXmlText:
            // A second text records kContentSetTwice but does not stop the parse. The later text
            // replaces the earlier one, and the result can still be true.
            if (!current->content.empty()) error_ = kContentSetTwice;
            current->content = item.content;
            break;
        case kXmlOpeningTag: {
            // Only the open elements keep a parent: a closed one may move
            // when its siblings' storage grows.
            const bool opens = !item.self_closing;
            item.parent = opens ? current : nullptr;
            current->children.push_back(std::move(item));
            // The address stays valid while the node is open, because only the innermost open
            // node's children grow. The open ancestors' addresses stay fixed for the same reason.
            if (opens) current = &current->children.back();
            break;
        }
        default: {  // closing tag
            // The closing tag must name the innermost open node, so "<a><b></a>" fails here.
            if (item.name != current->name) {
                error_ = kTagNotClosed;
                return false;
            }
            XmlNode* enclosing = current->parent;
            current->parent = nullptr;
            // Closing the root moves to its null parent, which ends the loop.
            current = enclosing;
            break;
        }
        }
    }
    return true;
}

// Works in two passes: first every reference is checked, so an invalid one returns nullopt and
// leaves the text unchanged; then the text is compacted. Example: "a&lt;b" (6 characters) becomes
// "a<b" and returns 3. The bytes behind the new length are left as they were.
std::optional<std::size_t> DecodeXmlEntities(char* text, std::size_t length) {
    if (length == 0) return std::size_t{0};
    if (std::memchr(text, '&', length) == nullptr) return length;
    if (!AllReferencesDecode(text, length)) return std::nullopt;
    // Every reference is at least as long as what replaces it, so writing
    // behind the reading position never overtakes it.
    std::size_t out = 0;
    std::size_t i = 0;
    while (i < length) {
        if (text[i] != '&') {
            text[out++] = text[i++];
            continue;
        }
        const Reference reference = ReadReference(text, length, i);
        if (reference.kind == Reference::Replaced) {
            std::memcpy(text + out, reference.bytes, reference.size);
            out += reference.size;
        } else {
            // memmove, because source and destination may overlap once earlier references have
            // shrunk.
            std::memmove(text + out, text + i, reference.end + 1 - i);
            out += reference.end + 1 - i;
        }
        i = reference.end + 1;
    }
    return out;
}

// Writes one to three bytes and returns their count. Example: 0xE9 becomes C3 A9. A code point
// above 0xFFFF, or a capacity too small for the encoding, returns 0 and writes nothing.
std::size_t EncodeUtf8(char* out, std::uint32_t code_point, std::size_t capacity) {
    if (code_point <= 0x7F) {
        if (capacity < 1) return 0;
        out[0] = static_cast<char>(code_point);
        return 1;
    }
    if (code_point <= 0x7FF) {
        if (capacity < 2) return 0;
        out[0] = static_cast<char>(0xC0 | (code_point >> 6));
        out[1] = static_cast<char>(0x80 | (code_point & 0x3F));
        return 2;
    }
    if (code_point <= 0xFFFF) {
        if (capacity < 3) return 0;
        out[0] = static_cast<char>(0xE0 | (code_point >> 12));
        out[1] = static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (code_point & 0x3F));
        return 3;
    }
    return 0;
}

}  // namespace Velto::PelluxApi::Shared
