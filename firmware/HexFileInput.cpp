#include "HexFileInput.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "HexFileReader.h"
#include "base/SystemReason.h"

namespace orvanta {

namespace {

constexpr std::size_t kReadPieceSize = 64 * 1024;

constexpr MessageText kDirectory = ORVANTA_TEXT("reader", "is a directory");
constexpr MessageText kCannotOpen = ORVANTA_TEXT("reader", "cannot open file: %1");
constexpr MessageText kCannotRead = ORVANTA_TEXT("reader", "cannot read file: %1");

// Closes a file descriptor when it goes.
struct FileDescriptor {
    int fd;
    ~FileDescriptor() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

ReadResult ParseFirmware(const std::filesystem::path& path, FirmwareImage& image, const DiagnosticSink& sink,
                         StopCondition stop) {
    // A stop request interrupts a wait for a FIFO's writer, or for the next bytes, with EINTR.
    auto interrupted = [&stop](int error) { return error == EINTR && !stop.requested(); };
    // Opened once: a FIFO's writer may be gone by a second opening.
    FileDescriptor file{-1};
    do {
        file.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    } while (file.fd < 0 && interrupted(errno));
    const int openError = errno;
    struct stat status {};
    const bool isDirectory = file.fd >= 0 && ::fstat(file.fd, &status) == 0 && S_ISDIR(status.st_mode);
    if (file.fd < 0 || isDirectory) {
        HexFileReader reader(image, sink);
        if (stop.requested()) {
            reader.failFile(message(kReadingStopped));
        } else {
            reader.failFile(isDirectory ? message(kDirectory)
                                        : message(kCannotOpen, {systemReason(openError)}));
        }
        return reader.finish();
    }
    // Plain reads, never a mapping: a file that shrinks meanwhile then only ends early.
    return ParseFirmwarePieces(
        [&](char* out, std::size_t capacity, Message& error) -> std::ptrdiff_t {
            ssize_t got = -1;
            while (!stop.requested() && (got = ::read(file.fd, out, capacity)) < 0 && interrupted(errno)) {
            }
            if (got < 0)
                error =
                    stop.requested() ? message(kReadingStopped) : message(kCannotRead, {systemReason(errno)});
            return got;
        },
        kReadPieceSize, image, sink, S_ISREG(status.st_mode));
}

}  // namespace orvanta
