/*
 * Waits for a bootloader and turns lookup and update results into a message on err and an exit
 * code. Both updateFailure and noReadyBootloader pass lookup trouble on to lookupFailure, which
 * holds the endings of those sentences. The wait and the report of a cancelled update read the
 * same stop signal from the console.
 */
#include "CommandHelpers.h"

#include <csignal>

#include "ExitCode.h"

namespace orvanta::cli {

namespace {

// The wait is counted in these steps, four to a second.
constexpr std::chrono::milliseconds kWaitPoll{250};

const char* const kAccessHelp =
    "  On Linux, install the udev rule: see \"Access rights\" in the README.\n";

// The words follow "at" in a failure sentence, as in "update failed at writing". The return after
// the switch covers a value that is none of the enumerators.
const char* stepName(UpdateStep step) {
    switch (step) {
        case UpdateStep::Start:
        case UpdateStep::Open: return "the start";
        case UpdateStep::Status: return "the status request";
        case UpdateStep::Erase: return "the erase";
        case UpdateStep::Write: return "writing";
        case UpdateStep::Done: return "the end";
    }
    return "the start";
}

}  // namespace

// The returned sink refers to the console, which must outlive it. Each text is flushed at once, so
// it is visible before the next step begins.
DiagnosticSink sinkFor(bool verbose, Console& console) {
    if (!verbose) return {};
    return [&console](std::string_view text) { console.out << text << std::flush; };
}

// A console without a signal source counts as never stopped.
int stopSignal(const Console& console) { return console.stopSignal != nullptr ? console.stopSignal->load() : 0; }

const char* signalName(int signal) {
    switch (signal) {
        case SIGINT: return "Ctrl-C (SIGINT)";
        case SIGTERM: return "SIGTERM";
        case SIGHUP: return "SIGHUP";
        default: return "a signal";
    }
}

// With --wait, waits until the bootloader is listed or the time is up. False when a signal
// ended the wait, having said so.
bool waitForBootloader(const DeviceOptions& options, Console& console) {
    // True means only that no signal ended the wait: it is also returned without --wait and when
    // the time runs out. The caller must still look the bootloader up.
    if (!options.waitSeconds || isBootloaderListed()) return true;
    console.err << "Waiting for the bootloader (up to " << *options.waitSeconds << " s) ...\n" << std::flush;
    // 10 seconds give 10 * 1000 / 250 = 40 polls. With 0 seconds there are none, and the look
    // above is the only one.
    const long polls = *options.waitSeconds * 1000L / kWaitPoll.count();
    for (long poll = 0; poll < polls; ++poll) {
        pauseFor(console.pause, kWaitPoll, console.stopSignal);
        // Tested before the list, so a stop wins over a bootloader that appears during the same
        // pause.
        if (const int signal = stopSignal(console); signal != 0) {
            console.err << "orvanta-flash: stopped by " << signalName(signal)
                        << " while waiting; nothing was sent to the Orvanta.\n";
            return false;
        }
        if (isBootloaderListed()) return true;
    }
    return true;
}

int lookupFailure(DeviceLookup lookup, const UsbHidDevice& device, Console& console) {
    // The sentence is left open here; each case adds its own ending and line break.
    console.err << "orvanta-flash: " << describeLookup(lookup);
    switch (lookup) {
        case DeviceLookup::Found:
            console.err << '\n';
            return kExitOk;
        case DeviceLookup::NotFound:
            console.err << ". Connect the Orvanta in bootloader mode, or use --wait.\n";
            return kExitNoBootloader;
        case DeviceLookup::NoAccess:
            console.err << ".\n" << kAccessHelp;
            return kExitNoBootloader;
        case DeviceLookup::NotBootloader:
            console.err << "; nothing was sent to it.\n";
            return kExitNoBootloader;
        case DeviceLookup::Busy:
            // A holder of 0 names no process, so the bracket is left out.
            if (device.lockHolder() != 0) console.err << " (process " << device.lockHolder() << ")";
            console.err << "\n  Nothing was sent to it. Try again when that update has finished.\n";
            return kExitBusy;
        case DeviceLookup::LockFailed:
            console.err << " (" << device.lockError() << "); nothing was sent to it.\n";
            return kExitBusy;
    }
    return kExitNoBootloader;
}

int updateFailure(const UpdateResult& result, const UsbHidDevice& device, Console& console) {
    using Outcome = UpdateResult::Outcome;
    // Comes first because no update took place: the lookup gives the reason, not the step.
    if (result.outcome == Outcome::NoBootloader) return lookupFailure(result.lookup, device, console);
    // Chosen by whether the erase happened, not by the step: until then the old firmware is whole,
    // afterwards only part of the new one may be there.
    const char* const advice = result.firmwareErased
                                   ? "The Orvanta holds an incomplete firmware: run the update again.\n"
                                   : "The firmware on the Orvanta was not changed.\n";
    if (result.outcome == Outcome::Cancelled) {
        const int signal = stopSignal(console);
        console.err << "orvanta-flash: stopped by " << signalName(signal) << " at " << stepName(result.step) << " ("
                    << result.reason << "). ";
        // At Done every block has gone out, so the advice about an incomplete firmware would be
        // wrong.
        if (result.step == UpdateStep::Done) {
            console.err << "Every block was sent; leave the Orvanta connected for a few seconds before unplugging it.\n";
        } else {
            console.err << advice;
        }
        // A cancellation without a recorded signal counts as Ctrl-C, which gives 128 + 2 = 130
        // where SIGINT is 2.
        return exitCodeForSignal(signal != 0 ? signal : SIGINT);
    }
    console.err << "orvanta-flash: update failed at " << stepName(result.step) << ": " << result.reason << ". "
                << advice;
    // After an erase the advice already says to run the update again, so this is added only when
    // nothing was erased.
    if (!result.firmwareErased) console.err << "Run the update again once the bootloader is ready.\n";
    return kExitDeviceFailed;
}

int noReadyBootloader(const std::vector<AttachedDevice>& devices, Console& console) {
    // None attached; or the first one's trouble, as a single command would meet it.
    const UsbHidDevice none;
    // The empty list is tested first, since front() needs an element. The unopened device only
    // fills the parameter from which lookupFailure takes lock details.
    return lookupFailure(devices.empty() ? DeviceLookup::NotFound : lookupFor(devices.front().state), none, console);
}

// Returns the text without a final period or line break and prints nothing, so the caller can
// place it in a line of its own.
std::string summarizeFailure(const UpdateResult& result) {
    if (result.outcome == UpdateResult::Outcome::NoBootloader) return std::string(describeLookup(result.lookup));
    std::string text = std::string(result.outcome == UpdateResult::Outcome::Cancelled ? "stopped" : "failed") + " at " +
                       stepName(result.step) + ": " + result.reason;
    if (result.step != UpdateStep::Done) {
        text += result.firmwareErased ? "; the Orvanta holds an incomplete firmware, run the update again"
                                      : "; its firmware was not changed";
    }
    return text;
}

}  // namespace orvanta::cli
