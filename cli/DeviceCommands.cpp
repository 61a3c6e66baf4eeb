#include "DeviceCommands.h"

#include <algorithm>
#include <cstdio>

#include "CheckCommand.h"
#include "CommandHelpers.h"
#include "ExitCode.h"
#include "ProgressPrinter.h"
#include "bootloader/AttachedDevices.h"
#include "bootloader/UpdateSequence.h"
#include "bootloader/UsbHidDevice.h"

namespace orvanta::cli {

namespace {

// The bootloader a single command works on: the one --device names, or the first ready one.
// Empty when there is none, having said why; `code` is then the exit code.
std::string chooseDevice(const DeviceOptions& options, Console& console, int& code) {
    const std::vector<AttachedDevice> devices = listAttachedDevices();
    const UsbHidDevice none;
    if (!options.deviceId.empty()) {
        const AttachedDevice* chosen = findDevice(devices, options.deviceId);
        if (chosen == nullptr) {
            console.err << "orvanta-flash: no bootloader matches \"" << options.deviceId
                        << "\" (a path or a serial number, as --list shows them).\n";
            code = kExitNoBootloader;
            return {};
        }
        if (!chosen->ready()) {
            code = lookupFailure(lookupFor(chosen->state), none, console);
            return {};
        }
        return chosen->path;
    }
    const auto ready = std::count_if(devices.begin(), devices.end(), [](const auto& device) { return device.ready(); });
    if (ready == 0) {
        code = noReadyBootloader(devices, console);
        return {};
    }
    const auto first = std::find_if(devices.begin(), devices.end(), [](const auto& device) { return device.ready(); });
    if (ready > 1) {
        console.err << ready << " bootloaders attached; using " << first->path
                    << " (choose one with --device, or use --all)\n";
    }
    return first->path;
}

// Opens and locks the bootloader for a single command; 0 when it is open.
int openForCommand(UsbHidDevice& device, const DeviceOptions& options, Console& console) {
    if (!waitForBootloader(options, console)) return exitCodeForSignal(stopSignal(console));
    int code = kExitOk;
    const std::string path = chooseDevice(options, console, code);
    if (path.empty()) return code;
    const DeviceLookup lookup = device.openBootloader(Claim::Exclusive, path);
    if (lookup != DeviceLookup::Found) return lookupFailure(lookup, device, console);
    device.selectBlockingReads();
    return kExitOk;
}

}  // namespace

int runUpdateCommand(const std::string& file, const DeviceOptions& options, Console& console) {
    FirmwareImage image;
    ReadResult read;
    if (const int code = readFirmwareFile(file, options.verbose, console, image, read); code != kExitOk) return code;

    if (!waitForBootloader(options, console)) return exitCodeForSignal(stopSignal(console));
    int code = kExitOk;
    const std::string path = chooseDevice(options, console, code);
    if (path.empty()) return code;
    UsbHidDevice device(sinkFor(options.verbose, console));
    ProgressPrinter printer(console);
    UpdateSettings settings;
    settings.devicePath = path;
    settings.pause = console.pause;
    settings.stop = console.stopSignal;
    const UpdateResult result = runUpdate(device, image, read.imageTopAddress, printer, settings);
    if (!result.ok()) return updateFailure(result, device, console);

    if (options.resetAfter && !device.ResetDevice()) {
        console.err << "orvanta-flash: the update is done, but the reset command could not be sent. "
                       "Unplug and reconnect the Orvanta to start the new firmware.\n";
        return kExitDeviceFailed;
    }
    return kExitOk;
}

int runStatusCommand(const DeviceOptions& options, Console& console) {
    UsbHidDevice device(sinkFor(options.verbose, console));
    if (const int code = openForCommand(device, options, console); code != kExitOk) return code;
    const StatusReply reply = device.ReadStatusInfo();
    if (reply.outcome != StatusReply::Outcome::Replied) {
        console.err << "orvanta-flash: " << describeStatusFailure(reply) << ".\n";
        return kExitDeviceFailed;
    }
    console.out << "Status reply: " << statusBytesText(reply) << (reply.ready() ? " (ready)" : " (not ready)") << '\n';
    return reply.ready() ? kExitOk : kExitDeviceFailed;
}

int runResetCommand(const DeviceOptions& options, Console& console) {
    UsbHidDevice device(sinkFor(options.verbose, console));
    if (const int code = openForCommand(device, options, console); code != kExitOk) return code;
    if (!device.ResetDevice()) {
        console.err << "orvanta-flash: the reset command could not be sent.\n";
        return kExitDeviceFailed;
    }
    console.out << "Reset command sent.\n";
    return kExitOk;
}

}  // namespace orvanta::cli
