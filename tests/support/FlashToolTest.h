#pragma once

#include <atomic>
#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "cli/FlashTool.h"
#include "tests/support/SimulatorTest.h"

namespace orvanta::test {

// Runs orvanta-flash in the test's process over the simulated bootloader. Pauses are recorded,
// not slept; `stopSignal` and `stopRequests` stand for signals that came.
class FlashToolTest : public SimulatorTest {
protected:
    struct Run {
        int code;
        std::string out;
        std::string err;
    };

    Run runTool(const std::vector<std::string>& args, bool terminal = false) {
        std::ostringstream out, err;
        cli::Console console{out,         err,           terminal, [this](std::chrono::milliseconds d) { pauses.push_back(d); },
                             &stopSignal, &stopRequests, &signalsTaken};
        const int code = cli::runFlashTool(args, console);
        return {code, out.str(), err.str()};
    }

    // As the tool's signal handler does.
    void signal(int number) {
        int none = 0;
        stopSignal.compare_exchange_strong(none, number);
        ++stopRequests;
    }

    std::vector<std::chrono::milliseconds> pauses;
    std::atomic<int> stopSignal{0};
    std::atomic<int> stopRequests{0};
    std::atomic<int> signalsTaken{1};
};

}  // namespace orvanta::test
