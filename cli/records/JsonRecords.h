#pragma once

#include <chrono>
#include <string>

#include <nlohmann/json.hpp>

#include "BoardTally.h"
#include "DeviceOutcome.h"
#include "bootloader/AttachedDevices.h"
#include "bootloader/UsbHidDevice.h"
#include "cli/FirmwareFile.h"
#include "cli/ToolContext.h"

namespace orvanta::cli {

// The objects of --json and of the update log: one per line, each with "schema" and "kind"
// first. Keys keep the order they are written in, for people who read the log.
using Json = nlohmann::ordered_json;

// "kind": "device": one attached device, as --list shows it; with --verbose, its status reply
// (`reply`, the eight bytes) or why there is none (`error`).
Json deviceRecord(const AttachedDevice& device, std::string_view state, const std::string& reply = {},
                  const std::string& error = {});

// "kind": "firmware": what --check found in a file that reads.
Json firmwareRecord(const FirmwareFile& file);
// The same for a file that cannot be used: why, and on which line (null for the whole file).
Json firmwareFailureRecord(const std::string& path, const std::string& error, std::size_t line,
                           const std::string& fileSha256 = {});

// "kind": "status": the status reply of one bootloader; without a reply, why. Without a device
// (none found, no access), `device` is null and `error` says why.
Json statusRecord(const AttachedDevice* device, const StatusReply& reply, const std::string& error = {});

// "kind": "reset": whether the reset command went out; if not, why. `device` as above.
Json resetRecord(const AttachedDevice* device, bool sent, const std::string& error = {});

// "kind": "update": how one device's update ended.
Json updateRecord(const DeviceOutcome& outcome, const FirmwareFile& file);

// "kind": "arrival": --watch saw a board appear.
Json arrivalRecord(const ListedDevice& device, std::chrono::system_clock::time_point when);

// "kind": "summary": what --all or --watch did to the boards it saw, at its end; `reason` why the
// boards not updated were not, when one reason holds for them all.
Json summaryRecord(const BoardTally& tally, const std::string& reason = {});

// Writes `record` as one line to standard output.
void writeRecord(ToolContext& context, const Json& record);

// One line of JSON: invalid UTF-8 (a file name in another encoding) is replaced, never refused.
std::string jsonLine(const Json& record);

// "2026-12-18T21:30:00.123Z"
std::string rfc3339(std::chrono::system_clock::time_point when);

}  // namespace orvanta::cli
