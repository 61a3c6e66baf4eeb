#include "UpdateSequence.h"

#include <cstdio>

#include "firmware/UpdateRange.h"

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

bool cancelled(const UpdateSettings& settings) {
    return settings.cancel != nullptr && settings.cancel->load();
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

std::string describeLookup(DeviceLookup lookup) {
    switch (lookup) {
        case DeviceLookup::Found: return "bootloader found";
        case DeviceLookup::NotFound: return "no bootloader found";
        case DeviceLookup::NoAccess: return "the bootloader cannot be opened: no access rights";
        case DeviceLookup::NotBootloader: return "the device with the bootloader's USB IDs is not an Orvanta bootloader";
    }
    return "no bootloader found";
}

UpdateResult runUpdate(UsbHidDevice& device, const FirmwareImage& image, std::int32_t imageTopAddress,
                       UpdateObserver& observer, const UpdateSettings& settings) {
    using Outcome = UpdateResult::Outcome;
    if (!hasDataToSend(imageTopAddress)) {
        return failure(Outcome::NothingToWrite, UpdateStep::Start, "the firmware image holds nothing to write", false);
    }

    const DeviceLookup lookup = device.openBootloader();
    if (lookup != DeviceLookup::Found) {
        auto result = failure(Outcome::NoBootloader, UpdateStep::Open, describeLookup(lookup), false);
        result.lookup = lookup;
        return result;
    }
    device.selectBlockingReads();

    const StatusReply reply = device.ReadStatusInfo();
    if (cancelled(settings)) return failure(Outcome::Cancelled, UpdateStep::Status, "stopped before the erase", false);
    if (!reply.ready()) return failure(Outcome::DeviceFailed, UpdateStep::Status, describeStatusFailure(reply), false);

    observer.statusChanged(kStatusErasing);
    if (!device.EraseFlash()) {
        return failure(Outcome::DeviceFailed, UpdateStep::Erase, "the erase command could not be sent", false);
    }
    pauseFor(settings.pause, settings.pauseAfterErase);
    if (cancelled(settings)) return failure(Outcome::Cancelled, UpdateStep::Erase, "stopped after the erase", true);

    observer.statusChanged(kStatusWriting);
    const auto transfer = device.DownloadFirmware(
        image, imageTopAddress, [&observer](std::uint32_t sent, std::uint32_t total) { observer.blocksWritten(sent, total); },
        settings.cancel);
    if (transfer.outcome == TransferResult::Outcome::Cancelled) {
        return failure(Outcome::Cancelled, UpdateStep::Write,
                       "stopped after " + std::to_string(transfer.blocksSent) + " blocks", true);
    }
    if (!transfer.ok()) {
        char reason[80];
        std::snprintf(reason, sizeof reason, "the block at %#x could not be sent", transfer.failedOffset);
        return failure(Outcome::DeviceFailed, UpdateStep::Write, reason, true);
    }
    pauseFor(settings.pause, settings.pauseAfterTransfer);

    observer.statusChanged(kStatusDone);
    UpdateResult done;
    done.step = UpdateStep::Done;
    done.firmwareErased = true;
    return done;
}

}  // namespace orvanta
