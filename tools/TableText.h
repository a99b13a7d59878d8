// The pieces of the tool's text and CSV output that every command writes
// the same way: the width of a text on a terminal, a CSV field, and a
// table of columns padded to their widths.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "util/CodePage.h"

// Columns of a terminal: East Asian wide characters take two.
inline std::size_t DisplayWidth(std::u16string_view s) {
    std::size_t w = 0;
    for (char16_t c : s) {
        if ((c >= 0xDC00 && c <= 0xDFFF)) continue;  // second half of a pair
        const bool wide = (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) ||
                          (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
                          (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
                          (c >= 0xFFE0 && c <= 0xFFE6);
        w += wide ? 2 : 1;
    }
    return w;
}

// A field of RFC 4180: quoted when it holds a comma, a quote or a line break.
inline std::string CsvField(const std::string& s) {
    if (s.find_first_of(",\"\r\n") == std::string::npos) return s;
    std::string q = "\"";
    for (char c : s) {
        if (c == '"') q += '"';
        q += c;
    }
    return q + "\"";
}

// Rows of cells as lines of text: the first `leftColumns` columns padded on
// the right (names), the others on the left (numbers), two blanks between
// columns, no blanks at a line's end, LF after every line.
inline std::string TextTable(const std::vector<std::vector<std::u16string>>& rows,
                             std::size_t leftColumns) {
    std::vector<std::size_t> width;
    for (const auto& r : rows) {
        if (width.size() < r.size()) width.resize(r.size(), 0);
        for (std::size_t c = 0; c < r.size(); ++c) width[c] = std::max(width[c], DisplayWidth(r[c]));
    }
    std::string out;
    for (const auto& r : rows) {
        std::string line;
        for (std::size_t c = 0; c < r.size(); ++c) {
            const std::size_t pad = width[c] - DisplayWidth(r[c]);
            if (c > 0) line += "  ";
            if (c < leftColumns)
                line += ToUtf8(r[c]) + std::string(pad, ' ');
            else
                line += std::string(pad, ' ') + ToUtf8(r[c]);
        }
        while (!line.empty() && line.back() == ' ') line.pop_back();
        out += line + "\n";
    }
    return out;
}
