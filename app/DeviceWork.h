#pragma once

#include <string>

#include "bootloader/UsbHidDevice.h"

namespace orvanta {

// What a plainer device command on the kept device found, on the worker thread.
struct Claimed {
    DeviceLookup lookup = DeviceLookup::Ready;
    StatusReply reply;
    bool sent = false;
    std::string error;  // what hidapi said of a send that failed
};

// Runs `command(claimed)` on `device` while holding its lock, so that no other updater meets it
// halfway; the lock is given up after it.
template <typename Command>
Claimed whileClaimed(UsbHidDevice& device, Command command) {
    Claimed claimed;
    claimed.lookup = device.claim();
    if (claimed.lookup != DeviceLookup::Ready) return claimed;
    command(claimed);
    device.release();
    return claimed;
}

}  // namespace orvanta
