#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "FirmwareImage.h"

namespace orvanta {

// Remembers which line of a HEX file wrote which image bytes, so that a record that changes
// bytes an earlier record wrote can be named. Only offsets inside the image are tracked.
class OverwriteTracker {
public:
    struct Overwrite {
        std::size_t changedBytes = 0;  // bytes whose value the new record changes
        std::uint32_t firstChanged = 0;
    };

    // What writing `count` bytes of `data` at `offset` would change in `image`; call it before
    // the write. `changedBytes` is 0 when nothing written before differs.
    Overwrite check(const FirmwareImage& image, std::uint32_t offset, const std::uint8_t* data,
                    std::size_t count) const;

    // Notes that `line` wrote `count` (at most 255) bytes at `offset`.
    void wrote(std::uint32_t offset, std::size_t count, std::size_t line);

    // The line that last wrote `offset`, 0 if none did or if it is no longer known. Walks back
    // over every write: for the few overwrites that are named, not for each one.
    std::size_t lastWriterOf(std::uint32_t offset) const;

private:
    // Calls visit(wordOffset, mask) for each 64-byte stretch of the image that the bytes touch.
    template <typename Visit>
    static void forEachWord(std::uint32_t offset, std::size_t count, Visit visit);
    // The bitmap word of the stretch at `wordOffset`: none if its page was never written, or
    // made with its page when it is to be set.
    const std::uint64_t* findWord(std::uint32_t wordOffset) const;
    std::uint64_t& wordToSet(std::uint32_t wordOffset);

    // One bit per image byte, in pages that are made when first written to: a small file
    // costs little to track.
    static constexpr std::uint32_t kPageSize = 4096;
    using Page = std::array<std::uint64_t, kPageSize / 64>;
    std::array<std::unique_ptr<Page>, kImageSize / kPageSize> pages_;
    // Each write as offset | count << 20, beside its line; the first ones only, so that a
    // file that writes the image over and over is still read in bounded memory.
    static constexpr std::size_t kRememberedWrites = 1 << 17;
    struct Write {
        std::uint32_t offsetAndCount;
        std::uint32_t line;
    };
    std::vector<Write> writes_;
};

}  // namespace orvanta
