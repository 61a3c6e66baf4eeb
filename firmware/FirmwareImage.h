#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>

namespace orvanta {

// The bootloader addresses 1 MiB of flash; the image mirrors it byte for byte.
inline constexpr std::uint32_t kImageSize = 0x100000;

// The firmware data read from a HEX file, zero where no record wrote.
class FirmwareImage {
public:
    FirmwareImage();

    // Zeroes what was written since the last clear: a small file costs little to read again.
    void clear() {
        if (dirtyEnd_ > dirtyBegin_) std::memset(bytes_.get() + dirtyBegin_, 0, dirtyEnd_ - dirtyBegin_);
        dirtyBegin_ = kImageSize;
        dirtyEnd_ = 0;
    }

    // `count` bytes at `offset`; the caller keeps them inside the image.
    void write(std::uint32_t offset, const std::uint8_t* data, std::size_t count) {
        std::memcpy(bytes_.get() + offset, data, count);
        if (offset < dirtyBegin_) dirtyBegin_ = offset;
        if (offset + count > dirtyEnd_) dirtyEnd_ = static_cast<std::uint32_t>(offset + count);
    }

    // The span of offsets written since the last clear, from `begin` up to `end`; empty if none.
    struct Range {
        std::uint32_t begin;
        std::uint32_t end;
    };
    Range writtenRange() const {
        return dirtyEnd_ > dirtyBegin_ ? Range{dirtyBegin_, dirtyEnd_} : Range{0, 0};
    }

    const std::uint8_t* data() const { return bytes_.get(); }
    std::span<const std::uint8_t> bytes() const { return {bytes_.get(), kImageSize}; }
    std::uint8_t operator[](std::size_t offset) const { return bytes_[offset]; }

private:
    // Exactly kImageSize bytes, so that a sanitizer sees any write past the end.
    struct Release {
        void operator()(std::uint8_t* bytes) const;
    };
    std::unique_ptr<std::uint8_t[], Release> bytes_;
    std::uint32_t dirtyBegin_ = kImageSize;
    std::uint32_t dirtyEnd_ = 0;
};

}  // namespace orvanta
