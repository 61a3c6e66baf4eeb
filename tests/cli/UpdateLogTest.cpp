// orvanta-flash --log: a record of every device update, kept whole when several processes share
// the log, and never silently missing.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <thread>

#include "bootloader/DeviceLock.h"
#include "cli/ExitCode.h"
#include "cli/records/UpdateLog.h"
#include "tests/sim/SimulatedBootloader.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FlashToolTest.h"
#include "tests/support/TempFile.h"

namespace orvanta::cli {
namespace {

using nlohmann::json;

const std::string kDemo = std::string(ORVANTA_EXAMPLES) + "/orvanta-demo.hex";

std::vector<json> logLines(const std::string& path) {
    std::vector<json> lines;
    std::istringstream log(test::readWholeFile(path));
    for (std::string line; std::getline(log, line);) lines.push_back(json::parse(line, nullptr, false));
    return lines;
}

using UpdateLogTest = test::FlashToolTest;

TEST_F(UpdateLogTest, EveryAttemptIsRecorded) {
    test::TempFile folder("");
    const std::string log = (folder.folder() / "updates.jsonl").string();
    sim::attach({.serialNumber = L"GOOD"});
    sim::attach({.serialNumber = L"HELD"});
    sim::attach({.serialNumber = L"LOCKED OUT", .refusesOpen = true});
    const auto held = DeviceLock::acquire(sim::path(1));
    EXPECT_EQ(runTool({kDemo, "--all", "--log", log}).code, kExitNoBootloader);
    EXPECT_EQ(runTool({kDemo, "--device", "GOOD", "--log", log}).code, kExitOk);

    const auto lines = logLines(log);
    ASSERT_EQ(lines.size(), 4u);
    // --all keeps the records of the boards nothing can reach first, then each as it is done.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"HELD", "not updated"}, {"LOCKED OUT", "not updated"}, {"GOOD", "done"}, {"GOOD", "done"}};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_FALSE(lines[i].is_discarded());
        EXPECT_EQ(lines[i]["kind"], "update");
        EXPECT_EQ(lines[i]["serial"], expected[i].first);
        EXPECT_EQ(lines[i]["outcome"], expected[i].second);
        EXPECT_EQ(lines[i]["blocks_sent"], expected[i].second == "done" ? 19 : 0);
        EXPECT_FALSE(lines[i]["host"].get<std::string>().empty());
        EXPECT_FALSE(lines[i]["user"].get<std::string>().empty());
        EXPECT_EQ(lines[i]["tool_version"].get<std::string>().find('.'), 1u);
    }
    EXPECT_EQ(lines[0]["reason"], "busy");
    EXPECT_EQ(lines[1]["reason"], "no access rights");
    struct stat status {};
    ASSERT_EQ(::stat(log.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0644u);
}

TEST_F(UpdateLogTest, ALogThatCannotBeOpenedStopsEverything) {
    test::TempFile folder("keep me");
    const std::string link = (folder.folder() / "link.jsonl").string();
    ASSERT_EQ(::symlink(folder.string().c_str(), link.c_str()), 0);
    sim::attach();
    for (const std::string& log :
         {folder.folder().string(), link, (folder.folder() / "no/such/folder.jsonl").string()}) {
        SCOPED_TRACE(log);
        const auto run = runTool({kDemo, "--log", log});
        EXPECT_EQ(run.code, kExitCantCreate);
        EXPECT_EQ(run.err.rfind("orvanta-flash: the update log " + log + " cannot be opened: ", 0), 0u)
            << run.err;
        EXPECT_NE(run.err.find("Nothing was sent."), std::string::npos);
    }
    EXPECT_TRUE(sim::device().reports.empty());
    EXPECT_EQ(test::readWholeFile(folder.string()), "keep me");
}

TEST_F(UpdateLogTest, APipeOrASocketIsRefusedAtOnce) {
    test::TempFile folder("");
    const std::string fifo = (folder.folder() / "fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const std::string socketPath = (folder.folder() / "socket").string();
    const int listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    socketPath.copy(address.sun_path, sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    sim::attach();
    auto refused = [this](const std::string& log, const std::string& kind) {
        SCOPED_TRACE(log);
        const auto run = runTool({kDemo, "--log", log});
        EXPECT_EQ(run.code, kExitCantCreate);
        EXPECT_NE(run.err.find("the update log " + log + " cannot be opened: " + kind + ", not a file."),
                  std::string::npos)
            << run.err;
    };
    refused(fifo, "it is a FIFO");  // no reader: it would hold the tool in open() for ever
    // With a reader it opens, and is refused all the same: a reader that stops reading would hold
    // every update at its record.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    refused(fifo, "it is a FIFO");
    ::close(reader);
    refused(socketPath, "it is a socket");
    ::close(listening);
    EXPECT_TRUE(sim::device().reports.empty());
}

// A record cut short (a full disk, a crash) leaves half a line: the next record starts a line
// of its own, the cut piece stays, and every later line parses.
TEST_F(UpdateLogTest, ARecordAfterACutLineStartsALineOfItsOwn) {
    const std::string cut = R"({"schema":1,"kind":"update","path":"sim:0","serial":"SN)";
    test::TempFile log(cut, "updates.jsonl");
    sim::attach({.serialNumber = L"SN1"});
    EXPECT_EQ(runTool({kDemo, "--log", log.string()}).code, kExitOk);
    EXPECT_EQ(runTool({kDemo, "--log", log.string()}).code, kExitOk);
    const std::string text = test::readWholeFile(log.string());
    EXPECT_EQ(text.rfind(cut + "\n{", 0), 0u) << text;
    const auto lines = logLines(log.string());
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_TRUE(lines[0].is_discarded());
    for (std::size_t i = 1; i < lines.size(); ++i) {
        ASSERT_FALSE(lines[i].is_discarded()) << i;
        EXPECT_EQ(lines[i]["outcome"], "done");
    }
}

// As a user would meet it: a small file system fills up, the record is cut, the space is freed,
// and the next update's record is whole. Needs a mount namespace of the test's own, which only
// this thread enters: the single update keeps its record on the thread that runs the tool.
TEST_F(UpdateLogTest, AFullDiskCutsARecordAndTheNextOneIsWhole) {
    test::TempFile folder("");
    const std::string disk = (folder.folder() / "disk").string();
    std::filesystem::create_directory(disk);
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k") != 0) {
        GTEST_SKIP() << "needs a mount namespace and tmpfs";
    }
    const std::string log = disk + "/updates.jsonl";
    // One page of the log holds an earlier record; the rest of the disk is taken.
    std::ofstream(log) << json{{"kind", "update"}, {"padding", std::string(3950, 'x')}}.dump() << '\n';
    const std::string filler = disk + "/filler";
    {
        std::ofstream fill(filler, std::ios::binary);
        const std::string page(4096, 'f');
        for (int i = 0; i < 64 && fill; ++i) fill.write(page.data(), page.size()).flush();
    }
    sim::attach({.serialNumber = L"SN1"});
    auto run = runTool({kDemo, "--log", log});
    EXPECT_EQ(run.code, kExitOutputFailed) << run.err;
    EXPECT_NE(run.err.find("could not be written to " + log + ": "), std::string::npos) << run.err;
    std::filesystem::remove(filler);
    run = runTool({kDemo, "--log", log});
    EXPECT_EQ(run.code, kExitOk) << run.err;
    const auto lines = logLines(log);
    ::umount(disk.c_str());
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_FALSE(lines[0].is_discarded());
    EXPECT_TRUE(lines[1].is_discarded());  // the cut record, kept as it was
    ASSERT_FALSE(lines[2].is_discarded());
    EXPECT_EQ(lines[2]["outcome"], "done");
}

// logrotate or an operator renames the log, or removes it: each record reaches the file that
// the path names at the time.
TEST_F(UpdateLogTest, TheLogFollowsItsPathThroughAWatch) {
    test::TempFile folder("");
    const std::string log = (folder.folder() / "updates.jsonl").string();
    const std::string rotated = log + ".1";
    sim::attach({.serialNumber = L"FIRST"});
    std::atomic<int> step{0};
    const auto watcher = std::this_thread::get_id();
    sim::onEnumerate([&] {
        if (std::this_thread::get_id() != watcher) return;
        const auto updated = [](std::size_t index) { return sim::device(index).resets == 1; };
        switch (step.load()) {
            case 0:  // rotated after the first board
                if (!updated(0) || logLines(log).size() != 1) return;
                std::filesystem::rename(log, rotated);
                sim::attach({.serialNumber = L"SECOND"});
                break;
            case 1:  // removed after the second
                if (!updated(1) || logLines(log).size() != 1) return;
                std::filesystem::remove(log);
                sim::attach({.serialNumber = L"THIRD"});
                break;
            case 2:
                if (!updated(2) || logLines(log).size() != 1) return;
                signal(SIGTERM);
                break;
            default:
                return;
        }
        ++step;
    });
    const auto run = runTool({kDemo, "--watch", "--reset", "--log", log});
    EXPECT_EQ(run.code, kExitOk) << run.err;
    const auto first = logLines(rotated);
    const auto last = logLines(log);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0]["serial"], "FIRST");
    ASSERT_EQ(last.size(), 1u);
    EXPECT_EQ(last[0]["serial"], "THIRD");
}

