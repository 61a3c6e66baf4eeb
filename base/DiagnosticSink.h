#pragma once

#include <functional>
#include <string_view>

namespace orvanta {

// Receives diagnostic text exactly as it is to appear, line ends included. Some commands write
// their request and their outcome as two pieces of one line. An empty sink turns the output off.
using DiagnosticSink = std::function<void(std::string_view text)>;

// Writes to standard output and flushes, so that half a line shows while a command runs.
DiagnosticSink stdoutSink();

}  // namespace orvanta
