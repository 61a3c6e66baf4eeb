/*
 * Writes a line or a JSON record for each attached device and succeeds when at least one of them
 * is ready. A device's state comes from the search that ran before the command; with --verbose
 * each ready device is also opened and asked, and its answer replaces that state. The exit code
 * follows the replaced state, so --verbose can turn a success into kExitNoBootloader.
 */
#include "bootloader/UsbHidDevice.h"
#include "cli/DeviceMessages.h"
#include "cli/ExitCode.h"
#include "cli/ToolCommand.h"
#include "cli/output/ShownText.h"
#include "cli/records/JsonRecords.h"

namespace orvanta::cli {

namespace {

// With --verbose, a ready bootloader is asked for its status: one that is not ready says so
// instead of "ready". The state shown, and the status bytes or why there are none.
struct StatusLook {
    std::string state;
    std::string reply;  // "02 01 00 00 00 00 00 00"
    std::string error;  // without a reply, why
    // Kept apart from the text, since the exit code is decided by this flag and not by the word
    // shown.
    bool ready = false;

    // "status 02 01 ...", or "(the bootloader did not answer)"
    std::string detail() const {
        if (!reply.empty()) return "status " + reply;
        return error.empty() ? std::string() : "(" + error + ")";
    }
};

StatusLook lookAtStatus(const AttachedDevice& device) {
    UsbHidDevice bootloader;
    const DeviceLookup lookup = bootloader.openBootloader(Claim::Exclusive, device.path);
    // Another process can take the device after the search; that is shown as a state with no error
    // text, while other failures to open show "not ready" with the reason in brackets.
    if (lookup == DeviceLookup::Busy) return {std::string(describeState(DeviceLookup::Busy)), {}, {}, false};
    if (lookup != DeviceLookup::Ready) return {"not ready", {}, std::string(describeLookup(lookup)), false};
    bootloader.selectBlockingReads();
    const StatusReply reply = bootloader.ReadStatusInfo();
    const std::string state = reply.ready() ? "ready" : "not ready";
    // An answer of not ready still has its bytes shown; only a missing answer leaves the reply
    // empty and fills the error.
    if (reply.outcome == StatusReply::Outcome::Replied)
        return {state, statusBytesText(reply), {}, reply.ready()};
    return {state, {}, describeStatusFailure(reply), false};
}

int runList(const CommandInputs& in) {
    ToolContext& context = in.context;
    if (in.devices.empty()) {
        context.err << "orvanta-flash: no bootloader found\n";
        return kExitNoBootloader;
    }
    bool anyReady = false;
    for (const auto& device : in.devices) {
        StatusLook look{std::string(describeState(device.state)), {}, {}, device.ready()};
        // Devices found not ready keep their first state and are not opened.
        if (in.options.verbose && device.ready()) look = lookAtStatus(device);
        anyReady = anyReady || look.ready;
        if (context.json) {
            writeRecord(context, deviceRecord(device, look.state, look.reply, look.error));
            continue;
        }
        const std::string detail = look.detail();
        context.out << shown(device.path) << "  "
                    << (device.serialNumber.empty() ? "-" : shown(device.serialNumber)) << "  \""
                    << shown(device.productString) << "\"  " << look.state << (detail.empty() ? "" : "  ")
                    << shown(detail) << '\n';
    }
    if (const int code = checkOutput(context.out, "the list", context); code != kExitOk) return code;
    return anyReady ? kExitOk : kExitNoBootloader;
}

}  // namespace

const ToolCommand kListCommand{
    .usage = {"--list", "list the attached bootloaders"},
    .chosen = [](const ToolOptions& options) { return options.list; },
    .accepts = {Option::List, Option::Wait},
    .refused = "--list goes alone, or with --verbose",
    .devices = DeviceNeed::Attached,
    .run = runList,
};

}  // namespace orvanta::cli
