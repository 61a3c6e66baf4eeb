/*
 * Runs whole updates against a simulated bootloader: lookup, status request, erase, blocks and
 * final pause. The fixture's update() fills a firmware up to a given top and calls runUpdate with
 * a pause that is recorded, not waited for. What happened is then read from the returned
 * UpdateResult, from the observer, and from the simulated device's flash, counters and received
 * reports. Faults and cancels are placed by counting writes or pauses: the status request is write
 * 1, the erase write 2 and the first block write 3.
 */
#include "bootloader/UpdateSequence.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/sim/SimulatedBootloader.h"
#include "tests/support/Firmware.h"
#include "tests/support/SimulatorTest.h"

namespace orvanta {
namespace {

// Remembers what the update told it, in order.
struct RecordingObserver : UpdateObserver {
    std::vector<std::string> statuses;
    std::uint32_t lastSent = 0, total = 0;
    void statusChanged(const MessageText& status) override { statuses.emplace_back(status.text); }
    void blocksWritten(std::uint32_t sent, std::uint32_t all) override {
        lastSent = sent;
        total = all;
    }
};

class UpdateSequenceTest : public test::SimulatorTest {
protected:
    // The device lives only for this call, so its handle is closed before a test looks at the
    // simulator. The firmware is refilled on each call, while observer and pauses keep what
    // earlier calls added until a test clears them.
    UpdateResult update(std::int32_t top, StopCondition stop = {}) {
        test::fillFirmware(firmware, top);
        UpdateSettings settings;
        settings.pause = [this](std::chrono::milliseconds duration) { pauses.push_back(duration); };
        settings.stop = stop;
        UsbHidDevice device(captureSink());
        return runUpdate(device, firmware, observer, settings);
    }

