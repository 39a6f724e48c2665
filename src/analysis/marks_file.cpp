/*
 * Reads and writes the marks file kept beside a program, a JSON document holding for each program
 * variable its size, CRC-32, optionally its bytes as hex digits, and the user's marks, labels,
 * comments, breakpoints and typed lines. A small strict JSON reader builds a tree of Json values;
 * MarksDecoder turns the objects into Marks and checks ranges and order, and writeRecord and
 * marksFileText write the same shape back. readMarksText picks the record for a variable and loads
 * it only when size and CRC match; otherwise it reports why and places labels and comments by
 * finding their bytes in the new program. updateMarksText replaces a program's record and sets the
 * displaced one aside unless it is the record the caller last read.
 */
#include "analysis/marks_file.h"

#include "core/file_read.h"
#include "core/text.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <unordered_set>
#include <vector>

namespace quorvel {

namespace {

// ---- A small strict JSON reader ---------------------------------------------

struct Json;
using JsonObject = std::vector<std::pair<std::string, Json>>;
using JsonArray = std::vector<Json>;

// A tagged JSON value: only the members that go with type are meaningful. Arrays and objects sit
// behind shared_ptr because Json is incomplete where they are declared; an object keeps its names
// in the order read.
struct Json {
    enum class Type { Null, Bool, Number, String, Array, Object } type = Type::Null;
    bool boolean = false;
    double number = 0;
    bool integral = false; // written without fraction or exponent
    std::string text;
    std::shared_ptr<JsonArray> array;
    std::shared_ptr<JsonObject> object;
};

// The one error type for both syntax and content; parseMarksText catches it and returns its text
// as the problem.
struct JsonError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Recursive descent over a string_view that must outlive the reader; position_ is its only state
// and always points at the next unread byte.
class JsonReader {
public:
    explicit JsonReader(std::string_view text) : text_(text) {}

    Json document()
    {
        // A leading UTF-8 byte order mark is skipped; after the one value only blanks may follow.
        if (text_.starts_with("\xEF\xBB\xBF"))
            position_ = 3;
        Json value = readValue(0);
        skipBlanks();
        if (position_ != text_.size())
            fail("text after the end of the JSON value");
        return value;
    }

private:
    static constexpr int MaxDepth = 32;

