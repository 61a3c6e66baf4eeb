#include "HexDigits.h"

#include <bit>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define ORVANTA_HEX_SSE2 1
#endif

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

#ifdef ORVANTA_HEX_SSE2

namespace {

// Sixteen characters into eight bytes; `bad` gets 0xFF where a character is not a hex digit.
inline __m128i decodeSixteen(const char* text, __m128i& bad) {
    const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text));
    const __m128i fromZero = _mm_sub_epi8(chars, _mm_set1_epi8('0'));
    const __m128i fromA = _mm_sub_epi8(_mm_or_si128(chars, _mm_set1_epi8(0x20)), _mm_set1_epi8('a'));
    const __m128i isDigit = _mm_cmpeq_epi8(_mm_min_epu8(fromZero, _mm_set1_epi8(9)), fromZero);
    const __m128i isLetter = _mm_cmpeq_epi8(_mm_min_epu8(fromA, _mm_set1_epi8(5)), fromA);
    bad = _mm_andnot_si128(_mm_or_si128(isDigit, isLetter), _mm_set1_epi8(-1));
    const __m128i nibbles = _mm_or_si128(_mm_and_si128(isDigit, fromZero),
                                         _mm_and_si128(isLetter, _mm_add_epi8(fromA, _mm_set1_epi8(10))));
    // Little-endian 16-bit lanes hold a pair as first | second << 8; the first is the high nibble.
    const __m128i paired = _mm_or_si128(_mm_slli_epi16(_mm_and_si128(nibbles, _mm_set1_epi16(0x00FF)), 4),
                                        _mm_srli_epi16(nibbles, 8));
    return _mm_packus_epi16(paired, paired);
}

}  // namespace

#endif

bool decodeHexPairs(const char* text, std::size_t pairs, std::uint8_t* out, unsigned& sum) {
#ifdef ORVANTA_HEX_SSE2
    // Sixteen characters at a time: a full 1 MiB image reads in a few milliseconds.
    const __m128i zero = _mm_setzero_si128();
    __m128i anyBad = zero;
    __m128i sums = zero;
    __m128i bad;
    std::size_t done = 0;
    for (; done + 8 <= pairs; done += 8) {
        const __m128i bytes = decodeSixteen(text + 2 * done, bad);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + done), bytes);
        sums = _mm_add_epi64(sums, _mm_sad_epu8(bytes, zero));
        anyBad = _mm_or_si128(anyBad, bad);
    }
    unsigned badCharacters = 0;
    if (done < pairs) {
        const std::size_t rest = pairs - done;
        const __m128i bytes = _mm_and_si128(decodeSixteen(text + 2 * done, bad),
                                            _mm_cvtsi64_si128(static_cast<long long>(lowBytesMask(rest))));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + done), bytes);
        sums = _mm_add_epi64(sums, _mm_sad_epu8(bytes, zero));
        badCharacters = static_cast<unsigned>(_mm_movemask_epi8(bad)) & ((1u << (2 * rest)) - 1);
    }
    badCharacters |= static_cast<unsigned>(_mm_movemask_epi8(anyBad));
    sum += static_cast<unsigned>(_mm_cvtsi128_si32(sums));
    return badCharacters == 0;
#else
    if constexpr (std::endian::native == std::endian::little) return decodeHexPairsByWord(text, pairs, out, sum);
    return decodeHexPairsExact(text, pairs, out, sum);
#endif
}

}  // namespace orvanta
