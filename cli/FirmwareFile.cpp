/*
 * Reads a firmware file and lets it through only after a fixed order of tests: stopped, readable,
 * something to send, expected hash. Each refusal prints its message and returns without a file
 * through refuse. On success the caller receives the FirmwareFile with its image, the reading and
 * a hash of the bytes to send.
 */
#include "FirmwareFile.h"

#include <cinttypes>
#include <cstdio>

#include "ExitCode.h"
#include "bootloader/UpdateRange.h"
#include "cli/output/DiagnosticLines.h"
#include "cli/output/ShownText.h"
#include "firmware/HexFileInput.h"
#include "firmware/Sha256.h"

namespace orvanta::cli {

FirmwareReading readFirmwareFile(const std::string& path, bool verbose,
                                 const std::optional<std::string>& expectedSha256, ToolContext& context) {
    auto file = std::make_unique<FirmwareFile>();
    file->path = path;
    file->read =
        ParseFirmware(path, file->firmware.image, diagnosticSink(verbose, context), context.stop.work());
    file->firmware.imageTopAddress = file->read.imageTopAddress;
    const ReadResult& result = file->read;
    // Carries the file's hash along, so that a refusal can still name what was read. It refers to
    // the result inside the file object, so it must be called before that object is moved away.
    auto refuse = [&](const std::string& error, std::size_t line, int code) {
        return FirmwareReading{nullptr, code, error, line, result.fileSha256};
    };
    // Tested before the result, or a reading cut short by a signal could be reported as a bad
    // file.
    if (context.stop.requested()) {
        context.err << "orvanta-flash: stopped by " << context.stop.signalName() << " while reading "
                    << shown(path) << "; nothing was sent to the Orvanta.\n";
        return refuse(message(kReadingStopped).english(), 0, context.stop.exitCode());
    }
    if (!result.ok) {
        context.err << shown(path) << ':' << (result.line != 0 ? std::to_string(result.line) + ":" : "")
                    << ' ' << shown(result.reason()) << '\n';
        return refuse(result.reason(), result.line, kExitBadFile);
    }
    for (const auto& warning : result.warnings)
        context.err << "warning: " << shown(warning.english()) << '\n';
    if (!hasDataToSend(result.imageTopAddress)) {
        const std::string reason = nothingToWrite().english();
        context.err << shown(path) << ": " << reason << '\n';
        return refuse(reason, 0, kExitBadFile);
    }
    // The hashes are compared as text, so the letter case must agree too. A hash left empty by an
    // incomplete reading fails against any expected one that is not empty.
    if (expectedSha256 && result.fileSha256 != *expectedSha256) {
        // A changed file on a shared drive is never flashed.
        const std::string reason = result.fileSha256.empty()
                                       ? "its SHA-256 is not known: it was not read to its end"
                                       : "its SHA-256 is " + result.fileSha256;
        context.err << shown(path) << " is not the expected firmware: " << reason << '\n';
        return refuse("not the expected firmware: " + reason, 0, kExitBadFile);
    }
    // Only the part that an update sends is hashed, so files that differ elsewhere share this
    // hash. The test for data above has already ruled out an image with nothing to send.
    const auto sent =
        file->firmware.image.bytes().subspan(kFirstSentOffset, bytesToSend(result.imageTopAddress));
    file->imageSha256 = sha256Hex(sent);
    // The last field stays empty on success: the file's own hash is found in its read result.
    return {std::move(file), kExitOk, {}, 0, {}};
}

}  // namespace orvanta::cli
