/*
 * Copies text piece by piece, replacing what a terminal could act on or could not decode. shown()
 * asks sequenceLength() for the next UTF-8 character, then isControl() whether it may pass, and
 * sends the rest through escape().
 */
#include "ShownText.h"

#include <cstdint>

#include "base/HexDigits.h"

namespace orvanta::cli {

namespace {

// The length of the UTF-8 sequence at the start of `text`, 0 when it is not one.
std::size_t sequenceLength(std::string_view text) {
    // The text must not be empty, since its first byte is read at once.
    const auto byte = [&text](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    const std::uint8_t lead = byte(0);
    std::size_t length = 0;
    std::uint32_t point = 0;
    if (lead < 0x80) return 1;
    // 0xC0 and 0xC1 are left out, as they could only start overlong forms of ASCII.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, point = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, point = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, point = lead & 0x07;
    } else {
        return 0;
    }
    if (text.size() < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return 0;
        // Each following byte adds six bits: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
        point = (point << 6) | (byte(i) & 0x3F);
    }
    // A character written in more bytes than it needs is refused, such as E0 80 80 for zero.
    const bool overlong = (length == 3 && point < 0x800) || (length == 4 && point < 0x10000);
    const bool surrogate = point >= 0xD800 && point <= 0xDFFF;
    return overlong || surrogate || point > 0x10FFFF ? 0 : length;
}

bool isControl(std::string_view sequence) {
    const auto lead = static_cast<std::uint8_t>(sequence[0]);
    // Tab and newline count as controls too, so the result stays on one line.
    if (sequence.size() == 1) return lead < 0x20 || lead == 0x7F;
    // U+0080 to U+009F, the C1 controls, some of which terminals act on.
    return sequence.size() == 2 && lead == 0xC2 && static_cast<std::uint8_t>(sequence[1]) < 0xA0;
}

// The byte 0x1B, for example, becomes the four characters \x1b.
void escape(std::string& out, std::string_view bytes) {
    for (const char c : bytes) {
        const auto byte = static_cast<std::uint8_t>(c);
        out += "\\x";
        out += kLowerHexDigits[byte >> 4];
        out += kLowerHexDigits[byte & 0x0F];
    }
}

}  // namespace

std::string shown(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        const std::size_t length = sequenceLength(text);
        // An invalid byte is taken alone, so decoding resumes at the very next one and the loop
        // always advances.
        const std::string_view sequence = text.substr(0, length == 0 ? 1 : length);
        if (length == 0 || isControl(sequence)) {
            escape(out, sequence);
        } else {
            out.append(sequence);
        }
        text.remove_prefix(sequence.size());
    }
    return out;
}

}  // namespace orvanta::cli
