#pragma once

#include "Console.h"
#include "DeviceOutcome.h"
#include "FirmwareFile.h"
#include "UpdateLog.h"

namespace orvanta::cli {

// Keeps the record of each device's update: an "update" object on standard output with --json,
// and a record in the update log with --log. A record that cannot be written is said on standard
// error, with the device's serial number and outcome: a line must know that it is missing.
class UpdateRecords {
public:
    UpdateRecords(Console& console, const FirmwareFile& firmware, UpdateLog* log)
        : console_(console), firmware_(firmware), log_(log) {}

    void add(const DeviceOutcome& outcome);

    // The exit code for `code`: 74 once a record is missing from the log, unless a device failed
    // or a signal stopped the tool, which say more.
    int exitCode(int code) const;

private:
    Console& console_;
    const FirmwareFile& firmware_;
    UpdateLog* log_;
    bool recordMissing_ = false;
};

}  // namespace orvanta::cli
