#pragma once

#include <cstdint>

namespace orvanta {

// Lets block progress through only when its whole percentage changes, and always at the last
// block: a full image is 18 542 blocks, and nobody needs to see each one drawn.
class PercentSteps {
public:
    // True when `sent` of `total` blocks is worth showing.
    bool next(std::uint32_t sent, std::uint32_t total) {
        const int percent = total == 0 ? 100 : static_cast<int>(100ull * sent / total);
        if (percent == shown_ && sent != total) return false;
        shown_ = percent;
        return true;
    }
    int percent() const { return shown_; }
    void restart() { shown_ = -1; }

private:
    int shown_ = -1;
};

}  // namespace orvanta
