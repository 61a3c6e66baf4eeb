#pragma once

#include <vector>

#include "Console.h"
#include "FirmwareFile.h"
#include "JsonRecords.h"
#include "ToolOptions.h"
#include "UpdateLog.h"
#include "bootloader/AttachedDevices.h"

namespace orvanta::cli {

// The devices a command works on, which the tool finds for it before it runs.
enum class DeviceNeed {
    None,      // no device, or it watches for them itself
    One,       // the one --device names, or the first ready one
    Attached,  // every attached device with the bootloader's IDs
};

// What a command gets when it runs.
struct CommandInputs {
    const ToolOptions& options;
    Console& console;
    const FirmwareFile* firmware;  // read, with a command that needs a file
    UpdateLog* log;                // with --log
    // What its DeviceNeed asked for. The one device of DeviceNeed::One may be one that is not
    // ready: the command says why nothing can go to it.
    std::vector<AttachedDevice> devices;
};

// One of the tool's commands: what it needs, and what it does with it. Returns the exit code.
struct Command {
    bool needsFirmware;
    DeviceNeed devices;
    int (*run)(const CommandInputs& inputs);
    // With --json, the object that says why the command found no device to run on; none: no object.
    Json (*noDeviceRecord)(const std::string& why) = nullptr;
};

// The command that `options` ask for.
const Command& commandFor(const ToolOptions& options);

int runCheck(const CommandInputs& inputs);   // --check FILE: the reading and a one-line summary
int runList(const CommandInputs& inputs);    // --list: a line per attached device
int runStatus(const CommandInputs& inputs);  // --status: the status reply
int runReset(const CommandInputs& inputs);   // --reset: the reset command, which starts the firmware
Json statusWithoutDevice(const std::string& why);
Json resetWithoutDevice(const std::string& why);
int runUpdate(const CommandInputs& inputs);     // FILE: the update
int runUpdateAll(const CommandInputs& inputs);  // FILE --all: every ready bootloader at once
int runWatch(const CommandInputs& inputs);      // FILE --watch: each bootloader as it appears

}  // namespace orvanta::cli
