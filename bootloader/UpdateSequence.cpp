#include "UpdateSequence.h"

#include <cstdio>

#include "UpdateRange.h"

namespace orvanta {

namespace {

UpdateResult failure(UpdateResult::Outcome outcome, UpdateStep step, std::string reason, bool erased) {
    UpdateResult result;
    result.outcome = outcome;
    result.step = step;
    result.reason = std::move(reason);
    result.firmwareErased = erased;
    return result;
}

bool stopped(const UpdateSettings& settings) { return settings.stop != nullptr && settings.stop->load() != 0; }

UpdateResult nothingToWrite() {
    return failure(UpdateResult::Outcome::NothingToWrite, UpdateStep::Start, "the firmware image holds nothing to write",
                   false);
}

}  // namespace

std::string describeStatusFailure(const StatusReply& reply) {
    switch (reply.outcome) {
        case StatusReply::Outcome::SendFailed: return "the status request could not be sent";
        case StatusReply::Outcome::ReadFailed: return "the bootloader went away";
        case StatusReply::Outcome::NoReply: return "the bootloader did not answer";
        case StatusReply::Outcome::Replied: break;
    }
    return "the bootloader is not ready (status 0)";
}

UpdateResult runUpdate(UsbHidDevice& device, const FirmwareImage& image, std::int32_t imageTopAddress,
                       UpdateObserver& observer, const UpdateSettings& settings) {
    if (!hasDataToSend(imageTopAddress)) return nothingToWrite();
    const DeviceLookup lookup = device.openBootloader(Claim::Exclusive, settings.devicePath);
    if (lookup != DeviceLookup::Found) {
        auto result = failure(UpdateResult::Outcome::NoBootloader, UpdateStep::Open, std::string(describeLookup(lookup)),
                              false);
        result.lookup = lookup;
        return result;
    }
    device.selectBlockingReads();
    return runUpdateSteps(device, image, imageTopAddress, observer, settings);
}

UpdateResult runUpdateSteps(UsbHidDevice& device, const FirmwareImage& image, std::int32_t imageTopAddress,
                            UpdateObserver& observer, const UpdateSettings& settings) {
    using Outcome = UpdateResult::Outcome;
    if (!hasDataToSend(imageTopAddress)) return nothingToWrite();

    const StatusReply reply = device.ReadStatusInfo();
    if (stopped(settings)) return failure(Outcome::Cancelled, UpdateStep::Status, "stopped before the erase", false);
    if (!reply.ready()) return failure(Outcome::DeviceFailed, UpdateStep::Status, describeStatusFailure(reply), false);

    observer.statusChanged(kStatusErasing);
    if (!device.EraseFlash()) {
        return failure(Outcome::DeviceFailed, UpdateStep::Erase, "the erase command could not be sent", false);
    }
    pauseFor(settings.pause, settings.pauseAfterErase, settings.stop);
    if (stopped(settings)) return failure(Outcome::Cancelled, UpdateStep::Erase, "stopped after the erase", true);

    observer.statusChanged(kStatusWriting);
    const auto transfer = device.DownloadFirmware(
        image, imageTopAddress, [&observer](std::uint32_t sent, std::uint32_t total) { observer.blocksWritten(sent, total); },
        settings.stop);
    if (transfer.outcome == TransferResult::Outcome::Cancelled) {
        return failure(Outcome::Cancelled, UpdateStep::Write,
                       "stopped after " + std::to_string(transfer.blocksSent) + " of " +
                           std::to_string(blocksToSend(imageTopAddress)) + " blocks",
                       true);
    }
    if (!transfer.ok()) {
        char reason[80];
        std::snprintf(reason, sizeof reason, "the block at %#x could not be sent", transfer.failedOffset);
        return failure(Outcome::DeviceFailed, UpdateStep::Write, reason, true);
    }
    if (settings.pauseAfterTransfer.count() > 0) {
        pauseFor(settings.pause, settings.pauseAfterTransfer, settings.stop);
        // Every block went out; only the bootloader's own pause was cut short.
        if (stopped(settings)) {
            return failure(Outcome::Cancelled, UpdateStep::Done, "stopped in the pause after the last block", true);
        }
    }

    observer.statusChanged(kStatusDone);
    UpdateResult done;
    done.step = UpdateStep::Done;
    done.firmwareErased = true;
    return done;
}

}  // namespace orvanta