    [[noreturn]] void fail(const std::string& problem) const
    {
        std::size_t line = 1;
        std::size_t column = 1;
        for (std::size_t i = 0; i < position_ && i < text_.size(); ++i) {
            if (text_[i] == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        throw JsonError("line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + problem);
    }

    void skipBlanks()
    {
        while (position_ < text_.size() &&
               (text_[position_] == ' ' || text_[position_] == '\t' || text_[position_] == '\n' ||
                text_[position_] == '\r'))
            ++position_;
    }

    // Gives '\0' at the end, so callers can compare without checking bounds; no test below accepts
    // '\0'.
    char peek() const { return position_ < text_.size() ? text_[position_] : '\0'; }

    void expect(char c)
    {
        skipBlanks();
        if (peek() != c)
            fail(std::string("expected '") + c + "'");
        ++position_;
    }

    Json readValue(int depth)
    {
        // Bounds the recursion, so deeply nested input fails with a message instead of exhausting
        // the stack.
        if (depth > MaxDepth)
            fail("nested too deeply");
        skipBlanks();
        if (position_ >= text_.size())
            fail("the text ends where a value should be");
        const char c = text_[position_];
        Json value;
        if (c == '{') {
            ++position_;
            value.type = Json::Type::Object;
            value.object = std::make_shared<JsonObject>();
            // Names seen, hashed: a file of many names is read in linear time.
            std::unordered_set<std::string> names;
            skipBlanks();
            if (peek() == '}') {
                ++position_;
                return value;
            }
            for (;;) {
                skipBlanks();
                if (peek() != '"')
                    fail("expected a name in double quotes");
                std::string name = readString();
                // A name given twice in one object is an error, not a silent overwrite.
                if (!names.insert(name).second)
                    fail("\"" + name + "\" is given twice");
                expect(':');
                value.object->emplace_back(std::move(name), readValue(depth + 1));
                skipBlanks();
                if (peek() == ',') {
                    ++position_;
                    continue;
                }
                expect('}');
                return value;
            }
        }
        if (c == '[') {
            ++position_;
            value.type = Json::Type::Array;
            value.array = std::make_shared<JsonArray>();
            skipBlanks();
            if (peek() == ']') {
                ++position_;
                return value;
            }
            for (;;) {
                value.array->push_back(readValue(depth + 1));
                skipBlanks();
                if (peek() == ',') {
                    ++position_;
                    continue;
                }
                expect(']');
                return value;
            }
        }
        if (c == '"') {
            value.type = Json::Type::String;
            value.text = readString();
            return value;
        }
        if (c == '-' || (c >= '0' && c <= '9'))
            return readNumber();
        // Words are matched as prefixes; whatever follows, as in "trueX", is rejected by the
        // caller's next expect or by document.
        for (const auto& [word, type, truth] : {std::tuple{"true", Json::Type::Bool, true},
                                                std::tuple{"false", Json::Type::Bool, false},
                                                std::tuple{"null", Json::Type::Null, false}}) {
            if (text_.substr(position_).starts_with(word)) {
                position_ += std::string_view(word).size();
                value.type = type;
                value.boolean = truth;
                return value;
            }
        }
        fail("not a JSON value");
    }

    // Follows JSON's grammar: an optional minus, no leading zeros ("01" fails), and digits
    // required after a point or an exponent mark. integral stays true only without them, so "1.0"
    // and "1e2" are not whole numbers later.
    Json readNumber()
    {
        const std::size_t start = position_;
        const auto digits = [this] {
            const std::size_t from = position_;
            while (position_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[position_])))
                ++position_;
            return position_ - from;
        };
        Json value;
        value.type = Json::Type::Number;
        value.integral = true;
        if (peek() == '-')
            ++position_;
        const std::size_t intStart = position_;
        const std::size_t intDigits = digits();
        if (intDigits == 0 || (intDigits > 1 && text_[intStart] == '0'))
            fail("not a JSON number");
        if (peek() == '.') {
            ++position_;
            value.integral = false;
            if (digits() == 0)
                fail("not a JSON number");
        }
        if (peek() == 'e' || peek() == 'E') {
            ++position_;
            value.integral = false;
            if (peek() == '+' || peek() == '-')
                ++position_;
            if (digits() == 0)
                fail("not a JSON number");
        }
        // strtod only sees text already checked to be a JSON number.
        value.number = std::strtod(std::string(text_.substr(start, position_ - start)).c_str(), nullptr);
        return value;
    }

    unsigned hex4()
    {
        const HexRead<std::uint16_t> read = readHexWord(text_, position_);
        if (!read.ok())
            fail("\\u needs four hex digits");
        position_ += 4;
        return read.value;
    }

    static void appendUtf8(std::string& out, unsigned code)
    {
        // Standard UTF-8 by range of code point: 0xE9 becomes the two bytes C3 A9.
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }

    std::string readString()
    {
        ++position_; // the opening quote
        std::string out;
        for (;;) {
            if (position_ >= text_.size())
                fail("a string is not closed");
            const char c = text_[position_];
            if (c == '"') {
                ++position_;
                return out;
            }
            // Raw control characters below 0x20 must be escaped in JSON.
            if (static_cast<unsigned char>(c) < 0x20)
                fail("a control character inside a string");
            if (c != '\\') {
                out += c;
                ++position_;
                continue;
            }
            ++position_;
            const char escape = peek();
            ++position_;
            switch (escape) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '/': out += '/'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                unsigned code = hex4();
                if (code >= 0xD800 && code < 0xDC00) {
                    if (!text_.substr(position_).starts_with("\\u"))
                        fail("a lone UTF-16 surrogate");
                    position_ += 2;
                    const unsigned low = hex4();
                    if (low < 0xDC00 || low >= 0xE000)
                        fail("a lone UTF-16 surrogate");
                    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                } else if (code >= 0xDC00 && code < 0xE000) {
                    fail("a lone UTF-16 surrogate");
                }
                appendUtf8(out, code);
                break;
            }
            default:
                // Steps back so that the reported column is that of the escape letter; an escape
                // at the text's end lands here too, since peek gives '\0'.
                --position_;
                fail("an unknown escape in a string");
            }
        }
    }

    std::string_view text_;
    std::size_t position_ = 0;
};

// ---- Writing -------------------------------------------------------------------

std::string jsonString(std::string_view text)
{
    std::string out = "\"";
    for (const char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                out += "\\u" + hexWordDigits(static_cast<unsigned char>(c));
            } else {
                out += c;
            }
        }
    }
    return out + "\"";
}

