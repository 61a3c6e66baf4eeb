#pragma once

#include <memory>
#include <optional>
#include <string>

#include "ToolContext.h"
#include "firmware/LoadedFirmware.h"
#include "firmware/ReadResult.h"

namespace orvanta::cli {

// A firmware file that was read and holds data an update sends.
struct FirmwareFile {
    std::string path;
    LoadedFirmware firmware;
    ReadResult read;
    std::string imageSha256;  // of the bytes an update sends, from 0x2800 to the top
};

// The file, or the exit code when it cannot be used, having said why; and why in words, for the
// caller's record.
struct FirmwareReading {
    std::unique_ptr<FirmwareFile> file;
    int exitCode = 0;
    std::string error;       // without a file: why it cannot be used
    std::size_t line = 0;    // the line at fault, 0 for the whole file
    std::string fileSha256;  // of a file read to its end
};

// Reads `path` once; with `verbose` its diagnostic lines go to the context. A bad file is named
// as "FILE:LINE: reason" and its warnings as
// "warning: ..." lines. A stop request ends the reading, also while it waits for a FIFO's
// writer. With `expectedSha256`, a file whose SHA-256 differs is refused.
FirmwareReading readFirmwareFile(const std::string& path, bool verbose,
                                 const std::optional<std::string>& expectedSha256, ToolContext& context);

}  // namespace orvanta::cli
