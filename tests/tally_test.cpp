// Every tally against a classification written out here, one entity at a
// time: the groups, each group's entities (ascending, the count their
// number), its total length and area; on generated drawings of both mixes,
// on a store of every kind with odd names, texts, sizes and attributes and a
// shuffled list, on a long list grouped on several processors, and on the
// entries of an area alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <map>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "bench/gen/GenExchange.h"
#include "count/Tally.h"
#include "count/TallyMeasure.h"
#include "tests/TallyStore.h"
#include "tests/TempDir.h"
#include "util/CodePage.h"

namespace {

using namespace jww::tally;
using TKeyTexts = std::vector<std::u16string>;

// ---- the classification, written out --------------------------------------

std::u16string Hex(int32_t v) { return std::u16string(1, u"0123456789ABCDEF"[v]); }
std::u16string Dec(int64_t v) { return FromUtf8(std::to_string(v)); }

// Writes v with p decimals by scaling, rounding to a whole number and putting the point back among
// its digits. With p = 3, 12.345 becomes 12345 and then "12.345"; a value that rounds to zero from
// below loses its sign, since -0 turns into the integer 0.
std::u16string Fixed(double v, int32_t p) {
    double scale = 1;
    for (int32_t i = 0; i < p; ++i) scale *= 10;
    // In the default rounding mode a half goes to the even neighbour, so 2.5 with p = 0 gives "2",
    // not "3".
    const double q = std::nearbyint(v * scale);
    // The limit lies just under 2^63, about 9.22e18, so the cast below is defined and -n cannot
    // overflow. NaN, the infinities and sizes such as 1e300 share the one key "？".
    if (!std::isfinite(q) || std::fabs(q) > 9e18) return u"？";
    const auto n = static_cast<int64_t>(q);
    std::string s = std::to_string(n < 0 ? -n : n);
    if (p > 0) {
        // Leading zeros make room for a digit before the point: 5 with p = 3 is padded to "0005"
        // and becomes "0.005".
        if (static_cast<int32_t>(s.size()) <= p) s.insert(0, static_cast<std::size_t>(p + 1) - s.size(), '0');
        s.insert(s.size() - static_cast<std::size_t>(p), ".");
    }
    return FromUtf8((n < 0 ? "-" : "") + s);
}

// Kinds 2 and 3 share a name, as do 14 and 15, so a tally by kind puts circles and arcs into one
// group. The index must be 1 to 15; Classify has turned away other kinds before it asks for a
// name.
std::u16string KindName(int32_t yn) {
    static const char16_t* names[] = {u"",      u"線",    u"円弧",  u"円弧",  u"文字",  u"点",
                                      u"点マ",  u"寸法",  u"BLOCK", u"線SLD", u"３SLD", u"４SLD",
                                      u"円SLD", u"円周S", u"円環S", u"円環S"};
    return names[yn];
}

// The range is also what Hex can index, so the names below test it before they call Hex.
bool In16(int32_t v) { return v >= 0 && v <= 15; }

// One value out of range spoils the whole name: group 10 with layer 3 gives "A－3", group 10 with
// layer 16 gives "？".
std::u16string LayerName(const TJwwEntAttr& a) {
    return In16(a.LGrp) && In16(a.Lay) ? Hex(a.LGrp) + u"－" + Hex(a.Lay) : u"？";
}
// The layer is tested too, although it is not shown: group 3 with layer 16 is "？" and not "[3]".
std::u16string GroupName(const TJwwEntAttr& a) {
    return In16(a.LGrp) && In16(a.Lay) ? u"[" + Hex(a.LGrp) + u"]" : u"？";
}
// Two separate ranges are numbered from 1: 101 becomes SXF1 and 356 becomes SXF256. The values
// between them, 11 to 100, and those beyond either end share "？".
std::u16string ColourName(int32_t c) {
    if (c >= 1 && c <= 10) return u"線色" + Dec(c);
    if (c >= 101 && c <= 356) return u"SXF" + Dec(c - 100);
    return u"？";
}
// Built like the colours with other bounds: 31 becomes SXF1 and 62 becomes SXF32, while 20 to 30
// have no name.
std::u16string TypeName(int32_t t) {
    if (t >= 1 && t <= 19) return u"線種" + Dec(t);
    if (t >= 31 && t <= 62) return u"SXF" + Dec(t - 30);
    return u"？";
}
std::u16string WidthName(int32_t w) { return w >= 0 && w <= 30000 ? Dec(w) : u"？"; }

// Full-width digits and Latin letters lie 0xFEE0 above their ASCII forms, so 0xFF21 becomes 0x41,
// "A". The ideographic space is outside that run and is handled by itself; other full-width signs,
// such as "－", stay as they are.
std::u16string Folded(const std::u16string& s) {
    std::u16string out;
    for (char16_t c : s) {
        if (c == 0x3000) c = u' ';
        else if ((c >= 0xFF10 && c <= 0xFF19) || (c >= 0xFF21 && c <= 0xFF3A) ||
                 (c >= 0xFF41 && c <= 0xFF5A))
            c = static_cast<char16_t>(c - 0xFEE0);
        out += c;
    }
    return out;
}

// What one group should hold. The flags say that the group has a member of a kind with a length or
// an area, even when its number was not finite and added nothing to the sum.
struct TWant {
    int32_t count = 0;
    std::vector<int32_t> members;
    bool hasLength = false, hasArea = false;
    double length = 0, area = 0;
};

// The key texts of entry m, or false when the tally does not take it.
bool Classify(const TJGdata& jg, int32_t m, const TTallyOptions& o, TKeyTexts& keys) {
    // The caller uses one vector for all entries, so the texts of the previous entry must go
    // first.
    keys.clear();
    const TJwwEntNo e = jg.EntNo[static_cast<std::size_t>(m)];
    const TJwwEntAttr* att = nullptr;
    std::u16string entityText;
    int32_t takes = 0;  // the kinds the entity key takes: 0 every kind
    for (TTallyBy by : o.by) {
        if (by == TTallyBy::Block) takes = 8;
        if (by == TTallyBy::Text) takes = 4;
        if (by == TTallyBy::Radius) takes = 2;  // and 3
        if (by == TTallyBy::Length) takes = 1;
    }
    // A key taken from the entity itself narrows the tally to the kinds that have it; radius is
    // the one that admits two, circles and arcs. A tally by layer alone leaves takes at 0 and
    // admits any kind handled below.
    const bool kindOk = takes == 0 || e.yn == takes || (takes == 2 && e.yn == 3);
    if (!kindOk) return false;
    // The entry's number has to lie within the count of its own kind's records. The test comes
    // first in each case below, because for a negative number the index i wraps round to a huge
    // value.
    auto valid = [&](int32_t n) { return e.no >= 0 && e.no < n; };
    const auto i = static_cast<std::size_t>(e.no);
    switch (e.yn) {
        case 1:
            if (!valid(jg.EntLineN)) return false;
            att = &jg.EntLine[i].att;
        {
            // The plain square root, the same on every system (hypot is
            // not): a length at a rounding's half rounds the same here.
            const double dx = jg.EntLine[i].x2 - jg.EntLine[i].x1;
            const double dy = jg.EntLine[i].y2 - jg.EntLine[i].y1;
            entityText = Fixed(std::sqrt(dx * dx + dy * dy), o.precision);
        }
            break;
        case 2:
            if (!valid(jg.EntCircN)) return false;
            att = &jg.EntCirc[i].att;
            // The sign is dropped, so radii -3 and 3 fall into the same group, "3.000".
            entityText = Fixed(std::fabs(jg.EntCirc[i].cr), o.precision);
            break;
        case 3: {
            if (!valid(jg.EntArcN)) return false;
            const TJwwEntArc& a = jg.EntArc[i];
            att = &a.att;
            const std::u16string r = Fixed(std::fabs(a.cr), o.precision);
            const std::u16string r2 = Fixed(std::fabs(a.cr * a.he), o.precision);
            // An arc is named by both half axes, as "10.000×2.500" for radius 10 and ratio 0.25.
            // When the two round to the same text a single one is written, which puts round arcs,
            // and nearly round ones, with circles of that radius.
            entityText = r == u"？" || r2 == u"？" ? u"？" : r == r2 ? r : r + u"×" + r2;
            break;
        }
        case 4:
            if (!valid(jg.EntTextN)) return false;
            att = &jg.EntText[i].att;
            // Folding happens before the texts are compared, so "Ｄ１" and "D1" become one group
            // with it and stay two without it.
            entityText = o.fold ? Folded(jg.EntText[i].st) : jg.EntText[i].st;
            break;
        case 5: if (!valid(jg.EntPntN)) return false; att = &jg.EntPnt[i].att; break;
        case 6: if (!valid(jg.EntMarkN)) return false; att = &jg.EntMark[i].att; break;
        case 7: if (!valid(jg.EntDimN)) return false; att = &jg.EntDim[i].att; break;
        case 8:
            if (!valid(jg.EntBlkN)) return false;
            att = &jg.EntBlk[i].att;
            entityText = jg.EntBlk[i].nam;
            break;
        case 9: if (!valid(jg.EntSld2N)) return false; att = &jg.EntSld2[i].att; break;
        case 10: if (!valid(jg.EntSld3N)) return false; att = &jg.EntSld3[i].att; break;
        case 11: if (!valid(jg.EntSld4N)) return false; att = &jg.EntSld4[i].att; break;
        case 12: if (!valid(jg.EntSldCN)) return false; att = &jg.EntSldC[i].att; break;
        case 13: if (!valid(jg.EntSldEN)) return false; att = &jg.EntSldE[i].att; break;
        case 14: if (!valid(jg.EntSldON)) return false; att = &jg.EntSldO[i].att; break;
        case 15: if (!valid(jg.EntSldGN)) return false; att = &jg.EntSldG[i].att; break;
        default: return false;
    }
    // The keys are put in the order the options ask for, which makes {Block, Layer} and {Layer,
    // Block} different keys for the same entity. att is set by now, as each case that did not
    // return has assigned it.
    for (TTallyBy by : o.by) {
        switch (by) {
            case TTallyBy::Block:
            case TTallyBy::Text:
            case TTallyBy::Radius:
            case TTallyBy::Length: keys.push_back(entityText); break;
            case TTallyBy::Kind: keys.push_back(KindName(e.yn)); break;
            case TTallyBy::Layer: keys.push_back(LayerName(*att)); break;
            case TTallyBy::LayerGroup: keys.push_back(GroupName(*att)); break;
            case TTallyBy::Colour: keys.push_back(ColourName(att->Col)); break;
            case TTallyBy::LineType: keys.push_back(TypeName(att->Ltp)); break;
            case TTallyBy::Width: keys.push_back(WidthName(att->Wid)); break;
        }
    }
    return true;
}

// What entry m measures, from the records: a line's, circle's and round
// arc's lengths by their formulas, elliptic arcs by the measure under test
// (checked against an integral on its own), areas of filled solids.
void Measure(const TJGdata& jg, int32_t m, TWant& w) {
    const TJwwEntNo e = jg.EntNo[static_cast<std::size_t>(m)];
    // No range test is needed here: ExpectTally measures an entry after Classify has accepted it.
    const auto i = static_cast<std::size_t>(e.no);
    // A single NaN would turn the group's whole sum into NaN, so such values are left out: 1, NaN
    // and 2.5 add up to 3.5. The entity still counts as a member.
    auto add = [](double& sum, double v) {
        if (std::isfinite(v)) sum += v;
    };
    constexpr double kPi = std::numbers::pi;
    switch (e.yn) {
        case 1: {
            const TJwwEntLine& l = jg.EntLine[i];
            w.hasLength = true;
            add(w.length, std::hypot(l.x2 - l.x1, l.y2 - l.y1));
            break;
        }
        case 2:
            w.hasLength = true;
            add(w.length, 2 * kPi * std::fabs(jg.EntCirc[i].cr));
            break;
        case 3: {
            const TJwwEntArc& a = jg.EntArc[i];
            w.hasLength = true;
            if (a.he == 1) {
                // fmod keeps the sign of the difference, and a sweep that is not positive gets a
                // full turn added. From 270 to 90 degrees gives -180 and so 180; equal angles give
                // 0 and so the full 360.
                double sweep = std::fmod(a.ea - a.sa, 360.0);
                if (!(sweep > 0)) sweep += 360;
                add(w.length, std::fabs(a.cr) * sweep * kPi / 180);
            } else {
                add(w.length, LengthOf(a));
            }
            break;
        }
        case 10: {
            const TJwwEntSld3& s = jg.EntSld3[i];
            w.hasArea = true;
            // Half the cross product of two sides; fabs makes the direction of the corners
            // irrelevant. Corners (0,0), (4,0) and (0,3) give 12 / 2 = 6.
            add(w.area, std::fabs((s.x2 - s.x1) * (s.y3 - s.y1) - (s.x3 - s.x1) * (s.y2 - s.y1)) / 2);
            break;
        }
        // From here on the areas come from the tally's own AreaOf, so these five cases check which
        // areas are summed into which group and not the formulas.
        case 11: w.hasArea = true; add(w.area, AreaOf(jg.EntSld4[i])); break;
        case 12: w.hasArea = true; add(w.area, AreaOf(12, jg.EntSldC[i])); break;
        case 13: w.hasArea = true; add(w.area, AreaOf(13, jg.EntSldE[i])); break;
        case 14: w.hasArea = true; add(w.area, AreaOf(14, jg.EntSldO[i])); break;
        case 15: w.hasArea = true; add(w.area, AreaOf(15, jg.EntSldG[i])); break;
        // Kinds 4 to 9 have neither length nor area, so both flags stay false for groups made of
        // them alone.
        default: break;
    }
}

// Builds the expected groups entry by entry, then holds the tally against them. Equal group counts
// are required first; after that each group is looked up by its key texts and compared in count,
// members, flags and sums. A null within means the whole list.
void ExpectTally(const TJGdata& jg, const TTallyOptions& o, const std::vector<int32_t>* within,
                 const std::string& what) {
    // The map sorts by code units, which puts "10.000" before "9.000", so its order says nothing
    // about the tally's. Groups are therefore found by key, and their order is tested with
    // KeyLess.
    std::map<TKeyTexts, TWant> want;
    std::vector<int32_t> all;
    if (within) {
        // The positions must be ascending, since the members are compared as sequences and not as
        // sets.
        all = *within;
    } else {
        for (int32_t m = 0; m < jg.EntN; ++m) all.push_back(m);
    }
    TKeyTexts keys;
    for (int32_t m : all) {
        if (!Classify(jg, m, o, keys)) continue;
        TWant& w = want[keys];
        ++w.count;
        w.members.push_back(m);
        Measure(jg, m, w);
    }
    const TTally t = TTally::Build(jg, o, within);
    ASSERT_EQ(t.Groups().size(), want.size()) << what;
    int32_t entities = 0;
    for (std::size_t g = 0; g < t.Groups().size(); ++g) {
        const TTallyGroup& group = t.Groups()[g];
        const TKeyTexts got = t.KeyTexts(g);
        const auto found = want.find(got);
        ASSERT_NE(found, want.end()) << what << ": a group no entity is in, " << ToUtf8(got[0]);
        const TWant& w = found->second;
        const auto members = t.Members(g);
        EXPECT_EQ(group.count, w.count) << what << " " << ToUtf8(got[0]);
        EXPECT_EQ(std::vector<int32_t>(members.begin(), members.end()), w.members)
            << what << " " << ToUtf8(got[0]);
        EXPECT_EQ(group.hasLength, w.hasLength) << what;
        EXPECT_EQ(group.hasArea, w.hasArea) << what;
        // The tolerance grows with the sum but never falls under 1e-9: a length of 1000 may differ
        // by about 1e-6. Adding the same numbers in another order can change the last digits.
        EXPECT_NEAR(group.length, w.length, 1e-9 * (1 + w.length)) << what << " " << ToUtf8(got[0]);
        EXPECT_NEAR(group.area, w.area, 1e-9 * (1 + w.area)) << what << " " << ToUtf8(got[0]);
        entities += group.count;
        // In the order of the keys: never before the group ahead of it.
        if (g > 0) {
            EXPECT_FALSE(KeyLess(t.Key(g), t.Key(g - 1), o)) << what;
        }
    }
    // The total must be that of the groups, without the entries that the tally did not take.
    EXPECT_EQ(t.Entities(), entities) << what;
}

// Each key alone, then folding and coarser precisions, then keys joined in both orders. No entry
// holds more than one of Block, Text, Radius and Length, which Classify relies on when it picks
// the kinds to take.
std::vector<TTallyOptions> EveryKindOfTally() {
    using B = TTallyBy;
    std::vector<TTallyOptions> v;
    auto add = [&](std::vector<B> by, bool fold = false, int32_t precision = 3) {
        v.push_back({std::move(by), fold, precision});
    };
    add({B::Block});
    add({B::Text});
    add({B::Text}, true);
    add({B::Radius});
    // With no decimals more sizes meet in one group: 2.5 and 2.4999999 both become "2".
    add({B::Radius}, false, 0);
    add({B::Length});
    add({B::Length}, false, 1);
    add({B::Kind});
    add({B::Layer});
    add({B::LayerGroup});
    add({B::Colour});
    add({B::LineType});
    add({B::Width});
    add({B::Block, B::Layer});
    add({B::Layer, B::Block});
    add({B::Text, B::Colour}, true);
    // The second key splits nothing here, as circles and arcs have the same kind name; it must not
    // tear a radius group apart.
    add({B::Radius, B::Kind}, false, 2);
    add({B::Length, B::Width, B::LineType}, false, 0);
    add({B::Kind, B::Layer, B::Colour});
    return v;
}

std::string Describe(const TTallyOptions& o) {
    std::string s;
    for (TTallyBy by : o.by) s += std::string(TallyByName(by)) + ",";
    return s + (o.fold ? " fold" : "") + " p" + std::to_string(o.precision);
}

// Takes the drawing through a real file, written by the generator and read back by the store. It
// returns nothing because the ASSERT macros can be used only in functions returning void.
void LoadGenerated(TJGdata& jg, int64_t entities, TGenMix mix) {
    const std::filesystem::path dir = testdir::Make("tally_");
    const std::filesystem::path file = dir / "JWC_TEMP.TXT";
    ASSERT_TRUE(WriteExchangeFile(testdir::Utf8Name(file), entities, 11, nullptr, mix));
    ASSERT_TRUE(jg.OpenTempFile(FromUtf8(testdir::Utf8Name(file))));
    std::filesystem::remove_all(dir);
    ASSERT_EQ(jg.EntN, entities);
}

// A store of every kind: block names and texts in both widths, empty ones,
// radii and lengths at and about the rounding's half, elliptic arcs, solids
// of every shape, numbers that are not finite, attributes in and out of
// every range; entries of no kind or no record; the list shuffled.
void FillEveryKind(TJGdata& jg, uint32_t seed) {
    std::mt19937 rng(seed);
    auto pick = [&rng](const auto& a) { return a[rng() % std::size(a)]; };
    const char16_t* names[] = {u"DOOR", u"ドア", u"", u"WIN-1", u"ＷＩＮ－１", u"outlet"};
    const char16_t* texts[] = {u"D1", u"Ｄ１", u"ＤＷ１", u"DW1", u"洋室", u"", u"　", u"D 1",
                               u"Ｄ　１", u"ａｂｃ", u"abc"};
    // 1.0005 and 0.9995 sit about a half of the third decimal, -3 needs its sign dropped, 1e300 is
    // too large for a fixed text, and 1e-7 rounds to "0.000".
    const double sizes[] = {1.0, 1.0005, 0.9995, 2.5, 2.4999999, 12.345, 0, -3, 1e300,
                            std::nan(""), 1e-7, 100};
    const int32_t layers[] = {0, 15, 7, -1, 16, 3};
    const int32_t colours[] = {1, 10, 11, 101, 356, 357, 0};
    const int32_t types[] = {1, 19, 20, 31, 62, 63};
    const int32_t widths[] = {0, 30000, 30001, -1, 7};
    auto attr = [&] {
        TJwwEntAttr a;
        // Two thirds of the values are drawn from the valid 0 to 15 and the rest from the list,
        // whose -1 and 16 lie just outside.
        a.LGrp = rng() % 3 == 0 ? pick(layers) : static_cast<int32_t>(rng() % 16);
        a.Lay = rng() % 3 == 0 ? pick(layers) : static_cast<int32_t>(rng() % 16);
        a.Col = pick(colours);
        a.Ltp = pick(types);
        a.Wid = pick(widths);
        return a;
    };
    // Multiples of 1/8 from -125 to 125, which a double holds exactly. The cast comes before the
    // subtraction because the generator's numbers are unsigned and would wrap below zero.
    auto coord = [&] { return static_cast<double>(static_cast<int32_t>(rng() % 2001) - 1000) / 8; };
    for (int32_t n = 0; n < 4000; ++n) {
        switch (1 + rng() % 15) {
            case 1: {
                auto& e = Put<1>(jg);
                e.att = attr();
                e.x1 = coord(), e.y1 = coord();
                const double len = pick(sizes), ang = static_cast<double>(rng() % 360) * std::numbers::pi / 180;
                // The length is only nearly the picked size after cosine and sine, so one at a
                // half may land on either side of it. A size of -3 gives a line of length 3 drawn
                // the other way.
                e.x2 = e.x1 + len * std::cos(ang);
                e.y2 = e.y1 + len * std::sin(ang);
                break;
            }
            case 2: {
                auto& e = Put<2>(jg);
                e.att = attr();
                e.cr = pick(sizes);
                break;
            }
            case 3: {
                auto& e = Put<3>(jg);
                e.att = attr();
                e.cr = pick(sizes);
                e.he = rng() % 2 ? 1.0 : pick(sizes) / 4;
                // Both angles run from -360 to 359, so that the difference can be negative, zero
                // or more than a full turn.
                e.sa = static_cast<double>(rng() % 720) - 360;
                e.ea = static_cast<double>(rng() % 720) - 360;
                break;
            }
            case 4: {
                auto& e = Put<4>(jg);
                e.att = attr();
                e.st = pick(texts);
                break;
            }
            case 5: Put<5>(jg).att = attr(); break;
            case 6: Put<6>(jg).att = attr(); break;
            case 7: Put<7>(jg).att = attr(); break;
            case 8: {
                auto& e = Put<8>(jg);
                e.att = attr();
                e.nam = pick(names);
                break;
            }
            case 9: Put<9>(jg).att = attr(); break;
            case 10: {
                auto& e = Put<10>(jg);
                e.att = attr();
                // The comma operator fixes the order of the calls, so the same seed gives the same
                // corners with any compiler; as function arguments their order would be open.
                e.x1 = coord(), e.y1 = coord(), e.x2 = coord(), e.y2 = coord(), e.x3 = coord();
                // About one triangle in twenty gets an area that is NaN; it must be counted but
                // not summed.
                e.y3 = rng() % 20 == 0 ? std::nan("") : coord();
                break;
            }
            case 11: {
                auto& e = Put<11>(jg);
                e.att = attr();
                e.x1 = coord(), e.y1 = coord(), e.x2 = coord(), e.y2 = coord();
                e.x3 = coord(), e.y3 = coord(), e.x4 = coord(), e.y4 = coord();
                break;
            }
            case 12:
            case 13: {
                // Just the chosen side of the conditional runs, so one record is added. The coin
                // decides the kind, not the case label that led here.
                auto& e = rng() % 2 ? Put<12>(jg) : Put<13>(jg);
                e.att = attr();
                e.cr = pick(sizes), e.he = 0.5, e.da = static_cast<double>(rng() % 800) - 400;
                break;
            }
            default: {
                auto& e = rng() % 2 ? Put<14>(jg) : Put<15>(jg);
                e.att = attr();
                e.cr = 10, e.he = rng() % 2 ? 1.0 : 0.25, e.ri = pick(sizes);
                e.da = static_cast<double>(rng() % 800) - 400;
                break;
            }
        }
    }
    // None of these four entries may appear in a tally: kinds 0 and 16 do not exist, and block
    // 2^30 and text -1 have no record.
    jg.SetEntNo(0, 0);
    jg.SetEntNo(16, 0);
    jg.SetEntNo(8, 1 << 30);
    jg.SetEntNo(4, -1);
    // After the shuffle an entry's position no longer follows its record number, so confusing the
    // two would show in the members.
    std::shuffle(jg.EntNo.begin(), jg.EntNo.begin() + jg.EntN, rng);
}

}  // namespace

