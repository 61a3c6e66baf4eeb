/*
 * Waits until enough bootloaders are ready, then picks the one for a single command.
 * waitForBootloaders lists the devices anew at each poll and returns the last list; chooseDevice
 * works on the list it is given and does not look again. Both return an exit code and a reason
 * beside their data.
 */
#include "DeviceChoice.h"

#include <algorithm>
#include <chrono>

#include "DeviceMessages.h"
#include "ExitCode.h"
#include "base/CountText.h"
#include "cli/output/ShownText.h"

namespace orvanta::cli {

namespace {

constexpr std::chrono::milliseconds kWaitPoll{250};

// Without an ID every device matches. A device that reports no serial number can be named only by
// its path.
bool isNamed(const AttachedDevice& device, const std::optional<std::string>& id) {
    return !id || device.path == *id || (!device.serialNumber.empty() && device.serialNumber == *id);
}

}  // namespace

std::size_t countReady(const std::vector<AttachedDevice>& attached, const std::optional<std::string>& id) {
    return static_cast<std::size_t>(
        std::count_if(attached.begin(), attached.end(),
                      [&id](const AttachedDevice& device) { return device.ready() && isNamed(device, id); }));
}

AttachedNow waitForBootloaders(const DeviceWait& wait, ToolContext& context) {
    AttachedNow now{listAttachedDevices(), kExitOk, {}};
    // The list is returned even when no wait was asked for. A wait that runs out also returns
    // kExitOk, so the caller must check for itself how many are ready.
    if (!wait.seconds || countReady(now.devices, wait.id) >= wait.readyWanted) return now;
    context.err << "Waiting for "
                << (wait.readyWanted == 1
                        ? std::string("the bootloader")
                        : countText(wait.readyWanted, "ready bootloader", "ready bootloaders"))
                << " (up to " << *wait.seconds << " s) ...\n"
                << std::flush;
    // A wait of 5 seconds gives 5 * 1000 / 250 = 20 polls.
    const long polls = *wait.seconds * 1000L / kWaitPoll.count();
    for (long poll = 0; poll < polls; ++poll) {
        pauseFor(context.pause, kWaitPoll, context.stop.waiting());
        if (context.stop.requested()) {
            // Kept without prefix and final period because it also goes into a record; the message
            // below adds both. The devices stay those of the last look.
            now.reason = std::string("stopped by ") + context.stop.signalName() +
                         " while waiting; nothing was sent to the Orvanta";
            context.err << "orvanta-flash: " << now.reason << ".\n";
            now.exitCode = context.stop.exitCode();
            return now;
        }
        // The whole list is replaced, so a device unplugged during the wait no longer counts.
        now.devices = listAttachedDevices();
        if (countReady(now.devices, wait.id) >= wait.readyWanted) break;
    }
    return now;
}

DeviceChoice chooseDevice(const std::vector<AttachedDevice>& attached, const std::optional<std::string>& id,
                          ToolContext& context) {
    if (id) {
        const auto matches = findDevices(attached, *id);
        if (matches.empty()) {
            context.err << "orvanta-flash: no bootloader matches \"" << shown(*id)
                        << "\" (a path or a serial number, as --list shows them).\n";
            return {std::nullopt, kExitNoBootloader, "no bootloader matches \"" + *id + "\""};
        }
        // A path or serial number that fits several devices is refused, not settled by taking the
        // first, since the wrong device could be flashed.
        if (matches.size() > 1) {
            const std::string why =
                std::to_string(matches.size()) + " devices have the serial number \"" + *id + "\"";
            context.err << "orvanta-flash: " << std::to_string(matches.size())
                        << " devices have the serial number \"" << shown(*id) << "\":";
            for (const AttachedDevice* device : matches) context.err << "\n  " << shown(device->path);
            context.err << "\n  Choose one by its path with --device. Nothing was sent.\n";
            return {std::nullopt, kExitUsage, why};
        }
        // A named device is returned whatever its state, so kExitOk here does not mean that it is
        // ready.
        return {*matches.front(), kExitOk, {}};
    }
    const std::size_t ready = countReady(attached, std::nullopt);
    if (attached.empty()) {
        return {std::nullopt, reportNoReadyBootloader(attached, context),
                std::string(describeLookup(DeviceLookup::NotFound))};
    }
    // Also a device that is not ready, with kExitOk: the command that gets it must test ready()
    // and report the trouble. The empty list has been dealt with above, so front() is valid.
    if (ready == 0) return {attached.front(), kExitOk, {}};
    // At least one device is ready at this point, so the search cannot reach the end and first can
    // be dereferenced.
    const auto first =
        std::find_if(attached.begin(), attached.end(), [](const auto& device) { return device.ready(); });
    if (ready > 1) {
        context.err << ready << " bootloaders attached; using " << shown(first->path)
                    << " (choose one with --device, or use --all)\n";
    }
    return {*first, kExitOk, {}};
}

}  // namespace orvanta::cli
