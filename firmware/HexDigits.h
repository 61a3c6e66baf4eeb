#pragma once

#include <cstddef>
#include <cstdint>

namespace orvanta {

// How far the wide decoders may reach beyond the pairs they decode.
inline constexpr std::size_t kHexReadSlack = 16;  // characters read after the last pair
inline constexpr std::size_t kHexWriteSlack = 8;  // bytes written after the last byte

// Decodes `pairs` pairs of hex digits at `text` into `out` and adds the bytes to `sum`. Reads up
// to kHexReadSlack characters past the pairs and writes up to kHexWriteSlack bytes past them.
// False if any character of the pairs is not a hex digit.
bool decodeHexPairs(const char* text, std::size_t pairs, std::uint8_t* out, unsigned& sum);

// The same one character at a time, reading and writing nothing beyond the pairs.
bool decodeHexPairsExact(const char* text, std::size_t pairs, std::uint8_t* out, unsigned& sum);

// The portable 64-bit word decoder that decodeHexPairs falls back on without SSE2.
bool decodeHexPairsByWord(const char* text, std::size_t pairs, std::uint8_t* out, unsigned& sum);

}  // namespace orvanta
