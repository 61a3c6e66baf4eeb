#pragma once

#include <optional>
#include <string>

#include "Console.h"

namespace orvanta::cli {

struct DeviceOptions {
    bool verbose = false;
    bool resetAfter = false;               // FILE --reset
    std::optional<int> waitSeconds;        // --wait[=SECONDS]
    std::string deviceId;                  // --device ID: a path or a serial number
};

// orvanta-flash FILE: reads FILE, then updates the device with it.
int runUpdateCommand(const std::string& file, const DeviceOptions& options, Console& console);

// orvanta-flash --status: prints the status reply.
int runStatusCommand(const DeviceOptions& options, Console& console);

// orvanta-flash --reset: sends the reset command, which starts the firmware.
int runResetCommand(const DeviceOptions& options, Console& console);

}  // namespace orvanta::cli
