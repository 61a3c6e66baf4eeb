#pragma once

#include <map>
#include <string>

#include "DeviceOutcome.h"

namespace orvanta::cli {

// What happened to the boards a command saw, for its summary and its exit code. Each board counts
// once, by the last update that reached it: one replugged and updated again is one board, and
// one that failed and then was done is done. A board that nothing ever reached counts as not
// updated; a device of another kind counts for nothing.
class BoardTally {
public:
    // `board` tells boards apart: a serial number, or a path.
    void add(const std::string& board, const DeviceOutcome& outcome);

    int done() const { return count(DeviceOutcome::Kind::Done); }
    // Failed or stopped.
    int failed() const { return count(DeviceOutcome::Kind::Failed); }
    int notUpdated() const { return count(DeviceOutcome::Kind::NotUpdated); }
    bool allDone() const { return done() == static_cast<int>(boards_.size()); }

    // "2 done, 1 failed, 0 not updated"
    std::string text() const;

private:
    int count(DeviceOutcome::Kind kind) const;

    std::map<std::string, DeviceOutcome::Kind> boards_;
};

}  // namespace orvanta::cli
