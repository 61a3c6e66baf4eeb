/*
 * Builds one JSON object per outcome for standard output, the log or both; a failed append sets a
 * flag that can change the exit code.
 */
#include "UpdateRecords.h"

#include "JsonRecords.h"
#include "cli/ExitCode.h"
#include "cli/output/ShownText.h"

namespace orvanta::cli {

void UpdateRecords::add(const DeviceOutcome& outcome) {
    const Json record = updateRecord(outcome, firmware_);
    if (context_.json) writeRecord(context_, record);
    if (log_ == nullptr) return;
    std::string error;
    if (log_->append(record, error)) return;
    // Set before waiting for the lock, so that other threads can see the failure meanwhile.
    recordMissing_ = true;
    const std::string& serial = outcome.device.serialNumber;
    std::lock_guard guard(context_.lock);
    context_.err << "orvanta-flash: the record of " << shown(outcome.device.path) << " (serial number "
                 << (serial.empty() ? "-" : shown(serial)) << ", " << shown(outcome.text())
                 << ") could not be written to " << shown(log_->path()) << ": " << error << '\n'
                 << std::flush;
}

int UpdateRecords::exitCode(int code) const {
    // With a record missing, 0 becomes kExitOutputFailed, while 130 stays 130.
    if (!recordMissing_ || code == kExitDeviceFailed || code > 128) return code;
    return kExitOutputFailed;
}

}  // namespace orvanta::cli
