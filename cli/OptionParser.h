#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ToolContext.h"
#include "ToolOptions.h"

namespace orvanta::cli {

// The options, or the exit code when there is nothing to run: after --help or --version (0),
// or after a usage error (64), having said so.
struct ParsedOptions {
    std::optional<ToolOptions> options;
    int exitCode = 0;
};

// Parses `args` (without the program name) and checks that the options go together.
ParsedOptions parseToolOptions(const std::vector<std::string>& args, ToolContext& context);

}  // namespace orvanta::cli
