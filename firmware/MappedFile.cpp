/*
 * Maps a large enough regular file read-only into memory through the POSIX calls where the system
 * has them, and elsewhere yields null each time, so callers need a second way to read.
 */
#include "MappedFile.h"

#if __has_include(<sys/mman.h>)
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#define ORVANTA_HAS_MMAP 1
#endif

namespace orvanta {

#ifdef ORVANTA_HAS_MMAP

std::unique_ptr<MappedFile> MappedFile::map(const std::filesystem::path& path, std::size_t minimumSize) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat info {};
    // Stays MAP_FAILED if the file is refused, so one test below covers both a refusal and a
    // failed mmap.
    void* data = MAP_FAILED;
    std::size_t size = 0;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && static_cast<std::size_t>(info.st_size) >= minimumSize) {
        size = static_cast<std::size_t>(info.st_size);
        int flags = MAP_PRIVATE;
#ifdef MAP_POPULATE
        flags |= MAP_POPULATE;  // map every page now rather than one fault at a time
#endif
        // The mapping outlives the descriptor, which can therefore be closed right after.
        data = ::mmap(nullptr, size, PROT_READ, flags, fd, 0);
    }
    ::close(fd);
    if (data == MAP_FAILED) return nullptr;
    return std::unique_ptr<MappedFile>(new MappedFile(data, size));
}

MappedFile::~MappedFile() { ::munmap(data_, size_); }

#else

std::unique_ptr<MappedFile> MappedFile::map(const std::filesystem::path&, std::size_t) { return nullptr; }
MappedFile::~MappedFile() = default;

#endif

}  // namespace orvanta
