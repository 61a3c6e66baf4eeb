#pragma once

#include <string>
#include <vector>

#include "Console.h"

namespace orvanta::cli {

// The whole of orvanta-flash: parses `args` (without the program name) and returns the exit code.
int runFlashTool(const std::vector<std::string>& args, Console& console);

}  // namespace orvanta::cli
