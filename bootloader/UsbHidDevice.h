#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "CommandReport.h"
#include "DeviceLock.h"
#include "DeviceLookup.h"
#include "base/DiagnosticSink.h"
#include "base/StopCondition.h"
#include "firmware/LoadedFirmware.h"

struct hid_device_;

namespace orvanta {

// The reply to a status request. `status` is byte 1 of the reply, and 0 whenever the request
// did not get an answer: a device that did not answer must never look ready.
struct StatusReply {
    enum class Outcome { Replied, SendFailed, ReadFailed, NoReply };
    Outcome outcome = Outcome::SendFailed;
    std::uint8_t status = 0;
    std::array<std::uint8_t, 8> firstBytes{};

    bool ready() const { return outcome == Outcome::Replied && status != 0; }

    std::string error;  // with SendFailed and ReadFailed: what hidapi said, "" when it said nothing
};

// The reply's first 8 bytes, "02 01 00 00 00 00 00 00".
std::string statusBytesText(const StatusReply& reply);

// How a block transfer ended.
struct TransferResult {
    enum class Outcome { Done, SendFailed, Cancelled };
    Outcome outcome = Outcome::Done;
    std::uint32_t blocksSent = 0;
    std::uint32_t failedOffset = 0;  // image offset of the block that could not be sent
    std::string error;               // what hidapi said of it, "" when it said nothing

    bool ok() const { return outcome == Outcome::Done; }
};

// Whether opening the bootloader also takes its lock (DeviceLock): work that sends commands
// does; a look at what is attached does not, and is never held up by another updater.
enum class Claim { None, Exclusive };

// One connection to the Orvanta in bootloader mode, and the commands it understands. Owns its
// hidapi handle and its lock: a handle that is replaced, or whose object goes, is closed.
class UsbHidDevice {
public:
    explicit UsbHidDevice(DiagnosticSink sink = {});
    ~UsbHidDevice();
    UsbHidDevice(const UsbHidDevice&) = delete;
    UsbHidDevice& operator=(const UsbHidDevice&) = delete;

    // Opens the device at `path`, or with no path the first one that hidapi lists with the
    // bootloader's IDs, and checks its product string: only an Orvanta bootloader is kept open
    // (Found). With Claim::Exclusive its lock is taken first.
    DeviceLookup openBootloader(Claim claim = Claim::None, std::string_view path = {});

    // Takes the lock of the open device, for work on a device opened without it. Found when
    // the lock is held.
    DeviceLookup claim();
    // Gives the lock up; the device stays open.
    void release() { lock_.reset(); }

    bool isOpen() const { return handle_ != nullptr; }
    // The hidapi path of the device last listed, "" before any.
    const std::string& path() const { return path_; }
    // After Busy: the process that holds the lock, 0 if it is not known.
    long lockHolder() const { return lockHolder_; }
    // After LockFailed: why.
    const std::string& lockError() const { return lockError_; }

    // The product string of the open device, "" when it has none or cannot be read.
    std::string productString() const;
    // What hidapi said of the last command that failed, "" when it said nothing.
    const std::string& lastError() const { return lastError_; }

    // Later reads wait for their report.
    void selectBlockingReads();

    // Whether the device opened is still attached, found without sending it anything: a device
    // that was unplugged, even one plugged in again since, leaves its handle dead.
    bool stillAttached();

    // The commands; each needs an open device and writes its diagnostic lines to the sink.
    StatusReply ReadStatusInfo();
    bool EraseFlash();
    bool ResetDevice();

    // Sends the image from 0x2800 up to its top address in 56-byte blocks. Stops at the first
    // failed send, or before a block once `stop` holds. `progress` hears of every block sent.
    TransferResult DownloadFirmware(
        const LoadedFirmware& firmware,
        const std::function<void(std::uint32_t sent, std::uint32_t total)>& progress = {},
        StopCondition stop = {});

private:
    // Opens the device as openBootloader does, without looking at what it is.
    DeviceLookup orvantaEnumerate(Claim claim, std::string_view path);
    void adopt(hid_device_* handle);
    // Notes what hidapi says of the failure just met, and writes it on a diagnostic line of its own.
    void noteError();
    DeviceLookup takeLock();
    bool send(const std::uint8_t* report);
    bool sendCommand(Command command, const char* request, const char* success);
    void diagnose(std::string_view text) const;

    DiagnosticSink sink_;
    hid_device_* handle_ = nullptr;
    std::string path_;
    std::unique_ptr<DeviceLock> lock_;
    long lockHolder_ = 0;
    std::string lockError_;
    std::string lastError_;
};

}  // namespace orvanta
