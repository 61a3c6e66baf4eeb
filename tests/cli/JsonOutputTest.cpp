// orvanta-flash --json: every object parsed back and checked field by field against the
// simulated devices.
#include <gtest/gtest.h>

#include <csignal>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "bootloader/DeviceLock.h"
#include "cli/ExitCode.h"
#include "cli/records/JsonRecords.h"
#include "tests/sim/SimulatedBootloader.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FlashToolTest.h"
#include "tests/support/HexText.h"
#include "tests/support/TempFile.h"

namespace orvanta::cli {
namespace {

using nlohmann::json;

// Pasted into JSON text further down without escaping, so the path must not contain a quote or a
// backslash.
const std::string kDemo = std::string(ORVANTA_EXAMPLES) + "/orvanta-demo.hex";
// As sha256sum prints them: the demo file, and the 1024 bytes it puts at 0x2800.
const std::string kDemoFileSha256 = "586b88b7c6e3a064a40ccea8e638ad28e876c1a8141f281800069f81501322d1";
const std::string kDemoImageSha256 = "ffbad8f947474cfdd5b2bb22d7e0bf5ee8ba2b7af859d0c2bb28622db6a4be47";

// The command-line fixture with two helpers for reading the output back. objects() turns standard
// output into parsed values and reports bad lines as test failures; isTime() checks the form of a
// time whose value a test cannot know.
class JsonOutputTest : public test::FlashToolTest {
protected:
    // Every line of standard output, each of which must be one JSON object of schema 1.
    static std::vector<json> objects(const std::string& out) {
        std::vector<json> parsed;
        std::istringstream lines(out);
        for (std::string line; std::getline(lines, line);) {
            // The false turns exceptions off: a malformed line comes back as a discarded value, so
            // the test can report the line itself and go on with the next.
            json object = json::parse(line, nullptr, false);
            EXPECT_FALSE(object.is_discarded()) << line;
            if (object.is_discarded()) continue;
            // An object without a schema yields the default 0 and fails like one with a wrong
            // number.
            EXPECT_EQ(object.value("schema", 0), 1) << line;
            parsed.push_back(std::move(object));
        }
        // getline() does not tell whether the last line was ended, so the closing newline is
        // checked on the text itself.
        EXPECT_TRUE(out.empty() || out.back() == '\n');
        return parsed;
    }

    // "2026-12-18T21:30:00.123Z"
    static bool isTime(const json& value) {
        if (!value.is_string()) return false;
        const std::string text = value.get<std::string>();
        const std::string shape = "dddd-dd-ddTdd:dd:dd.dddZ";
        if (text.size() != shape.size()) return false;
        for (std::size_t i = 0; i < shape.size(); ++i) {
            // A 'd' in the shape stands for one digit, and any other character has to match
            // exactly. Only the form is checked: a month of 99 would pass.
            if (shape[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(text[i])) : text[i] != shape[i])
                return false;
        }
        return true;
    }
};

TEST_F(JsonOutputTest, ListGivesADeviceObjectForEachDevice) {
    sim::attach({.serialNumber = L"SN1"});
    sim::attach({.refusesOpen = true});
    sim::attach({.productString = L"Other Thing"});
    sim::attach({.serialNumber = L"HELD"});
    // The test itself holds the lock of the fourth device, which makes the tool report it as busy.
    // The variable has to live until the run is over, as the lock goes with it.
    const auto held = DeviceLock::acquire(sim::path(3));
    const auto run = runTool({"--list", "--json"});
    EXPECT_EQ(run.code, kExitOk);
    const auto devices = objects(run.out);
    ASSERT_EQ(devices.size(), 4u);
    // In the order the devices were attached. nullptr becomes a JSON null, which is what a device
    // without a serial number must show.
    const std::vector<std::pair<json, std::string>> expected = {{"SN1", "ready"},
                                                                {nullptr, "no access rights"},
                                                                {nullptr, "not an Orvanta bootloader"},
                                                                {"HELD", "busy"}};
    for (std::size_t i = 0; i < devices.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(devices[i]["kind"], "device");
        EXPECT_EQ(devices[i]["path"], sim::path(i));
        EXPECT_EQ(devices[i]["serial"], expected[i].first);
        EXPECT_EQ(devices[i]["product"], i == 2 ? "Other Thing" : "Orvanta Bootloader");
        EXPECT_EQ(devices[i]["state"], expected[i].second);
    }
}

TEST_F(JsonOutputTest, CheckGivesAFirmwareObject) {
    auto run = runTool({"--check", "--json", kDemo});
    EXPECT_EQ(run.code, kExitOk);
    auto firmware = objects(run.out);
    ASSERT_EQ(firmware.size(), 1u);
    // The whole object is compared, so an added key fails as well as a missing one. Addresses are
    // plain numbers in JSON: 10240 is 0x2800 and 11263 is 0x2BFF.
    EXPECT_EQ(firmware[0], json::parse(R"({"schema": 1, "kind": "firmware", "file": ")" + kDemo +
                                       R"(", "records": 66, "data_bytes": 1024, "first_address": 10240,
        "last_address": 11263, "blocks": 19, "file_sha256": ")" +
                                       kDemoFileSha256 + R"(", "image_sha256": ")" + kDemoImageSha256 +
                                       R"(", "warnings": []})"));

