/*
 * Turns lookup results, update outcomes and failed output into a message on err and the exit code
 * to return. reportNoReadyBootloader and the NoBootloader case of reportUpdateFailure both end in
 * reportLookupFailure, so its switch is the one place for those endings. checkOutput stands apart
 * and judges a stream after the results were written to it.
 */
#include "DeviceMessages.h"

#include <cerrno>

#include "ExitCode.h"
#include "base/SystemReason.h"
#include "bootloader/DeviceLock.h"
#include "cli/output/ShownText.h"

namespace orvanta::cli {

namespace {

// Indented and with its own line break, as it forms a second line below the message.
const char* const kAccessHelp = "  On Linux, install the udev rule: see \"Access rights\" in the README.\n";

}  // namespace

int reportLookupFailure(DeviceLookup lookup, long holder, const std::string& lockError,
                        ToolContext& context) {
    // Starts a sentence that each case below must finish, line break included.
    context.err << "orvanta-flash: " << describeLookup(lookup);
    switch (lookup) {
        case DeviceLookup::Ready:
            context.err << '\n';
            return kExitOk;
        case DeviceLookup::NotFound:
            context.err << ". Connect the Orvanta in bootloader mode, or use --wait.\n";
            return kExitNoBootloader;
        case DeviceLookup::NoAccess:
            context.err << ".\n" << kAccessHelp;
            return kExitNoBootloader;
        case DeviceLookup::NotBootloader:
            context.err << "; nothing was sent to it.\n";
            return kExitNoBootloader;
        case DeviceLookup::Busy:
            // With holder 4711 this adds " (process 4711)"; 0 means that the holder is not known,
            // and nothing is added.
            if (holder != 0) context.err << " (process " << holder << ")";
            context.err << "\n  Nothing was sent to it. Try again when that update has finished.\n";
            return kExitBusy;
        case DeviceLookup::LockFailed:
            context.err << " (" << shown(lockError) << "); nothing was sent to it.\n";
            return kExitBusy;
    }
    return kExitNoBootloader;
}

int reportNoReadyBootloader(const std::vector<AttachedDevice>& devices, ToolContext& context) {
    // None attached; or the first one's trouble, as a single command would meet it.
    const DeviceLookup lookup = devices.empty() ? DeviceLookup::NotFound : devices.front().state;
    // Asked by path, since no device is open here. The empty list is tested first because front()
    // needs an element.
    const long holder = devices.empty() ? 0 : DeviceLock::holder(devices.front().path);
    // No lock was tried here, so there is no lock error to pass on.
    return reportLookupFailure(lookup, holder, {}, context);
}

int reportUpdateFailure(const DeviceOutcome& outcome, ToolContext& context) {
    using Outcome = UpdateResult::Outcome;
    const UpdateResult& result = outcome.update;
    // Must come before the other tests: the blocks were written and only the restart failed, so
    // the advice below about the firmware would mislead. The exit code still reports a device
    // failure.
    if (outcome.resetFailed) {
        context.err << "orvanta-flash: the update is done, but " << outcome.resetFailure()
                    << ". Unplug and reconnect the Orvanta to start the new firmware.\n";
        return kExitDeviceFailed;
    }
    if (result.outcome == Outcome::NoBootloader) {
        // The lock details come from the outcome, so the device need not be open any more.
        return reportLookupFailure(result.lookup, outcome.lockHolder, outcome.lockError, context);
    }
    // Whether the erase happened decides the advice: before it the old firmware is intact, after
    // it the new one may be partial.
    const char* const advice = result.firmwareErased
                                   ? "The Orvanta holds an incomplete firmware: run the update again.\n"
                                   : "The firmware on the Orvanta was not changed.\n";
    if (result.outcome == Outcome::Cancelled) {
        context.err << "orvanta-flash: stopped by " << context.stop.signalName() << " at "
                    << namesOf(result.step).words << " (" << shown(result.reason()) << "). ";
        // A stop at Done comes after the last block, so neither advice fits.
        if (result.step == UpdateStep::Done) {
            context.err << "Every block was sent; leave the Orvanta connected for a few seconds before "
                           "unplugging it.\n";
        } else {
            context.err << advice;
        }
        return context.stop.exitCode();
    }
    context.err << "orvanta-flash: update failed at " << namesOf(result.step).words << ": "
                << shown(result.reason()) << ". " << advice;
    // Added only without an erase, because the other advice already asks for a new run.
    if (!result.firmwareErased) context.err << "Run the update again once the bootloader is ready.\n";
    return kExitDeviceFailed;
}

int checkOutput(std::ostream& out, const char* what, ToolContext& context) {
    // Without this an unrelated earlier error could be printed as the reason. When errno is still
    // 0 after the flush, the message gives no reason.
    errno = 0;
    // Text may still sit in the buffer, and a full disk or closed pipe may show only when it is
    // pushed out.
    out.flush();
    if (out) return kExitOk;
    // A result that did not arrive must not pass for one that did.
    const int error = errno;
    context.err << "orvanta-flash: " << what << " could not be written"
                << (error != 0 ? ": " + systemReason(error) : std::string()) << '\n';
    return kExitOutputFailed;
}

}  // namespace orvanta::cli
