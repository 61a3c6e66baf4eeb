// The portable SHA-256 that the page's WebAssembly uses gives what nettle gives.
#include "firmware/PortableSha256.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "firmware/Sha256.h"

namespace orvanta {
namespace {

// Feeds the input in pieces and returns the hex digest: 200 bytes in pieces of 64 go in as 64, 64,
// 64 and 8. Empty input reaches digest() with no update() before it. The piece must not be zero,
// or the loop would never advance.
std::string portable(std::span<const std::uint8_t> bytes, std::size_t piece) {
    PortableSha256 hash;
    for (std::size_t at = 0; at < bytes.size(); at += piece)
        hash.update(bytes.subspan(at, std::min(piece, bytes.size() - at)));
    return hexDigits(hash.digest());
}

TEST(PortableSha256, MatchesNettleForEveryLengthAndPiece) {
    // The fixed seed gives the same bytes on every run, so a failure can be repeated.
    std::mt19937 random(42);
    std::vector<std::uint8_t> bytes(1 << 20);
    for (auto& byte : bytes) byte = static_cast<std::uint8_t>(random());
    // Every length around the block and padding boundaries, and a full image's worth.
    std::vector<std::size_t> lengths;
    for (std::size_t length = 0; length <= 200; ++length) lengths.push_back(length);
    lengths.push_back(bytes.size());
    for (const std::size_t length : lengths) {
        const std::span<const std::uint8_t> input(bytes.data(), length);
        const std::string expected = sha256Hex(input);
        for (const std::size_t piece :
             {std::size_t{1}, std::size_t{7}, std::size_t{64}, std::size_t{65536}}) {
            // Only the 1 MiB input skips pieces of 1 and 7, which would take over a million
            // updates for single bytes.
            if (length > 4096 && piece < 64) continue;
            ASSERT_EQ(portable(input, piece), expected) << length << " bytes in pieces of " << piece;
        }
    }
    EXPECT_EQ(portable({}, 1), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

}  // namespace
}  // namespace orvanta