    test::TempFile overlapping(
        test::joinLines({test::dataRecord(0x2800, {1, 2}), test::dataRecord(0x2801, {3})}));
    run = runTool({"--check", "--json", overlapping.string()});
    EXPECT_EQ(run.code, kExitOk);
    firmware = objects(run.out);
    ASSERT_EQ(firmware.size(), 1u);
    // The same texts as on standard error, without their "warning: " prefix.
    EXPECT_EQ(firmware[0]["warnings"], json::parse(R"(["line 2 overwrites 1 byte at 0x2801 written by line 1",
                                                      "no end-of-file record: the file may be cut short"])"));
    EXPECT_NE(run.err.find("warning: line 2 overwrites"), std::string::npos);  // people still read them

    // A bad file: the error and its line, and the same exit code as without --json.
    test::TempFile corrupt(test::joinLines({test::dataRecord(0x2800, {1, 2}), ":0228100005060B"}));
    for (const auto& [args, line] : std::vector<std::pair<std::vector<std::string>, json>>{
             {{"--check", "--json", corrupt.string()}, 2}, {{"--json", "/nonexistent/x.hex"}, nullptr}}) {
        run = runTool(args);
        EXPECT_EQ(run.code, kExitBadFile);
        firmware = objects(run.out);
        ASSERT_EQ(firmware.size(), 1u);
        EXPECT_EQ(firmware[0]["kind"], "firmware");
        EXPECT_EQ(firmware[0]["file"], args.back());
        EXPECT_EQ(firmware[0]["line"], line);
        EXPECT_FALSE(firmware[0]["error"].get<std::string>().empty());
    }
}

TEST_F(JsonOutputTest, StatusGivesAStatusObject) {
    sim::attach({.serialNumber = L"SN7", .statusByte = 0x03});
    auto run = runTool({"--status", "--json"});
    EXPECT_EQ(run.code, kExitOk);
    auto status = objects(run.out);
    ASSERT_EQ(status.size(), 1u);
    EXPECT_EQ(status[0],
              json::parse(R"({"schema": 1, "kind": "status", "path": ")" + sim::path(0) +
                          R"(", "serial": "SN7", "reply": "02 03 00 00 00 00 00 00", "ready": true})"));

    // The device is still there and can be opened, but it no longer replies. The object keeps its
    // "reply" key with null, and "error" tells the reason.
    sim::reconfigure(0, [](sim::DeviceConfig& config) { config.answersStatus = false; });
    run = runTool({"--status", "--json"});
    EXPECT_EQ(run.code, kExitDeviceFailed);
    status = objects(run.out);
    ASSERT_EQ(status.size(), 1u);
    EXPECT_EQ(status[0]["reply"], nullptr);
    EXPECT_EQ(status[0]["ready"], false);
    EXPECT_EQ(status[0]["error"], "the bootloader did not answer");
}

