#pragma once

#include <filesystem>

#include "FirmwareImage.h"
#include "ReadResult.h"
#include "base/DiagnosticSink.h"
#include "base/Message.h"
#include "base/StopCondition.h"

namespace orvanta {

// Reads the Intel HEX file at `path` into `image`, as ParseFirmwarePieces reads its input.
// The file is opened once and read in pieces, whatever kind of file it is. Once `stop` holds,
// the reading ends with kReadingStopped, also while it waits for a FIFO's writer or for the next
// bytes (a stop request from a signal interrupts that wait).
ReadResult ParseFirmware(const std::filesystem::path& path, FirmwareImage& image,
                         const DiagnosticSink& sink = {}, StopCondition stop = {});

inline constexpr MessageText kReadingStopped = ORVANTA_TEXT("reader", "the reading was stopped");

}  // namespace orvanta
