#pragma once

#include <cstdint>

#include "bootloader/PercentSteps.h"
#include "bootloader/UpdateSequence.h"
#include "cli/ToolContext.h"

namespace orvanta::cli {

// Shows an update as it goes: a progress bar on a terminal wide enough for one, a plain line per
// step elsewhere. The last status, "Update done ...", goes to standard output.
class ProgressPrinter : public UpdateObserver {
public:
    explicit ProgressPrinter(ToolContext& context);

    void statusChanged(const MessageText& status) override;
    void blocksWritten(std::uint32_t sent, std::uint32_t total) override;
    void pausing() override;

private:
    void endBar();

    ToolContext& context_;
    int barWidth_ = 0;  // 0: no bar, a line per step
    PercentSteps steps_;
    bool barShown_ = false;
};

}  // namespace orvanta::cli
