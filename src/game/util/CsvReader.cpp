/*
 * Reads a table lazily: each iterator step cuts one line from the text and has the reader split it
 * into cells. Lines are cut before quotation marks are looked at, so a quoted cell cannot span a
 * line break. The iterator reaches the text and reader through its CsvRows, which must outlive it.
 */
#include "game/util/CsvReader.h"

#include <utility>

void CsvRows::Iterator::Advance() {
    const std::u16string& text = rows->text;
    // A final line break adds no extra row, but a blank line inside the text gives an empty one:
    // "a,b\r\n\r\nc" yields two cells, none, then one.
    if (nextLineStart >= text.size()) {
        atEnd = true;
        row.clear();
        return;
    }
    size_t lineEnd = text.find_first_of(u"\r\n", nextLineStart);
    if (lineEnd == std::u16string::npos)
        lineEnd = text.size();
    std::u16string_view line(text.data() + nextLineStart, lineEnd - nextLineStart);
    nextLineStart = lineEnd;
    if (nextLineStart < text.size()) {
        bool crlf = text[nextLineStart] == u'\r' && nextLineStart + 1 < text.size() &&
                    text[nextLineStart + 1] == u'\n';
        nextLineStart += crlf ? 2 : 1;
    }
    row = rows->reader.ParseLine(line);
}

CsvReader::CsvReader(std::optional<CsvConfig> config)
    : m_config(config ? std::move(*config) : CsvConfig::Default()) {}

CsvRows CsvReader::Read(std::u16string csvFileContents) const {
    return CsvRows(*this, std::move(csvFileContents));
}

std::vector<std::u16string> CsvReader::ParseLine(std::u16string_view line) const {
    std::vector<std::u16string> cells;
    size_t position = 0;
    // Each cell parser leaves position just past the delimiter or at the line's end, so the loop
    // advances every time.
    while (auto cell = ParseNextCell(line, position))
        cells.push_back(std::move(*cell));
    // Rows may differ in length: "a,,b,," gives "a", "" and "b", so callers must check the size
    // before indexing a column.
    while (!cells.empty() && cells.back().empty())
        cells.pop_back();
    return cells;
}

std::optional<std::u16string> CsvReader::ParseNextCell(std::u16string_view line, size_t& position) const {
    if (position >= line.size())
        return std::nullopt;
    if (line[position] == m_config.QuotationMark)
        return ParseEscapedCell(line, position);
    return ParseNotEscapedCell(line, position);
}

std::u16string CsvReader::ParseEscapedCell(std::u16string_view line, size_t& position) const {
    std::u16string cell;
    ++position;
    while (position < line.size()) {
        // A mark followed by the delimiter or the line's end closes the cell. Otherwise the mark
        // is skipped and the next character kept, so a doubled mark yields one. A cell never
        // closed runs to the line's end.
        if (line[position] == m_config.QuotationMark) {
            ++position;
            if (position >= line.size())
                break;
            if (line[position] == m_config.Delimiter) {
                ++position;
                break;
            }
        }
        cell.push_back(line[position]);
        ++position;
    }
    return cell;
}

std::u16string CsvReader::ParseNotEscapedCell(std::u16string_view line, size_t& position) const {
    size_t end = line.find(m_config.Delimiter, position);
    if (end == std::u16string_view::npos)
        end = line.size();
    std::u16string cell(line.substr(position, end - position));
    position = end < line.size() ? end + 1 : end;
    return cell;
}
