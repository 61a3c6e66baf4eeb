#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <ostream>

namespace orvanta::cli {

// Where the tool speaks, and what it takes from its surroundings.
struct Console {
    std::ostream& out;  // results, and the diagnostic lines with --verbose
    std::ostream& err;  // messages and progress
    bool errIsTerminal = false;
    // Waits; tests replace it so that they do not sleep. Empty: really sleep.
    std::function<void(std::chrono::milliseconds)> pause = {};
    // Set by Ctrl-C.
    const std::atomic<bool>* interrupted = nullptr;
};

}  // namespace orvanta::cli
