#include "DeviceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <utility>

#include "base/HexDigits.h"
#include "base/SystemReason.h"

namespace orvanta {

namespace {

// Closes a file descriptor unless it is handed on.
struct OwnedFd {
    int fd = -1;
    ~OwnedFd() {
        if (fd >= 0) ::close(fd);
    }
    int release() { return std::exchange(fd, -1); }
};

// Only an absolute path can name a device node; anything else is a platform's own kind of path.
bool namesAFile(const std::string& path) {
    struct stat status {};
    return !path.empty() && path.front() == '/' && ::lstat(path.c_str(), &status) == 0;
}

// The process holding a BSD lock on the file `status` describes, from /proc/locks, whose lines
// read "1: FLOCK  ADVISORY  WRITE 1234 00:05:87 0 EOF"; 0 when there is none or no such list.
long flockHolder(const struct stat& status) {
    std::ifstream locks("/proc/locks");
    for (std::string line; std::getline(locks, line);) {
        std::istringstream fields(line);
        std::string number, kind, advisory, access, file;
        long pid = 0;
        if (!(fields >> number >> kind >> advisory >> access >> pid >> file))
            continue;  // "->" marks a waiter
        if (kind != "FLOCK" || access != "WRITE") continue;
        unsigned major = 0, minor = 0;
        std::uintmax_t inode = 0;
        if (std::sscanf(file.c_str(), "%x:%x:%" SCNuMAX, &major, &minor, &inode) != 3) continue;
        if (major == ::major(status.st_dev) && minor == ::minor(status.st_dev) && inode == status.st_ino) {
            return pid > 0 ? pid : 0;
        }
    }
    return 0;
}

long flockHolder(int fd) {
    struct stat status {};
    return ::fstat(fd, &status) == 0 ? flockHolder(status) : 0;
}

DeviceLock::Attempt failed(DeviceLookup result, std::string error = {}) {
    DeviceLock::Attempt attempt;
    attempt.result = result;
    attempt.error = std::move(error);
    return attempt;
}

// The device node, opened for its lock only: read-only, never through a link.
DeviceLock::Attempt openNode(const std::string& path, OwnedFd& file) {
    file.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (file.fd >= 0) return {};
    const int error = errno;
    switch (error) {
        case EACCES:
        case EPERM:
            return failed(DeviceLookup::NoAccess);
        case ENOENT:
        case ENODEV:
        case ENXIO:
            return failed(DeviceLookup::NotFound);
        case ELOOP:
            return failed(DeviceLookup::LockFailed, path + ": is a symbolic link");
        default:
            return failed(DeviceLookup::LockFailed, path + ": " + systemReason(error));
    }
}

// Anyone may write to the temporary folder: links are not followed, nothing but a regular file
// with one link is used, and nothing is ever written to it.
DeviceLock::Attempt openFallbackFile(const std::string& path, OwnedFd& file) {
    constexpr int kFlags = O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    for (int attempt = 0; attempt < 4 && file.fd < 0; ++attempt) {
        file.fd = ::open(path.c_str(), O_RDWR | kFlags);
        // Made by another user: a lock needs no more than reading.
        if (file.fd < 0 && errno == EACCES) file.fd = ::open(path.c_str(), O_RDONLY | kFlags);
        if (file.fd >= 0) break;
        if (errno != ENOENT) return failed(DeviceLookup::LockFailed, path + ": " + systemReason(errno));
        file.fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | kFlags, 0666);
        if (file.fd >= 0) {
            ::fchmod(file.fd, 0666);  // whatever the umask: the next updater may run as another user
        } else if (errno != EEXIST) {
            return failed(DeviceLookup::LockFailed, path + ": " + systemReason(errno));
        }
    }
    if (file.fd < 0) return failed(DeviceLookup::LockFailed, path + ": " + systemReason(EAGAIN));
    struct stat status {};
    if (::fstat(file.fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        return failed(DeviceLookup::LockFailed, path + ": not a regular file");
    }
    if (status.st_nlink != 1) return failed(DeviceLookup::LockFailed, path + ": has other links");
    return {};
}

}  // namespace

std::filesystem::path DeviceLock::fallbackFile(std::string_view devicePath) {
    std::string name = "orvanta-";
    for (const char c : devicePath) {
        const bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                          c == '-' || c == '.';
        if (safe) {
            name += c;
        } else {
            const auto byte = static_cast<unsigned char>(c);
            name += {'_', kUpperHexDigits[byte >> 4], kUpperHexDigits[byte & 0xF]};
        }
    }
    if (name.size() > 200) {
        // Too long for a file name: a hash of the path stands for it.
        std::uint64_t hash = 14695981039346656037ull;
        for (const char c : devicePath) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
        name = "orvanta-";
        for (int shift = 60; shift >= 0; shift -= 4) name += kUpperHexDigits[(hash >> shift) & 0xF];
    }
    return std::filesystem::temp_directory_path() / (name + ".lock");
}

DeviceLock::Attempt DeviceLock::acquire(std::string_view devicePath) {
    const std::string path(devicePath);
    OwnedFd file;
    Attempt opened =
        namesAFile(path) ? openNode(path, file) : openFallbackFile(fallbackFile(devicePath), file);
    if (opened.result != DeviceLookup::Ready) return opened;
    if (::flock(file.fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK) return failed(DeviceLookup::LockFailed, path + ": " + systemReason(errno));
        Attempt busy = failed(DeviceLookup::Busy);
        busy.holder = flockHolder(file.fd);
        return busy;
    }
    Attempt held;
    held.lock.reset(new DeviceLock(file.release()));
    return held;
}

long DeviceLock::holder(std::string_view devicePath) {
    const std::string path(devicePath);
    const std::string file = namesAFile(path) ? path : fallbackFile(devicePath).string();
    struct stat status {};
    return ::lstat(file.c_str(), &status) == 0 ? flockHolder(status) : 0;
}

DeviceLock::~DeviceLock() { ::close(fd_); }

}  // namespace orvanta
