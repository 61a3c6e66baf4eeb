/*
 * Prints one line or one JSON record for each bootloader found, and turns their readiness into the
 * exit code. With --verbose, a device listed as ready is opened and asked for its status, and that
 * answer replaces the listed state in both the output and the exit code.
 */
#include "Commands.h"
#include "DeviceMessages.h"
#include "ExitCode.h"
#include "JsonRecords.h"
#include "bootloader/UsbHidDevice.h"

namespace orvanta::cli {

namespace {

// With --verbose, a ready bootloader is asked for its status: one that is not ready says so
// instead of "ready". The state shown, and the status bytes or why there are none.
struct StatusLook {
    std::string state;
    std::string detail;
    bool ready = false;
};

// "(the bootloader did not answer)"
std::string inParentheses(std::string_view text) {
    std::string framed = "(";
    framed.append(text);
    framed += ')';
    return framed;
}

// The listing may be out of date by now: if another program has taken the device since, the
// exclusive open reports Busy, which is shown in the same words the listing uses.
StatusLook lookAtStatus(const AttachedDevice& device) {
    UsbHidDevice bootloader;
    const DeviceLookup lookup = bootloader.openBootloader(Claim::Exclusive, device.path);
    if (lookup == DeviceLookup::Busy)
        return {std::string(describeState(AttachedDevice::State::Busy)), {}, false};
    if (lookup != DeviceLookup::Found) return {"not ready", inParentheses(describeLookup(lookup)), false};
    bootloader.selectBlockingReads();
    const StatusReply reply = bootloader.ReadStatusInfo();
    const std::string state = reply.ready() ? "ready" : "not ready";
    if (reply.outcome == StatusReply::Outcome::Replied)
        return {state, "status " + statusBytesText(reply), reply.ready()};
    return {state, inParentheses(describeStatusFailure(reply)), false};
}

}  // namespace

int runList(const CommandInputs& in) {
    Console& console = in.console;
    if (in.devices.empty()) {
        console.err << "orvanta-flash: no bootloader found\n";
        return kExitNoBootloader;
    }
    bool anyReady = false;
    for (const auto& device : in.devices) {
        std::string state(describeState(device.state));
        std::string detail;
        bool ready = device.ready();
        if (in.options.verbose && device.ready()) {
            const StatusLook look = lookAtStatus(device);
            state = look.state;
            detail = look.detail;
            ready = look.ready;
        }
        // One ready device is enough for kExitOk. With --verbose, a device listed as ready that
        // then does not answer as ready no longer counts.
        anyReady = anyReady || ready;
        if (console.json) {
            writeRecord(console, deviceRecord(device, state));
            continue;
        }
        console.out << device.path << "  " << (device.serialNumber.empty() ? "-" : device.serialNumber)
                    << "  \"" << device.productString << "\"  " << state << (detail.empty() ? "" : "  ")
                    << detail << '\n';
    }
    // Checked before readiness, so a list that could not be written gives the output's code even
    // when a device is ready.
    if (const int code = checkOutput(console.out, "the list", console); code != kExitOk) return code;
    return anyReady ? kExitOk : kExitNoBootloader;
}

}  // namespace orvanta::cli
