#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "HexRecord.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define ORVANTA_HEX_SSE2 1
#endif

namespace orvanta {

// How far the wide decoders may reach beyond the pairs they decode.
inline constexpr std::size_t kHexReadSlack = 16;  // characters read after the last pair
inline constexpr std::size_t kHexWriteSlack = 8;  // bytes written after the last byte

// Decodes `pairs` pairs of hex digits at `text` into `out` and adds the bytes to `sum`. Reads up
// to kHexReadSlack characters past the pairs and writes up to kHexWriteSlack bytes past them.
// False if any character of the pairs is not a hex digit. Inline: it is the reader's hot loop.
inline bool decodeHexPairs(const char* text, std::size_t pairs, std::uint8_t* out, unsigned& sum);

// The same one character at a time, reading and writing nothing beyond the pairs.
bool decodeHexPairsExact(const char* text, std::size_t pairs, std::uint8_t* out, unsigned& sum);

// The portable 64-bit word decoder that decodeHexPairs falls back on without SSE2.
bool decodeHexPairsByWord(const char* text, std::size_t pairs, std::uint8_t* out, unsigned& sum);

// hexDigitValue by table, for the reader's hot loop.
inline std::uint8_t hexDigitByTable(char c) {
    static constexpr auto kTable = [] {
        std::array<std::uint8_t, 256> table{};
        for (int i = 0; i < 256; ++i) table[static_cast<std::size_t>(i)] = hexDigitValue(static_cast<char>(i));
        return table;
    }();
    return kTable[static_cast<unsigned char>(c)];
}

#ifdef ORVANTA_HEX_SSE2

namespace hex_detail {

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

}  // namespace hex_detail

inline bool decodeHexPairs(const char* text, std::size_t pairs, std::uint8_t* out, unsigned& sum) {
    // Sixteen characters at a time: a full 1 MiB image reads in a few milliseconds.
    const __m128i zero = _mm_setzero_si128();
    __m128i anyBad = zero;
    __m128i sums = zero;
    __m128i bad;
    std::size_t done = 0;
    for (; done + 8 <= pairs; done += 8) {
        const __m128i bytes = hex_detail::decodeSixteen(text + 2 * done, bad);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + done), bytes);
        sums = _mm_add_epi64(sums, _mm_sad_epu8(bytes, zero));
        anyBad = _mm_or_si128(anyBad, bad);
    }
    unsigned badCharacters = 0;
    if (done < pairs) {
        const std::size_t rest = pairs - done;
        const auto keep = static_cast<long long>((std::uint64_t{1} << (8 * rest)) - 1);
        const __m128i bytes = _mm_and_si128(hex_detail::decodeSixteen(text + 2 * done, bad), _mm_cvtsi64_si128(keep));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + done), bytes);
        sums = _mm_add_epi64(sums, _mm_sad_epu8(bytes, zero));
        badCharacters = static_cast<unsigned>(_mm_movemask_epi8(bad)) & ((1u << (2 * rest)) - 1);
    }
    badCharacters |= static_cast<unsigned>(_mm_movemask_epi8(anyBad));
    sum += static_cast<unsigned>(_mm_cvtsi128_si32(sums));
    return badCharacters == 0;
}

#else

inline bool decodeHexPairs(const char* text, std::size_t pairs, std::uint8_t* out, unsigned& sum) {
    if constexpr (std::endian::native == std::endian::little) return decodeHexPairsByWord(text, pairs, out, sum);
    return decodeHexPairsExact(text, pairs, out, sum);
}

#endif

}  // namespace orvanta
