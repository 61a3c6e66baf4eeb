#include <algorithm>
#include <chrono>
#include <csignal>
#include <list>

#include "DeviceTracker.h"
#include "cli/ExitCode.h"
#include "cli/ToolCommand.h"
#include "cli/commands/UpdateJob.h"
#include "cli/commands/UpdateWorkers.h"
#include "cli/output/DiagnosticLines.h"
#include "cli/output/ShownText.h"
#include "cli/records/BoardTally.h"
#include "cli/records/JsonRecords.h"
#include "cli/records/UpdateRecords.h"

namespace orvanta::cli {

namespace {

// New bootloaders are noticed within a quarter of a second.
constexpr std::chrono::milliseconds kWatchPoll{250};
// A board that cannot be opened yet (udev has not given it its access rights, or another
// process holds it) is tried again every second while it stays attached.
constexpr long kPollsBetweenTries = 4;

// One appearance of a board: from its arrival until it is updated, fails, or is unplugged.
struct Arrival {
    enum class Phase {
        Due,       // to be tried at the next chance
        Waiting,   // tried, and not yet to be opened
        Updating,  // a worker has it
        Ended,     // updated or failed: not again until it is plugged in anew
    };
    std::string path;
    std::string serialNumber;
    Phase phase = Phase::Due;
    // As it was last found: Ready until it first has to wait for its access rights or its lock.
    DeviceLookup state = DeviceLookup::Ready;
    long nextTry = 0;       // the poll at which it is tried again
    bool departed = false;  // unplugged while a worker had it
};

// The watch shows no progress of its own: it only sends the diagnostic lines at each step.
class StepFlush : public UpdateObserver {
public:
    explicit StepFlush(ToolContext& context) : context_(context) {}
    void statusChanged(const MessageText&) override { flushDiagnostics(context_); }
    void pausing() override { flushDiagnostics(context_); }

private:
    ToolContext& context_;
};

// Boards are told apart by serial number, or by path where they have none.
std::string boardOf(const std::string& path, const std::string& serialNumber) {
    return serialNumber.empty() ? "path " + path : "serial " + serialNumber;
}

class Watch {
public:
    explicit Watch(const CommandInputs& in)
        : in_(in),
          context_(in.context),
          job_(UpdateJob::of(*in.firmware, in.options.reset, in.context)),
          records_(in.context, *in.firmware, in.log) {}

    int run() {
        context_.err << "Watching for bootloaders; each one is updated as it appears. Ctrl-C ends.\n"
                     << std::flush;
        for (long poll = 0; !context_.stop.requested(); ++poll) {
            settle(workers_.takeFinished());
            follow(listedBootloaders());
            tryDue(poll);
            pauseFor(context_.pause, kWatchPoll, context_.stop.waiting());
        }
        if (const std::size_t running = workers_.running(); running > 0) {
            std::lock_guard guard(context_.lock);
            context_.err << "orvanta-flash: stopping once the " << running
                         << " update(s) in progress have finished; a second signal stops them.\n"
                         << std::flush;
        }
        workers_.waitUntilIdle();
        settle(workers_.takeFinished());
        for (const Arrival& arrival : arrivals_) {
            if (arrival.phase == Arrival::Phase::Due || arrival.phase == Arrival::Phase::Waiting) {
                endUnupdated(arrival, "the watch ended");
            }
        }
        const bool logFailed = records_.logFailed();
        context_.lines() << tally_.text()
                         << (logFailed ? "; no board was begun once a record could not be written to " +
                                             shown(in_.log->path())
                                       : std::string())
                         << '\n'
                         << std::flush;
        if (context_.json) writeRecord(context_, summaryRecord(tally_, logFailed ? kLogCannotBeWritten : ""));
        return exitCode();
    }

private:
    // A second signal stopped the updates; else SIGHUP says that the watch did not end as asked;
    // else the summary's: 0 only when every board's last update was done.
    int exitCode() const {
        const StopRequest& stop = context_.stop;
        if (stop.requests() >= 2 || stop.signal() == SIGHUP) return stop.exitCode();
        if (records_.logFailed()) return kExitOutputFailed;
        return tally_.allDone() ? kExitOk : kExitDeviceFailed;
    }

