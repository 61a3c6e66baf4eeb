#pragma once

#include <array>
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

// One Intel HEX record: ":LLAAAATT<data>CC".
struct HexRecord {
    static constexpr int kMaxDataBytes = 255;

    std::uint8_t length = 0;
    std::uint16_t address = 0;
    std::uint8_t type = 0;
    std::array<std::uint8_t, kMaxDataBytes> data{};
    std::uint8_t checksum = 0;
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
    unsigned sum = record.length + (record.address >> 8) + (record.address & 0xFF) + record.type +
                   record.checksum;
    for (int i = 0; i < record.length; ++i) sum += record.data[static_cast<std::size_t>(i)];
    return (sum & 0xFF) == 0;
}

}  // namespace orvanta
