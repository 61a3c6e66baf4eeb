#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "ToolContext.h"
#include "bootloader/AttachedDevices.h"

namespace orvanta::cli {

// What a command waits for before it looks at what is attached.
struct DeviceWait {
    std::optional<int> seconds;     // --wait: how long at most; none: no waiting
    std::size_t readyWanted = 1;    // --count: how many ready bootloaders
    std::optional<std::string> id;  // --device: only the one it names counts
};

// The devices attached with the bootloader's IDs, each with its state, once the wait is over.
struct AttachedNow {
    std::vector<AttachedDevice> devices;
    int exitCode = 0;    // nonzero when a signal ended the wait, having said so
    std::string reason;  // and then why, for a record
};

// Waits, when asked to, until `readyWanted` ready bootloaders are attached or the time is up.
AttachedNow waitForBootloaders(const DeviceWait& wait, ToolContext& context);

// The bootloader a single command works on.
struct DeviceChoice {
    std::optional<AttachedDevice> device;
    int exitCode = 0;    // without a device: the exit code, having said why
    std::string reason;  // and why, for a record
};

// The one that `id` names (a path, or a serial number that no other device has), or else the
// first ready one, of which there may be several: they are named first. Without a ready one,
// the one whose trouble a single command meets: the first attached.
DeviceChoice chooseDevice(const std::vector<AttachedDevice>& attached, const std::optional<std::string>& id,
                          ToolContext& context);

// The ready ones that `id` names, or all ready ones without an ID.
std::size_t countReady(const std::vector<AttachedDevice>& attached, const std::optional<std::string>& id);

}  // namespace orvanta::cli
