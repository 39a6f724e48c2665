// The hex-text scanner gives the same digits and the same message however the
// text is cut into pieces: at every point, in two, and a byte at a time.

#include "core/hex_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvel {
namespace {

struct Scanned {
    std::string digits;
    std::string problem;

    bool operator==(const Scanned&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Scanned& scanned)
{
    return out << '"' << scanned.digits << "\" / \"" << scanned.problem << '"';
}

// The text scanned in pieces that end at each of cuts (ascending), and at its end.
Scanned scanInPieces(const std::string& text, std::vector<std::size_t> cuts)
{
    cuts.push_back(text.size());
    HexTextScanner scanner;
    Scanned scanned;
    std::size_t from = 0;
    for (const std::size_t cut : cuts) {
        std::string out(cut - from, '\0');
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
        const char* end = scanner.scan(std::span<const std::uint8_t>(bytes + from, cut - from), out.data());
        if (!end)
            return {"", scanner.problem()}; // digits before a refused character are not kept
        scanned.digits.append(out.data(), static_cast<std::size_t>(end - out.data()));
        from = cut;
    }
    if (!scanner.finish())
        return {"", scanner.problem()};
    return scanned;
}

TEST(HexTextScanner, TakesTextTheSameInAnyPieces)
{
    struct Case {
        std::string text;
        Scanned expected;
    };
    const Case cases[] = {
        {"", {}},
        {"\r", {}},
        {"\xEF\xBB\xBF" "c9\r\n3e 0A\tfF\v\f", {"C93E0AFF", ""}},
        {"00\r\n00\rX", {"", "line 3, column 1: 'X' is not a hex digit"}},
        {"0\r\r\n\tG", {"", "line 3, column 2: 'G' is not a hex digit"}},
        {"\xEF\xBB\xBF" "12 z", {"", "line 1, column 4: 'z' is not a hex digit"}},
        {"12\n\n\xC3\xA9", {"", "line 3, column 1: byte C3h is not a hex digit"}},
        {"\r\r12\r", {"12", ""}},
        // A byte-order mark only at the start, and only whole.
        {"\xEF\xBB", {"", "line 1, column 1: byte EFh is not a hex digit"}},
        {"\xEF\xBB" "00", {"", "line 1, column 1: byte EFh is not a hex digit"}},
        {"\xEF" "0", {"", "line 1, column 1: byte EFh is not a hex digit"}},
        {"\xEF\xBB\xBF\xEF\xBB\xBF", {"", "line 1, column 1: byte EFh is not a hex digit"}},
        {"1\xEF\xBB\xBF", {"", "line 1, column 2: byte EFh is not a hex digit"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        EXPECT_EQ(scanInPieces(c.text, {}), c.expected);
        std::vector<std::size_t> everyByte;
        for (std::size_t cut = 0; cut < c.text.size(); ++cut) {
            EXPECT_EQ(scanInPieces(c.text, {cut}), c.expected) << "cut at " << cut;
            everyByte.push_back(cut);
        }
        EXPECT_EQ(scanInPieces(c.text, everyByte), c.expected);
    }
}

} // namespace
} // namespace quorvel
