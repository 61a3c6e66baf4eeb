#include "UpdateLog.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "BuildSettings.h"
#include "base/SystemReason.h"

namespace orvanta::cli {

namespace {

std::string hostName() {
    char name[HOST_NAME_MAX + 1] = {};
    return ::gethostname(name, sizeof name - 1) == 0 ? std::string(name) : std::string();
}

std::string userName() {
    if (const passwd* user = ::getpwuid(::geteuid()); user != nullptr && user->pw_name != nullptr)
        return user->pw_name;
    return std::to_string(::geteuid());
}

const char* pipeKind(mode_t mode) {
    if (S_ISFIFO(mode)) return "it is a FIFO";
    if (S_ISSOCK(mode)) return "it is a socket";
    return nullptr;
}

// The log's file, open for appending; -1 with the reason in `error`.
int openForAppending(const std::string& path, std::string& error) {
    // O_NONBLOCK: a FIFO without a reader fails at once instead of holding the tool in open().
    // Read access too, to look at the last byte; a log that may only be written is written blind.
    constexpr int kFlags = O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    int fd = ::open(path.c_str(), O_RDWR | kFlags, 0644);
    if (fd < 0 && errno == EACCES) fd = ::open(path.c_str(), O_WRONLY | kFlags, 0644);
    if (fd < 0) {
        const int opening = errno;
        struct stat status {};
        const char* kind = ::lstat(path.c_str(), &status) == 0 ? pipeKind(status.st_mode) : nullptr;
        error = kind != nullptr ? std::string(kind) + ", not a file" : systemReason(opening);
        return -1;
    }
    struct stat status {};
    if (::fstat(fd, &status) == 0) {
        if (const char* kind = pipeKind(status.st_mode); kind != nullptr) {
            ::close(fd);
            error = std::string(kind) + ", not a file";
            return -1;
        }
    }
    // Writes to a device (/dev/full, a terminal) wait as usual.
    if (const int flags = ::fcntl(fd, F_GETFL); flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

// Whether a regular file ends in the middle of a line: a record cut short by a full disk or a crash.
bool endsInCutLine(int fd) {
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size == 0) return false;
    char last = '\n';
    return ::pread(fd, &last, 1, status.st_size - 1) == 1 && last != '\n';
}

// Held while a record is written, so that no other writer of this tool appends between the look
// at the last byte and the record. Writers that take no lock still get whole lines from O_APPEND.
class AppendLock {
public:
    explicit AppendLock(int fd) : fd_(fd) {
        while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    ~AppendLock() { ::flock(fd_, LOCK_UN); }
    AppendLock(const AppendLock&) = delete;
    AppendLock& operator=(const AppendLock&) = delete;

private:
    int fd_;
};

bool writeRecordLine(int fd, const std::string& record, std::string& error) {
    AppendLock lock(fd);
    const std::string line = endsInCutLine(fd) ? '\n' + record : record;
    ssize_t wrote;
    do {
        wrote = ::write(fd, line.data(), line.size());
    } while (wrote < 0 && errno == EINTR);
    if (wrote < 0) {
        error = systemReason(errno);
        return false;
    }
    if (static_cast<std::size_t>(wrote) != line.size()) {
        // The rest is not written after it: another writer's line may follow already.
        error = "only " + std::to_string(wrote) + " of its " + std::to_string(line.size()) +
                " bytes were written";
        return false;
    }
    if (::fdatasync(fd) != 0 && errno != EINVAL && errno != EROFS) {
        error = systemReason(errno);
        return false;
    }
    return true;
}

}  // namespace

UpdateLog::Opening UpdateLog::open(const std::string& path) {
    std::string error;
    const int fd = openForAppending(path, error);
    if (fd < 0) return {nullptr, error};
    ::close(fd);
    return {std::unique_ptr<UpdateLog>(new UpdateLog(path)), {}};
}

UpdateLog::UpdateLog(std::string path) : path_(std::move(path)), host_(hostName()), user_(userName()) {}

bool UpdateLog::append(Json record, std::string& error) const {
    record["host"] = host_;
    record["user"] = user_;
    record["tool_version"] = kVersion;
    const int fd = openForAppending(path_, error);
    if (fd < 0) return false;
    const bool written = writeRecordLine(fd, jsonLine(record), error);
    ::close(fd);
    return written;
}

}  // namespace orvanta::cli
