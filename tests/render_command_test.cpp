// gaibu render and the SVG it writes, read back with a small XML walk: the
// document's frame (language, fonts, the one flip of the y axis, strokes
// that keep their width), every entity of the fixture in its layer group
// and layer, the highlight in the grids' terms, and the errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <limits>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "picture/Bounds.h"
#include "picture/Picture.h"
#include "picture/Style.h"
#include "picture/SvgWriter.h"
#include "tests/TempDir.h"
#include "tests/ToolRun.h"
#include "util/CodePage.h"

namespace {

// Renders the fixture with the tool in a process of its own, reads the file back and compares it
// byte for byte with what WriteSvg gives here for the same store and options. Read then parses
// that text into a TDoc, where paths and texts are filed under their layer group and layer, and
// StartsAt, AllNear and HasText look drawing points up there. Those lookups go through SX and SY,
// which use the global gView, so a test must set gView to the view of the picture before it calls
// them. The error cases judge the tool by its exit status, its message and the files it leaves.
const std::string kFixture = JWW_SOURCE_DIR "/tests/picture/fixture.txt";

// ---- a small XML walk ---------------------------------------------------------

struct TNode {
    std::string tag;
    std::map<std::string, std::string> attr;
    std::string text;  // character data directly inside
    // Each child is held by pointer, so its address stays the same when this list grows. The
    // parent links, the stack in Parse and the pointers in TDoc depend on that.
    std::vector<std::unique_ptr<TNode>> kids;
    const TNode* parent = nullptr;
    std::string Attr(const std::string& k) const {
        // A missing attribute and an empty one both give "", so callers cannot tell them apart.
        auto it = attr.find(k);
        return it == attr.end() ? std::string() : it->second;
    }
};

std::string Unescape(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '&') {
            out += s[i];
            continue;
        }
        // For "a&lt;b" the '&' is at 1 and the ';' at 4, so e is "lt". Setting i to 4 lets the
        // loop go on with the 'b' at 5. An entity other than the four named ones becomes "?",
        // which then fails a comparison of texts.
        const std::size_t semi = s.find(';', i);
        const std::string e = s.substr(i + 1, semi - i - 1);
        out += e == "amp" ? "&" : e == "lt" ? "<" : e == "gt" ? ">" : e == "quot" ? "\"" : "?";
        i = semi;
    }
    return out;
}

// Parses the elements of a document without comments or CDATA; false when
// the tags do not nest.
bool Parse(const std::string& doc, TNode& root) {
    // The stack of elements not yet closed. The caller's root lies at the bottom as parent of the
    // document's top element and is not popped, since a closing tag that finds fewer than two
    // entries is an error.
    std::vector<TNode*> open{&root};
    std::size_t i = 0;
    while (i < doc.size()) {
        if (doc[i] != '<') {
            // Behind the last tag lt is npos: substr then takes the rest of the document, and i =
            // npos ends the loop.
            const std::size_t lt = doc.find('<', i);
            open.back()->text += Unescape(doc.substr(i, lt - i));
            i = lt;
            continue;
        }
        if (doc.compare(i, 2, "<?") == 0) {
            i = doc.find("?>", i) + 2;
            continue;
        }
        // The tag is taken to end at the first '>', so an attribute value has to hold that
        // character as &gt;, or it would cut the tag short.
        const std::size_t gt = doc.find('>', i);
        if (gt == std::string::npos) return false;
        std::string tag = doc.substr(i + 1, gt - i - 1);
        i = gt + 1;
        if (tag[0] == '/') {
            // Only the innermost open element may be closed, which is how tags that overlap are
            // found.
            if (open.size() < 2 || open.back()->tag != tag.substr(1)) return false;
            open.pop_back();
            continue;
        }
        // The slash of a self-closing tag comes off before the attributes are read, so that it
        // does not end up in the tag name or a key.
        const bool empty = tag.back() == '/';
        if (empty) tag.pop_back();
        auto node = std::make_unique<TNode>();
        std::size_t p = tag.find(' ');
        node->tag = tag.substr(0, p);
        // One attribute a turn. For ` width="600"` p is at the blank, eq at the '=', q1 at the
        // opening quote and q2 at the closing one. The value is what lies between the quotes, and
        // p moves on behind q2. Values must be in double quotes.
        while (p != std::string::npos && p < tag.size()) {
            const std::size_t eq = tag.find('=', p);
            if (eq == std::string::npos) break;
            std::string key = tag.substr(p, eq - p);
            key.erase(0, key.find_first_not_of(' '));
            const std::size_t q1 = eq + 1, q2 = tag.find('"', q1 + 1);
            node->attr[key] = Unescape(tag.substr(q1 + 1, q2 - q1 - 1));
            p = q2 + 1;
        }
        node->parent = open.back();
        // The plain pointer is taken before the move empties node. An element without content is
        // not pushed on the stack, because no closing tag will come for it.
        TNode* raw = node.get();
        open.back()->kids.push_back(std::move(node));
        if (!empty) open.push_back(raw);
    }
    // Only the root may be left, otherwise some element was not closed.
    return open.size() == 1;
}

void Walk(const TNode& n, const std::function<void(const TNode&)>& f) {
    // The element comes before its children, so f sees elements in the order of their opening
    // tags.
    f(n);
    for (const auto& k : n.kids) Walk(*k, f);
}

