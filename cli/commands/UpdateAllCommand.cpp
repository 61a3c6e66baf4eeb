/*
 * Updates the ready devices at the same time, with one worker each. Devices that are not ready get
 * their outcomes first, the workers' outcomes follow, and they meet in a map keyed by path. From
 * it come a line per device in the attached order, the JSON summary and the exit code. Nothing is
 * sent when fewer devices are ready than --count asks for.
 */
#include <map>

#include "UpdateJob.h"
#include "UpdateWorkers.h"
#include "base/CountText.h"
#include "cli/DeviceChoice.h"
#include "cli/DeviceMessages.h"
#include "cli/ExitCode.h"
#include "cli/ToolCommand.h"
#include "cli/output/DeviceProgressBoard.h"
#include "cli/output/DiagnosticLines.h"
#include "cli/output/ShownText.h"
#include "cli/records/BoardTally.h"
#include "cli/records/JsonRecords.h"
#include "cli/records/UpdateRecords.h"

namespace orvanta::cli {

namespace {

// Fewer ready bootloaders than --count asks for: nothing is sent, and what is attached is named.
int tooFewReady(const std::vector<AttachedDevice>& devices, std::size_t ready, std::size_t wanted,
                ToolContext& context) {
    // The verb follows the ready count and the noun the wanted one: 2 ready with a count of 3
    // takes "are", and 1 ready takes "is".
    const std::string why = std::to_string(ready) + " of the " +
                            countText(wanted, "bootloader", "bootloaders") + " that --count asks for " +
                            (ready == 1 ? "is" : "are") + " ready; nothing was sent";
    context.err << "orvanta-flash: " << why << ".\n";
    if (devices.empty()) context.err << "  No device with the bootloader's USB IDs is attached.\n";
    BoardTally tally;
    for (const auto& device : devices) {
        context.err << "  " << shown(device.path) << "  "
                    << (device.serialNumber.empty() ? "-" : shown(device.serialNumber)) << "  "
                    << describeState(device.state) << '\n';
        // Ready devices are tallied as not updated too, since nothing was sent to them.
        tally.add(device.path, notUpdated(device));
    }
    if (context.json) writeRecord(context, summaryRecord(tally, why));
    return kExitNoBootloader;
}

BoardTally tallyOf(const std::vector<DeviceOutcome>& outcomes) {
    BoardTally tally;
    for (const auto& outcome : outcomes) tally.add(outcome.device.path, outcome);
    return tally;
}

// 0 when every Orvanta bootloader among them is done; a device of another kind counts for nothing.
int exitCodeFor(const std::vector<DeviceOutcome>& outcomes, ToolContext& context) {
    // The flags are gathered over every outcome first, so the order of the devices does not
    // matter: a stop outranks a failure, a failure outranks a device not updated, and that
    // outranks a busy one. One failed and one busy device give kExitDeviceFailed. The flag
    // `notUpdated` hides the function of that name in here.
    bool failed = false, stopped = false, busy = false, notUpdated = false;
    for (const auto& outcome : outcomes) {
        switch (outcome.kind) {
            case DeviceOutcome::Kind::Done:
                break;
            case DeviceOutcome::Kind::Failed:
                failed = true;
                break;
            case DeviceOutcome::Kind::Stopped:
                stopped = true;
                break;
            case DeviceOutcome::Kind::NotUpdated:
                if (outcome.update.lookup == DeviceLookup::NotBootloader) break;
                (outcome.update.lookup == DeviceLookup::Busy ? busy : notUpdated) = true;
                break;
        }
    }
    if (stopped) return context.stop.exitCode();
    if (failed) return kExitDeviceFailed;
    if (notUpdated) return kExitNoBootloader;
    return busy ? kExitBusy : kExitOk;
}

int runUpdateAll(const CommandInputs& in) {
    ToolContext& context = in.context;
    const std::vector<AttachedDevice>& attached = in.devices;
    std::vector<std::string> readyPaths;
    for (const auto& device : attached) {
        if (device.ready()) readyPaths.push_back(device.path);
    }
    // The count is a minimum: when more devices are ready, all of them are updated.
    if (in.options.count && readyPaths.size() < static_cast<std::size_t>(*in.options.count)) {
        return tooFewReady(attached, readyPaths.size(), static_cast<std::size_t>(*in.options.count), context);
    }
    if (attached.empty()) return reportNoReadyBootloader(attached, context);

    // Each record is kept as soon as its device's update ends: a kill or a power cut later loses
    // none of the boards already done. Those nothing can reach end now.
    UpdateRecords records(context, *in.firmware, in.log);
    std::map<std::string, DeviceOutcome> outcomes;
    for (const auto& device : attached) {
        if (device.ready()) continue;
        records.add(outcomes.emplace(device.path, notUpdated(device, {}, context.now())).first->second);
    }
    {
        // The workers use the board and the job by reference, so both are declared before them and
        // outlive them. The block also ends the board before the result lines are written.
        DeviceProgressBoard board(context, readyPaths);
        const UpdateJob job = UpdateJob::of(*in.firmware, in.options.reset, context);
        // One worker per device: none waits for another, and one that fails stops no other.
        UpdateWorkers workers;
        // The index moves only for ready devices, which keeps it in step with readyPaths: if the
        // second of three is not ready, the third gets observer 1.
        std::size_t index = 0;
        for (const auto& device : attached) {
            if (!device.ready()) continue;
            UpdateObserver& observer = board.observer(index++);
            workers.start([&job, &observer, &context, &in, &records, device] {
                DeviceOutcome outcome =
                    job.run(device, observer, deviceDiagnosticSink(in.options.verbose, context, device.path));
                records.add(outcome);
                return outcome;
            });
        }
        // Outcomes are collected only once no worker runs; taken earlier, a device still being
        // updated would be missing from the map and at() below would throw.
        workers.waitUntilIdle();
        for (auto& outcome : workers.takeFinished())
            outcomes.emplace(outcome.device.path, std::move(outcome));
    }

    // Every device attached gets its line, in hidapi's order.
    std::vector<DeviceOutcome> all;
    for (const auto& device : attached) {
        all.push_back(outcomes.at(device.path));
        context.lines() << shown(device.path) << ": " << shown(all.back().text()) << '\n' << std::flush;
    }
    if (context.json) writeRecord(context, summaryRecord(tallyOf(all)));
    // With nothing ready, the exit code comes from the report on the devices found. exitCodeFor
    // would give kExitOk if they were all of another kind, since those set no flag.
    if (readyPaths.empty()) return records.exitCode(reportNoReadyBootloader(attached, context));
    return records.exitCode(exitCodeFor(all, context));
}

}  // namespace

const ToolCommand kUpdateAllCommand{
    .usage = {"FILE --all", "update every ready bootloader at once"},
    .chosen = [](const ToolOptions& options) { return options.all; },
    .accepts = {Option::File, Option::All, Option::Reset, Option::Wait, Option::Count, Option::Log,
                Option::ExpectSha256},
    .refused = "--all and --watch go with FILE, and --reset only",
    .singledOut = {Option::Watch, "--all and --watch go apart"},
    .withoutFile = "--all and --watch need a firmware FILE",
    .devices = DeviceNeed::Attached,
    .run = runUpdateAll,
};

}  // namespace orvanta::cli
