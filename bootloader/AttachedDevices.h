#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "DeviceLookup.h"

namespace orvanta {

// A device attached with the bootloader's vendor and product ID.
struct AttachedDevice {
    enum class State { Ready, NoAccess, NotBootloader };
    std::string path;
    std::string serialNumber;   // "" when it has none
    std::string productString;  // as listed
    State state = State::Ready;

    bool ready() const { return state == State::Ready; }
};

// Every such device, in hidapi's order. Each is opened for a moment to tell a bootloader from
// another device and from one without access rights; none is locked or sent anything.
std::vector<AttachedDevice> listAttachedDevices();

// The state of the device at `path`, found the same way.
AttachedDevice::State probeDevice(const std::string& path);

// "ready", "no access rights" or "not an Orvanta bootloader".
constexpr std::string_view describeState(AttachedDevice::State state) {
    switch (state) {
        case AttachedDevice::State::Ready: return "ready";
        case AttachedDevice::State::NoAccess: return "no access rights";
        case AttachedDevice::State::NotBootloader: return "not an Orvanta bootloader";
    }
    return {};
}

// What opening a device in `state` finds.
constexpr DeviceLookup lookupFor(AttachedDevice::State state) {
    switch (state) {
        case AttachedDevice::State::Ready: return DeviceLookup::Found;
        case AttachedDevice::State::NoAccess: return DeviceLookup::NoAccess;
        case AttachedDevice::State::NotBootloader: return DeviceLookup::NotBootloader;
    }
    return DeviceLookup::NotFound;
}

// The device whose path or serial number is `id`, matched exactly; none if no device matches.
const AttachedDevice* findDevice(const std::vector<AttachedDevice>& devices, std::string_view id);

}  // namespace orvanta
