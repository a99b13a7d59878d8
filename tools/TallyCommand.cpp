// gaibu tally --by KEY[,KEY...] [--fold] [--precision P] [--format
// text|csv|json] FILE: the entities of an exchange file grouped by what they
// are (block name, text, radius, length) and by the grids' own keys, with
// each group's count, total length and total area.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "count/Tally.h"
#include "form/TallyArea.h"
#include "gaibu/JwwGaibu.h"
#include "tools/Commands.h"
#include "tools/JsonOut.h"
#include "tools/Output.h"
#include "tools/TableText.h"
#include "util/CodePage.h"
#include "util/MyFunc.h"
#include "util/platform/Console.h"

namespace {

using namespace jww::tally;

// Groups the entities of a drawing and prints the groups with their counts and measures. RunTally
// turns the options into TTallyOptions, loads the drawing, narrows it to an area if one is given
// and builds a single TTally, from which the output is formed. Text and CSV share the cells that
// Rows makes, with these captions and rounded measures; JSON is written straight from the tally
// with its own member names and unrounded doubles. The output is complete in memory before any of
// it is printed.
constexpr std::u16string_view kCountCaption = u"個数";
constexpr std::u16string_view kLengthCaption = u"長さ計";
constexpr std::u16string_view kAreaCaption = u"面積計";
constexpr std::u16string_view kTotalCaption = u"合計";

struct TTallyCommandOptions {
    std::string file;
    std::vector<std::string> by;
    bool fold = false;
    int32_t precision = 3;
    std::string format = "text";
    bool noBom = false;
    // Empty or exactly four values: expected(4) on the option refuses any other number, and
    // RunTally indexes all four relying on that.
    std::vector<double> area;  // x1, y1, x2, y2, or none
    bool touching = false;
};

// The table as rows of cells: the heading, a row for each group, the total.
// A measure's column is there when some entity has it.
std::vector<std::vector<std::u16string>> Rows(const TTally& t, bool allColumns) {
    const TTallyOptions& o = t.Options();
    // Decided once for the whole table, so the heading, the groups and the total have the same
    // columns. CSV asks for all columns, so its layout depends on the keys alone and not on what
    // the drawing holds.
    const bool length = allColumns || t.HasLength(), area = allColumns || t.HasArea();
    std::vector<std::vector<std::u16string>> rows;
    std::vector<std::u16string> head;
    for (TTallyBy by : o.by) head.emplace_back(TallyByCaption(by));
    head.emplace_back(kCountCaption);
    if (length) head.emplace_back(kLengthCaption);
    if (area) head.emplace_back(kAreaCaption);
    rows.push_back(std::move(head));
    // A group without a measure gets an empty cell, not a 0, which keeps the later cells under
    // their captions and tells "has none" from a sum of zero.
    auto measures = [&](std::vector<std::u16string>& r, int32_t count, bool hasL, double l,
                        bool hasA, double a) {
        r.push_back(IntToText(count));
        if (length) r.push_back(hasL ? RoundedText(l, o.precision) : u"");
        if (area) r.push_back(hasA ? RoundedText(a, o.precision) : u"");
    };
    for (std::size_t g = 0; g < t.Groups().size(); ++g) {
        const TTallyGroup& group = t.Groups()[g];
        std::vector<std::u16string> r = t.KeyTexts(g);
        measures(r, group.count, group.hasLength, group.length, group.hasArea, group.area);
        rows.push_back(std::move(r));
    }
    // One cell for each key, so that the measures land in their columns: with two keys the row is
    // the caption, an empty cell, then the count. total[0] needs at least one key, which the
    // required --by provides.
    std::vector<std::u16string> total(o.by.size());
    total[0] = kTotalCaption;
    measures(total, t.Entities(), t.HasLength(), t.Length(), t.HasArea(), t.Area());
    rows.push_back(std::move(total));
    return rows;
}

// The number of keys is also the number of left-aligned columns; the count and the measures after
// them are aligned right.
std::string Text(const TTally& t) { return TextTable(Rows(t, false), t.Options().by.size()); }

// The mark is put in as raw bytes because the text is already UTF-8. Empty measures stay as empty
// fields, so a group X with 3 entities and neither length nor area gives X,3,, and each record has
// the same number of fields.
std::string Csv(const TTally& t, bool bom) {
    std::string out = bom ? "\xEF\xBB\xBF" : "";
    for (const auto& r : Rows(t, true)) {
        for (std::size_t c = 0; c < r.size(); ++c) {
            if (c > 0) out += ",";
            out += CsvField(ToUtf8(r[c]));
        }
        out += "\r\n";
    }
    return out;
}

// {"EntN", "by", "fold", "precision", "groups": [{"keys", "count", "length",
// "area"}], "total": {"count", "length", "area"}}: a measure only where the
// group has it, as the double it is.
std::string Json(int32_t entN, const TTally& t) {
    const TTallyOptions& o = t.Options();
    // Without a sink the writer keeps everything in its buffer, so Text() at the end is the whole
    // document. It returns a reference into j, and the return by value copies it before j goes.
    TJsonOut j;
    j.BeginObject();
    j.Int("EntN", entN);
    j.Key("by");
    j.BeginArray();
    for (TTallyBy by : o.by) j.String(FromUtf8(std::string(TallyByName(by))));
    j.EndArray();
    j.Bool("fold", o.fold);
    j.Int("precision", o.precision);
    // Writes members, so it must be called while an object is open. A measure that is absent
    // leaves its member out, where CSV has an empty field.
    auto measures = [&](int32_t count, bool hasL, double l, bool hasA, double a) {
        j.Int("count", count);
        if (hasL) j.Real("length", l);
        if (hasA) j.Real("area", a);
    };
    j.Key("groups");
    j.BeginArray();
    for (std::size_t g = 0; g < t.Groups().size(); ++g) {
        const TTallyGroup& group = t.Groups()[g];
        // Takes effect inside BeginObject, after the comma that follows an earlier group, so each
        // group starts a line of its own and the closing bracket stays on the last group's line.
        j.Newline();
        j.BeginObject();
        j.Key("keys");
        j.BeginArray();
        for (const auto& k : t.KeyTexts(g)) j.String(k);
        j.EndArray();
        measures(group.count, group.hasLength, group.length, group.hasArea, group.area);
        j.EndObject();
    }
    j.EndArray();
    j.Key("total");
    j.BeginObject();
    measures(t.Entities(), t.HasLength(), t.Length(), t.HasArea(), t.Area());
    j.EndObject();
    j.EndObject();
    j.LineEnd();
    return j.Text();
}

// The options are checked before the file is touched, so a mistake there costs no reading. The
// order of the --by words becomes the order of the key columns.
int RunTally(const TTallyCommandOptions& c) {
    TTallyOptions o;
    o.fold = c.fold;
    o.precision = c.precision;
    for (const std::string& word : c.by) {
        const auto by = TallyByFromName(word);
        if (!by) {
            Complain("gaibu tally: --by " + word +
                     ": not a key (block, text, radius, length, kind, layer, group, colour, type, "
                     "width)");
            return 2;
        }
        o.by.push_back(*by);
    }
    // Each word can be a key by itself and the options still be refused as a whole; an empty text
    // means no fault.
    if (const std::string fault = TallyOptionsFault(o); !fault.empty()) {
        Complain("gaibu tally: --by: " + fault);
        return 2;
    }
    const std::u16string path = FromUtf8(c.file);
    if (!ExistFile(path)) {
        Complain("gaibu tally: " + c.file + ": no such file");
        return 2;
    }
    auto jg = std::make_unique<TJGdata>();
    if (!jg->OpenTempFile(path)) {
        Complain("gaibu tally: " + c.file + ": cannot be read");
        return 2;
    }
    // Declared outside the if because its address is passed to Build below. An area that takes no
    // entity gives a pointer to an empty list, which is not the same as the nullptr passed when no
    // area was asked for.
    std::vector<int32_t> within;
    if (!c.area.empty()) {
        TArea a{c.area[0], c.area[1], c.area[2], c.area[3], c.touching};
        within = AreaEntries(*jg, a);
    }
    const TTally t = TTally::Build(*jg, o, c.area.empty() ? nullptr : &within);
    std::string out;
    if (c.format == "json") {
        out = Json(jg->EntN, t);
    } else if (c.format == "csv") {
        // The mark is for files: a console shows characters, not bytes.
        out = Csv(t, !c.noBom && !jww::platform::IsConsole(jww::platform::TStdStream::Out));
    } else {
        out = Text(t);
    }
    // Both calls are needed: standard output may still hold text after Print succeeds, and a
    // failure to send that on shows only in the flush.
    if (!Print(out) || !FlushOutput()) {
        Complain("gaibu tally: cannot write the output");
        return 2;
    }
    return 0;
}

}  // namespace

