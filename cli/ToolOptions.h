#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Console.h"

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

// The options, or the exit code when there is nothing to run: after --help or --version (0),
// or after a usage error (64), having said so.
struct ParsedOptions {
    std::optional<ToolOptions> options;
    int exitCode = 0;
};

// Parses `args` (without the program name) and checks that the options go together.
ParsedOptions parseToolOptions(const std::vector<std::string>& args, Console& console);

}  // namespace orvanta::cli
