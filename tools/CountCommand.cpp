// gaibu count [--format text|csv|json] FILE: reads an exchange file and runs
// the counting pass of the window q418 on it, the same code, without a
// window; prints the labels and, of each grid, the header row and every row
// that holds a count.
#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "count/CountPass.h"
#include "count/LabelTexts.h"
#include "gaibu/JwwGaibu.h"
#include "tools/Commands.h"
#include "tools/FileNames.h"
#include "tools/JsonOut.h"
#include "tools/Output.h"
#include "tools/TableText.h"
#include "util/CodePage.h"
#include "util/MyFunc.h"
#include "util/platform/Console.h"

namespace {

struct TListedRow {
    int32_t row;
    std::vector<std::u16string> cells;  // columns 0 .. 13
};

// Row 0, then in order every row with a text in one of the kind columns.
std::vector<TListedRow> ListedRows(const TCountGrid& g) {
    std::vector<TListedRow> rows;
    for (int32_t r = 0; r < g.RowCount(); ++r) {
        // Most rows show nothing (the width grid has thirty thousand): they
        // are left out before any of their texts is made.
        if (r != 0 && !g.RowHasText(r)) continue;
        TListedRow lr{r, {}};
        lr.cells.reserve(kCountCols);
        for (int32_t c = 0; c < kCountCols; ++c) lr.cells.push_back(g.CellText(r, c));
        rows.push_back(std::move(lr));
    }
    return rows;
}

std::string Text(int32_t entN, const TCountPass& pass,
                 const std::array<int32_t, kLabelCount>& numbers) {
    std::string out = "EntN " + std::to_string(entN) + "\n";
    for (const auto& l : LabelTexts(numbers)) out += ToUtf8(l) + "\n";
    for (int32_t g = 0; g < kGridCount; ++g) {
        const TCountGrid& grid = pass.Grid(g);
        // For reading, rows of nothing but zero totals are left out too.
        auto rows = ListedRows(grid);
        std::erase_if(rows, [](const TListedRow& r) {
            if (r.row == 0) return false;
            for (std::size_t c = 1; c < r.cells.size(); ++c) {
                if (!r.cells[c].empty() && r.cells[c] != u"0") return false;
            }
            return true;
        });
        std::vector<std::size_t> width(kCountCols, 0);
        for (const auto& r : rows) {
            for (std::size_t c = 0; c < r.cells.size(); ++c) {
                width[c] = std::max(width[c], DisplayWidth(r.cells[c]));
            }
        }
        out += "\n" + ToUtf8(grid.Name()) + " " + ToUtf8(grid.Caption()) + "\n";
        for (const auto& r : rows) {
            std::string line;
            for (std::size_t c = 0; c < r.cells.size(); ++c) {
                const std::size_t pad = width[c] - DisplayWidth(r.cells[c]);
                if (c == 0) {
                    line += ToUtf8(r.cells[c]) + std::string(pad, ' ');
                } else {
                    line += std::string(pad + 2, ' ') + ToUtf8(r.cells[c]);
                }
            }
            while (!line.empty() && line.back() == ' ') line.pop_back();
            out += line + "\n";
        }
    }
    return out;
}

// Records end in CR LF, as RFC 4180 and the spreadsheets that read CSV have
// it; `bom` puts the UTF-8 byte-order mark first, without which a spreadsheet
// on a Japanese system reads the file as code page 932.
std::string Csv(const TCountPass& pass, bool bom) {
    std::string out = bom ? "\xEF\xBB\xBF" : "";
    for (int32_t g = 0; g < kGridCount; ++g) {
        const TCountGrid& grid = pass.Grid(g);
        for (const auto& r : ListedRows(grid)) {
            out += CsvField(ToUtf8(grid.Name())) + "," + std::to_string(r.row);
            for (const auto& cell : r.cells) (out += ',') += CsvField(ToUtf8(cell));
            out += "\r\n";
        }
    }
    return out;
}

// One line: {"EntN", "labels", "grids": [{"name", "rows": [{"row", "cells"}]}]}.
// Through the writer that dump streams with; this output is small and goes
// out whole, as the other formats do.
std::string Json(int32_t entN, const TCountPass& pass,
                 const std::array<int32_t, kLabelCount>& numbers) {
    TJsonOut j;
    j.BeginObject();
    j.Int("EntN", entN);
    j.Key("labels");
    j.BeginArray();
    for (const auto& l : LabelTexts(numbers)) j.String(l);
    j.EndArray();
    j.Key("grids");
    j.BeginArray();
    for (int32_t g = 0; g < kGridCount; ++g) {
        const TCountGrid& grid = pass.Grid(g);
        j.BeginObject();
        j.String("name", grid.Name());
        j.Key("rows");
        j.BeginArray();
        for (const auto& r : ListedRows(grid)) {
            j.BeginObject();
            j.Int("row", r.row);
            j.Key("cells");
            j.BeginArray();
            for (const auto& cell : r.cells) j.String(cell);
            j.EndArray();
            j.EndObject();
        }
        j.EndArray();
        j.EndObject();
    }
    j.EndArray();
    j.EndObject();
    j.LineEnd();
    return j.Text();
}

// Entities counted at a time. The file is read in parts of this many
// entities and each part is counted as it comes, so the process holds one
// part of records at a time, about a megabyte whatever the file, instead of
// twice the file; and the records are counted while they are still in the
// processor's cache, and written again in memory it already has.
constexpr int32_t kPartEntities = 4096;

struct TCountOptions {
    std::string file;
    std::string format = "text";
    std::string output;  // -o; empty: standard output
    bool noBom = false;
    int32_t partEntities = kPartEntities;
};

int RunCount(const TCountOptions& o) {
    const std::u16string path = FromUtf8(o.file);
    for (const auto& fault :
         {InputFault(o.file), o.output.empty() ? std::nullopt : OutputFault(o.output)}) {
        if (fault) {
            Complain("gaibu count: " + *fault);
            return 2;
        }
    }
    TCommandOutput sink(o.output);

    // The window's pass in its order (labels, headers, walk, totals), with
    // nothing to paint and the walk once for every part: the walk adds to
    // the grids, and the label numbers and EntN are sums over the parts,
    // wrapping as the store's 32-bit counters would.
    auto wrapSum = [](int32_t a, int32_t b) {
        return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
    };
    TCountPass pass;
    pass.WriteHeaders();
    std::array<int32_t, kLabelCount> numbers{};
    int32_t entN = 0;
    bool walking = true;  // Escape (read where the platform has it) stops the walk for good
    auto jg = std::make_unique<TJGdata>();
    const bool read = jg->OpenTempFileInParts(path, o.partEntities, [&](const TJGdata& part) {
        const auto partNumbers = LabelNumbers(part);
        for (std::size_t i = 0; i < numbers.size(); ++i)
            numbers[i] = wrapSum(numbers[i], partNumbers[i]);
        entN = wrapSum(entN, part.EntN);
        if (walking) walking = pass.Walk(part, nullptr);
    });
    if (!read) {
        Complain("gaibu count: " + o.file + ": cannot be read");
        return 2;
    }
    pass.FormTotals();

    std::string out;
    if (o.format == "json") {
        out = Json(entN, pass, numbers);
    } else if (o.format == "csv") {
        // The mark is for files: a console shows characters, not bytes.
        out = Csv(pass, !o.noBom && (sink.ToFile() ||
                                     !jww::platform::IsConsole(jww::platform::TStdStream::Out)));
    } else {
        out = Text(entN, pass, numbers);
    }
    if (!sink.Write(out) || !sink.Finish()) {
        Complain("gaibu count: cannot write " + (sink.ToFile() ? o.output : "the output"));
        return 2;
    }
    return 0;
}

}  // namespace