// Once a record cannot be written, the updates in progress finish and no new board is begun.
TEST_F(UpdateLogTest, AWatchWhoseLogFailsBeginsNoNewBoard) {
    test::TempFile folder("");
    const std::string log = (folder.folder() / "updates.jsonl").string();
    sim::attach({.serialNumber = L"FIRST"});
    std::atomic<int> step{0};
    const auto watcher = std::this_thread::get_id();
    sim::onEnumerate([&] {
        if (std::this_thread::get_id() != watcher) return;
        switch (step.load()) {
            case 0:  // the log can no longer be written once the first board is done
                if (sim::device(0).erases != 1 || logLines(log).size() != 1) return;
                std::filesystem::remove(log);
                std::filesystem::create_directory(log);
                sim::attach({.serialNumber = L"SECOND"});
                break;
            case 1:  // the second board is done, its record missing; the third is never begun
                if (sim::device(1).writes != 2 + 19 || sim::openHandles() != 0) return;
                // Its worker writes the record once the device is let go.
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                sim::attach({.serialNumber = L"THIRD"});
                break;
            case 2:
                signal(SIGTERM);
                break;
            default:
                return;
        }
        ++step;
    });
    const auto run = runTool({kDemo, "--watch", "--log", log});
    EXPECT_EQ(run.code, kExitOutputFailed) << run.out;
    EXPECT_EQ(sim::device(0).erases, 1);
    EXPECT_EQ(sim::device(1).erases, 1);
    EXPECT_EQ(sim::device(2).erases, 0);
    EXPECT_TRUE(sim::device(2).reports.empty());
    EXPECT_NE(
        run.err.find("the record of " + sim::path(1) + " (serial number SECOND, done) could not be written"),
        std::string::npos)
        << run.err;
    EXPECT_NE(run.out.find(sim::path(2) + ": not updated: the update log cannot be written\n"),
              std::string::npos)
        << run.out;
    EXPECT_TRUE(
        run.out.ends_with("\n2 done, 0 failed, 1 not updated; no board was begun once a record could "
                          "not be written to " +
                          log + "\n"))
        << run.out;
}

