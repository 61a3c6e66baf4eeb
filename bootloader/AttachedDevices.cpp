#include "AttachedDevices.h"

#include <hidapi.h>

#include <cwchar>

#include "BootloaderProfile.h"
#include "DeviceLock.h"
#include "UsbHidDevice.h"
#include "WideString.h"

namespace orvanta {

namespace {

std::string wide(const wchar_t* text) {
    return text != nullptr ? wideToUtf8(text, std::wcslen(text)) : std::string();
}

}  // namespace

DeviceLookup probeDevice(const std::string& path) {
    // The same check as before any command: the product string the open device gives. Whether
    // another updater holds it is read from the kernel, without taking the lock.
    UsbHidDevice probe;
    const DeviceLookup lookup = probe.openBootloader(Claim::None, path);
    if (lookup == DeviceLookup::Ready && DeviceLock::holder(path) != 0) return DeviceLookup::Busy;
    // Gone meanwhile, or no lock to be had: it cannot be opened either.
    return lookup == DeviceLookup::NotFound || lookup == DeviceLookup::LockFailed ? DeviceLookup::NoAccess
                                                                                  : lookup;
}

// The one walk over hidapi's list.
std::vector<ListedDevice> listedBootloaders() {
    std::vector<ListedDevice> listed;
    hid_device_info* devices = hid_enumerate(kBootloaderVendorId, kBootloaderProductId);
    for (const hid_device_info* info = devices; info != nullptr; info = info->next) {
        listed.push_back({info->path, wide(info->serial_number), wide(info->product_string)});
    }
    hid_free_enumeration(devices);
    return listed;
}

std::vector<AttachedDevice> listAttachedDevices() {
    std::vector<AttachedDevice> attached;
    for (auto& device : listedBootloaders()) {
        const auto state = probeDevice(device.path);
        attached.push_back(
            {std::move(device.path), std::move(device.serialNumber), std::move(device.productString), state});
    }
    return attached;
}

std::vector<std::string> listedBootloaderPaths() {
    std::vector<std::string> paths;
    for (auto& device : listedBootloaders()) paths.push_back(std::move(device.path));
    return paths;
}

std::vector<const AttachedDevice*> findDevices(const std::vector<AttachedDevice>& devices,
                                               std::string_view id) {
    std::vector<const AttachedDevice*> found;
    for (const auto& device : devices) {
        if (device.path == id || (!device.serialNumber.empty() && device.serialNumber == id))
            found.push_back(&device);
    }
    return found;
}

}  // namespace orvanta
