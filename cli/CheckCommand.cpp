/*
 * Parses a firmware file and reports on it without touching a device. runCheck lends its image and
 * result to readFirmwareFile, which prints errors and settles the exit code; only after kExitOk
 * does runCheck format its summary from the same ReadResult.
 */
#include "CheckCommand.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "ExitCode.h"
#include "firmware/HexFileReader.h"
#include "bootloader/UpdateRange.h"

namespace orvanta::cli {

int readFirmwareFile(const std::string& file, bool verbose, Console& console, FirmwareImage& image,
                     ReadResult& result) {
    // Stays empty unless verbose. The lambda refers to the caller's console, so the sink must not
    // be kept beyond its lifetime.
    DiagnosticSink sink;
    if (verbose) sink = [&console](std::string_view text) { console.out << text << std::flush; };
    result = ParseFirmware(file, image, sink);
    if (!result.ok) {
        console.err << file << ':' << (result.line != 0 ? std::to_string(result.line) + ":" : "") << ' '
                    << result.reason << '\n';
        return kExitBadFile;
    }
    // Printed before the test for data, so a file refused there still shows its warnings. They do
    // not change the exit code.
    for (const auto& warning : result.warnings) console.err << "warning: " << warning << '\n';
    if (!hasDataToSend(result.imageTopAddress)) {
        char limit[16];
        std::snprintf(limit, sizeof limit, "%#" PRIx32, kFirstSentOffset);
        console.err << file << ": nothing to write (no data at or above " << limit << ")\n";
        return kExitBadFile;
    }
    return kExitOk;
}

int runCheck(const std::string& file, bool verbose, Console& console) {
    FirmwareImage image;
    ReadResult result;
    if (const int code = readFirmwareFile(file, verbose, console, image, result); code != kExitOk) {
        return code;
    }
    // Clears what the reading may have left in errno, so that an old error is not given as the
    // reason for a failed write below.
    errno = 0;
    char summary[256];
    std::snprintf(summary, sizeof summary,
                  "%zu records, %zu data bytes from 0x%06" PRIX32 " to 0x%06" PRIX32
                  "; an update sends %" PRIu32 " bytes in %" PRIu32 " blocks of %" PRIu32,
                  result.records, result.dataBytes, result.lowestAddress, result.highestAddress,
                  bytesToSend(result.imageTopAddress), blocksToSend(result.imageTopAddress), kBlockSize);
    console.out << file << ": " << summary;
    if (result.bytesLeftOut > 0) {
        std::snprintf(summary, sizeof summary, "; %zu bytes outside the image left out, from 0x%" PRIX64,
                      result.bytesLeftOut, result.firstLeftOutAddress);
        console.out << summary;
    }
    // The flush pushes buffered text out now, so that a failed write shows in the stream state
    // tested next.
    console.out << '\n' << std::flush;
    if (!console.out) {
        // A summary that did not arrive must not pass for one that did.
        const int error = errno;
        console.err << "orvanta-flash: the summary could not be written"
                    << (error != 0 ? std::string(": ") + std::strerror(error) : std::string()) << '\n';
        return kExitOutputFailed;
    }
    return kExitOk;
}

}  // namespace orvanta::cli
