/*
 * Keeps a bitmap of the image bytes written so far, beside a bounded list of the writes. For each
 * record check comes first, comparing the new data with the image wherever a bit is set; wrote
 * then sets the bits and lists the write. lastWriterOf searches the list alone.
 */
#include "OverwriteTracker.h"

#include <algorithm>
#include <bit>
#include <cstdint>

namespace orvanta {

template <typename Visit>
void OverwriteTracker::forEachWord(std::uint32_t offset, std::size_t count, Visit visit) {
    // Word by word: a whole image of 16-byte records is tracked in a few bit operations each.
    const std::uint64_t end = std::uint64_t{offset} + count;
    for (std::uint64_t at = offset; at < end;) {
        const auto bit = static_cast<std::uint32_t>(at % 64);
        const auto bits = static_cast<std::uint32_t>(std::min<std::uint64_t>(64 - bit, end - at));
        // Offset 60 with 10 bytes gives bits 60 to 63 of the word at 0, then bits 0 to 5 of the
        // word at 64. A full word is a case of its own because shifting by 64 is undefined.
        const std::uint64_t mask = (bits == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << bits) - 1) << bit;
        visit(static_cast<std::uint32_t>(at - bit), mask);
        at += bits;
    }
}

const std::uint64_t* OverwriteTracker::findWord(std::uint32_t wordOffset) const {
    const auto& page = pages_[wordOffset / kPageSize];
    return page != nullptr ? &(*page)[wordOffset % kPageSize / 64] : nullptr;
}

std::uint64_t& OverwriteTracker::wordToSet(std::uint32_t wordOffset) {
    auto& page = pages_[wordOffset / kPageSize];
    // make_unique zeroes the page, so none of its bytes counts as written yet.
    if (page == nullptr) page = std::make_unique<Page>();
    return (*page)[wordOffset % kPageSize / 64];
}

OverwriteTracker::Overwrite OverwriteTracker::check(const FirmwareImage& image, std::uint32_t offset,
                                                    const std::uint8_t* data, std::size_t count) const {
    Overwrite overwrite;
    forEachWord(offset, count, [&](std::uint32_t wordOffset, std::uint64_t mask) {
        const std::uint64_t* bits = findWord(wordOffset);
        // Each turn clears the lowest set bit, so offsets ascend and firstChanged is the lowest.
        for (std::uint64_t seen = bits != nullptr ? *bits & mask : 0; seen != 0; seen &= seen - 1) {
            const auto at = wordOffset + static_cast<std::uint32_t>(std::countr_zero(seen));
            if (image[at] == data[at - offset]) continue;
            if (overwrite.changedBytes++ == 0) overwrite.firstChanged = at;
        }
    });
    return overwrite;
}

void OverwriteTracker::wrote(std::uint32_t offset, std::size_t count, std::size_t line) {
    if (count == 0) return;
    forEachWord(offset, count,
                [&](std::uint32_t wordOffset, std::uint64_t mask) { wordToSet(wordOffset) |= mask; });
    // Past the limit the bits are still set above, so check goes on finding overwrites.
    if (writes_.size() == kRememberedWrites) return;
    // Offset 0x2800 with 16 bytes packs to 0x01002800; an offset must stay below 1 << 20 to keep
    // clear of the count.
    writes_.push_back({offset | static_cast<std::uint32_t>(count) << 20,
                       static_cast<std::uint32_t>(std::min<std::size_t>(line, UINT32_MAX))});
}

std::size_t OverwriteTracker::lastWriterOf(std::uint32_t offset) const {
    // Newest first, so the latest of several listed writes to a byte wins.
    for (auto write = writes_.rbegin(); write != writes_.rend(); ++write) {
        const std::uint32_t start = write->offsetAndCount & 0xFFFFF;
        const std::uint32_t count = write->offsetAndCount >> 20;
        if (offset >= start && offset < start + count) return write->line;
    }
    return 0;
}

}  // namespace orvanta
