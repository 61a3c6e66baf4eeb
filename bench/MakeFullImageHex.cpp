// Writes the benchmark's HEX files, for whole-process comparisons:
//   make_full_image_hex OUTPUT.hex                  the full 1 MiB image in 16-byte records
//   make_full_image_hex --one-byte MB OUTPUT.hex    MB megabytes of 1-byte records, round the image
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include "FullImageHex.h"

int main(int argc, char** argv) {
    if (argc == 2) {
        std::ofstream(argv[1], std::ios::binary) << orvanta::bench::fullImageHex();
        return 0;
    }
    if (argc == 4 && std::string(argv[1]) == "--one-byte") {
        const long long bytes = std::atoll(argv[2]) * 1000 * 1000;
        std::ofstream out(argv[3], std::ios::binary);
        long long written = 0;
        for (std::uint32_t offset = 0; written < bytes; offset = (offset + 1) % 0x100000) {
            std::string text;
            if (offset % 0x10000 == 0)
                text += orvanta::test::linearAddressRecord(static_cast<std::uint16_t>(offset >> 16)) + "\n";
            // The same value at each offset every time round: no record changes another's bytes.
            text += orvanta::test::dataRecord(static_cast<std::uint16_t>(offset),
                                              {static_cast<std::uint8_t>(offset * 7)}) +
                    "\n";
            out << text;
            written += static_cast<long long>(text.size());
        }
        out << orvanta::test::kEndOfFile << "\n";
        return 0;
    }
    std::cerr << "usage: make_full_image_hex [--one-byte MB] OUTPUT.hex\n";
    return 64;
}