// The layer group and layer an element lies in, as "1/2" (from the groups'
// data-group and data-layer), whether among the rest or the highlighted.
std::string GroupOf(const TNode& n) {
    // A "?" stays where no enclosing group gives the value, and the tests look for it to find
    // elements outside a layer. The walk goes on to the root, so with nested groups of one class
    // the outermost would win.
    std::string lg = "?", ly = "?";
    for (const TNode* p = n.parent; p != nullptr; p = p->parent) {
        if (p->Attr("class") == "layer") ly = p->Attr("data-layer");
        if (p->Attr("class") == "layer-group") lg = p->Attr("data-group");
    }
    return lg + "/" + ly;
}

// Whether an element lies in the group of the highlighted entities.
bool InHighlight(const TNode& n) {
    // The walk begins at the parent, so the highlight group itself does not count as lying in the
    // highlight.
    for (const TNode* p = n.parent; p != nullptr; p = p->parent)
        if (p->Attr("id") == "highlight") return true;
    return false;
}

// ---- path data --------------------------------------------------------------

struct TSubpath {
    std::vector<std::pair<double, double>> points;  // the start, then each end of a piece
    bool closed = false;
};

// Path data read as the SVG grammar has it, apart from the writer's code:
// every command, absolute and relative, repeated without its letter, and
// numbers in any form the grammar allows ("-.5", "1.5.25", "1e2"); arcs
// give their end points. Fails the test on anything it cannot read.
std::vector<TSubpath> Subpaths(const std::string& d) {
    std::vector<TSubpath> out;
    std::size_t i = 0;
    char cmd = 0;
    double x = 0, y = 0, sx = 0, sy = 0;
    const auto skip = [&] {
        while (i < d.size() && (d[i] == ' ' || d[i] == ',' || d[i] == '\n')) ++i;
    };
    const auto number = [&]() {
        skip();
        double v = 0;
        const auto r = std::from_chars(d.data() + i, d.data() + d.size(), v);
        if (r.ec != std::errc()) {
            ADD_FAILURE() << "no number at " << i << " of " << d.substr(0, 200);
            i = d.size();
            return 0.0;
        }
        i = static_cast<std::size_t>(r.ptr - d.data());
        return v;
    };
    const auto flag = [&]() {
        skip();
        if (i >= d.size() || (d[i] != '0' && d[i] != '1')) {
            ADD_FAILURE() << "no flag at " << i;
            i = d.size();
            return 0;
        }
        return d[i++] - '0';
    };
    const auto to = [&](double nx, double ny) {
        if (out.empty()) out.emplace_back();
        x = nx;
        y = ny;
        out.back().points.emplace_back(x, y);
    };
    while (true) {
        skip();
        if (i >= d.size()) break;
        const char c = d[i];
        if (std::isalpha(static_cast<unsigned char>(c)) && c != 'e' && c != 'E') {
            cmd = c;
            ++i;
            if (cmd == 'z' || cmd == 'Z') {
                if (!out.empty()) out.back().closed = true;
                x = sx;
                y = sy;
                continue;
            }
        } else if (cmd == 0 || cmd == 'z' || cmd == 'Z') {
            ADD_FAILURE() << "numbers without a command at " << i;
            break;
        }
        const bool rel = std::islower(static_cast<unsigned char>(cmd)) != 0;
        const double bx = rel ? x : 0, by = rel ? y : 0;
        switch (std::tolower(static_cast<unsigned char>(cmd))) {
            case 'm': {
                const double nx = number() + bx, ny = number() + by;
                out.emplace_back();
                to(nx, ny);
                sx = nx;
                sy = ny;
                cmd = rel ? 'l' : 'L';  // pairs after a move are lines
                break;
            }
            case 'l': {
                const double nx = number() + bx, ny = number() + by;
                to(nx, ny);
                break;
            }
            case 'h': to(number() + bx, y); break;
            case 'v': to(x, number() + by); break;
            case 'a': {
                for (int k = 0; k < 3; ++k) number();
                flag();
                flag();
                const double nx = number() + bx, ny = number() + by;
                to(nx, ny);
                break;
            }
            default: ADD_FAILURE() << "command " << cmd; return out;
        }
    }
    return out;
}

// The node pointers lead into root's own tree, so they are good only as long as this object stays
// where it is.
struct TDoc {
    TNode root;
    std::map<std::string, std::vector<TSubpath>> paths;  // by layer group / layer
    std::map<std::string, std::vector<const TNode*>> texts;
    // One entry for each path element, for checks on its attributes; the lists in paths hold the
    // subpaths and no longer tell which element they came from.
    std::vector<const TNode*> pathNodes;
};

void Read(const std::string& svg, TDoc& doc) {
    // A failed parse leaves Read but not the test that called it, which goes on with empty lists.
    ASSERT_TRUE(Parse(svg, doc.root));
    Walk(doc.root, [&doc](const TNode& n) {
        if (n.tag == "path") {
            doc.pathNodes.push_back(&n);
            // Highlighted elements share the key of the rest: a path in group 1, layer 2 is filed
            // under "1/2" in either place. Lookups by layer therefore work the same with and
            // without a highlight.
            for (TSubpath& s : Subpaths(n.Attr("d"))) doc.paths[GroupOf(n)].push_back(std::move(s));
        } else if (n.tag == "text") {
            doc.texts[GroupOf(n)].push_back(&n);
        }
    });
}

