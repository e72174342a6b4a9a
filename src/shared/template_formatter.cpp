#include "shared/template_formatter.hpp"

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

namespace Velto::PelluxApi::Shared {

namespace {

constexpr std::size_t kNoPartner = std::numeric_limits<std::size_t>::max();

// For each '[' the ']' that closes it (plain bracket counting over the rest of
// the template, escapes and braces not looked at); for each '{' the first '}'
// after it unless a NUL comes first; kNoPartner where there is none. Found in
// one pass so that no bracket or brace costs a scan of its own.
std::vector<std::size_t> FindPartners(std::string_view text) {
    std::vector<std::size_t> partner(text.size(), kNoPartner);
    std::vector<std::size_t> open_groups;
    std::vector<std::size_t> open_fields;
    for (std::size_t i = 0; i < text.size(); ++i) {
        switch (text[i]) {
        case '[':
            open_groups.push_back(i);
            break;
        case ']':
            if (!open_groups.empty()) {
                partner[open_groups.back()] = i;
                open_groups.pop_back();
            }
            break;
        case '{':
            open_fields.push_back(i);
            break;
        case '}':
            for (const std::size_t field : open_fields) partner[field] = i;
            open_fields.clear();
            break;
        case '\0':
            open_fields.clear();
            break;
        default:
            break;
        }
    }
    return partner;
}

// Writes into the caller's buffer; never beyond its capacity.
class BufferWriter {
public:
    BufferWriter(char* data, std::size_t capacity, IValueByName& values)
        : data_(data), capacity_(capacity), values_(values), reached_capacity_(capacity == 0) {}

    bool Put(char c) {
        if (IsFull()) return false;
        data_[position_++] = c;
        NoteAdvance();
        return true;
    }
    bool WriteField(std::string_view name) {
        const std::size_t space = capacity_ - position_;
        const std::int32_t count = values_.WriteValueToBuffer(data_ + position_, space, name);
        if (count < 0) return false;
        // A source that claims more than the space it was given cannot move us
        // past the end.
        position_ += std::min(static_cast<std::size_t>(count), space);
        NoteAdvance();
        return true;
    }
    std::size_t Position() const { return position_; }
    void SetPosition(std::size_t position) { position_ = position; }
    bool IsFull() const { return position_ >= capacity_; }
    // True once the position has touched the capacity, even if a removed
    // group set it back later: the output may then be incomplete.
    bool ReachedCapacity() const { return reached_capacity_; }

private:
    void NoteAdvance() {
        if (IsFull()) reached_capacity_ = true;
    }

    char* data_;
    std::size_t capacity_;
    IValueByName& values_;
    std::size_t position_ = 0;
    bool reached_capacity_;
};

// Measures only; the high-water mark is the buffer size the expansion needs.
class CountingWriter {
public:
    explicit CountingWriter(IValueByName& values) : values_(values) {}

    bool Put(char) {
        Advance(1);
        return true;
    }
    bool WriteField(std::string_view name) {
        const std::int32_t count = values_.WriteValueToBuffer(nullptr, 0, name);
        if (count < 0) return false;
        Advance(static_cast<std::size_t>(count));
        return true;
    }
    std::size_t Position() const { return position_; }
    void SetPosition(std::size_t position) { position_ = position; }
    bool IsFull() const { return false; }
    std::size_t HighWater() const { return high_water_; }

private:
    void Advance(std::size_t count) {
        position_ += count;
        high_water_ = std::max(high_water_, position_);
    }

    IValueByName& values_;
    std::size_t position_ = 0;
    std::size_t high_water_ = 0;
};

// Writes into a text stream; setting the position back leaves what lies
// beyond it, which the caller cuts off at the final position.
class StreamWriter {
public:
    StreamWriter(std::stringstream& stream, IValueByName& values) : stream_(stream), values_(values) {}

