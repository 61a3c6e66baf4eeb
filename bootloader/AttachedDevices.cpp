#include "AttachedDevices.h"

#include "DeviceLock.h"
#include "UsbHidDevice.h"

namespace orvanta {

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

std::vector<AttachedDevice> listAttachedDevices() {
    std::vector<AttachedDevice> attached;
    for (auto& device : listedBootloaders()) {
        const auto state = probeDevice(device.path);
        attached.push_back(
            {std::move(device.path), std::move(device.serialNumber), std::move(device.productString), state});
    }
    return attached;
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
