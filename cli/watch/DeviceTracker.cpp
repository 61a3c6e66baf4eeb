/*
 * Compares the paths listed now with those of the previous call, at first none.
 */
#include "DeviceTracker.h"

namespace orvanta::cli {

DeviceTracker::Changes DeviceTracker::update(const std::vector<std::string>& listed) {
    Changes changes;
    const std::set<std::string> now(listed.begin(), listed.end());
    for (const auto& path : attached_) {
        if (now.count(path) == 0) changes.departed.push_back(path);
    }
    // Arrivals keep the order of `listed`; a new path listed twice is reported twice.
    for (const auto& path : listed) {
        if (attached_.count(path) == 0) changes.arrived.push_back(path);
    }
    attached_ = now;
    return changes;
}

}  // namespace orvanta::cli
