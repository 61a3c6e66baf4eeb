#pragma once

#include <cstdint>
#include <string_view>

namespace orvanta {

// How the Orvanta shows itself on USB while in bootloader mode.
inline constexpr std::uint16_t kBootloaderVendorId = 0x1CD7;
inline constexpr std::uint16_t kBootloaderProductId = 0x4000;
// Compared exactly, case and spaces included: other devices share the two IDs.
inline constexpr std::string_view kBootloaderProductString = "Orvanta Bootloader";

}  // namespace orvanta
