#pragma once

#include <cstdint>
#include <memory>

#include "bootloader/UsbHidDevice.h"
#include "firmware/LoadedFirmware.h"

namespace orvanta {

// What the window's actions share, one per application.
struct UpdaterState {
    bool firmwareFileOK = false;                  // the last file opened was read and holds data to send
    bool bootloaderPresent = false;               // the last device search found the bootloader
    std::unique_ptr<UsbHidDevice> currentDevice;  // replaced by each device search
    LoadedFirmware firmware;  // the image the last reading filled, and the end of its data
};

}  // namespace orvanta
