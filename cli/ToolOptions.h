#pragma once

#include <optional>
#include <string>

namespace orvanta::cli {

// How long --wait waits when it is given no time, and --count waits without --wait.
inline constexpr int kDefaultWaitSeconds = 30;

// What the command line asks for.
struct ToolOptions {
    std::string file;
    bool check = false;
    bool status = false;
    bool reset = false;
    bool list = false;
    bool all = false;
    bool watch = false;
    bool verbose = false;
    bool json = false;                          // results as JSON Lines on standard output
    std::optional<std::string> device;          // --device ID: a path or a serial number
    std::optional<std::string> log;             // --log LOGFILE: the update log
    std::optional<std::string> expectedSha256;  // --expect-sha256 HEX, in lower case
    std::optional<int> waitSeconds;             // --wait[=SECONDS]
    std::optional<int> count;                   // --count N, with --all
};

// The options that decide what runs and with what; --verbose and --json go with every command.
enum class Option { File, Check, List, All, Watch, Status, Reset, Device, Wait, Count, Log, ExpectSha256 };
inline constexpr int kOptionCount = 12;

// Whether the command line gives `option`.
bool given(const ToolOptions& options, Option option);

}  // namespace orvanta::cli
