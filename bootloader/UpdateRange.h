#pragma once

#include <chrono>
#include <cstdint>

#include <cstdio>

#include "CommandReport.h"
#include "firmware/ReadingTexts.h"

namespace orvanta {

// An update sends the image from kFirstSentOffset as far as the end of its data (imageTopAddress).
// True when the image holds data that an update would send.
constexpr bool hasDataToSend(std::int32_t imageTopAddress) {
    return imageTopAddress > static_cast<std::int32_t>(kFirstSentOffset);
}

constexpr std::uint32_t bytesToSend(std::int32_t imageTopAddress) {
    return hasDataToSend(imageTopAddress) ? static_cast<std::uint32_t>(imageTopAddress) - kFirstSentOffset
                                          : 0;
}

constexpr std::uint32_t blocksToSend(std::int32_t imageTopAddress) {
    return (bytesToSend(imageTopAddress) + kBlockSize - 1) / kBlockSize;
}

// "nothing to write: no data at or above 0x2800": an image, or a file, with nothing an update sends.
inline Message nothingToWrite() {
    char offset[16];
    std::snprintf(offset, sizeof offset, "%#x", kFirstSentOffset);
    return message(kNothingToWrite, {offset});
}

// About how long an update of `blocks` blocks takes: the bootloader's two pauses, and about 1 ms
// a block, as a real one takes a report.
constexpr std::chrono::milliseconds estimatedUpdateTime(std::uint32_t blocks) {
    return kPauseAfterErase + kPauseAfterTransfer + std::chrono::milliseconds(blocks);
}

}  // namespace orvanta
