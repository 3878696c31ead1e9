#pragma once
// The characters that shape a CSV table: the cell delimiter, the quotation mark and the line break.
// CsvReader and CsvWriter take one of these; it holds no parsing logic of its own. NewLineMark is
// carried for callers that want it; the reader splits at any line break and the writer always ends
// rows with CRLF.

#include <string>
#include <utility>

struct CsvConfig {
    char16_t Delimiter = u',';
    std::u16string NewLineMark = u"\r\n";
    char16_t QuotationMark = u'"';

    CsvConfig() = default;
    CsvConfig(char16_t delimiter, std::u16string newLineMark, char16_t quotationMark)
        : Delimiter(delimiter), NewLineMark(std::move(newLineMark)), QuotationMark(quotationMark) {}

    // A fresh config each call, so a caller that edits its copy cannot change anyone else's.
    static CsvConfig Default() { return CsvConfig(); }
};
