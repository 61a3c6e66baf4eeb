// orvanta-flash --log: a record of every device update, kept whole when several processes share
// the log, and never silently missing.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "bootloader/DeviceLock.h"
#include "cli/ExitCode.h"
#include "cli/UpdateLog.h"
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
