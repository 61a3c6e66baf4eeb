#include <unistd.h>

#include <iostream>

#include "FlashTool.h"

int main(int argc, char** argv) {
    orvanta::cli::Console console{std::cout, std::cerr, isatty(STDERR_FILENO) == 1};
    return orvanta::cli::runFlashTool({argv + 1, argv + argc}, console);
}
