#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <ostream>

#include "bootloader/Pause.h"

namespace orvanta::cli {

// Where the tool speaks, and what it takes from its surroundings.
struct Console {
    std::ostream& out;  // results, and the diagnostic lines with --verbose
    std::ostream& err;  // messages and progress
    bool errIsTerminal = false;
    Pause pause = {};
    // The number of the signal (SIGINT, SIGTERM, SIGHUP) that asked the tool to stop; 0 until then.
    const std::atomic<int>* stopSignal = nullptr;
    // How many such signals came so far.
    const std::atomic<int>* stopRequests = nullptr;
    // How many the tool takes before the next one ends it at once: 1, and 2 for --watch, whose
    // first signal lets the updates in progress finish and whose second stops them.
    std::atomic<int>* signalsTaken = nullptr;
};

}  // namespace orvanta::cli