std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// WriteSvg hands over its text in pieces, and the sink's true asks for the next one. Joined, they
// are the whole document to compare with the tool's file.
std::string SvgOf(const TJGdata& jg, const picture::TSvgOptions& o) {
    std::string svg;
    EXPECT_TRUE(picture::WriteSvg(jg, o, [&svg](std::string_view s) {
        svg.append(s);
        return true;
    }));
    return svg;
}

// Must build the same key as GroupOf, such as "1/2" for group 1 and layer 2, or every lookup by
// layer fails.
std::string Layer(const TJwwEntAttr& a) {
    return std::to_string(a.LGrp) + "/" + std::to_string(a.Lay);
}

// A slack of 0.01 for coordinates that went through decimal text on their way into the SVG.
bool Near(double a, double b) { return std::fabs(a - b) < 1e-2; }

// The SVG's coordinates of a drawing point: the picture's pixels, y up.
picture::TView gView;
double SX(double x) { return gView.ToX(x); }
// ToY counts down from the top while the drawing group of the SVG counts up. With a height of 360,
// a ToY of 100 becomes 260.
double SY(double y) { return gView.height - gView.ToY(y); }

// Whether a piece of the layer begins or ends at (x, y): a subpath may go
// on from the end of the piece before, and a fill may run either way round.
bool StartsAt(const TDoc& doc, const std::string& layer, double x, double y) {
    auto it = doc.paths.find(layer);
    if (it == doc.paths.end()) return false;
    for (const TSubpath& s : it->second)
        for (const auto& [px, py] : s.points)
            if (Near(px, SX(x)) && Near(py, SY(y))) return true;
    return false;
}

// Whether a path is dots: each subpath one level piece as long as the
// stroke is wide (a square, in the picture's pixels like the fills).
bool IsDots(const TNode& p) {
    const double w = std::atof(p.Attr("stroke-width").c_str());
    for (const TSubpath& s : Subpaths(p.Attr("d")))
        if (s.points.size() != 2 || s.points[0].second != s.points[1].second ||
            !Near(s.points[1].first - s.points[0].first, w))
            return false;
    return w > 0;
}

// Whether a subpath of the layer lies wholly within `reach` of (x, y).
bool AllNear(const TDoc& doc, const std::string& layer, double x, double y, double reach) {
    auto it = doc.paths.find(layer);
    if (it == doc.paths.end()) return false;
    for (const TSubpath& s : it->second) {
        // A subpath without points would pass the test of its distances with nothing measured, so
        // it is ruled out here.
        bool all = !s.points.empty();
        for (const auto& [px, py] : s.points)
            all = all && std::hypot(px - SX(x), py - SY(y)) <= reach;
        if (all) return true;
    }
    return false;
}

bool HasText(const TDoc& doc, const std::string& layer, const std::u16string& text, double x,
             double y) {
    auto it = doc.texts.find(layer);
    if (it == doc.texts.end()) return false;
    for (const TNode* t : it->second) {
        // The y attribute has the opposite sign to SY, because texts lie in groups with scale(1
        // -1): a text at 260 in upward pixels is written with y="-260".
        if (t->text == ToUtf8(text) && Near(std::stod(t->Attr("x")), SX(x)) &&
            Near(std::stod(t->Attr("y")), -SY(y)))
            return true;
    }
    return false;
}

// The point of an ellipse with half axes r and r * he, turned by kaDeg. tDeg is the parameter on
// the unturned ellipse, not the angle seen from the centre. With r 10, he 0.5 and both angles 90,
// u is 0 and v is 5, and the turn gives (cx - 5, cy).
std::pair<double, double> EllipsePoint(double cx, double cy, double r, double he, double kaDeg,
                                       double tDeg) {
    constexpr double kPi = 3.14159265358979323846;
    const double ka = kaDeg * kPi / 180, t = tDeg * kPi / 180;
    const double u = r * std::cos(t), v = r * he * std::sin(t);
    return {cx + u * std::cos(ka) - v * std::sin(ka), cy + u * std::sin(ka) + v * std::cos(ka)};
}

// The result of a run of the tool: its status and what it wrote to stderr.
int RunRender(const std::string& args, std::string* err = nullptr) {
    const std::filesystem::path e = testdir::Make("render_err_") / "err.txt";
    // args goes into the command line as it is, so callers quote the paths in it. The blank before
    // 2> matters: after "--colour 8" it keeps the 8 apart from the number of the stream.
    const int status = toolrun::System(toolrun::Quote(toolrun::kTool) + " render " + args + " 2>" +
                                       toolrun::Quote(testdir::Utf8Name(e)));
    if (err != nullptr) *err = ReadFile(e);
    // The folder was made for this run alone, so it goes together with err.txt, and the file has
    // to be read before that.
    std::filesystem::remove_all(e.parent_path());
    return status;
}

// Loads into jg the same fixture the tool will read for itself, so the SVG made here and the
// tool's can be compared. Each test writes into its own folder, which TearDown removes.
class RenderCommand : public testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes gtest skip the test body, so a tool that was not built
        // shows as this one message with its path.
        ASSERT_TRUE(std::filesystem::exists(toolrun::kTool)) << toolrun::kTool;
        ASSERT_TRUE(jg.OpenTempFile(FromUtf8(kFixture)));
        dir = testdir::Make("render_");
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string Out(const std::string& name) const { return testdir::Utf8Name(dir / name); }
    TJGdata jg;
    std::filesystem::path dir;
};

}  // namespace