void AddTallyCommand(CLI::App& app, int& status) {
    auto* sub = app.add_subcommand(
        "tally", "Count the entities by what they are: block name, text, radius, length, ...");
    auto o = std::make_shared<TTallyCommandOptions>();
    // The delimiter splits one argument into words: --by kind,layer gives two keys, in that order.
    sub->add_option("--by", o->by,
                    "what to group by, one or more of: block, text, radius, length (at most one "
                    "of these four), kind, layer, group, colour, type, width")
        ->required()
        ->delimiter(',');
    sub->add_flag("--fold", o->fold,
                  "text: full-width and half-width letters, digits and blanks as one");
    // The range and the default in this text are written by hand; keep them in step with
    // kMaxPrecision and the field's initial value.
    sub->add_option("--precision", o->precision,
                    "decimals of radii, lengths and the totals (0 to 9; default 3)")
        ->check(CLI::Range(0, kMaxPrecision));
    // The pointer is kept so that --touching can require this option; alone, --touching is refused
    // during parsing.
    auto* area = sub->add_option("--area", o->area,
                                 "only the entities wholly inside the rectangle X1,Y1,X2,Y2 "
                                 "(drawing units, edges included)")
                     ->delimiter(',')
                     ->expected(4);
    sub->add_flag("--touching", o->touching,
                  "with --area: the entities that touch the rectangle, not only those inside it")
        ->needs(area);
    sub->add_option("--format", o->format, "output format: text (default), csv or json")
        ->check(CLI::IsMember({"text", "csv", "json"}));
    sub->add_flag("--no-bom", o->noBom,
                  "csv: no UTF-8 byte-order mark before the first record (a file or a pipe "
                  "gets one)");
    sub->add_option("FILE", o->file, "exchange file (JWC_TEMP.TXT)")->required();
    sub->footer(
        "An area takes an entity by its shape as the picture draws it: lines and the\n"
        "curves of circles and arcs, texts as their boxes, solids filled; a point, mark\n"
        "or block by its point.\n"
        "Lengths are those of lines, circles and arcs (elliptic ones included), areas\n"
        "those of filled solids, in drawing units. Output as for count: to a console\n"
        "as characters, to a file or a pipe as UTF-8, CSV with a byte-order mark\n"
        "(--no-bom leaves it out) and CR LF, text and JSON lines ending in LF.");
    sub->callback([&status, o] { status = RunTally(*o); });
}