void AddCountCommand(CLI::App& app, int& status) {
    auto* sub = app.add_subcommand("count", "Count the entities of an exchange file as q418 does");
    auto o = std::make_shared<TCountOptions>();
    sub->add_option("--format", o->format, "output format: text (default), csv or json")
        ->check(CLI::IsMember({"text", "csv", "json"}));
    sub->add_flag("--no-bom", o->noBom,
                  "csv: no UTF-8 byte-order mark before the first record (a file or a pipe "
                  "gets one)");
    // Not for users (the output is the same for every value): for the tests
    // that compare parts of every size, and for measuring.
    sub->add_option("--part-entities", o->partEntities, "entities counted at a time")
        ->check(CLI::Range(1, INT32_MAX))
        ->group("");
    sub->add_option("-o,--output", o->output,
                    "write the output to this file, whole or not at all, instead of to "
                    "standard output");
    sub->add_option("FILE", o->file, "exchange file (JWC_TEMP.TXT)")->required();
    sub->footer(
        std::string("To a console the output goes as characters; to a file or a pipe as UTF-8,\n"
                    "CSV with a byte-order mark so that a spreadsheet on a Japanese system\n"
                    "reads it as UTF-8 (--no-bom leaves the mark out). Text and JSON lines end\n"
                    "in LF; CSV records in CR LF, as RFC 4180 and spreadsheets have them.\n\n") +
        kOutputOptionNote + "\n" + kOutputNamesNote);
    sub->callback([&status, o] { status = RunCount(*o); });
}
