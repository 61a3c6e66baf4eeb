#pragma once

#include "base/Message.h"

namespace orvanta {

// The status texts of a reading, as the window and the page show them: before it, and its verdict.
inline constexpr MessageText kStatusReading = ORVANTA_TEXT("reader", "Reading firmware file ...");
inline constexpr MessageText kStatusOpened = ORVANTA_TEXT("reader", "Firmware opened successfully ...");
// With the reason, such as "line 126: checksum mismatch".
inline constexpr MessageText kStatusCorrupt = ORVANTA_TEXT("reader", "Firmware file corrupt ... %1");

// A failure's reason with the line it was found on: "line 126: checksum mismatch".
inline constexpr MessageText kReadingFailureOnLine = ORVANTA_TEXT("reader", "line %1: %2");
// A file that reads but holds nothing an update sends; %1 is the first offset sent, 0x2800.
inline constexpr MessageText kNothingToWrite =
    ORVANTA_TEXT("reader", "nothing to write: no data at or above %1");

}  // namespace orvanta
