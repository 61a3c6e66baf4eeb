#pragma once

#include <chrono>
#include <cstdint>
#include <string_view>

namespace orvanta {

// The Orvanta's bootloader as the program knows it: how it shows itself, where it wants the
// image, and how long it needs. Its quirks live here, apart from the report format.

// How the Orvanta shows itself on USB while in bootloader mode.
inline constexpr std::uint16_t kBootloaderVendorId = 0x1CD7;
inline constexpr std::uint16_t kBootloaderProductId = 0x4000;
// Compared exactly, case and spaces included: other devices share the two IDs.
inline constexpr std::string_view kBootloaderProductString = "Orvanta Bootloader";

// The bootloader lives below 0x2800; an update sends the image from there up, in blocks of 56
// bytes, each in one write-block report.
inline constexpr std::uint32_t kFirstSentOffset = 0x2800;
inline constexpr std::uint32_t kBlockSize = 56;

// The bootloader needs these after the erase and after the last block.
inline constexpr std::chrono::milliseconds kPauseAfterErase{3000};
inline constexpr std::chrono::milliseconds kPauseAfterTransfer{3000};
// How long it may take to answer a status request.
inline constexpr std::chrono::milliseconds kStatusReplyTimeout{5000};

}  // namespace orvanta
