#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <clocale>
#include <csignal>
#include <ostream>

#include "FlashTool.h"
#include "cli/output/FileOutput.h"

namespace {

orvanta::cli::StopRequest::Counters stopCounters;

// A SIGINT, SIGTERM or SIGHUP asks the work to stop; once the tool has taken as many as it
// takes, the next one of the same kind ends the process at once.
extern "C" void onStopSignal(int signal) {
    if (orvanta::cli::StopRequest::record(stopCounters, signal)) ::signal(signal, SIG_DFL);
}

// Without SA_RESTART, so that a stop request also ends a blocking call, such as opening a FIFO
// that no writer opens. A signal that was ignored when the tool started (nohup, trap '' TERM)
// stays ignored, as the user asked.
void takeStopSignals() {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction current {};
        if (::sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) continue;
        struct sigaction action {};
        action.sa_handler = onStopSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = 0;
        ::sigaction(signal, &action, nullptr);
    }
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

orvanta::cli::Terminal terminalOf(int fd) {
    orvanta::cli::Terminal terminal;
    terminal.isTerminal = ::isatty(fd) == 1;
    struct winsize size {};
    if (terminal.isTerminal && ::ioctl(fd, TIOCGWINSZ, &size) == 0) {
        terminal.columns = size.ws_col;
        terminal.rows = size.ws_row;
    }
    return terminal;
}

}  // namespace

int main(int argc, char** argv) {
    fillClosedStandardStreams();
    // hidapi decodes device strings in the user's character set; numbers stay as scripts read them.
    std::setlocale(LC_ALL, "");
    std::setlocale(LC_NUMERIC, "C");
    // Output that cannot be written (a closed pipe) never stops device work.
    ::signal(SIGPIPE, SIG_IGN);
    takeStopSignals();

    const orvanta::cli::Terminal errTerminal = terminalOf(STDERR_FILENO);
    orvanta::cli::FileOutput outBuffer(STDOUT_FILENO, ::isatty(STDOUT_FILENO) == 1);
    orvanta::cli::FileOutput errBuffer(STDERR_FILENO, true);
    std::ostream out(&outBuffer);
    std::ostream err(&errBuffer);
    orvanta::cli::ToolContext context{out, err, errTerminal, {}, orvanta::cli::StopRequest(stopCounters)};
    const int code = orvanta::cli::runFlashTool({argv + 1, argv + argc}, context);
    out.flush();
    err.flush();
    return code;
}