// One table serves both directions: kindName for writing, the find_if in decode for reading.
constexpr std::array<std::pair<MarkKind, std::string_view>, 5> KindNames{{
    {MarkKind::Code, "code"},
    {MarkKind::Bytes, "bytes"},
    {MarkKind::Words, "words"},
    {MarkKind::Text, "text"},
    {MarkKind::Fill, "fill"},
}};

std::string_view kindName(MarkKind kind)
{
    for (const auto& [each, name] : KindNames)
        if (each == kind)
            return name;
    return "bytes";
}

std::string hex8(std::uint32_t value)
{
    // The high sixteen bits, then the low sixteen, as eight hex digits.
    return hexWordDigits(static_cast<std::uint16_t>(value >> 16)) + hexWordDigits(static_cast<std::uint16_t>(value));
}

// ---- Reading the marks out of the JSON ------------------------------------------

class MarksDecoder {
public:
    // size_ is the program's byte count, against which every offset is checked.
    explicit MarksDecoder(std::uint32_t size) : size_(size) {}

    static const Json* field(const Json& object, std::string_view name)
    {
        // Linear search returning the first match; the reader has already refused duplicate names.
        for (const auto& [key, value] : *object.object)
            if (key == name)
                return &value;
        return nullptr;
    }

    [[noreturn]] static void fail(const std::string& problem) { throw JsonError(problem); }

    static const Json& required(const Json& object, std::string_view name, Json::Type type, const std::string& where)
    {
        const Json* value = field(object, name);
        if (!value)
            fail(where + " has no \"" + std::string(name) + "\"");
        if (value->type != type)
            fail(where + ": \"" + std::string(name) + "\" is not " + typeName(type));
        return *value;
    }

    static std::string typeName(Json::Type type)
    {
        switch (type) {
        case Json::Type::Number: return "a whole number";
        case Json::Type::String: return "a string";
        case Json::Type::Array: return "a list";
        case Json::Type::Object: return "an object";
        default: return "a value of the right kind";
        }
    }

    static std::uint32_t whole(const Json& object, std::string_view name, const std::string& where)
    {
        const Json& value = required(object, name, Json::Type::Number, where);
        // Whole means written without fraction or exponent and within 0 to 0xFFFFFFFF, so 3.0 is
        // refused.
        if (!value.integral || value.number < 0 || value.number > 0xFFFFFFFF)
            fail(where + ": \"" + std::string(name) + "\" is not a whole number from 0 on");
        return static_cast<std::uint32_t>(value.number);
    }

    // The entries of a list field, each an object; the field may be left out.
    static std::vector<const Json*> entries(const Json& top, std::string_view name)
    {
        std::vector<const Json*> out;
        const Json* list = field(top, name);
        // A missing list is the same as an empty one; a present one must be a list of objects.
        if (!list)
            return out;
        if (list->type != Json::Type::Array)
            fail("\"" + std::string(name) + "\" is not a list");
        for (const Json& entry : *list->array) {
            if (entry.type != Json::Type::Object)
                fail("an entry of \"" + std::string(name) + "\" is not an object");
            out.push_back(&entry);
        }
        return out;
    }

    static std::string at(std::string_view list, std::size_t index)
    {
        // Entries are numbered from 1 in messages: index 0 gives "marks entry 1".
        return std::string(list) + " entry " + std::to_string(index + 1);
    }

