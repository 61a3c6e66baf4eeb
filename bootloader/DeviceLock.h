#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace orvanta {

// An exclusive lock on one bootloader, held from opening it for work until the work ends, so
// that two updaters never write to one device at once. It is a lock file named after the
// device's path; the system releases it when the process ends, however it ends.
class DeviceLock {
public:
    struct Attempt {
        std::unique_ptr<DeviceLock> lock;  // set when the lock is held
        bool busy = false;                 // another process holds it
        long holder = 0;                   // that process, when it said which it is
        std::string error;                 // neither: why no lock could be had
    };

    // Takes the lock of the device at `devicePath` without waiting.
    static Attempt acquire(std::string_view devicePath);

    // The folder of the lock files: /run/lock where it can be written, else $XDG_RUNTIME_DIR.
    static std::string folder();
    // The lock file's name for a device path, made of safe characters only.
    static std::string fileName(std::string_view devicePath);

    ~DeviceLock();
    DeviceLock(const DeviceLock&) = delete;
    DeviceLock& operator=(const DeviceLock&) = delete;

private:
    explicit DeviceLock(int fd) : fd_(fd) {}
    int fd_;
};

}  // namespace orvanta
