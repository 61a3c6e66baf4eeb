#pragma once

#include <string_view>

namespace orvanta {

// What looking for the bootloader found.
enum class DeviceLookup {
    Found,          // opened; the handle is stored
    NotFound,       // no device with the bootloader's vendor and product ID
    NoAccess,       // such a device is listed but cannot be opened (access rights)
    NotBootloader,  // opened, but its product string is another device's; it was closed again
    Busy,           // another updater holds the device's lock; nothing was opened or sent
    LockFailed,     // the device's lock file could not be made; nothing was opened or sent
};

// One sentence for each outcome, such as "no bootloader found", for both front ends.
constexpr std::string_view describeLookup(DeviceLookup lookup) {
    switch (lookup) {
        case DeviceLookup::Found: return "bootloader found";
        case DeviceLookup::NotFound: return "no bootloader found";
        case DeviceLookup::NoAccess: return "the bootloader cannot be opened: no access rights";
        case DeviceLookup::NotBootloader: return "the device with the bootloader's USB IDs is not an Orvanta bootloader";
        case DeviceLookup::Busy: return "the bootloader is busy: another update is running";
        case DeviceLookup::LockFailed: return "the bootloader cannot be locked for this update";
    }
    return {};
}

}  // namespace orvanta