TEST(Tally, GeneratedDrawingsEveryTally) {
    for (TGenMix mix : {TGenMix::kPlain, TGenMix::kVaried}) {
        TJGdata jg;
        LoadGenerated(jg, 20000, mix);
        for (const TTallyOptions& o : EveryKindOfTally())
            ExpectTally(jg, o, nullptr, (mix == TGenMix::kPlain ? "plain " : "varied ") + Describe(o));
    }
}

TEST(Tally, EveryKindOddNumbersShuffledList) {
    TJGdata jg;
    FillEveryKind(jg, 3);
    for (const TTallyOptions& o : EveryKindOfTally()) ExpectTally(jg, o, nullptr, Describe(o));
}

TEST(Tally, ALongListGroupedOnSeveralProcessors) {
    // Long enough to be hashed and grouped in shards: the same groups and
    // sums as one entity at a time.
    TJGdata jg;
    LoadGenerated(jg, 150000, TGenMix::kVaried);
    using B = TTallyBy;
    for (const TTallyOptions& o :
         {TTallyOptions{{B::Layer}}, TTallyOptions{{B::Text}, true}, TTallyOptions{{B::Radius}},
          TTallyOptions{{B::Length, B::Colour}, false, 1}})
        ExpectTally(jg, o, nullptr, "long " + Describe(o));
}

