/*
 * Appends JSON records as single lines to a shared log file. The host and the user are looked up
 * once, when the log is opened, and are stamped on each record with the tool's version. An append
 * then goes through a write and a sync, and reports the first of the two that fails.
 */
#include "UpdateLog.h"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "BuildSettings.h"
#include "firmware/SystemReason.h"

namespace orvanta::cli {

namespace {

std::string hostName() {
    char name[HOST_NAME_MAX + 1] = {};
    // gethostname may cut a long name without ending it; the byte held back from it keeps the zero
    // that does.
    return ::gethostname(name, sizeof name - 1) == 0 ? std::string(name) : std::string();
}

std::string userName() {
    if (const passwd* user = ::getpwuid(::geteuid()); user != nullptr && user->pw_name != nullptr)
        return user->pw_name;
    return std::to_string(::geteuid());
}

}  // namespace

UpdateLog::Opening UpdateLog::open(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) return {nullptr, systemReason(errno)};
    return {std::unique_ptr<UpdateLog>(new UpdateLog(fd, path)), {}};
}

UpdateLog::UpdateLog(int fd, std::string path)
    : fd_(fd), path_(std::move(path)), host_(hostName()), user_(userName()) {}

UpdateLog::~UpdateLog() { ::close(fd_); }

bool UpdateLog::append(Json record, std::string& error) {
    record["host"] = host_;
    record["user"] = user_;
    record["tool_version"] = kVersion;
    const std::string line = jsonLine(record);
    ssize_t wrote;
    // A write that returned -1 with EINTR has put nothing in the file, so repeating it cannot
    // double the line.
    do {
        wrote = ::write(fd_, line.data(), line.size());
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
    // EINVAL and EROFS mean that this kind of file cannot be synced, as with a pipe, so the record
    // still counts as written.
    if (::fdatasync(fd_) != 0 && errno != EINVAL && errno != EROFS) {
        error = systemReason(errno);
        return false;
    }
    return true;
}

}  // namespace orvanta::cli