TEST_F(JsonOutputTest, StatusAndResetSayTheirOutcomeHoweverItEnds) {
    // One run of --status or --reset, to which the loop adds --json. No devices are attached for
    // {}, and one with default settings for {{}}.
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::vector<sim::DeviceConfig> devices;
        int code;
        json expected;  // with "path": true for the first device's path
    };
    // The path is null when no device was chosen, either because none is there or because none
    // matches --device. A device that was chosen but refuses to open still has its path. For
    // "reset refused", failing write number 1 is enough, as the reset command is the first thing
    // that --reset sends.
    const std::vector<Case> cases = {
        {"status, no device",
         {"--status"},
         {},
         kExitNoBootloader,
         {{"kind", "status"},
          {"path", nullptr},
          {"serial", nullptr},
          {"reply", nullptr},
          {"ready", false},
          {"error", "no bootloader found"}}},
        {"status, no access rights",
         {"--status"},
         {{.refusesOpen = true}},
         kExitNoBootloader,
         {{"kind", "status"},
          {"path", true},
          {"serial", nullptr},
          {"reply", nullptr},
          {"ready", false},
          {"error", "the bootloader cannot be opened: no access rights"}}},
        {"status, no such serial number",
         {"--status", "--device", "NOPE"},
         {{}},
         kExitNoBootloader,
         {{"kind", "status"},
          {"path", nullptr},
          {"serial", nullptr},
          {"reply", nullptr},
          {"ready", false},
          {"error", "no bootloader matches \"NOPE\""}}},
        {"reset sent",
         {"--reset"},
         {{.serialNumber = L"R1"}},
         kExitOk,
         {{"kind", "reset"}, {"path", true}, {"serial", "R1"}, {"sent", true}}},
        {"reset, no device",
         {"--reset"},
         {},
         kExitNoBootloader,
         {{"kind", "reset"},
          {"path", nullptr},
          {"serial", nullptr},
          {"sent", false},
          {"error", "no bootloader found"}}},
        {"reset refused",
         {"--reset"},
         {{.failsWriteNumber = 1}},
         kExitDeviceFailed,
         {{"kind", "reset"},
          {"path", true},
          {"serial", nullptr},
          {"sent", false},
          {"error", "the reset command could not be sent: Broken pipe"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        resetSimulator();
        for (const auto& device : c.devices) sim::attach(device);
        std::vector<std::string> args = c.args;
        args.push_back("--json");
        const auto run = runTool(args);
        EXPECT_EQ(run.code, c.code) << run.err;
        const auto printed = objects(run.out);
        // Failures print an object as well, so a script that reads the output finds exactly one,
        // whatever the exit code.
        ASSERT_EQ(printed.size(), 1u) << run.out;
        // A copy, because the table is const. The path is filled in here, after the device has
        // been attached, and the schema is added so that the rows need not repeat it.
        json expected = c.expected;
        if (expected["path"] == true) expected["path"] = sim::path(0);
        expected["schema"] = 1;
        EXPECT_EQ(printed[0], expected);
    }
}

TEST_F(JsonOutputTest, ListVerboseKeepsTheReplyOrItsReason) {
    sim::attach({.serialNumber = L"OK"});
    sim::attach({.serialNumber = L"MUTE", .answersStatus = false});
    const auto run = runTool({"--list", "--verbose", "--json"});
    EXPECT_EQ(run.code, kExitOk);
    const auto devices = objects(run.out);
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[0]["state"], "ready");
    EXPECT_EQ(devices[0]["reply"], "02 01 00 00 00 00 00 00");
    // In a list, the key that does not apply is left out. This differs from --status, where a
    // missing reply is present as null.
    EXPECT_FALSE(devices[0].contains("error"));
    EXPECT_EQ(devices[1]["state"], "not ready");
    EXPECT_FALSE(devices[1].contains("reply"));
    EXPECT_EQ(devices[1]["error"], "the bootloader did not answer");
}

TEST_F(JsonOutputTest, TooFewForCountGivesASummary) {
    sim::attach();
    sim::attach({.refusesOpen = true});
    // Two devices are attached and one of them can be opened, which is short of the three asked
    // for. --wait=0 makes the tool decide at once instead of waiting for more.
    const auto run = runTool({kDemo, "--all", "--count", "3", "--wait=0", "--json"});
    EXPECT_EQ(run.code, kExitNoBootloader);
    const auto printed = objects(run.out);
    ASSERT_EQ(printed.size(), 1u) << run.out;
    // No device gets a record of its own here, since no update was begun. "not_updated" is 2: it
    // counts the ready board as well as the one that refuses to open.
    EXPECT_EQ(printed[0], json::parse(R"({"schema": 1, "kind": "summary", "done": 0, "failed": 0,
        "not_updated": 2, "reason": "1 of the 3 bootloaders that --count asks for is ready; nothing was sent"})"));
    EXPECT_EQ(sim::device(0).erases, 0);
}

// The time of day steps back an hour during the update (NTP, say): the record keeps both times as
// the clock gave them, and its duration from a steady clock.
TEST_F(JsonOutputTest, AClockStepNeverMakesADurationNegative) {
    sim::attach();
    const auto start = std::chrono::system_clock::now();
    std::atomic<bool> stepped{false};
    // The first pause of the update falls between its start and its end, so the clock steps back
    // while the record is still open.
    onPause = [&stepped](std::chrono::milliseconds) { stepped = true; };
    wallClock = [&stepped, start] { return stepped ? start - std::chrono::hours(1) : start; };
    const auto run = runTool({kDemo, "--json"});
    EXPECT_EQ(run.code, kExitOk) << run.err;
    const auto printed = objects(run.out);
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed[0]["started"], rfc3339(start));
    // The end lies an hour before the start, and the record has to say so without correcting it.
    EXPECT_EQ(printed[0]["finished"], rfc3339(start - std::chrono::hours(1)));
    EXPECT_GE(printed[0]["seconds"].get<double>(), 0.0);
    // A duration taken from the wall clock would be about -3600 seconds. The upper bound also
    // catches an hour that lost its sign.
    EXPECT_LT(printed[0]["seconds"].get<double>(), 60.0);
}

