#include "StopRequest.h"

#include <csignal>

#include "ExitCode.h"

namespace orvanta::cli {

int StopRequest::exitCode() const { return exitCodeForSignal(signal() != 0 ? signal() : SIGINT); }

const char* StopRequest::signalName() const {
    switch (signal()) {
        case SIGINT:
            return "Ctrl-C (SIGINT)";
        case SIGTERM:
            return "SIGTERM";
        case SIGHUP:
            return "SIGHUP";
        default:
            return "a signal";
    }
}

}  // namespace orvanta::cli
