// gen_exchange: writes a large exchange file for load measurements.
//
//   gen_exchange [--varied | --texts] ENTITIES OUT [SEED]
//
// The same ENTITIES and SEED (default 1) always give the same file. Without
// --varied, mostly line segments (the usual mix); with it, more circles,
// arcs and Japanese texts, frequent attribute changes and numbers of up to
// 17 significant digits; with --texts, one entity in ten a text of 2 to 15
// Japanese and Latin characters large enough to show at the fitted view.
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "bench/gen/GenExchange.h"

namespace {

template <class T>
bool Parse(const char* s, T& v) {
    const char* end = s + std::strlen(s);
    auto r = std::from_chars(s, end, v);
    return r.ec == std::errc() && r.ptr == end;
}

}  // namespace

int main(int argc, char** argv) {
    int64_t entities = 0;
    uint64_t seed = 1;
    TGenMix mix = TGenMix::kPlain;
    if (argc > 1 && std::strncmp(argv[1], "--", 2) == 0 && GenMixOfName(argv[1] + 2, mix) &&
        mix != TGenMix::kPlain) {
        --argc;
        ++argv;
    }
    if (argc < 3 || argc > 4 || !Parse(argv[1], entities) || entities < 0 ||
        (argc == 4 && !Parse(argv[3], seed))) {
        std::fprintf(stderr, "usage: gen_exchange [--varied | --texts] ENTITIES OUT [SEED]\n");
        return 2;
    }
    TGenCounts c;
    if (!WriteExchangeFile(argv[2], entities, seed, &c, mix)) {
        std::fprintf(stderr, "gen_exchange: cannot write %s\n", argv[2]);
        return 2;
    }
    std::printf(
        "%s: %lld entities (%lld lines, %lld circles, %lld arcs, %lld texts, %lld points), "
        "%lld file lines, %lld bytes\n",
        argv[2], static_cast<long long>(entities), static_cast<long long>(c.lines),
        static_cast<long long>(c.circles), static_cast<long long>(c.arcs),
        static_cast<long long>(c.texts), static_cast<long long>(c.points),
        static_cast<long long>(c.fileLines), static_cast<long long>(c.bytes));
    return 0;
}
