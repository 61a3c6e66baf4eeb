#pragma once

#include <string>

#include "Console.h"
#include "firmware/FirmwareImage.h"
#include "firmware/ReadResult.h"

namespace orvanta::cli {

// Reads `file` and tells whether it holds firmware that an update would send. On success the
// image holds the file. Returns kExitOk or kExitBadFile, having printed the error to `err`.
int readFirmwareFile(const std::string& file, bool verbose, Console& console, FirmwareImage& image,
                     ReadResult& result);

// orvanta-flash --check FILE: the reading and a one-line summary.
int runCheck(const std::string& file, bool verbose, Console& console);

}  // namespace orvanta::cli
