/*
 * Drives UsbHidDevice call by call against the simulated bootloader: lookup, status request,
 * erase, reset and block transfer. A command needs an openBootloader that returned Ready; the
 * lookup itself sends nothing, so the simulator's write numbers start at the first command.
 * Outcomes are compared with the returned values and often with the exact diagnostic text gathered
 * through captureSink, so a change of wording there breaks tests here. The simulator's count of
 * open handles shows whether the device gives back what it opened.
 */
#include "bootloader/UsbHidDevice.h"

#include "bootloader/AttachedDevices.h"

#include <gtest/gtest.h>

#include "tests/sim/SimulatedBootloader.h"
#include "tests/support/Firmware.h"
#include "tests/support/SimulatorTest.h"

namespace orvanta {
namespace {

using UsbHidDeviceTest = test::SimulatorTest;

// NotFound means no device with the right IDs is listed, NoAccess that one is listed but cannot be
// opened. Callers give the user a different reason for each, so the two must not merge.
TEST_F(UsbHidDeviceTest, LookupTellsMissingFromInaccessible) {
    UsbHidDevice device;
    EXPECT_EQ(device.openBootloader(), DeviceLookup::NotFound);
    EXPECT_FALSE(device.isOpen());

    sim::attach({.refusesOpen = true});
    EXPECT_EQ(device.openBootloader(), DeviceLookup::NoAccess);
    EXPECT_FALSE(device.isOpen());

    // Another product ID is not looked at.
    resetSimulator();
    sim::attach({.productId = 0x4001});
    EXPECT_EQ(device.openBootloader(), DeviceLookup::NotFound);
}

// Without a path, the first one listed is the one looked at, whatever the others are.
TEST_F(UsbHidDeviceTest, FirstListedDeviceIsTheOneOpened) {
    sim::attach({.productString = L"Other Thing"});
    sim::attach();
    {
        UsbHidDevice device;
        EXPECT_EQ(device.openBootloader(), DeviceLookup::NotBootloader);
        EXPECT_FALSE(device.isOpen());  // never kept: no command can reach it
        // The path still names the refused device, although its handle is gone.
        EXPECT_EQ(device.path(), sim::path(0));
    }
    resetSimulator();
    sim::attach({.refusesOpen = true});
    // This usable second device must not be tried: the lookup ends at the first one listed, even
    // when that one refuses to open.
    sim::attach();
    UsbHidDevice device;
    EXPECT_EQ(device.openBootloader(), DeviceLookup::NoAccess);
}

TEST_F(UsbHidDeviceTest, ProductStringMustMatchExactly) {
    struct Case {
        std::wstring product;
        bool fails;
        DeviceLookup expected;
    };
    const std::vector<Case> cases = {
        {L"Orvanta Bootloader", false, DeviceLookup::Ready},
        {L"orvanta bootloader", false, DeviceLookup::NotBootloader},
        {L"Orvanta Bootloader ", false, DeviceLookup::NotBootloader},
        {L"Orvanta", false, DeviceLookup::NotBootloader},
        {L"", false, DeviceLookup::NotBootloader},
        {L"Orvanta Bootloader", true, DeviceLookup::NotBootloader},  // cannot be read
        {std::wstring(150, L'x'), false, DeviceLookup::NotBootloader},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.product.begin(), c.product.end()));
        resetSimulator();
        sim::attach({.productString = c.product, .productStringFails = c.fails});
        UsbHidDevice device;
        EXPECT_EQ(device.openBootloader(), c.expected);
        EXPECT_EQ(device.isOpen(), c.expected == DeviceLookup::Ready);
        // Counted by the simulator, not by the device under test, so a handle left open after a
        // refusal shows up even when isOpen() is false.
        EXPECT_EQ(sim::openHandles(), c.expected == DeviceLookup::Ready ? 1 : 0);
    }
    resetSimulator();
}

TEST_F(UsbHidDeviceTest, ProductStringIsConvertedFromWideCharacters) {
    sim::attach({.productString = L"Orvanta B\u00f6otloader \u2713", .serialNumber = L"S\u00e9rie 7"});
    const auto listed = listAttachedDevices();
    ASSERT_EQ(listed.size(), 1u);
    // The text arrives as wide characters and is kept as UTF-8: U+00F6 becomes C3 B6 and U+2713
    // becomes E2 9C 93. In these literals a hex escape takes in any hex digits that follow it, so
    // the letter after one must not be a to f.
    EXPECT_EQ(listed[0].productString, "Orvanta B\xc3\xb6otloader \xe2\x9c\x93");
    EXPECT_EQ(listed[0].serialNumber, "S\xc3\xa9rie 7");
    EXPECT_EQ(listed[0].state, DeviceLookup::NotBootloader);
}

