#pragma once

#include <array>
#include <cstdint>

#include "BootloaderProfile.h"
#include "firmware/FirmwareImage.h"

namespace orvanta {

// One command: report ID 0 in byte 0, then the 64 bytes of one HID output report.
using CommandReport = std::array<std::uint8_t, 65>;

enum class Command : std::uint8_t {
    StatusRequest = 0x02,
    Erase = 0x04,
    WriteBlock = 0x05,
    Reset = 0x08,
};

// A report that carries only its command byte.
CommandReport commandReport(Command command);

// Write block: 56 image bytes from `offset`, addressed in 16-bit units.
//   byte 0     0x00 report ID         byte 5     0x00
//   byte 1     0x05 write block       byte 6     0x38, the number of data bytes
//   bytes 2-4  offset / 2, low first  bytes 7-8  0x00
//   bytes 9-64 firmwareImage[offset] to [offset + 55]; 0x00 past the end of the image
CommandReport writeBlockReport(const FirmwareImage& image, std::uint32_t offset);

}  // namespace orvanta
