// Writes the benchmark's full-image HEX file to the path given, for whole-process comparisons.
#include <fstream>
#include <iostream>

#include "FullImageHex.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: make_full_image_hex OUTPUT.hex\n";
        return 64;
    }
    std::ofstream(argv[1], std::ios::binary) << orvanta::bench::fullImageHex();
    return 0;
}
