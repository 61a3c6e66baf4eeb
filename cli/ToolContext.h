#pragma once

#include <chrono>
#include <functional>
#include <mutex>
#include <ostream>

#include "StopRequest.h"
#include "bootloader/Pause.h"

namespace orvanta::cli {

// What the tool knows of the terminal its messages go to.
struct Terminal {
    bool isTerminal = false;
    int columns = 0;  // 0: not known
    int rows = 0;
};

// The time of day that records carry. Tests may step it; no duration is ever taken from it.
using WallClock = std::function<std::chrono::system_clock::time_point()>;

// The whole of what a command works with besides its options: where it speaks (its streams and
// the lock on them), and what it takes from its surroundings (the pause, the stop, the clock).
struct ToolContext {
    std::ostream& out;  // results, and the diagnostic lines with --verbose
    std::ostream& err;  // messages and progress
    Terminal errTerminal = {};
    Pause pause = {};
    StopRequest stop = {};
    // Held by whoever writes while several devices are worked on at once.
    std::mutex lock = {};
    // --json: standard output carries JSON Lines only.
    bool json = false;
    // Empty: the system's clock.
    WallClock wallClock = {};

    std::chrono::system_clock::time_point now() const {
        return wallClock ? wallClock() : std::chrono::system_clock::now();
    }

    // Where the lines of results meant for people go: standard output, or with --json standard
    // error, beside the other messages.
    std::ostream& lines() { return json ? err : out; }
};

}  // namespace orvanta::cli
