#include "AttachedDevices.h"

#include <hidapi.h>

#include <cwchar>

#include "DeviceIdentity.h"
#include "UsbHidDevice.h"
#include "WideString.h"

namespace orvanta {

namespace {

std::string wide(const wchar_t* text) { return text != nullptr ? wideToUtf8(text, std::wcslen(text)) : std::string(); }

}  // namespace

AttachedDevice::State probeDevice(const std::string& path) {
    // The same check as before any command: the product string the open device gives.
    UsbHidDevice probe;
    switch (probe.openBootloader(Claim::None, path)) {
        case DeviceLookup::Found: return AttachedDevice::State::Ready;
        case DeviceLookup::NotBootloader: return AttachedDevice::State::NotBootloader;
        case DeviceLookup::NotFound:  // gone meanwhile
        case DeviceLookup::NoAccess:
        case DeviceLookup::Busy:
        case DeviceLookup::LockFailed: return AttachedDevice::State::NoAccess;
    }
    return AttachedDevice::State::NoAccess;
}

std::vector<AttachedDevice> listAttachedDevices() {
    std::vector<AttachedDevice> attached;
    hid_device_info* devices = hid_enumerate(kBootloaderVendorId, kBootloaderProductId);
    for (const hid_device_info* info = devices; info != nullptr; info = info->next) {
        attached.push_back({info->path, wide(info->serial_number), wide(info->product_string), AttachedDevice::State::Ready});
    }
    hid_free_enumeration(devices);
    for (auto& device : attached) device.state = probeDevice(device.path);
    return attached;
}

const AttachedDevice* findDevice(const std::vector<AttachedDevice>& devices, std::string_view id) {
    for (const auto& device : devices) {
        if (device.path == id || (!device.serialNumber.empty() && device.serialNumber == id)) return &device;
    }
    return nullptr;
}

}  // namespace orvanta