// The parameter says whether half of the fixture is highlighted.
class RenderEveryEntity : public RenderCommand, public testing::WithParamInterface<bool> {};

TEST_P(RenderEveryEntity, InItsGroup) {
    // Without highlight, and with half the entities highlighted (they lie
    // in a group of their own, over the rest, in their groups again).
    const bool lit = GetParam();
    const std::string out = Out("図.svg");
    ASSERT_EQ(RunRender(toolrun::Quote(kFixture) + " " + toolrun::Quote(out) + " --size 600x360" +
                        (lit ? " --layer-group 1" : "")),
              0);
    const std::string svg = ReadFile(testdir::Utf8Path(out));
    // The tool writes what the core writes.
    picture::TSvgOptions o;
    o.view = picture::FitView(picture::StoreExtent(jg), 600, 360);
    const std::vector<int32_t> group1{8,  9,  10, 11, 12, 13, 14, 15, 16, 17,
                                      18, 19, 20, 21, 22, 23, 24, 25, 26};
    if (lit) o.highlight = &group1;
    EXPECT_EQ(svg, SvgOf(jg, o));

    TDoc doc;
    Read(svg, doc);
    const TNode& svgNode = *doc.root.kids.at(0);
    EXPECT_EQ(svgNode.tag, "svg");
    EXPECT_EQ(svgNode.Attr("xml:lang"), "ja");
    EXPECT_EQ(svgNode.Attr("width"), "600");
    EXPECT_EQ(svgNode.Attr("height"), "360");
    bool fonts = false, flip = false;
    Walk(svgNode, [&](const TNode& n) {
        if (n.tag == "style") fonts = n.text.find("\"Noto Sans CJK JP\"") != std::string::npos;
        if (n.Attr("id") == "drawing") {
            double a, b, c, d, e, f;
            flip = std::sscanf(n.Attr("transform").c_str(), "matrix(%lf %lf %lf %lf %lf %lf)", &a,
                               &b, &c, &d, &e, &f) == 6 &&
                   a > 0 && d == -a && b == 0 && c == 0;
        }
        if (n.tag == "g" && n.Attr("class") == "text") {
            EXPECT_EQ(n.Attr("transform"), "scale(1 -1)");
        }
    });
    EXPECT_TRUE(fonts);
    EXPECT_TRUE(flip);
    // Lines keep their width at any zoom; fills and dots are areas of the
    // picture's pixels.
    int32_t dots = 0;
    for (const TNode* p : doc.pathNodes) {
        const bool stroke = p->Attr("fill") == "none";
        if (stroke && IsDots(*p)) {
            ++dots;
            EXPECT_EQ(p->Attr("vector-effect"), "");
        } else {
            EXPECT_EQ(p->Attr("vector-effect"), stroke ? "non-scaling-stroke" : "");
        }
    }
    EXPECT_GT(dots, 0);
    // Groups labelled with the names of the file.
    std::map<std::string, std::string> names;
    Walk(svgNode, [&](const TNode& n) {
        if (n.tag == "g" && !n.Attr("data-name").empty()) names[n.Attr("id")] = n.Attr("data-name");
    });
    EXPECT_EQ(names["lg0"], "共通");
    EXPECT_EQ(names[lit ? "ly1-1-lit" : "ly1-1"], "文字");
    if (lit) {
        EXPECT_EQ(names["lg1-lit"], "図形");
    }
    EXPECT_EQ(names["lg2"], "ソリッド");

    gView = o.view;
    const double reach = picture::kSymbolReachPx;
    int32_t checked = 0;
    for (int32_t m = 0; m < jg.EntN; ++m) {
        const TJwwEntNo e = jg.EntNo[static_cast<std::size_t>(m)];
        const auto i = static_cast<std::size_t>(e.no);
        SCOPED_TRACE("entry " + std::to_string(m) + " kind " + std::to_string(e.yn));
        switch (e.yn) {
            case 1: {
                const TJwwEntLine& l = jg.EntLine[i];
                EXPECT_TRUE(StartsAt(doc, Layer(l.att), l.x1, l.y1));
                break;
            }
            case 2: {
                const TJwwEntCircle& c = jg.EntCirc[i];
                EXPECT_TRUE(StartsAt(doc, Layer(c.att), c.cx + c.cr, c.cy));
                break;
            }
            case 3: {
                const TJwwEntArc& a = jg.EntArc[i];
                const auto [x, y] = EllipsePoint(a.cx, a.cy, a.cr, a.he, a.ka, a.sa);
                EXPECT_TRUE(StartsAt(doc, Layer(a.att), x, y));
                break;
            }
            case 4: {
                const TJwwEntText& t = jg.EntText[i];
                EXPECT_TRUE(HasText(doc, Layer(t.att), t.st, t.x1, t.y1));
                break;
            }
            case 5:
            case 6: {
                const double px = e.yn == 5 ? jg.EntPnt[i].px : jg.EntMark[i].px;
                const double py = e.yn == 5 ? jg.EntPnt[i].py : jg.EntMark[i].py;
                const TJwwEntAttr& a = e.yn == 5 ? jg.EntPnt[i].att : jg.EntMark[i].att;
                EXPECT_TRUE(AllNear(doc, Layer(a), px, py, reach));
                break;
            }
            case 7: {
                const TJwwEntDim& d = jg.EntDim[i];
                EXPECT_TRUE(StartsAt(doc, Layer(d.att), d.lin.x1, d.lin.y1));
                EXPECT_TRUE(HasText(doc, Layer(d.att), d.txt.st, d.txt.x1, d.txt.y1));
                break;
            }
            case 8: {
                const TJwwEntBlk& b = jg.EntBlk[i];
                EXPECT_TRUE(AllNear(doc, Layer(b.att), b.px, b.py, reach));
                bool named = false;
                for (const TNode* t : doc.texts[Layer(b.att)])
                    named = named || t->text == ToUtf8(b.nam);
                EXPECT_TRUE(named);
                break;
            }
            case 9:
                EXPECT_TRUE(
                    StartsAt(doc, Layer(jg.EntSld2[i].att), jg.EntSld2[i].x1, jg.EntSld2[i].y1));
                break;
            case 10:
                EXPECT_TRUE(
                    StartsAt(doc, Layer(jg.EntSld3[i].att), jg.EntSld3[i].x1, jg.EntSld3[i].y1));
                break;
            case 11:
                EXPECT_TRUE(
                    StartsAt(doc, Layer(jg.EntSld4[i].att), jg.EntSld4[i].x1, jg.EntSld4[i].y1));
                break;
            case 12: {  // a sector starts at its centre
                const TJwwEntSldC& s = jg.EntSldC[i];
                EXPECT_TRUE(StartsAt(doc, Layer(s.att), s.cx, s.cy));
                break;
            }
            case 13: {  // a segment at its first angle
                const TJwwEntSldC& s = jg.EntSldE[i];
                const auto [x, y] = EllipsePoint(s.cx, s.cy, s.cr, s.he, s.ka, s.sa);
                EXPECT_TRUE(StartsAt(doc, Layer(s.att), x, y));
                break;
            }
            default: {  // rings: a full one at angle 0, a part at its first angle
                const TJwwEntSldD& s = e.yn == 14 ? jg.EntSldO[i] : jg.EntSldG[i];
                const double t = std::fabs(s.da) >= 360 ? 0 : s.sa;
                const auto [x, y] = EllipsePoint(s.cx, s.cy, s.cr, s.he, s.ka, t);
                EXPECT_TRUE(StartsAt(doc, Layer(s.att), x, y));
                break;
            }
        }
        ++checked;
    }
    EXPECT_EQ(checked, 34);
    if (lit) {
        int32_t inHighlight = 0;
        Walk(doc.root,
             [&](const TNode& n) { inHighlight += n.tag == "path" && InHighlight(n) ? 1 : 0; });
        EXPECT_GT(inHighlight, 0);
    }
    // Nothing outside its layer: every subpath lies in a layer of the file.
    for (const auto& [layer, subs] : doc.paths)
        EXPECT_EQ(layer.find('?'), std::string::npos) << layer;
}
INSTANTIATE_TEST_SUITE_P(Render, RenderEveryEntity, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& i) {
                             return i.param ? "Highlighted" : "Plain";
                         });

