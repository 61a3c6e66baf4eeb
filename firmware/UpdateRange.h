#pragma once

#include <cstdint>

namespace orvanta {

// The bootloader lives below 0x2800; an update sends the image from there up, in blocks of 56
// bytes, as far as the end of the data (imageTopAddress).
inline constexpr std::uint32_t kFirstSentOffset = 0x2800;
inline constexpr std::uint32_t kBlockSize = 56;

// True when the image holds data that an update would send.
constexpr bool hasDataToSend(std::int32_t imageTopAddress) {
    return imageTopAddress > static_cast<std::int32_t>(kFirstSentOffset);
}

constexpr std::uint32_t bytesToSend(std::int32_t imageTopAddress) {
    return hasDataToSend(imageTopAddress)
               ? static_cast<std::uint32_t>(imageTopAddress) - kFirstSentOffset
               : 0;
}

constexpr std::uint32_t blocksToSend(std::int32_t imageTopAddress) {
    return (bytesToSend(imageTopAddress) + kBlockSize - 1) / kBlockSize;
}

}  // namespace orvanta
