#pragma once

#include <atomic>

namespace orvanta {

// Tells long work (reading a file, an update, a pause) to stop. It watches a count of stop
// requests that another thread or a signal handler raises, and holds from the `threshold`th
// request on: a tool can let its first request stop one thing and its second another. A
// default one never holds.
class StopCondition {
public:
    constexpr StopCondition() = default;
    constexpr explicit StopCondition(const std::atomic<int>& requests, int threshold = 1)
        : requests_(&requests), threshold_(threshold) {}

    bool requested() const { return requests_ != nullptr && requests_->load() >= threshold_; }

private:
    const std::atomic<int>* requests_ = nullptr;
    int threshold_ = 1;
};

}  // namespace orvanta
