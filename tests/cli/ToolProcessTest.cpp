// orvanta-flash run as a user runs it, over a simulated bootloader that several processes share:
// signals, broken output, and a second updater on the same device, of the same user or another.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "cli/ExitCode.h"
#include "tests/sim/SimulatedBootloader.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/HexText.h"
#include "tests/support/TempFile.h"

namespace orvanta::cli {
namespace {

// A firmware of 200 blocks from 0x2800; its bytes count up, so no block looks like another.
std::string firmwareText() {
    std::vector<std::string> lines;
    for (std::uint32_t offset = 0; offset < 200 * 56; offset += 16) {
        lines.push_back(test::dataRecord(static_cast<std::uint16_t>(0x2800 + offset),
                                         test::bytesFrom(static_cast<std::uint8_t>(offset / 16 * 3), 16)));
    }
    lines.push_back(test::kEndOfFile);
    return test::joinLines(lines);
}

constexpr int kBlocks = 200;

class ToolProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::ofstream(folder.folder() / "flash", std::ios::binary)
            << std::string(sim::kFlashSize, char(sim::kOldFirmware));
        // Stands for the device node, which the tool locks.
        std::ofstream(folder.folder() / "hidraw0") << "";
    }

    std::vector<std::string> environment(int reportDelayMs) const {
        return {"ORVANTA_SIM_SHARED=" + folder.folder().string(),
                "ORVANTA_SIM_REPORT_DELAY_MS=" + std::to_string(reportDelayMs)};
    }
    std::string path(const char* name) const { return (folder.folder() / name).string(); }

    // The reports logged so far, each as "PID COMMAND OFFSET".
    std::vector<std::string> reports() const {
        std::istringstream log(test::readWholeFile(path("reports")));
        std::vector<std::string> lines;
        for (std::string line; std::getline(log, line);) lines.push_back(line);
        return lines;
    }
    int count(const char* command) const {
        int n = 0;
        for (const auto& line : reports())
            n += line.find(std::string(" ") + command + " ") != std::string::npos;
        return n;
    }
    // Waits until `done` holds, for at most 10 s.
    template <typename Condition>
    bool waitFor(Condition done) const {
        for (int i = 0; i < 1000; ++i) {
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    bool flashHoldsTheFirmware() const {
        const std::string flash = test::readWholeFile(path("flash"));
        for (std::uint32_t offset = 0; offset < kBlocks * 56; ++offset) {
            if (static_cast<std::uint8_t>(flash[0x2800 + offset]) !=
                static_cast<std::uint8_t>(offset / 16 * 3 + offset % 16)) {
                return false;
            }
        }
        return true;
    }

    // Waits for `tool` to end, for at most `seconds`; -1 when it had to be killed.
    static int waitAtMost(test::ChildProcess& tool, int seconds) {
        for (int i = 0; i < seconds * 100; ++i) {
            if (::kill(tool.pid(), 0) == 0 && !exited(tool.pid())) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                continue;
            }
            return tool.wait();
        }
        tool.signal(SIGKILL);
        tool.wait();
        return -1;
    }
    static bool exited(pid_t pid) {
        siginfo_t info{};
        return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
               info.si_pid == pid;
    }

    test::TempFile folder{firmwareText()};
    const std::string firmware = folder.string();
};

TEST_F(ToolProcessTest, SignalsStopTheUpdateWhereItIs) {
    struct Where {
        const char* name;
        const char* command;  // signalled once this many reports of this command were taken
        int reports;
        const char* said;
        bool incomplete;
    };
    const std::vector<Where> places = {
        {"at the erase pause", "04", 1, "at the erase (stopped after the erase)", true},
        {"mid-transfer", "05", 50, "at writing (stopped after ", true},
        {"at the final pause", "05", kBlocks,
         "at the end (stopped in the pause after the last block). Every block was sent", false},
    };
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        for (const auto& place : places) {
            SCOPED_TRACE(std::string(strsignal(signal)) + ", " + place.name);
            std::filesystem::remove(path("reports"));
            // 3 ms a report: the transfer lasts long enough to be caught in its middle.
            test::ChildProcess tool({ORVANTA_FLASH_SIM, firmware}, {"/dev/null", path("out"), path("err")},
                                    environment(3));
            ASSERT_TRUE(waitFor([&] { return count(place.command) >= place.reports; }));
            tool.signal(signal);
            EXPECT_EQ(tool.wait(), 128 + signal);
            const std::string err = test::readWholeFile(path("err"));
            EXPECT_NE(err.find("stopped by "), std::string::npos) << err;
            EXPECT_NE(err.find(place.said), std::string::npos) << err;
            EXPECT_EQ(err.find("run the update again") != std::string::npos, place.incomplete) << err;
            EXPECT_EQ(test::readWholeFile(path("out")).find("Update done"), std::string::npos);
            const int blocks = count("05");
            EXPECT_EQ(blocks == kBlocks, !place.incomplete) << blocks;
            // Nothing is sent after the signal: the last report is the block the log shows.
            EXPECT_EQ(count("08"), 0);
        }
    }
}

