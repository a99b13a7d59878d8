#include "bench/gen/GenExchange.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <string_view>

namespace {

// splitmix64: small, fast, and the same sequence on every platform (the
// standard distributions are not).
class TRng {
public:
    explicit TRng(uint64_t seed) : s_(seed) {}
    // The state only moves on by a constant, and the mixing works on a copy, so any seed will do,
    // zero included. The unsigned arithmetic is meant to wrap. Below reduces the result with a
    // remainder, so its n must be greater than zero.
    uint64_t Next() {
        uint64_t z = (s_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // 0 .. n-1
    int64_t Below(int64_t n) { return static_cast<int64_t>(Next() % static_cast<uint64_t>(n)); }
    // lo .. hi
    int64_t Range(int64_t lo, int64_t hi) { return lo + Below(hi - lo + 1); }

private:
    uint64_t s_;
};

// Room names and notes as the host writes them, in code page 932.
constexpr std::array<std::string_view, 22> kWords = {
    "\x8b\x8f\x8a\xd4",                          // 居間
    "\x91\xe4\x8f\x8a",                          // 台所
    "\x90\x51\x8e\xba",                          // 寝室
    "\x97\x81\x8e\xba",                          // 浴室
    "\x8c\xba\x8a\xd6",                          // 玄関
    "\x98\x4c\x89\xba",                          // 廊下
    "\x95\xd6\x8f\x8a",                          // 便所
    "\x97\x6d\x8e\xba\x20\x36\x8f\xf4",          // 洋室 6畳
    "\x98\x61\x8e\xba\x20\x38\x8f\xf4",          // 和室 8畳
    "\x8e\xfb\x94\x5b",                          // 収納
    "\x8a\x4b\x92\x69",                          // 階段
    "\x83\x6f\x83\x8b\x83\x52\x83\x6a\x81\x5b",  // バルコニー
    "\x8e\x96\x96\xb1\x8e\xba",                  // 事務室
    "\x89\xef\x8b\x63\x8e\xba",                  // 会議室
    "\x8b\x40\x8a\x42\x8e\xba",                  // 機械室
    "\x83\x5c\x83\x74\x83\x40",                  // ソファ (second byte 0x5C)
    "W=900",
    "D-1",
    "GL+500",
    "A-101",
    "FL+3600",
    "WD 1650x2000",
};

// Notes of the varied mix: parts, finishes and grid names, full-width and
// half-width letters, circled numbers and the extension rows of code page
// 932 among them; several joined make one text.
constexpr std::array<std::string_view, 36> kNotes = {
    "\x96\x6b\x91\xa4",                                                          // 北側
    "\x93\xec\x96\xca",                                                          // 南面
    "\x93\x8c\x97\xa7\x96\xca\x90\x7d",                                          // 東立面図
    "\x90\xbc",                                                                  // 西
    "\x8a\x4a\x8c\xfb\x95\x94",                                                  // 開口部
    "\x8b\x8b\x94\x72\x90\x85\x8a\xc7",                                          // 給排水管
    "\x8a\xb7\x8b\x43\x90\xee",                                                  // 換気扇
    "\x93\x56\x88\xe4\x8d\x82",                                                  // 天井高
    "\x8f\xb0\x89\xba\x93\x5f\x8c\x9f\x8c\xfb",                                  // 床下点検口
    "\x96\x68\x89\xce\x8c\xcb",                                                  // 防火戸
    "\x93\x53\x8b\xd8\x83\x52\x83\x93\x83\x4e\x83\x8a\x81\x5b\x83\x67\x91\xa2",  // 鉄筋コンクリート造
    "\x8e\x64\x8f\xe3\x82\xb0",                                                  // 仕上げ
    "\x83\x5e\x83\x43\x83\x8b\x93\x5c\x82\xe8",                                  // タイル貼り
    "\x83\x74\x83\x8d\x81\x5b\x83\x8a\x83\x93\x83\x4f",  // フローリング
    "\x89\x9f\x93\xfc",                                  // 押入
    "\x90\xf4\x96\xca\x92\x45\x88\xdf\x8e\xba",          // 洗面脱衣室
    "\x82\x74\x82\x61",                                  // ＵＢ
    "\x82\x76\x82\x68\x82\x62",                          // ＷＩＣ
    "\x90\x81\x94\xb2\x82\xaf",                          // 吹抜け
    "\x8a\x4f\x95\xc7",                                  // 外壁
    "\x8a\xee\x91\x62",                                  // 基礎
    "\x92\xca\x82\xe8\x90\x63",                          // 通り芯
    "\x82\x77\x82\x50",                                  // Ｘ１
    "\x82\x78\x82\x52",                                  // Ｙ３
    "\xb7\xaf\xc1\xdd",                                  // ｷｯﾁﾝ (half-width)
    "\x87\x40",                                          // ①
    "\x87\x55",                                          // Ⅱ
    "\x81\x60",                                          // ～
    "\x81\xa7",                                          // 〒
    "\xee\xe0",                                          // 髙
    "\xed\x95",                                          // 﨑
    "\x83\x5c\x83\x74\x83\x40",                          // ソファ (second byte 0x5C)
    "\x95\x5c\x8e\xa6",                                  // 表示
    "\x94\x5c\x97\xcd",                                  // 能力
    "\x97\x5c\x92\xe8",                                  // 予定
    "\x8f\x5c",                                          // 十
};

// Characters of the text-heavy mix, one code page 932 character each:
// kanji and kana of room names and notes, and the Latin letters, digits
// and signs of part names and dimensions.
constexpr std::array<std::string_view, 40> kJapaneseChars = {
    "\x8b\x8f", "\x8a\xd4", "\x91\xe4", "\x8f\x8a", "\x90\x51", "\x8e\xba", "\x97\x81",
    "\x8c\xba", "\x8a\xd6", "\x98\x4c", "\x89\xba", "\x95\xd6", "\x97\x6d", "\x98\x61",
    "\x8e\xfb", "\x94\x5b", "\x8a\x4b", "\x92\x69", "\x83\x6f", "\x83\x8b", "\x83\x52",
    "\x83\x6a", "\x81\x5b", "\x8e\x96", "\x96\xb1", "\x89\xef", "\x8b\x63", "\x8b\x40",
    "\x8a\x42", "\x83\x5c", "\x83\x74", "\x83\x40", "\x96\x6b", "\x91\xa4", "\x82\xa0",
    "\x82\xa2", "\x82\xcc", "\x82\xf0", "\x82\x77", "\x82\x50",
};
constexpr std::string_view kLatinChars = "ABCDEFGHJKLMNPRSTUVWXYZ0123456789abcdefhkmnrstwx-=+.";

class TGen {
public:
    // The sink is kept by reference, so the caller's function object must outlive the generator.
    TGen(uint64_t seed, const std::function<void(std::string_view)>& sink)
        : rng_(seed), sink_(sink) {
        // A block is handed over only after the line that fills it has ended, so the buffer runs
        // past kBlock by part of a line. The extra room keeps that from forcing a reallocation.
        buf_.reserve(kBlock + 4096);
    }

    TGenCounts Run(int64_t entities, TGenMix mix) {
        if (mix == TGenMix::kVaried) return RunVaried(entities);
        if (mix == TGenMix::kTexts) return RunTexts(entities);
        Header();
        int64_t made = 0;
        while (made < entities) {
            // About one attribute change in 25 entities.
            if (rng_.Below(25) == 0) AttributeChange();
            const int64_t r = rng_.Below(1000);
            if (r < 60 && entities - made >= 2) {
                // a polyline of 2 to 8 segments
                const int64_t k = std::min<int64_t>(rng_.Range(2, 8), entities - made);
                Polyline(k);
                made += k;
                continue;
            }
            if (r < 830)
                LineSegment();
            else if (r < 860)
                Circle();
            else if (r < 900)
                Arc();
            else if (r < 970)
                Text();
            else
                Point();
            ++made;
        }
        Spill(true);
        c_.bytes = bytes_;
        return c_;
    }

    // About 70% line segments, 15% circles and arcs, 10% texts with longer
    // Japanese notes, 5% points; a change of layer, colour or line type
    // every dozen entities; one entity in six with coordinates computed by
    // a program that writes the shortest form that reads back the same
    // double (often 16 or 17 significant digits).
    TGenCounts RunVaried(int64_t entities) {
        Header();
        int64_t made = 0;
        while (made < entities) {
            // made starts at 0, so the first entity is also preceded by a change.
            if (made % 12 == 0) VariedAttributeChange();
            // Drawn once per pass, so all segments of a polyline share the setting. It affects
            // whatever Milli writes, radii included, but not angles, which go through Int.
            computed_ = rng_.Below(6) == 0;
            // Polylines of four segments on average make up the lines' share.
            const int64_t r = rng_.Below(1000);
            // The limits are shares of passes, not of entities. One line pass in 20 makes a
            // polyline of four on average, so a pass yields 1 + 0.67 * 0.05 * 3 = about 1.10
            // entities. Lines are then 0.77 / 1.10 = 70%, circles with arcs 0.165 / 1.10 = 15%,
            // texts 10% and points 5%.
            if (r < 670) {
                if (rng_.Below(20) == 0 && entities - made >= 2) {
                    const int64_t k = std::min<int64_t>(rng_.Range(2, 6), entities - made);
                    Polyline(k);
                    made += k;
                    continue;
                }
                LineSegment();
            } else if (r < 753)
                Circle();
            else if (r < 835)
                Arc();
            else if (r < 945)
                NoteText();
            else
                Point();
            ++made;
        }
        Spill(true);
        c_.bytes = bytes_;
        return c_;
    }

    // The usual kinds and one entity in ten a text of 2 to 15 characters,
    // in text styles 5 and 6 (4 and 5 mm) of layer groups 0 to 3 (drawn at
    // 1:100): 9 and 11 pixels high at the fitted view of a million, whose
    // extent the polylines' walks make about 56,000 by 48,000.
    TGenCounts RunTexts(int64_t entities) {
        Header();
        Line("cn5");
        int64_t made = 0;
        while (made < entities) {
            if (rng_.Below(25) == 0) TextsAttributeChange();
            const int64_t r = rng_.Below(1000);
            if (r < 60 && entities - made >= 2) {
                const int64_t k = std::min<int64_t>(rng_.Range(2, 8), entities - made);
                Polyline(k);
                made += k;
                continue;
            }
            // a polyline counts five entities on average
            if (r < 184)
                MixedText();
            else if (r < 860)
                LineSegment();
            else if (r < 900)
                Circle();
            else if (r < 950)
                Arc();
            else
                Point();
            ++made;
        }
        Spill(true);
        c_.bytes = bytes_;
        return c_;
    }

private:
    static constexpr std::size_t kBlock = std::size_t{1} << 20;

    // Chooses layer, colour or line type with equal chance; a third of the layer changes select a
    // group first. Width and text style are left as the header set them.
    void VariedAttributeChange() {
        switch (rng_.Below(3)) {
            case 0:
                if (rng_.Below(3) == 0) {
                    Put("lg");
                    buf_ += "0123"[rng_.Below(4)];
                    End();
                }
                Put("ly");
                buf_ += "0123456789ABCDEF"[rng_.Below(16)];
                End();
                break;
            case 1:
                Put("lc");
                Int(rng_.Below(4) == 0 ? rng_.Range(101, 120) : rng_.Range(1, 9));
                End();
                break;
            default:
                Put("lt");
                Int(rng_.Below(5) == 0 ? rng_.Range(31, 40) : rng_.Range(1, 9));
                End();
                break;
        }
    }
    // A text of one to four notes, some with a number between them.
    void NoteText() {
        // Repeated entries are weights: "ch " is chosen half the time.
        static constexpr std::string_view kKinds[] = {"ch ", "ch ", "ch ", "cv ", "cs ", "cr "};
        Put(kKinds[rng_.Below(6)]);
        Milli(X());
        Sp();
        Milli(Y());
        Put(rng_.Below(8) == 0 ? " 0 1 \"" : " 1 0 \"");
        const int64_t n = rng_.Range(1, 4);
        // Numbers go only between notes, never first or last. Three notes may come out as: note,
        // space, 1200, space, note, space, note.
        for (int64_t i = 0; i < n; ++i) {
            if (i > 0) {
                if (rng_.Below(3) == 0) {
                    Sp();
                    Int(rng_.Range(1, 2400));
                }
                Sp();
            }
            // The table's size is the range of the draw, so adding a note changes the output for
            // existing seeds.
            Put(kNotes[static_cast<std::size_t>(rng_.Below(static_cast<int64_t>(kNotes.size())))]);
        }
        // The quote opened before the notes is not closed; the text ends with the line.
        End();
        ++c_.texts;
    }

    // Layer groups 0 to 3 only (drawn at 1:100), and text styles 5 and 6.
    void TextsAttributeChange() {
        switch (rng_.Below(5)) {
            case 0:
                Put("lg");
                buf_ += "0123"[rng_.Below(4)];
                End();
                [[fallthrough]];
            case 1:
                Put("ly");
                buf_ += "0123456789ABCDEF"[rng_.Below(16)];
                End();
                break;
            case 2:
                Put("lc");
                Int(rng_.Range(1, 9));
                End();
                break;
            case 3:
                Put("lt");
                Int(rng_.Range(1, 9));
                End();
                break;
            default:
                Put("cn");
                Int(rng_.Range(5, 6));
                End();
                break;
        }
    }
    // A text of 2 to 15 characters, in runs of one to four Japanese or
    // Latin characters; one in eight runs upwards.
    void MixedText() {
        Put("ch ");
        Milli(X());
        Sp();
        Milli(Y());
        Put(rng_.Below(8) == 0 ? " 0 1 \"" : " 1 0 \"");
        const int64_t n = rng_.Range(2, 15);
        for (int64_t i = 0; i < n;) {
            const bool japanese = rng_.Below(2) == 0;
            const int64_t run = std::min<int64_t>(rng_.Range(1, 4), n - i);
            for (int64_t k = 0; k < run; ++k, ++i) {
                if (japanese)
                    Put(kJapaneseChars[static_cast<std::size_t>(
                        rng_.Below(static_cast<int64_t>(kJapaneseChars.size())))]);
                else
                    buf_ += kLatinChars[static_cast<std::size_t>(
                        rng_.Below(static_cast<int64_t>(kLatinChars.size())))];
            }
        }
        End();
        ++c_.texts;
    }

    void Put(std::string_view s) { buf_ += s; }
    void Int(int64_t v) {
        char tmp[24];
        auto r = std::to_chars(tmp, tmp + sizeof tmp, v);
        buf_.append(tmp, r.ptr);
    }
    // A coordinate given in thousandths, written with at most three
    // decimals and no trailing zeros, as the host writes them.
    void Milli(int64_t m) {
        if (computed_) {
            // The thousandths moved by a fraction of a micrometre, as a
            // rotation or a scale leaves them.
            const double v = static_cast<double>(m) / 1000.0 +
                             static_cast<double>(rng_.Range(-500000, 500000)) * 1e-12;
            // The shortest form of a double that reads back the same takes at most 24 characters,
            // so the buffer is large enough.
            char tmp[32];
            auto r = std::to_chars(tmp, tmp + sizeof tmp, v);
            buf_.append(tmp, r.ptr);
            return;
        }
        // The sign is written separately because the integer division would lose it for values
        // between -1 and 0: -500 gives "-", then 0, then ".5".
        if (m < 0) {
            buf_ += '-';
            m = -m;
        }
        Int(m / 1000);
        int64_t f = m % 1000;
        // Whole values get no decimal point. This also guarantees a nonzero digit below, so the
        // loop that trims zeros stops before it reaches the point. For 1250, f is 250, ".250" is
        // cut to ".25" and the result is "1.25"; for 1005 it is "1.005".
        if (f == 0) return;
        char d[4] = {'.', static_cast<char>('0' + f / 100), static_cast<char>('0' + f / 10 % 10),
                     static_cast<char>('0' + f % 10)};
        std::size_t n = 4;
        while (d[n - 1] == '0') --n;
        buf_.append(d, n);
    }
    void Sp() { buf_ += ' '; }
    // Every line has to finish here, or fileLines misses it. Spilling only at this point means
    // that each piece handed to the sink consists of whole lines.
    void End() {
        buf_ += "\r\n";
        ++c_.fileLines;
        Spill(false);
    }
    // Passes the buffer on once it holds a block, or whatever is left when `all` is set; an empty
    // buffer never reaches the sink. The buffer is cleared and reused afterwards, so the sink must
    // copy what it wants to keep.
    void Spill(bool all) {
        if (buf_.size() >= kBlock || (all && !buf_.empty())) {
            bytes_ += static_cast<int64_t>(buf_.size());
            sink_(buf_);
            buf_.clear();
        }
    }
    void Line(std::string_view s) {
        Put(s);
        End();
    }

    // The same for each seed and mix, as it draws no random numbers. Its lines count in fileLines
    // and bytes but not as entities.
    void Header() {
        Line("file=C:\\JWW\\\x88\xea\x94\xca\x90\x7d.jww");  // 一般図
        Line("hk 0");
        Line("hs 100 100 100 100 50 50 50 50 20 20 1 1 1 1 1 1");
        Line("hzs 841 594");
        Line("hcw 2 2.5 3 3.5 4 5 6 7 8 10");
        Line("hch 2 2.5 3 3.5 4 5 6 7 8 10");
        Line("hcd 0 0 0.5 0.5 0.5 1 1 1 1 2");
        Line("hcc 1 1 2 2 3 3 5 5 6 7");
        Line("hn -2000 -2000 40000 28000");
        Line("lg0");
        Line("ly0");
        Line("lc2");
        Line("lt1");
        Line("lw1");
        Line("cn3");
        Line("cn\"$\x82\x6c\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4e");  // ＭＳ ゴシック
        for (int g = 0; g < 16; ++g) {
            Put("lg");
            buf_ += "0123456789abcdef"[g];
            Put(g < 4 ? " 2" : " 0");
            End();
            // Only groups 0 to 3 get names and layer lines, and the attribute changes later select
            // only among these four.
            if (g < 4) {
                Put("lgn");
                Int(g + 1);
                Line("F");
                for (int l = 0; l < 4; ++l) {
                    Put("ly");
                    buf_ += "0123"[l];
                    Line(" 2");
                }
                Line("lyn\x95\xc7");  // 壁, the name of the last layer selected
            }
        }
        // The loop leaves group f selected, so group 0 and layer 0 are selected again before the
        // first entity.
        Line("lg0");
        Line("ly0");
    }

    void AttributeChange() {
        switch (rng_.Below(6)) {
            case 0:
                Put("lg");
                buf_ += "0123"[rng_.Below(4)];
                End();
                // A change of group is always followed by a choice of layer, so two of the six
                // cases write a layer line.
                [[fallthrough]];
            case 1:
                Put("ly");
                buf_ += "0123456789ABCDEF"[rng_.Below(16)];
                End();
                break;
            case 2:
                Put("lc");
                Int(rng_.Below(4) == 0 ? rng_.Range(101, 120) : rng_.Range(1, 9));
                End();
                break;
            case 3:
                Put("lt");
                Int(rng_.Below(5) == 0 ? rng_.Range(31, 40) : rng_.Range(1, 9));
                End();
                break;
            case 4:
                Put("lw");
                Int(rng_.Range(0, 5));
                End();
                break;
            default:
                Put("cn");
                Int(rng_.Range(1, 10));
                End();
                break;
        }
    }

    // A point of the drawing, in thousandths: one in eight on a 5 mm grid,
    // the rest anywhere.
    int64_t X() { return Snap(rng_.Range(-3000000, 32000000)); }
    int64_t Y() { return Snap(rng_.Range(-3000000, 21000000)); }
    // The remainder takes the sign of m, so snapping goes toward zero and stays within the range
    // drawn: 7300 becomes 5000 and -7300 becomes -5000.
    int64_t Snap(int64_t m) { return rng_.Below(8) == 0 ? m - m % 5000 : m; }
    int64_t Length() { return rng_.Range(100000, 3600000); }

    void Coords(int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
        Milli(x1);
        Sp();
        Milli(y1);
        Sp();
        Milli(x2);
        Sp();
        Milli(y2);
        End();
    }
    // The next point of a wall: mostly along an axis.
    void Step(int64_t& x, int64_t& y) {
        // At least 100000 thousandths, and each case below moves x or y by at least half of it, so
        // no segment has zero length. Only starting points are bounded by X and Y; a step may
        // leave that area.
        const int64_t d = Length();
        switch (rng_.Below(5)) {
            case 0: x += d; break;
            case 1: x -= d; break;
            case 2: y += d; break;
            case 3: y -= d; break;
            default:
                x += d / 2;
                y += rng_.Range(-d, d);
                break;
        }
    }
    void LineSegment() {
        int64_t x = X(), y = Y(), x2 = x, y2 = y;
        Step(x2, y2);
        Coords(x, y, x2, y2);
        ++c_.lines;
    }
    // Counts its k segments as lines; the "pl" and "#" around them are file lines but not
    // entities, so three segments take five lines. Each segment starts where the last one ended.
    void Polyline(int64_t k) {
        Line("pl");
        int64_t x = X(), y = Y();
        for (int64_t i = 0; i < k; ++i) {
            int64_t x2 = x, y2 = y;
            Step(x2, y2);
            Coords(x, y, x2, y2);
            x = x2;
            y = y2;
        }
        Line("#");
        c_.lines += k;
    }
    void Circle() {
        Put("ci ");
        Milli(X());
        Sp();
        Milli(Y());
        Sp();
        Milli(rng_.Range(50000, 1500000));
        End();
        ++c_.circles;
    }
    // Uses the same "ci" keyword as a circle, with four more numbers after the radius. The start
    // angle is 0, 90, 180 or 270 and the end is 90 more, so the last quarter is written as 270
    // 360, not 270 0.
    void Arc() {
        Put("ci ");
        Milli(X());
        Sp();
        Milli(Y());
        Sp();
        Milli(rng_.Range(300000, 1200000));
        const int64_t sa = rng_.Below(4) * 90;
        Sp();
        Int(sa);
        Sp();
        Int(sa + 90);
        // most arcs are circular; some are elliptic and tilted
        if (rng_.Below(10) == 0) {
            Put(" 0.5 ");
            Int(rng_.Range(0, 89));
        } else
            Put(" 1 0");
        End();
        ++c_.arcs;
    }
    void Text() {
        // "ch " fills three of the five places, so it makes up 60% of these texts.
        static constexpr std::string_view kKinds[] = {"ch ", "ch ", "ch ", "cv ", "cs "};
        Put(kKinds[rng_.Below(5)]);
        Milli(X());
        Sp();
        Milli(Y());
        Put(rng_.Below(8) == 0 ? " 0 1 \"" : " 1 0 \"");
        Put(kWords[static_cast<std::size_t>(rng_.Below(static_cast<int64_t>(kWords.size())))]);
        End();
        ++c_.texts;
    }
    void Point() {
        Put("pt ");
        Milli(X());
        Sp();
        Milli(Y());
        End();
        ++c_.points;
    }

    TRng rng_;
    // Stays false throughout the plain mix, where coordinates have at most three decimals.
    bool computed_ = false;  // the current entity's coordinates are computed
    const std::function<void(std::string_view)>& sink_;
    std::string buf_;
    int64_t bytes_ = 0;
    TGenCounts c_;
};

}  // namespace

const char* GenMixName(TGenMix mix) {
    switch (mix) {
        case TGenMix::kVaried: return "varied";
        case TGenMix::kTexts: return "texts";
        default: return "plain";
    }
}

bool GenMixOfName(std::string_view name, TGenMix& mix) {
    for (TGenMix m : {TGenMix::kPlain, TGenMix::kVaried, TGenMix::kTexts})
        if (name == GenMixName(m)) {
            mix = m;
            return true;
        }
    return false;
}

TGenCounts GenerateExchange(int64_t entities, uint64_t seed,
                            const std::function<void(std::string_view)>& sink, TGenMix mix) {
    TGen g(seed, sink);
    return g.Run(entities, mix);
}

// Collects the pieces by appending, which copies each one before the generator reuses its buffer.
std::string GenerateExchange(int64_t entities, uint64_t seed, TGenMix mix) {
    std::string all;
    GenerateExchange(
        entities, seed, [&all](std::string_view s) { all += s; }, mix);
    return all;
}

// On failure to open, `counts` is left untouched. After a failed write it is still filled, with
// the totals generated rather than those that reached the disk.
bool WriteExchangeFile(const std::string& path, int64_t entities, uint64_t seed, TGenCounts* counts,
                       TGenMix mix) {
    // Binary mode keeps the CR LF pairs as generated; text mode on Windows would add another CR.
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = true;
    const TGenCounts c = GenerateExchange(
        entities, seed,
        [f, &ok](std::string_view s) {
            // After the first short write the remaining pieces are dropped, though generation runs
            // to its end because the sink cannot stop it.
            if (ok && std::fwrite(s.data(), 1, s.size(), f) != s.size()) ok = false;
        },
        mix);
    // Buffered data may be written only on closing, so a full disk can show up here first. The
    // file is closed before a partial one is removed.
    if (std::fclose(f) != 0) ok = false;
    if (!ok) std::remove(path.c_str());
    if (counts) *counts = c;
    return ok;
}
