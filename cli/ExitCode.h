#pragma once

namespace orvanta::cli {

// The exit codes of orvanta-flash, as the README lists them.
enum ExitCode : int {
    kExitOk = 0,
    kExitDeviceFailed = 1,  // no reply, status 0, a failed send, or the device went away
    kExitBadFile = 2,       // the firmware file cannot be read or holds nothing to write
    kExitNoBootloader = 3,  // no bootloader attached, or one that cannot be opened
    kExitUsage = 64,        // EX_USAGE
    kExitOutputFailed = 74, // EX_IOERR: the result could not be written
    kExitInterrupted = 130, // stopped by Ctrl-C: 128 + SIGINT
};

}  // namespace orvanta::cli
