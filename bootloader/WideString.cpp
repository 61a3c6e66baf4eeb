/*
 * Turns wide text into UTF-8 one code point at a time, stopping at the first NUL or at length,
 * whichever comes first.
 */
#include "WideString.h"

namespace orvanta {

namespace {

void appendUtf8(std::string& out, char32_t c) {
    // UTF-8 has no form for a lone surrogate or a value past 0x10FFFF; each becomes U+FFFD.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

std::string wideToUtf8(const wchar_t* text, std::size_t length) {
    std::string out;
    for (std::size_t i = 0; i < length && text[i] != L'\0'; ++i) {
        auto c = static_cast<char32_t>(text[i]);
        // Where wchar_t has 16 bits, two units can make one character: D83D DE00 gives 0x10000 +
        // 0xF400 + 0x200 = 0x1F600. An unpaired half goes on to appendUtf8 as it is.
        if constexpr (sizeof(wchar_t) == 2) {
            if (c >= 0xD800 && c <= 0xDBFF && i + 1 < length) {
                const auto low = static_cast<char32_t>(text[i + 1]);
                if (low >= 0xDC00 && low <= 0xDFFF) {
                    c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                    ++i;
                }
            }
        }
        appendUtf8(out, c);
    }
    return out;
}

}  // namespace orvanta
