/*
 * Passes SIGTERM and SIGINT from a signal handler to a Qt signal through a pipe. The handler
 * writes the signal number as one byte, and a socket notifier wakes the event loop to read it. The
 * pipe belongs to the whole process, so one watcher may exist at a time.
 */
#include "StopSignalWatcher.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>

namespace orvanta {

namespace {

// The handler may only write to a pipe; the window's thread reads it.
int signalPipe[2] = {-1, -1};

extern "C" void onStopSignal(int signal) {
    const auto number = static_cast<unsigned char>(signal);
    (void)!::write(signalPipe[1], &number, 1);
}

}  // namespace

StopSignalWatcher::StopSignalWatcher(QObject* parent) : QObject(parent) {
    std::signal(SIGHUP, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);
    // Without a pipe no handler is installed, and both signals keep their earlier effect.
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    notifier_ = std::make_unique<QSocketNotifier>(signalPipe[0], QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &StopSignalWatcher::readSignal);
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGTERM, SIGINT}) {
        // One the user had ignored when the window started (trap '' TERM) stays ignored.
        struct sigaction current {};
        if (sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) continue;
        sigaction(signal, &action, nullptr);
        taken_.push_back(signal);
    }
}

StopSignalWatcher::~StopSignalWatcher() {
    // The handlers go first, so that no late signal writes to a closed or reused descriptor; the
    // notifier goes before the descriptor it watches.
    for (const int signal : taken_) std::signal(signal, SIG_DFL);
    notifier_.reset();
    ::close(signalPipe[0]);
    ::close(signalPipe[1]);
    signalPipe[0] = signalPipe[1] = -1;
}

void StopSignalWatcher::readSignal() {
    // Empties the pipe, since several signals may have come before this runs. The non-blocking
    // read end ends the loop instead of stalling the window.
    unsigned char number = 0;
    while (::read(signalPipe[0], &number, 1) == 1) emit stopRequested(number);
}

}  // namespace orvanta
