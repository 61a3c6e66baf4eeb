#pragma once

#include "base/Message.h"

namespace orvanta {

// The sentences of a firmware file's summary, as the window and the page show it under the path:
// "11 records, 200 data bytes from 0x002800 to 0x0028C7. An update sends 4 blocks and takes about
// 0:06." and its first warnings.
inline constexpr MessageText kSummaryRecords =
    ORVANTA_COUNTED_TEXT("FirmwareSummary", "%n records", "%n record");
inline constexpr MessageText kSummaryDataBytes =
    ORVANTA_COUNTED_TEXT("FirmwareSummary", "%n data bytes", "%n data byte");
inline constexpr MessageText kSummaryRange = ORVANTA_TEXT("FirmwareSummary", "%1, %2 from %3 to %4.");
inline constexpr MessageText kSummaryUpdate =
    ORVANTA_COUNTED_TEXT("FirmwareSummary", "An update sends %n blocks and takes about %1.",
                         "An update sends %n block and takes about %1.");
inline constexpr MessageText kSummaryWarning = ORVANTA_TEXT("FirmwareSummary", "Warning: %1.");
inline constexpr MessageText kSummaryMoreWarnings = ORVANTA_COUNTED_TEXT(
    "FirmwareSummary", "%n more warnings are in the details.", "%n more warning is in the details.");

// The warnings the summary shows; the rest are counted, and all are in the details.
inline constexpr std::size_t kWarningsShown = 3;

}  // namespace orvanta
