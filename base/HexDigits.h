#pragma once

namespace orvanta {

// The digits of base 16, as the reader's diagnostic lines and file names use them, and as
// sha256sum prints hashes.
inline constexpr char kUpperHexDigits[] = "0123456789ABCDEF";
inline constexpr char kLowerHexDigits[] = "0123456789abcdef";

}  // namespace orvanta
