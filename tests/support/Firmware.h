#pragma once

#include <cstdint>

#include "firmware/LoadedFirmware.h"

namespace orvanta::test {

// An image whose bytes from 0x2800 up to `top` count up from 1 (so that no block looks like
// another), zero elsewhere.
inline void fillImage(FirmwareImage& image, std::int32_t top) {
    image.clear();
    for (std::uint32_t offset = 0x2800; offset < static_cast<std::uint32_t>(top); ++offset) {
        const auto byte = static_cast<std::uint8_t>(1 + offset * 7 + (offset >> 8));
        image.write(offset, &byte, 1);
    }
}

// The same as the firmware an update sends, with `top` as its end.
inline void fillFirmware(LoadedFirmware& firmware, std::int32_t top) {
    fillImage(firmware.image, top);
    firmware.imageTopAddress = top;
}

}  // namespace orvanta::test
