// A small PNG reader and writer for the picture tests: 8-bit RGB (and, to
// read, RGBA), so that a test can keep its reference image as a file one
// can look at, with no library beyond the standard one.
//
// The writer compresses with fixed Huffman codes and repeats of the pixel
// before or the row above, which is plenty for drawings on white. The
// reader inflates any zlib stream (stored, fixed and dynamic blocks) and
// undoes every row filter.
#pragma once

#include <array>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace png {

// Pixels 0xAARRGGBB, row by row.
struct TImage {
    int32_t width = 0, height = 0;
    // Pixel (x, y) is at y * width + x; Write reads width * height entries, so the three fields
    // must agree.
    std::vector<uint32_t> pixels;
};

namespace detail {

// CRC-32 by table, low bit first. The result comes without the final inversion, so it can be
// passed back as `c` to go on with more bytes; Write inverts it when a chunk is finished.
inline uint32_t Crc(const uint8_t* p, std::size_t n, uint32_t c = 0xFFFFFFFFu) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t v = i;
            for (int k = 0; k < 8; ++k) v = (v & 1) != 0 ? 0xEDB88320u ^ (v >> 1) : v >> 1;
            t[i] = v;
        }
        return t;
    }();
    for (std::size_t i = 0; i < n; ++i) c = table[(c ^ p[i]) & 0xFF] ^ (c >> 8);
    return c;
}

// Most significant byte first, the order of the integers in PNG chunks and of the checksum that
// ends a zlib stream.
inline void Put32(std::vector<uint8_t>& o, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) o.push_back(static_cast<uint8_t>(v >> s));
}

