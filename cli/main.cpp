#include <unistd.h>

#include <atomic>
#include <csignal>
#include <iostream>

#include "FlashTool.h"

namespace {

std::atomic<bool> interrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

// The first Ctrl-C asks the update to stop between two blocks; a second one ends the process.
extern "C" void onInterrupt(int) {
    interrupted.store(true);
    std::signal(SIGINT, SIG_DFL);
}

}  // namespace

int main(int argc, char** argv) {
    std::signal(SIGINT, onInterrupt);
    orvanta::cli::Console console{std::cout, std::cerr, isatty(STDERR_FILENO) == 1, {}, &interrupted};
    return orvanta::cli::runFlashTool({argv + 1, argv + argc}, console);
}
