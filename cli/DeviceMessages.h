#pragma once

#include <string>
#include <vector>

#include "ToolContext.h"
#include "bootloader/AttachedDevices.h"
#include "bootloader/UpdateSequence.h"
#include "cli/records/DeviceOutcome.h"

namespace orvanta::cli {

// The sentences of the device commands, and the exit codes that go with them.

// Says why no command could go to the bootloader, and returns the exit code. `holder` is the
// process holding a busy device, when known; `lockError` why a device could not be locked.
int reportLookupFailure(DeviceLookup lookup, long holder, const std::string& lockError, ToolContext& context);

// Says why none of `devices` (all attached) is ready, and returns the exit code.
int reportNoReadyBootloader(const std::vector<AttachedDevice>& devices, ToolContext& context);

// Says how a single device's update failed, was stopped or was not made, and returns the exit code.
int reportUpdateFailure(const DeviceOutcome& outcome, ToolContext& context);

// Says that the output could not be written and returns 74, when `out` failed; else 0.
int checkOutput(std::ostream& out, const char* what, ToolContext& context);

}  // namespace orvanta::cli
