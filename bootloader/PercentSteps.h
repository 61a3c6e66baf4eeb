#pragma once

#include <chrono>
#include <cstdint>

namespace orvanta {

// Lets block progress through only when its whole percentage changes, and always at the last
// block: a full image is 18 542 blocks, and nobody needs to see each one drawn. With a
// `minimumInterval`, also no more often than that: a window that repaints for each percent of a
// fast transfer spends more on drawing than the transfer costs.
class PercentSteps {
public:
    using Clock = std::chrono::steady_clock;

    explicit PercentSteps(std::chrono::milliseconds minimumInterval = std::chrono::milliseconds(0))
        : minimumInterval_(minimumInterval) {}

    // True when `sent` of `total` blocks is worth showing.
    bool next(std::uint32_t sent, std::uint32_t total) {
        const int percent = total == 0 ? 100 : static_cast<int>(100ull * sent / total);
        if (sent != total) {
            if (percent == shown_) return false;
            if (minimumInterval_.count() > 0 && shown_ >= 0 && Clock::now() - shownAt_ < minimumInterval_)
                return false;
        }
        shown_ = percent;
        if (minimumInterval_.count() > 0) shownAt_ = Clock::now();
        return true;
    }
    int percent() const { return shown_; }
    void restart() { shown_ = -1; }

private:
    std::chrono::milliseconds minimumInterval_;
    int shown_ = -1;
    Clock::time_point shownAt_{};
};

}  // namespace orvanta
