#include "DeviceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace orvanta {

namespace {

bool writableFolder(const char* path) { return path != nullptr && *path != '\0' && ::access(path, W_OK | X_OK) == 0; }

std::string systemReason(int error) { return std::generic_category().message(error); }

// Anyone may write to the lock folder: links are not followed, and only a regular file is used.
int openLockFile(const std::string& path, bool& writable, int& error) {
    for (int attempt = 0; attempt < 4; ++attempt) {
        writable = true;
        int fd = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0 && errno == EACCES) {
            // Made by another user: a lock needs no more than reading.
            writable = false;
            fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        }
        if (fd >= 0 || errno != ENOENT) {
            error = errno;
            return fd;
        }
        fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::fchmod(fd, 0666);  // whatever the umask: the next updater may run as another user
            return fd;
        }
        if (errno != EEXIST) {
            error = errno;
            return -1;
        }
    }
    error = EAGAIN;
    return -1;
}

long readHolder(int fd) {
    char text[24] = {};
    if (::pread(fd, text, sizeof text - 1, 0) <= 0) return 0;
    return std::strtol(text, nullptr, 10);
}

}  // namespace

std::string DeviceLock::folder() {
    if (writableFolder("/run/lock")) return "/run/lock";
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); writableFolder(runtime)) return runtime;
    return std::filesystem::temp_directory_path().string();
}

std::string DeviceLock::fileName(std::string_view devicePath) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string name = "orvanta-";
    for (const char c : devicePath) {
        const bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
        if (safe) {
            name += c;
        } else {
            const auto byte = static_cast<unsigned char>(c);
            name += {'_', kDigits[byte >> 4], kDigits[byte & 0xF]};
        }
    }
    if (name.size() > 200) {
        // Too long for a file name: a hash of the path stands for it.
        std::uint64_t hash = 14695981039346656037ull;
        for (const char c : devicePath) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
        name = "orvanta-";
        for (int shift = 60; shift >= 0; shift -= 4) name += kDigits[(hash >> shift) & 0xF];
    }
    return name + ".lock";
}

DeviceLock::Attempt DeviceLock::acquire(std::string_view devicePath) {
    Attempt attempt;
    const std::string path = folder() + "/" + fileName(devicePath);
    bool writable = false;
    int error = 0;
    const int fd = openLockFile(path, writable, error);
    if (fd < 0) {
        attempt.error = path + ": " + systemReason(error);
        return attempt;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        attempt.error = path + ": not a regular file";
        return attempt;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        attempt.busy = errno == EWOULDBLOCK;
        attempt.holder = readHolder(fd);
        if (!attempt.busy) attempt.error = path + ": " + systemReason(errno);
        ::close(fd);
        return attempt;
    }
    if (writable) {
        // Who holds it, for the message of the next one who tries.
        const std::string pid = std::to_string(::getpid()) + "\n";
        if (::ftruncate(fd, 0) == 0) (void)!::pwrite(fd, pid.data(), pid.size(), 0);
    }
    attempt.lock.reset(new DeviceLock(fd));
    return attempt;
}

DeviceLock::~DeviceLock() {
    (void)!::ftruncate(fd_, 0);  // no longer held by this process; read-only files stay as they are
    ::close(fd_);
}

}  // namespace orvanta
