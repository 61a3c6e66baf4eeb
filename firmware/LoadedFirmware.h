#pragma once

#include <cstdint>

#include "FirmwareImage.h"

namespace orvanta {

// A firmware image and the end of the data a reading put in it: what an update sends, kept and
// handed on as one value, so that an image never travels with another file's end.
struct LoadedFirmware {
    FirmwareImage image;
    std::int32_t imageTopAddress = 0;  // one past the highest offset written; 0 before a reading
};

}  // namespace orvanta
