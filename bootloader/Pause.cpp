#include "Pause.h"

#include <thread>

namespace orvanta {

void pauseFor(const Pause& pause, std::chrono::milliseconds duration) {
    if (pause) {
        pause(duration);
    } else {
        std::this_thread::sleep_for(duration);
    }
}

}  // namespace orvanta
