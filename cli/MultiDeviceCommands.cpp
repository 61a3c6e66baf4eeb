/*
 * Lists bootloaders, updates all the ready ones together, or updates them as they appear. Both
 * update commands read the firmware once and share it among threads, one for each device, that run
 * updateOneDevice with their own handle and settings. --all joins its threads before it prints any
 * result; --watch lets each thread report for itself, under a mutex, while the main loop goes on
 * polling.
 */
#include "MultiDeviceCommands.h"

#include <algorithm>
#include <list>
#include <mutex>
#include <set>
#include <thread>

#include "CheckCommand.h"
#include "CommandHelpers.h"
#include "DeviceProgressBoard.h"
#include "ExitCode.h"
#include "bootloader/AttachedDevices.h"

namespace orvanta::cli {

namespace {

// New bootloaders are noticed within a second.
constexpr std::chrono::milliseconds kWatchPoll{250};

// With both flags false the device failed. That includes an update that went through but whose
// reset could not be sent.
struct DeviceOutcome {
    bool done = false;
    bool stopped = false;  // by a signal
    std::string text;      // "done", or what failed
};

// One device's whole update, with its own lock, and the reset after it when asked for.
DeviceOutcome updateOneDevice(const std::string& path, const FirmwareImage& image, std::int32_t top,
                              UpdateObserver& observer, const DeviceOptions& options, Console& console,
                              const std::atomic<int>* stop) {
    UsbHidDevice device;
    UpdateSettings settings;
    settings.devicePath = path;
    settings.pause = console.pause;
    settings.stop = stop;
    const UpdateResult result = runUpdate(device, image, top, observer, settings);
    if (!result.ok()) {
        return {false, result.outcome == UpdateResult::Outcome::Cancelled, summarizeFailure(result)};
    }
    // The reset is sent only after a complete update, as it starts the firmware.
    if (options.resetAfter && !device.ResetDevice()) {
        return {false, false, "the update is done, but the reset command could not be sent"};
    }
    return {true, false, options.resetAfter ? "done, and reset" : "done"};
}

// `code` is written only when no device is ready, so the caller sets it beforehand and reads it
// only for an empty result.
std::vector<AttachedDevice> readyDevices(Console& console, int& code) {
    const auto devices = listAttachedDevices();
    std::vector<AttachedDevice> ready;
    std::copy_if(devices.begin(), devices.end(), std::back_inserter(ready), [](const auto& device) { return device.ready(); });
    if (ready.empty()) code = noReadyBootloader(devices, console);
    return ready;
}

// Without a counter the answer is 0 or 1 at most, so the forced stop in runWatchCommand, which
// needs 2, depends on the counter being there.
int stopRequests(const Console& console) {
    if (console.stopRequests != nullptr) return console.stopRequests->load();
    return stopSignal(console) != 0 ? 1 : 0;
}

}  // namespace

int runListCommand(const DeviceOptions& options, Console& console) {
    const auto devices = listAttachedDevices();
    if (devices.empty()) {
        console.err << "orvanta-flash: no bootloader found\n";
        return kExitNoBootloader;
    }
    bool anyReady = false;
    for (const auto& device : devices) {
        console.out << device.path << "  " << (device.serialNumber.empty() ? "-" : device.serialNumber) << "  \""
                    << device.productString << "\"  " << describeState(device.state);
        // Readiness here is the listed state. The status read below with --verbose is printed but
        // does not change the exit code.
        anyReady = anyReady || device.ready();
        if (options.verbose && device.ready()) {
            UsbHidDevice bootloader;
            const DeviceLookup lookup = bootloader.openBootloader(Claim::Exclusive, device.path);
            if (lookup != DeviceLookup::Found) {
                console.out << "  (" << describeLookup(lookup) << ")";
            } else {
                bootloader.selectBlockingReads();
                const StatusReply reply = bootloader.ReadStatusInfo();
                if (reply.outcome == StatusReply::Outcome::Replied) {
                    console.out << "  status " << statusBytesText(reply);
                } else {
                    console.out << "  (" << describeStatusFailure(reply) << ")";
                }
            }
        }
        console.out << '\n';
    }
    console.out << std::flush;
    return anyReady ? kExitOk : kExitNoBootloader;
}

int runUpdateAllCommand(const std::string& file, const DeviceOptions& options, Console& console) {
    FirmwareImage image;
    ReadResult read;
    // Read before the wait, so a bad file is reported at once and not after a device has been
    // plugged in.
    if (const int code = readFirmwareFile(file, options.verbose, console, image, read); code != kExitOk) return code;
    if (!waitForBootloader(options, console)) return exitCodeForSignal(stopSignal(console));
    int code = kExitOk;
    const auto devices = readyDevices(console, code);
    if (devices.empty()) return code;

    std::vector<std::string> paths;
    for (const auto& device : devices) paths.push_back(device.path);
    DeviceProgressBoard board(console, paths);
    // Sized before the threads start: each one writes only its own element, which needs no lock as
    // long as the vector is not resized while they run.
    std::vector<DeviceOutcome> outcomes(devices.size());
    {
        // One worker per device: none waits for another, and one that fails stops no other.
        std::vector<std::jthread> workers;
        for (std::size_t i = 0; i < devices.size(); ++i) {
            // `i` is captured by value, since the loop changes it while the workers run. The
            // jthreads join at the end of the enclosing block, so the results below are complete
            // when read.
            workers.emplace_back([&, i] {
                outcomes[i] = updateOneDevice(paths[i], image, read.imageTopAddress, board.observer(i), options, console,
                                              console.stopSignal);
            });
        }
    }
    bool allDone = true;
    bool stopped = false;
    for (std::size_t i = 0; i < devices.size(); ++i) {
        console.out << paths[i] << ": " << outcomes[i].text << '\n';
        allDone = allDone && outcomes[i].done;
        stopped = stopped || outcomes[i].stopped;
    }
    console.out << std::flush;
    // A stop outranks a failure: with one device done, one failed and one cancelled, the exit code
    // is the signal's.
    if (stopped) return exitCodeForSignal(stopSignal(console));
    return allDone ? kExitOk : kExitDeviceFailed;
}

int runWatchCommand(const std::string& file, const DeviceOptions& options, Console& console) {
    FirmwareImage image;
    ReadResult read;
    if (const int code = readFirmwareFile(file, options.verbose, console, image, read); code != kExitOk) return code;
    // The first signal lets the updates in progress finish; the second stops them.
    if (console.signalsTaken != nullptr) console.signalsTaken->store(2);
    // The workers watch this and not console.stopSignal, so the first signal ends the polling loop
    // without cancelling their updates.
    std::atomic<int> stopWorkers{0};

    // Destroying a Worker joins its thread, which also writes to `finished`. Elements are
    // therefore removed only once `finished` is true.
    struct Worker {
        std::string path;
        std::jthread thread;
        std::atomic<bool> finished{false};
    };
    // A list, because its elements stay where they are: each thread keeps a reference to its own
    // `finished`, which a growing vector would invalidate.
    std::list<Worker> workers;
    std::set<std::string> handled;  // updated, or looked at, since it was plugged in
    std::mutex output;
    // Both counts are changed under `output`. The last line of the command reads them without the
    // lock, which is sound because workers.clear() has joined the threads by then.
    int done = 0;
    int failed = 0;
    auto say = [&](const std::string& path, const std::string& what) {
        std::lock_guard guard(output);
        console.out << path << ": " << what << '\n' << std::flush;
    };

    console.err << "Watching for bootloaders; each one is updated as it appears. Ctrl-C ends.\n" << std::flush;
    UpdateObserver quiet;
    while (stopRequests(console) == 0) {
        const std::vector<std::string> listed = listedBootloaderPaths();
        // A device that went away is updated again when it comes back.
        std::erase_if(handled, [&](const std::string& path) {
            return std::find(listed.begin(), listed.end(), path) == listed.end();
        });
        for (const auto& path : listed) {
            // The path is noted before the probe, so a device that is not ready is reported once
            // and not again at every poll while it stays listed.
            if (!handled.insert(path).second) continue;
            const auto state = probeDevice(path);
            if (state != AttachedDevice::State::Ready) {
                say(path, "skipped: " + std::string(describeState(state)));
                continue;
            }
            say(path, "updating");
            Worker& worker = workers.emplace_back();
            worker.path = path;
            // `path` is copied because the loop's reference points into `listed`, which is gone
            // after this pass, while the update runs on.
            worker.thread = std::jthread([&, path, &finished = worker.finished] {
                const DeviceOutcome outcome =
                    updateOneDevice(path, image, read.imageTopAddress, quiet, options, console, &stopWorkers);
                {
                    // One lock covers the count and the line, so the totals printed include this
                    // device and lines from other threads do not mix in.
                    std::lock_guard guard(output);
                    ++(outcome.done ? done : failed);
                    console.out << path << ": " << outcome.text << " (" << done << " done, " << failed << " failed)\n"
                                << std::flush;
                }
                // Set last, after the lock is released: from here on the main loop may remove this
                // element, and the join then has almost nothing to wait for.
                finished = true;
            });
        }
        workers.remove_if([](const Worker& worker) { return worker.finished.load(); });
        pauseFor(console.pause, kWatchPoll, console.stopSignal);
    }

    const auto running = std::count_if(workers.begin(), workers.end(), [](const Worker& w) { return !w.finished.load(); });
    if (running > 0) {
        std::lock_guard guard(output);
        console.err << "orvanta-flash: stopping once the " << running
                    << " update(s) in progress have finished; a second signal stops them.\n"
                    << std::flush;
    }
    while (std::any_of(workers.begin(), workers.end(), [](const Worker& w) { return !w.finished.load(); })) {
        // The value stored is the signal's number, which is not zero and so reads as a stop in
        // every worker that is still running.
        if (stopRequests(console) >= 2) stopWorkers = stopSignal(console);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    workers.clear();
    console.out << done << " done, " << failed << " failed\n" << std::flush;
    // A signal is the normal end of watching, so it does not set the exit code. An update
    // cancelled by the second signal counts as failed, so it does.
    return failed == 0 ? kExitOk : kExitDeviceFailed;
}

}  // namespace orvanta::cli
