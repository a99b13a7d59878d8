// load_only: one whole process that loads an exchange file into a store and
// exits, as a program on the library does before its own work. It prints the
// number of entities read, so that a run that read nothing is seen.
//
//   load_only FILE
//
// Exit status 0 when the file was read, 2 when it could not be.
#include <cstdio>
#include <memory>

#include "gaibu/JwwGaibu.h"
#include "util/CodePage.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: load_only FILE\n");
        return 2;
    }
    auto d = std::make_unique<TJGdata>();
    if (!d->OpenTempFile(FromUtf8(argv[1]))) {
        std::fprintf(stderr, "load_only: cannot read %s\n", argv[1]);
        return 2;
    }
    std::printf("%d\n", static_cast<int>(d->EntN));
    return 0;
}
