#pragma once

#include <QString>
#include <chrono>
#include <cstdint>

#include "firmware/ReadResult.h"

namespace orvanta {

// About how long an update takes: the bootloader's two pauses, and about 1 ms a block.
std::chrono::milliseconds estimatedUpdateTime(std::uint32_t blocks);

// "1:05", or "0:09".
QString clockText(std::chrono::milliseconds duration);

// The warnings the line under the path shows; the rest are counted, and all are in the details.
inline constexpr std::size_t kWarningsShown = 3;

// What a file that was read holds, and what an update of it sends and takes, with its first
// warnings: the line under the path.
QString summarizeFirmware(const ReadResult& result);

}  // namespace orvanta
