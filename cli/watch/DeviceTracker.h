#pragma once

#include <set>
#include <string>
#include <vector>

namespace orvanta::cli {

// Follows what is attached from one look to the next: which devices arrived since, and which
// went away. A device unplugged and plugged in again between two looks is not seen to go.
class DeviceTracker {
public:
    struct Changes {
        std::vector<std::string> arrived;
        std::vector<std::string> departed;
    };

    // `listed`: the paths attached now.
    Changes update(const std::vector<std::string>& listed);

private:
    std::set<std::string> attached_;
};

}  // namespace orvanta::cli