// Output that goes away, or that was never there, does not decide what happens to the device.
TEST_F(ToolProcessTest, BrokenOutputNeverStopsTheUpdate) {
    // --verbose into a pipe whose reader quits after the first line.
    std::filesystem::remove(path("reports"));
    const std::string script = "'" + std::string(ORVANTA_FLASH_SIM) + "' --verbose '" + firmware + "' 2>'" +
                               path("err") + "' | head -n 1 >/dev/null; exit ${PIPESTATUS[0]}";
    test::ChildProcess piped({"/bin/bash", "-c", script}, {"/dev/null", "/dev/null", "/dev/null"},
                             environment(1));
    EXPECT_EQ(piped.wait(), 0) << test::readWholeFile(path("err"));
    EXPECT_EQ(count("05"), kBlocks);
    EXPECT_TRUE(flashHoldsTheFirmware());

    // Standard output closed at start: the update is complete, and its lines go nowhere else.
    std::filesystem::remove(path("reports"));
    test::ChildProcess closed({ORVANTA_FLASH_SIM, firmware}, {"/dev/null", "", path("err")}, environment(0));
    EXPECT_EQ(closed.wait(), 0) << test::readWholeFile(path("err"));
    EXPECT_EQ(count("05"), kBlocks);
    EXPECT_TRUE(flashHoldsTheFirmware());
    EXPECT_EQ(test::readWholeFile(path("flash")).find("Update done"), std::string::npos);
    EXPECT_EQ(test::readWholeFile(path("reports")).find("Update done"), std::string::npos);
}

// A stop asked for while the file is still being read (a FIFO nobody writes, under `timeout`)
// ends the tool at once, and nothing reaches the device.
TEST_F(ToolProcessTest, ASignalEndsTheReadingOfTheFile) {
    const std::string fifo = path("firmware.fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        test::ChildProcess tool({ORVANTA_FLASH_SIM, fifo}, {"/dev/null", path("out"), path("err")},
                                environment(0));
        // Once its handler is in place (a loaded machine starts it slowly), and it waits on the FIFO.
        ASSERT_TRUE(waitFor([&] { return tool.catches(signal); }));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        tool.signal(signal);
        EXPECT_EQ(waitAtMost(tool, 5), 128 + signal);
        EXPECT_NE(test::readWholeFile(path("err")).find("while reading " + fifo + "; nothing was sent"),
                  std::string::npos)
            << test::readWholeFile(path("err"));
        EXPECT_TRUE(reports().empty());
    }
}

