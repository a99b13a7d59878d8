// jww_summary FILE: reads an exchange file with the JwwGaibu library and
// prints what it holds: the drawing's file name and paper size, the number
// of entities of each kind and the named layer groups.
//
// Exit status: 0 when the file was read, 2 when it could not be.
#include <cstdio>
#include <string>

#include "gaibu/JwwGaibu.h"
#include "util/CodePage.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: jww_summary FILE\n");
        return 2;
    }
    TJGdata d;
    if (!d.OpenTempFile(FromUtf8(argv[1]))) {
        std::fprintf(stderr, "jww_summary: %s cannot be read\n", argv[1]);
        return 2;
    }
    std::printf("drawing: %s\n", ToUtf8(d.ZumenFile).c_str());
    std::printf("paper: %g x %g\n", d.ZumenXsize, d.ZumenYsize);
    std::printf("entities: %d\n", static_cast<int>(d.EntN));

    static const char* const kNames[] = {"",          "lines",      "circles",    "arcs",
                                         "texts",     "points",     "marks",      "dimensions",
                                         "blocks",    "solids (2)", "solids (3)", "solids (4)",
                                         "solids sc", "solids se",  "solids so",  "solids sg"};
    // Walk the entity order list, as every reader of the store does.
    int count[16] = {};
    for (int32_t k = 0; k < d.EntN; ++k) {
        const int32_t yn = d.EntNo[static_cast<std::size_t>(k)].yn;
        if (yn >= 1 && yn <= 15) ++count[yn];
    }
    for (int yn = 1; yn <= 15; ++yn)
        if (count[yn] > 0) std::printf("  %s: %d\n", kNames[yn], count[yn]);

    for (std::size_t g = 0; g < 16 && g < d.LGrpName.size(); ++g)
        if (!d.LGrpName[g].empty())
            std::printf("layer group %zx: %s\n", g, ToUtf8(d.LGrpName[g]).c_str());
    return 0;
}
