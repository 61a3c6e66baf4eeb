/*
 * Runs one device's update, then the reset if it is wanted, and gathers the results in a
 * DeviceOutcome. The device object lives in an inner block, and the verdict and the times are
 * settled after it has gone.
 */
#include "UpdateJob.h"

#include "bootloader/UsbHidDevice.h"

namespace orvanta::cli {

namespace {

DeviceOutcome::Kind kindOf(const UpdateResult& result) {
    switch (result.outcome) {
        case UpdateResult::Outcome::Done:
            return DeviceOutcome::Kind::Done;
        case UpdateResult::Outcome::NoBootloader:
            return DeviceOutcome::Kind::NotUpdated;
        case UpdateResult::Outcome::Cancelled:
            return DeviceOutcome::Kind::Stopped;
        case UpdateResult::Outcome::NothingToWrite:
        case UpdateResult::Outcome::DeviceFailed:
            return DeviceOutcome::Kind::Failed;
    }
    // The switch has no default, so that a compiler can warn of an enumerator left out; a value
    // outside the enumeration counts as a failure.
    return DeviceOutcome::Kind::Failed;
}

}  // namespace

DeviceOutcome UpdateJob::run(const AttachedDevice& device, UpdateObserver& observer,
                             DiagnosticSink sink) const {
    DeviceOutcome outcome;
    outcome.device = device;
    const auto now = [this] { return wallClock ? wallClock() : DeviceOutcome::Clock::now(); };
    outcome.started = now();
    // If the wall clock is set back an hour during the update, `finished` can come before
    // `started`, but `took` stays right.
    const auto began = std::chrono::steady_clock::now();
    {
        UsbHidDevice bootloader(std::move(sink));
        UpdateSettings settings;
        settings.devicePath = device.path;
        settings.pause = pause;
        settings.stop = stop;
        outcome.update = runUpdate(bootloader, file.firmware, observer, settings);
        // The lock details and the last error have to be read inside this block, while the device
        // object still exists.
        outcome.lockHolder = bootloader.lockHolder();
        outcome.lockError = bootloader.lockError();
        if (outcome.update.ok() && resetAfter) {
            outcome.resetSent = bootloader.ResetDevice();
            outcome.resetFailed = !outcome.resetSent;
            if (outcome.resetFailed) outcome.resetError = bootloader.lastError();
        }
    }
    // An update that was written but whose reset failed counts as failed, although kindOf alone
    // would call it done.
    outcome.kind = outcome.resetFailed ? DeviceOutcome::Kind::Failed : kindOf(outcome.update);
    if (outcome.kind == DeviceOutcome::Kind::NotUpdated)
        outcome.whyNotUpdated = reasonNotUpdated(outcome.update.lookup);
    outcome.took =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - began);
    outcome.finished = now();
    return outcome;
}

}  // namespace orvanta::cli