    Marks decode(const Json& top) const
    {
        Marks marks;
        const auto regions = entries(top, "marks");
        // Marks must have a known kind, a non-zero length, end within the program, and come in
        // order without overlapping the one before.
        for (std::size_t i = 0; i < regions.size(); ++i) {
            const std::string where = at("marks", i);
            Mark mark;
            mark.offset = whole(*regions[i], "offset", where);
            mark.length = whole(*regions[i], "length", where);
            const std::string& kind = required(*regions[i], "kind", Json::Type::String, where).text;
            const auto named = std::find_if(KindNames.begin(), KindNames.end(),
                                            [&](const auto& entry) { return entry.second == kind; });
            if (named == KindNames.end())
                fail(where + ": \"" + kind + "\" is not a kind of mark (code, bytes, words, text, fill)");
            mark.kind = named->first;
            if (mark.length == 0)
                fail(where + " has length 0");
            // Summed in 64 bits, so a huge offset plus length cannot wrap below size_ and pass.
            if (std::uint64_t{mark.offset} + mark.length > size_)
                fail(where + " runs past the program's end (byte " + std::to_string(size_) + ")");
            if (!marks.marks.empty() && mark.offset < marks.marks.back().offset + marks.marks.back().length)
                fail(where + " overlaps the one before it or is out of order");
            marks.marks.push_back(mark);
        }
        const auto labels = entries(top, "labels");
        std::unordered_set<std::string> names;
        for (std::size_t i = 0; i < labels.size(); ++i) {
            const std::string where = at("labels", i);
            const std::uint32_t offset = whole(*labels[i], "offset", where);
            const std::string& name = required(*labels[i], "name", Json::Type::String, where).text;
            // A label may stand at offset size_, after the last byte; names are unique across the
            // file and each offset has at most one.
            if (offset > size_)
                fail(where + " is past the program's end");
            if (!isLabelName(name))
                fail(where + ": \"" + name + "\" cannot be a label (a letter or _, then letters, digits or _)");
            if (!names.insert(name).second)
                fail(where + ": \"" + name + "\" names two places");
            if (!marks.labels.emplace(offset, name).second)
                fail(where + ": a second name for offset " + std::to_string(offset));
        }
        const auto comments = entries(top, "comments");
        for (std::size_t i = 0; i < comments.size(); ++i) {
            const std::string where = at("comments", i);
            const std::uint32_t offset = whole(*comments[i], "offset", where);
            const std::string& text = required(*comments[i], "text", Json::Type::String, where).text;
            if (offset > size_)
                fail(where + " is past the program's end");
            if (text.find_first_of("\r\n") != std::string::npos)
                fail(where + " holds a line break");
            // At most one comment per offset, on a single line.
            if (!marks.comments.emplace(offset, text).second)
                fail(where + ": a second comment for offset " + std::to_string(offset));
        }
        if (const Json* breakpoints = field(top, "breakpoints")) {
            if (breakpoints->type != Json::Type::Array)
                fail("\"breakpoints\" is not a list");
            for (const Json& entry : *breakpoints->array) {
                // Breakpoints are bare numbers, each the offset of an existing byte (below size_),
                // strictly increasing.
                if (entry.type != Json::Type::Number || !entry.integral || entry.number < 0 || entry.number >= size_)
                    fail("a breakpoint is not the offset of a byte of the program");
                const auto offset = static_cast<std::uint32_t>(entry.number);
                if (!marks.breakpoints.empty() && offset <= marks.breakpoints.back())
                    fail("the breakpoints are not in order or one is there twice");
                marks.breakpoints.push_back(offset);
            }
        }
        const auto lines = entries(top, "lines");
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const std::string where = at("lines", i);
            const std::uint32_t offset = whole(*lines[i], "offset", where);
            const std::string& text = required(*lines[i], "text", Json::Type::String, where).text;
            if (offset > size_)
                fail(where + " is past the program's end");
            if (text.find_first_of("\r\n") != std::string::npos)
                fail(where + " holds a line break");
            // Several typed lines may share an offset; they are kept in the file's order.
            marks.typedLines[offset].push_back(text);
        }
        if (const Json* head = field(top, "head")) {
            if (head->type != Json::Type::Array)
                fail("\"head\" is not a list");
            for (const Json& line : *head->array) {
                if (line.type != Json::Type::String || line.text.find_first_of("\r\n") != std::string::npos)
                    fail("an entry of \"head\" is not one line of text");
                marks.headLines.push_back(line.text);
            }
        }
        return marks;
    }

private:
    std::uint32_t size_;
};

} // namespace

std::filesystem::path marksFilePath(const std::filesystem::path& programFile)
{
    std::filesystem::path path = programFile;
    // Appends the suffix to the full file name rather than replacing its extension.
    path += std::string(MarksFileSuffix);
    return path;
}

