// spritegen OUTDIR: draws the game's UI sprites into OUTDIR as PNGs, with their index.
#include <cstdio>

#include "tools/spritegen/spritegen.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: spritegen OUTDIR\n");
        return 2;
    }
    std::string error;
    if (!spritegen::GenerateAll(argv[1], error)) {
        std::fprintf(stderr, "spritegen: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
