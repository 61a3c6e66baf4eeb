#pragma once

#include <cstdint>
#include <string>

namespace orvanta {

// The digits of base 16, as the reader's diagnostic lines and file names use them, and as
// sha256sum prints hashes.
inline constexpr char kUpperHexDigits[] = "0123456789ABCDEF";
inline constexpr char kLowerHexDigits[] = "0123456789abcdef";

// Writes `value` in upper-case hex with at least `width` digits at `out`; returns the end.
inline char* putUpperHex(char* out, std::uint64_t value, int width) {
    char reversed[16];
    int count = 0;
    do {
        reversed[count++] = kUpperHexDigits[value & 0xF];
        value >>= 4;
    } while (value != 0);
    while (count < width) reversed[count++] = '0';
    while (count > 0) *out++ = reversed[--count];
    return out;
}

// "1F", "0x" left to the caller.
inline std::string upperHexText(std::uint64_t value, int width = 1) {
    char text[16];
    return {text, putUpperHex(text, value, width)};
}

}  // namespace orvanta
