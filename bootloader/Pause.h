#pragma once

#include <chrono>
#include <functional>

namespace orvanta {

// Waits for a while. The bootloader needs pauses after an erase and after a transfer; tests pass
// one that records instead of sleeping. Empty: really sleep.
using Pause = std::function<void(std::chrono::milliseconds)>;

void pauseFor(const Pause& pause, std::chrono::milliseconds duration);

}  // namespace orvanta
