/*
 * Words the latest signal as an exit code and a name, from the counters the handler fills. When
 * none has come, exitCode answers as for SIGINT and signalName with "a signal".
 */
#include "StopRequest.h"

#include <csignal>

#include "ExitCode.h"

namespace orvanta::cli {

namespace {

int latest(const StopRequest::Counters* counters) { return counters != nullptr ? counters->last.load() : 0; }

}  // namespace

int StopRequest::exitCode() const {
    const int stopping = latest(counters_);
    return exitCodeForSignal(stopping != 0 ? stopping : SIGINT);
}

const char* StopRequest::signalName() const {
    switch (latest(counters_)) {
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
