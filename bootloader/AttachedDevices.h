#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "DeviceLookup.h"
#include "ListedDevices.h"

namespace orvanta {

// A device attached with the bootloader's vendor and product ID.
struct AttachedDevice {
    std::string path;
    std::string serialNumber;   // "" when it has none
    std::string productString;  // as listed
    // Ready, NoAccess (listed, but it cannot be opened), NotBootloader (another device with the
    // same IDs) or Busy (another updater holds its lock).
    DeviceLookup state = DeviceLookup::Ready;

    bool ready() const { return state == DeviceLookup::Ready; }
};

// Every such device, in hidapi's order. Each is opened for a moment to tell a bootloader from
// another device and from one without access rights; none is locked or sent anything, and one
// whose lock another updater holds is Busy.
std::vector<AttachedDevice> listAttachedDevices();

// The state of the device at `path`, found the same way.
DeviceLookup probeDevice(const std::string& path);

// "ready", "no access rights", "not an Orvanta bootloader" or "busy".
inline constexpr MessageText kStateReady = ORVANTA_TEXT("bootloader", "ready");
inline constexpr MessageText kStateNoAccess = ORVANTA_TEXT("bootloader", "no access rights");
inline constexpr MessageText kStateNotBootloader = ORVANTA_TEXT("bootloader", "not an Orvanta bootloader");
inline constexpr MessageText kStateBusy = ORVANTA_TEXT("bootloader", "busy");

constexpr const MessageText& stateText(DeviceLookup state) {
    switch (state) {
        case DeviceLookup::Ready:
            return kStateReady;
        case DeviceLookup::NoAccess:
            return kStateNoAccess;
        case DeviceLookup::NotBootloader:
            return kStateNotBootloader;
        case DeviceLookup::Busy:
            return kStateBusy;
        case DeviceLookup::NotFound:  // gone meanwhile: it cannot be opened either
        case DeviceLookup::LockFailed:
            break;
    }
    return kStateNoAccess;
}

constexpr std::string_view describeState(DeviceLookup state) { return stateText(state).text; }

// The devices whose path or serial number is `id`, matched exactly. More than one means the ID
// is ambiguous: several devices share a serial number.
std::vector<const AttachedDevice*> findDevices(const std::vector<AttachedDevice>& devices,
                                               std::string_view id);

}  // namespace orvanta
