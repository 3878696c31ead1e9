#pragma once
// Reads CSV text into rows of cells, one line at a time and only as the rows are walked. It is lenient
// rather than strict: malformed quoting never fails, it just yields what the rules below make of it.
// A quoted cell cannot span lines, and there is no header handling or type conversion.

#include <cstddef>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "game/util/CsvConfig.h"

class CsvRows;

class CsvReader {
  public:
    explicit CsvReader(std::optional<CsvConfig> config = std::nullopt);

    // Lines end at CR, LF or CRLF; a break at the very end of the text does not start another line.
    // An empty line, or one whose cells are all empty, is yielded as a row without cells rather than
    // skipped, so row numbers keep matching line numbers.
    CsvRows Read(std::u16string csvFileContents) const;

    // Splits one line into cells. Empty cells at the end of the line are dropped, so "a,b,," gives
    // two cells while "a,,b" keeps the empty one in the middle.
    std::vector<std::u16string> ParseLine(std::u16string_view line) const;

    CsvConfig m_config;

  private:
    std::optional<std::u16string> ParseNextCell(std::u16string_view line, size_t& position) const;
    // A quote inside a quoted cell is dropped and the character after it kept, so a doubled quote
    // gives one quote and a stray one vanishes. An unclosed quoted cell runs to the end of the line.
    std::u16string ParseEscapedCell(std::u16string_view line, size_t& position) const;
    std::u16string ParseNotEscapedCell(std::u16string_view line, size_t& position) const;
};

// The rows of one CSV text. It owns the text, so it can outlive the string it was made from; each walk
// starts again from the first line and parses as it goes.
class CsvRows {
  public:
    class Iterator {
      public:
        using iterator_category = std::input_iterator_tag;
        using iterator_concept = std::input_iterator_tag;
        using value_type = std::vector<std::u16string>;
        using difference_type = std::ptrdiff_t;
        using reference = const value_type&;
        using pointer = const value_type*;

        Iterator() = default;

        reference operator*() const { return row; }
        pointer operator->() const { return &row; }
        Iterator& operator++() {
            Advance();
            return *this;
        }
        void operator++(int) { Advance(); }
        // Any two finished iterators are equal, so end() is simply a finished one.
        friend bool operator==(const Iterator& a, const Iterator& b) {
            if (a.atEnd || b.atEnd)
                return a.atEnd == b.atEnd;
            return a.rows == b.rows && a.nextLineStart == b.nextLineStart;
        }

      private:
        friend class CsvRows;
        explicit Iterator(const CsvRows* owner) : rows(owner), atEnd(false) { Advance(); }
        void Advance();

        const CsvRows* rows = nullptr;
        size_t nextLineStart = 0;
        bool atEnd = true;
        value_type row;
    };

    Iterator begin() const { return Iterator(this); }
    Iterator end() const { return {}; }

  private:
    friend class CsvReader;
    CsvRows(CsvReader reader, std::u16string text) : reader(std::move(reader)), text(std::move(text)) {}

    CsvReader reader;
    std::u16string text;
};
