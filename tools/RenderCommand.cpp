// gaibu render [options] FILE OUT.svg: the picture of an exchange file as
// SVG, the entities chosen in the grids' terms highlighted and the rest
// dimmed: a kind column ("線" or 1..13), a layer group and layer (a hex
// digit), a colour, a line type and a width (a number, which picks the row
// that counts it, or a row's header as the grid shows it: "線色5", "SXF3",
// "？"). Every option given must hold.
#include <charconv>
#include <cctype>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "count/CountSets.h"
#include "gaibu/JwwGaibu.h"
#include "gaibu/write/AtomicFile.h"
#include "picture/Bounds.h"
#include "picture/SvgWriter.h"
#include "picture/View.h"
#include "tools/Commands.h"
#include "tools/FileNames.h"
#include "tools/Output.h"
#include "util/CodePage.h"
#include "util/MyFunc.h"

namespace {

struct TRenderOptions {
    std::string in;
    std::string out;
    std::string size = "1920x1080";
    bool plain = false;
    std::string kind, layerGroup, layer, colour, lineType, width;
};

// The row of grid `grid` whose header reads `text`, or the row that counts
// the number `text`; nullopt when it is neither.
std::optional<int32_t> RowOf(int32_t grid, const std::string& text,
                             int32_t (*rowOfNumber)(int32_t)) {
    const std::u16string t = FromUtf8(text);
    const TCountGrid g(grid);
    for (int32_t r = 1; r < g.RowCount() - 1; ++r)
        if (g.RowHeader(r) == t) return r;
    const int32_t v = TextToInt(t);
    if (v == 0 && RemoveBlanks(t) != u"0") return std::nullopt;
    return rowOfNumber(v);
}

// 0..15 from a hexadecimal digit or a decimal number.
std::optional<int32_t> Sixteenth(const std::string& text) {
    if (text.size() == 1 && std::isxdigit(static_cast<unsigned char>(text[0])))
        return static_cast<int32_t>(std::stoi(text, nullptr, 16));
    const int32_t v = TextToInt(FromUtf8(text));
    if (v >= 0 && v <= 15 && (v != 0 || text == "0")) return v;
    return std::nullopt;
}

struct TCriteria {
    std::optional<int32_t> col, group, layer, colourRow, typeRow, widthRow;
    bool any = false;

