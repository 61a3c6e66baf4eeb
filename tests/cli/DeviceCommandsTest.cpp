/*
 * Runs the commands that talk to a device against simulated bootloaders and checks three things:
 * the exit code, the printed text and what reached the device. A test attaches devices first, may
 * hook a write, a pause or an empty search to unplug a board or raise a signal at an exact moment,
 * and then runs the tool. The simulator and the recorded pauses keep their state between runs
 * within a test, so a test that needs a fresh start resets them itself. Write counts include the
 * status request and the erase command, which come before the first block.
 */
#include <gtest/gtest.h>

#include <csignal>

#include <sstream>

#include "cli/ExitCode.h"
#include "tests/sim/SimulatedBootloader.h"
#include "tests/support/FlashToolTest.h"
#include "tests/support/HexText.h"
#include "tests/support/TempFile.h"

namespace orvanta::cli {
namespace {

const std::string kDemo = std::string(ORVANTA_EXAMPLES) + "/orvanta-demo.hex";

using DeviceCommandsTest = test::FlashToolTest;

TEST_F(DeviceCommandsTest, UpdateWritesTheFileAndSaysDone) {
    sim::attach();
    const auto run = runTool({kDemo});
    EXPECT_EQ(run.code, kExitOk) << run.err;
    EXPECT_EQ(run.out, "Update done ...\n");
    EXPECT_EQ(run.err, "Erasing old Firmware ...\nWriting new Firmware to Orvanta ...\nWrote 19 blocks\n");
    EXPECT_EQ(sim::device().flash[0x2800], 0x0B);  // the demo's first byte
    // The demo's byte at offset n is n * 37 + 11, cut to 8 bits. Offset 0 gives 0x0B, and offset
    // 1023 gives 37862, which is 0xE6. Checking both ends shows that the first and the last block
    // landed where they should.
    EXPECT_EQ(sim::device().flash[0x2BFF], static_cast<std::uint8_t>(1023 * 37 + 11));
    EXPECT_EQ(sim::device().resets, 0);
}

TEST_F(DeviceCommandsTest, ProgressBarOnATerminal) {
    sim::attach();
    // The same file and options as in the test above; what brings the bar is that standard error
    // now counts as a terminal.
    auto run = runTool({kDemo}, terminal());
    EXPECT_EQ(run.code, kExitOk);
    EXPECT_NE(run.err.find("\r[########################################] 100%  19/19 blocks\n"),
              std::string::npos)
        << run.err;

    // A narrow terminal gets a shorter bar, and one too narrow for any a line per step.
    run = runTool({kDemo}, terminal(50));
    EXPECT_NE(run.err.find("\r[#####################] 100%  19/19 blocks\n"), std::string::npos) << run.err;
    run = runTool({kDemo}, terminal(30));
    // The whole text is compared here, so a stray carriage return or a piece of a bar would fail
    // the test.
    EXPECT_EQ(run.err, "Erasing old Firmware ...\nWriting new Firmware to Orvanta ...\nWrote 19 blocks\n");
}

TEST_F(DeviceCommandsTest, OneBlockIsOneBlock) {
    // 16 bytes fit into a single block of 56, which is the case where the messages must say
    // "block" and not "blocks". The update and the check word this separately, so both are run.
    test::TempFile small(
        test::joinLines({test::dataRecord(0x2800, test::bytesFrom(1, 16)), test::kEndOfFile}));
    sim::attach();
    auto run = runTool({small.string()});
    EXPECT_EQ(run.code, kExitOk) << run.err;
    EXPECT_NE(run.err.find("Wrote 1 block\n"), std::string::npos) << run.err;
    run = runTool({"--check", small.string()});
    EXPECT_EQ(run.out, small.string() +
                           ": 2 records, 16 data bytes from 0x002800 to 0x00280F; an update sends 16 bytes "
                           "in 1 block of 56\n");
}

TEST_F(DeviceCommandsTest, VerboseShowsTheDeviceLines) {
    sim::attach();
    const auto run = runTool({"--verbose", kDemo});
    EXPECT_EQ(run.code, kExitOk);
    // One unbroken string, so it also fixes the order: status request, erase, first block. These
    // lines end in \r\n, and their spelling is part of what is compared.
    EXPECT_NE(run.out.find("Sending status request...02 01 00 00 00 00 00 00...replyed\r\n"
                           "Sending erase command......erased\r\n"
                           "Wrote data at address 0x2800\r\n"),
              std::string::npos)
        << run.out;
}

TEST_F(DeviceCommandsTest, ResetAfterTheUpdate) {
    sim::attach();
    // The option stands after the file name here, so the order of the arguments must not matter.
    const auto run = runTool({kDemo, "--reset"});
    EXPECT_EQ(run.code, kExitOk);
    EXPECT_EQ(sim::device().resets, 1);
    // The reset has to be the last report sent. Sent any earlier, it would cut off the blocks that
    // follow it.
    EXPECT_EQ(sim::device().reports.back()[0], 0x08);
}

TEST_F(DeviceCommandsTest, FailuresAndTheirExitCodes) {
    test::TempFile corrupt(test::joinLines({test::dataRecord(0x2800, {1, 2}), ":0228100005060B"}));
    // One run of the tool. In the table, {} for the devices means that none is attached, and {{}}
    // means one device with the default settings.
    struct Case {
        const char* name;
        std::vector<sim::DeviceConfig> devices;
        std::vector<std::string> args;
        int code;
        std::vector<std::string> said;  // pieces of the message
    };
    // For "gone while writing", the five writes that succeed are the status request, the erase and
    // three blocks. The block that fails is the fourth, at 0x2800 + 3 * 56 = 0x28A8. By then the
    // old firmware is erased, so the message speaks of an incomplete firmware, while after a
    // missing status reply it says that nothing was changed.
    const std::vector<Case> cases = {
        {"bad file", {{}}, {corrupt.string()}, kExitBadFile, {":2: checksum mismatch"}},
        {"no bootloader", {}, {kDemo}, kExitNoBootloader, {"no bootloader found", "--wait"}},
        {"no access",
         {{.refusesOpen = true}},
         {kDemo},
         kExitNoBootloader,
         {"cannot be opened: no access rights", "\"Access rights\" in the README"}},
        {"another device",
         {{.productString = L"Orvanta Sensor"}},
         {kDemo},
         kExitNoBootloader,
         {"is not an Orvanta bootloader", "nothing was sent to it"}},
        {"no reply",
         {{.answersStatus = false}},
         {kDemo},
         kExitDeviceFailed,
         {"update failed at the status request: the bootloader did not answer", "was not changed",
          "Run the update again"}},
        {"status 0", {{.statusByte = 0}}, {kDemo}, kExitDeviceFailed, {"not ready (status 0)"}},
        {"gone while writing",
         {{.goneAfterWrites = 5}},
         {kDemo},
         kExitDeviceFailed,
         {"update failed at writing: the block at 0x28a8 could not be sent",
          "holds an incomplete firmware: run the update again"}},
        {"status with a file", {{}}, {"--status", kDemo}, kExitUsage, {"Usage:"}},
        {"check with a device option", {{}}, {"--check", kDemo, "--reset"}, kExitUsage, {"Usage:"}},
        {"bad wait", {{}}, {"--wait=soon", kDemo}, kExitUsage, {"Usage:"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, the devices of the case before would still be attached, and "no
        // bootloader" would find one.
        resetSimulator();
        for (const auto& config : c.devices) sim::attach(config);
        const auto run = runTool(c.args);
        EXPECT_EQ(run.code, c.code) << run.err;
        for (const auto& piece : c.said) EXPECT_NE(run.err.find(piece), std::string::npos) << run.err;
        EXPECT_EQ(run.out.find("Update done"), std::string::npos);
        // A run refused for its file, its arguments or its choice of device must not have erased
        // anything. Device failures are left out because some come after the erase, and cases
        // without a device have no counter to read.
        if (!c.devices.empty() && c.code != kExitDeviceFailed) {
            EXPECT_EQ(sim::device().erases, 0);
        }
    }
    resetSimulator();
}

TEST_F(DeviceCommandsTest, ABoardGoneInTheFinalPauseHasFailed) {
    sim::attach();
    int pauseCount = 0;
    // The second pause of an update is the one after the last block. All 19 blocks have been sent
    // by then, so the loss shows only if the tool looks for the device again before it says
    // "Update done".
    onPause = [&pauseCount](std::chrono::milliseconds) {
        if (++pauseCount == 2) sim::unplug(0);
    };
    const auto run = runTool({kDemo});
    EXPECT_EQ(run.code, kExitDeviceFailed);
    EXPECT_NE(
        run.err.find("orvanta-flash: update failed at the end: the bootloader went away in the pause after "
                     "the last block, so the last blocks may not be written. The Orvanta holds an "
                     "incomplete firmware: run the update again.\n"),
        std::string::npos)
        << run.err;
    EXPECT_EQ(run.out.find("Update done"), std::string::npos);
}

TEST_F(DeviceCommandsTest, CtrlCStopsBetweenBlocks) {
    sim::attach();
    sim::onWrite([this](long writes) {
        // Write 6 is the fourth block, after the status request, the erase and three blocks. The
        // signal comes during that write, which still counts, hence "4 of 19".
        if (writes == 6) signal(SIGINT);
    });
    const auto run = runTool({kDemo});
    // 128 plus the signal number, the shell's convention: SIGINT is 2.
    EXPECT_EQ(run.code, 130);
    EXPECT_NE(run.err.find("stopped by Ctrl-C (SIGINT) at writing (stopped after 4 of 19 blocks)"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("holds an incomplete firmware: run the update again"), std::string::npos);
    // Still six: nothing more was sent after the signal, not even a reset.
    EXPECT_EQ(sim::device().reports.size(), 6u);
}

TEST_F(DeviceCommandsTest, StatusAndReset) {
    sim::attach({.statusByte = 0x03});
    auto run = runTool({"--status"});
    EXPECT_EQ(run.code, kExitOk);
    EXPECT_EQ(run.out, "Status reply: 02 03 00 00 00 00 00 00 (ready)\n");

    run = runTool({"--reset"});
    EXPECT_EQ(run.code, kExitOk);
    EXPECT_EQ(run.out, "Reset command sent.\n");
    EXPECT_EQ(sim::device().resets, 1);

    // Changes the attached device in place, so the next run meets the same board with another
    // answer.
    sim::reconfigure(0, [](sim::DeviceConfig& config) { config.statusByte = 0; });
    run = runTool({"--status"});
    EXPECT_EQ(run.code, kExitDeviceFailed);
    // The reply goes to standard output even when the command fails, so the bytes can still be
    // read.
    EXPECT_EQ(run.out, "Status reply: 02 00 00 00 00 00 00 00 (not ready)\n");

    resetSimulator();
    EXPECT_EQ(runTool({"--status"}).code, kExitNoBootloader);
    EXPECT_EQ(runTool({"--reset"}).code, kExitNoBootloader);
}

TEST_F(DeviceCommandsTest, WaitForTheBootloader) {
    int searches = 0;
    // The hook runs when a search finds nothing. The first two searches stay empty and the third
    // plugs the board in, so the tool has to keep searching to succeed.
    sim::onEmptyEnumeration([&] {
        if (++searches == 3) sim::attach();
    });
    auto run = runTool({"--wait", kDemo});
    EXPECT_EQ(run.code, kExitOk) << run.err;
    EXPECT_NE(run.err.find("Waiting for the bootloader (up to 30 s) ...\n"), std::string::npos);
    EXPECT_EQ(pauses().front(), std::chrono::milliseconds(250));

    // "--wait 2 FILE" is "--wait=2 FILE", not a file named 2.
    resetSimulator();
    searches = 0;
    sim::onEmptyEnumeration([&] {
        if (++searches == 3) sim::attach();
    });
    run = runTool({"--wait", "2", kDemo});
    EXPECT_EQ(run.code, kExitOk) << run.err;
    EXPECT_NE(run.err.find("(up to 2 s)"), std::string::npos) << run.err;

    resetSimulator();
    // Pauses add up over the runs of a test, so the earlier ones must go before they are counted.
    forgetPauses();
    run = runTool({"--wait=2", "--status"});
    EXPECT_EQ(run.code, kExitNoBootloader);
    EXPECT_EQ(pauses().size(), 8u);  // 2 s in quarter seconds, then it gives up

    forgetPauses();
    // The signal arrives in the first empty search. One pause is recorded and no second one
    // follows, so the wait ends at once and not when its 30 seconds are over.
    sim::onEmptyEnumeration([this] { signal(SIGINT); });
    run = runTool({"--wait", kDemo});
    EXPECT_EQ(run.code, 130);
    EXPECT_NE(run.err.find("stopped by Ctrl-C (SIGINT) while waiting; nothing was sent"), std::string::npos)
        << run.err;
    EXPECT_EQ(pauses().size(), 1u);
}

}  // namespace
}  // namespace orvanta::cli
