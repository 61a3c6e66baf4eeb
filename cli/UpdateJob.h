#pragma once

#include "DeviceOutcome.h"
#include "FirmwareFile.h"
#include "bootloader/Pause.h"
#include "firmware/DiagnosticSink.h"
#include "firmware/StopCondition.h"

namespace orvanta::cli {

// One device's update as the single update, --all and --watch run it: the update, then the
// reset command when it is asked for.
struct UpdateJob {
    const FirmwareFile& file;
    bool resetAfter = false;
    Pause pause = {};
    StopCondition stop = {};

    // Updates `device`. Its handle and its lock are given up before this returns, so that the
    // device may be taken again at once.
    DeviceOutcome run(const AttachedDevice& device, UpdateObserver& observer, DiagnosticSink sink = {}) const;
};

}  // namespace orvanta::cli
