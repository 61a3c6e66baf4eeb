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
};

}  // namespace orvanta::cli
