#include "HexRecordDecoder.h"

#include <algorithm>
#include <array>
#include <string>

#include "base/HexDigits.h"

namespace orvanta {

namespace {

// ':' plus length, address, type and checksum pairs: the shortest possible record.
constexpr std::size_t kMinRecordChars = 11;

constexpr auto kDigitValues = [] {
    std::array<std::uint8_t, 256> table{};
    for (int i = 0; i < 256; ++i) table[static_cast<std::size_t>(i)] = hexDigitValue(static_cast<char>(i));
    return table;
}();

inline std::uint8_t digitValue(char c) { return kDigitValues[static_cast<unsigned char>(c)]; }

// What the reader says of a line that is no record, for both front ends; the window translates them.
constexpr MessageText kNoColon = ORVANTA_TEXT("reader", "line does not begin with ':'");
constexpr MessageText kSecondColon = ORVANTA_TEXT("reader", "second ':' in the line, at column %1");
constexpr MessageText kNotADigit = ORVANTA_TEXT("reader", "character %1 at column %2 is not a hex digit");
constexpr MessageText kTooShort = ORVANTA_TEXT("reader", "record too short");
constexpr MessageText kShorterThanLength =
    ORVANTA_TEXT("reader", "record shorter than its length field says");
constexpr MessageText kLongerThanLength = ORVANTA_TEXT("reader", "record longer than its length field says");

std::string describeCharacter(char c) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x21 && byte < 0x7F) return std::string("'") + c + "'";
    return "0x" + upperHexText(byte, 2);
}

Message notADigit(std::string_view line, std::size_t i) {
    if (line[i] == ':') return message(kSecondColon, {std::to_string(i + 1)});
    return message(kNotADigit, {describeCharacter(line[i]), std::to_string(i + 1)});
}

}  // namespace

Message decodeRecord(std::string_view line, HexRecord& record) {
    if (line.empty() || line.front() != ':') return message(kNoColon);
    const char* const digits = line.data() + 1;
    const std::size_t digitCount = line.size() - 1;
    const std::size_t pairs = std::min(digitCount / 2, record.bytes.size());
    std::uint8_t seen = 0;  // 0xFF once any character is not a digit
    for (std::size_t i = 0; i < pairs; ++i) {
        const std::uint8_t high = digitValue(digits[2 * i]);
        const std::uint8_t low = digitValue(digits[2 * i + 1]);
        seen |= high | low;
        record.bytes[i] = static_cast<std::uint8_t>(high << 4 | (low & 0x0F));
    }
    if ((seen & 0xF0) != 0 || 2 * pairs != digitCount) {
        // Something is wrong; the first character that is not a digit comes first.
        for (std::size_t i = 1; i < line.size(); ++i) {
            if (digitValue(line[i]) > 15) return notADigit(line, i);
        }
    }
    if (line.size() < kMinRecordChars) return message(kTooShort);
    const std::size_t expected = kMinRecordChars + 2 * std::size_t{record.length()};
    if (line.size() < expected) return message(kShorterThanLength);
    if (line.size() > expected) return message(kLongerThanLength);
    return {};
}

}  // namespace orvanta