// A signal the user had the tool ignore (nohup, trap '' TERM) does not stop it.
TEST_F(ToolProcessTest, IgnoredSignalsStayIgnored) {
    struct Case {
        const char* name;
        std::vector<std::string> command;
        int signal;
    };
    const std::vector<Case> cases = {
        {"nohup", {"/usr/bin/nohup", ORVANTA_FLASH_SIM, firmware}, SIGHUP},
        {"trap '' TERM",
         {"/bin/bash", "-c",
          "trap '' TERM; exec '" + std::string(ORVANTA_FLASH_SIM) + "' '" + firmware + "'"},
         SIGTERM},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(path("reports"));
        test::ChildProcess tool(c.command, {"/dev/null", path("out"), path("err")}, environment(2));
        ASSERT_TRUE(waitFor([&] { return count("05") >= 20; }));
        tool.signal(c.signal);
        EXPECT_EQ(tool.wait(), 0) << test::readWholeFile(path("err"));
        EXPECT_EQ(count("05"), kBlocks);
        EXPECT_TRUE(flashHoldsTheFirmware());
    }
}

TEST_F(ToolProcessTest, ResultsThatCannotBeWrittenExitWith74) {
    for (const char* command : {"--list", "--status"}) {
        SCOPED_TRACE(command);
        test::ChildProcess tool({ORVANTA_FLASH_SIM, command}, {"/dev/null", "/dev/full", path("err")},
                                environment(0));
        EXPECT_EQ(tool.wait(), kExitOutputFailed);
        EXPECT_NE(test::readWholeFile(path("err")).find("could not be written: No space left on device"),
                  std::string::npos)
            << test::readWholeFile(path("err"));
    }
}

// The lock is the device node's own: another user's updater meets it too, and one who may not
// open the device cannot hold it.
TEST_F(ToolProcessTest, OneUpdaterPerDeviceWhateverTheUser) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to run an updater as another user";
    constexpr int kNobody = 65534;
    // The other user reads the firmware, writes the shared flash and the log, and opens the device.
    std::filesystem::permissions(folder.folder(), std::filesystem::perms::all);
    for (const char* name : {"flash", "hidraw0"}) {
        std::filesystem::permissions(
            path(name), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                            std::filesystem::perms::group_read | std::filesystem::perms::others_read |
                            std::filesystem::perms::group_write | std::filesystem::perms::others_write);
    }
    std::ofstream(path("reports")) << "";
    std::filesystem::permissions(path("reports"),
                                 std::filesystem::perms::all & ~std::filesystem::perms::owner_exec);

    struct Case {
        const char* name;
        int first;  // the user of the update that runs
        int second;
    };
    for (const Case& c : {Case{"root first", -1, kNobody}, Case{"the other user first", kNobody, -1}}) {
        SCOPED_TRACE(c.name);
        std::ofstream(path("reports"), std::ios::trunc) << "";
        test::ChildProcess first({ORVANTA_FLASH_SIM, firmware}, {"/dev/null", path("out1"), path("err1")},
                                 environment(5), c.first);
        ASSERT_TRUE(waitFor([&] { return count("05") >= 5; }));
        test::ChildProcess second({ORVANTA_FLASH_SIM, firmware}, {"/dev/null", path("out2"), path("err2")},
                                  environment(0), c.second);
        EXPECT_EQ(second.wait(), kExitBusy) << test::readWholeFile(path("err2"));
        EXPECT_NE(test::readWholeFile(path("err2"))
                      .find("busy: another update is running (process " + std::to_string(first.pid()) + ")"),
                  std::string::npos)
            << test::readWholeFile(path("err2"));
        EXPECT_EQ(first.wait(), 0) << test::readWholeFile(path("err1"));
        for (const auto& line : reports())
            EXPECT_EQ(line.rfind(std::to_string(first.pid()) + " ", 0), 0u) << line;
        EXPECT_TRUE(flashHoldsTheFirmware());
    }

    // A device node the other user may not open: that user can neither update nor hold it.
    std::filesystem::permissions(path("hidraw0"),
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    std::ofstream(path("reports"), std::ios::trunc) << "";
    test::ChildProcess locked({ORVANTA_FLASH_SIM, firmware}, {"/dev/null", "/dev/null", path("err2")},
                              environment(0), kNobody);
    EXPECT_EQ(locked.wait(), kExitNoBootloader) << test::readWholeFile(path("err2"));
    EXPECT_NE(test::readWholeFile(path("err2")).find("no access rights"), std::string::npos);
    EXPECT_TRUE(reports().empty());
}

