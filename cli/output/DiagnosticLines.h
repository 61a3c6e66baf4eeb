#pragma once

#include <string>

#include "base/DiagnosticSink.h"
#include "cli/ToolContext.h"

namespace orvanta::cli {

// With --verbose the diagnostic lines go to standard output (standard error with --json);
// without, nowhere.
DiagnosticSink diagnosticSink(bool verbose, ToolContext& context);

// The same for one of several devices worked on at once: each whole line is written with the
// device's path before it, so that lines of different devices never mix.
DiagnosticSink deviceDiagnosticSink(bool verbose, ToolContext& context, const std::string& path);

// Sends the diagnostic lines written so far: at the end of each step of an update, and before
// each of its pauses, so that nothing waits in the buffer while the device does.
void flushDiagnostics(ToolContext& context);

}  // namespace orvanta::cli
