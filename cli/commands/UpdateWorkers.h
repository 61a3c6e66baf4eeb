#pragma once

#include <condition_variable>
#include <functional>
#include <list>
#include <mutex>
#include <thread>
#include <vector>

#include "cli/records/DeviceOutcome.h"

namespace orvanta::cli {

// Updates that run side by side, one thread each. Whoever started them collects what each one
// ended with, and may wait for them.
class UpdateWorkers {
public:
    using Job = std::function<DeviceOutcome()>;

    UpdateWorkers() = default;
    // Waits for every update still running.
    ~UpdateWorkers();
    UpdateWorkers(const UpdateWorkers&) = delete;
    UpdateWorkers& operator=(const UpdateWorkers&) = delete;

    // Runs `job` on a thread of its own.
    void start(Job job);

    std::size_t running() const;

    // The outcomes of the updates that ended since the last call, in the order they ended. A job
    // has returned, and so given up its device's handle and lock, before its outcome is here.
    std::vector<DeviceOutcome> takeFinished();

    // Waits until no update runs.
    void waitUntilIdle();

private:
    struct Worker {
        bool finished = false;
        std::jthread thread;
    };

    // Joins the threads of the updates that ended; with mutex_ held. Such a thread no longer
    // needs the mutex, so the join cannot wait for this one.
    void joinFinishedLocked();

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::list<Worker> workers_;            // guarded by mutex_, but for the threads themselves
    std::vector<DeviceOutcome> finished_;  // guarded by mutex_
};

}  // namespace orvanta::cli
