// DeviceLock in the page: a browser has no device nodes to lock. One update per device across
// tabs is the page's own (the Web Locks API, web/src/page.js).
#include "bootloader/DeviceLock.h"

namespace orvanta {

DeviceLock::Attempt DeviceLock::acquire(std::string_view) {
    return {std::unique_ptr<DeviceLock>(new DeviceLock(-1)), DeviceLookup::Ready, 0, {}};
}

long DeviceLock::holder(std::string_view) { return 0; }

std::filesystem::path DeviceLock::fallbackFile(std::string_view) { return {}; }

DeviceLock::~DeviceLock() { (void)fd_; }

}  // namespace orvanta
