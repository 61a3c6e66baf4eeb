#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "DeviceLookup.h"

namespace orvanta {

// An exclusive lock on one bootloader, held from opening it for work until the work ends, so
// that two updaters never write to one device at once, whichever users run them.
//
// It is a BSD lock on the device node itself, opened a second time for it: the kernel keeps one
// lock per device for every process, releases it when the process ends, and nobody who cannot
// open the device can hold it. Only a device path that names no file (a platform's own kind of
// path) is locked through a file in the temporary folder instead, named after the path.
class DeviceLock {
public:
    struct Attempt {
        std::unique_ptr<DeviceLock> lock;  // set when the lock is held
        // Ready when it is held; else Busy (another process holds it), NoAccess (the device node
        // cannot be opened), NotFound (it is no longer there), or LockFailed (no lock can be had).
        DeviceLookup result = DeviceLookup::Ready;
        long holder = 0;    // with Busy: the process that holds it, 0 when that cannot be told
        std::string error;  // with LockFailed: why
    };

    // Takes the lock of the device at `devicePath` without waiting.
    static Attempt acquire(std::string_view devicePath);

    // The process that holds the lock of `devicePath`, found without taking it (from the kernel's
    // list of locks, where there is one); 0 when none does or it cannot be told.
    static long holder(std::string_view devicePath);

    // The lock file of a device path that names no file.
    static std::filesystem::path fallbackFile(std::string_view devicePath);

    ~DeviceLock();
    DeviceLock(const DeviceLock&) = delete;
    DeviceLock& operator=(const DeviceLock&) = delete;

private:
    explicit DeviceLock(int fd) : fd_(fd) {}
    int fd_;
};

}  // namespace orvanta
