/*
 * Runs the flash tool in-process against simulated bootloaders and checks its exit code, its
 * output and what reached each device. A test attaches devices, calls runTool, then reads the
 * simulator's record of reports, erases, resets and flash by index in order of attachment. Tests
 * that run several cases reset the simulator between them wherever indices must start from 0
 * again. The watch tests have no script outside the run: hooks on searches, writes and pauses
 * change the devices and raise signals while runTool is still busy, so each of them must bring
 * about the signal that ends the watch.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <thread>

#include "bootloader/DeviceLock.h"

#include "cli/ExitCode.h"
#include "tests/sim/SimulatedBootloader.h"
#include "tests/support/FlashToolTest.h"

namespace orvanta::cli {
namespace {

const std::string kDemo = std::string(ORVANTA_EXAMPLES) + "/orvanta-demo.hex";
// The demo fills 0x2800 to 0x2BFF, 1024 bytes. At 56 bytes a block that is 18 full blocks and a
// partial one, so 19; the last starts at 0x2800 + 18 * 56 = 0x2BF0, the address the verbose test
// looks for.
constexpr int kDemoBlocks = 19;

using MultiDeviceTest = test::FlashToolTest;

sim::DeviceConfig withSerial(const wchar_t* serial) { return {.serialNumber = serial}; }

// Counts the logged reports whose first byte is 0x05, the block command. The log builds up over
// runs until clearReports or resetSimulator, so a second run on the same device adds to the count.
int blocksWritten(std::size_t index) {
    int blocks = 0;
    for (const auto& report : sim::device(index).reports) blocks += report[0] == 0x05;
    return blocks;
}

// Looks at the last byte of the image only, which is enough to show that the final block arrived.
// The byte at offset n is n * 37 + 11 modulo 256: offset 0 gives 0x0B, and offset 1023 gives 37862
// mod 256 = 230.
bool holdsTheDemo(std::size_t index) {
    return sim::device(index).flash[0x2BFF] == static_cast<std::uint8_t>(1023 * 37 + 11);
}

// Counts the tool's looks at what is attached, made on the test's own thread (the watch's main
// loop), and runs `step` at each; a worker's search is not counted.
class WatchClock {
public:
    // The thread that constructs the clock is the one whose searches count, so build it on the
    // thread that calls runTool. The hook keeps a pointer to this object; the object must stay
    // where it is until the destructor clears the hook.
    explicit WatchClock(std::function<void(int polls)> step) : watcher_(std::this_thread::get_id()) {
        sim::onEnumerate([this, step = std::move(step)] {
            if (std::this_thread::get_id() != watcher_) return;
            step(++polls_);
        });
    }
    // Replaces the hook with an empty one, since the old one points into this object and would be
    // called by the next search.
    ~WatchClock() { sim::onEnumerate({}); }

    // From a worker's thread: waits until the watch has looked `count` more times.
    void waitForPolls(int count) const {
        // The target is relative to the polls seen so far. The loop gives up after 20000 sleeps of
        // 100 microseconds, about 2 s at least, and returns without saying so; a watch that has
        // stopped looking then shows up as a failed expectation, not as a hang. Calling this on
        // the watch's own thread would only use up that time, as no poll could happen meanwhile.
        const int until = polls_ + count;
        for (int i = 0; i < 20000 && polls_ < until; ++i)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
    }

private:
    std::thread::id watcher_;
    // Atomic because the watch's thread raises it while a worker reads it in waitForPolls.
    std::atomic<int> polls_{0};
};

TEST_F(MultiDeviceTest, ListShowsEveryDeviceAndItsState) {
    struct Case {
        const char* name;
        std::vector<sim::DeviceConfig> devices;
        std::vector<std::string> states;  // one per line, after the path
        int code;
    };
    // The code is kExitOk as soon as one device is ready, whatever the others are. Devices that
    // are attached but all unusable give the same code as no device at all.
    const std::vector<Case> cases = {
        {"none", {}, {}, kExitNoBootloader},
        {"one", {withSerial(L"SN1")}, {"SN1  \"Orvanta Bootloader\"  ready"}, kExitOk},
        {"three",
         {withSerial(L"A"), withSerial(L"B"), {}},
         {"A  \"Orvanta Bootloader\"  ready", "B  \"Orvanta Bootloader\"  ready",
          "-  \"Orvanta Bootloader\"  ready"},
         kExitOk},
        {"a mix",
         {{.refusesOpen = true}, {.productString = L"Other Thing"}, withSerial(L"C")},
         {"-  \"Orvanta Bootloader\"  no access rights", "-  \"Other Thing\"  not an Orvanta bootloader",
          "C  \"Orvanta Bootloader\"  ready"},
         kExitOk},
        {"none ready",
         {{.refusesOpen = true}, {.productString = L"Other Thing"}},
         {"-  \"Orvanta Bootloader\"  no access rights", "-  \"Other Thing\"  not an Orvanta bootloader"},
         kExitNoBootloader},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        resetSimulator();
        for (const auto& config : c.devices) sim::attach(config);
        const auto run = runTool({"--list"});
        EXPECT_EQ(run.code, c.code);
        std::string expected;
        for (std::size_t i = 0; i < c.states.size(); ++i)
            expected += sim::path(i) + "  " + c.states[i] + "\n";
        EXPECT_EQ(run.out, expected);
        // The message on standard error belongs to the empty list alone. When devices are attached
        // but none is ready, the lines on standard output already say why, and only the exit code
        // differs.
        EXPECT_EQ(run.err, c.devices.empty() ? "orvanta-flash: no bootloader found\n" : "");
        // A plain listing must not send anything, not even a status request, to any device.
        for (std::size_t i = 0; i < c.devices.size(); ++i) EXPECT_TRUE(sim::device(i).reports.empty());
    }

    // --verbose adds each ready bootloader's status reply; one that is not ready says so.
    resetSimulator();
    sim::attach({.productString = L"Other Thing"});
    // The status byte decides the state here: 0x07 is listed as ready and 0x00 as not ready. The
    // fourth device gives no reply, which also makes it not ready, with the reason in place of the
    // bytes.
    sim::attach({.statusByte = 0x07});
    sim::attach({.statusByte = 0x00});
    sim::attach({.answersStatus = false});
    auto run = runTool({"--list", "--verbose"});
    EXPECT_EQ(run.code, kExitOk);
    EXPECT_EQ(run.out,
              sim::path(0) + "  -  \"Other Thing\"  not an Orvanta bootloader\n" + sim::path(1) +
                  "  -  \"Orvanta Bootloader\"  ready  status 02 07 00 00 00 00 00 00\n" + sim::path(2) +
                  "  -  \"Orvanta Bootloader\"  not ready  status 02 00 00 00 00 00 00 00\n" + sim::path(3) +
                  "  -  \"Orvanta Bootloader\"  not ready  (the bootloader did not answer)\n");
    // Even with --verbose, a device with another product name is not sent a status request.
    EXPECT_TRUE(sim::device(0).reports.empty());

    // A bootloader that another updater holds is busy, and is not asked anything.
    resetSimulator();
    sim::attach();
    // The result must stay in a variable: it owns the lock, and the device would stop being busy
    // once it was destroyed.
    const auto held = DeviceLock::acquire(sim::path(0));
    // The first round passes --list twice, which stands for a listing without --verbose; the
    // second adds --verbose. Both must print the same line.
    for (const char* verbose : {"--list", "--verbose"}) {
        run = runTool({"--list", verbose});
        EXPECT_EQ(run.out, sim::path(0) + "  -  \"Orvanta Bootloader\"  busy\n");
        EXPECT_EQ(run.code, kExitNoBootloader);
    }
    EXPECT_TRUE(sim::device(0).reports.empty());
}

TEST_F(MultiDeviceTest, DeviceChoosesTheBootloader) {
    struct Case {
        const char* name;
        std::string id;
        int code;
        // With -1 no index matches in the loop below, so all three devices are expected to have
        // received 0 blocks.
        int updated;  // the device written, or -1
        std::string said;
    };
    sim::attach(withSerial(L"FIRST"));
    sim::attach(withSerial(L"SECOND"));
    sim::attach({.productString = L"Other Thing", .serialNumber = L"OTHER"});
    const std::vector<Case> cases = {
        {"by path", sim::path(1), kExitOk, 1, ""},
        {"by serial number", "FIRST", kExitOk, 0, ""},
        {"unknown", "NOPE", kExitNoBootloader, -1, "no bootloader matches \"NOPE\""},
        {"not a bootloader", "OTHER", kExitNoBootloader, -1,
         "is not an Orvanta bootloader; nothing was sent to it"},
        {"serial numbers match whole", "SECON", kExitNoBootloader, -1, "no bootloader matches"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The devices stay attached for all the cases, so their logs are emptied to make
        // blocksWritten count this run alone.
        for (std::size_t i = 0; i < 3; ++i) sim::clearReports(i);
        const auto run = runTool({kDemo, "--device", c.id});
        EXPECT_EQ(run.code, c.code) << run.err;
        // For the successful cases the expected text is empty, and find returns 0 for it, so this
        // check passes whatever was printed.
        EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("bootloaders attached"), std::string::npos);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(blocksWritten(static_cast<std::size_t>(i)), i == c.updated ? kDemoBlocks : 0);
    }
    EXPECT_EQ(runTool({"--status", "--device", "SECOND"}).code, kExitOk);
    // 0x02 is the status request. It must be the last report of the device with serial SECOND,
    // which shows that --device steers --status as well as an update.
    EXPECT_EQ(sim::device(1).reports.back()[0], 0x02);
}

TEST_F(MultiDeviceTest, SeveralAttachedAreNamedBeforeTheFirstIsUsed) {
    sim::attach({.productString = L"Other Thing"});
    sim::attach();
    auto run = runTool({kDemo});
    EXPECT_EQ(run.code, kExitOk);
    EXPECT_EQ(run.err.find("attached"), std::string::npos) << run.err;  // one ready: nothing to choose
    EXPECT_EQ(blocksWritten(1), kDemoBlocks);

    // A second ready bootloader makes the choice ambiguous, so the tool now says which one it
    // takes. The other product at index 0 is not counted: the message says 2, not 3, and names the
    // device at index 1.
    sim::attach();
    run = runTool({kDemo});
    EXPECT_EQ(run.code, kExitOk);
    EXPECT_NE(run.err.find("2 bootloaders attached; using " + sim::path(1) +
                           " (choose one with --device, or use --all)\n"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(blocksWritten(2), 0);
}

TEST_F(MultiDeviceTest, AllUpdatesEveryReadyBootloader) {
    sim::attach();
    sim::attach({.productString = L"Other Thing"});
    sim::attach();
    sim::attach();
    auto run = runTool({kDemo, "--all", "--reset"});
    EXPECT_EQ(run.code, kExitOk) << run.err;
    // Index 1 is left out because it is the other product; its log is checked to be empty after
    // the loop.
    for (const std::size_t i : {0, 2, 3}) {
        EXPECT_EQ(blocksWritten(i), kDemoBlocks);
        EXPECT_EQ(sim::device(i).resets, 1);
        EXPECT_EQ(sim::device(i).flash[0x2800], 0x0B);
        EXPECT_NE(run.err.find(sim::path(i) + ": Wrote 19 blocks\n"), std::string::npos) << run.err;
        EXPECT_NE(run.out.find(sim::path(i) + ": done, and reset\n"), std::string::npos) << run.out;
    }
    EXPECT_TRUE(sim::device(1).reports.empty());

    // One device goes away mid-transfer; the others finish.
    resetSimulator();
    sim::attach();
    // Eight writes are the status request, the erase and six blocks. The seventh block fails, and
    // its address is 0x2800 + 6 * 56 = 0x2950, the one in the message expected below.
    sim::attach({.goneAfterWrites = 8});
    sim::attach();
    run = runTool({kDemo, "--all"});
    EXPECT_EQ(run.code, kExitDeviceFailed);
    EXPECT_EQ(blocksWritten(0), kDemoBlocks);
    EXPECT_EQ(blocksWritten(2), kDemoBlocks);
    // The whole output is compared, so the result lines must come in the order of the devices,
    // with the failure between the two successes.
    EXPECT_EQ(run.out, sim::path(0) + ": done\n" + sim::path(1) +
                           ": failed at writing: the block at 0x2950 could not be sent: No such device; the "
                           "Orvanta holds an "
                           "incomplete firmware, run the update again\n" +
                           sim::path(2) + ": done\n");

    resetSimulator();
    sim::attach({.refusesOpen = true});
    EXPECT_EQ(runTool({kDemo, "--all"}).code, kExitNoBootloader);
}

TEST_F(MultiDeviceTest, AllAccountsForEveryDeviceItSaw) {
    struct Case {
        const char* name;
        std::vector<sim::DeviceConfig> devices;
        // May be shorter than the device list; a device beyond its end is not locked.
        std::vector<bool> locked;           // held by another updater
        std::vector<std::string> outcomes;  // the line after each path
        int code;
    };
    // A device without access rights or a busy one spoils the exit code even though the others
    // were updated, because it is a bootloader that was missed. A different kind of device is
    // reported too but leaves the code at kExitOk.
    const std::vector<Case> cases = {
        {"one without access rights",
         {{}, {}, {.refusesOpen = true}, {}},
         {},
         {"done", "done", "not updated: no access rights", "done"},
         kExitNoBootloader},
        {"another kind of device",
         {{}, {.productString = L"Other Thing"}},
         {},
         {"done", "not updated: not an Orvanta bootloader"},
         kExitOk},
        {"one busy", {{}, {}}, {false, true}, {"done", "not updated: busy"}, kExitBusy},
        {"none ready", {{.refusesOpen = true}}, {}, {"not updated: no access rights"}, kExitNoBootloader},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        resetSimulator();
        // Holds the locks until the end of this round, so they last through the run and are
        // released before the next case attaches a device under the same path.
        std::vector<std::unique_ptr<DeviceLock>> held;
        for (std::size_t i = 0; i < c.devices.size(); ++i) {
            sim::attach(c.devices[i]);
            if (i < c.locked.size() && c.locked[i]) held.push_back(DeviceLock::acquire(sim::path(i)).lock);
        }
        const auto run = runTool({kDemo, "--all"});
        EXPECT_EQ(run.code, c.code) << run.err;
        std::string expected;
        for (std::size_t i = 0; i < c.outcomes.size(); ++i)
            expected += sim::path(i) + ": " + c.outcomes[i] + "\n";
        EXPECT_EQ(run.out, expected);
        for (std::size_t i = 0; i < c.outcomes.size(); ++i) {
            EXPECT_EQ(blocksWritten(i), c.outcomes[i] == "done" ? kDemoBlocks : 0) << i;
        }
    }
}

TEST_F(MultiDeviceTest, CountWaitsUntilEverySeatHoldsABoard) {
    sim::attach(withSerial(L"A"));
    sim::attach(withSerial(L"B"));
    {
        // Two boards are ready from the start and the third arrives during the fifth search, so
        // the run can succeed only by waiting. The inner scope removes the hook before the second
        // half resets the simulator.
        WatchClock clock([](int polls) {
            if (polls == 5) sim::attach(withSerial(L"C"));
        });
        const auto run = runTool({kDemo, "--all", "--count", "3"});
        EXPECT_EQ(run.code, kExitOk) << run.err;
        EXPECT_NE(run.err.find("Waiting for 3 ready bootloaders (up to 30 s) ...\n"), std::string::npos)
            << run.err;
        for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(blocksWritten(i), kDemoBlocks);
    }

    // Too few by the end of the wait: nothing is sent, and what is attached is named.
    resetSimulator();
    // The pauses of the first half would otherwise be included in the count of 20 below.
    forgetPauses();
    sim::attach(withSerial(L"A"));
    sim::attach({.serialNumber = L"B", .refusesOpen = true});
    const auto run = runTool({kDemo, "--all", "--count=2", "--wait=5"});
    EXPECT_EQ(run.code, kExitNoBootloader);
    EXPECT_NE(run.err.find("1 of the 2 bootloaders that --count asks for is ready; nothing was sent.\n  " +
                           sim::path(0) + "  A  ready\n  " + sim::path(1) + "  B  no access rights\n"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(pauses().size(), 20u);  // 5 s in quarter seconds
    EXPECT_TRUE(sim::device(0).reports.empty());
    // Without --all, --count is a usage error.
    EXPECT_EQ(runTool({kDemo, "--count", "2"}).code, kExitUsage);
}

TEST_F(MultiDeviceTest, DeviceRefusesWhatIsAmbiguous) {
    sim::attach(withSerial(L"SAME"));
    sim::attach(withSerial(L"SAME"));
    sim::attach(withSerial(L"OTHER"));
    auto run = runTool({kDemo, "--device", "SAME"});
    EXPECT_EQ(run.code, kExitUsage);
    EXPECT_NE(run.err.find("2 devices have the serial number \"SAME\":\n  " + sim::path(0) + "\n  " +
                           sim::path(1) + "\n  Choose one by its path with --device. Nothing was sent.\n"),
              std::string::npos)
        << run.err;
    for (std::size_t i = 0; i < 3; ++i) EXPECT_TRUE(sim::device(i).reports.empty());

    run = runTool({kDemo, "--device", sim::path(1)});  // a path is never ambiguous
    EXPECT_EQ(run.code, kExitOk) << run.err;
    EXPECT_EQ(blocksWritten(1), kDemoBlocks);

    // An empty id, in either spelling, must be refused and not taken as if --device were absent:
    // the tool would then fall back to the first bootloader and update or reset a board nobody
    // chose.
    for (const std::vector<std::string>& args : {std::vector<std::string>{kDemo, "--device", ""},
                                                 {"--status", "--device="},
                                                 {"--reset", "--device", ""}}) {
        run = runTool(args);
        EXPECT_EQ(run.code, kExitUsage) << args.back();
        // rfind with position 0 can match only at the start, so this tests that the message begins
        // with the option's name.
        EXPECT_EQ(run.err.rfind("orvanta-flash: --device", 0), 0u) << run.err;
    }
    // Device 0 is the one a fallback would have picked. Device 1 is not checked again because the
    // run by path has already written it.
    EXPECT_EQ(blocksWritten(0), 0);
    EXPECT_EQ(sim::device(0).resets, 0);
}

// A device's strings are outside text: control characters in them are shown escaped, so that
// none recolours the terminal or forges a line.
TEST_F(MultiDeviceTest, ControlCharactersFromADeviceAreShownEscaped) {
    // The serial number tries both tricks: ESC [31m would turn the terminal red, and the newline
    // followed by a path and the word ready would look like another device's entry.
    sim::attach(
        {.productString = L"Orvanta Bootloader", .serialNumber = L"EVIL\x1b[31m\nsim:9  \"x\"  ready"});
    // U+009B is the one-character form of ESC [, so it can start a control sequence without any
    // ESC byte. In UTF-8 it is the two bytes C2 9B, and the listing escapes each of them.
    sim::attach({.productString = L"Other\u009b2J", .serialNumber = L"OK"});
    auto run = runTool({"--list"});
    EXPECT_EQ(run.code, kExitOk);
    EXPECT_EQ(run.out, sim::path(0) +
                           "  EVIL\\x1b[31m\\x0asim:9  \"x\"  ready  \"Orvanta Bootloader\"  ready\n" +
                           sim::path(1) + "  OK  \"Other\\xc2\\x9b2J\"  not an Orvanta bootloader\n");
    run = runTool({kDemo, "--all"});
    EXPECT_EQ(run.code, kExitOk);
    EXPECT_EQ(run.out.find('\x1b'), std::string::npos);
    EXPECT_EQ(run.err.find('\x1b'), std::string::npos);
}

TEST_F(MultiDeviceTest, VerboseLinesOfSeveralDevicesBearTheirPaths) {
    sim::attach();
    sim::attach();
    const auto run = runTool({kDemo, "--all", "--verbose"});
    EXPECT_EQ(run.code, kExitOk) << run.err;
    for (std::size_t i = 0; i < 2; ++i) {
        const std::string prefix = sim::path(i) + ": ";
        EXPECT_NE(run.out.find(prefix + "Sending status request...02 01 00 00 00 00 00 00...replyed\r\n"),
                  std::string::npos);
        EXPECT_NE(run.out.find(prefix + "Sending erase command......erased\r\n"), std::string::npos);
        EXPECT_NE(run.out.find(prefix + "Wrote data at address 0x2bf0\r\n"), std::string::npos);
    }
    // Apart from the reading's own lines, every line names its device.
    std::istringstream lines(run.out.substr(run.out.find("\nsim:") + 1));
    for (std::string line; std::getline(lines, line);) EXPECT_EQ(line.rfind("sim:", 0), 0u) << line;
}

TEST_F(MultiDeviceTest, ProgressBoardNeverGarblesASmallTerminal) {
    struct Case {
        const char* name;
        cli::Terminal terminal;
        bool inPlace;
    };
    // The progress display is redrawn in place only when the terminal has room for it. With 30
    // columns, with 3 rows for 3 devices, or with a size of 0 by 0, the tool must print plain
    // lines instead, without a single escape sequence.
    const std::vector<Case> cases = {
        {"roomy", terminal(120, 24), true},
        {"narrow", terminal(30, 24), false},
        {"fewer rows than devices", terminal(120, 3), false},
        {"of unknown size", terminal(0, 0), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        resetSimulator();
        for (int i = 0; i < 3; ++i) sim::attach();
        const auto run = runTool({kDemo, "--all"}, c.terminal);
        EXPECT_EQ(run.code, kExitOk);
        EXPECT_EQ(run.err.find("\033[") != std::string::npos, c.inPlace) << run.err;
        if (!c.inPlace) {
            EXPECT_NE(run.err.find(sim::path(2) + ": Wrote 19 blocks\n"), std::string::npos) << run.err;
        }
    }
}

TEST_F(MultiDeviceTest, WatchUpdatesEachBootloaderAsItAppears) {
    // Each step waits, between two of the tool's searches, until the updates before it are done.
    constexpr long kWholeUpdate = 2 + kDemoBlocks;  // status, erase, blocks
    // Writes add up over replugging: one update is 2 + 19 = 21 writes, so the second update of
    // device 0 is complete at 42.
    auto updated = [](std::size_t index, long times) {
        return sim::device(index).writes >= times * kWholeUpdate;
    };
    // Blocks the watch's main loop from inside its search while the workers go on writing. After
    // 2000 sleeps of 5 ms, about 10 s, it gives up, and the expectations after the run report the
    // failure.
    auto waitUntil = [](auto condition) {
        for (int i = 0; i < 2000 && !condition(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    };
    int step = 0;
    int polls = 0;
    const auto watcher = std::this_thread::get_id();  // the workers search too, when they open their device
    sim::onEnumerate([&] {
        // Workers must leave at once. If they entered the switch they would change step and polls,
        // which are plain integers meant for one thread, and could wait for an update that they
        // themselves have to finish.
        if (std::this_thread::get_id() != watcher) return;
        ++polls;
        switch (step) {
            case 0:  // one after another...
                if (polls == 3) sim::attach(withSerial(L"ONE")), ++step;
                break;
            case 1:  // ...and two at once
                waitUntil([&] { return updated(0, 1); });
                sim::attach();
                sim::attach();
                ++step;
                break;
            case 2:  // still attached: not again; unplugged and plugged in again: again
                waitUntil([&] { return updated(1, 1) && updated(2, 1); });
                // Unplugging and plugging in again are separate steps, one search apart, so that
                // the watch has a chance to see the board gone. Without that it would look like a
                // board that never left and would not be updated again.
                sim::unplug(0);
                ++step;
                break;
            case 3:
                sim::plugBackIn(0);
                ++step;
                break;
            case 4:
                waitUntil([&] { return updated(0, 2); });
                // In this step polls rises twice a search. It goes from 8 on the first visit to 42
                // on the eighteenth, so the watch searches many more times with all boards
                // attached before the signal, and a wrong repeated update would show in the erase
                // counts.
                if (++polls > 40) signal(SIGTERM), ++step;
                break;
            default:
                break;
        }
    });
    const auto run = runTool({kDemo, "--watch"});
    EXPECT_EQ(run.code, kExitOk) << run.err;
    EXPECT_EQ(sim::device(0).erases, 2);
    EXPECT_EQ(sim::device(1).erases, 1);  // still attached: not again
    EXPECT_EQ(sim::device(2).erases, 1);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(sim::device(i).flash[0x2BFF], static_cast<std::uint8_t>(1023 * 37 + 11));
    EXPECT_NE(run.out.find(sim::path(0) + ": updating\n"), std::string::npos) << run.out;
    // The board replugged and updated again is one board.
    EXPECT_NE(run.out.find(" (3 done, 0 failed, 0 not updated)\n"), std::string::npos) << run.out;
    EXPECT_TRUE(run.out.ends_with("\n3 done, 0 failed, 0 not updated\n")) << run.out;
    EXPECT_EQ(stopCounters.taken.load(), 2);
}

TEST_F(MultiDeviceTest, WatchFinishesUpdatesInProgressOnTheFirstSignal) {
    // At 5 ms a report the 21 writes take about a tenth of a second, which leaves time for the
    // signal to fall in the middle of the transfer.
    sim::attach({.reportTime = std::chrono::milliseconds(5)});
    sim::attach({.reportTime = std::chrono::milliseconds(5)});
    std::atomic<bool> signalled{false};
    sim::onWrite([&](long writes) {
        // The exchange lets the signal through once even if both workers meet the condition. A
        // second signal would stop the updates instead of letting them finish.
        if (writes == 4 && !signalled.exchange(true)) signal(SIGTERM);  // during the first blocks, once
    });
    auto run = runTool({kDemo, "--watch"});
    EXPECT_EQ(run.code, kExitOk) << run.err;
    EXPECT_EQ(blocksWritten(0), kDemoBlocks);
    EXPECT_EQ(blocksWritten(1), kDemoBlocks);
    EXPECT_NE(run.err.find("a second signal stops them"), std::string::npos) << run.err;
    EXPECT_TRUE(run.out.ends_with("\n2 done, 0 failed, 0 not updated\n")) << run.out;

    // A second signal stops them between blocks.
    resetSimulator();
    // The signal of the first half must be forgotten, or the next one would count as the second.
    forgetSignals();
    sim::attach({.reportTime = std::chrono::milliseconds(5)});
    sim::onWrite([&](long writes) {
        // With one device, write 4 is its second block and write 6 its fourth. The first signal
        // asks the watch to end, and the second cuts the update off, which then counts as failed
        // and gives 128 + 15 = 143.
        if (writes == 4) signal(SIGTERM);
        if (writes == 6) signal(SIGTERM);
    });
    run = runTool({kDemo, "--watch"});
    EXPECT_EQ(run.code, 128 + SIGTERM);
    EXPECT_LT(blocksWritten(0), kDemoBlocks);
    EXPECT_NE(run.out.find("stopped at writing"), std::string::npos) << run.out;
    EXPECT_TRUE(run.out.ends_with("\n0 done, 1 failed, 0 not updated\n")) << run.out;
}

// A watch that SIGHUP ends (a dropped session) lets the updates finish, gives its summary, and
// says with 129 that it did not end as asked.
TEST_F(MultiDeviceTest, WatchEndedBySighupExitsWith129) {
    sim::attach();
    WatchClock clock([this](int) {
        // Waits for the erase so that the update is under way, and checks the request count so
        // that the signal is raised once, although the hook runs at every search.
        if (sim::device(0).erases == 1 && stopCounters.requests == 0) signal(SIGHUP);
    });
    const auto run = runTool({kDemo, "--watch"});
    EXPECT_EQ(run.code, 129);
    EXPECT_TRUE(holdsTheDemo(0));
    EXPECT_TRUE(run.out.ends_with("\n1 done, 0 failed, 0 not updated\n")) << run.out;
}

// A board replugged during one of the update's pauses: the first update's worker still has it,
// and its lock and handle are given up before the board is taken again.
TEST_F(MultiDeviceTest, WatchTakesAgainABoardRepluggedInAPause) {
    struct Case {
        const char* name;
        int pause;  // the update's first or second pause
        const char* firstOutcome;
        const char* summary;
        int code;
    };
    // Either way the first update failed, and the second was done: one board, done.
    const std::vector<Case> cases = {
        {"after the erase", 1, ": failed at writing: the block at 0x2800 could not be sent",
         "1 done, 0 failed, 0 not updated", kExitOk},
        {"after the last block", 2,
         ": failed at the end: the bootloader went away in the pause after the last block, so the last "
         "blocks may not be written",
         "1 done, 0 failed, 0 not updated", kExitOk},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        resetSimulator();
        forgetSignals();
        sim::attach();
        WatchClock clock([this](int) {
            // The second erase proves that the replugged board was taken again; only then is the
            // watch asked to end, and the update in progress still finishes.
            if (sim::device(0).erases == 2 && stopCounters.requests == 0) signal(SIGTERM);
        });
        std::atomic<int> updatePauses{0};
        onPause = [&](std::chrono::milliseconds duration) {
            // Only pauses of 3 s are the update's own; the count is not raised for others because
            // the first test ends the condition. It keeps rising through the second update, so the
            // chosen number comes up once and the board is pulled only once.
            if (duration != std::chrono::seconds(3) || ++updatePauses != c.pause) return;
            sim::unplug(0);
            // The worker is held inside its pause while the watch sees the board gone and then
            // back. Its lock and handle are therefore still in use when the watch first finds the
            // board again.
            clock.waitForPolls(3);
            sim::plugBackIn(0);
            clock.waitForPolls(3);
        };
        const auto run = runTool({kDemo, "--watch"});
        // The callback refers to the clock and the counter of this round, which are about to be
        // destroyed.
        onPause = {};
        EXPECT_EQ(run.code, c.code) << run.out;
        EXPECT_EQ(sim::device(0).erases, 2);
        EXPECT_TRUE(holdsTheDemo(0));
        const auto first = run.out.find(sim::path(0) + c.firstOutcome);
        const auto second =
            run.out.find(sim::path(0) + ": updating", run.out.find(sim::path(0) + ": updating") + 1);
        EXPECT_NE(first, std::string::npos) << run.out;
        // The first update's failure must be printed before the second one starts, which shows
        // that the old worker was done with the board by then.
        EXPECT_LT(first, second) << run.out;
        EXPECT_EQ(run.out.find("busy"), std::string::npos) << run.out;
        EXPECT_TRUE(run.out.ends_with(std::string("\n") + c.summary + "\n")) << run.out;
    }
}

TEST_F(MultiDeviceTest, WatchWaitsForABoardThatCannotBeOpenedYet) {
    struct Case {
        const char* name;
        sim::DeviceConfig config;
        bool locked;
        const char* waiting;
    };
    const std::vector<Case> cases = {
        {"its access rights come late", {.refusesOpen = true}, false, "waiting: no access rights"},
        {"another updater holds it", {}, true, "waiting: busy"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        resetSimulator();
        forgetSignals();
        sim::attach(c.config);
        // Declared before the clock, whose hook refers to it, so that the hook is removed first
        // when the round ends.
        auto held = c.locked ? DeviceLock::acquire(sim::path(0)).lock : nullptr;
        WatchClock clock([&](int polls) {
            // Both obstacles are lifted at once. For the case that has only one of them the other
            // line changes nothing: refusesOpen is already false, or the pointer is already null.
            if (polls == 20) {
                sim::reconfigure(0, [](sim::DeviceConfig& config) { config.refusesOpen = false; });
                held.reset();
            }
            if (sim::device(0).erases == 1 && stopCounters.requests == 0) signal(SIGINT);
        });
        const auto run = runTool({kDemo, "--watch"});
        EXPECT_EQ(run.code, kExitOk) << run.out;
        // The exact match also shows that the waiting line is printed once, not at each of the
        // searches before the board can be opened.
        EXPECT_EQ(run.out, sim::path(0) + ": " + c.waiting + "\n" + sim::path(0) + ": updating\n" +
                               sim::path(0) +
                               ": done (1 done, 0 failed, 0 not updated)\n1 done, 0 failed, 0 not updated\n");
        EXPECT_TRUE(holdsTheDemo(0));
    }
}

TEST_F(MultiDeviceTest, WatchSummaryCountsEveryBoardThatAppeared) {
    sim::attach(withSerial(L"GOOD"));
    sim::attach({.serialNumber = L"PULLED", .goneAfterWrites = 8});
    sim::attach({.serialNumber = L"LOCKED OUT", .refusesOpen = true});
    sim::attach({.productString = L"Other Thing"});
    WatchClock clock([this](int polls) {
        // The signal depends on a number of searches and not on a result, because the board that
        // refuses to open never reaches one. It is reported as not updated when the watch ends.
        if (polls == 200) signal(SIGTERM);
    });
    const auto run = runTool({kDemo, "--watch"});
    // The failed update decides the exit code, although another board was also left without an
    // update.
    EXPECT_EQ(run.code, kExitDeviceFailed) << run.out;
    EXPECT_TRUE(holdsTheDemo(0));
    EXPECT_NE(run.out.find(sim::path(1) + ": failed at writing"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(sim::path(2) + ": waiting: no access rights\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(sim::path(2) + ": not updated: no access rights (the watch ended)\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find(sim::path(3) + ": not updated: not an Orvanta bootloader\n"), std::string::npos)
        << run.out;
    // Four devices were attached but the sum is 3: the one of another kind gets its own line and
    // is not counted as a board.
    EXPECT_TRUE(run.out.ends_with("\n1 done, 1 failed, 1 not updated\n")) << run.out;
    EXPECT_EQ(run.out.find("skipped"), std::string::npos);
}

}  // namespace
}  // namespace orvanta::cli