TEST_F(UsbHidDeviceTest, ReplacedHandlesAreClosed) {
    sim::attach();
    {
        UsbHidDevice device;
        // Each new open has to close the handle before it, or five would be open here instead of
        // one.
        for (int i = 0; i < 5; ++i) ASSERT_EQ(device.openBootloader(), DeviceLookup::Ready);
        EXPECT_EQ(sim::openHandles(), 1);
        sim::unplug(0);
        // A lookup that finds nothing also closes the old handle; the object does not go on
        // holding a device that is no longer listed.
        EXPECT_EQ(device.openBootloader(), DeviceLookup::NotFound);
        EXPECT_EQ(sim::openHandles(), 0);
        resetSimulator();
        sim::attach();
        ASSERT_EQ(device.openBootloader(), DeviceLookup::Ready);
    }
    // The last handle was still open at the end of the block, so this checks that the destructor
    // closes it.
    EXPECT_EQ(sim::openHandles(), 0);
}

TEST_F(UsbHidDeviceTest, StatusReply) {
    struct Case {
        const char* name;
        sim::DeviceConfig config;
        StatusReply::Outcome outcome;
        std::uint8_t status;
        std::string diagnostics;
    };
    // The reply's first eight bytes are printed between the two groups of three dots; with no
    // reply the groups meet as six dots. In the failing rows status stays 0, so ready() is false
    // there without a look at the outcome.
    const std::vector<Case> cases = {
        {"ready",
         {.statusByte = 0x01},
         StatusReply::Outcome::Replied,
         0x01,
         "Sending status request...02 01 00 00 00 00 00 00...replyed\r\n"},
        {"busy",
         {.statusByte = 0x00},
         StatusReply::Outcome::Replied,
         0x00,
         "Sending status request...02 00 00 00 00 00 00 00...replyed\r\n"},
        {"send fails",
         {.failsWriteNumber = 1},
         StatusReply::Outcome::SendFailed,
         0,
         "Sending status request......failed\r\nhidapi: Broken pipe\r\n"},
        {"read fails",
         {.goneAfterWrites = 1},
         StatusReply::Outcome::ReadFailed,
         0,
         "Sending status request......failed\r\nhidapi: No such device\r\n"},
        {"no reply",
         {.answersStatus = false},
         StatusReply::Outcome::NoReply,
         0,
         "Sending status request......no reply\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        resetSimulator();
        diagnostics.clear();
        sim::attach(c.config);
        UsbHidDevice device(captureSink());
        ASSERT_EQ(device.openBootloader(), DeviceLookup::Ready);
        const StatusReply reply = device.ReadStatusInfo();
        EXPECT_EQ(reply.outcome, c.outcome);
        EXPECT_EQ(reply.status, c.status);
        EXPECT_EQ(reply.ready(), c.status != 0);
        EXPECT_EQ(diagnostics, c.diagnostics);
        ASSERT_GE(sim::device().reports.size(), c.outcome == StatusReply::Outcome::SendFailed ? 0u : 1u);
    }
}

TEST_F(UsbHidDeviceTest, EraseAndResetShareOneLineWithTheirOutcome) {
    // Writes are counted across all commands: the first erase is 1, the reset 2, and the second
    // erase 3, which fails. That is why the device's erase count stays at 1 below.
    sim::attach({.failsWriteNumber = 3});
    UsbHidDevice device(captureSink());
    ASSERT_EQ(device.openBootloader(), DeviceLookup::Ready);
    EXPECT_TRUE(device.EraseFlash());
    EXPECT_TRUE(device.ResetDevice());
    EXPECT_FALSE(device.EraseFlash());
    EXPECT_EQ(diagnostics,
              "Sending erase command......erased\r\n"
              "Sending reset command......ack\r\n"
              "Sending erase command......failed\r\n"
              "hidapi: Broken pipe\r\n");  // what hidapi says, on a line of its own
    EXPECT_EQ(device.lastError(), "Broken pipe");
    EXPECT_EQ(sim::device().erases, 1);
    EXPECT_EQ(sim::device().resets, 1);
}

TEST_F(UsbHidDeviceTest, BlocksSentForEachTop) {
    struct Case {
        std::int32_t top;
        std::uint32_t blocks;
    };
    // The count is (top - 0x2800) / 56 rounded up: 0x2838 is exactly 56 bytes and one block,
    // 0x2839 is 57 bytes and two. With nothing to send the transfer still counts as ok; it is
    // runUpdate that refuses such an image.
    for (const auto& c : std::vector<Case>{{0x2800, 0},
                                           {0x2000, 0},
                                           {0x2801, 1},
                                           {0x2838, 1},
                                           {0x2839, 2},
                                           {0x2848, 2},
                                           {0x100000, 18542}}) {
        SCOPED_TRACE(c.top);
        resetSimulator();
        diagnostics.clear();
        sim::attach();
        LoadedFirmware firmware;
        test::fillFirmware(firmware, c.top);
        UsbHidDevice device(captureSink());
        ASSERT_EQ(device.openBootloader(), DeviceLookup::Ready);
        std::uint32_t lastProgress = 0;
        const auto result = device.DownloadFirmware(firmware, [&](std::uint32_t sent, std::uint32_t total) {
            // Progress is reported once per block, after it is sent, starting at 1 and without
            // gaps.
            EXPECT_EQ(sent, lastProgress + 1);
            EXPECT_EQ(total, c.blocks);
            lastProgress = sent;
        });
        EXPECT_TRUE(result.ok());
        EXPECT_EQ(result.blocksSent, c.blocks);
        const auto& reports = sim::device().reports;
        // The transfer sends blocks and nothing else; the status request and the erase are left to
        // the caller.
        ASSERT_EQ(reports.size(), c.blocks);
        for (std::uint32_t i = 0; i < c.blocks; ++i) {
            const std::uint32_t offset = 0x2800 + 56 * i;
            const auto& r = reports[i];
            ASSERT_EQ(r[0], 0x05);
            // Recorded reports lack the leading report number, so the command is at index 0 and
            // the address at 1 to 3. The address is half the offset, lowest byte first: 0x2800
            // gives 00 14 00. The last block, 0xFFFD8, gives EC FF 07 and so needs the third byte.
            ASSERT_EQ(static_cast<std::uint32_t>(r[1] | (r[2] << 8) | (r[3] << 16)), offset / 2);
        }
        if (c.blocks > 0) {
            // Searching backwards from position 0 can match only there, so this asks whether the
            // text starts with the line for the first block.
            EXPECT_EQ(diagnostics.rfind("Wrote data at address 0x2800\r\n", 0), 0u);
            EXPECT_EQ(std::count(diagnostics.begin(), diagnostics.end(), '\n'), static_cast<long>(c.blocks));
        } else {
            EXPECT_EQ(diagnostics, "");
        }
    }
}

TEST_F(UsbHidDeviceTest, TransferStopsAtTheFirstFailedSend) {
    sim::attach({.goneAfterWrites = 2});
    LoadedFirmware firmware;
    test::fillFirmware(firmware, 0x3000);
    UsbHidDevice device(captureSink());
    ASSERT_EQ(device.openBootloader(), DeviceLookup::Ready);
    const auto result = device.DownloadFirmware(firmware);
    EXPECT_EQ(result.outcome, TransferResult::Outcome::SendFailed);
    EXPECT_EQ(result.blocksSent, 2u);
    // Two blocks got through, at 0x2800 and 0x2838, so the third, at 0x2800 + 2 * 56 = 0x2870, is
    // the one that failed. It is not counted in blocksSent.
    EXPECT_EQ(result.failedOffset, 0x2870u);
    EXPECT_EQ(result.error, "No such device");
    EXPECT_EQ(
        diagnostics,
        "Wrote data at address 0x2800\r\nWrote data at address 0x2838\r\nWrite failed at address 0x2870\r\n"
        "hidapi: No such device\r\n");
}

TEST_F(UsbHidDeviceTest, TransferStopsBetweenBlocksWhenCancelled) {
    sim::attach();
    std::atomic<int> cancel{0};
    sim::onWrite([&](long writes) {
        // The flag is set during the third write. That block is still finished and counted, and
        // the stop takes effect before the fourth of the 37 blocks that a top of 0x3000 needs.
        if (writes == 3) cancel = 1;
    });
    LoadedFirmware firmware;
    test::fillFirmware(firmware, 0x3000);
    UsbHidDevice device;
    ASSERT_EQ(device.openBootloader(), DeviceLookup::Ready);
    const auto result = device.DownloadFirmware(firmware, {}, StopCondition(cancel));
    EXPECT_EQ(result.outcome, TransferResult::Outcome::Cancelled);
    EXPECT_EQ(result.blocksSent, 3u);
    EXPECT_EQ(sim::device().reports.size(), 3u);
}

}  // namespace
}  // namespace orvanta
