// The commands that work on one bootloader: the update, the status request and the reset.
#include "Commands.h"
#include "DeviceMessages.h"
#include "DiagnosticLines.h"
#include "ExitCode.h"
#include "JsonRecords.h"
#include "ProgressPrinter.h"
#include "UpdateJob.h"
#include "UpdateRecords.h"
#include "bootloader/DeviceLock.h"
#include "bootloader/UsbHidDevice.h"

namespace orvanta::cli {

namespace {

// Opens and locks the chosen bootloader for a command; 0 when it is open.
int openForCommand(UsbHidDevice& device, const CommandInputs& in) {
    // The list must hold at least one device; the first is the chosen one.
    const AttachedDevice& chosen = in.devices.front();
    // A device listed as not ready is not opened. Its lock holder is looked up by path, because
    // this UsbHidDevice has not tried the lock.
    if (!chosen.ready()) {
        return reportLookupFailure(lookupFor(chosen.state), DeviceLock::holder(chosen.path), {}, in.console);
    }
    // The state in the list may be out of date by now, so the result of opening is tested
    // separately. Another process may have taken the device in between.
    const DeviceLookup lookup = device.openBootloader(Claim::Exclusive, chosen.path);
    if (lookup != DeviceLookup::Found) {
        return reportLookupFailure(lookup, device.lockHolder(), device.lockError(), in.console);
    }
    device.selectBlockingReads();
    return kExitOk;
}

// The argument completes the sentence, as in "before the status request; nothing was sent", and
// must not end in a period.
int stoppedBefore(const char* what, Console& console) {
    console.err << "orvanta-flash: stopped by " << console.stop.signalName() << ' ' << what << ".\n";
    return console.stop.exitCode();
}

}  // namespace

int runUpdate(const CommandInputs& in) {
    const AttachedDevice& device = in.devices.front();
    UpdateRecords records(in.console, *in.firmware, in.log);
    DeviceOutcome outcome;
    // Both branches fill the outcome, so the records get an entry even for a device that was never
    // opened. The printer lives only inside the first branch and is gone before any failure
    // message is printed.
    if (device.ready()) {
        ProgressPrinter printer(in.console);
        const UpdateJob job{*in.firmware, in.options.reset, in.console.pause, in.console.stop.work()};
        outcome = job.run(device, printer, diagnosticSink(in.options.verbose, in.console));
    } else {
        outcome = notUpdated(device);
    }
    records.add(outcome);
    // The failure is reported only when the outcome is not done. Its code then goes through the
    // records, which decide the final exit code.
    return records.exitCode(outcome.done() ? kExitOk : reportUpdateFailure(outcome, in.console));
}

int runStatus(const CommandInputs& in) {
    Console& console = in.console;
    const AttachedDevice& chosen = in.devices.front();
    UsbHidDevice device(diagnosticSink(in.options.verbose, console));
    if (const int code = openForCommand(device, in); code != kExitOk) return code;
    // Catches a signal that came while the device was being opened, before anything is sent.
    if (console.stop.requested())
        return stoppedBefore("before the status request; nothing was sent", console);
    const StatusReply reply = device.ReadStatusInfo();
    // Tested before the outcome, so that a read cut short by a signal is reported as a stop and
    // not as a device failure.
    if (console.stop.requested()) return stoppedBefore("while waiting for the status reply", console);
    if (reply.outcome != StatusReply::Outcome::Replied) {
        const std::string why = describeStatusFailure(reply);
        console.err << "orvanta-flash: " << why << ".\n";
        // With JSON the failure gets a record as well; the message on err appears either way.
        if (console.json) writeRecord(console, statusRecord(chosen, reply, why));
        return kExitDeviceFailed;
    }
    if (console.json) {
        writeRecord(console, statusRecord(chosen, reply));
    } else {
        console.out << "Status reply: " << statusBytesText(reply)
                    << (reply.ready() ? " (ready)" : " (not ready)") << '\n';
    }
    // Comes before the reply is judged: a ready bootloader whose reply could not be written ends
    // with kExitOutputFailed, not kExitOk.
    if (const int code = checkOutput(console.out, "the status reply", console); code != kExitOk) return code;
    // A reply that says not ready is printed like any other, but the command still ends with
    // kExitDeviceFailed.
    return reply.ready() ? kExitOk : kExitDeviceFailed;
}

int runReset(const CommandInputs& in) {
    Console& console = in.console;
    UsbHidDevice device(diagnosticSink(in.options.verbose, console));
    if (const int code = openForCommand(device, in); code != kExitOk) return code;
    // The last point at which a stop can hold the command back.
    if (console.stop.requested()) return stoppedBefore("before the reset command; nothing was sent", console);
    if (!device.ResetDevice()) {
        // Without an error text the sentence ends after "sent", with no colon.
        console.err << "orvanta-flash: the reset command could not be sent"
                    << (device.lastError().empty() ? "" : ": " + device.lastError()) << ".\n";
        return kExitDeviceFailed;
    }
    console.lines() << "Reset command sent.\n" << std::flush;
    return kExitOk;
}

}  // namespace orvanta::cli
