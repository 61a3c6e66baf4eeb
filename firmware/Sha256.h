#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "base/HexDigits.h"

namespace orvanta {

// SHA-256, as sha256sum prints it: 64 lower-case hex digits. Fed a piece at a time.
class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void update(std::span<const std::uint8_t> bytes);
    void update(const char* text, std::size_t size) {
        update({reinterpret_cast<const std::uint8_t*>(text), size});
    }
    // The digest of everything fed so far; feeding ends with it.
    std::string hex();

private:
    struct Context;
    std::unique_ptr<Context> context_;
};

// The digest of `bytes`, in one go.
std::string sha256Hex(std::span<const std::uint8_t> bytes);

// A digest's bytes as sha256sum prints them.
inline std::string hexDigits(std::span<const std::uint8_t> digest) {
    std::string text;
    for (const std::uint8_t byte : digest) {
        text += kLowerHexDigits[byte >> 4];
        text += kLowerHexDigits[byte & 0xF];
    }
    return text;
}

}  // namespace orvanta
