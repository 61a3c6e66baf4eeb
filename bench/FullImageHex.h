#pragma once

#include <cstdint>
#include <string>

#include "tests/support/HexText.h"

namespace orvanta::bench {

// A HEX file of a full 1 MiB image in 16-byte records with CR LF line ends, about 2.9 MB:
// the largest firmware the bootloader takes.
inline std::string fullImageHex() {
    std::string text;
    text.reserve(3'000'000);
    for (std::uint32_t upper = 0; upper < 0x10; ++upper) {
        text += test::linearAddressRecord(static_cast<std::uint16_t>(upper)) + "\r\n";
        for (std::uint32_t low = 0; low < 0x10000; low += 16) {
            const auto seed = static_cast<std::uint8_t>((upper << 4) ^ (low >> 4) ^ (low >> 12));
            text += test::dataRecord(static_cast<std::uint16_t>(low), test::bytesFrom(seed, 16)) + "\r\n";
        }
    }
    return text + test::kEndOfFile + "\r\n";
}

}  // namespace orvanta::bench
