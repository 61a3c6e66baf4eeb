#pragma once

#include <hidapi.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "CommandReport.h"
#include "firmware/DiagnosticSink.h"
#include "firmware/FirmwareImage.h"

namespace orvanta {

// What looking for the bootloader found.
enum class DeviceLookup {
    Found,         // opened; the handle is stored
    NotFound,      // no device with the bootloader's vendor and product ID
    NoAccess,      // such a device is listed but cannot be opened (access rights)
    NotBootloader, // opened, but its product string is another device's; it was closed again
};

// The reply to a status request. `status` is byte 1 of the reply, and 0 whenever the request
// did not get an answer: a device that did not answer must never look ready.
struct StatusReply {
    enum class Outcome { Replied, SendFailed, ReadFailed, NoReply };
    Outcome outcome = Outcome::SendFailed;
    std::uint8_t status = 0;
    std::array<std::uint8_t, 8> firstBytes{};

    bool ready() const { return outcome == Outcome::Replied && status != 0; }
};

// How a block transfer ended.
struct TransferResult {
    enum class Outcome { Done, SendFailed, Cancelled };
    Outcome outcome = Outcome::Done;
    std::uint32_t blocksSent = 0;
    std::uint32_t failedOffset = 0;  // image offset of the block that could not be sent

    bool ok() const { return outcome == Outcome::Done; }
};

// True when hidapi lists a device with the bootloader's IDs. Opens nothing.
bool isBootloaderListed();

// One connection to the Orvanta in bootloader mode, and the commands it understands. Owns its
// hidapi handle: a handle that is replaced, or whose object goes, is closed.
class UsbHidDevice {
public:
    // How long the bootloader may take to answer a status request.
    static constexpr std::chrono::milliseconds kStatusReplyTimeout{5000};

    explicit UsbHidDevice(DiagnosticSink sink = {});
    ~UsbHidDevice();
    UsbHidDevice(const UsbHidDevice&) = delete;
    UsbHidDevice& operator=(const UsbHidDevice&) = delete;

    // Opens the first device that hidapi lists with the bootloader's IDs and stores its handle;
    // stores none when it finds or opens none.
    DeviceLookup orvantaEnumerate();

    // orvantaEnumerate, then the product string check. Only Found leaves a handle stored.
    DeviceLookup openBootloader();

    // The product string of the open device, "" when it has none or cannot be read.
    std::string productString() const;

    hid_device* handle() const { return handle_; }
    void setHandle(hid_device* handle);

    // Later reads wait for their report.
    void selectBlockingReads();

    // The commands; each needs an open handle and writes its diagnostic lines to the sink.
    StatusReply ReadStatusInfo();
    bool EraseFlash();
    bool ResetDevice();

    // Sends the image from 0x2800 up to imageTopAddress in 56-byte blocks. Stops at the first
    // failed send, or before a block once `cancel` is set. `progress` hears of every block sent.
    TransferResult DownloadFirmware(const FirmwareImage& image, std::int32_t imageTopAddress,
                                    const std::function<void(std::uint32_t sent, std::uint32_t total)>& progress = {},
                                    const std::atomic<bool>* cancel = nullptr);

private:
    bool send(const std::uint8_t* report);
    bool sendCommand(Command command, const char* request, const char* success);
    void diagnose(std::string_view text) const;

    DiagnosticSink sink_;
    hid_device* handle_ = nullptr;
};

}  // namespace orvanta
