#pragma once

#include <cstdint>

#include "CommandReport.h"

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

}  // namespace orvanta
