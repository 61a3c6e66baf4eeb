/*
 * Runs the check of a firmware file, the usage errors and the help, and compares exit codes and
 * texts. All but one of the tests call the tool in process through a helper that hands it string
 * streams for its output and errors. The full-disk test starts the real program instead, because
 * it needs a real descriptor that refuses writes. Input is the example file or a small hex file
 * built in the test.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "cli/ExitCode.h"
#include "cli/FlashTool.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/HexText.h"
#include "tests/support/TempFile.h"

namespace orvanta::cli {
namespace {

struct Run {
    int code;
    std::string out;
    std::string err;
};

// The arguments come without a program name. The streams are local, so nothing carries over from
// one run to the next, and they are read after the tool has returned.
Run runTool(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    ToolContext context{out, err};
    const int code = runFlashTool(args, context);
    return {code, out.str(), err.str()};
}

const std::string kDemo = std::string(ORVANTA_EXAMPLES) + "/orvanta-demo.hex";

TEST(CheckCommand, GoodFileGivesASummary) {
    const auto run = runTool({"--check", kDemo});
    EXPECT_EQ(run.code, kExitOk);
    // 0x2800 to 0x2BFF is 0x400 = 1024 bytes. 18 blocks of 56 hold 1008 of them, so the last 16
    // need a 19th.
    EXPECT_EQ(run.out, kDemo +
                           ": 66 records, 1024 data bytes from 0x002800 to 0x002BFF;"
                           " an update sends 1024 bytes in 19 blocks of 56\n");
    EXPECT_EQ(run.err, "");
}

TEST(CheckCommand, VerboseAddsTheDiagnosticLines) {
    const auto run = runTool({"--check", "--verbose", kDemo});
    EXPECT_EQ(run.code, kExitOk);
    // rfind from position 0 can match only at the very start, so the output must begin with these
    // lines and not merely contain them.
    EXPECT_EQ(run.out.rfind("-->Loading Hex-File\nData length 02 at address 000000:0000FFFF", 0), 0u)
        << run.out;
    EXPECT_NE(run.out.find("Data length 10 at address 002BF0:"), std::string::npos);
}

TEST(CheckCommand, BadFilesExitWithTwo) {
    // The bytes of the second record add up to 0x45, which calls for the checksum 0xBB, but the
    // record ends in 0B.
    test::TempFile corrupt(test::joinLines({test::dataRecord(0x2800, {1, 2}), ":0228100005060B"}));
    test::TempFile low(test::joinLines({test::dataRecord(0x0100, {1, 2}), test::kEndOfFile}));
    test::TempFile empty("");
    struct Case {
        std::string file;
        std::string err;
    };
    const std::vector<Case> cases = {
        {corrupt.string(), corrupt.string() + ":2: checksum mismatch\n"},
        {low.string(), low.string() + ": nothing to write: no data at or above 0x2800\n"},
        {empty.string(), empty.string() + ": file is empty\n"},
        {"/nonexistent/x.hex", "/nonexistent/x.hex: cannot open file: No such file or directory\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const auto run = runTool({"--check", c.file});
        EXPECT_EQ(run.code, kExitBadFile);
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.out, "");
    }
}

TEST(CheckCommand, WarningsGoToStandardError) {
    // The first record fills 0x2800 and 0x2801 and the second starts at 0x2801, so one byte is
    // written twice. Neither this nor the absent end record changes the exit code.
    test::TempFile cut(test::joinLines({test::dataRecord(0x2800, {1, 2}), test::dataRecord(0x2801, {3})}));
    const auto run = runTool({"--check", cut.string()});
    EXPECT_EQ(run.code, kExitOk);
    EXPECT_EQ(run.err,
              "warning: line 2 overwrites 1 byte at 0x2801 written by line 1\n"
              "warning: no end-of-file record: the file may be cut short\n");
}

// The real tool, with its output on a full disk: the summary is lost, and the exit code says so.
TEST(CheckCommand, OutputThatCannotBeWrittenExitsWith74) {
    test::TempFile errors("");
    // The three paths are standard input, output and error. A write to /dev/full fails with "No
    // space left on device", while the errors go to a file that can be read back after wait().
    test::ChildProcess tool({ORVANTA_FLASH_TOOL, "--check", kDemo},
                            {"/dev/null", "/dev/full", errors.string()});
    EXPECT_EQ(tool.wait(), kExitOutputFailed);
    EXPECT_EQ(test::readWholeFile(errors.string()),
              "orvanta-flash: the summary could not be written: No space left on device\n");
}

TEST(CheckCommand, UsageErrorsExitWith64) {
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"--check"}, {}, {"--frobnicate", kDemo}, {"--check", kDemo, "second.hex"}}) {
        const auto run = runTool(args);
        EXPECT_EQ(run.code, kExitUsage);
        EXPECT_NE(run.err.find("Usage: orvanta-flash"), std::string::npos) << run.err;
    }
}

TEST(CheckCommand, HelpAndVersion) {
    const auto help = runTool({"--help"});
    EXPECT_EQ(help.code, kExitOk);
    EXPECT_NE(help.out.find("--check"), std::string::npos);
    const auto version = runTool({"--version"});
    EXPECT_EQ(version.code, kExitOk);
    EXPECT_EQ(version.out.rfind("orvanta-flash ", 0), 0u);
}

}  // namespace
}  // namespace orvanta::cli
