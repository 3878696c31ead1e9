/*
 * Checks the CSV reader and writer separately and then against each other, along with the UTF-8
 * and UTF-16 conversions. Reading goes from text to a CsvRows range that yields one row of cells
 * per line; writing collects rows and returns them all as one text. The two sides depend on each
 * other's rules: the reader ends a quoted cell at a line break, and the writer strips breaks from
 * cells. Empty cells at the end of a row do not survive reading.
 */
#include <gtest/gtest.h>

#include <iterator>
#include <list>
#include <ranges>
#include <string>
#include <vector>

#include "game/util/CsvReader.h"
#include "game/util/CsvWriter.h"
#include "game/util/Utf.h"

namespace {

using Row = std::vector<std::u16string>;

std::vector<Row> ReadAll(const CsvRows& rows) {
    return {rows.begin(), rows.end()};
}

// ReadAll passes begin() and end() to the vector's iterator constructor, which needs both to have
// the same type; common_range guarantees that.
static_assert(std::ranges::input_range<CsvRows> && std::ranges::common_range<CsvRows>);

struct LineCase {
    const char* name;
    std::u16string line;
    Row cells;
};

TEST(CsvReaderTest, ParsesLines) {
    // Empty cells are dropped only from the end of a line: "a,b,,," gives two cells and ",,,"
    // gives none, while ",a" and "a,,b" keep theirs. A quote opens a quoted cell only as the
    // cell's first character.
    const std::vector<LineCase> cases = {
        {"plain cells", u"a,b,c", {u"a", u"b", u"c"}},
        {"empty middle cell kept", u"a,,b", {u"a", u"", u"b"}},
        {"trailing delimiter", u"a,b,", {u"a", u"b"}},
        {"trailing empty cells dropped", u"a,b,,,", {u"a", u"b"}},
        {"leading empty cell kept", u",a", {u"", u"a"}},
        {"empty line", u"", {}},
        {"only delimiters", u",,,", {}},
        {"blanks are text", u" a , b ", {u" a ", u" b "}},
        {"delimiter inside quotes", u"\"x,y\",z", {u"x,y", u"z"}},
        {"doubled quote", u"\"say \"\"hi\"\"\",n", {u"say \"hi\"", u"n"}},
        // The cell stays quoted after the stray quote, so the next delimiter is still text.
        {"text after closing quote continues the cell", u"\"a\"b,c\",d", {u"ab,c", u"d"}},
        {"empty quoted cell in the middle", u"a,\"\",b", {u"a", u"", u"b"}},
        {"unclosed quote runs to end of line", u"\"a,b", {u"a,b"}},
        {"quoted cell at end of line", u"a,\"b\"", {u"a", u"b"}},
        {"quote inside an unquoted cell is text", u"a\"b,c", {u"a\"b", u"c"}},
    };
    CsvReader reader(std::nullopt);
    for (const auto& c : cases)
        EXPECT_EQ(reader.ParseLine(c.line), c.cells) << c.name;
}

TEST(CsvReaderTest, SplitsAtEveryKindOfLineBreak) {
    CsvReader reader;
    // The \r\n pair counts as one break, so the empty row comes from the second pair, not from
    // between \r and \n.
    std::vector<Row> expected = {{u"a"}, {u"b"}, {u"c"}, {}, {u"d"}};
    EXPECT_EQ(ReadAll(reader.Read(u"a\rb\nc\r\n\r\nd")), expected);
    // A final break ends the last line without starting an empty one; an empty text has no rows.
    EXPECT_EQ(ReadAll(reader.Read(u"a\r\n")), std::vector<Row>{{u"a"}});
    EXPECT_EQ(ReadAll(reader.Read(u"a\n\n")), (std::vector<Row>{{u"a"}, {}}));
    EXPECT_TRUE(ReadAll(reader.Read(u"")).empty());
    // A quoted cell does not carry across a line break.
    EXPECT_EQ(ReadAll(reader.Read(u"\"a\nb\",c")), (std::vector<Row>{{u"a"}, {u"b\"", u"c"}}));
}

TEST(CsvReaderTest, RowsOwnTheirTextAndEveryWalkStartsAtTheFirstLine) {
    CsvReader reader;
    // The source string dies when the lambda returns, so the rows can be read afterwards only if
    // they hold their own copy.
    CsvRows rows = [&] {
        std::u16string text = u"id,name\r\n1,Aria\r\n2,\"Lorne, Jr.\"";
        return reader.Read(text);
    }();

    std::vector<Row> expected = {{u"id", u"name"}, {u"1", u"Aria"}, {u"2", u"Lorne, Jr."}};
    EXPECT_EQ(ReadAll(rows), expected);
    EXPECT_EQ(ReadAll(rows), expected);

    // Stopping part way through does not disturb the next walk.
    auto it = rows.begin();
    ++it;
    EXPECT_EQ((*it)[1], u"Aria");
    EXPECT_EQ(*rows.begin(), expected[0]);
}

TEST(CsvReaderTest, UsesTheConfiguredDelimiterAndQuote) {
    CsvReader reader(CsvConfig(u'\t', u"\n", u'\''));
    // The quoted tab stays inside its cell, and the doubled quote in 'it''s' becomes a single one.
    EXPECT_EQ(reader.ParseLine(u"a,b\t'c\td'\t'it''s'"), (Row{u"a,b", u"c\td", u"it's"}));
    // The default quotation mark is plain text under this config.
    EXPECT_EQ(reader.ParseLine(u"\"x\"\ty"), (Row{u"\"x\"", u"y"}));
}

TEST(CsvConfigTest, DefaultIsAFreshCopyEachCall) {
    CsvConfig first = CsvConfig::Default();
    // If Default returned shared state, this change would appear in the second config.
    first.Delimiter = u';';
    CsvConfig second = CsvConfig::Default();
    EXPECT_EQ(second.Delimiter, u',');
    EXPECT_EQ(second.NewLineMark, u"\r\n");
    EXPECT_EQ(second.QuotationMark, u'"');
}

TEST(CsvWriterTest, QuotesOnlyCellsThatNeedIt) {
    CsvWriter writer(std::nullopt);
    writer.AddRow({u"a\"b", u"c,d", u"plain"});
    // The delimiter and the quotation mark call for quotes, and an inner quotation mark is
    // doubled. Blanks at either end and empty cells do not.
    EXPECT_EQ(writer.Write(), u"\"a\"\"b\",\"c,d\",plain\r\n");

    CsvWriter blanks;
    blanks.AddRow({u" lead", u"trail ", u""});
    EXPECT_EQ(blanks.Write(), u" lead,trail ,\r\n");
}

TEST(CsvWriterTest, RemovesLineBreaksFromCells) {
    CsvWriter writer;
    writer.AddRow({u"one\r\ntwo\nthree\rfour"});
    writer.AddRow({u"x\n,y"});
    // The break goes but the comma stays, so the second cell still needs its quotes.
    EXPECT_EQ(writer.Write(), u"onetwothreefour\r\n\"x,y\"\r\n");
}

TEST(CsvWriterTest, AccumulatesRowsAndAlwaysEndsThemWithCrLf) {
    CsvWriter writer(CsvConfig(u';', u"\n", u'"'));
    writer.AddRow({u"a", u"b;c"});
    // Rows end in \r\n although the config names \n; the delimiter does come from the config.
    EXPECT_EQ(writer.Write(), u"a;\"b;c\"\r\n");
    writer.AddRow(std::vector<std::u16string>{});
    std::list<std::u16string> other = {u"x", u"y"};
    writer.AddRow(other);
    writer.AddRow(std::vector<std::u16string_view>{u"z"});
    // Write does not use up the rows: the first one appears again. The row without cells becomes a
    // blank line, and a row can come from different containers of strings or views.
    EXPECT_EQ(writer.Write(), u"a;\"b;c\"\r\n\r\nx;y\r\nz\r\n");
}

TEST(CsvWriterTest, WrittenRowsReadBackUnchanged) {
    // The empty cell stands in the middle because one at the end would be lost on reading. The
    // cell of two quotation marks is written as six: each is doubled and a pair goes around them.
    std::vector<Row> rows = {
        {u"id", u"line", u"speaker"}, {u"1", u"\"Stay,\" she said.", u"Mira"}, {u"2", u"", u"'quoted'"}, {},
        {u"3", u"\"\"", u","},
    };
    CsvWriter writer;
    for (const auto& row : rows)
        writer.AddRow(row);
    EXPECT_EQ(ReadAll(CsvReader().Read(writer.Write())), rows);
}

TEST(UtfTest, RoundTripsTextWithCharactersOutsideTheBasicPlane) {
    // "Café ♥ 😀": two-, three- and four-byte UTF-8; the emoji is a surrogate pair in UTF-16.
    std::string utf8 = "Caf\xC3\xA9 \xE2\x99\xA5 \xF0\x9F\x98\x80";
    std::u16string utf16 = Utf8ToUtf16(utf8);
    EXPECT_EQ(utf16, u"Caf\u00E9 \u2665 \U0001F600");
    // Seven characters take one unit each and the emoji takes two, which makes 9.
    EXPECT_EQ(utf16.size(), 9u);
    EXPECT_EQ(Utf16ToUtf8(utf16), utf8);

    CsvWriter writer;
    writer.AddRow({utf16, u"\U0001F600,x"});
    auto rows = ReadAll(CsvReader().Read(Utf8ToUtf16(Utf16ToUtf8(writer.Write()))));
    EXPECT_EQ(rows, (std::vector<Row>{{utf16, u"\U0001F600,x"}}));
}

TEST(UtfTest, ReplacesMalformedInput) {
    struct Case {
        const char* name;
        std::string utf8;
        std::u16string utf16;
    };
    // A sequence cut short gives one U+FFFD for its valid beginning, and the byte that broke it is
    // read afresh, so the "z" survives. A byte that cannot follow its lead ends the sequence at
    // once: \xE0 does not allow \x80 next, so the lead and both continuation bytes are replaced
    // one by one, giving three.
    const std::vector<Case> cases = {
        {"stray continuation byte", "a\x80z", u"a\uFFFDz"},
        {"invalid lead byte", "\xFF", u"\uFFFD"},
        {"overlong slash", "\xC0\xAF", u"\uFFFD\uFFFD"},
        {"overlong three-byte", "\xE0\x80\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"truncated at end", "a\xE2\x99", u"a\uFFFD"},
        {"truncated before ascii", "\xF0\x9F\x98z", u"\uFFFDz"},
        {"largest code point", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utf8ToUtf16(c.utf8), c.utf16) << c.name;

    // Lone surrogates cannot be written as UTF-8.
    std::u16string lone = {u'a', char16_t(0xD83D), u'b', char16_t(0xDE00)};
    // The first surrogate is followed by "b" and the second has no partner before it, so each
    // becomes U+FFFD, the bytes EF BF BD. The literal is split because "b" is a hex digit and
    // would otherwise be read as part of \xBD.
    EXPECT_EQ(Utf16ToUtf8(lone),
              "a\xEF\xBF\xBD"
              "b\xEF\xBF\xBD");
}

}  // namespace