    void count(const DeviceOutcome& outcome) {
        tally_.add(boardOf(outcome.device.path, outcome.device.serialNumber), outcome);
    }

    void say(const std::string& path, const std::string& what) {
        std::lock_guard guard(context_.lock);
        context_.lines() << shown(path) << ": " << shown(what) << '\n' << std::flush;
    }

    // An appearance that ends before its board was tried, or while it waited (`how`: unplugged,
    // or the watch ended): counted, said and recorded as not updated.
    void endUnupdated(const Arrival& arrival, const std::string& how) {
        const bool waited = arrival.state != DeviceLookup::Ready;
        const std::string why = waited ? std::string(describeState(arrival.state)) : how;
        const DeviceOutcome outcome =
            notUpdated({arrival.path, arrival.serialNumber, {}, arrival.state}, why, context_.now());
        count(outcome);
        say(arrival.path, waited ? outcome.text() + " (" + how + ")" : outcome.text());
        records_.add(outcome);
    }

    Arrival* updating(const std::string& path) {
        const auto found = std::find_if(arrivals_.begin(), arrivals_.end(), [&path](const Arrival& arrival) {
            return arrival.path == path && arrival.phase == Arrival::Phase::Updating;
        });
        return found != arrivals_.end() ? &*found : nullptr;
    }

    void wait(Arrival& arrival, DeviceLookup state, long poll) {
        if (arrival.state != state) say(arrival.path, "waiting: " + std::string(describeState(state)));
        arrival.state = state;
        arrival.phase = Arrival::Phase::Waiting;
        arrival.nextTry = poll + kPollsBetweenTries;
    }

    void retry(Arrival& arrival, DeviceLookup lookup) {
        if (lookup == DeviceLookup::NotFound) {
            arrival.phase = Arrival::Phase::Due;
            return;
        }
        wait(arrival, lookup == DeviceLookup::Busy ? DeviceLookup::Busy : DeviceLookup::NoAccess, lastPoll_);
    }

    // Takes in what the updates that ended came to.
    void settle(std::vector<DeviceOutcome> outcomes) {
        for (const DeviceOutcome& outcome : outcomes) {
            Arrival* arrival = updating(outcome.device.path);
            if (arrival == nullptr) continue;
            const bool otherDevice = outcome.update.lookup == DeviceLookup::NotBootloader;
            if (outcome.kind == DeviceOutcome::Kind::NotUpdated) {
                if (!arrival->departed && !otherDevice) {
                    // Nothing reached it: busy meanwhile, say, or gone for a moment. It is tried again.
                    retry(*arrival, outcome.update.lookup);
                    continue;
                }
                records_.add(outcome);  // its appearance ends with nothing sent
            }
            // The record of an update that reached the board was kept when it ended.
            count(outcome);
            say(arrival->path, otherDevice ? outcome.text() : outcome.text() + " (" + tally_.text() + ")");
            arrival->phase = Arrival::Phase::Ended;
            if (arrival->departed) arrivals_.remove_if([arrival](const Arrival& a) { return &a == arrival; });
        }
    }

    // A board that goes ends its appearance; one that comes begins a new one.
    void follow(const std::vector<ListedDevice>& listed) {
        std::vector<std::string> paths;
        for (const auto& device : listed) paths.push_back(device.path);
        const DeviceTracker::Changes changes = tracker_.update(paths);
        for (const auto& path : changes.departed) {
            for (auto it = arrivals_.begin(); it != arrivals_.end();) {
                if (it->path != path) {
                    ++it;
                    continue;
                }
                if (it->phase == Arrival::Phase::Updating) {
                    it->departed = true;  // its worker says how it ended
                    ++it;
                    continue;
                }
                if (it->phase != Arrival::Phase::Ended) endUnupdated(*it, "unplugged");
                it = arrivals_.erase(it);
            }
        }
        for (const auto& path : changes.arrived) {
            const auto device =
                std::find_if(listed.begin(), listed.end(), [&path](const auto& d) { return d.path == path; });
            Arrival& arrival = arrivals_.emplace_back();
            arrival.path = path;
            arrival.serialNumber = device->serialNumber;
            if (context_.json)
                writeRecord(context_, arrivalRecord(*device, std::chrono::system_clock::now()));
        }
    }

