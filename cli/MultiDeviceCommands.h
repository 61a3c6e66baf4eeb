#pragma once

#include <string>

#include "Console.h"
#include "DeviceCommands.h"

namespace orvanta::cli {

// orvanta-flash --list: one line per attached device with the bootloader's IDs.
int runListCommand(const DeviceOptions& options, Console& console);

// orvanta-flash FILE --all: every ready bootloader at once, one worker each, then a summary.
int runUpdateAllCommand(const std::string& file, const DeviceOptions& options, Console& console);

// orvanta-flash FILE --watch: updates each bootloader as it appears, until a signal ends it.
int runWatchCommand(const std::string& file, const DeviceOptions& options, Console& console);

}  // namespace orvanta::cli
