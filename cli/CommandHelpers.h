#pragma once

#include <string>
#include <vector>

#include "Console.h"
#include "DeviceCommands.h"
#include "bootloader/AttachedDevices.h"
#include "bootloader/UpdateSequence.h"
#include "bootloader/UsbHidDevice.h"

namespace orvanta::cli {

// What the device commands share: their messages, their exit codes and the wait.

// The diagnostic lines on standard output with --verbose, none without.
DiagnosticSink sinkFor(bool verbose, Console& console);

// The number of the signal that asked the tool to stop, 0 if none did.
int stopSignal(const Console& console);
const char* signalName(int signal);

// With --wait, waits until the bootloader is listed or the time is up. False when a signal
// ended the wait, having said so.
bool waitForBootloader(const DeviceOptions& options, Console& console);

// Says why no command could go to the bootloader, and returns the exit code.
int lookupFailure(DeviceLookup lookup, const UsbHidDevice& device, Console& console);

// Says why none of `devices` (all attached) is ready, and returns the exit code.
int noReadyBootloader(const std::vector<AttachedDevice>& devices, Console& console);

// Says how an update failed or was stopped, and returns the exit code.
int updateFailure(const UpdateResult& result, const UsbHidDevice& device, Console& console);

// The same in one line, for a summary of several devices: "failed at writing: ...".
std::string summarizeFailure(const UpdateResult& result);

}  // namespace orvanta::cli