    // Starts the update of each board that is due, unless an earlier update of its device has
    // not been settled yet: that one's worker gives up the lock and handle first, and its line
    // comes first.
    void tryDue(long poll) {
        lastPoll_ = poll;
        for (Arrival& arrival : arrivals_) {
            const bool due = arrival.phase == Arrival::Phase::Due ||
                             (arrival.phase == Arrival::Phase::Waiting && arrival.nextTry <= poll);
            if (!due || updating(arrival.path) != nullptr) continue;
            if (records_.logFailed()) {
                // Its record could be lost too: no new board is begun.
                endNotBegun(arrival, kLogCannotBeWritten);
                continue;
            }
            switch (const auto state = probeDevice(arrival.path)) {
                case DeviceLookup::Ready:
                    start(arrival);
                    break;
                case DeviceLookup::NoAccess:
                case DeviceLookup::Busy:
                case DeviceLookup::NotFound:  // a probe says NoAccess for these
                case DeviceLookup::LockFailed:
                    wait(arrival, state, poll);
                    break;
                case DeviceLookup::NotBootloader:
                    arrival.state = state;
                    endNotBegun(arrival, {});
                    break;
            }
        }
    }

    // An appearance whose board is not to be updated: `why`, or else its state, says why.
    void endNotBegun(Arrival& arrival, const std::string& why) {
        arrival.phase = Arrival::Phase::Ended;
        const DeviceOutcome outcome =
            notUpdated({arrival.path, arrival.serialNumber, {}, arrival.state}, why, context_.now());
        count(outcome);
        say(arrival.path, outcome.text());
        records_.add(outcome);
    }

    void start(Arrival& arrival) {
        arrival.phase = Arrival::Phase::Updating;
        say(arrival.path, "updating");
        const AttachedDevice device{arrival.path, arrival.serialNumber, {}, DeviceLookup::Ready};
        workers_.start([this, device] {
            StepFlush flush(context_);
            DeviceOutcome outcome =
                job_.run(device, flush, deviceDiagnosticSink(in_.options.verbose, context_, device.path));
            // Kept at once, unless nothing reached the board and it is tried again.
            if (outcome.kind != DeviceOutcome::Kind::NotUpdated) records_.add(outcome);
            return outcome;
        });
    }

    const CommandInputs& in_;
    ToolContext& context_;
    const UpdateJob job_;
    DeviceTracker tracker_;
    std::list<Arrival> arrivals_;
    BoardTally tally_;
    UpdateRecords records_;
    long lastPoll_ = 0;
    UpdateWorkers workers_;  // last: its threads end before what they use goes
};

int runWatch(const CommandInputs& in) {
    // The first signal ends the watching and lets the updates in progress finish; the second stops them.
    in.context.stop.letUpdatesFinish();
    return Watch(in).run();
}

}  // namespace

const ToolCommand kWatchCommand{
    .usage = {"FILE --watch", "update each bootloader as it is plugged in"},
    .chosen = [](const ToolOptions& options) { return options.watch; },
    .accepts = {Option::File, Option::Watch, Option::Reset, Option::Log, Option::ExpectSha256},
    .refused = "--all and --watch go with FILE, and --reset only",
    .singledOut = {Option::Wait, "--watch waits by itself; it goes without --wait"},
    .withoutFile = "--all and --watch need a firmware FILE",
    .devices = DeviceNeed::None,
    .run = runWatch,
};

}  // namespace orvanta::cli
