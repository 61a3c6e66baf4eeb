#pragma once

#include <chrono>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "cli/FlashTool.h"
#include "tests/support/SimulatorTest.h"

namespace orvanta::test {

// Runs orvanta-flash in the test's process over the simulated bootloader. Pauses are recorded,
// not slept; signal() stands for a signal that came, as the tool's handler records it.
class FlashToolTest : public SimulatorTest {
protected:
    struct Run {
        int code;
        std::string out;
        std::string err;
    };

    Run runTool(const std::vector<std::string>& args, cli::Terminal terminal = {}) {
        std::ostringstream out, err;
        cli::ToolContext context{out, err, terminal,
                                 [this](std::chrono::milliseconds duration) { recordPause(duration); },
                                 cli::StopRequest(stopCounters)};
        context.wallClock = wallClock;
        const int code = cli::runFlashTool(args, context);
        return {code, out.str(), err.str()};
    }

    // On a terminal of a size no narrower than a common one.
    static cli::Terminal terminal(int columns = 80, int rows = 24) { return {true, columns, rows}; }

    void signal(int number) { cli::StopRequest::record(stopCounters, number); }
    void forgetSignals() {
        stopCounters.signal = 0;
        stopCounters.last = 0;
        stopCounters.requests = 0;
        stopCounters.taken = 1;
    }

    // The pauses so far; the update's workers add to them from their own threads.
    std::vector<std::chrono::milliseconds> pauses() {
        std::lock_guard guard(pausesLock_);
        return pauses_;
    }
    void forgetPauses() {
        std::lock_guard guard(pausesLock_);
        pauses_.clear();
    }

    cli::StopRequest::Counters stopCounters;
    // The time of day the tool sees; empty: the system's. Called from the update's workers too.
    cli::WallClock wallClock;
    // Called after each pause is recorded, on the thread that pauses; set before the tool runs.
    std::function<void(std::chrono::milliseconds)> onPause;

private:
    void recordPause(std::chrono::milliseconds duration) {
        {
            std::lock_guard guard(pausesLock_);
            pauses_.push_back(duration);
        }
        if (onPause) onPause(duration);
    }

    std::mutex pausesLock_;
    std::vector<std::chrono::milliseconds> pauses_;
};

}  // namespace orvanta::test
