#include "OverwriteTracker.h"

#include <algorithm>
#include <cstdint>

namespace orvanta {

bool OverwriteTracker::written(std::uint32_t offset) const {
    const auto& page = pages_[offset / kPageSize];
    const std::uint32_t bit = offset % kPageSize;
    return page != nullptr && ((*page)[bit / 64] >> (bit % 64)) & 1;
}

OverwriteTracker::Overwrite OverwriteTracker::check(const FirmwareImage& image, std::uint32_t offset,
                                                    const std::uint8_t* data, std::size_t count) const {
    Overwrite overwrite;
    for (std::size_t i = 0; i < count; ++i) {
        const auto at = static_cast<std::uint32_t>(offset + i);
        if (!written(at) || image[at] == data[i]) continue;
        if (overwrite.changedBytes++ == 0) overwrite.firstChanged = at;
    }
    return overwrite;
}

void OverwriteTracker::wrote(std::uint32_t offset, std::size_t count, std::size_t line) {
    if (count == 0) return;
    for (std::size_t i = 0; i < count; ++i) {
        const auto at = static_cast<std::uint32_t>(offset + i);
        auto& page = pages_[at / kPageSize];
        if (page == nullptr) page = std::make_unique<Page>();
        const std::uint32_t bit = at % kPageSize;
        (*page)[bit / 64] |= std::uint64_t{1} << (bit % 64);
    }
    writes_.push_back({offset | static_cast<std::uint32_t>(count) << 20, static_cast<std::uint32_t>(std::min<std::size_t>(line, UINT32_MAX))});
}

std::size_t OverwriteTracker::lastWriterOf(std::uint32_t offset) const {
    for (auto write = writes_.rbegin(); write != writes_.rend(); ++write) {
        const std::uint32_t start = write->offsetAndCount & 0xFFFFF;
        const std::uint32_t count = write->offsetAndCount >> 20;
        if (offset >= start && offset < start + count) return write->line;
    }
    return 0;
}

}  // namespace orvanta
