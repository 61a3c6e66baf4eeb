/*
 * Builds the JSON objects the tool reports and writes them one to a line. Each builder starts from
 * record(), which sets the schema number and the kind, and then adds its own fields. Some fields
 * are null when there is no value, while others, such as most errors, are left out. writeRecord()
 * turns an object into text and sends it under the context's lock.
 */
#include "JsonRecords.h"

#include <ctime>

#include "bootloader/UpdateRange.h"

namespace orvanta::cli {

namespace {

constexpr int kSchema = 1;

// Readers tell records apart by kind, so each builder passes a different one, except that a
// firmware file that failed to read shares "firmware" with one that was read.
Json record(const char* kind) {
    Json object;
    object["schema"] = kSchema;
    object["kind"] = kind;
    return object;
}

// Keeps the key in the record: an empty text becomes null rather than "".
Json orNull(const std::string& text) { return text.empty() ? Json(nullptr) : Json(text); }

// These names are part of the output format, apart from the wording of DeviceOutcome::text(),
// which can change without touching them.
const char* outcomeName(DeviceOutcome::Kind kind) {
    switch (kind) {
        case DeviceOutcome::Kind::Done:
            return "done";
        case DeviceOutcome::Kind::Failed:
            return "failed";
        case DeviceOutcome::Kind::Stopped:
            return "stopped";
        case DeviceOutcome::Kind::NotUpdated:
            return "not updated";
    }
    return "failed";
}

}  // namespace

// UTC with milliseconds. The whole seconds are split off first, because strftime knows no
// fractions: 1500 ms after the epoch is 1 s and 500 ms, giving 1970-01-01T00:00:01.500Z.
std::string rfc3339(std::chrono::system_clock::time_point when) {
    const auto sinceEpoch = when.time_since_epoch();
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(sinceEpoch);
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch - seconds).count();
    const std::time_t time = seconds.count();
    std::tm utc{};
    // gmtime_r fills the caller's own tm, where gmtime would use one shared by all threads.
    gmtime_r(&time, &utc);
    char text[40];
    const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
    std::snprintf(text + length, sizeof text - length, ".%03dZ", static_cast<int>(millis));
    return text;
}

Json deviceRecord(const AttachedDevice& device, std::string_view state, const std::string& reply,
                  const std::string& error) {
    Json object = record("device");
    object["path"] = device.path;
    object["serial"] = orNull(device.serialNumber);
    // Unlike the serial number, an empty product string stays "".
    object["product"] = device.productString;
    object["state"] = state;
    if (!reply.empty()) object["reply"] = reply;
    if (!error.empty()) object["error"] = error;
    return object;
}

Json firmwareRecord(const FirmwareFile& file) {
    const ReadResult& read = file.read;
    Json object = record("firmware");
    object["file"] = file.path;
    object["records"] = read.records;
    object["data_bytes"] = read.dataBytes;
    object["first_address"] = read.lowestAddress;
    object["last_address"] = read.highestAddress;
    // Derived from the image's top address and not from the number of data bytes, which may differ
    // when the file has gaps.
    object["blocks"] = blocksToSend(read.imageTopAddress);
    object["file_sha256"] = read.fileSha256;
    object["image_sha256"] = file.imageSha256;
    object["warnings"] = read.warningTexts();
    return object;
}

Json firmwareFailureRecord(const std::string& path, const std::string& error, std::size_t line,
                           const std::string& fileSha256) {
    Json object = record("firmware");
    object["file"] = path;
    object["error"] = error;
    object["line"] = line != 0 ? Json(line) : Json(nullptr);
    if (!fileSha256.empty()) object["file_sha256"] = fileSha256;
    return object;
}

namespace {

// Without a device both keys are still there, as null, so the record keeps its shape.
void addDevice(Json& object, const AttachedDevice* device) {
    object["path"] = device != nullptr ? Json(device->path) : Json(nullptr);
    object["serial"] = device != nullptr ? orNull(device->serialNumber) : Json(nullptr);
}

}  // namespace

Json statusRecord(const AttachedDevice* device, const StatusReply& reply, const std::string& error) {
    Json object = record("status");
    addDevice(object, device);
    // Reply bytes are given only when the device did reply; otherwise the key is null.
    object["reply"] =
        reply.outcome == StatusReply::Outcome::Replied ? Json(statusBytesText(reply)) : Json(nullptr);
    object["ready"] = reply.ready();
    if (!error.empty()) object["error"] = error;
    return object;
}

Json resetRecord(const AttachedDevice* device, bool sent, const std::string& error) {
    Json object = record("reset");
    addDevice(object, device);
    object["sent"] = sent;
    if (!error.empty()) object["error"] = error;
    return object;
}

Json updateRecord(const DeviceOutcome& outcome, const FirmwareFile& file) {
    Json object = record("update");
    object["path"] = outcome.device.path;
    object["serial"] = orNull(outcome.device.serialNumber);
    object["file"] = file.path;
    object["file_sha256"] = file.read.fileSha256;
    object["image_sha256"] = file.imageSha256;
    object["blocks_sent"] = outcome.update.blocksSent;
    // The total comes from the file and blocks_sent from the update, so a reader can see how far
    // an update that broke off had come.
    object["blocks"] = blocksToSend(file.read.imageTopAddress);
    object["outcome"] = outcomeName(outcome.kind);
    // A record with the outcome "done" has neither step nor reason.
    if (!outcome.done()) {
        // Tested first: the update itself went through, so its own step and reason would not
        // explain the failure.
        if (outcome.resetFailed) {
            object["step"] = "reset";
            object["reason"] = outcome.resetFailure();
        } else {
            object["step"] = namesOf(outcome.update.step).key;
            // A device that was not updated has its reason in whyNotUpdated, which may be the
            // caller's own words; the others take it from the update.
            object["reason"] = outcome.kind == DeviceOutcome::Kind::NotUpdated ? outcome.whyNotUpdated
                                                                               : outcome.update.reason();
        }
    }
    object["reset"] = outcome.resetSent;
    object["started"] = rfc3339(outcome.started);
    object["finished"] = rfc3339(outcome.finished);
    // Taken from the steady duration, not from finished - started, which a clock step would
    // distort; 1234 ms becomes 1.234.
    object["seconds"] = static_cast<double>(outcome.took.count()) / 1000.0;
    return object;
}

Json arrivalRecord(const ListedDevice& device, std::chrono::system_clock::time_point when) {
    Json object = record("arrival");
    object["path"] = device.path;
    object["serial"] = orNull(device.serialNumber);
    object["time"] = rfc3339(when);
    return object;
}

Json summaryRecord(const BoardTally& tally, const std::string& reason) {
    Json object = record("summary");
    object["done"] = tally.done();
    // Stopped updates are counted here too, as the tally files them under failed.
    object["failed"] = tally.failed();
    object["not_updated"] = tally.notUpdated();
    if (!reason.empty()) object["reason"] = reason;
    return object;
}

std::string jsonLine(const Json& record) {
    // An indent of -1 keeps the object on one line, and line breaks inside strings are escaped, so
    // one line is one record. With replace, bytes that are not UTF-8, as a file name may hold,
    // become U+FFFD; the default handler would throw.
    return record.dump(-1, ' ', false, Json::error_handler_t::replace) + '\n';
}

void writeRecord(ToolContext& context, const Json& record) {
    // The text is made before the lock is taken, so other threads wait only for the write. The
    // flush lets a program reading the pipe see each record at once.
    const std::string line = jsonLine(record);
    std::lock_guard guard(context.lock);
    context.out << line << std::flush;
}

}  // namespace orvanta::cli
