#include <gtest/gtest.h>

#include <csignal>
#include <thread>

#include "cli/ExitCode.h"
#include "tests/sim/SimulatedBootloader.h"
#include "tests/support/FlashToolTest.h"

namespace orvanta::cli {
namespace {

const std::string kDemo = std::string(ORVANTA_EXAMPLES) + "/orvanta-demo.hex";
constexpr int kDemoBlocks = 19;

using MultiDeviceTest = test::FlashToolTest;

sim::DeviceConfig withSerial(const wchar_t* serial) { return {.serialNumber = serial}; }

int blocksWritten(std::size_t index) {
    int blocks = 0;
    for (const auto& report : sim::device(index).reports) blocks += report[0] == 0x05;
    return blocks;
}

TEST_F(MultiDeviceTest, ListShowsEveryDeviceAndItsState) {
    struct Case {
        const char* name;
        std::vector<sim::DeviceConfig> devices;
        std::vector<std::string> states;  // one per line, after the path
        int code;
    };
    const std::vector<Case> cases = {
        {"none", {}, {}, kExitNoBootloader},
        {"one", {withSerial(L"SN1")}, {"SN1  \"Orvanta Bootloader\"  ready"}, kExitOk},
        {"three",
         {withSerial(L"A"), withSerial(L"B"), {}},
         {"A  \"Orvanta Bootloader\"  ready", "B  \"Orvanta Bootloader\"  ready", "-  \"Orvanta Bootloader\"  ready"},
         kExitOk},
        {"a mix", {{.refusesOpen = true}, {.productString = L"Other Thing"}, withSerial(L"C")},
         {"-  \"Orvanta Bootloader\"  no access rights", "-  \"Other Thing\"  not an Orvanta bootloader",
          "C  \"Orvanta Bootloader\"  ready"},
         kExitOk},
        {"none ready", {{.refusesOpen = true}, {.productString = L"Other Thing"}},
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
        for (std::size_t i = 0; i < c.states.size(); ++i) expected += sim::path(i) + "  " + c.states[i] + "\n";
        EXPECT_EQ(run.out, expected);
        EXPECT_EQ(run.err, c.devices.empty() ? "orvanta-flash: no bootloader found\n" : "");
        for (std::size_t i = 0; i < c.devices.size(); ++i) EXPECT_TRUE(sim::device(i).reports.empty());
    }

    // --verbose adds each ready bootloader's status reply.
    resetSimulator();
    sim::attach({.productString = L"Other Thing"});
    sim::attach({.statusByte = 0x07});
    const auto run = runTool({"--list", "--verbose"});
    EXPECT_EQ(run.out, sim::path(0) + "  -  \"Other Thing\"  not an Orvanta bootloader\n" + sim::path(1) +
                           "  -  \"Orvanta Bootloader\"  ready  status 02 07 00 00 00 00 00 00\n");
    EXPECT_TRUE(sim::device(0).reports.empty());
}

TEST_F(MultiDeviceTest, DeviceChoosesTheBootloader) {
    struct Case {
        const char* name;
        std::string id;
        int code;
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
        {"not a bootloader", "OTHER", kExitNoBootloader, -1, "is not an Orvanta bootloader; nothing was sent to it"},
        {"serial numbers match whole", "SECON", kExitNoBootloader, -1, "no bootloader matches"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (std::size_t i = 0; i < 3; ++i) sim::clearReports(i);
        const auto run = runTool({kDemo, "--device", c.id});
        EXPECT_EQ(run.code, c.code) << run.err;
        EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("bootloaders attached"), std::string::npos);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(blocksWritten(static_cast<std::size_t>(i)), i == c.updated ? kDemoBlocks : 0);
    }
    EXPECT_EQ(runTool({"--status", "--device", "SECOND"}).code, kExitOk);
    EXPECT_EQ(sim::device(1).reports.back()[0], 0x02);
}

TEST_F(MultiDeviceTest, SeveralAttachedAreNamedBeforeTheFirstIsUsed) {
    sim::attach({.productString = L"Other Thing"});
    sim::attach();
    auto run = runTool({kDemo});
    EXPECT_EQ(run.code, kExitOk);
    EXPECT_EQ(run.err.find("attached"), std::string::npos) << run.err;  // one ready: nothing to choose
    EXPECT_EQ(blocksWritten(1), kDemoBlocks);

    sim::attach();
    run = runTool({kDemo});
    EXPECT_EQ(run.code, kExitOk);
    EXPECT_NE(run.err.find("2 bootloaders attached; using " + sim::path(1) + " (choose one with --device, or use --all)\n"),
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
    sim::attach({.goneAfterWrites = 8});
    sim::attach();
    run = runTool({kDemo, "--all"});
    EXPECT_EQ(run.code, kExitDeviceFailed);
    EXPECT_EQ(blocksWritten(0), kDemoBlocks);
    EXPECT_EQ(blocksWritten(2), kDemoBlocks);
    EXPECT_EQ(run.out, sim::path(0) + ": done\n" + sim::path(1) +
                           ": failed at writing: the block at 0x2950 could not be sent; the Orvanta holds an incomplete "
                           "firmware, run the update again\n" +
                           sim::path(2) + ": done\n");

    resetSimulator();
    sim::attach({.refusesOpen = true});
    EXPECT_EQ(runTool({kDemo, "--all"}).code, kExitNoBootloader);
}

TEST_F(MultiDeviceTest, WatchUpdatesEachBootloaderAsItAppears) {
    // Each step waits, between two of the tool's searches, until the updates before it are done.
    constexpr long kWholeUpdate = 2 + kDemoBlocks;  // status, erase, blocks
    auto updated = [](std::size_t index, long times) { return sim::device(index).writes >= times * kWholeUpdate; };
    auto waitUntil = [](auto condition) {
        for (int i = 0; i < 2000 && !condition(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    };
    int step = 0;
    int polls = 0;
    const auto watcher = std::this_thread::get_id();  // the workers search too, when they open their device
    sim::onEnumerate([&] {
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
                sim::unplug(0);
                ++step;
                break;
            case 3:
                sim::plugBackIn(0);
                ++step;
                break;
            case 4:
                waitUntil([&] { return updated(0, 2); });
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
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(sim::device(i).flash[0x2BFF], static_cast<std::uint8_t>(1023 * 37 + 11));
    EXPECT_NE(run.out.find(sim::path(0) + ": updating\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(" (4 done, 0 failed, 0 not updated)\n"), std::string::npos) << run.out;
    EXPECT_TRUE(run.out.ends_with("\n4 done, 0 failed, 0 not updated\n")) << run.out;
    EXPECT_EQ(stopCounters.taken.load(), 2);
}

TEST_F(MultiDeviceTest, WatchFinishesUpdatesInProgressOnTheFirstSignal) {
    sim::attach({.reportTime = std::chrono::milliseconds(5)});
    sim::attach({.reportTime = std::chrono::milliseconds(5)});
    std::atomic<bool> signalled{false};
    sim::onWrite([&](long writes) {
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
    forgetSignals();
    sim::attach({.reportTime = std::chrono::milliseconds(5)});
    sim::onWrite([&](long writes) {
        if (writes == 4) signal(SIGTERM);
        if (writes == 6) signal(SIGTERM);
    });
    run = runTool({kDemo, "--watch"});
    EXPECT_EQ(run.code, kExitDeviceFailed);
    EXPECT_LT(blocksWritten(0), kDemoBlocks);
    EXPECT_NE(run.out.find("stopped at writing"), std::string::npos) << run.out;
    EXPECT_TRUE(run.out.ends_with("\n0 done, 1 failed, 0 not updated\n")) << run.out;
}

}  // namespace
}  // namespace orvanta::cli
