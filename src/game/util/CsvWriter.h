#pragma once
// Builds CSV text row by row into a growing buffer. Cells that hold the delimiter or the quotation mark
// are quoted; line breaks inside a cell are removed rather than quoted, since the reader cannot take a
// quoted cell across lines. Every row ends with CRLF whatever the config's NewLineMark says.

#include <concepts>
#include <optional>
#include <ranges>
#include <string>
#include <string_view>
#include <vector>

#include "game/util/CsvConfig.h"

class CsvWriter {
  public:
    explicit CsvWriter(std::optional<CsvConfig> config = std::nullopt);

    // A row without cells still adds its line break, so it reads back as an empty row.
    void AddRow(const std::vector<std::u16string>& cells);
    template <std::ranges::input_range Cells>
    requires std::convertible_to<std::ranges::range_reference_t<Cells>, std::u16string_view>
    void AddRow(Cells&& cells) {
        for (auto&& cell : cells)
            AppendCell(std::u16string_view(cell));
        EndRow();
    }

    // The cell as it goes into the text: line breaks removed, then quoted if it needs to be.
    std::u16string ParseCell(std::u16string_view cell) const;
    bool NeedsToBeEscaped(std::u16string_view cell) const;

    // Everything added so far; the buffer is kept, so later rows extend it.
    std::u16string Write() const { return m_csvContents; }

    CsvConfig m_config;
    std::u16string m_csvContents;

  private:
    void AppendCell(std::u16string_view cell);
    void EndRow();

    bool rowHasCells = false;
};
