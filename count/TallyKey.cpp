#include "count/TallyKey.h"

#include <cmath>
#include <functional>
#include <type_traits>

#include "count/CountGrid.h"
#include "count/CountSets.h"
#include "count/TallyMeasure.h"
#include "count/TallyRecords.h"

namespace jww::tally {

namespace {

struct TByWords {
    std::string_view name;
    std::u16string_view caption;
};
constexpr std::array<TByWords, kTallyByCount> kWords{{
    {"block", u"ブロック名"},
    {"text", u"文字"},
    {"radius", u"半径"},
    {"length", u"長さ"},
    {"kind", u"種類"},
    {"layer", u"レイヤ"},
    {"group", u"レイヤグループ"},
    {"colour", u"線色"},
    {"type", u"線種"},
    {"width", u"線幅"},
}};

constexpr int32_t GridSlot(TTallyBy by) { return static_cast<int32_t>(by) - 4; }

constexpr std::array<double, kMaxPrecision + 1> kScale{1,   1e1, 1e2, 1e3, 1e4,
                                                       1e5, 1e6, 1e7, 1e8, 1e9};

// A number in units of 10^-precision; false when it has none.
bool Units(double v, int32_t precision, int64_t& out) {
    const double q = std::nearbyint(v * kScale[static_cast<std::size_t>(precision)]);
    if (!std::isfinite(q) || std::fabs(q) > 9.0e18) return false;
    out = static_cast<int64_t>(q);
    return true;
}

const TCountGrid& Grid(int32_t index) {
    static const std::array<TCountGrid, kGridCount> grids{TCountGrid(0), TCountGrid(1),
                                                          TCountGrid(2), TCountGrid(3),
                                                          TCountGrid(4)};
    return grids[static_cast<std::size_t>(index)];
}

// The key's grid parts from the entity's kind and attributes.
void GridParts(const TTallyOptions& o, int32_t yn, const TJwwEntAttr& att, TTallyKey& key) {
    for (const TTallyBy by : o.by) {
        if (IsEntityKey(by)) continue;
        int32_t v = 0;
        switch (by) {
            case TTallyBy::Kind: v = KindColumn(yn); break;
            case TTallyBy::Layer: v = GridRow(0, att); break;
            case TTallyBy::LayerGroup: v = GridRow(1, att); break;
            case TTallyBy::Colour: v = GridRow(2, att); break;
            case TTallyBy::LineType: v = GridRow(3, att); break;
            default: v = GridRow(4, att); break;
        }
        key.grid[static_cast<std::size_t>(GridSlot(by))] = v;
    }
}

std::optional<TTallyBy> EntityKeyOf(const TTallyOptions& o) {
    for (const TTallyBy by : o.by)
        if (IsEntityKey(by)) return by;
    return std::nullopt;
}

}  // namespace

std::string_view TallyByName(TTallyBy by) {
    return kWords[static_cast<std::size_t>(by)].name;
}

std::optional<TTallyBy> TallyByFromName(std::string_view name) {
    for (int32_t i = 0; i < kTallyByCount; ++i)
        if (kWords[static_cast<std::size_t>(i)].name == name) return static_cast<TTallyBy>(i);
    if (name == "color") return TTallyBy::Colour;
    return std::nullopt;
}

std::u16string_view TallyByCaption(TTallyBy by) {
    return kWords[static_cast<std::size_t>(by)].caption;
}

std::string TallyOptionsFault(const TTallyOptions& o) {
    if (o.by.empty()) return "nothing to tally by";
    int32_t entityKeys = 0;
    std::array<bool, kTallyByCount> seen{};
    for (const TTallyBy by : o.by) {
        const auto i = static_cast<std::size_t>(by);
        if (i >= seen.size()) return "an unknown key";
        if (seen[i]) return "'" + std::string(TallyByName(by)) + "' given twice";
        seen[i] = true;
        if (IsEntityKey(by)) ++entityKeys;
    }
    if (entityKeys > 1) return "at most one of block, text, radius and length";
    if (o.precision < 0 || o.precision > kMaxPrecision)
        return "a precision of 0 to " + std::to_string(kMaxPrecision) + " decimals";
    return {};
}

std::size_t KeyHash(const TTallyKey& k) {
    // A mix of 64-bit words (splitmix's finaliser), the text by the
    // standard library's own hash.
    auto mix = [](uint64_t h, uint64_t v) {
        h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
        h ^= h >> 31;
        h *= 0xBF58476D1CE4E5B9ull;
        h ^= h >> 27;
        return h;
    };
    uint64_t h = 0x51ED270B27u;
    for (const int32_t g : k.grid) h = mix(h, static_cast<uint32_t>(g));
    h = mix(h, static_cast<uint64_t>(k.a));
    h = mix(h, static_cast<uint64_t>(k.b) ^ (k.measured ? 0 : 0xA5A5A5A5ull));
    if (!k.text.empty()) h = mix(h, std::hash<std::u16string_view>{}(k.text));
    h ^= h >> 33;
    return static_cast<std::size_t>(h);
}

bool EntryKey(const TJGdata& jg, int32_t m, const TTallyOptions& o, TTallyKey& key,
              std::u16string& scratch, TMeasure* measure) {
    key = TTallyKey{};
    const std::optional<TTallyBy> entityKey = EntityKeyOf(o);
    bool in = false;
    VisitEntry(jg, m, [&](int32_t yn, const auto& rec) {
        using R = std::decay_t<decltype(rec)>;
        if (!entityKey) {
            in = true;
        } else {
            switch (*entityKey) {
                case TTallyBy::Block:
                    if constexpr (std::is_same_v<R, TJwwEntBlk>) {
                        in = true;
                        key.text = rec.nam;
                    }
                    break;
                case TTallyBy::Text:
                    if constexpr (std::is_same_v<R, TJwwEntText>) {
                        in = yn == 4;
                        if (o.fold) {
                            FoldWidth(rec.st, scratch);
                            key.text = scratch;
                        } else {
                            key.text = rec.st;
                        }
                    }
                    break;
                case TTallyBy::Radius:
                    if constexpr (std::is_same_v<R, TJwwEntCircle>) {
                        in = true;
                        key.measured = Units(std::fabs(rec.cr), o.precision, key.a);
                        key.b = key.a;
                    } else if constexpr (std::is_same_v<R, TJwwEntArc>) {
                        in = true;
                        key.measured = Units(std::fabs(rec.cr), o.precision, key.a) &&
                                       Units(std::fabs(rec.cr * rec.he), o.precision, key.b);
                    }
                    break;
                case TTallyBy::Length:
                    if constexpr (std::is_same_v<R, TJwwEntLine>) {
                        in = true;
                        const double len = SegmentLength(rec.x2 - rec.x1, rec.y2 - rec.y1);
                        key.measured = Units(len, o.precision, key.a);
                    }
                    break;
                default: break;
            }
            if (!key.measured) key.a = key.b = 0;
        }
        if (!in) return;
        GridParts(o, yn, rec.att, key);
        if (measure) *measure = MeasureRecord(yn, rec);
    });
    return in;
}

std::vector<std::u16string> KeyTexts(const TTallyKey& key, const TTallyOptions& o) {
    std::vector<std::u16string> out;
    out.reserve(o.by.size());
    for (const TTallyBy by : o.by) {
        const int32_t v = IsEntityKey(by) ? 0 : key.grid[static_cast<std::size_t>(GridSlot(by))];
        switch (by) {
            case TTallyBy::Block:
            case TTallyBy::Text: out.emplace_back(key.text); break;
            case TTallyBy::Radius:
                if (!key.measured) {
                    out.emplace_back(u"？");
                } else if (key.a == key.b) {
                    out.push_back(FixedText(key.a, o.precision));
                } else {
                    out.push_back(FixedText(key.a, o.precision) + u"×" +
                                  FixedText(key.b, o.precision));
                }
                break;
            case TTallyBy::Length:
                out.push_back(key.measured ? FixedText(key.a, o.precision) : u"？");
                break;
            case TTallyBy::Kind: out.push_back(v != 0 ? Grid(0).ColHeader(v) : u"？"); break;
            default: {
                const int32_t grid = GridSlot(by) - 1;  // Layer .. Width: SG1 .. SG5
                out.push_back(v != 0 ? Grid(grid).RowHeader(v) : u"？");
                break;
            }
        }
    }
    return out;
}

int32_t KeyPartOrder(const TTallyKey& x, const TTallyKey& y, TTallyBy by) {
    auto order = [](auto a, auto b) { return a < b ? -1 : b < a ? 1 : 0; };
    switch (by) {
        case TTallyBy::Block:
        case TTallyBy::Text: return x.text < y.text ? -1 : y.text < x.text ? 1 : 0;
        case TTallyBy::Radius:
        case TTallyBy::Length:
            // What has no number goes last.
            if (x.measured != y.measured) return x.measured ? -1 : 1;
            if (x.a != y.a) return order(x.a, y.a);
            return order(x.b, y.b);
        default: {
            const auto s = static_cast<std::size_t>(GridSlot(by));
            // Row 0 (no row counts it) goes last.
            return order(static_cast<uint32_t>(x.grid[s] - 1), static_cast<uint32_t>(y.grid[s] - 1));
        }
    }
}

bool KeyLess(const TTallyKey& x, const TTallyKey& y, const TTallyOptions& o) {
    for (const TTallyBy by : o.by)
        if (const int32_t c = KeyPartOrder(x, y, by); c != 0) return c < 0;
    return false;
}

void FoldWidth(std::u16string_view s, std::u16string& out) {
    out.clear();
    out.reserve(s.size());
    for (const char16_t c : s) {
        const bool digit = c >= u'０' && c <= u'９';
        const bool upper = c >= u'Ａ' && c <= u'Ｚ';
        const bool lower = c >= u'ａ' && c <= u'ｚ';
        if (digit || upper || lower)
            out.push_back(static_cast<char16_t>(c - (u'Ａ' - u'A')));
        else if (c == u'\u3000')
            out.push_back(u' ');
        else
            out.push_back(c);
    }
}

std::u16string FoldWidth(std::u16string_view s) {
    std::u16string out;
    FoldWidth(s, out);
    return out;
}

std::u16string FixedText(int64_t units, int32_t precision) {
    const bool negative = units < 0;
    // The size as unsigned: the most negative number has no positive one.
    uint64_t u = negative ? 0 - static_cast<uint64_t>(units) : static_cast<uint64_t>(units);
    std::u16string digits;
    do {
        digits.insert(digits.begin(), static_cast<char16_t>(u'0' + u % 10));
        u /= 10;
    } while (u != 0);
    if (precision > 0) {
        const auto p = static_cast<std::size_t>(precision);
        if (digits.size() <= p) digits.insert(0, p + 1 - digits.size(), u'0');
        digits.insert(digits.size() - p, 1, u'.');
    }
    return negative ? u"-" + digits : digits;
}

std::u16string RoundedText(double v, int32_t precision) {
    int64_t units = 0;
    if (!Units(v, std::clamp(precision, 0, kMaxPrecision), units)) return u"？";
    return FixedText(units, std::clamp(precision, 0, kMaxPrecision));
}

}  // namespace jww::tally
