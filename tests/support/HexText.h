/*
 * Builds Intel HEX text from plain values. hexRecord does the real work and keeps the running
 * checksum; the record helpers below only choose the type and the payload. Records carry no line
 * end, so a list of them, closed by kEndOfFile, goes through joinLines to become a file's text.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/HexDigits.h"

namespace orvanta::test {

// One Intel HEX record with a correct checksum, without a line end.
inline std::string hexRecord(std::uint8_t type, std::uint16_t address,
                             const std::vector<std::uint8_t>& data) {
    std::string text = ":";
    unsigned sum = 0;
    auto put = [&](unsigned byte) {
        sum += byte;
        text += kUpperHexDigits[(byte >> 4) & 0xF];
        text += kUpperHexDigits[byte & 0xF];
    };
    // Precondition: at most 255 bytes of data, as the count has just two digits.
    put(static_cast<unsigned>(data.size()));
    put(address >> 8u);
    put(address & 0xFFu);
    put(type);
    for (auto b : data) put(b);
    // Makes all bytes add up to 0 modulo 256: 00 00 00 01 sums to 1 and gives FF. The outer mask
    // turns 0x100 into 00.
    put((0x100 - (sum & 0xFF)) & 0xFF);
    return text;
}

inline std::string dataRecord(std::uint16_t address, const std::vector<std::uint8_t>& data) {
    return hexRecord(0x00, address, data);
}

inline std::string linearAddressRecord(std::uint16_t upper) {
    // High byte first: 0x0800 gives :020000040800F2.
    return hexRecord(0x04, 0, {static_cast<std::uint8_t>(upper >> 8), static_cast<std::uint8_t>(upper)});
}

inline std::string segmentAddressRecord(std::uint16_t segment) {
    return hexRecord(0x02, 0, {static_cast<std::uint8_t>(segment >> 8), static_cast<std::uint8_t>(segment)});
}

inline const std::string kEndOfFile = ":00000001FF";

// `count` bytes counting up from `first`.
inline std::vector<std::uint8_t> bytesFrom(std::uint8_t first, std::size_t count) {
    std::vector<std::uint8_t> bytes(count);
    // Wraps past FF: from FE, four bytes are FE FF 00 01.
    for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<std::uint8_t>(first + i);
    return bytes;
}

// Joins lines with `lineEnd` after each.
inline std::string joinLines(const std::vector<std::string>& lines, const std::string& lineEnd = "\n") {
    std::string text;
    for (const auto& line : lines) text += line + lineEnd;
    return text;
}

}  // namespace orvanta::test
