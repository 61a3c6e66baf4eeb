/*
 * Runs each job on a thread of its own and collects what the jobs return. A thread runs its job
 * without the mutex, then takes it to store the outcome, mark its list entry finished and wake
 * waiters. The entry itself is erased, and its thread joined, by a later start(), takeFinished()
 * or the destructor.
 */
#include "UpdateWorkers.h"

#include <algorithm>
#include <utility>

namespace orvanta::cli {

UpdateWorkers::~UpdateWorkers() {
    waitUntilIdle();
    std::lock_guard guard(mutex_);
    joinFinishedLocked();
}

void UpdateWorkers::joinFinishedLocked() {
    workers_.remove_if([](const Worker& worker) { return worker.finished; });
}

void UpdateWorkers::start(Job job) {
    std::lock_guard guard(mutex_);
    joinFinishedLocked();
    // A list keeps this reference valid for the thread while other entries come and go.
    Worker& worker = workers_.emplace_back();
    // With the mutex held here, the thread cannot mark its entry finished before its handle is
    // stored.
    worker.thread = std::jthread([this, &worker, job = std::move(job)] {
        DeviceOutcome outcome = job();
        std::lock_guard done(mutex_);
        finished_.push_back(std::move(outcome));
        worker.finished = true;
        changed_.notify_all();
    });
}

std::size_t UpdateWorkers::running() const {
    std::lock_guard guard(mutex_);
    return static_cast<std::size_t>(std::count_if(workers_.begin(), workers_.end(),
                                                  [](const Worker& worker) { return !worker.finished; }));
}

std::vector<DeviceOutcome> UpdateWorkers::takeFinished() {
    std::lock_guard guard(mutex_);
    joinFinishedLocked();
    return std::exchange(finished_, {});
}

void UpdateWorkers::waitUntilIdle() {
    std::unique_lock guard(mutex_);
    changed_.wait(guard, [this] {
        return std::all_of(workers_.begin(), workers_.end(),
                           [](const Worker& worker) { return worker.finished; });
    });
}

}  // namespace orvanta::cli
