/*
 * Puts the end of a device's update into words, and builds the outcome of a device that was never
 * tried. DeviceOutcome::text() picks the wording by kind and leaves failed and stopped updates to
 * summarizeFailure(). notUpdated() fills in the update result as well, so that code reading it
 * finds a step and a reason there.
 */
#include "DeviceOutcome.h"

#include "bootloader/DeviceLock.h"

namespace orvanta::cli {

std::string reasonNotUpdated(DeviceLookup lookup) {
    switch (lookup) {
        case DeviceLookup::NoAccess:
            return std::string(describeState(DeviceLookup::NoAccess));
        case DeviceLookup::NotBootloader:
            return std::string(describeState(DeviceLookup::NotBootloader));
        case DeviceLookup::Busy:
            return std::string(describeState(DeviceLookup::Busy));
        case DeviceLookup::NotFound:
            return "no longer attached";
        case DeviceLookup::LockFailed:
            return "it cannot be locked for the update";
        case DeviceLookup::Ready:
            // The device could have been opened, so only a stop before the start explains that
            // nothing was sent.
            break;
    }
    return "stopped before anything was sent";
}

std::string summarizeFailure(const UpdateResult& result) {
    // No step was reached here, so the lookup alone explains the failure.
    if (result.outcome == UpdateResult::Outcome::NoBootloader)
        return std::string(describeLookup(result.lookup));
    std::string text =
        std::string(result.outcome == UpdateResult::Outcome::Cancelled ? "stopped" : "failed") + " at " +
        namesOf(result.step).words + ": " + result.reason();
    // Stopped in the final pause, every block went out; a board gone in it may lack its last blocks.
    if (result.step != UpdateStep::Done || result.outcome != UpdateResult::Outcome::Cancelled) {
        // firmwareErased decides what the user is told: once the erase has happened, the old
        // firmware is gone and only another run helps.
        text += result.firmwareErased ? "; the Orvanta holds an incomplete firmware, run the update again"
                                      : "; its firmware was not changed";
    }
    return text;
}

std::string DeviceOutcome::text() const {
    switch (kind) {
        case Kind::Done:
            return resetSent ? "done, and reset" : "done";
        case Kind::Failed:
            // A failed reset also has the kind Failed, although the update itself went through, so
            // it is tested before the update's result is described.
            if (resetFailed) return "the update is done, but " + resetFailure();
            return summarizeFailure(update);
        case Kind::Stopped:
            return summarizeFailure(update);
        case Kind::NotUpdated:
            return "not updated: " + whyNotUpdated;
    }
    return {};
}

std::string DeviceOutcome::resetFailure() const {
    return "the reset command could not be sent" + (resetError.empty() ? std::string() : ": " + resetError);
}

DeviceOutcome notUpdated(const AttachedDevice& device, std::string why,
                         DeviceOutcome::Clock::time_point when) {
    DeviceOutcome outcome;
    outcome.device = device;
    outcome.kind = DeviceOutcome::Kind::NotUpdated;
    outcome.update.outcome = UpdateResult::Outcome::NoBootloader;
    outcome.update.step = UpdateStep::Open;
    outcome.update.lookup = device.state;
    outcome.update.why = message(lookupText(outcome.update.lookup));
    // The caller's reason wins; without one, the device's state supplies it.
    outcome.whyNotUpdated = why.empty() ? reasonNotUpdated(outcome.update.lookup) : std::move(why);
    // The lock's holder is looked up for a busy device only; 0 stands for none known.
    outcome.lockHolder = device.state == DeviceLookup::Busy ? DeviceLock::holder(device.path) : 0;
    // Nothing ran, so both times are the same and took stays 0.
    outcome.started = outcome.finished = when;
    return outcome;
}

}  // namespace orvanta::cli