std::uint32_t crc32(std::span<const std::uint8_t> bytes)
{
    // The table for the reflected CRC-32 polynomial 0xEDB88320 is built once, on the first call.
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> entries{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            entries[n] = c;
        }
        return entries;
    }();
    // Starts from all ones and inverts at the end, as the standard CRC-32 does.
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const std::uint8_t byte : bytes)
        crc = table[(crc ^ byte) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

std::uint32_t programCrc32(std::string_view programDigits)
{
    // Pairs of hex digits become bytes; a last unpaired digit is left out.
    std::vector<std::uint8_t> bytes(programDigits.size() / 2);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = readHexByte(programDigits, 2 * i).value;
    return crc32(bytes);
}

MarksRecord marksRecord(std::string_view programDigits, const Marks& marks, std::string variable,
                        std::string unassembled)
{
    MarksRecord record;
    record.variable = std::move(variable);
    record.size = static_cast<std::uint32_t>(programDigits.size() / 2);
    record.crc = programCrc32(programDigits);
    // Only the digits of whole bytes are kept, in upper case.
    record.digits.reserve(std::size_t{record.size} * 2);
    for (std::size_t i = 0; i < std::size_t{record.size} * 2; ++i)
        record.digits += static_cast<char>(std::toupper(static_cast<unsigned char>(programDigits[i])));
    record.unassembled = std::move(unassembled);
    const std::uint32_t size = record.size;
    // Marks starting at or past the end are dropped and the rest clipped: offset 10, length 20 in
    // a 25-byte program becomes length 15.
    for (const Mark& mark : marks.marks) {
        if (mark.offset >= size || mark.length == 0)
            continue;
        record.marks.marks.push_back(
            {mark.offset, static_cast<std::uint32_t>(std::min<std::uint64_t>(mark.length, size - mark.offset)), mark.kind});
    }
    // Labels, comments and typed lines may stand at size, after the last byte; breakpoints must be
    // below it.
    for (const auto& [offset, name] : marks.labels)
        if (offset <= size)
            record.marks.labels.emplace(offset, name);
    for (const auto& [offset, text] : marks.comments)
        if (offset <= size)
            record.marks.comments.emplace(offset, text);
    for (const auto& [offset, lines] : marks.typedLines)
        if (offset <= size && !lines.empty())
            record.marks.typedLines.emplace(offset, lines);
    record.marks.headLines = marks.headLines;
    for (const std::uint32_t offset : marks.breakpoints)
        if (offset < size)
            record.marks.breakpoints.push_back(offset);
    return record;
}

bool MarksRecord::fits(std::string_view programDigits) const
{
    // Both the size and the CRC must match; the size test alone tells a wrong-length program apart
    // in the message readMarksText writes.
    return programDigits.size() / 2 == size && programCrc32(programDigits) == crc;
}

namespace {

// Writes one record as indented JSON text. Variable, unassembled, reason and the lists of typed
// lines, head lines and breakpoints are written only when not empty; program, marks, labels and
// comments always are. A comma goes before each field after the first, so the last field has none.
void writeRecord(std::string& out, const MarksRecord& record, const std::string& indent)
{
    const std::string in = indent + "  ";
    out += indent + "{\n";
    if (!record.variable.empty())
        out += in + "\"variable\": " + jsonString(record.variable) + ",\n";
    out += in + "\"program\": {\"size\": " + std::to_string(record.size) + ", \"crc32\": \"" + hex8(record.crc) + "\"";
    if (!record.digits.empty())
        out += ", \"bytes\": \"" + record.digits + "\"";
    out += "},\n";
    const auto list = [&](const char* name, const std::vector<std::string>& items) {
        out += in + "\"" + name + "\": [";
        for (std::size_t i = 0; i < items.size(); ++i)
            out += (i ? ",\n" : "\n") + in + "  " + items[i];
        // An empty list is written "[]"; otherwise each item stands on its own line and the
        // closing bracket on one more.
        out += items.empty() ? "]" : "\n" + in + "]";
    };
    std::vector<std::string> items;
    for (const Mark& mark : record.marks.marks)
        items.push_back("{\"offset\": " + std::to_string(mark.offset) + ", \"length\": " + std::to_string(mark.length) +
                        ", \"kind\": \"" + std::string(kindName(mark.kind)) + "\"}");
    list("marks", items);
    items.clear();
    for (const auto& [offset, name] : record.marks.labels)
        items.push_back("{\"offset\": " + std::to_string(offset) + ", \"name\": " + jsonString(name) + "}");
    out += ",\n";
    list("labels", items);
    items.clear();
    for (const auto& [offset, text] : record.marks.comments)
        items.push_back("{\"offset\": " + std::to_string(offset) + ", \"text\": " + jsonString(text) + "}");
    out += ",\n";
    list("comments", items);
    if (!record.marks.typedLines.empty()) {
        items.clear();
        for (const auto& [offset, lines] : record.marks.typedLines)
            for (const std::string& text : lines)
                items.push_back("{\"offset\": " + std::to_string(offset) + ", \"text\": " + jsonString(text) + "}");
        out += ",\n";
        list("lines", items);
    }
    if (!record.marks.headLines.empty()) {
        items.clear();
        for (const std::string& text : record.marks.headLines)
            items.push_back(jsonString(text));
        out += ",\n";
        list("head", items);
    }
    if (!record.marks.breakpoints.empty()) {
        std::string offsets;
        for (const std::uint32_t offset : record.marks.breakpoints)
            offsets += (offsets.empty() ? "" : ", ") + std::to_string(offset);
        out += ",\n" + in + "\"breakpoints\": [" + offsets + "]";
    }
    if (!record.unassembled.empty())
        out += ",\n" + in + "\"unassembled\": " + jsonString(record.unassembled);
    if (!record.reason.empty())
        out += ",\n" + in + "\"reason\": " + jsonString(record.reason);
    out += "\n" + indent + "}";
}

MarksRecord readRecord(const Json& object, const std::string& where)
{
    MarksRecord record;
    if (const Json* variable = MarksDecoder::field(object, "variable")) {
        if (variable->type != Json::Type::String)
            throw JsonError(where + ": \"variable\" is not a string");
        record.variable = variable->text;
    }
    const Json& program = MarksDecoder::required(object, "program", Json::Type::Object, where);
    record.size = MarksDecoder::whole(program, "size", where + ", \"program\"");
    const std::string& crcText =
        MarksDecoder::required(program, "crc32", Json::Type::String, where + ", \"program\"").text;
    // Exactly eight hex digits are required, so stoul cannot meet a sign, a prefix or a value too
    // large.
    if (crcText.size() != 8 || !std::all_of(crcText.begin(), crcText.end(),
                                            [](char c) { return isHexDigit(c); }))
        throw JsonError(where + ", \"program\": \"crc32\" is not eight hex digits");
    record.crc = static_cast<std::uint32_t>(std::stoul(crcText, nullptr, 16));
    if (const Json* bytes = MarksDecoder::field(program, "bytes")) {
        // Stored bytes must be exactly twice size digits of hex and must give the record's own
        // CRC, so a hand-edited record cannot claim bytes it was not made for.
        if (bytes->type != Json::Type::String || bytes->text.size() != std::size_t{record.size} * 2 ||
            !std::all_of(bytes->text.begin(), bytes->text.end(),
                         [](char c) { return isHexDigit(c); }))
            throw JsonError(where + ", \"program\": \"bytes\" is not the program's " + std::to_string(record.size) +
                            " bytes in hex digits");
        if (programCrc32(bytes->text) != record.crc)
            throw JsonError(where + ", \"program\": \"bytes\" do not have the CRC-32 given");
        record.digits = bytes->text;
        for (char& c : record.digits)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    // The marks are checked against the record's own size, not the size of the program being
    // opened.
    record.marks = MarksDecoder(record.size).decode(object);
    for (const auto& [name, target] : {std::pair{"unassembled", &record.unassembled}, std::pair{"reason", &record.reason}}) {
        if (const Json* text = MarksDecoder::field(object, name)) {
            if (text->type != Json::Type::String)
                throw JsonError(where + ": \"" + name + "\" is not a string");
            *target = text->text;
        }
    }
    return record;
}

std::vector<MarksRecord> readRecords(const Json& top, std::string_view name)
{
    std::vector<MarksRecord> records;
    const auto list = MarksDecoder::entries(top, name);
    std::unordered_set<std::string> variables;
    for (std::size_t i = 0; i < list.size(); ++i) {
        records.push_back(readRecord(*list[i], MarksDecoder::at(name, i)));
        // Under "programs" each variable name, the empty one included, may have only one record;
        // "kept-aside" may hold several per name.
        if (name == "programs" && !variables.insert(records.back().variable).second)
            throw JsonError(MarksDecoder::at(name, i) + ": a second record for the program \"" +
                            records.back().variable + "\"");
    }
    return records;
}

std::string sizeAndCrc(const MarksRecord& record)
{
    return std::to_string(record.size) + " bytes, CRC-32 " + hex8(record.crc);
}

// Where a correction made at offset of the program `before` stands in
// `after`: the same offset when the bytes there are unchanged, else the one
// place that holds the same bytes; none when there is no such place.
std::optional<std::uint32_t> placeInProgram(std::string_view before, std::string_view after, std::uint32_t offset)
{
    // Positions are in hex digits, two per byte: up to four bytes of before at the offset must be
    // found in after. Near the end fewer bytes are compared, since substr clips.
    constexpr std::size_t Context = 4; // bytes that must agree
    const std::size_t from = std::size_t{offset} * 2;
    if (from > before.size())
        return std::nullopt;
    const std::string_view wanted = before.substr(from, Context * 2);
    // A place at the very end has no bytes to compare, and keeps its offset only when after has
    // the same length.
    if (wanted.empty())
        return offset * 2 == after.size() ? std::optional(offset) : std::nullopt;
    if (after.size() >= from + wanted.size() && after.substr(from, wanted.size()) == wanted)
        return offset;
    std::optional<std::uint32_t> found;
    for (std::size_t at = after.find(wanted); at != std::string_view::npos; at = after.find(wanted, at + 1)) {
        // A match at an odd digit index straddles two bytes and is not a place.
        if (at % 2 != 0)
            continue;
        if (found)
            return std::nullopt; // two places: neither is sure
        found = static_cast<std::uint32_t>(at / 2);
    }
    return found;
}

} // namespace

std::string marksFileText(const MarksFileContents& contents)
{
    // Always written as format 2: the records in the order given, then kept-aside records only
    // when there are any.
    std::string out = "{\n  \"quorvel-marks\": 2,\n  \"programs\": [";
    for (std::size_t i = 0; i < contents.records.size(); ++i) {
        out += i ? ",\n" : "\n";
        writeRecord(out, contents.records[i], "    ");
    }
    out += contents.records.empty() ? "]" : "\n  ]";
    if (!contents.keptAside.empty()) {
        out += ",\n  \"kept-aside\": [";
        for (std::size_t i = 0; i < contents.keptAside.size(); ++i) {
            out += i ? ",\n" : "\n";
            writeRecord(out, contents.keptAside[i], "    ");
        }
        out += "\n  ]";
    }
    return out + "\n}\n";
}

std::string marksFileText(std::string_view programDigits, const Marks& marks)
{
    // A file for one program with no variable name.
    return marksFileText(MarksFileContents{{marksRecord(programDigits, marks)}, {}});
}

bool parseMarksText(std::string_view text, MarksFileContents& contents, std::string& problem)
{
    try {
        // Read into a local first, so contents is changed only when the whole text is accepted.
        const Json top = JsonReader(text).document();
        if (top.type != Json::Type::Object)
            throw JsonError("not a marks file: the text is not a JSON object");
        const Json* format = MarksDecoder::field(top, "quorvel-marks");
        if (!format || format->type != Json::Type::Number)
            throw JsonError("not a marks file: it has no \"quorvel-marks\" number");
        if (!format->integral || (format->number != 1 && format->number != 2))
            throw JsonError("is a marks file of another version than 1 or 2");
        MarksFileContents read;
        // A version 1 file is one record at the top level; version 2 lists records under
        // "programs" and "kept-aside".
        if (format->number == 1) {
            read.records.push_back(readRecord(top, "the file"));
        } else {
            read.records = readRecords(top, "programs");
            read.keptAside = readRecords(top, "kept-aside");
        }
        contents = std::move(read);
        return true;
    } catch (const JsonError& error) {
        problem = error.what();
        return false;
    }
}

const MarksRecord* recordFor(const MarksFileContents& contents, std::string_view variable)
{
    const MarksRecord* unnamed = nullptr;
    // An exact name wins at once; otherwise the last record with no name is kept as the fallback.
    for (const MarksRecord& record : contents.records) {
        if (record.variable == variable)
            return &record;
        if (record.variable.empty())
            unnamed = &record;
    }
    // A reader that does not know the program's name (--marks on hex text)
    // takes a file's only record.
    if (!unnamed && variable.empty() && contents.records.size() == 1)
        return &contents.records.front();
    return unnamed;
}

MarksRead readMarksText(std::string_view text, std::string_view programDigits, std::string_view variable)
{
    MarksRead read;
    // Refused stays the status in every case below except Absent and Loaded, including a record
    // made for other bytes.
    read.status = MarksRead::Status::Refused;
    MarksFileContents contents;
    if (!parseMarksText(text, contents, read.problem))
        return read;
    const MarksRecord* record = recordFor(contents, variable);
    if (!record) {
        read.status = MarksRead::Status::Absent;
        return read;
    }
    const auto size = static_cast<std::uint32_t>(programDigits.size() / 2);
    if (record->fits(programDigits)) {
        read.status = MarksRead::Status::Loaded;
        read.marks = record->marks;
        read.unassembled = record->unassembled;
        return read;
    }
    // The message names the size when it differs and the two CRCs otherwise; the whole record is
    // returned as stale so nothing is lost.
    read.problem = record->size != size
                       ? "was made for a program of " + std::to_string(record->size) + " bytes, and this one has " +
                             std::to_string(size)
                       : "was made for other bytes (CRC-32 " + hex8(record->crc) + ", this program's is " +
                             hex8(programCrc32(programDigits)) + ")";
    read.stale = *record;
    // Only a record that stored its bytes can have its labels and comments placed in the new
    // program.
    if (!record->digits.empty()) {
        for (const auto& [offset, name] : record->marks.labels)
            if (const auto at = placeInProgram(record->digits, programDigits, offset))
                read.stillFitting.labels.emplace(*at, name);
        for (const auto& [offset, comment] : record->marks.comments)
            if (const auto at = placeInProgram(record->digits, programDigits, offset))
                read.stillFitting.comments.emplace(*at, comment);
    }
    return read;
}

MarksRead readMarksFile(const std::filesystem::path& path, std::string_view programDigits, std::string_view variable)
{
    const FileRead file = readRegularFile(path.string(), MarksFileLimit);
    // A missing file returns a default MarksRead; any other read failure is refused with the
    // reader's message.
    if (file.outcome == FileRead::Outcome::Missing)
        return {};
    if (!file.ok()) {
        MarksRead refused;
        refused.status = MarksRead::Status::Refused;
        refused.problem = "cannot be read: " + readProblem(file, MarksFileLimit, "marks file");
        return refused;
    }
    return readMarksText(file.bytes, programDigits, variable);
}

MarksUpdate updateMarksText(const std::optional<std::string>& existing, const MarksRecord& record,
                            const std::optional<MarksRecord>& previous)
{
    MarksUpdate update;
    MarksFileContents contents;
    std::string problem;
    // An existing file that cannot be parsed is started over as empty, and the caller is told so
    // through unreadable.
    if (existing && !parseMarksText(*existing, contents, problem)) {
        update.unreadable = true;
        contents = {};
    }
    const MarksRecord* old = recordFor(contents, record.variable);
    // The program's old record is set aside unless it equals previous, the record the caller read,
    // so marks changed on disk or made for other bytes are kept in the file.
    if (old && !(previous && *old == *previous)) {
        MarksRecord aside = *old;
        // A reason already given is kept, so a record set aside twice keeps its first reason.
        if (aside.reason.empty())
            aside.reason = "made for " + sizeAndCrc(aside) + "; set aside when the program was saved with other marks";
        update.keptAside = "The marks made for " + sizeAndCrc(aside) + (aside.variable.empty() ? "" : " of " + aside.variable) +
                           " are kept aside in the file.";
        contents.keptAside.push_back(std::move(aside));
    }
    if (old) {
        // Removed by index; old points into contents.records, which has not changed since
        // recordFor.
        const std::ptrdiff_t index = old - contents.records.data();
        contents.records.erase(contents.records.begin() + index);
    }
    const bool nothingToKeep = record.marks.empty() && record.unassembled.empty();
    // An empty record is written when a file exists, replacing the program's old one, but does not
    // create a new file on its own.
    if (!(nothingToKeep && !existing))
        contents.records.push_back(record);
    // Records are sorted by variable name, so the same set of records always gives the same text
    // and unchanged can compare it.
    std::sort(contents.records.begin(), contents.records.end(),
              [](const MarksRecord& a, const MarksRecord& b) { return a.variable < b.variable; });
    update.text = marksFileText(contents);
    // With no file before, nothing changes only when there was nothing to keep.
    update.unchanged = existing ? *existing == update.text : nothingToKeep;
    return update;
}

bool isLabelName(std::string_view name)
{
    // One to 64 characters: a letter or underscore, then letters, digits or underscores.
    if (name.empty() || name.size() > 64)
        return false;
    if (!(std::isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_'))
        return false;
    if (!std::all_of(name.begin(), name.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }))
        return false;
    // Registers and conditions read as operands, not as names.
    static constexpr std::string_view Reserved[] = {"a",  "b",  "c",  "d",  "e",   "h",   "l",   "i",   "r",
                                                    "f",  "af", "bc", "de", "hl",  "sp",  "ix",  "iy",  "ixh",
                                                    "ixl", "iyh", "iyl", "nz", "z", "nc", "po", "pe", "p", "m"};
    std::string lower(name);
    // Compared in lower case, so "HL" and "Nz" are refused while "hl1" is a valid name.
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return std::find(std::begin(Reserved), std::end(Reserved), lower) == std::end(Reserved);
}

} // namespace quorvel
