// sfxgen OUTDIR: writes the game's synthesised sounds and their index into OUTDIR.
#include <cstdio>

#include "tools/sfxgen/sfxgen.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: sfxgen OUTDIR\n");
        return 2;
    }
    std::vector<sfxgen::ClipInfo> clips;
    std::string error;
    if (!sfxgen::GenerateAll(argv[1], clips, error)) {
        std::fprintf(stderr, "sfxgen: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
