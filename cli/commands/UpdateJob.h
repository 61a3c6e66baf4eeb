#pragma once

#include "base/DiagnosticSink.h"
#include "base/StopCondition.h"
#include "bootloader/Pause.h"
#include "cli/FirmwareFile.h"
#include "cli/ToolContext.h"
#include "cli/records/DeviceOutcome.h"

namespace orvanta::cli {

// One device's update as the single update, --all and --watch run it: the update, then the
// reset command when it is asked for.
struct UpdateJob {
    const FirmwareFile& file;
    bool resetAfter = false;
    Pause pause = {};
    StopCondition stop = {};
    WallClock wallClock = {};  // empty: the system's

    // The job of a command: the context's pause, stop and clock.
    static UpdateJob of(const FirmwareFile& file, bool resetAfter, const ToolContext& context) {
        return {file, resetAfter, context.pause, context.stop.work(), context.wallClock};
    }

    // Updates `device`. Its handle and its lock are given up before this returns, so that the
    // device may be taken again at once.
    DeviceOutcome run(const AttachedDevice& device, UpdateObserver& observer, DiagnosticSink sink = {}) const;
};

}  // namespace orvanta::cli
