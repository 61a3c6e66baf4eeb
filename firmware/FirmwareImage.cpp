#include "FirmwareImage.h"

#include <cstdlib>
#include <new>

// Under AddressSanitizer the image stays on the heap, where a write past its end is caught.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORVANTA_IMAGE_ON_HEAP 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || !defined(__linux__)
#define ORVANTA_IMAGE_ON_HEAP 1
#endif

#ifndef ORVANTA_IMAGE_ON_HEAP
#include <sys/mman.h>
#endif

namespace orvanta {

// Fresh zero pages, nothing written twice. On Linux they are all mapped in one call: a full
// image is written anyway, and 256 separate page faults cost more than the reading itself.
FirmwareImage::FirmwareImage() {
#ifndef ORVANTA_IMAGE_ON_HEAP
    void* pages = ::mmap(nullptr, kImageSize, PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    if (pages == MAP_FAILED) throw std::bad_alloc();
    bytes_.reset(static_cast<std::uint8_t*>(pages));
#else
    bytes_.reset(static_cast<std::uint8_t*>(std::calloc(kImageSize, 1)));
    if (!bytes_) throw std::bad_alloc();
#endif
}

void FirmwareImage::Release::operator()(std::uint8_t* bytes) const {
#ifndef ORVANTA_IMAGE_ON_HEAP
    ::munmap(bytes, kImageSize);
#else
    std::free(bytes);
#endif
}

}  // namespace orvanta