// --all keeps each board's record when its update ends: a kill or a power cut while a slow board
// is still being written loses none of the boards done before.
TEST_F(UpdateLogTest, AllKeepsEachRecordAsItsBoardIsDone) {
    test::TempFile folder("");
    const std::string log = (folder.folder() / "updates.jsonl").string();
    sim::attach({.serialNumber = L"FAST"});
    sim::attach({.serialNumber = L"SLOW", .reportTime = std::chrono::milliseconds(10)});
    std::atomic<bool> seenWhileSlowRan{false};
    sim::onWrite([&](long) {
        // From the slow board's writes, once the fast one's update has let its device go.
        if (seenWhileSlowRan || sim::device(0).writes < 2 + 19 || sim::openHandles() != 1) return;
        for (int i = 0; i < 200 && !seenWhileSlowRan; ++i) {
            const auto lines = logLines(log);
            seenWhileSlowRan = lines.size() == 1 && lines[0]["serial"] == "FAST";
            if (!seenWhileSlowRan) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    EXPECT_EQ(runTool({kDemo, "--all", "--log", log}).code, kExitOk);
    EXPECT_TRUE(seenWhileSlowRan);
    EXPECT_EQ(logLines(log).size(), 2u);
}

// A user who may not write the log: the real tool, run as another user.
TEST(UpdateLogProcess, ALogWithoutWriteAccessStopsEverything) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to run the tool as another user";
    test::TempFile log("");
    std::filesystem::permissions(log.folder(), std::filesystem::perms::all);
    ::chmod(log.string().c_str(), 0644);
    test::TempFile err("");
    ::chmod(err.folder().c_str(), 0777);
    const std::string errPath = (err.folder() / "err").string();
    test::ChildProcess tool({ORVANTA_FLASH_SIM, kDemo, "--log", log.string()},
                            {"/dev/null", "/dev/null", errPath}, {}, 65534);
    EXPECT_EQ(tool.wait(), kExitCantCreate);
    EXPECT_NE(test::readWholeFile(errPath).find("cannot be opened: Permission denied"), std::string::npos)
        << test::readWholeFile(errPath);
}

TEST_F(UpdateLogTest, ARecordThatCannotBeWrittenIsSaid) {
    sim::attach({.serialNumber = L"SN42"});
    auto run = runTool({kDemo, "--log", "/dev/full"});
    EXPECT_EQ(run.code, kExitOutputFailed);
    EXPECT_NE(run.err.find(
                  "orvanta-flash: the record of " + sim::path(0) +
                  " (serial number SN42, done) could not be written to /dev/full: No space left on device\n"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(sim::device().erases, 1);  // the board itself was updated

    // A device that failed says more than the missing record.
    const long writes = sim::device().writes;
    sim::reconfigure(0, [writes](sim::DeviceConfig& config) { config.goneAfterWrites = writes + 8; });
    run = runTool({kDemo, "--log", "/dev/full"});
    EXPECT_EQ(run.code, kExitDeviceFailed);
    EXPECT_NE(run.err.find("(serial number SN42, failed at writing"), std::string::npos) << run.err;
}

// Eight processes append 50 records each at once: every line arrives whole.
TEST(UpdateLogSharing, LinesOfManyWritersNeverMix) {
    test::TempFile folder("");
    const std::string path = (folder.folder() / "shared.jsonl").string();
    constexpr int kWriters = 8;
    constexpr int kRecords = 50;
    std::vector<pid_t> writers;
    for (int writer = 0; writer < kWriters; ++writer) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            auto opened = UpdateLog::open(path);
            bool ok = opened.log != nullptr;
            for (int record = 0; ok && record < kRecords; ++record) {
                // Long lines, so that a line written in pieces would show.
                Json object = {{"kind", "update"},
                               {"writer", writer},
                               {"record", record},
                               {"padding", std::string(4000 + 97 * record, static_cast<char>('a' + writer))}};
                std::string error;
                ok = opened.log->append(object, error);
            }
            ::_exit(ok ? 0 : 1);
        }
        writers.push_back(pid);
    }
    for (const pid_t pid : writers) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const auto lines = logLines(path);
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(kWriters * kRecords));
    std::set<std::pair<int, int>> seen;
    for (const auto& line : lines) {
        ASSERT_FALSE(line.is_discarded());
        const int writer = line["writer"];
        const int record = line["record"];
        EXPECT_EQ(line["padding"], std::string(4000 + 97 * record, static_cast<char>('a' + writer)));
        seen.insert({writer, record});
    }
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(kWriters * kRecords));
}

}  // namespace
}  // namespace orvanta::cli
