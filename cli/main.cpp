#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <iostream>

#include "FlashTool.h"

namespace {

std::atomic<int> stopSignal{0};
std::atomic<int> stopRequests{0};
std::atomic<int> signalsTaken{1};
static_assert(std::atomic<int>::is_always_lock_free, "set from a signal handler");

// A SIGINT, SIGTERM or SIGHUP asks the work to stop between two blocks or in a pause; once the
// tool has taken as many as it takes, the next one of the same kind ends the process at once.
extern "C" void onStopSignal(int signal) {
    int none = 0;
    stopSignal.compare_exchange_strong(none, signal);
    if (stopRequests.fetch_add(1) + 1 >= signalsTaken.load()) std::signal(signal, SIG_DFL);
}

// A standard stream that is closed at start is opened on /dev/null, so that no file or device
// opened later takes its number and receives what was meant for the stream.
void fillClosedStandardStreams() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1) continue;
        const int null = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (null >= 0 && null != fd) {
            ::dup2(null, fd);
            ::close(null);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    fillClosedStandardStreams();
    // Output that cannot be written (a closed pipe) never stops device work.
    std::signal(SIGPIPE, SIG_IGN);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) std::signal(signal, onStopSignal);
    orvanta::cli::Console console{std::cout, std::cerr, isatty(STDERR_FILENO) == 1, {},
                                  &stopSignal, &stopRequests, &signalsTaken};
    return orvanta::cli::runFlashTool({argv + 1, argv + argc}, console);
}
