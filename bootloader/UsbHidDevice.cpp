/*
 * Holds one hidapi handle together with the lock that keeps other updaters off the same device,
 * and sends the bootloader's commands through it. An open first drops the old handle and lock,
 * settles on a path, takes the lock if asked, and only then opens; openBootloader keeps the result
 * only if the product string matches. Commands all pass through send, which doesn't check the
 * handle, so a successful open must come first. A failed command is noted in lastError_, which
 * later successes don't clear.
 */
#include "UsbHidDevice.h"

#include <hidapi.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>

#include "BootloaderProfile.h"
#include "CommandReport.h"
#include "ListedDevices.h"
#include "UpdateRange.h"
#include "WideString.h"

namespace orvanta {

namespace {

// hidapi's product strings are cut to this many wide characters, NUL included.
constexpr std::size_t kProductStringLength = 100;

}  // namespace

std::string statusBytesText(const StatusReply& reply) {
    const auto& b = reply.firstBytes;
    char text[32];
    // Eight pairs of digits and seven spaces make 23 characters, so 32 leaves room for the NUL.
    std::snprintf(text, sizeof text, "%02x %02x %02x %02x %02x %02x %02x %02x", b[0], b[1], b[2], b[3], b[4],
                  b[5], b[6], b[7]);
    return text;
}

UsbHidDevice::UsbHidDevice(DiagnosticSink sink) : sink_(std::move(sink)) {}

UsbHidDevice::~UsbHidDevice() { adopt(nullptr); }

void UsbHidDevice::adopt(hid_device* handle) {
    // Adopting the handle already held must not close it. Passing null closes the device and gives
    // up its lock; a new handle leaves lock_ alone, since an exclusive open takes the lock before
    // it has the handle.
    if (handle_ != nullptr && handle_ != handle) hid_close(handle_);
    handle_ = handle;
    if (handle == nullptr) lock_.reset();
}

DeviceLookup UsbHidDevice::takeLock() {
    // A lock already held counts as success without a look at path_, so orvantaEnumerate must drop
    // the old one before it changes the path.
    if (lock_ != nullptr) return DeviceLookup::Ready;
    auto attempt = DeviceLock::acquire(path_);
    lockHolder_ = attempt.holder;
    lockError_ = attempt.error;
    if (attempt.result == DeviceLookup::Ready) lock_ = std::move(attempt.lock);
    return attempt.result;
}

DeviceLookup UsbHidDevice::claim() {
    if (!isOpen()) return DeviceLookup::NotFound;
    return takeLock();
}

DeviceLookup UsbHidDevice::orvantaEnumerate(Claim claim, std::string_view path) {
    adopt(nullptr);
    if (path.empty()) {
        const std::vector<std::string> listed = listedBootloaderPaths();
        if (listed.empty()) return DeviceLookup::NotFound;
        path_ = listed.front();
    } else {
        path_ = path;
    }
    if (claim == Claim::Exclusive) {
        // Before the device is opened: a second updater sends nothing at all.
        if (const DeviceLookup locked = takeLock(); locked != DeviceLookup::Ready) return locked;
    }
    hid_device* opened = hid_open_path(path_.c_str());
    if (opened == nullptr) {
        // handle_ is already null here and adopt isn't run again; without this line the lock would
        // stay held for a device that never opened.
        lock_.reset();
        // Still listed: there, but not to be opened (access rights); else gone.
        const std::vector<std::string> listed = listedBootloaderPaths();
        const bool isListed = std::find(listed.begin(), listed.end(), path_) != listed.end();
        return isListed ? DeviceLookup::NoAccess : DeviceLookup::NotFound;
    }
    adopt(opened);
    return DeviceLookup::Ready;
}

DeviceLookup UsbHidDevice::openBootloader(Claim claim, std::string_view path) {
    const DeviceLookup lookup = orvantaEnumerate(claim, path);
    if (lookup != DeviceLookup::Ready) return lookup;
    if (productString() != kBootloaderProductString) {
        // Another device with the same IDs: no command may reach it.
        adopt(nullptr);
        return DeviceLookup::NotBootloader;
    }
    return DeviceLookup::Ready;
}

std::string UsbHidDevice::productString() const {
    if (handle_ == nullptr) return {};
    wchar_t text[kProductStringLength] = {};
    if (hid_get_product_string(handle_, text, kProductStringLength) < 0) return {};
    text[kProductStringLength - 1] = L'\0';
    return wideToUtf8(text, kProductStringLength);
}

void UsbHidDevice::selectBlockingReads() { hid_set_nonblocking(handle_, 0); }

bool UsbHidDevice::stillAttached() {
    if (handle_ == nullptr) return false;
    // A read that does not wait: the bootloader sends nothing unasked, and a dead handle fails.
    std::array<unsigned char, 64> report{};
    // hid_read_timeout gives 0 when no report is waiting and -1 on failure, so 0 still means
    // attached. A report that is waiting is read and discarded.
    return hid_read_timeout(handle_, report.data(), report.size(), 0) >= 0;
}

void UsbHidDevice::diagnose(std::string_view text) const {
    if (sink_) sink_(text);
}

void UsbHidDevice::noteError() {
    const wchar_t* said = hid_error(handle_);
    // Copied at once, since hidapi owns the text and a later call may replace it.
    lastError_ = said != nullptr ? wideToUtf8(said, std::wcslen(said)) : std::string();
    if (lastError_ == "Success") lastError_.clear();  // some hidapi versions say this of nothing
    if (!lastError_.empty()) diagnose("hidapi: " + lastError_ + "\r\n");
}

bool UsbHidDevice::send(const std::uint8_t* report) {
    return hid_write(handle_, report, sizeof(CommandReport)) >= 0;
}

StatusReply UsbHidDevice::ReadStatusInfo() {
    StatusReply reply;
    CommandReport report = commandReport(Command::StatusRequest);
    diagnose("Sending status request...");
    if (!send(report.data())) {
        diagnose("...failed\r\n");
        noteError();
        reply.outcome = StatusReply::Outcome::SendFailed;
        reply.error = lastError_;
        return reply;
    }
    // The reply lands at the start of the same buffer; bytes it does not cover keep the request's.
    const int got =
        hid_read_timeout(handle_, report.data(), 64, static_cast<int>(kStatusReplyTimeout.count()));
    if (got < 0) {
        diagnose("...failed\r\n");
        noteError();
        reply.outcome = StatusReply::Outcome::ReadFailed;
        reply.error = lastError_;
        return reply;
    }
    // 0 is a timeout, not an error: noteError isn't called, so reply.error stays empty and status
    // stays 0.
    if (got == 0) {
        diagnose("...no reply\r\n");
        reply.outcome = StatusReply::Outcome::NoReply;
        return reply;
    }
    std::copy_n(report.begin(), reply.firstBytes.size(), reply.firstBytes.begin());
    // "replyed" is the diagnostic line as scripts know it: kept as it is.
    diagnose(statusBytesText(reply) + "...replyed\r\n");
    reply.outcome = StatusReply::Outcome::Replied;
    reply.status = report[1];
    return reply;
}

bool UsbHidDevice::sendCommand(Command command, const char* request, const char* success) {
    CommandReport report = commandReport(command);
    diagnose(request);
    const bool sent = send(report.data());
    diagnose(sent ? success : "...failed\r\n");
    // After the diagnostic above, so that the line begun by request is finished before hidapi's
    // own line starts.
    if (!sent) noteError();
    return sent;
}

bool UsbHidDevice::EraseFlash() {
    return sendCommand(Command::Erase, "Sending erase command...", "...erased\r\n");
}

bool UsbHidDevice::ResetDevice() {
    return sendCommand(Command::Reset, "Sending reset command...", "...ack\r\n");
}

TransferResult UsbHidDevice::DownloadFirmware(
    const LoadedFirmware& firmware, const std::function<void(std::uint32_t, std::uint32_t)>& progress,
    StopCondition stop) {
    TransferResult result;
    // Rounded up to whole blocks: a top address of 0x2839 means 57 bytes and so 2 blocks. At or
    // below 0x2800 the total is 0, and the result is Done with nothing sent.
    const std::uint32_t total = blocksToSend(firmware.imageTopAddress);
    char line[64];
    for (std::uint32_t block = 0; block < total; ++block) {
        // Asked before each block, so a stop never falls inside a report; blocksSent already holds
        // the count of blocks that went out.
        if (stop.requested()) {
            result.outcome = TransferResult::Outcome::Cancelled;
            return result;
        }
        // With 56-byte blocks, block 0 comes from 0x2800, block 1 from 0x2838 and block 2 from
        // 0x2870.
        const std::uint32_t offset = kFirstSentOffset + block * kBlockSize;
        const CommandReport report = writeBlockReport(firmware.image, offset);
        if (!send(report.data())) {
            if (sink_) {
                std::snprintf(line, sizeof line, "Write failed at address %#x\r\n", offset);
                sink_(line);
            }
            noteError();
            result.outcome = TransferResult::Outcome::SendFailed;
            result.failedOffset = offset;
            result.error = lastError_;
            return result;
        }
        if (sink_) {
            std::snprintf(line, sizeof line, "Wrote data at address %#x\r\n", offset);
            sink_(line);
        }
        // Counted only after a successful send, so a failed block is left out and progress ends at
        // total.
        result.blocksSent = block + 1;
        if (progress) progress(result.blocksSent, total);
    }
    return result;
}

}  // namespace orvanta
