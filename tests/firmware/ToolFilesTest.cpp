#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "firmware/HexFileInput.h"

namespace orvanta {
namespace {

// Each HEX file was written by an independent tool, and the .bin beside it is the image that
// the same tool makes of it (see scripts/make-tool-fixtures); all place their data at 0xF000.
class ToolFile : public ::testing::TestWithParam<const char*> {};

TEST_P(ToolFile, ReadsToTheImageTheToolMakes) {
    const std::string base = std::string(ORVANTA_TEST_DATA) + "/tools/" + GetParam();
    std::ifstream binary(base + ".bin", std::ios::binary);
    const std::vector<std::uint8_t> expected{std::istreambuf_iterator<char>(binary), {}};
    ASSERT_EQ(expected.size(), 8192u);

    FirmwareImage image;
    const auto result = ParseFirmware(base + ".hex", image);
    ASSERT_TRUE(result.ok) << result.message();
    constexpr std::uint32_t kStart = 0xF000;
    EXPECT_EQ(result.lowestAddress, kStart);
    EXPECT_EQ(result.imageTopAddress, static_cast<std::int32_t>(kStart + expected.size()));
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), image.data() + kStart));
    EXPECT_TRUE(std::all_of(image.data(), image.data() + kStart, [](auto b) { return b == 0; }));
}

INSTANTIATE_TEST_SUITE_P(Writers, ToolFile, ::testing::Values("srec_cat", "objcopy", "intelhex"));

}  // namespace
}  // namespace orvanta
