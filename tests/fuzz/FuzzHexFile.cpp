// Feeds arbitrary bytes to the HEX reader through a file, as the front ends read firmware, and
// checks that it reads as the same text does in memory.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "firmware/HexFileInput.h"
#include "firmware/HexFileReader.h"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

// One scratch file per fuzzing process, removed when it ends.
struct ScratchFile {
    std::string path;
    int fd = -1;
    ScratchFile() {
        std::string pattern = std::string(std::getenv("TMPDIR") != nullptr ? std::getenv("TMPDIR") : "/tmp") +
                              "/orvanta-fuzz-XXXXXX.hex";
        fd = ::mkstemps(pattern.data(), 4);
        check(fd >= 0);
        path = pattern;
    }
    ~ScratchFile() {
        ::close(fd);
        ::unlink(path.c_str());
    }
    void write(const std::uint8_t* data, std::size_t size) const {
        check(::ftruncate(fd, 0) == 0);
        check(::pwrite(fd, data, size, 0) == static_cast<ssize_t>(size));
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const ScratchFile file;
    static orvanta::FirmwareImage fromFile;
    static orvanta::FirmwareImage fromText;
    file.write(data, size);

    const auto result = orvanta::ParseFirmware(file.path, fromFile);
    const auto expected =
        orvanta::ParseFirmwareText(std::string_view(reinterpret_cast<const char*>(data), size), fromText);
    check(result.ok == expected.ok && result.failure == expected.failure && result.line == expected.line &&
          result.imageTopAddress == expected.imageTopAddress && result.warnings == expected.warnings &&
          result.fileSha256 == expected.fileSha256);
    const auto range = fromFile.writtenRange();
    check(std::memcmp(fromFile.data() + range.begin, fromText.data() + range.begin,
                      range.end - range.begin) == 0);
    return 0;
}
