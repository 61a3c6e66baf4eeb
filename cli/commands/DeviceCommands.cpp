// The commands that work on one bootloader: the update, the status request and the reset.
#include "UpdateJob.h"
#include "bootloader/DeviceLock.h"
#include "bootloader/UsbHidDevice.h"
#include "cli/DeviceMessages.h"
#include "cli/ExitCode.h"
#include "cli/ToolCommand.h"
#include "cli/output/DiagnosticLines.h"
#include "cli/output/ProgressPrinter.h"
#include "cli/output/ShownText.h"
#include "cli/records/JsonRecords.h"
#include "cli/records/UpdateRecords.h"

namespace orvanta::cli {

namespace {

// Opens and locks the chosen bootloader for a command. `why` is empty when it is open.
struct Opening {
    // Success is the default, so an Opening returned as {} means that the device is open.
    int code = kExitOk;
    std::string why;
};

// Looks at the state found earlier, then opens the device with an exclusive claim. Both failures
// are reported here, so a caller only passes on the code and puts the text in its record. The
// device list must not be empty, since front() on an empty vector is undefined.
Opening openForCommand(UsbHidDevice& device, const CommandInputs& in) {
    const AttachedDevice& chosen = in.devices.front();
    if (!chosen.ready()) {
        const DeviceLookup lookup = chosen.state;
        // The device object has not been opened yet, so the lock's holder is asked for by path;
        // after a failed opening below, the object itself supplies the holder and the lock error.
        return {reportLookupFailure(lookup, DeviceLock::holder(chosen.path), {}, in.context),
                std::string(describeLookup(lookup))};
    }
    // The device may have been taken or unplugged since it was found, so a ready state does not
    // spare this check.
    const DeviceLookup lookup = device.openBootloader(Claim::Exclusive, chosen.path);
    if (lookup != DeviceLookup::Ready) {
        return {reportLookupFailure(lookup, device.lockHolder(), device.lockError(), in.context),
                std::string(describeLookup(lookup))};
    }
    device.selectBlockingReads();
    return {};
}

// Says where a signal stopped the command; `why` gets the same, for a record.
int stoppedBefore(const char* what, ToolContext& context, std::string& why) {
    why = std::string("stopped by ") + context.stop.signalName() + ' ' + what;
    context.err << "orvanta-flash: " << why << ".\n";
    return context.stop.exitCode();
}

// Keeps a record of the outcome whether or not an update was tried; a device that is not ready
// gets its outcome without an attempt. The record has to be added before the exit code is asked
// for, because exitCode looks at whether a record went missing.
int runSingleUpdate(const CommandInputs& in) {
    const AttachedDevice& device = in.devices.front();
    UpdateRecords records(in.context, *in.firmware, in.log);
    DeviceOutcome outcome;
    if (device.ready()) {
        ProgressPrinter printer(in.context);
        const UpdateJob job = UpdateJob::of(*in.firmware, in.options.reset, in.context);
        outcome = job.run(device, printer, diagnosticSink(in.options.verbose, in.context));
    } else {
        outcome = notUpdated(device);
    }
    records.add(outcome);
    return records.exitCode(outcome.done() ? kExitOk : reportUpdateFailure(outcome, in.context));
}

// Can end early through `failed` at four points: the opening, a stop before the request, a stop
// during it, and a missing reply. Success needs a reply that was written out and says ready; a
// reply of not ready gives kExitDeviceFailed although the exchange itself worked.
int runStatus(const CommandInputs& in) {
    ToolContext& context = in.context;
    const AttachedDevice& chosen = in.devices.front();
    UsbHidDevice device(diagnosticSink(in.options.verbose, context));
    StatusReply reply;
    // The reply is captured by reference, so a record made before the request carries the default
    // reply and a later one carries what ReadStatusInfo returned.
    const auto failed = [&](int code, const std::string& why) {
        if (context.json) writeRecord(context, statusRecord(&chosen, reply, why));
        return code;
    };
    if (const Opening opened = openForCommand(device, in); opened.code != kExitOk)
        return failed(opened.code, opened.why);
    std::string why;
    // `failed` takes the reason by reference, so it sees the text that stoppedBefore stores
    // whichever argument is evaluated first. Taken by value, it could be copied while still empty.
    if (context.stop.requested())
        return failed(stoppedBefore("before the status request; nothing was sent", context, why), why);
    reply = device.ReadStatusInfo();
    // The stop is looked for before the outcome, so that an interrupted wait counts as a stop and
    // not as a device failure.
    if (context.stop.requested())
        return failed(stoppedBefore("while waiting for the status reply", context, why), why);
    if (reply.outcome != StatusReply::Outcome::Replied) {
        why = describeStatusFailure(reply);
        context.err << "orvanta-flash: " << shown(why) << ".\n";
        return failed(kExitDeviceFailed, why);
    }
    if (context.json) {
        writeRecord(context, statusRecord(&chosen, reply));
    } else {
        context.out << "Status reply: " << statusBytesText(reply)
                    << (reply.ready() ? " (ready)" : " (not ready)") << '\n';
    }
    // A failure to write the reply comes before the device's state: even a ready device then ends
    // with the output's code.
    if (const int code = checkOutput(context.out, "the status reply", context); code != kExitOk) return code;
    return reply.ready() ? kExitOk : kExitDeviceFailed;
}

// Follows the order of runStatus, but looks for a stop only before the command: once it is sent, a
// signal no longer changes the result.
int runReset(const CommandInputs& in) {
    ToolContext& context = in.context;
    const AttachedDevice& chosen = in.devices.front();
    UsbHidDevice device(diagnosticSink(in.options.verbose, context));
    const auto failed = [&](int code, const std::string& why) {
        if (context.json) writeRecord(context, resetRecord(&chosen, false, why));
        return code;
    };
    if (const Opening opened = openForCommand(device, in); opened.code != kExitOk)
        return failed(opened.code, opened.why);
    std::string why;
    if (context.stop.requested())
        return failed(stoppedBefore("before the reset command; nothing was sent", context, why), why);
    if (!device.ResetDevice()) {
        why = "the reset command could not be sent" +
              (device.lastError().empty() ? "" : ": " + device.lastError());
        context.err << "orvanta-flash: " << shown(why) << ".\n";
        return failed(kExitDeviceFailed, why);
    }
    if (context.json) {
        writeRecord(context, resetRecord(&chosen, true));
    } else {
        context.out << "Reset command sent.\n" << std::flush;
    }
    return kExitOk;
}

}  // namespace

const ToolCommand kUpdateCommand{
    .usage = {"FILE", "read FILE and write it to the Orvanta"},
    .alsoUsage = {"FILE --reset", "the same, then start the new firmware"},
    .chosen = nullptr,
    .accepts = {Option::File, Option::Reset, Option::Device, Option::Wait, Option::Log, Option::ExpectSha256},
    .refused = "a firmware FILE goes with --reset, --device and --wait",
    .withoutFile = "a firmware FILE is needed",
    .devices = DeviceNeed::One,
    .run = runSingleUpdate,
};

const ToolCommand kStatusCommand{
    .usage = {"--status", "print the bootloader's status reply"},
    .chosen = [](const ToolOptions& options) { return options.status; },
    .accepts = {Option::Status, Option::Device, Option::Wait},
    .refused = "--status goes alone",
    .devices = DeviceNeed::One,
    .run = runStatus,
    .noDeviceRecord = [](const std::string& why) { return statusRecord(nullptr, StatusReply{}, why); },
};

// Without a FILE: with one, --reset is the update's.
const ToolCommand kResetCommand{
    .usage = {"--reset", "start the firmware"},
    .chosen = [](const ToolOptions& options) { return options.reset && options.file.empty(); },
    .accepts = {Option::Reset, Option::Device, Option::Wait},
    .refused = "--reset goes alone, or with --device and --wait",
    .devices = DeviceNeed::One,
    .run = runReset,
    .noDeviceRecord = [](const std::string& why) { return resetRecord(nullptr, false, why); },
};

}  // namespace orvanta::cli
