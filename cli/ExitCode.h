#pragma once

namespace orvanta::cli {

// The exit codes of orvanta-flash, as the README lists them.
enum ExitCode : int {
    kExitOk = 0,
    kExitDeviceFailed = 1,   // no reply, status 0, a failed send, or the device went away
    kExitBadFile = 2,        // the firmware file cannot be read or holds nothing to write
    kExitNoBootloader = 3,   // no bootloader attached, or one that cannot be opened
    kExitUsage = 64,         // EX_USAGE
    kExitCantCreate = 73,    // EX_CANTCREAT: the update log cannot be opened
    kExitOutputFailed = 74,  // EX_IOERR: the result could not be written
    kExitBusy = 75,          // EX_TEMPFAIL: another update holds the bootloader
};

// Stopped by a signal: 128 + its number, as a shell shows it (130 for Ctrl-C).
constexpr int exitCodeForSignal(int signal) { return 128 + signal; }

}  // namespace orvanta::cli
