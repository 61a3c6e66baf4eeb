#pragma once

#include <atomic>

#include "base/StopCondition.h"

namespace orvanta::cli {

// The signals that ask the tool to stop (SIGINT, SIGTERM, SIGHUP), and what each one stops. The
// first one stops a command at its next safe point: between two blocks, in a pause, in a wait
// or in the reading of the file. --watch takes two: the first ends the watching and lets the
// updates in progress finish, the second stops them. One more than the tool takes ends it at once.
class StopRequest {
public:
    // What the signal handler counts; lock-free, so that it may be changed from the handler.
    struct Counters {
        std::atomic<int> signal{0};    // the first signal's number
        std::atomic<int> last{0};      // the latest signal's number
        std::atomic<int> requests{0};  // signals so far
        std::atomic<int> taken{1};     // signals the tool takes before the next one ends it
    };
    static_assert(std::atomic<int>::is_always_lock_free, "changed from a signal handler");

    // Never asked to stop.
    StopRequest() = default;
    explicit StopRequest(Counters& counters) : counters_(&counters) {}

    // Notes a signal, from the signal handler. True when it is the last the tool takes: the
    // handler then gives the signal its default action, so that the next one ends the process.
    static bool record(Counters& counters, int signal) {
        int none = 0;
        counters.signal.compare_exchange_strong(none, signal);
        counters.last.store(signal);
        return counters.requests.fetch_add(1) + 1 >= counters.taken.load();
    }

    bool requested() const { return requests() > 0; }
    int requests() const { return counters_ != nullptr ? counters_->requests.load() : 0; }
    // The first signal's number, 0 if none came.
    int signal() const { return counters_ != nullptr ? counters_->signal.load() : 0; }

    // For --watch, before its updates start: the first signal now ends only the watching.
    void letUpdatesFinish() const {
        if (counters_ != nullptr) counters_->taken.store(2);
    }
    // What stops device work and readings: the last signal the tool takes.
    StopCondition work() const {
        return counters_ != nullptr ? StopCondition(counters_->requests, counters_->taken.load())
                                    : StopCondition();
    }
    // What ends a wait or a watch: the first signal.
    StopCondition waiting() const {
        return counters_ != nullptr ? StopCondition(counters_->requests, 1) : StopCondition();
    }

    // 128 + the number of the signal that stopped the work (the latest), as a shell shows it
    // (130 for Ctrl-C).
    int exitCode() const;
    // The same signal's name: "Ctrl-C (SIGINT)", "SIGTERM", "SIGHUP".
    const char* signalName() const;

private:
    Counters* counters_ = nullptr;
};

}  // namespace orvanta::cli