TEST_F(JsonOutputTest, UpdateGivesAnUpdateObjectHoweverItEnds) {
    // One update of the demo file on one device. "expected" holds what sets the case apart; the
    // loop adds the fields that all cases share.
    struct Case {
        const char* name;
        sim::DeviceConfig device;
        std::vector<std::string> extra;
        long signalAtWrite;  // 0: none
        int code;
        json expected;  // the fields that differ from case to case
    };
    // The status request and the erase are writes 1 and 2. With the device gone after 8 writes, 6
    // blocks were sent, and the next one is at 0x2800 + 6 * 56 = 0x2950. A signal at write 6
    // leaves 4 blocks sent, and the exit code is 128 + 15 = 143 for SIGTERM. That last case asks
    // for --reset and still expects "reset" to be false: a half-written board is not restarted.
    const std::vector<Case> cases = {
        {"done, and reset",
         {.serialNumber = L"A1"},
         {"--reset"},
         0,
         kExitOk,
         {{"serial", "A1"}, {"outcome", "done"}, {"blocks_sent", 19}, {"reset", true}}},
        {"failed mid-transfer",
         {.goneAfterWrites = 8},
         {},
         0,
         kExitDeviceFailed,
         {{"serial", nullptr},
          {"outcome", "failed"},
          {"step", "write"},
          {"reason", "the block at 0x2950 could not be sent: No such device"},
          {"blocks_sent", 6},
          {"reset", false}}},
        {"not updated",
         {.refusesOpen = true},
         {},
         0,
         kExitNoBootloader,
         {{"serial", nullptr},
          {"outcome", "not updated"},
          {"step", "open"},
          {"reason", "no access rights"},
          {"blocks_sent", 0},
          {"reset", false}}},
        {"stopped by a signal",
         {},
         {"--reset"},
         6,
         143,
         {{"serial", nullptr},
          {"outcome", "stopped"},
          {"step", "write"},
          {"reason", "stopped after 4 of 19 blocks"},
          {"blocks_sent", 4},
          {"reset", false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        resetSimulator();
        // A stop request outlives resetSimulator(), so it is cleared separately. Otherwise a
        // signal from one case could stop the next.
        forgetSignals();
        sim::attach(c.device);
        if (c.signalAtWrite != 0) {
            // The hook refers to the current table row, so it must not be called after the loop
            // has moved on. The reset at the top of each round comes before the next run.
            sim::onWrite([this, &c](long writes) {
                if (writes == c.signalAtWrite) signal(SIGTERM);
            });
        }
        std::vector<std::string> args = {kDemo, "--json"};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const auto run = runTool(args);
        EXPECT_EQ(run.code, c.code) << run.err;
        const auto updates = objects(run.out);
        ASSERT_EQ(updates.size(), 1u) << run.out;
        json update = updates[0];
        EXPECT_TRUE(isTime(update["started"]) && isTime(update["finished"])) << update.dump();
        // Comparing the strings is enough: both have the same fixed width, run from year to
        // millisecond and are in UTC.
        EXPECT_LE(update["started"].get<std::string>(), update["finished"].get<std::string>());
        EXPECT_GE(update["seconds"].get<double>(), 0.0);
        // These three change from run to run. They have been checked above, and with them gone the
        // rest can be compared as a whole.
        for (const char* key : {"started", "finished", "seconds"}) update.erase(key);
        json expected = {{"schema", 1},
                         {"kind", "update"},
                         {"path", sim::path(0)},
                         {"file", kDemo},
                         {"file_sha256", kDemoFileSha256},
                         {"image_sha256", kDemoImageSha256},
                         {"blocks", 19}};
        // Merges the case's own fields into the shared ones. The hashes are shared by all cases,
        // so they have to be in the record even when the device could not be opened.
        expected.update(c.expected);
        EXPECT_EQ(update, expected);
        EXPECT_EQ(run.err.find("\r["), std::string::npos);  // no progress bar
    }
}

TEST_F(JsonOutputTest, AllAndWatchGiveAnObjectForEveryDevice) {
    sim::attach({.serialNumber = L"A"});
    sim::attach({.productString = L"Other Thing"});
    // Run as if on a terminal, which would otherwise allow a live display. The checks below
    // require plain lines all the same.
    auto run = runTool({kDemo, "--all", "--json"}, terminal());
    EXPECT_EQ(run.code, kExitOk);
    // Each record as its device's update ends: the one nothing can reach at once.
    auto all = objects(run.out);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0]["outcome"], "not updated");
    EXPECT_EQ(all[0]["reason"], "not an Orvanta bootloader");
    EXPECT_EQ(all[1]["outcome"], "done");
    EXPECT_EQ(all[1]["serial"], "A");
    // The other product got a record above, but the summary does not count it: "not_updated" is 0
    // and the exit code is kExitOk.
    EXPECT_EQ(all[2],
              json::parse(R"({"schema": 1, "kind": "summary", "done": 1, "failed": 0, "not_updated": 0})"));
    EXPECT_EQ(run.err.find("\033["), std::string::npos);  // the board too is line by line
    EXPECT_NE(run.err.find(sim::path(0) + ": done\n"), std::string::npos) << run.err;

    resetSimulator();
    forgetSignals();
    sim::attach({.serialNumber = L"A"});
    sim::attach({.serialNumber = L"B"});
    // The signal is raised once both boards have been erased, so both updates are under way. The
    // check of the counter keeps it to a single request, as the hook runs on every search.
    sim::onEnumerate([this] {
        if (sim::device(0).erases + sim::device(1).erases == 2 && stopCounters.requests == 0) signal(SIGTERM);
    });
    run = runTool({kDemo, "--watch", "--json"});
    // A watch that is told to stop ends with kExitOk, unlike a single update, which ends with 143.
    // Both updates are finished first, as the summary of 2 done shows.
    EXPECT_EQ(run.code, kExitOk) << run.err;
    const auto watched = objects(run.out);
    std::map<std::string, int> kinds;
    for (const auto& object : watched) ++kinds[object["kind"].get<std::string>()];
    // Records of two devices may mix, so the kinds are counted. Just the ends are fixed: an
    // arrival comes first and the summary last.
    EXPECT_EQ(kinds, (std::map<std::string, int>{{"arrival", 2}, {"update", 2}, {"summary", 1}}));
    EXPECT_EQ(watched.front()["kind"], "arrival");
    EXPECT_EQ(watched.front()["serial"], "A");
    EXPECT_TRUE(isTime(watched.front()["time"]));
    EXPECT_EQ(watched.back(),
              json::parse(R"({"schema": 1, "kind": "summary", "done": 2, "failed": 0, "not_updated": 0})"));
    EXPECT_NE(run.err.find("2 done, 0 failed, 0 not updated\n"), std::string::npos);
}

// The manual page names every key that any object can carry, the log's own among them.
TEST_F(JsonOutputTest, TheManualPageNamesEveryKey) {
    test::TempFile corrupt(test::joinLines({test::dataRecord(0x2800, {1, 2}), ":0228100005060B"}));
    test::TempFile log("", "updates.jsonl");
    // One board that works and one that never replies, so that the runs below produce both replies
    // and errors.
    sim::attach({.serialNumber = L"K1"});
    sim::attach({.answersStatus = false});
    std::vector<json> all;
    // Runs the tool and adds what it printed to the pile. Exit codes are ignored, because several
    // of these runs are meant to fail.
    auto collect = [&](const std::vector<std::string>& args) {
        auto printed = objects(runTool(args).out);
        all.insert(all.end(), printed.begin(), printed.end());
    };
    collect({"--list", "--verbose", "--json"});
    collect({"--check", "--json", kDemo});
    collect({"--check", "--json", corrupt.string()});
    // Aimed at the silent board, to get a status object with an error. The reset after it matches
    // no device, for the same reason.
    collect({"--status", "--json", "--device", sim::path(1)});
    collect({"--reset", "--json", "--device", "NONE"});
    collect({kDemo, "--all", "--json", "--log", log.string()});
    // Asks for one board more than there are, which gives a summary with a "reason".
    collect({kDemo, "--all", "--count", "3", "--wait=0", "--json"});
    sim::onEnumerate([this] {
        // The --all run has already erased this board once, so a count of 2 means that the update
        // under --watch has begun. The signal then ends the watch, which would otherwise go on.
        if (sim::device(0).erases == 2 && stopCounters.requests == 0) signal(SIGTERM);
    });
    // Both boards leave and just the working one returns, so the watch deals with a single device
    // that can be updated. Its erase count has to survive this, as the hook above relies on it.
    sim::unplug(1);
    sim::unplug(0);
    sim::plugBackIn(0);
    collect({kDemo, "--watch", "--json"});
    std::istringstream lines(test::readWholeFile(log.string()));
    // No exceptions are turned off here: a log line that is not JSON throws and fails the test.
    for (std::string line; std::getline(lines, line);) all.push_back(json::parse(line));

    const std::string manual = test::readWholeFile(ORVANTA_SOURCE_DIR "/resources/man/orvanta-flash.1");
    std::set<std::string> kinds;
    for (const auto& object : all) {
        kinds.insert(object["kind"].get<std::string>());
        for (const auto& [key, value] : object.items()) {
            // A key may stand in the page bare or between quotes, which roff writes as \(dq, and
            // under .B or .BR. The newline in front and the character behind keep a key from
            // matching inside a longer one.
            const bool named = manual.find("\n.B " + key + "\n") != std::string::npos ||
                               manual.find("\n.BR " + key + " ") != std::string::npos ||
                               manual.find("\n.B \\(dq" + key + "\\(dq") != std::string::npos ||
                               manual.find("\n.BR \\(dq" + key + "\\(dq") != std::string::npos;
            EXPECT_TRUE(named) << key << " of " << object["kind"];
        }
    }
    // Without this, a run that printed nothing would go unnoticed, and its keys would never be
    // looked up.
    EXPECT_EQ(kinds, (std::set<std::string>{"device", "firmware", "status", "reset", "update", "arrival",
                                            "summary"}));
}

TEST_F(JsonOutputTest, ExpectSha256PinsTheFile) {
    sim::attach();
    std::string upper = kDemoFileSha256;
    // The digest is given in capitals, while the tool prints small letters: the comparison must
    // not depend on case. toupper() needs the cast, as a negative char is outside its range.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    auto run = runTool({kDemo, "--expect-sha256", upper});
    EXPECT_EQ(run.code, kExitOk) << run.err;
    EXPECT_EQ(sim::device().erases, 1);

    // Well formed, with 64 hex digits, but not the digest of this file. So it is refused as a bad
    // file and not as a usage error.
    const std::string other(64, 'a');
    run = runTool({kDemo, "--expect-sha256", other});
    EXPECT_EQ(run.code, kExitBadFile);
    EXPECT_EQ(run.err, kDemo + " is not the expected firmware: its SHA-256 is " + kDemoFileSha256 + "\n");
    // Still the one erase of the first run: the digest is compared before the device is touched.
    EXPECT_EQ(sim::device().erases, 1);
    EXPECT_EQ(runTool({"--check", kDemo, "--expect-sha256", other}).code, kExitBadFile);

    // One value is too short, and the other has the right length but a letter that is no hex
    // digit. Both are mistakes in the command line, hence kExitUsage.
    for (const std::string& bad : {std::string("abc"), std::string(64, 'g')}) {
        EXPECT_EQ(runTool({kDemo, "--expect-sha256", bad}).code, kExitUsage) << bad;
    }
    EXPECT_EQ(sim::device().erases, 1);
}

}  // namespace
}  // namespace orvanta::cli
