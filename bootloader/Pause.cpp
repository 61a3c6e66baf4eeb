/*
 * Waits in short slices, so that a stop request cuts a long pause short.
 */
#include "Pause.h"

#include <algorithm>
#include <thread>

namespace orvanta {

void pauseFor(const Pause& pause, std::chrono::milliseconds duration, StopCondition stop) {
    // The caller's pause gets the whole duration at once and isn't told of stop.
    if (pause) return pause(duration);
    constexpr std::chrono::milliseconds kSlice{20};
    const auto end = std::chrono::steady_clock::now() + duration;
    for (auto now = std::chrono::steady_clock::now(); now < end; now = std::chrono::steady_clock::now()) {
        if (stop.requested()) return;
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(kSlice, end - now));
    }
}

}  // namespace orvanta
