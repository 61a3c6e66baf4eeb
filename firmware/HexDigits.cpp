#include "HexDigits.h"

#include <bit>
#include <cstring>

#include "HexRecord.h"

namespace orvanta {

namespace {

constexpr std::uint64_t kEachByte = 0x0101010101010101;
constexpr std::uint64_t kHighBits = 0x8080808080808080;

constexpr std::uint64_t lowBytesMask(std::size_t bytes) {
    return bytes >= 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * bytes)) - 1;
}

// High bit set in each byte of `x` (all below 0x80) that is at least `low`, or at most `high`.
constexpr std::uint64_t atLeast(std::uint64_t x, std::uint8_t low) { return (x + kEachByte * (0x80 - low)) & kHighBits; }
constexpr std::uint64_t atMost(std::uint64_t x, std::uint8_t high) { return ~(x + kEachByte * (0x7F - high)) & kHighBits; }

// The bytes of `x` added up; each 16-bit lane holds two of them without overflow.
inline unsigned sumOfBytes(std::uint64_t x) {
    const std::uint64_t lanes = (x & 0x00FF00FF00FF00FF) + ((x >> 8) & 0x00FF00FF00FF00FF);
    return static_cast<unsigned>((lanes * 0x0001000100010001) >> 48);
}

}  // namespace

bool decodeHexPairsExact(const char* text, std::size_t pairs, std::uint8_t* out, unsigned& sum) {
    std::uint8_t bad = 0;
    for (std::size_t i = 0; i < pairs; ++i) {
        const std::uint8_t hi = hexDigitValue(text[2 * i]);
        const std::uint8_t lo = hexDigitValue(text[2 * i + 1]);
        bad |= hi | lo;
        out[i] = static_cast<std::uint8_t>((hi << 4) | (lo & 0x0F));
        sum += out[i];
    }
    return (bad & 0xF0) == 0;
}

bool decodeHexPairsByWord(const char* text, std::size_t pairs, std::uint8_t* out, unsigned& sum) {
    static_assert(std::endian::native == std::endian::little, "the word decoder reads little-endian words");
    bool valid = true;
    for (std::size_t done = 0; done < pairs; done += 4) {
        std::uint64_t x;
        std::memcpy(&x, text + 2 * done, 8);
        const std::uint64_t considered = lowBytesMask(2 * (pairs - done)) & kHighBits;
        const std::uint64_t folded = x | (kEachByte * 0x20);  // 'A'-'F' become 'a'-'f'
        const std::uint64_t isDigit = atLeast(x, '0') & atMost(x, '9');
        const std::uint64_t isLetter = atLeast(folded, 'a') & atMost(folded, 'f');
        valid &= (x & considered) == 0 && ((isDigit | isLetter) & considered) == considered;
        // A digit's value is its low nibble, plus 9 for a letter ('a' is 0x61).
        const std::uint64_t nibbles = (x & (kEachByte * 0x0F)) + (isLetter >> 7) * 9;
        // The first character of a pair is the high nibble.
        std::uint64_t packed = ((nibbles & 0x000F000F000F000F) << 4) | ((nibbles >> 8) & 0x000F000F000F000F);
        packed = (packed | (packed >> 8)) & 0x0000FFFF0000FFFF;
        packed = (packed | (packed >> 16)) & lowBytesMask(pairs - done < 4 ? pairs - done : 4);
        sum += sumOfBytes(packed);
        const auto four = static_cast<std::uint32_t>(packed);
        std::memcpy(out + done, &four, 4);
    }
    return valid;
}

}  // namespace orvanta
