// A generator of large exchange files for benchmarks and load tests.
//
// The file looks like what the host writes for a large drawing: a header
// with scales, paper size, text styles and layer names, then the entities,
// mostly four-number line segments (some of them in polylines) with
// coordinates of three decimals, and circles, arcs, texts (some in Japanese)
// and points among them, with changes of layer group, layer, colour, line
// type, width and text style in between. Code page 932, CR LF.
//
// A second mix, `TGenMix::kVaried`, is a drawing with more of everything
// that is not a plain line: about 70% line segments, 15% circles and arcs,
// 10% texts with longer Japanese notes, 5% points, a change of layer, colour
// or line type every dozen entities, and one entity in six with computed
// coordinates written in the shortest form that reads back the same double
// (16 or 17 significant digits, often).
//
// A third mix, `TGenMix::kTexts`, is a drawing rich in texts that show:
// the usual lines, circles, arcs and points, and one entity in ten a text
// of 2 to 15 characters, Japanese and Latin letters and digits mixed, in
// text styles 5 and 6 (4 and 5 mm) of the layer groups drawn at 1:100, so
// that at the fitted view of a million entities at 1920 x 1080 every text
// is about 9 to 11 pixels high: drawn as text, not as a box.
//
// The same entity count, seed and mix always give the same bytes, and the
// store read from the file holds exactly `entities` entities.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

enum class TGenMix { kPlain, kVaried, kTexts };

// The mix's name as the tools take it: "plain", "varied" or "texts".
const char* GenMixName(TGenMix mix);
// The mix of a name; false for a name that is none.
bool GenMixOfName(std::string_view name, TGenMix& mix);

struct TGenCounts {
    int64_t lines = 0;  // line segments
    int64_t circles = 0;
    int64_t arcs = 0;
    int64_t texts = 0;
    int64_t points = 0;
    int64_t fileLines = 0;  // lines of the file
    int64_t bytes = 0;
};

// Hands the file to `sink` in pieces of about a megabyte.
TGenCounts GenerateExchange(int64_t entities, uint64_t seed,
                            const std::function<void(std::string_view)>& sink,
                            TGenMix mix = TGenMix::kPlain);

// The whole file in memory.
std::string GenerateExchange(int64_t entities, uint64_t seed, TGenMix mix = TGenMix::kPlain);

// Writes the file at `path` (a UTF-8 path). False when it cannot be written.
bool WriteExchangeFile(const std::string& path, int64_t entities, uint64_t seed,
                       TGenCounts* counts = nullptr, TGenMix mix = TGenMix::kPlain);
