#pragma once

#include <memory>
#include <string>

#include "Console.h"
#include "firmware/FirmwareImage.h"
#include "firmware/ReadResult.h"

namespace orvanta::cli {

// A firmware file that was read and holds data an update sends.
struct FirmwareFile {
    std::string path;
    FirmwareImage image;
    ReadResult read;
};

// The file, or the exit code when it cannot be used, having said why.
struct FirmwareReading {
    std::unique_ptr<FirmwareFile> file;
    int exitCode = 0;
};

// Reads `path` once; with `verbose` its diagnostic lines go to the console. A bad file is named
// as "FILE:LINE: reason" and its warnings as "warning: ..." lines. A stop request ends the
// reading, also while it waits for a FIFO's writer.
FirmwareReading readFirmwareFile(const std::string& path, bool verbose, Console& console);

}  // namespace orvanta::cli
