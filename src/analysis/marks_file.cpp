#include "analysis/marks_file.h"

#include "core/file_read.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace quorvel {

namespace {

// ---- A small strict JSON reader ---------------------------------------------

struct Json;
using JsonObject = std::vector<std::pair<std::string, Json>>;
using JsonArray = std::vector<Json>;

struct Json {
    enum class Type { Null, Bool, Number, String, Array, Object } type = Type::Null;
    bool boolean = false;
    double number = 0;
    bool integral = false; // written without fraction or exponent
    std::string text;
    std::shared_ptr<JsonArray> array;
    std::shared_ptr<JsonObject> object;
};

struct JsonError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class JsonReader {
public:
    explicit JsonReader(std::string_view text) : text_(text) {}

    Json document()
    {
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
                for (const auto& [seen, unused] : *value.object)
                    if (seen == name)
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
        value.number = std::strtod(std::string(text_.substr(start, position_ - start)).c_str(), nullptr);
        return value;
    }

    unsigned hex4()
    {
        if (position_ + 4 > text_.size())
            fail("\\u needs four hex digits");
        unsigned value = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = text_[position_++];
            if (!std::isxdigit(static_cast<unsigned char>(c)))
                fail("\\u needs four hex digits");
            value = value * 16 + static_cast<unsigned>(std::isdigit(static_cast<unsigned char>(c))
                                                           ? c - '0'
                                                           : std::tolower(static_cast<unsigned char>(c)) - 'a' + 10);
        }
        return value;
    }

    static void appendUtf8(std::string& out, unsigned code)
    {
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
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04X", static_cast<unsigned>(c));
                out += escaped;
            } else {
                out += c;
            }
        }
    }
    return out + "\"";
}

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
    char text[12];
    std::snprintf(text, sizeof text, "%08X", value);
    return text;
}

unsigned hexValue(char c)
{
    return std::isdigit(static_cast<unsigned char>(c)) ? static_cast<unsigned>(c - '0')
                                                        : static_cast<unsigned>(std::toupper(static_cast<unsigned char>(c)) - 'A' + 10);
}

// ---- Reading the marks out of the JSON ------------------------------------------

class MarksDecoder {
public:
    explicit MarksDecoder(std::uint32_t size) : size_(size) {}

    static const Json* field(const Json& object, std::string_view name)
    {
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
        if (!value.integral || value.number < 0 || value.number > 0xFFFFFFFF)
            fail(where + ": \"" + std::string(name) + "\" is not a whole number from 0 on");
        return static_cast<std::uint32_t>(value.number);
    }

    // The entries of a list field, each an object; the field may be left out.
    static std::vector<const Json*> entries(const Json& top, std::string_view name)
    {
        std::vector<const Json*> out;
        const Json* list = field(top, name);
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
        return std::string(list) + " entry " + std::to_string(index + 1);
    }

