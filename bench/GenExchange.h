// A generator of large exchange files for benchmarks and load tests.
//
// The file looks like what the host writes for a large drawing: a header
// with scales, paper size, text styles and layer names, then the entities,
// mostly four-number line segments (some of them in polylines) with
// coordinates of three decimals, and circles, arcs, texts (some in Japanese)
// and points among them, with changes of layer group, layer, colour, line
// type, width and text style in between. Code page 932, CR LF.
//
// The same entity count and seed always give the same bytes, and the store
// read from the file holds exactly `entities` entities.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

struct TGenCounts {
    int64_t lines = 0;     // line segments
    int64_t circles = 0;
    int64_t arcs = 0;
    int64_t texts = 0;
    int64_t points = 0;
    int64_t fileLines = 0;  // lines of the file
    int64_t bytes = 0;
};

// Hands the file to `sink` in pieces of about a megabyte.
TGenCounts GenerateExchange(int64_t entities, uint64_t seed,
                            const std::function<void(std::string_view)>& sink);

// The whole file in memory.
std::string GenerateExchange(int64_t entities, uint64_t seed);

// Writes the file at `path` (a UTF-8 path). False when it cannot be written.
bool WriteExchangeFile(const std::string& path, int64_t entities, uint64_t seed,
                       TGenCounts* counts = nullptr);