TEST(Tally, TheEntriesOfAnAreaAlone) {
    TJGdata jg;
    FillEveryKind(jg, 8);
    std::mt19937 rng(4);
    std::vector<int32_t> within;
    // About a third of the list, gathered in ascending order as ExpectTally needs it.
    for (int32_t m = 0; m < jg.EntN; ++m)
        if (rng() % 3 == 0) within.push_back(m);
    for (const TTallyOptions& o : EveryKindOfTally()) ExpectTally(jg, o, &within, "area " + Describe(o));
    // An empty list of entries is not the same as none given: it must yield no groups, where a
    // null pointer would tally the whole drawing.
    const std::vector<int32_t> none;
    EXPECT_TRUE(TTally::Build(jg, {{TTallyBy::Kind}}, &none).Groups().empty());
}

TEST(Tally, WordsForKeysAndFolding) {
    // Letters, digits and the space are narrowed, while the kanji and the full-width hyphen come
    // through unchanged.
    EXPECT_EQ(FoldWidth(u"ＤＷ１　ａｚＡＺ０９洋室－"), u"DW1 azAZ09洋室－");
    // The first argument is already a whole number of the last decimal, so 12345 with 3 decimals
    // is 12.345.
    EXPECT_EQ(FixedText(12345, 3), u"12.345");
    EXPECT_EQ(FixedText(5, 3), u"0.005");
    EXPECT_EQ(FixedText(-5, 2), u"-0.05");
    EXPECT_EQ(FixedText(7, 0), u"7");
    // The smallest 64-bit integer has no positive counterpart, so its digits cannot be had by
    // simply negating it.
    EXPECT_EQ(FixedText(INT64_MIN, 0), u"-9223372036854775808");
    EXPECT_EQ(RoundedText(2.5, 3), u"2.500");
    EXPECT_EQ(RoundedText(std::nan(""), 3), u"？");
    for (int32_t i = 0; i < kTallyByCount; ++i) {
        const auto by = static_cast<TTallyBy>(i);
        EXPECT_EQ(TallyByFromName(TallyByName(by)), by);
    }
    EXPECT_FALSE(TallyByFromName("size").has_value());
}

TEST(Tally, OptionsItCannotTake) {
    using B = TTallyBy;
    // An empty text means that the options can be used; the cases after it must each give a
    // reason.
    EXPECT_EQ(TallyOptionsFault({{B::Block}}), "");
    EXPECT_NE(TallyOptionsFault({{}}), "");
    // Two keys that each take their own kind exclude one another: no entity is both a block and a
    // text.
    EXPECT_NE(TallyOptionsFault({{B::Block, B::Text}}), "");
    EXPECT_NE(TallyOptionsFault({{B::Layer, B::Layer}}), "");
    EXPECT_NE(TallyOptionsFault({{B::Radius}, false, -1}), "");
    EXPECT_NE(TallyOptionsFault({{B::Radius}, false, kMaxPrecision + 1}), "");
    TJGdata jg;
    Put<1>(jg);
    // Build must return an empty tally for options that are refused, even though the store holds
    // an entity.
    EXPECT_TRUE(TTally::Build(jg, {{B::Block, B::Text}}).Groups().empty());
}