// Device strings are decoded in the user's character set: a serial number with a character
// beyond ASCII is shown, and chosen, as it is.
TEST_F(ToolProcessTest, SerialNumbersInTheUsersCharacterSet) {
    auto environment = this->environment(0);
    environment.push_back("ORVANTA_SIM_SERIAL=S\xc3\xa9rie-7");
    environment.push_back("LC_ALL=C.UTF-8");
    test::ChildProcess list({ORVANTA_FLASH_SIM, "--list"}, {"/dev/null", path("out"), path("err")},
                            environment);
    EXPECT_EQ(list.wait(), 0) << test::readWholeFile(path("err"));
    EXPECT_EQ(test::readWholeFile(path("out")),
              path("hidraw0") + "  S\xc3\xa9rie-7  \"Orvanta Bootloader\"  ready\n");
    test::ChildProcess status({ORVANTA_FLASH_SIM, "--status", "--device", "S\xc3\xa9rie-7"},
                              {"/dev/null", path("out"), path("err")}, environment);
    EXPECT_EQ(status.wait(), 0) << test::readWholeFile(path("err"));
    EXPECT_EQ(test::readWholeFile(path("out")), "Status reply: 02 01 00 00 00 00 00 00 (ready)\n");
}

TEST_F(ToolProcessTest, OneUpdaterPerDevice) {
    test::ChildProcess first({ORVANTA_FLASH_SIM, firmware}, {"/dev/null", path("out1"), path("err1")},
                             environment(5));
    ASSERT_TRUE(waitFor([&] { return count("05") >= 5; }));
    const auto before = reports().size();

    test::ChildProcess second({ORVANTA_FLASH_SIM, firmware}, {"/dev/null", path("out2"), path("err2")},
                              environment(2));
    EXPECT_EQ(second.wait(), kExitBusy);
    EXPECT_EQ(test::readWholeFile(path("err2")),
              "orvanta-flash: the bootloader is busy: another update is running (process " +
                  std::to_string(first.pid()) +
                  ")\n  Nothing was sent to it. Try again when that update has finished.\n");
    for (const char* command : {"--status", "--reset"}) {
        test::ChildProcess other({ORVANTA_FLASH_SIM, command}, {"/dev/null", "/dev/null", "/dev/null"},
                                 environment(0));
        EXPECT_EQ(other.wait(), kExitBusy) << command;
    }

    EXPECT_EQ(first.wait(), 0) << test::readWholeFile(path("err1"));
    EXPECT_GT(reports().size(), before);
    for (const auto& line : reports())
        EXPECT_EQ(line.rfind(std::to_string(first.pid()) + " ", 0), 0u) << line;
    EXPECT_EQ(count("04"), 1);
    EXPECT_EQ(count("05"), kBlocks);
    EXPECT_TRUE(flashHoldsTheFirmware());

    // Released when the first one ends, however it ends.
    test::ChildProcess killed({ORVANTA_FLASH_SIM, firmware}, {"/dev/null", "/dev/null", "/dev/null"},
                              environment(2));
    ASSERT_TRUE(waitFor([&] { return count("04") == 2; }));
    killed.signal(SIGKILL);
    killed.wait();
    test::ChildProcess after({ORVANTA_FLASH_SIM, "--status"}, {"/dev/null", path("out3"), "/dev/null"},
                             environment(0));
    EXPECT_EQ(after.wait(), 0);
}

}  // namespace
}  // namespace orvanta::cli
