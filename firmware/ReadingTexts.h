#pragma once

#include "Message.h"

namespace orvanta {

// The status texts of a reading, as the window and the page show them: before it, and its verdict.
inline constexpr MessageText kStatusReading = ORVANTA_TEXT("reader", "Reading firmware file ...");
inline constexpr MessageText kStatusOpened = ORVANTA_TEXT("reader", "Firmware opened successfully ...");
// With the reason, such as "line 126: checksum mismatch".
inline constexpr MessageText kStatusCorrupt = ORVANTA_TEXT("reader", "Firmware file corrupt ... %1");

}  // namespace orvanta
