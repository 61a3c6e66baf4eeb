#pragma once

#include <chrono>
#include <functional>

#include "base/StopCondition.h"

namespace orvanta {

// Waits for a while. The bootloader needs pauses after an erase and after a transfer; tests pass
// one that records instead of sleeping. Empty: really sleep.
using Pause = std::function<void(std::chrono::milliseconds)>;

// Waits for `duration`, or less once `stop` holds: a stop request is not kept waiting.
void pauseFor(const Pause& pause, std::chrono::milliseconds duration, StopCondition stop = {});

}  // namespace orvanta
