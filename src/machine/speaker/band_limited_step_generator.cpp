// Writes the band-limited step's rows as a C++ initializer, each double in
// hexadecimal so that the compiled table is the formula's to the bit.
// Run by the build; usage: band_limited_step_generator OUTPUT
#include <cstdio>

#include "machine/speaker/band_limited_step_formula.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: band_limited_step_generator OUTPUT\n");
        return 2;
    }
    FILE* out = std::fopen(argv[1], "w");
    if (out == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    std::fprintf(out, "// Made by band_limited_step_generator; do not edit.\n{{\n");
    for (const auto& row : machine::band_limited_step_rows()) {
        std::fprintf(out, "    {{");
        for (double tap : row) std::fprintf(out, "%a,", tap);
        std::fprintf(out, "}},\n");
    }
    std::fprintf(out, "}}\n");
    bool written = std::ferror(out) == 0;
    if (std::fclose(out) != 0 || !written) {
        std::perror(argv[1]);
        std::remove(argv[1]);  // no half table for the next build to take
        return 1;
    }
    return 0;
}
