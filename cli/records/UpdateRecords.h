#pragma once

#include <atomic>

#include "DeviceOutcome.h"
#include "UpdateLog.h"
#include "cli/FirmwareFile.h"
#include "cli/ToolContext.h"

namespace orvanta::cli {

// Keeps the record of each device's update: an "update" object on standard output with --json,
// and a record in the update log with --log. A record that cannot be written is said on standard
// error, with the device's serial number and outcome: a line must know that it is missing.
// Records may be added from several threads at once, each as its device's update ends.
class UpdateRecords {
public:
    UpdateRecords(ToolContext& context, const FirmwareFile& firmware, const UpdateLog* log)
        : context_(context), firmware_(firmware), log_(log) {}

    void add(const DeviceOutcome& outcome);

    // Once a record could not be written to the log: no further board may be begun, for its
    // record could be lost too.
    bool logFailed() const { return recordMissing_.load(); }

    // The exit code for `code`: 74 once a record is missing from the log, unless a device failed
    // or a signal stopped the tool, which say more.
    int exitCode(int code) const;

private:
    ToolContext& context_;
    const FirmwareFile& firmware_;
    const UpdateLog* log_;
    std::atomic<bool> recordMissing_{false};
};

// Why a board was not begun once the log failed.
inline constexpr const char* kLogCannotBeWritten = "the update log cannot be written";

}  // namespace orvanta::cli
