#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include "FirmwareFile.h"
#include "ToolContext.h"
#include "ToolOptions.h"
#include "bootloader/AttachedDevices.h"
#include "cli/records/JsonRecords.h"
#include "cli/records/UpdateLog.h"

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
    ToolContext& context;
    const FirmwareFile* firmware;  // read, with a command that needs a file
    UpdateLog* log;                // with --log
    // What its DeviceNeed asked for. The one device of DeviceNeed::One may be one that is not
    // ready: the command says why nothing can go to it.
    std::vector<AttachedDevice> devices;
};

// The options a command takes.
class OptionSet {
public:
    constexpr OptionSet(std::initializer_list<Option> options) {
        for (const Option option : options) bits_ |= bit(option);
    }
    constexpr bool has(Option option) const { return (bits_ & bit(option)) != 0; }

private:
    static constexpr std::uint32_t bit(Option option) { return std::uint32_t{1} << static_cast<int>(option); }
    std::uint32_t bits_ = 0;
};

// A line of the command list in --help: "orvanta-flash FILE --reset   the same, then ...".
struct Usage {
    const char* synopsis = nullptr;  // nullptr: no line
    const char* text = nullptr;
};

// An option that a command refuses with a sentence of its own rather than its usual one.
struct Refusal {
    Option option = Option::File;
    const char* why = nullptr;  // nullptr: none
};

// One of the tool's commands: what asks for it, what may come with it, what it needs and what it
// does. Each is declared beside its code.
struct ToolCommand {
    Usage usage;
    Usage alsoUsage = {};
    // Whether the command line asks for it; nullptr for the update, which runs when none is asked for.
    bool (*chosen)(const ToolOptions& options);
    OptionSet accepts;    // besides --verbose and --json
    const char* refused;  // why any other option may not come with it
    Refusal singledOut = {};
    // Why it cannot run without a firmware FILE; nullptr: it reads none.
    const char* withoutFile = nullptr;
    DeviceNeed devices;
    int (*run)(const CommandInputs& inputs);  // returns the exit code
    // With --json, the object that says why the command found no device to run on; none: no object.
    Json (*noDeviceRecord)(const std::string& why) = nullptr;

    bool readsFile() const { return withoutFile != nullptr; }
};

extern const ToolCommand kUpdateCommand;     // FILE: the update
extern const ToolCommand kCheckCommand;      // --check FILE: the reading and a one-line summary
extern const ToolCommand kListCommand;       // --list: a line per attached device
extern const ToolCommand kUpdateAllCommand;  // FILE --all: every ready bootloader at once
extern const ToolCommand kWatchCommand;      // FILE --watch: each bootloader as it appears
extern const ToolCommand kStatusCommand;     // --status: the status reply
extern const ToolCommand kResetCommand;      // --reset: the reset command, which starts the firmware

// Every command, in the order --help lists them.
std::span<const ToolCommand* const> toolCommands();

// The command that `options` ask for.
const ToolCommand& commandFor(const ToolOptions& options);

// Why `options` do not go together; empty when they do.
std::string usageProblem(const ToolOptions& options);

}  // namespace orvanta::cli
