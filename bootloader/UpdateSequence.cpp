#include "UpdateSequence.h"

#include <cstdio>

#include "UpdateRange.h"
#include "firmware/CountText.h"

namespace orvanta {

namespace {

// How an update ended; `top` gives the number of blocks the image makes.
UpdateResult ended(UpdateResult::Outcome outcome, UpdateStep step, std::string reason, bool erased,
                     std::int32_t top = 0, std::uint32_t blocksSent = 0) {
    UpdateResult result;
    result.outcome = outcome;
    result.step = step;
    result.reason = std::move(reason);
    result.firmwareErased = erased;
    result.blocksSent = blocksSent;
    result.blocks = blocksToSend(top);
    return result;
}

bool stopped(const UpdateSettings& settings) { return settings.stop.requested(); }

UpdateResult stoppedBeforeAnySend(std::int32_t top) {
    return ended(UpdateResult::Outcome::Cancelled, UpdateStep::Start, "stopped before anything was sent", false, top);
}

UpdateResult nothingToWrite() {
    return ended(UpdateResult::Outcome::NothingToWrite, UpdateStep::Start, "the firmware image holds nothing to write",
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
    if (stopped(settings)) return stoppedBeforeAnySend(imageTopAddress);
    const DeviceLookup lookup = device.openBootloader(Claim::Exclusive, settings.devicePath);
    if (lookup != DeviceLookup::Found) {
        auto result = ended(UpdateResult::Outcome::NoBootloader, UpdateStep::Open, std::string(describeLookup(lookup)),
                              false, imageTopAddress);
        result.lookup = lookup;
        return result;
    }
    device.selectBlockingReads();
    return runUpdateSteps(device, image, imageTopAddress, observer, settings);
}

UpdateResult runUpdateSteps(UsbHidDevice& device, const FirmwareImage& image, std::int32_t imageTopAddress,
                            UpdateObserver& observer, const UpdateSettings& settings) {
    using Outcome = UpdateResult::Outcome;
    const std::int32_t top = imageTopAddress;
    if (!hasDataToSend(top)) return nothingToWrite();
    if (stopped(settings)) return stoppedBeforeAnySend(top);

    const StatusReply reply = device.ReadStatusInfo();
    if (stopped(settings)) return ended(Outcome::Cancelled, UpdateStep::Status, "stopped before the erase", false, top);
    if (!reply.ready()) return ended(Outcome::DeviceFailed, UpdateStep::Status, describeStatusFailure(reply), false, top);

    observer.statusChanged(kStatusErasing);
    if (!device.EraseFlash()) {
        return ended(Outcome::DeviceFailed, UpdateStep::Erase, "the erase command could not be sent", false, top);
    }
    pauseFor(settings.pause, settings.pauseAfterErase, settings.stop);
    if (stopped(settings)) return ended(Outcome::Cancelled, UpdateStep::Erase, "stopped after the erase", true, top);

    observer.statusChanged(kStatusWriting);
    const auto transfer = device.DownloadFirmware(
        image, top, [&observer](std::uint32_t sent, std::uint32_t total) { observer.blocksWritten(sent, total); },
        settings.stop);
    if (transfer.outcome == TransferResult::Outcome::Cancelled) {
        return ended(Outcome::Cancelled, UpdateStep::Write,
                       "stopped after " + std::to_string(transfer.blocksSent) + " of " +
                           countText(blocksToSend(top), "block", "blocks"),
                       true, top, transfer.blocksSent);
    }
    if (!transfer.ok()) {
        char reason[80];
        std::snprintf(reason, sizeof reason, "the block at %#x could not be sent", transfer.failedOffset);
        return ended(Outcome::DeviceFailed, UpdateStep::Write, reason, true, top, transfer.blocksSent);
    }
    if (settings.pauseAfterTransfer.count() > 0) {
        pauseFor(settings.pause, settings.pauseAfterTransfer, settings.stop);
        // Every block went out; only the bootloader's own pause was cut short.
        if (stopped(settings)) {
            return ended(Outcome::Cancelled, UpdateStep::Done, "stopped in the pause after the last block", true, top,
                           transfer.blocksSent);
        }
    }

    observer.statusChanged(kStatusDone);
    return ended(Outcome::Done, UpdateStep::Done, {}, true, top, transfer.blocksSent);
}

}  // namespace orvanta