    bool Holds(const TEntityRows& e) const {
        if (e.col == 0) return false;
        if (col && e.col != *col) return false;
        if (group && (e.row[1] == 0 || e.row[1] != *group + 1)) return false;
        if (layer && (e.row[0] == 0 || (e.row[0] - 1) % 18 != *layer)) return false;
        if (colourRow && e.row[2] != *colourRow) return false;
        if (typeRow && e.row[3] != *typeRow) return false;
        if (widthRow && e.row[4] != *widthRow) return false;
        return true;
    }
};

int Fail(const std::string& what) {
    Complain("gaibu render: " + what);
    return 2;
}

// The largest side of a picture, in pixels.
constexpr int32_t kMaxSide = 32768;

// "WIDTHxHEIGHT", two whole numbers of decimal digits and nothing else.
bool ParseSize(const std::string& text, int32_t& w, int32_t& h) {
    const char* const end = text.data() + text.size();
    const char* p = text.data();
    auto number = [&](int32_t& v) {
        if (p == end || *p < '0' || *p > '9') return false;
        const auto r = std::from_chars(p, end, v);
        if (r.ec == std::errc::result_out_of_range)
            v = INT32_MAX;  // too large, said below
        else if (r.ec != std::errc())
            return false;
        p = r.ptr;
        return true;
    };
    if (!number(w) || p == end || *p++ != 'x' || !number(h)) return false;
    return p == end;
}

int RunRender(const TRenderOptions& o) {
    // The options first: a mistake there costs no reading.
    TCriteria c;
    if (!o.kind.empty()) {
        const TCountGrid g(0);
        for (int32_t col = 1; col <= kKindCols; ++col)
            if (g.ColHeader(col) == FromUtf8(o.kind)) c.col = col;
        if (!c.col) {
            const int32_t v = TextToInt(FromUtf8(o.kind));
            if (v >= 1 && v <= kKindCols) c.col = v;
        }
        if (!c.col) return Fail("--kind: not a kind column: " + o.kind);
    }
    if (!o.layerGroup.empty() && !(c.group = Sixteenth(o.layerGroup)))
        return Fail("--layer-group: not 0..F: " + o.layerGroup);
    if (!o.layer.empty() && !(c.layer = Sixteenth(o.layer)))
        return Fail("--layer: not 0..F: " + o.layer);
    if (!o.colour.empty() && !(c.colourRow = RowOf(2, o.colour, ColourRow)))
        return Fail("--colour: not a colour row: " + o.colour);
    if (!o.lineType.empty() && !(c.typeRow = RowOf(3, o.lineType, LineTypeRow)))
        return Fail("--line-type: not a line type row: " + o.lineType);
    if (!o.width.empty() && !(c.widthRow = RowOf(4, o.width, WidthRow)))
        return Fail("--width: not a width row: " + o.width);
    c.any = !o.kind.empty() || !o.layerGroup.empty() || !o.layer.empty() || !o.colour.empty() ||
            !o.lineType.empty() || !o.width.empty();
    int32_t w = 0, h = 0;
    if (!ParseSize(o.size, w, h)) return Fail("--size: not WIDTHxHEIGHT: " + o.size);
    if (w < 1 || h < 1 || w > kMaxSide || h > kMaxSide)
        return Fail("--size: " + o.size + ": each side 1.." + std::to_string(kMaxSide) + " pixels");
    if (const auto fault = OutputFault(o.out, ".svg")) return Fail(*fault);

    const std::u16string in = FromUtf8(o.in);
    if (const auto fault = InputFault(o.in)) return Fail(*fault);
    auto jg = std::make_unique<TJGdata>();
    jg->OpenTempFile(in);

    std::vector<int32_t> lit;
    if (c.any) {
        for (int32_t m = 0; m < jg->EntN; ++m)
            if (c.Holds(EntryRows(*jg, m))) lit.push_back(m);
    }
    picture::TSvgOptions so;
    so.view = picture::FitView(picture::StoreExtent(*jg), w, h);
    so.plain = o.plain;
    // Options that match nothing still dim the drawing: the answer is "none".
    so.highlight = c.any ? &lit : nullptr;

    jww::detail::TAtomicFile file(FromUtf8(o.out), jww::detail::TOldFile::KeepUntilReplaced);
    const bool written =
        picture::WriteSvg(*jg, so, [&file](std::string_view piece) { return file.Write(piece); });
    if (!written || !file.Commit()) return Fail("cannot write " + o.out);
    return 0;
}

}  // namespace

void AddRenderCommand(CLI::App& app, int& status) {
    auto opt = std::make_shared<TRenderOptions>();
    auto* sub = app.add_subcommand(
        "render", "Draw every entity of FILE as SVG into OUT, the chosen ones highlighted");
    sub->add_option("FILE", opt->in, "exchange file to read")->required();
    sub->add_option("OUT", opt->out, "SVG file to write (*.svg), or a device or a pipe")
        ->required();
    sub->add_option("--size", opt->size, "picture size in pixels, WIDTHxHEIGHT, each 1..32768")
        ->capture_default_str();
    sub->add_flag("--plain", opt->plain, "every line thin and solid, whatever its type and width");
    sub->add_option("--kind", opt->kind,
                    "highlight this kind column: its header (線, 円弧, ...) or 1..13");
    sub->add_option("--layer-group", opt->layerGroup, "highlight this layer group, 0..F");
    sub->add_option("--layer", opt->layer, "highlight this layer, 0..F");
    sub->add_option(
        "--colour", opt->colour,
        "highlight the colour row that counts this number, or the row so headed (線色5, SXF3, ？)");
    sub->add_option("--line-type", opt->lineType,
                    "highlight the line type row that counts this number, or the row so headed "
                    "(線種2, SXF1, ？)");
    sub->add_option("--width", opt->width,
                    "highlight the width row that counts this number, or ？");
    sub->footer(kOutputNamesNote);
    sub->callback([opt, &status] { status = RunRender(*opt); });
}
