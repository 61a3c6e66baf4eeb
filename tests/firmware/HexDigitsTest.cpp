/*
 * Runs the hex-pair decoders over the same text and compares verdict, bytes and sum, with
 * decodeHexPairsExact as the reference. decode() gives each decoder fresh, padded buffers, so one
 * run cannot affect the next. A final case checks decodeHexPairs against fixed values,
 * independently of the reference.
 */
#include "firmware/HexDigits.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace orvanta {
namespace {

using Decoder = bool (*)(const char*, std::size_t, std::uint8_t*, unsigned&);

struct Decoded {
    bool valid;
    std::vector<std::uint8_t> bytes;
    unsigned sum;
};

Decoded decode(Decoder decoder, const std::string& text, std::size_t pairs) {
    std::string padded = text + std::string(kHexReadSlack, 'x');  // slack that must not count
    // Room for writes past the last pair; the resize below drops it, so leftovers there cannot
    // fail the comparison.
    std::vector<std::uint8_t> out(pairs + kHexWriteSlack, 0xEE);
    // Starting above zero exposes a decoder that overwrites the sum while the reference adds to
    // it.
    unsigned sum = 7;
    const bool valid = decoder(padded.data(), pairs, out.data(), sum);
    out.resize(pairs);
    return {valid, out, sum};
}

// The wide decoders must agree with the plain one on every length and on every kind of
// character, in any position: a wrong verdict here lets a corrupt record through.
TEST(HexDigits, WideDecodersAgreeWithThePlainOne) {
    // Includes the neighbours of the valid ranges, such as '/' and ':' around the digits, and
    // bytes with the high bit set.
    const std::string alphabet = "0123456789abcdefABCDEF:gG/@`{ \r\n\x80\xff";
    std::mt19937 random(1234);
    for (std::size_t pairs = 1; pairs <= 260; ++pairs) {
        for (int round = 0; round < 20; ++round) {
            std::string text(2 * pairs, '0');
            for (auto& c : text) c = "0123456789abcdefABCDEF"[random() % 22];
            // The replacement may itself be a hex digit, so odd rounds are not always invalid.
            if (round % 2 == 1) text[random() % text.size()] = alphabet[random() % alphabet.size()];
            SCOPED_TRACE(text);
            const auto expected = decode(decodeHexPairsExact, text, pairs);
            for (Decoder wide : {decodeHexPairs, decodeHexPairsByWord}) {
                const auto got = decode(wide, text, pairs);
                ASSERT_EQ(got.valid, expected.valid);
                // After a rejection only the verdict has to match.
                if (!expected.valid) continue;
                ASSERT_EQ(got.bytes, expected.bytes);
                ASSERT_EQ(got.sum, expected.sum);
            }
        }
    }
}

TEST(HexDigits, DecodesBothCases) {
    std::uint8_t out[2 + kHexWriteSlack];
    unsigned sum = 0;
    const std::string text = std::string("aF0b") + std::string(kHexReadSlack, '0');
    ASSERT_TRUE(decodeHexPairs(text.data(), 2, out, sum));
    EXPECT_EQ(out[0], 0xAF);
    EXPECT_EQ(out[1], 0x0B);
    EXPECT_EQ(sum, 0xAFu + 0x0Bu);
}

}  // namespace
}  // namespace orvanta
