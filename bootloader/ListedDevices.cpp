/*
 * Copies hidapi's linked list of attached devices into strings the caller owns, so nothing of
 * hidapi's memory outlives the walk.
 */
#include "ListedDevices.h"

#include <hidapi.h>

#include <cwchar>

#include "BootloaderProfile.h"
#include "WideString.h"

namespace orvanta {

namespace {

// hidapi may leave these texts null; that becomes an empty string.
std::string wide(const wchar_t* text) {
    return text != nullptr ? wideToUtf8(text, std::wcslen(text)) : std::string();
}

}  // namespace

// The one walk over hidapi's list.
std::vector<ListedDevice> listedBootloaders() {
    std::vector<ListedDevice> listed;
    hid_device_info* devices = hid_enumerate(kBootloaderVendorId, kBootloaderProductId);
    for (const hid_device_info* info = devices; info != nullptr; info = info->next) {
        listed.push_back({info->path, wide(info->serial_number), wide(info->product_string)});
    }
    // Only after the loop: freeing the list also frees the texts that info points to.
    hid_free_enumeration(devices);
    return listed;
}

std::vector<std::string> listedBootloaderPaths() {
    std::vector<std::string> paths;
    for (auto& device : listedBootloaders()) paths.push_back(std::move(device.path));
    return paths;
}

}  // namespace orvanta
