#include "Commands.h"

namespace orvanta::cli {

const Command& commandFor(const ToolOptions& options) {
    static constexpr Command kCheck{true, DeviceNeed::None, runCheck};
    static constexpr Command kList{false, DeviceNeed::Attached, runList};
    static constexpr Command kStatus{false, DeviceNeed::One, runStatus, statusWithoutDevice};
    static constexpr Command kReset{false, DeviceNeed::One, runReset, resetWithoutDevice};
    static constexpr Command kUpdate{true, DeviceNeed::One, runUpdate};
    static constexpr Command kUpdateAll{true, DeviceNeed::Attached, runUpdateAll};
    static constexpr Command kWatch{true, DeviceNeed::None, runWatch};
    if (options.check) return kCheck;
    if (options.list) return kList;
    if (options.all) return kUpdateAll;
    if (options.watch) return kWatch;
    if (options.status) return kStatus;
    if (!options.file.empty()) return kUpdate;
    return kReset;
}

}  // namespace orvanta::cli