    Marks decode(const Json& top) const
    {
        Marks marks;
        const auto regions = entries(top, "marks");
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
            if (std::uint64_t{mark.offset} + mark.length > size_)
                fail(where + " runs past the program's end (byte " + std::to_string(size_) + ")");
            if (!marks.marks.empty() && mark.offset < marks.marks.back().offset + marks.marks.back().length)
                fail(where + " overlaps the one before it or is out of order");
            marks.marks.push_back(mark);
        }
        const auto labels = entries(top, "labels");
        for (std::size_t i = 0; i < labels.size(); ++i) {
            const std::string where = at("labels", i);
            const std::uint32_t offset = whole(*labels[i], "offset", where);
            const std::string& name = required(*labels[i], "name", Json::Type::String, where).text;
            if (offset > size_)
                fail(where + " is past the program's end");
            if (!isLabelName(name))
                fail(where + ": \"" + name + "\" cannot be a label (a letter or _, then letters, digits or _)");
            for (const auto& [other, otherName] : marks.labels)
                if (otherName == name)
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
            if (!marks.comments.emplace(offset, text).second)
                fail(where + ": a second comment for offset " + std::to_string(offset));
        }
        if (const Json* breakpoints = field(top, "breakpoints")) {
            if (breakpoints->type != Json::Type::Array)
                fail("\"breakpoints\" is not a list");
            for (const Json& entry : *breakpoints->array) {
                if (entry.type != Json::Type::Number || !entry.integral || entry.number < 0 || entry.number >= size_)
                    fail("a breakpoint is not the offset of a byte of the program");
                const auto offset = static_cast<std::uint32_t>(entry.number);
                if (!marks.breakpoints.empty() && offset <= marks.breakpoints.back())
                    fail("the breakpoints are not in order or one is there twice");
                marks.breakpoints.push_back(offset);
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
    path += std::string(MarksFileSuffix);
    return path;
}

std::uint32_t crc32(std::span<const std::uint8_t> bytes)
{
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
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const std::uint8_t byte : bytes)
        crc = table[(crc ^ byte) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

std::uint32_t programCrc32(std::string_view programDigits)
{
    std::vector<std::uint8_t> bytes(programDigits.size() / 2);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(hexValue(programDigits[2 * i]) * 16 + hexValue(programDigits[2 * i + 1]));
    return crc32(bytes);
}

std::string marksFileText(std::string_view programDigits, const Marks& marks)
{
    const auto size = static_cast<std::uint32_t>(programDigits.size() / 2);
    std::string out = "{\n  \"quorvel-marks\": 1,\n  \"program\": {\"size\": " + std::to_string(size) +
                      ", \"crc32\": \"" + hex8(programCrc32(programDigits)) + "\"},\n";
    const auto list = [&out](const char* name, const std::vector<std::string>& items, bool last) {
        out += std::string("  \"") + name + "\": [";
        for (std::size_t i = 0; i < items.size(); ++i)
            out += (i ? ",\n    " : "\n    ") + items[i];
        out += items.empty() ? "]" : "\n  ]";
        out += last ? "\n" : ",\n";
    };
    std::vector<std::string> items;
    for (const Mark& mark : marks.marks) {
        if (mark.offset >= size || mark.length == 0)
            continue;
        const std::uint32_t length = std::min<std::uint64_t>(mark.length, size - mark.offset);
        items.push_back("{\"offset\": " + std::to_string(mark.offset) + ", \"length\": " + std::to_string(length) +
                        ", \"kind\": \"" + std::string(kindName(mark.kind)) + "\"}");
    }
    list("marks", items, false);
    items.clear();
    for (const auto& [offset, name] : marks.labels)
        if (offset <= size)
            items.push_back("{\"offset\": " + std::to_string(offset) + ", \"name\": " + jsonString(name) + "}");
    list("labels", items, false);
    items.clear();
    for (const auto& [offset, text] : marks.comments)
        if (offset <= size)
            items.push_back("{\"offset\": " + std::to_string(offset) + ", \"text\": " + jsonString(text) + "}");
    list("comments", items, marks.breakpoints.empty());
    if (!marks.breakpoints.empty()) {
        std::string offsets;
        for (const std::uint32_t offset : marks.breakpoints)
            if (offset < size)
                offsets += (offsets.empty() ? "" : ", ") + std::to_string(offset);
        out += "  \"breakpoints\": [" + offsets + "]\n";
    }
    return out + "}\n";
}

MarksRead readMarksText(std::string_view text, std::string_view programDigits)
{
    MarksRead read;
    read.status = MarksRead::Status::Refused;
    const auto size = static_cast<std::uint32_t>(programDigits.size() / 2);
    try {
        const Json top = JsonReader(text).document();
        if (top.type != Json::Type::Object)
            throw JsonError("not a marks file: the text is not a JSON object");
        const Json* format = MarksDecoder::field(top, "quorvel-marks");
        if (!format || format->type != Json::Type::Number)
            throw JsonError("not a marks file: it has no \"quorvel-marks\" number");
        if (!format->integral || format->number != 1)
            throw JsonError("is a marks file of another version than 1");
        const Json& program = MarksDecoder::required(top, "program", Json::Type::Object, "the file");
        const std::uint32_t fileSize = MarksDecoder::whole(program, "size", "\"program\"");
        const std::string& crcText = MarksDecoder::required(program, "crc32", Json::Type::String, "\"program\"").text;
        if (crcText.size() != 8 || !std::all_of(crcText.begin(), crcText.end(),
                                                [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
            throw JsonError("\"program\": \"crc32\" is not eight hex digits");
        const std::uint32_t fileCrc = static_cast<std::uint32_t>(std::stoul(crcText, nullptr, 16));
        if (fileSize != size)
            throw JsonError("was made for a program of " + std::to_string(fileSize) + " bytes, and this one has " +
                            std::to_string(size));
        if (fileCrc != programCrc32(programDigits))
            throw JsonError("was made for other bytes (CRC-32 " + crcText + ", this program's is " +
                            hex8(programCrc32(programDigits)) + ")");
        read.marks = MarksDecoder(size).decode(top);
        read.status = MarksRead::Status::Loaded;
    } catch (const JsonError& error) {
        read.problem = error.what();
    }
    return read;
}

MarksRead readMarksFile(const std::filesystem::path& path, std::string_view programDigits)
{
    // A marks file is small; one larger than any program's could need is not
    // one. A FIFO or a device beside the program is refused, never waited on.
    constexpr std::size_t Largest = std::size_t{16} << 20;
    const FileRead file = readRegularFile(path.string(), Largest);
    MarksRead refused;
    if (file.outcome == FileRead::Outcome::Missing) {
        refused.status = MarksRead::Status::Absent;
        return refused;
    }
    if (!file.ok()) {
        refused.status = MarksRead::Status::Refused;
        refused.problem = readProblem(file, Largest, "marks file");
        return refused;
    }
    return readMarksText(file.bytes, programDigits);
}

bool isLabelName(std::string_view name)
{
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
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return std::find(std::begin(Reserved), std::end(Reserved), lower) == std::end(Reserved);
}

} // namespace quorvel
