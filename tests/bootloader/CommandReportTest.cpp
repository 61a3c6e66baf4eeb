/*
 * Checks the 65-byte HID reports byte by byte, with no device or simulator involved. Byte 0 is the
 * report number 0, byte 1 the command, and the bytes a command does not use must be 0. For a
 * block, the nine-byte header is compared with literal bytes, then the payload with the part of
 * the image it was cut from.
 */
#include "bootloader/CommandReport.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/Firmware.h"

namespace orvanta {
namespace {

std::vector<std::uint8_t> head(const CommandReport& report, std::size_t count) {
    return {report.begin(), report.begin() + static_cast<std::ptrdiff_t>(count)};
}

TEST(CommandReport, SingleByteCommands) {
    struct Case {
        Command command;
        std::uint8_t byte;
    };
    for (const auto& c :
         std::vector<Case>{{Command::StatusRequest, 0x02}, {Command::Erase, 0x04}, {Command::Reset, 0x08}}) {
        SCOPED_TRACE(static_cast<int>(c.byte));
        const auto report = commandReport(c.command);
        EXPECT_EQ(report.size(), 65u);
        CommandReport expected{};
        expected[1] = c.byte;
        EXPECT_EQ(report, expected);
    }
}

TEST(CommandReport, WriteBlockLayout) {
    FirmwareImage image;
    test::fillImage(image, 0x100000);
    struct Case {
        std::uint32_t offset;
        std::vector<std::uint8_t> header;  // buffer bytes 0 to 8
    };
    // Bytes 2 to 5 hold half the offset, lowest byte first: 0x12346 / 2 = 0x91A3 gives A3 91 00
    // 00. Byte 6 is the block length 56 (0x38), and it stays so at 0xFFFD8, where only 40 image
    // bytes are left.
    const std::vector<Case> cases = {
        {0x2800, {0x00, 0x05, 0x00, 0x14, 0x00, 0x00, 0x38, 0x00, 0x00}},
        {0x2838, {0x00, 0x05, 0x1C, 0x14, 0x00, 0x00, 0x38, 0x00, 0x00}},
        {0x12346, {0x00, 0x05, 0xA3, 0x91, 0x00, 0x00, 0x38, 0x00, 0x00}},
        {0xFFFD8, {0x00, 0x05, 0xEC, 0xFF, 0x07, 0x00, 0x38, 0x00, 0x00}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offset);
        const auto report = writeBlockReport(image, c.offset);
        EXPECT_EQ(head(report, 9), c.header);
        const std::uint32_t inImage = std::min<std::uint32_t>(56, kImageSize - c.offset);
        EXPECT_TRUE(std::equal(report.begin() + 9, report.begin() + 9 + inImage, image.data() + c.offset));
        // The block at 0xFFFD8 reaches past the image: its last 16 bytes are 0, never memory beyond.
        EXPECT_TRUE(std::all_of(report.begin() + 9 + inImage, report.end(), [](auto b) { return b == 0; }));
    }
}

}  // namespace
}  // namespace orvanta
