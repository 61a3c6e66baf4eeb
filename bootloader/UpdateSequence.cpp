/*
 * Runs a firmware update as a fixed chain: status request, erase, pause, block transfer, pause.
 * runUpdate opens the device and runClaimedUpdateSteps locks one already open; on success both
 * hand over to runUpdateSteps, where the commands are sent. Each stage either lets the next one
 * begin or ends the run with an UpdateResult naming the outcome, the step and the reason. A stop
 * request is polled between stages and also passed into the pauses and the transfer. Once the
 * erase command has gone out, every result reports the firmware as erased.
 */
#include "UpdateSequence.h"

#include <cstdio>

#include "UpdateRange.h"

namespace orvanta {

namespace {

constexpr MessageText kStoppedBeforeSending = ORVANTA_TEXT("update", "stopped before anything was sent");
constexpr MessageText kStoppedBeforeErase = ORVANTA_TEXT("update", "stopped before the erase");
constexpr MessageText kEraseNotSent = ORVANTA_TEXT("update", "the erase command could not be sent");
constexpr MessageText kEraseNotSentBecause =
    ORVANTA_TEXT("update", "the erase command could not be sent: %1");
constexpr MessageText kStoppedAfterErase = ORVANTA_TEXT("update", "stopped after the erase");
constexpr MessageText kStoppedWriting =
    ORVANTA_COUNTED_TEXT("update", "stopped after %1 of %n blocks", "stopped after %1 of %n block");
constexpr MessageText kBlockNotSent = ORVANTA_TEXT("update", "the block at %1 could not be sent");
constexpr MessageText kBlockNotSentBecause = ORVANTA_TEXT("update", "the block at %1 could not be sent: %2");
constexpr MessageText kStoppedInFinalPause =
    ORVANTA_TEXT("update", "stopped in the pause after the last block");
constexpr MessageText kStatusNotSent = ORVANTA_TEXT("update", "the status request could not be sent");
constexpr MessageText kGoneInFinalPause = ORVANTA_TEXT(
    "update",
    "the bootloader went away in the pause after the last block, so the last blocks may not be written");
constexpr MessageText kStatusNotSentBecause =
    ORVANTA_TEXT("update", "the status request could not be sent: %1");
constexpr MessageText kWentAway = ORVANTA_TEXT("update", "the bootloader went away");
constexpr MessageText kWentAwayBecause = ORVANTA_TEXT("update", "the bootloader went away: %1");
constexpr MessageText kNoAnswer = ORVANTA_TEXT("update", "the bootloader did not answer");
constexpr MessageText kNotReady = ORVANTA_TEXT("update", "the bootloader is not ready (status 0)");

// The lookup field keeps its default of Ready, so the NoBootloader endings set it themselves
// afterwards. blocksSent is passed only by endings from the transfer onwards.
UpdateResult ended(UpdateResult::Outcome outcome, UpdateStep step, Message why, bool erased,
                   std::uint32_t blocksSent = 0) {
    UpdateResult result;
    result.outcome = outcome;
    result.step = step;
    result.why = std::move(why);
    result.firmwareErased = erased;
    result.blocksSent = blocksSent;
    return result;
}

bool stopped(const UpdateSettings& settings) { return settings.stop.requested(); }

// The sentence, with what hidapi said of the failure after it when it said anything.
Message failedBecause(const MessageText& plain, const MessageText& because, std::vector<std::string> args,
                      const std::string& error) {
    if (error.empty()) return message(plain, std::move(args));
    // hidapi's text goes in last, so it fills the placeholder after the caller's own: %1 for the
    // erase, but %2 for a block, whose offset is %1.
    args.push_back(error);
    return message(because, std::move(args));
}

UpdateResult stoppedBeforeAnySend() {
    return ended(UpdateResult::Outcome::Cancelled, UpdateStep::Start, message(kStoppedBeforeSending), false);
}

UpdateResult refusedForNothingToWrite() {
    return ended(UpdateResult::Outcome::NothingToWrite, UpdateStep::Start, nothingToWrite(), false);
}

}  // namespace

Message statusFailure(const StatusReply& reply) {
    switch (reply.outcome) {
        case StatusReply::Outcome::SendFailed:
            return failedBecause(kStatusNotSent, kStatusNotSentBecause, {}, reply.error);
        case StatusReply::Outcome::ReadFailed:
            return failedBecause(kWentAway, kWentAwayBecause, {}, reply.error);
        case StatusReply::Outcome::NoReply:
            return message(kNoAnswer);
        case StatusReply::Outcome::Replied:
            break;
    }
    // A Replied answer that isn't ready() has status 0. One that is ready would get this sentence
    // too, so ask ready() first.
    return message(kNotReady);
}

std::string describeStatusFailure(const StatusReply& reply) { return statusFailure(reply).english(); }

UpdateResult runUpdate(UsbHidDevice& device, const LoadedFirmware& firmware, UpdateObserver& observer,
                       const UpdateSettings& settings) {
    const std::int32_t top = firmware.imageTopAddress;
    if (!hasDataToSend(top)) return refusedForNothingToWrite();
    if (stopped(settings)) return stoppedBeforeAnySend();
    const DeviceLookup lookup = device.openBootloader(Claim::Exclusive, settings.devicePath);
    if (lookup != DeviceLookup::Ready) {
        auto result =
            ended(UpdateResult::Outcome::NoBootloader, UpdateStep::Open, message(lookupText(lookup)), false);
        result.lookup = lookup;
        return result;
    }
    // Only after a successful open: this passes the handle to hidapi without checking it for null.
    device.selectBlockingReads();
    // However the steps end, the device is still open and locked on return; closing it is left to
    // whoever owns it.
    return runUpdateSteps(device, firmware, observer, settings);
}

UpdateResult runClaimedUpdateSteps(UsbHidDevice& device, const LoadedFirmware& firmware,
                                   UpdateObserver& observer, const UpdateSettings& settings) {
    if (const DeviceLookup lookup = device.claim(); lookup != DeviceLookup::Ready) {
        auto result =
            ended(UpdateResult::Outcome::NoBootloader, UpdateStep::Open, message(lookupText(lookup)), false);
        result.lookup = lookup;
        return result;
    }
    UpdateResult result = runUpdateSteps(device, firmware, observer, settings);
    // Given up whatever the outcome, even if this object already held the lock before the call.
    device.release();
    return result;
}

UpdateResult runUpdateSteps(UsbHidDevice& device, const LoadedFirmware& firmware, UpdateObserver& observer,
                            const UpdateSettings& settings) {
    using Outcome = UpdateResult::Outcome;
    const std::int32_t top = firmware.imageTopAddress;
    // Repeated from runUpdate because callers can enter here directly, and an image without data
    // must not get as far as the erase.
    if (!hasDataToSend(top)) return refusedForNothingToWrite();
    if (stopped(settings)) return stoppedBeforeAnySend();

    const StatusReply reply = device.ReadStatusInfo();
    // A stop may arrive during the wait for the reply. This is the last check before the erase,
    // and it comes before the reply is judged, so a stop wins over a failed status.
    if (stopped(settings))
        return ended(Outcome::Cancelled, UpdateStep::Status, message(kStoppedBeforeErase), false);
    if (!reply.ready()) return ended(Outcome::DeviceFailed, UpdateStep::Status, statusFailure(reply), false);

    observer.statusChanged(kStatusErasing);
    // True means only that the command was sent; no reply is read, so the pause below is what
    // gives the erase its time.
    if (!device.EraseFlash()) {
        return ended(Outcome::DeviceFailed, UpdateStep::Erase,
                     failedBecause(kEraseNotSent, kEraseNotSentBecause, {}, device.lastError()), false);
    }
    observer.pausing();
    pauseFor(settings.pause, settings.pauseAfterErase, settings.stop);
    // pauseFor doesn't say whether it ran its full length, so the stop condition is asked again.
    if (stopped(settings))
        return ended(Outcome::Cancelled, UpdateStep::Erase, message(kStoppedAfterErase), true);

    observer.statusChanged(kStatusWriting);
    const auto transfer = device.DownloadFirmware(
        firmware,
        [&observer](std::uint32_t sent, std::uint32_t total) { observer.blocksWritten(sent, total); },
        settings.stop);
    // Must come before the ok() test, which is false for a cancelled transfer too and would report
    // it as a failed block at offset 0.
    if (transfer.outcome == TransferResult::Outcome::Cancelled) {
        return ended(
            Outcome::Cancelled, UpdateStep::Write,
            countedMessage(kStoppedWriting, blocksToSend(top), {std::to_string(transfer.blocksSent)}), true,
            transfer.blocksSent);
    }
    if (!transfer.ok()) {
        char offset[16];
        std::snprintf(offset, sizeof offset, "%#x", transfer.failedOffset);
        return ended(Outcome::DeviceFailed, UpdateStep::Write,
                     failedBecause(kBlockNotSent, kBlockNotSentBecause, {offset}, transfer.error), true,
                     transfer.blocksSent);
    }
    // With a zero pause the check for an attached device is skipped too, and a stop that arrives
    // after the last block no longer counts: the update ends as Done.
    if (settings.pauseAfterTransfer.count() > 0) {
        observer.pausing();
        pauseFor(settings.pause, settings.pauseAfterTransfer, settings.stop);
        // Every block went out; only the bootloader's own pause was cut short.
        if (stopped(settings)) {
            return ended(Outcome::Cancelled, UpdateStep::Done, message(kStoppedInFinalPause), true,
                         transfer.blocksSent);
        }
        // The pause is the bootloader's time to finish its flash: a board gone during it may be
        // missing its last blocks.
        if (!device.stillAttached()) {
            // The step is Done although the outcome isn't: the step tells how far the run got, and
            // only the outcome tells success.
            return ended(Outcome::DeviceFailed, UpdateStep::Done, message(kGoneInFinalPause), true,
                         transfer.blocksSent);
        }
    }

    observer.statusChanged(kStatusDone);
    return ended(Outcome::Done, UpdateStep::Done, {}, true, transfer.blocksSent);
}

}  // namespace orvanta
