#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bootloader/UpdateSequence.h"
#include "cli/ToolContext.h"

namespace orvanta::cli {

// Shows several updates that run at once. On a terminal with a row for each device and room
// for its longest line: one progress line per device, redrawn in place. Elsewhere (and on a
// terminal too small for that) one line per device and step, prefixed with the device's path.
class DeviceProgressBoard {
public:
    DeviceProgressBoard(ToolContext& context, std::vector<std::string> paths);
    ~DeviceProgressBoard();

    // The observer of the update of device `index`; called from that device's worker.
    UpdateObserver& observer(std::size_t index);

private:
    class DeviceObserver;
    void show(std::size_t index, const std::string& state, bool asLine);

    ToolContext& context_;
    std::vector<std::string> paths_;
    std::vector<std::string> states_;  // guarded by the context's lock
    std::vector<std::unique_ptr<DeviceObserver>> observers_;
    bool inPlace_ = false;
    bool drawn_ = false;
};

}  // namespace orvanta::cli
