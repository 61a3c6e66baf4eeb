#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "Pause.h"
#include "UsbHidDevice.h"
#include "firmware/LoadedFirmware.h"

namespace orvanta {

// The status texts an update shows, in their order.
inline constexpr MessageText kStatusErasing = ORVANTA_TEXT("update", "Erasing old Firmware ...");
inline constexpr MessageText kStatusWriting = ORVANTA_TEXT("update", "Writing new Firmware to Orvanta ...");
inline constexpr MessageText kStatusDone = ORVANTA_TEXT("update", "Update done ...");
// How an update that did not end done is shown, with its reason.
inline constexpr MessageText kStatusFailed = ORVANTA_TEXT("update", "Update failed ... %1");
inline constexpr MessageText kStatusFailedHalfWritten = ORVANTA_TEXT(
    "update", "Update failed ... %1: the Orvanta holds an incomplete firmware, run the update again");
inline constexpr MessageText kStatusNoBootloader = ORVANTA_TEXT("update", "Bootloader not found ... %1");

// Hears of an update as it goes. Called on the thread that runs the update.
class UpdateObserver {
public:
    virtual ~UpdateObserver() = default;
    // One of the status texts above.
    virtual void statusChanged(const MessageText& status) { (void)status; }
    // After each block sent; `sent` runs from 1 to `total`.
    virtual void blocksWritten(std::uint32_t sent, std::uint32_t total) { (void)sent, (void)total; }
    // Before each of the bootloader's pauses.
    virtual void pausing() {}
};

enum class UpdateStep { Start, Open, Status, Erase, Write, Done };

// Each step's name in records ("write") and in sentences ("writing"), in the order of the steps.
struct UpdateStepNames {
    const char* key;
    const char* words;
};
inline constexpr UpdateStepNames kUpdateStepNames[] = {
    {"start", "the start"}, {"open", "the start"}, {"status", "the status request"},
    {"erase", "the erase"}, {"write", "writing"},  {"end", "the end"},
};
constexpr const UpdateStepNames& namesOf(UpdateStep step) { return kUpdateStepNames[static_cast<int>(step)]; }

struct UpdateResult {
    enum class Outcome {
        Done,
        NothingToWrite,  // the image holds nothing at or above 0x2800; the device was not touched
        NoBootloader,    // none found, none that may be opened, another device with its IDs,
                         // or one that another updater holds (see `lookup`)
        DeviceFailed,    // no reply, status 0, a failed send, or the device went away
        Cancelled,       // stopped on request, between two blocks or during a pause
    };
    Outcome outcome = Outcome::Done;
    UpdateStep step = UpdateStep::Start;
    DeviceLookup lookup = DeviceLookup::Ready;  // with NoBootloader: what the search found
    Message why;                                // why it did not end done
    bool firmwareErased = false;                // the device's firmware is gone, perhaps in part rewritten
    std::uint32_t blocksSent = 0;

    bool ok() const { return outcome == Outcome::Done; }
    std::string reason() const { return why.english(); }  // in English
};

struct UpdateSettings {
    // The bootloader's hidapi path; empty: the first one listed.
    std::string devicePath;
    // The bootloader needs these after the erase and after the last block.
    std::chrono::milliseconds pauseAfterErase = kPauseAfterErase;
    std::chrono::milliseconds pauseAfterTransfer = kPauseAfterTransfer;
    Pause pause;
    // Stops the update before it begins, at the next block or during a pause.
    StopCondition stop;
};

// The whole update: open and lock the bootloader (product string checked), select blocking
// reads, then the update's steps. Refuses an image with nothing to send, so a device is never
// erased without something to write; once a stop was asked for, opens nothing.
UpdateResult runUpdate(UsbHidDevice& device, const LoadedFirmware& firmware, UpdateObserver& observer,
                       const UpdateSettings& settings = {});

// The update's steps on a device that is open and locked: ask its status, erase, pause, send
// the image, pause.
UpdateResult runUpdateSteps(UsbHidDevice& device, const LoadedFirmware& firmware, UpdateObserver& observer,
                            const UpdateSettings& settings = {});

// The same on a device that is kept open without its lock: the lock is taken for the steps and
// given up after them. Refused, with nothing sent, while another updater holds it.
UpdateResult runClaimedUpdateSteps(UsbHidDevice& device, const LoadedFirmware& firmware,
                                   UpdateObserver& observer, const UpdateSettings& settings = {});

// A sentence for a status reply that does not let an update go on, such as
// "the bootloader did not answer".
Message statusFailure(const StatusReply& reply);
std::string describeStatusFailure(const StatusReply& reply);

}  // namespace orvanta
