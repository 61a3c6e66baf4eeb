#pragma once

#include <chrono>
#include <string>

#include "bootloader/AttachedDevices.h"
#include "bootloader/UpdateSequence.h"

namespace orvanta::cli {

// How one device's update ended, for the lines of --all and --watch and for the exit code.
struct DeviceOutcome {
    enum class Kind {
        Done,
        Failed,      // the device failed, or went away, during the update or the reset after it
        Stopped,     // by a signal
        NotUpdated,  // nothing reached the device: no access rights, busy, not a bootloader, gone
    };
    using Clock = std::chrono::system_clock;

    AttachedDevice device;
    Kind kind = Kind::NotUpdated;
    UpdateResult update;
    bool resetSent = false;     // the reset command went out after the update
    bool resetFailed = false;   // the update is done, but the reset command could not be sent
    std::string resetError;     // what hidapi said of that, "" when it said nothing
    std::string whyNotUpdated;  // with NotUpdated: "no access rights", "busy", ...
    long lockHolder = 0;        // with a busy device: the process that holds it, when known
    std::string lockError;      // with a device that could not be locked: why
    Clock::time_point started;  // the time of day, for people and logs
    Clock::time_point finished;
    std::chrono::milliseconds took{0};  // from a steady clock: a clock step never changes it

    bool done() const { return kind == Kind::Done; }
    // What the line after the device's path says: "done", "done, and reset", "failed at writing:
    // ...", "stopped at ...", "not updated: no access rights".
    std::string text() const;
    // "the reset command could not be sent", with hidapi's reason when it gave one.
    std::string resetFailure() const;
};

// The outcome for a device that was never tried, such as one that is not an Orvanta bootloader:
// why is its state, unless `why` says otherwise.
DeviceOutcome notUpdated(const AttachedDevice& device, std::string why = {},
                         DeviceOutcome::Clock::time_point when = DeviceOutcome::Clock::now());

// How an update failed, was stopped or was not made, in one line for a line among several
// devices: "failed at writing: ...; the Orvanta holds an incomplete firmware, run the update again".
std::string summarizeFailure(const UpdateResult& result);

// "no access rights", "busy", "not an Orvanta bootloader", "no longer attached": why nothing
// reached a device.
std::string reasonNotUpdated(DeviceLookup lookup);

}  // namespace orvanta::cli
