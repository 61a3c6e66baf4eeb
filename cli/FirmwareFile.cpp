#include "FirmwareFile.h"

#include <cinttypes>
#include <cstdio>

#include "DiagnosticLines.h"
#include "ExitCode.h"
#include "bootloader/UpdateRange.h"
#include "firmware/HexFileReader.h"

namespace orvanta::cli {

FirmwareReading readFirmwareFile(const std::string& path, bool verbose, Console& console) {
    auto file = std::make_unique<FirmwareFile>();
    file->path = path;
    file->read = ParseFirmware(path, file->image, diagnosticSink(verbose, console), console.stop.work());
    const ReadResult& result = file->read;
    if (console.stop.requested()) {
        console.err << "orvanta-flash: stopped by " << console.stop.signalName() << " while reading " << path
                    << "; nothing was sent to the Orvanta.\n";
        return {nullptr, console.stop.exitCode()};
    }
    if (!result.ok) {
        console.err << path << ':' << (result.line != 0 ? std::to_string(result.line) + ":" : "") << ' ' << result.reason
                    << '\n';
        return {nullptr, kExitBadFile};
    }
    for (const auto& warning : result.warnings) console.err << "warning: " << warning << '\n';
    if (!hasDataToSend(result.imageTopAddress)) {
        char limit[16];
        std::snprintf(limit, sizeof limit, "%#" PRIx32, kFirstSentOffset);
        console.err << path << ": nothing to write (no data at or above " << limit << ")\n";
        return {nullptr, kExitBadFile};
    }
    return {std::move(file), kExitOk};
}

}  // namespace orvanta::cli