TEST_F(RenderCommand, HighlightInTheGridsTerms) {
    struct TCase {
        const char* options;
        std::vector<int32_t> lit;  // entries drawn in the highlight colour
    };
    // A kind or colour given by name or by number selects the same entries. Several options narrow
    // each other down: group 1 holds entries 8 to 26, and with the kind added only 11 to 13
    // remain. The last case matches nothing, which is not an error: the tool still returns 0 and
    // writes the picture.
    const TCase cases[] = {
        {"--kind 円弧", {8, 9, 10}},
        {"--kind 2", {8, 9, 10}},
        {"--layer-group 1 --kind 文字", {11, 12, 13}},
        {"--layer-group 0 --layer 1", {4, 5, 6, 7}},
        {"--colour 線色8", {10}},
        {"--colour 8", {10}},
        {"--line-type 線種4", {5}},
        {"--kind 線 --width 1500", {6}},
        {"--kind 寸法 --layer-group 2", {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.options);
        const std::string out = Out("lit.svg");
        ASSERT_EQ(RunRender(toolrun::Quote(kFixture) + " " + toolrun::Quote(out) + " " + c.options),
                  0);
        const std::string svg = ReadFile(testdir::Utf8Path(out));
        picture::TSvgOptions o;
        // No --size is given here, so the tool has to fall back to 1920 by 1080 for the texts to
        // agree.
        o.view = picture::FitView(picture::StoreExtent(jg), 1920, 1080);
        // For the last case this points to an empty list, and the checks below still expect the
        // drawing to be dimmed.
        o.highlight = &c.lit;
        EXPECT_EQ(svg, SvgOf(jg, o));
        // The lit ones in the highlight colour, in the last group, over the
        // rest, in their layer groups and layers; none of the rest there.
        TDoc doc;
        Read(svg, doc);
        int32_t litElements = 0;
        Walk(doc.root, [&](const TNode& n) {
            if (n.tag != "path" && n.tag != "text") return;
            // A text gets its colour from the group around it. A path has its own: the fill if it
            // is a filled shape, otherwise the stroke.
            std::string colour = n.tag == "text" ? n.parent->Attr("fill") : n.Attr("fill");
            if (colour == "none") colour = n.Attr("stroke");
            // Works both ways: a lit element outside the highlight group fails, and so does a
            // dimmed one inside it.
            EXPECT_EQ(InHighlight(n), colour == "#ff0066") << colour;
            EXPECT_EQ(GroupOf(n).find('?'), std::string::npos);
            litElements += InHighlight(n) ? 1 : 0;
            // No entity keeps its own colour: the frame's black is dimmed.
            EXPECT_NE(colour, "#000000");
        });
        EXPECT_EQ(litElements > 0, !c.lit.empty());
    }
}

TEST_F(RenderCommand, HighlightEveryLayerGroupAndLayer) {
    // A line on each of the 256 layers: --layer-group G lights the 16 lines
    // of G, for every G, and --layer-group G --layer L the one line of G-L,
    // for every L (each in a group of its own: a run of the tool apiece).
    const std::string file = Out("layers.txt");
    {
        std::ofstream f(testdir::Utf8Path(file), std::ios::binary);
        const char* hex = "0123456789ABCDEF";
        for (int g = 0; g < 16; ++g)
            for (int l = 0; l < 16; ++l)
                f << "lg" << hex[g] << "\r\nly" << hex[l] << "\r\n"
                  << g * 20 << ' ' << l * 20 << ' ' << g * 20 + 10 << ' ' << l * 20 + 5 << "\r\n";
    }
    TJGdata layers;
    ASSERT_TRUE(layers.OpenTempFile(FromUtf8(file)));
    ASSERT_EQ(layers.EntN, 256);
    picture::TSvgOptions o;
    o.view = picture::FitView(picture::StoreExtent(layers), 1920, 1080);
    const char* hex = "0123456789ABCDEF";
    for (int g = 0; g < 16; ++g) {
        for (const int l : {-1, (g * 7 + 3) % 16}) {
            std::string options = std::string("--layer-group ") + hex[g];
            std::vector<int32_t> lit;
            for (int k = 0; k < 16; ++k)
                if (l < 0 || k == l) lit.push_back(g * 16 + k);
            if (l >= 0) options += std::string(" --layer ") + hex[l];
            SCOPED_TRACE(options);
            const std::string out = Out("layer.svg");
            ASSERT_EQ(RunRender(toolrun::Quote(file) + " " + toolrun::Quote(out) + " " + options),
                      0);
            o.highlight = &lit;
            EXPECT_EQ(ReadFile(testdir::Utf8Path(out)), SvgOf(layers, o));
        }
    }
}

TEST_F(RenderCommand, Errors) {
    const std::string out = Out("x.svg");
    std::filesystem::create_directory(testdir::Utf8Path(Out("フォルダ")));
    const std::string in = toolrun::Quote(kFixture);
    struct TCase {
        std::string args;
        std::string message;
    };
    const TCase cases[] = {
        {toolrun::Quote(Out("none.txt")) + " " + toolrun::Quote(out), "none.txt: no such file"},
        {toolrun::Quote(Out("フォルダ")) + " " + toolrun::Quote(out), "a folder, not a file"},
        {in + " " + toolrun::Quote(out) + " --size 0x10", "--size"},
        {in + " " + toolrun::Quote(out) + " --size big", "--size"},
        {in + " " + toolrun::Quote(out) + " --size 100x100abc", "not WIDTHxHEIGHT"},
        {in + " " + toolrun::Quote(out) + " --size 100x", "not WIDTHxHEIGHT"},
        {in + " " + toolrun::Quote(out) + " --size +100x100", "not WIDTHxHEIGHT"},
        {in + " " + toolrun::Quote(out) + " --size 32769x10", "1..32768"},
        {in + " " + toolrun::Quote(out) + " --size 10x99999999999", "1..32768"},
        {in + " " + toolrun::Quote(Out("図.png")), ".svg"},
        {in + " " + toolrun::Quote(Out("図.svg.txt")), ".svg"},
        {in + " " + toolrun::Quote(Out("フォルダ")), "a folder, not a file to write"},
        {in + " " + toolrun::Quote(out) + " --kind 線形", "--kind"},
        {in + " " + toolrun::Quote(out) + " --kind 14", "--kind"},
        {in + " " + toolrun::Quote(out) + " --layer-group G", "--layer-group"},
        {in + " " + toolrun::Quote(out) + " --layer 16", "--layer"},
        {in + " " + toolrun::Quote(out) + " --colour 線色x", "--colour"},
        {in + " " + toolrun::Quote(out) + " --width wide", "--width"},
        {in + " " + toolrun::Quote(Out("no folder/x.svg")), "cannot write"},
    };
    for (const TCase& c : cases) {
        std::string err;
        EXPECT_EQ(RunRender(c.args, &err), 2) << c.args;
        EXPECT_NE(err.find(c.message), std::string::npos) << c.args << ": " << err;
        EXPECT_FALSE(std::filesystem::exists(testdir::Utf8Path(out))) << c.args;
        EXPECT_FALSE(std::filesystem::exists(testdir::Utf8Path(Out("図.png")))) << c.args;
    }
    // Any case of the extension will do.
    EXPECT_EQ(RunRender(in + " " + toolrun::Quote(Out("図.SVG"))), 0);
    // An SVG that was there stays as it was when the new one cannot be made.
    { std::ofstream(testdir::Utf8Path(out)) << "old"; }
    EXPECT_EQ(RunRender(in + " " + toolrun::Quote(out) + " --kind bad"), 2);
    EXPECT_EQ(ReadFile(testdir::Utf8Path(out)), "old");
}

TEST(Svg, ExtremeRecordsGiveWellFormedXml) {
    const double inf = std::numeric_limits<double>::infinity();
    TJGdata jg;
    jg.A_Line(0, 0, 10, 10);
    jg.A_Line(std::nan(""), 0, 1, 1);
    // The width of this line, 2e308, is beyond the largest double of about 1.8e308, so a plain
    // subtraction of its ends gives infinity.
    jg.A_Line(-1e308, 0, 1e308, 1);
    jg.A_Circle(0, 0, 1e300);
    jg.A_Arc(0, 0, 5, 0, 90, 1e-300, 0);
    // U+0001 and U+FFFF may not appear in XML even as references, and each has to come out as
    // U+FFFD, the bytes EF BF BD checked below.
    jg.A_Text(0, 0, 0, 1, 0, u"<&>\"\x01\xFFFF" + std::u16string(10000, u'字'));
    jg.A_Text(0, inf, 0, 1, 0, u"x");
    jg.A_SolidO(0, 0, 1e250, 1, 0, 0, 360, 1);
    // The group name ends up in an attribute, where a bare quote would end the value early.
    jg.LGrpName[0] = u"a\"b<c>";
    picture::TSvgOptions o;
    o.view = picture::FitView(picture::StoreExtent(jg), 800, 600);
    const std::string svg = SvgOf(jg, o);
    TNode root;
    EXPECT_TRUE(Parse(svg, root));
    EXPECT_NE(svg.find("&lt;&amp;&gt;&quot;\xEF\xBF\xBD\xEF\xBF\xBD"), std::string::npos);
    EXPECT_NE(svg.find("data-name=\"a&quot;b&lt;c&gt;\""), std::string::npos);
    // A sink that refuses stops the writing at once.
    int32_t calls = 0;
    EXPECT_FALSE(picture::WriteSvg(jg, o, [&calls](std::string_view) {
        ++calls;
        return false;
    }));
    // After the first false the writer must not call again, so a full disk does not cost a whole
    // run.
    EXPECT_EQ(calls, 1);
}

// ---- the SVG's areas and numbers, read back -------------------------------------

namespace {

// A store read from exchange lines (UTF-8, with a byte-order mark).
void ReadLines(TJGdata& jg, const std::string& lines) {
    const std::filesystem::path dir = testdir::Make("svg_lines_");
    const std::filesystem::path f = dir / "JWC_TEMP.TXT";
    { std::ofstream(f, std::ios::binary) << "\xEF\xBB\xBF" << lines; }
    ASSERT_TRUE(jg.OpenTempFile(FromUtf8(testdir::Utf8Name(f))));
    std::filesystem::remove_all(dir);
}

// The winding number of the closed rings of `subs` about (x, y).
int Winding(const std::vector<TSubpath>& subs, double x, double y) {
    int w = 0;
    for (const TSubpath& s : subs) {
        const auto& p = s.points;
        for (std::size_t i = 0; i + 1 <= p.size() && p.size() > 1; ++i) {
            const auto [x0, y0] = p[i];
            const auto [x1, y1] = p[(i + 1) % p.size()];
            const double side = (x1 - x0) * (y - y0) - (x - x0) * (y1 - y0);
            if (y0 <= y && y1 > y && side > 0) ++w;
            if (y0 > y && y1 <= y && side < 0) --w;
        }
    }
    return w;
}

}  // namespace

// Fills that overlap stay filled where they overlap, as the window fills
// them: every fill of a path shares the nonzero rule, each area turned the
// same way round. Probed at points of the drawing, against the pixel
// picture of the same view.
TEST(Svg, OverlappingFillsAreFilledAsTheWindowFillsThem) {
    struct TCase {
        const char* what;
        const char* lines;
        double x, y;  // a drawing point to probe
        bool filled;
    };
    // One colour, one layer: the fills share one path.
    const std::string head = "lg0\r\nly0\r\nlc10 255\r\n";
    const TCase cases[] = {
        {"a ring with a sector over its hole and its ring",
         "so 0 0 100 1 0 0 360 50\r\nsg 0 0 100 1 0 90 270 0\r\n", -75, 0, true},
        {"the same, in the hole under the sector",
         "so 0 0 100 1 0 0 360 50\r\nsg 0 0 100 1 0 90 270 0\r\n", -25, -5, true},
        {"the same, in the hole outside the sector",
         "so 0 0 100 1 0 0 360 50\r\nsg 0 0 100 1 0 90 270 0\r\n", 20, 20, false},
        {"a circle with a segment over it",
         "sc 0 0 100 1 0 0 360 0\r\nse 0 0 100 0.6 0 0 180 0\r\n", 0, 30, true},
        {"a ring alone: its hole", "so 0 0 100 1 0 0 360 50\r\nsl 200 200 210 200 210 210\r\n", 10,
         0, false},
        {"two squares, one over the other",
         "sl 0 0 100 0 100 100 0 100\r\nsl 50 50 150 50 150 150 50 150\r\n", 75, 75, true},
        {"two squares turned opposite ways",
         "sl 0 0 100 0 100 100 0 100\r\nsl 50 50 50 150 150 150 150 50\r\n", 75, 75, true},
        {"a four-corner solid whose sides cross, over a square",
         "sl 0 0 100 100 100 0 0 100\r\nsl 0 0 100 0 100 100 0 100\r\n", 50, 20, true},
        {"a crossed solid over a square: its left triangle",
         "sl 0 0 100 100 100 0 0 100\r\nsl 0 0 100 0 100 100 0 100\r\n", 20, 50, true},
        {"a crossed solid over a square: its right triangle",
         "sl 0 0 100 100 100 0 0 100\r\nsl 0 0 100 0 100 100 0 100\r\n", 80, 50, true},
        {"a crossed solid alone: between its triangles",
         "sl 0 0 100 100 100 0 0 100\r\nsl 300 300 310 300 310 310\r\n", 50, 20, false},
        {"a crossed solid alone: in a triangle",
         "sl 0 0 100 100 100 0 0 100\r\nsl 300 300 310 300 310 310\r\n", 20, 50, true},
        {"three triangles over one point",
         "sl 0 0 100 0 50 100\r\nsl 0 10 100 10 50 110\r\nsl 0 20 100 20 50 120\r\n", 50, 50, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        TJGdata jg;
        ReadLines(jg, head + c.lines);
        picture::TSvgOptions o;
        o.view = picture::FitView(picture::StoreExtent(jg), 400, 300);
        TDoc doc;
        Read(SvgOf(jg, o), doc);
        std::vector<TSubpath> fills;
        int32_t fillPaths = 0;
        for (const TNode* p : doc.pathNodes) {
            if (p->Attr("fill") == "none") continue;
            ++fillPaths;
            EXPECT_EQ(p->Attr("fill-rule"), "");  // nonzero
            for (TSubpath& s : Subpaths(p->Attr("d"))) fills.push_back(std::move(s));
        }
        EXPECT_EQ(fillPaths, 1);
        const double px = o.view.ToX(c.x), py = o.view.ToY(c.y);
        const bool svg = Winding(fills, px, o.view.height - py) != 0;
        EXPECT_EQ(svg, c.filled);
        // The window's picture at the same point.
        picture::TPicture pic(jg);
        std::vector<picture::TPixel> pixels(400u * 300u);
        pic.Draw(o.view, {}, pixels.data(), 400);
        const picture::TPixel at =
            pixels[static_cast<std::size_t>(py) * 400 + static_cast<std::size_t>(px)] & 0xFFFFFF;
        EXPECT_EQ(at != 0xFFFFFF, c.filled) << std::hex << at;
    }
}

// The numbers of the path data, read back by the parser above (not the
// writer's code), put every end of every piece where the picture has it,
// to the thousandth of a pixel the SVG keeps: the relative steps of long
// paths add up without drift, in every form a number takes.
TEST(Svg, NumbersReadBackToWhereThePointsLie) {
    TJGdata jg;
    std::string lines = "lg0\r\nly0\r\nlc1\r\nlt1\r\n";
    // A long chain, a spray of short pieces, level and upright ones, tiny
    // and huge coordinates.
    uint64_t r = 12345;
    const auto rnd = [&r] {
        r = r * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>(r >> 11) / 9007199254740992.0;
    };
    struct TLine {
        double x1, y1, x2, y2;
    };
    std::vector<TLine> want;
    double x = 0, y = 0;
    for (int i = 0; i < 3000; ++i) {
        TLine l{x, y, x + (rnd() - 0.5) * 40, y + (rnd() - 0.5) * 40};
        if (i % 7 == 0) l.y2 = l.y1;
        if (i % 11 == 0) l.x2 = l.x1;
        if (i % 13 == 0) l = {rnd() * 5000, rnd() * 3000, rnd() * 5000, rnd() * 3000};
        want.push_back(l);
        x = l.x2;
        y = l.y2;
    }
    char buf[160];
    for (const TLine& l : want) {
        std::snprintf(buf, sizeof buf, "%.4f %.4f %.4f %.4f\r\n", l.x1, l.y1, l.x2, l.y2);
        lines += buf;
    }
    ReadLines(jg, lines);
    ASSERT_EQ(jg.EntN, static_cast<int32_t>(want.size()));
    picture::TSvgOptions o;
    o.view = picture::FitView(picture::StoreExtent(jg), 1920, 1080);
    TDoc doc;
    Read(SvgOf(jg, o), doc);
    std::vector<std::pair<double, double>> got;
    for (const auto& [layer, subs] : doc.paths)
        for (const TSubpath& s : subs) got.insert(got.end(), s.points.begin(), s.points.end());
    // Every end of every line is a point of the path, to half a thousandth
    // and the double's own error.
    std::sort(got.begin(), got.end());
    int32_t missing = 0;
    for (const TLine& l : want) {
        for (const auto& [dx, dy] : {std::pair{l.x1, l.y1}, std::pair{l.x2, l.y2}}) {
            const double px = o.view.ToX(dx);
            const double py = o.view.height - o.view.ToY(dy);
            const auto it = std::lower_bound(got.begin(), got.end(), std::pair{px - 6e-4, -1e300});
            bool found = false;
            for (auto j = it; j != got.end() && j->first <= px + 6e-4; ++j)
                found = found || std::fabs(j->second - py) <= 6e-4;
            missing += found ? 0 : 1;
        }
    }
    EXPECT_EQ(missing, 0);
}
