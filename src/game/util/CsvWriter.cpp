/*
 * Each cell goes into the buffer with a delimiter behind it, and ending the row swaps the last
 * delimiter for CRLF.
 */
#include "game/util/CsvWriter.h"

#include <utility>

CsvWriter::CsvWriter(std::optional<CsvConfig> config)
    : m_config(config ? std::move(*config) : CsvConfig::Default()) {}

void CsvWriter::AddRow(const std::vector<std::u16string>& cells) {
    for (const auto& cell : cells)
        AppendCell(cell);
    EndRow();
}

std::u16string CsvWriter::ParseCell(std::u16string_view cell) const {
    std::u16string flat;
    flat.reserve(cell.size());
    for (char16_t c : cell)
        if (c != u'\r' && c != u'\n')
            flat.push_back(c);
    // The check runs on the flattened text, so a cell whose only special characters were line
    // breaks goes out unquoted.
    if (!NeedsToBeEscaped(flat))
        return flat;

    std::u16string quoted;
    quoted.reserve(flat.size() + 2);
    quoted.push_back(m_config.QuotationMark);
    for (char16_t c : flat) {
        // Doubling lets the reader restore the mark: with " as the mark, a"b is written as "a""b".
        if (c == m_config.QuotationMark)
            quoted.push_back(c);
        quoted.push_back(c);
    }
    quoted.push_back(m_config.QuotationMark);
    return quoted;
}

bool CsvWriter::NeedsToBeEscaped(std::u16string_view cell) const {
    return cell.find(m_config.QuotationMark) != std::u16string_view::npos ||
           cell.find(m_config.Delimiter) != std::u16string_view::npos;
}

void CsvWriter::AppendCell(std::u16string_view cell) {
    m_csvContents += ParseCell(cell);
    m_csvContents.push_back(m_config.Delimiter);
    rowHasCells = true;
}

void CsvWriter::EndRow() {
    // Only the delimiter after the last cell goes; a row without cells has none to remove.
    if (rowHasCells)
        m_csvContents.pop_back();
    // Cleared so that a following row without cells does not pop the line feed of this one.
    rowHasCells = false;
    m_csvContents += u"\r\n";
}