    LoadedFirmware firmware;
    const FirmwareImage& image = firmware.image;
    RecordingObserver observer;
    std::vector<std::chrono::milliseconds> pauses;
};

TEST_F(UpdateSequenceTest, FullUpdateWritesTheImage) {
    sim::attach();
    // One hundred full blocks and 13 bytes more make 101 blocks. The last starts at top - 13 and
    // ends at top + 43, so the byte at top + 56, checked below, lies beyond everything sent.
    const std::int32_t top = 0x2800 + 56 * 100 + 13;
    const auto result = update(top);

    ASSERT_TRUE(result.ok()) << result.reason();
    EXPECT_EQ(observer.statuses,
              (std::vector<std::string>{"Erasing old Firmware ...", "Writing new Firmware to Orvanta ...",
                                        "Update done ..."}));
    EXPECT_EQ(observer.lastSent, 101u);
    EXPECT_EQ(observer.total, 101u);
    EXPECT_EQ(pauses,
              (std::vector<std::chrono::milliseconds>{std::chrono::seconds(3), std::chrono::seconds(3)}));

    const auto& flash = sim::device().flash;
    EXPECT_TRUE(std::equal(image.data() + 0x2800, image.data() + top, flash.begin() + 0x2800));
    EXPECT_EQ(flash[static_cast<std::size_t>(top) + 56], 0xFF);  // erased, never written
    EXPECT_EQ(sim::device().erases, 1);
    EXPECT_EQ(sim::device().reports.front()[0], 0x02);  // the status request comes first
    EXPECT_EQ(sim::device().resets, 0);
    EXPECT_NE(diagnostics.find("Sending erase command......erased\r\n"), std::string::npos);
}

TEST_F(UpdateSequenceTest, FullImageEndsAtTheTopOfFlash) {
    sim::attach();
    const auto result = update(0x100000);
    ASSERT_TRUE(result.ok()) << result.reason();
    // (0x100000 - 0x2800) / 56 is 18541.7, so 18542 blocks. The last starts at 0xFFFD8 and has
    // only 40 image bytes to carry.
    EXPECT_EQ(observer.total, 18542u);
    EXPECT_TRUE(
        std::equal(image.data() + 0x2800, image.data() + 0x100000, sim::device().flash.begin() + 0x2800));
}

TEST_F(UpdateSequenceTest, FailuresStopWithoutDoneAndSayWhere) {
    using Outcome = UpdateResult::Outcome;
    struct Case {
        const char* name;
        std::vector<sim::DeviceConfig> devices;
        Outcome outcome;
        UpdateStep step;
        std::string reason;
        // Expected of result.firmwareErased and of the device's own erase count alike: true once
        // the erase command has gone out, even if no block followed.
        bool erased;
    };
    // With goneAfterWrites = 1 the status request arrives but its reply cannot be read; with 2 the
    // erase arrives and the first block fails. With 40, the status request, the erase and 38
    // blocks get through, so the block that fails is at 0x2800 + 56 * 38 = 0x3050.
    const std::vector<Case> cases = {
        {"no device", {}, Outcome::NoBootloader, UpdateStep::Open, "no bootloader found", false},
        {"no access",
         {{.refusesOpen = true}},
         Outcome::NoBootloader,
         UpdateStep::Open,
         "the bootloader cannot be opened: no access rights",
         false},
        {"another device with the same IDs",
         {{.productString = L"Orvanta Sensor"}},
         Outcome::NoBootloader,
         UpdateStep::Open,
         "the device with the bootloader's USB IDs is not an Orvanta bootloader",
         false},
        {"no reply",
         {{.answersStatus = false}},
         Outcome::DeviceFailed,
         UpdateStep::Status,
         "the bootloader did not answer",
         false},
        {"status 0",
         {{.statusByte = 0}},
         Outcome::DeviceFailed,
         UpdateStep::Status,
         "the bootloader is not ready (status 0)",
         false},
        // What hidapi says of a failure is part of the reason.
        {"status request not sent",
         {{.failsWriteNumber = 1}},
         Outcome::DeviceFailed,
         UpdateStep::Status,
         "the status request could not be sent: Broken pipe",
         false},
        {"gone before the reply",
         {{.goneAfterWrites = 1}},
         Outcome::DeviceFailed,
         UpdateStep::Status,
         "the bootloader went away: No such device",
         false},
        {"erase not sent",
         {{.failsWriteNumber = 2}},
         Outcome::DeviceFailed,
         UpdateStep::Erase,
         "the erase command could not be sent: Broken pipe",
         false},
        {"gone after the erase",
         {{.goneAfterWrites = 2}},
         Outcome::DeviceFailed,
         UpdateStep::Write,
         "the block at 0x2800 could not be sent: No such device",
         true},
        {"gone while writing",
         {{.goneAfterWrites = 40}},
         Outcome::DeviceFailed,
         UpdateStep::Write,
         "the block at 0x3050 could not be sent: No such device",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both must start afresh for each row: the first device listed is the one opened, so one
        // left from an earlier row would be used instead, and old statuses would be searched for
        // the final one.
        resetSimulator();
        observer = {};
        for (const auto& config : c.devices) sim::attach(config);
        const auto result = update(0x4000);
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_EQ(result.step, c.step);
        EXPECT_EQ(result.reason(), c.reason);
        EXPECT_EQ(result.firmwareErased, c.erased);
        EXPECT_TRUE(std::find(observer.statuses.begin(), observer.statuses.end(), "Update done ...") ==
                    observer.statuses.end());
        if (!c.devices.empty()) {
            EXPECT_EQ(sim::device().erases, c.erased ? 1 : 0);
            // Before the erase, nothing but the status request may reach the device.
            if (!c.erased) {
                // A write that fails is not among the recorded reports, so the "erase not sent"
                // row also shows 0x02 alone. Where nothing was received, the loop has nothing to
                // check.
                for (const auto& report : sim::device().reports) EXPECT_EQ(report[0], 0x02);
            }
        }
    }
    resetSimulator();
}

// The pause after the last block is the bootloader's time to finish its flash: a board that is
// gone at its end may lack its last blocks, even when it is plugged in again meanwhile.
TEST_F(UpdateSequenceTest, ABoardGoneInTheFinalPauseIsNotDone) {
    for (const bool pluggedBackIn : {false, true}) {
        SCOPED_TRACE(pluggedBackIn ? "plugged in again" : "gone");
        resetSimulator();
        observer = {};
        sim::attach();
        test::fillFirmware(firmware, 0x4000);
        UpdateSettings settings;
        int pauseCount = 0;
        settings.pause = [&](std::chrono::milliseconds) {
            // Pause 2 is the one after the last block. By then the device has accepted all the
            // blocks, so only a check made after the pause can notice the loss.
            if (++pauseCount != 2) return;
            sim::unplug(0);
            // Merely looking for a bootloader again would find this board and report success, so
            // the expected failure is the same as for a board that stays away.
            if (pluggedBackIn) sim::plugBackIn(0);
        };
        UsbHidDevice device(captureSink());
        const auto result = runUpdate(device, firmware, observer, settings);
        EXPECT_EQ(result.outcome, UpdateResult::Outcome::DeviceFailed);
        EXPECT_EQ(result.step, UpdateStep::Done);
        EXPECT_EQ(result.reason(),
                  "the bootloader went away in the pause after the last block, so the last blocks may not be "
                  "written");
        EXPECT_TRUE(result.firmwareErased);
        // 0x4000 - 0x2800 is 6144 bytes, or 109.7 blocks, so 110 are sent. The device's write
        // count below adds the status request and the erase; any probing write after the pause
        // would raise it.
        EXPECT_EQ(result.blocksSent, 110u);
        EXPECT_EQ(observer.statuses.back(), "Writing new Firmware to Orvanta ...");
        // Nothing was sent to find out.
        EXPECT_EQ(sim::device().writes, 2 + 110);
    }
    resetSimulator();
}

TEST_F(UpdateSequenceTest, RefusesAnImageWithNothingToWrite) {
    sim::attach();
    // Blocks start at 0x2800, so a top there or below leaves none to send. The refusal has to come
    // before the erase, which would otherwise leave the board without firmware.
    for (std::int32_t top : {0, 0x100, 0x2800}) {
        const auto result = update(top);
        EXPECT_EQ(result.outcome, UpdateResult::Outcome::NothingToWrite);
    }
    EXPECT_TRUE(sim::device().reports.empty());
    EXPECT_EQ(sim::openHandles(), 0);
}

TEST_F(UpdateSequenceTest, CancelStopsBeforeTheEraseOrBetweenBlocks) {
    sim::attach();
    std::atomic<int> cancel{1};
    auto result = update(0x4000, StopCondition(cancel));
    EXPECT_EQ(result.outcome, UpdateResult::Outcome::Cancelled);
    EXPECT_FALSE(result.firmwareErased);
    EXPECT_TRUE(sim::device().reports.empty());  // asked before anything was sent: nothing is

    resetSimulator();
    sim::attach();
    cancel = 0;
    // The stop condition is built while cancel is still 0, so it has to read the flag afresh
    // between blocks. The write that sets it is completed and counted: 10 writes less the status
    // request and the erase are 8 blocks.
    sim::onWrite([&](long writes) {
        if (writes == 10) cancel = 1;
    });
    result = update(0x4000, StopCondition(cancel));
    EXPECT_EQ(result.outcome, UpdateResult::Outcome::Cancelled);
    EXPECT_EQ(result.step, UpdateStep::Write);
    EXPECT_TRUE(result.firmwareErased);
    EXPECT_EQ(observer.lastSent, 8u);  // status and erase, then 8 blocks
}

}  // namespace
}  // namespace orvanta