inline uint32_t Get32(const uint8_t* p) {
    // Each byte is widened to unsigned before its shift, as a byte of 0x80 or more shifted by 24
    // would not fit an int.
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

// Gathers bits from the low end of `acc_` and puts out a byte whenever eight are there. `used_`
// stays at 0 to 7 between calls, and Flush must follow the last bits or an unfinished byte is
// lost.
class TBitWriter {
public:
    std::vector<uint8_t> out;
    void Bits(uint32_t v, int n) {  // least significant first
        for (int i = 0; i < n; ++i) {
            acc_ |= ((v >> i) & 1) << used_;
            if (++used_ == 8) Flush();
        }
    }
    void Code(uint32_t code, int n) {  // Huffman codes go most significant first
        // Bits would send the low bit first, so the code goes bit by bit from the top: 110 is
        // written as 1, 1, 0.
        for (int i = n - 1; i >= 0; --i) Bits(code >> i & 1, 1);
    }
    // Pads an unfinished byte with zero bits; on a byte boundary it adds nothing.
    void Flush() {
        if (used_ == 0) return;
        out.push_back(static_cast<uint8_t>(acc_));
        acc_ = 0;
        used_ = 0;
    }

private:
    uint32_t acc_ = 0;
    int used_ = 0;
};

// The fixed literal/length code of a symbol 0..287.
inline void FixedSymbol(TBitWriter& w, int sym) {
    // Four ranges with code lengths of their own: symbol 65 becomes 0x30 + 65 = 0x71 in 8 bits,
    // and symbol 256 becomes seven zero bits.
    if (sym < 144)
        w.Code(static_cast<uint32_t>(0x30 + sym), 8);
    else if (sym < 256)
        w.Code(static_cast<uint32_t>(0x190 + sym - 144), 9);
    else if (sym < 280)
        w.Code(static_cast<uint32_t>(sym - 256), 7);
    else
        w.Code(static_cast<uint32_t>(0xC0 + sym - 280), 8);
}

// Shortest length for each of the symbols 257 to 285; the extra bits below are added to it. Length
// 20 is entry 12 (symbol 269): base 19 and the value 1 in 2 extra bits.
constexpr int kLenBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                              31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr int kLenExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                               2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
// The same scheme for distances: 100 is code 13, base 97 and the value 3 in 5 extra bits.
constexpr int kDistBase[30] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                               33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                               1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr int kDistExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// Packs everything into one block, greedily: at each position it takes the longer of two possible
// repeats, or else puts out a literal. `rowBytes` must count the filter byte, so that this
// distance leads to the same place in the row above.
inline std::vector<uint8_t> Deflate(const std::vector<uint8_t>& data, std::size_t rowBytes) {
    TBitWriter w;
    w.Bits(1, 1);  // the last block
    w.Bits(1, 2);  // fixed codes
    const std::size_t n = data.size();
    std::size_t i = 0;
    while (i < n) {
        // The longer repeat of the pixel before or of the row above.
        std::size_t bestLen = 0, bestDist = 0;
        // Three bytes are one RGB pixel. A repeat may be longer than its distance, so a run of one
        // colour goes out as a single pixel and then repeats at distance 3.
        for (std::size_t dist : {std::size_t{3}, rowBytes}) {
            // A repeat can't start before the data, and deflate reaches back no further than 32768
            // bytes; with longer rows only the pixel before is tried.
            if (dist == 0 || dist > i || dist > 32768) continue;
            std::size_t len = 0;
            while (len < 258 && i + len < n && data[i + len] == data[i + len - dist]) ++len;
            // On a tie the distance tried first, 3, stays; it needs no extra bits.
            if (len > bestLen) {
                bestLen = len;
                bestDist = dist;
            }
        }
        // Deflate has no repeat shorter than 3 bytes, and the search for `lc` below relies on that
        // to stop at entry 0.
        if (bestLen < 3) {
            FixedSymbol(w, data[i++]);
            continue;
        }
        // Finds the last base not above the length. Starting at the top gives 258 its own entry
        // without extra bits, rather than 227 plus 31.
        int lc = 28;
        while (kLenBase[lc] > static_cast<int>(bestLen)) --lc;
        FixedSymbol(w, 257 + lc);
        w.Bits(static_cast<uint32_t>(static_cast<int>(bestLen) - kLenBase[lc]), kLenExtra[lc]);
        int dc = 29;
        while (kDistBase[dc] > static_cast<int>(bestDist)) --dc;
        // In a block of fixed codes a distance code is simply its number in 5 bits.
        w.Code(static_cast<uint32_t>(dc), 5);
        w.Bits(static_cast<uint32_t>(static_cast<int>(bestDist) - kDistBase[dc]), kDistExtra[dc]);
        i += bestLen;
    }
    // Symbol 256 ends the block; without it a decoder would read on into the padding.
    FixedSymbol(w, 256);
    w.Flush();
    return w.out;
}

// Inflate, after the well-known small decoder: canonical Huffman tables
// counted by length.
class TInflater {
public:
    // Keeps a reference, so the input must outlive the inflater.
    explicit TInflater(const std::vector<uint8_t>& in) : in_(in) {}
    // Appends the blocks to `out` until one is marked as the last. Repeats reach back into `out`,
    // across block borders too, so it should start empty. On false it may hold part of the data.
    bool Run(std::vector<uint8_t>& out) {
        int last = 0;
        do {
            if (!Need(3)) return false;
            last = static_cast<int>(Bits(1));
            const int type = static_cast<int>(Bits(2));
            // Stays false for block type 3, which deflate doesn't define.
            bool ok = false;
            if (type == 0)
                ok = Stored(out);
            else if (type == 1)
                ok = Fixed(out);
            else if (type == 2)
                ok = Dynamic(out);
            if (!ok) return false;
        } while (last == 0);
        return true;
    }

private:
    struct THuff {
        // Number of codes of each length, with unused symbols counted under 0.
        std::array<int16_t, 16> count{};
        // The symbols ordered by code length, and by value within one length.
        std::array<int16_t, 320> symbol{};
    };

    bool Need(int n) const {
        return pos_ * 8 + static_cast<std::size_t>(bit_) + n <= in_.size() * 8;
    }
    // Reads `n` bits, the first one lowest. Past the end it gives 0 and sets `bad_`, which is
    // never cleared, so callers can read several fields and find the failure later.
    uint32_t Bits(int n) {
        uint32_t v = 0;
        for (int i = 0; i < n; ++i) {
            if (pos_ >= in_.size()) {
                bad_ = true;
                return 0;
            }
            v |= static_cast<uint32_t>((in_[pos_] >> bit_) & 1) << i;
            if (++bit_ == 8) {
                bit_ = 0;
                ++pos_;
            }
        }
        return v;
    }
    // Sorts the symbols by code length with a counting sort. Lengths {2, 1, 0, 2} give count[1] =
    // 1, count[2] = 2 and the symbols 1, 0, 3, whose codes are 0, 10 and 11.
    static void Build(THuff& h, const int16_t* lengths, int n) {
        h.count.fill(0);
        for (int i = 0; i < n; ++i) ++h.count[static_cast<std::size_t>(lengths[i])];
        std::array<int16_t, 16> offs{};
        // Each length's symbols start where those of the shorter length end. Starting at 1 keeps
        // the unused symbols in count[0] out of the sum.
        for (int len = 1; len < 15; ++len)
            offs[static_cast<std::size_t>(len + 1)] = static_cast<int16_t>(
                offs[static_cast<std::size_t>(len)] + h.count[static_cast<std::size_t>(len)]);
        for (int i = 0; i < n; ++i)
            if (lengths[i] != 0)
                h.symbol[static_cast<std::size_t>(offs[static_cast<std::size_t>(lengths[i])]++)] =
                    static_cast<int16_t>(i);
    }
    // Lengthens the code by a bit until it falls among the codes of that length; `first` is the
    // lowest of these and `index` the place of its symbol. In the example at Build, the bits 1, 1
    // fail at length 1, then give code 3, first 2, index 1, so symbol[2] = 3. Answers -1 when no
    // code fits or the input ends.
    int Decode(const THuff& h) {
        int code = 0, first = 0, index = 0;
        for (int len = 1; len <= 15; ++len) {
            code |= static_cast<int>(Bits(1));
            const int count = h.count[static_cast<std::size_t>(len)];
            if (code - count < first)
                return h.symbol[static_cast<std::size_t>(index + (code - first))];
            index += count;
            first += count;
            first <<= 1;
            code <<= 1;
            if (bad_) return -1;
        }
        return -1;
    }
    bool Stored(std::vector<uint8_t>& out) {
        // A stored block begins on a byte boundary, so the rest of the header's byte is skipped.
        if (bit_ != 0) {
            bit_ = 0;
            ++pos_;
        }
        if (pos_ + 4 > in_.size()) return false;
        // The length is two bytes, low byte first; the two bytes after it hold its complement, and
        // `pos_` passes all four.
        const std::size_t len = in_[pos_] | std::size_t{in_[pos_ + 1]} << 8;
        pos_ += 4;
        if (pos_ + len > in_.size()) return false;
        out.insert(out.end(), in_.begin() + static_cast<std::ptrdiff_t>(pos_),
                   in_.begin() + static_cast<std::ptrdiff_t>(pos_ + len));
        pos_ += len;
        return true;
    }
    bool Codes(std::vector<uint8_t>& out, const THuff& lit, const THuff& dist) {
        for (;;) {
            const int sym = Decode(lit);
            // Checking `bad_` at each symbol also catches input that ran out in the extra bits of
            // the repeat before.
            if (sym < 0 || bad_) return false;
            if (sym < 256) {
                out.push_back(static_cast<uint8_t>(sym));
            } else if (sym == 256) {
                return true;
            } else {
                const int lc = sym - 257;
                // The fixed table also has codes for 286 and 287, which stand for no length.
                if (lc >= 29) return false;
                const std::size_t len =
                    static_cast<std::size_t>(kLenBase[lc]) + Bits(kLenExtra[lc]);
                const int dc = Decode(dist);
                if (dc < 0 || dc >= 30) return false;
                const std::size_t d =
                    static_cast<std::size_t>(kDistBase[dc]) + Bits(kDistExtra[dc]);
                // A repeat can't reach back before the first byte of output.
                if (d > out.size()) return false;
                // Goes byte by byte because a repeat may overlap itself: with d = 3 and len = 6
                // the last three bytes are written twice, the second time from the new copy.
                for (std::size_t k = 0; k < len; ++k) out.push_back(out[out.size() - d]);
            }
        }
    }
    bool Fixed(std::vector<uint8_t>& out) {
        int16_t lengths[320];
        int i = 0;
        for (; i < 144; ++i) lengths[i] = 8;
        for (; i < 256; ++i) lengths[i] = 9;
        for (; i < 280; ++i) lengths[i] = 7;
        for (; i < 288; ++i) lengths[i] = 8;
        THuff lit, dist;
        // All 288 symbols are needed, even the two without a meaning, as they take part in the
        // numbering of the codes.
        Build(lit, lengths, 288);
        // `lengths` can be used again here, since Build has already put what it needs into `lit`.
        for (i = 0; i < 30; ++i) lengths[i] = 5;
        Build(dist, lengths, 30);
        return Codes(out, lit, dist);
    }
    // The code lengths of both tables come packed with a third, small Huffman code, which is read
    // first.
    bool Dynamic(std::vector<uint8_t>& out) {
        static constexpr int kOrder[19] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                           11, 4,  12, 3, 13, 2, 14, 1, 15};
        const int nlen = static_cast<int>(Bits(5)) + 257, ndist = static_cast<int>(Bits(5)) + 1;
        const int ncode = static_cast<int>(Bits(4)) + 4;
        // These limits also keep all lengths, at most 286 + 30 = 316, within the array.
        if (nlen > 286 || ndist > 30) return false;
        int16_t lengths[320] = {};
        // Lengths come in the order of kOrder; those beyond `ncode` aren't sent and stay 0, which
        // means unused.
        for (int i = 0; i < ncode; ++i) lengths[kOrder[i]] = static_cast<int16_t>(Bits(3));
        THuff lencode;
        Build(lencode, lengths, 19);
        int index = 0;
        while (index < nlen + ndist) {
            int sym = Decode(lencode);
            if (sym < 0) return false;
            // Symbols 0 to 15 are lengths themselves. 16 repeats the length before 3 to 6 times,
            // 17 gives 3 to 10 zeros, and 18 gives 11 to 138 zeros.
            if (sym < 16) {
                lengths[index++] = static_cast<int16_t>(sym);
                continue;
            }
            int16_t len = 0;
            int rep = 0;
            if (sym == 16) {
                if (index == 0) return false;
                len = lengths[index - 1];
                rep = 3 + static_cast<int>(Bits(2));
            } else if (sym == 17) {
                rep = 3 + static_cast<int>(Bits(3));
            } else {
                rep = 11 + static_cast<int>(Bits(7));
            }
            // A run may pass from the literal lengths into the distance lengths, as they form one
            // list, but not beyond its end.
            if (index + rep > nlen + ndist) return false;
            while (rep-- > 0) lengths[index++] = len;
        }
        THuff lit, dist;
        Build(lit, lengths, nlen);
        Build(dist, lengths + nlen, ndist);
        return Codes(out, lit, dist);
    }

    const std::vector<uint8_t>& in_;
    // The next bit to read is bit `bit_` (0 to 7, lowest first) of byte `pos_`.
    std::size_t pos_ = 0;
    int bit_ = 0;
    bool bad_ = false;
};

}  // namespace detail