    bool Put(char c) {
        stream_ << c;
        return true;
    }
    bool WriteField(std::string_view name) { return values_.WriteValueToStream(stream_, name); }
    std::size_t Position() const { return static_cast<std::size_t>(static_cast<std::streamoff>(stream_.tellp())); }
    void SetPosition(std::size_t position) { stream_.seekp(static_cast<std::streamoff>(position)); }
    bool IsFull() const { return false; }

private:
    std::stringstream& stream_;
    IValueByName& values_;
};

// One segment being expanded: the top level or an optional group.
struct Segment {
    std::size_t end;   // its closing ']', or the end of the template
    std::size_t next;  // position processed next
    bool is_group;
    bool nothing_kept;  // a group with no resolved field and no kept nested group
    bool has_nested = false;
    bool escape = false;
    bool field_failed = false;
    std::size_t mark = 0;  // writer position in front of the nested group being expanded
};

// Expands a field at `brace`; false when it has no closing '}' or the value
// source does not know its name. `*after` receives the position behind '}'.
template <class Writer>
bool ExpandField(Writer& writer, std::string_view text, const std::vector<std::size_t>& partner, std::size_t brace,
                 std::size_t* after) {
    const std::size_t close = partner[brace];
    if (close == kNoPartner) return false;
    *after = close + 1;
    return writer.WriteField(text.substr(brace + 1, close - brace - 1));
}

// Expands the whole template. Groups nest to any depth, so the open groups
// live on an explicit stack rather than the native one.
//
// Inside a group a failed field ends the group and drops its output; a group
// with nested groups is dropped when none of them was kept and no field of its
// own resolved. At the top level a failed field ends the expansion, keeping
// what was written before it. An unmatched '[' is written and its group runs
// to the end of the template. The result is false only for an empty template
// (or a writer full from the start).
template <class Writer>
bool ExpandSegment(Writer& writer, std::string_view text, const std::vector<std::size_t>& partner) {
    if (text.empty() || writer.IsFull()) return false;
    std::vector<Segment> open{{text.size(), 0, false, false}};
    for (;;) {
        Segment& segment = open.back();
        bool entered_group = false;
        while (segment.next < segment.end) {
            const std::size_t p = segment.next;
            const char c = text[p];
            if (segment.escape) {
                writer.Put(c);
                segment.escape = false;
                ++segment.next;
            } else if (c == '\\') {
                segment.escape = true;
                ++segment.next;
            } else if (c == '[') {
                segment.has_nested = true;
                segment.mark = writer.Position();
                if (writer.IsFull()) {
                    // A full buffer takes no group: it is skipped over its '['
                    // alone and dropped.
                    ++segment.next;
                    continue;
                }
                Segment group{partner[p], p + 1, true, true};
                if (group.end == kNoPartner) {
                    writer.Put('[');
                    group.end = text.size();
                }
                open.push_back(group);  // `segment` is not used past this point
                entered_group = true;
                break;
            } else if (c == '{') {
                const std::size_t mark = writer.Position();
                std::size_t after = 0;
                if (!ExpandField(writer, text, partner, p, &after)) {
                    writer.SetPosition(mark);
                    segment.field_failed = true;
                    break;
                }
                segment.nothing_kept = false;
                segment.next = after;
            } else {
                if (!writer.Put(c)) break;
                ++segment.next;
            }
        }
        if (entered_group) continue;

        const bool kept = segment.field_failed ? !segment.is_group
                                               : !(segment.is_group && segment.has_nested && segment.nothing_kept);
        const std::size_t after_group = segment.end + 1;
        open.pop_back();
        if (open.empty()) return kept;
        Segment& outer = open.back();
        if (kept) {
            outer.nothing_kept = false;
        } else {
            writer.SetPosition(outer.mark);
        }
        outer.next = after_group;
    }
}

std::uint32_t SizeWithNul(std::size_t length) {
    return static_cast<std::uint32_t>(std::min<std::size_t>(length, std::numeric_limits<std::uint32_t>::max() - 1) + 1);
}

}  // namespace

std::string TemplateFormatter::FormatToString(std::string_view format, IValueByName& values) {
    std::stringstream stream;
    StreamWriter writer(stream, values);
    ExpandSegment(writer, format, FindPartners(format));
    const std::streamoff end = stream.tellp();
    std::string text = std::move(stream).str();
    // Text behind the final position is left over from removed groups.
    if (end >= 0 && static_cast<std::size_t>(end) < text.size()) text.resize(static_cast<std::size_t>(end));
    return text;
}

ErrorCode TemplateFormatter::FormatToBuffer(char* buffer, std::uint32_t* length, const char* format,
                                            IValueByName* values) {
    if (format == nullptr || length == nullptr || values == nullptr) return ErrorCode::BadArgument;
    const std::string_view text(format);
    const std::vector<std::size_t> partner = FindPartners(text);
    if (buffer != nullptr) {
        BufferWriter writer(buffer, *length, *values);
        const bool expanded = ExpandSegment(writer, text, partner);
        if (!writer.ReachedCapacity()) {
            buffer[writer.Position()] = '\0';
            *length = static_cast<std::uint32_t>(writer.Position());
            return expanded ? ErrorCode::NoError : ErrorCode::Fail;
        }
        if (*length != 0) buffer[*length - 1] = '\0';
    }
    CountingWriter counter(*values);
    const bool expanded = ExpandSegment(counter, text, partner);
    *length = SizeWithNul(counter.HighWater());
    if (buffer != nullptr) return ErrorCode::BufferTooSmall;
    return expanded ? ErrorCode::NoError : ErrorCode::Fail;
}

}  // namespace Velto::PelluxApi::Shared
