#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace orvanta {

enum class RecordType : std::uint8_t {
    Data = 0x00,
    EndOfFile = 0x01,
    ExtendedSegmentAddress = 0x02,
    StartSegmentAddress = 0x03,
    ExtendedLinearAddress = 0x04,
    StartLinearAddress = 0x05,
};

// One Intel HEX record, ":LLAAAATT<data>CC", held as the bytes its digits stand for.
struct HexRecord {
    static constexpr std::size_t kMaxDataBytes = 255;

    // Length, address (high byte first), type, data, checksum.
    std::array<std::uint8_t, 4 + kMaxDataBytes + 1> bytes{};

    constexpr std::uint8_t length() const { return bytes[0]; }
    constexpr std::uint16_t address() const { return static_cast<std::uint16_t>((bytes[1] << 8) | bytes[2]); }
    constexpr std::uint8_t type() const { return bytes[3]; }
    constexpr const std::uint8_t* data() const { return bytes.data() + 4; }
    constexpr std::uint8_t checksum() const { return bytes[4 + length()]; }
};

// 0 to 15 for a hex digit of either case, 255 for anything else.
constexpr std::uint8_t hexDigitValue(char c) {
    if (c >= '0' && c <= '9') return static_cast<std::uint8_t>(c - '0');
    if (c >= 'A' && c <= 'F') return static_cast<std::uint8_t>(c - 'A' + 10);
    if (c >= 'a' && c <= 'f') return static_cast<std::uint8_t>(c - 'a' + 10);
    return 255;
}

// All bytes of a record, the checksum included, add up to 0 modulo 256.
constexpr bool verifyRecord(const HexRecord& record) {
    unsigned sum = 0;
    for (std::size_t i = 0; i < 5u + record.length(); ++i) sum += record.bytes[i];
    return (sum & 0xFF) == 0;
}

}  // namespace orvanta
