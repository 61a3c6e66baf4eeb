#pragma once

#include <string>
#include <vector>

#include "ToolContext.h"

namespace orvanta::cli {

// The whole of orvanta-flash: parses `args` (without the program name) and returns the exit code.
int runFlashTool(const std::vector<std::string>& args, ToolContext& context);

}  // namespace orvanta::cli
