#pragma once

#include <string_view>

#include "base/Message.h"

namespace orvanta {

// What looking for the bootloader found: whether a device can be worked on, and if not, why. The
// one answer of the lock, the listing and the opening alike.
enum class DeviceLookup {
    Ready,          // opened, its product string checked (and its lock held, when asked for)
    NotFound,       // no device with the bootloader's vendor and product ID
    NoAccess,       // such a device is listed but cannot be opened (access rights)
    NotBootloader,  // opened, but its product string is another device's; it was closed again
    Busy,           // another updater holds the device's lock; nothing was opened or sent
    LockFailed,     // the device's lock file could not be made; nothing was opened or sent
};

// One sentence for each outcome, such as "no bootloader found", for both front ends.
inline constexpr MessageText kLookupFound = ORVANTA_TEXT("bootloader", "bootloader found");
inline constexpr MessageText kLookupNotFound = ORVANTA_TEXT("bootloader", "no bootloader found");
inline constexpr MessageText kLookupNoAccess =
    ORVANTA_TEXT("bootloader", "the bootloader cannot be opened: no access rights");
inline constexpr MessageText kLookupNotBootloader =
    ORVANTA_TEXT("bootloader", "the device with the bootloader's USB IDs is not an Orvanta bootloader");
inline constexpr MessageText kLookupBusy =
    ORVANTA_TEXT("bootloader", "the bootloader is busy: another update is running");
inline constexpr MessageText kLookupLockFailed =
    ORVANTA_TEXT("bootloader", "the bootloader cannot be locked for this update");

// What the user can do about it, where the window says so: %1 is the sentence above.
inline constexpr MessageText kLookupNotFoundAdvice =
    ORVANTA_TEXT("bootloader", "%1: connect the Orvanta in bootloader mode");
inline constexpr MessageText kLookupNoAccessAdvice =
    ORVANTA_TEXT("bootloader", "%1. See \"Access rights\" in the README.");

constexpr const MessageText& lookupText(DeviceLookup lookup) {
    switch (lookup) {
        case DeviceLookup::Ready:
            return kLookupFound;
        case DeviceLookup::NotFound:
            return kLookupNotFound;
        case DeviceLookup::NoAccess:
            return kLookupNoAccess;
        case DeviceLookup::NotBootloader:
            return kLookupNotBootloader;
        case DeviceLookup::Busy:
            return kLookupBusy;
        case DeviceLookup::LockFailed:
            return kLookupLockFailed;
    }
    return kLookupNotFound;
}

constexpr std::string_view describeLookup(DeviceLookup lookup) { return lookupText(lookup).text; }

}  // namespace orvanta