// Writes the image as an 8-bit RGB PNG; false when the file cannot be written.
inline bool Write(const std::string& path, const TImage& img) {
    using namespace detail;
    // One filter byte and three bytes per pixel: a row of two pixels takes 7.
    const std::size_t rowBytes = 1 + 3 * static_cast<std::size_t>(img.width);
    std::vector<uint8_t> raw;
    raw.reserve(rowBytes * static_cast<std::size_t>(img.height));
    for (int32_t y = 0; y < img.height; ++y) {
        raw.push_back(0);  // no filter
        for (int32_t x = 0; x < img.width; ++x) {
            const uint32_t p =
                img.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(img.width) +
                           static_cast<std::size_t>(x)];
            // The alpha byte is dropped; Read gives every pixel back as opaque.
            raw.push_back(static_cast<uint8_t>(p >> 16));
            raw.push_back(static_cast<uint8_t>(p >> 8));
            raw.push_back(static_cast<uint8_t>(p));
        }
    }
    std::vector<uint8_t> z{0x78, 0x01};
    const std::vector<uint8_t> d = Deflate(raw, rowBytes);
    z.insert(z.end(), d.begin(), d.end());
    // Adler-32 over the uncompressed rows, filter bytes included. `a` is 1 plus the sum of the
    // bytes and `b` the sum of all values of `a`: a single byte 5 gives 6 and 6. Reducing at every
    // step keeps both far from overflow.
    uint32_t a = 1, b = 0;
    for (uint8_t c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    Put32(z, b << 16 | a);

    std::vector<uint8_t> file{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    // The length counts the body alone, while the CRC covers type and body. `at` is an index
    // because the inserts may move the vector's memory.
    auto chunk = [&file](const char* type, const std::vector<uint8_t>& body) {
        Put32(file, static_cast<uint32_t>(body.size()));
        const std::size_t at = file.size();
        file.insert(file.end(), type, type + 4);
        file.insert(file.end(), body.begin(), body.end());
        Put32(file, Crc(file.data() + at, body.size() + 4) ^ 0xFFFFFFFFu);
    };
    std::vector<uint8_t> ihdr;
    Put32(ihdr, static_cast<uint32_t>(img.width));
    Put32(ihdr, static_cast<uint32_t>(img.height));
    // Bit depth 8, colour type 2 (RGB), then compression, filter method and interlacing, all 0.
    ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
    chunk("IHDR", ihdr);
    chunk("IDAT", z);
    chunk("IEND", {});
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    return static_cast<bool>(f);
}

// Reads an 8-bit RGB or RGBA PNG without interlacing; false otherwise.
inline bool Read(const std::string& path, TImage& img) {
    using namespace detail;
    std::ifstream f(path, std::ios::binary);
    // A file that can't be opened gives an empty vector, which the size check refuses.
    const std::vector<uint8_t> file((std::istreambuf_iterator<char>(f)),
                                    std::istreambuf_iterator<char>());
    if (file.size() < 8 || file[1] != 'P' || file[2] != 'N' || file[3] != 'G') return false;
    std::vector<uint8_t> z;
    int colourType = -1;
    // Twelve bytes are the length, type and CRC around a body, so a shorter rest can't be a chunk.
    for (std::size_t at = 8; at + 12 <= file.size();) {
        const uint32_t len = Get32(&file[at]);
        if (at + 12 + len > file.size()) return false;
        const std::string type(reinterpret_cast<const char*>(&file[at + 4]), 4);
        const uint8_t* body = &file[at + 8];
        if (type == "IHDR") {
            // The size goes straight into `img`, so a later failure leaves it changed.
            img.width = static_cast<int32_t>(Get32(body));
            img.height = static_cast<int32_t>(Get32(body + 4));
            if (body[8] != 8 || body[12] != 0) return false;
            colourType = body[9];
        } else if (type == "IDAT") {
            // One zlib stream may be split over several IDAT chunks; the pieces are joined before
            // inflating.
            z.insert(z.end(), body, body + len);
        }
        at += 12 + len;
    }
    // Stays 0 for other colour types and when no IHDR was found, and is refused below.
    const std::size_t bpp = colourType == 2 ? 3 : colourType == 6 ? 4 : 0;
    if (bpp == 0 || z.size() < 6 || img.width <= 0 || img.height <= 0) return false;
    std::vector<uint8_t> raw;
    // Cuts off the two-byte zlib header and the four-byte checksum; the check for 6 bytes above
    // keeps this range valid.
    const std::vector<uint8_t> deflated(z.begin() + 2, z.end() - 4);
    if (!TInflater(deflated).Run(raw)) return false;
    const std::size_t rowBytes = bpp * static_cast<std::size_t>(img.width);
    if (raw.size() < (rowBytes + 1) * static_cast<std::size_t>(img.height)) return false;
    // The row above the first one counts as zeros.
    std::vector<uint8_t> prev(rowBytes, 0), cur(rowBytes);
    img.pixels.assign(static_cast<std::size_t>(img.width) * static_cast<std::size_t>(img.height),
                      0);
    for (int32_t y = 0; y < img.height; ++y) {
        const uint8_t* src = &raw[static_cast<std::size_t>(y) * (rowBytes + 1)];
        const uint8_t filter = src[0];
        for (std::size_t i = 0; i < rowBytes; ++i) {
            // The neighbours are the same channel of the pixel to the left, above, and above left,
            // already unfiltered; left of the first pixel they are 0.
            const int a = i >= bpp ? cur[i - bpp] : 0, b = prev[i],
                      c = i >= bpp ? prev[i - bpp] : 0;
            int v = src[1 + i];
            switch (filter) {
                case 1: v += a; break;
                case 2: v += b; break;
                case 3: v += (a + b) / 2; break;
                // The Paeth filter adds the neighbour nearest to a + b - c, with ties going to a,
                // then b. For a = 10, b = 20, c = 15 the estimate is 15, so c is taken.
                case 4: {
                    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b),
                              pc = std::abs(p - c);
                    v += (pa <= pb && pa <= pc) ? a : pb <= pc ? b : c;
                    break;
                }
                default: break;
            }
            // Filters add modulo 256, so only the low byte counts: 200 + 100 becomes 44.
            cur[i] = static_cast<uint8_t>(v);
        }
        for (int32_t x = 0; x < img.width; ++x) {
            const uint8_t* p = &cur[static_cast<std::size_t>(x) * bpp];
            img.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(img.width) +
                       static_cast<std::size_t>(x)] =
                0xFF000000u | uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
        }
        // The finished row becomes the row above; the other buffer is overwritten in full by the
        // next row.
        prev.swap(cur);
    }
    return true;
}

}  // namespace png
