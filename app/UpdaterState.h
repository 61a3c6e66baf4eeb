#pragma once

#include <QString>
#include <memory>

#include "bootloader/UsbHidDevice.h"
#include "firmware/LoadedFirmware.h"
#include "firmware/ReadResult.h"

namespace orvanta {

// What the window's actions share, one per application.
struct UpdaterState {
    bool firmwareFileOK = false;                  // the last file read holds data to send
    bool bootloaderPresent = false;               // the last device search found the bootloader
    std::unique_ptr<UsbHidDevice> currentDevice;  // replaced by each device search
    LoadedFirmware firmware;                      // the image the last reading filled, and its top
    QString readPath;                             // the file that reading read
    ReadResult lastReading;                       // and what it found
    // After "Update done ...", until the next device search or reading applies the rule again.
    bool updateDone = false;
};

}  // namespace orvanta
