#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "DeviceLookup.h"

namespace orvanta {

// A device attached with the bootloader's vendor and product ID.
struct AttachedDevice {
    enum class State {
        Ready,
        NoAccess,       // listed, but it cannot be opened
        NotBootloader,  // another device with the same IDs
        Busy,           // another updater holds its lock
    };
    std::string path;
    std::string serialNumber;   // "" when it has none
    std::string productString;  // as listed
    State state = State::Ready;

    bool ready() const { return state == State::Ready; }
};

// Every such device, in hidapi's order. Each is opened for a moment to tell a bootloader from
// another device and from one without access rights; none is locked or sent anything, and one
// whose lock another updater holds is Busy.
std::vector<AttachedDevice> listAttachedDevices();

// The state of the device at `path`, found the same way.
AttachedDevice::State probeDevice(const std::string& path);

// What hidapi says of a device with the bootloader's IDs, before anything is opened.
struct ListedDevice {
    std::string path;
    std::string serialNumber;  // "" when it has none
    std::string productString;
};

// The devices listed with the bootloader's IDs, in hidapi's order. Opens nothing.
std::vector<ListedDevice> listedBootloaders();
std::vector<std::string> listedBootloaderPaths();

// "ready", "no access rights", "not an Orvanta bootloader" or "busy".
inline constexpr MessageText kStateReady = ORVANTA_TEXT("bootloader", "ready");
inline constexpr MessageText kStateNoAccess = ORVANTA_TEXT("bootloader", "no access rights");
inline constexpr MessageText kStateNotBootloader = ORVANTA_TEXT("bootloader", "not an Orvanta bootloader");
inline constexpr MessageText kStateBusy = ORVANTA_TEXT("bootloader", "busy");

constexpr const MessageText& stateText(AttachedDevice::State state) {
    switch (state) {
        case AttachedDevice::State::Ready:
            return kStateReady;
        case AttachedDevice::State::NoAccess:
            return kStateNoAccess;
        case AttachedDevice::State::NotBootloader:
            return kStateNotBootloader;
        case AttachedDevice::State::Busy:
            return kStateBusy;
    }
    return kStateNoAccess;
}

constexpr std::string_view describeState(AttachedDevice::State state) { return stateText(state).text; }

// What opening a device in `state` finds.
constexpr DeviceLookup lookupFor(AttachedDevice::State state) {
    switch (state) {
        case AttachedDevice::State::Ready:
            return DeviceLookup::Found;
        case AttachedDevice::State::NoAccess:
            return DeviceLookup::NoAccess;
        case AttachedDevice::State::NotBootloader:
            return DeviceLookup::NotBootloader;
        case AttachedDevice::State::Busy:
            return DeviceLookup::Busy;
    }
    return DeviceLookup::NotFound;
}

// The devices whose path or serial number is `id`, matched exactly. More than one means the ID
// is ambiguous: several devices share a serial number.
std::vector<const AttachedDevice*> findDevices(const std::vector<AttachedDevice>& devices,
                                               std::string_view id);

}  // namespace orvanta
