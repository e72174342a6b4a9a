// The XML reader on arbitrary text: a failure always comes with its message,
// a parsed tree survives copying and moving, reading the same text from a
// stream gives the same tree, entity decoding stays within its text, and the
// six document parsers accept exactly what the reader accepts.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fuzz_check.hpp"
#include "shared/resource_categories.hpp"
#include "shared/resource_stores.hpp"
#include "shared/xml_reader.hpp"

using namespace Velto::PelluxApi::Shared;

namespace {

const std::set<std::string_view> kMessages = {
    "Not an XML file",       "Only UTF-8 files accepted",  "Missing or invalid Xml header",
    "Closing '>' not found", "Content not found",          "Content closing '<' not found",
    "Closing '-->' not found", "Node error",               "Name not found after '<'",
    "Closing tag error",     "Value expected",             "Quoted value expected",
    "Quotes not closed",     "XML character decode error", "Tag not closed",
};

bool SameView(std::string_view a, std::string_view b, bool same_storage) {
    return a == b && (!same_storage || a.data() == b.data());
}

// Equal names, texts, kinds and attributes throughout both trees; with
// `same_storage` the views must also point at the same bytes. Walks without
// recursion: documents may nest deeper than the stack allows.
bool SameTree(const XmlNode& a, const XmlNode& b, bool same_storage) {
    std::vector<std::pair<const XmlNode*, const XmlNode*>> pending{{&a, &b}};
    while (!pending.empty()) {
        const auto [x, y] = pending.back();
        pending.pop_back();
        if (!SameView(x->name, y->name, same_storage) || !SameView(x->content, y->content, same_storage) ||
            x->self_closing != y->self_closing || x->kind != y->kind ||
            x->attributes.size() != y->attributes.size() || x->children.size() != y->children.size()) {
            return false;
        }
        for (std::size_t i = 0; i < x->attributes.size(); ++i) {
            if (!SameView(x->attributes[i].name, y->attributes[i].name, same_storage) ||
                !SameView(x->attributes[i].value, y->attributes[i].value, same_storage)) {
                return false;
            }
        }
        for (std::size_t i = 0; i < x->children.size(); ++i) pending.emplace_back(&x->children[i], &y->children[i]);
    }
    return true;
}

bool IsEmpty(const XmlNode& node) {
    return node.name.empty() && node.content.empty() && !node.self_closing && node.kind == kXmlNotRead &&
           node.children.empty() && node.attributes.empty();
}

void CheckCopyAndMove(const XmlNode& root) {
    XmlNode copy(root);
    FUZZ_CHECK(SameTree(copy, root, true));
    XmlNode moved(std::move(copy));
    FUZZ_CHECK(SameTree(moved, root, true));
    XmlNode assigned;
    assigned = moved;
    FUZZ_CHECK(SameTree(assigned, root, true));
    XmlNode move_assigned;
    move_assigned = std::move(assigned);
    FUZZ_CHECK(SameTree(move_assigned, root, true));
    const XmlNode& alias = move_assigned;
    move_assigned = alias;
    FUZZ_CHECK(SameTree(move_assigned, root, true));
    if (root.children.empty()) return;
    // A node may take the value of a node inside its own subtree.
    moved = moved.children.front();
    FUZZ_CHECK(SameTree(moved, root.children.front(), true));
    move_assigned = std::move(move_assigned.children.back());
    FUZZ_CHECK(SameTree(move_assigned, root.children.back(), true));
}

void CheckDecoding(const std::string& text) {
    std::vector<char> bytes(text.begin(), text.end());  // exactly the text: no terminator to read
    const auto length = DecodeXmlEntities(bytes.data(), bytes.size());
    if (!length) {
        FUZZ_CHECK(std::string(bytes.begin(), bytes.end()) == text);
        return;
    }
    FUZZ_CHECK(*length <= text.size());
    FUZZ_CHECK(std::string(bytes.begin() + *length, bytes.end()) == text.substr(*length));
    if (text.find('&') == std::string::npos) FUZZ_CHECK(*length == text.size());
}

template <class Key>
bool OnlyCategories(const CategoryTable<Key>& table, std::initializer_list<std::string_view> categories) {
    for (const auto& [category, texts] : table) {
        if (std::find(categories.begin(), categories.end(), category) == categories.end()) return false;
    }
    return true;
}

// Each status key is one bit; robot-status bits from 32 up have no place in
// their 32-bit key and land on 0.
template <class Key>
bool SingleBitKeys(const CategoryTable<Key>& table, bool zero_allowed) {
    for (const auto& [category, texts] : table) {
        for (const auto& [bit, text] : texts) {
            if ((bit == 0 && !zero_allowed) || (bit & (bit - 1)) != 0) return false;
        }
    }
    return true;
}

void CheckDocumentParsers(const std::string& text, bool parsed) {
    namespace C = ResourceCategory;
    AxisInfoStore axis;
    FUZZ_CHECK(ParseAxisInfo(text, axis) == parsed);
    FUZZ_CHECK(OnlyCategories(axis.axis_status, {C::AxisStatus_Short, C::AxisStatus_Description}));
    FUZZ_CHECK(OnlyCategories(axis.robot_status, {C::RobotStatus_Short, C::RobotStatus_Description}));
    FUZZ_CHECK(OnlyCategories(axis.axis_type, {C::AxisType_Name, C::AxisType_Description}));
    FUZZ_CHECK(SingleBitKeys(axis.axis_status, false) && SingleBitKeys(axis.robot_status, true));

    SystemErrorStore system;
    FUZZ_CHECK(ParseSystemErrors(text, system) == parsed);
    FUZZ_CHECK(OnlyCategories(system.texts,
                              {C::SystemError_Title, C::SystemError_Description, C::SystemError_Resolution}));

    ServexAlarmStore servex;
    FUZZ_CHECK(ParseServexAlarms(text, servex) == parsed);
    FUZZ_CHECK(OnlyCategories(servex.texts,
                              {C::ServexError_Title, C::ServexError_Description, C::ServexError_Resolution}));

    // A document that does not parse leaves the store as it was.
    CommsStore comms;
    comms.names[-1] = "kept";
    FUZZ_CHECK(ParseComms(text, comms) == parsed);
    if (!parsed) FUZZ_CHECK(comms.names.size() == 1 && comms.names[-1] == "kept");

    EthercatIdStore ids;
    FUZZ_CHECK(ParseEthercatId(text, ids) == parsed);
    for (const auto& [vendor, products] : ids.products) FUZZ_CHECK(!products.empty());

    EthercatStandardAlarmStore alarms;
    FUZZ_CHECK(ParseEthercatStandardAlarms(text, alarms) == parsed);
    if (!parsed) {
        FUZZ_CHECK(axis.axis_status.empty() && axis.robot_status.empty() && axis.axis_type.empty() &&
                   axis.motion_type.empty() && system.texts.empty() && servex.texts.empty() &&
                   ids.vendors.empty() && ids.products.empty() && alarms.names.empty());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    XmlDocument document;
    const bool parsed = document.Parse(text);
    if (parsed) {
        FUZZ_CHECK(document.error().empty() || document.error() == "Content set twice");
        // The reader takes whatever tag comes first as the root, a closing tag too.
        FUZZ_CHECK(document.root().kind != kXmlText && !document.root().name.empty());
    } else {
        FUZZ_CHECK(kMessages.count(document.error()) == 1);
    }
    CheckCopyAndMove(document.root());

    // Read again from a stream, into a document that held another tree.
    XmlDocument from_stream;
    from_stream.Parse("<?xml?><other a=\"1\"><x/></other>");
    std::istringstream stream(text);
    FUZZ_CHECK(from_stream.LoadStream(stream) == parsed);
    FUZZ_CHECK(from_stream.error() == document.error());
    if (parsed) FUZZ_CHECK(SameTree(from_stream.root(), document.root(), false));

    document.Clear();
    FUZZ_CHECK(document.error().empty() && IsEmpty(document.root()));

    CheckDecoding(text);
    CheckDocumentParsers(text, parsed);
    return 0;
}
