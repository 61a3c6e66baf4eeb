#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// A stand-in for the hidapi library: implements the hidapi C functions over simulated devices.
// Test executables link it in place of the system library.
namespace orvanta::sim {

struct DeviceConfig {
    std::uint16_t vendorId = 0x1CD7;
    std::uint16_t productId = 0x4000;
    std::wstring productString = L"Orvanta Bootloader";
    std::wstring serialNumber{};
    bool productStringFails = false;
    std::uint8_t statusByte = 0x01;
    bool answersStatus = true;                // false: a status request gets no reply
    bool refusesOpen = false;                 // listed, but opening fails, as without access rights
    long goneAfterWrites = -1;                // after this many reports, the device is unplugged
    long failsWriteNumber = -1;               // this report (counting from 1) is refused; the device stays
    std::chrono::milliseconds reportTime{0};  // how long each report takes to send
};

inline constexpr std::size_t kFlashSize = 0x100000;
inline constexpr std::uint8_t kOldFirmware = 0xA5;  // what the flash holds before an erase

struct DeviceState {
    DeviceConfig config;
    std::vector<std::array<std::uint8_t, 64>> reports;  // every output report, in order
    std::vector<std::uint8_t> flash = std::vector<std::uint8_t>(kFlashSize, kOldFirmware);
    long writes = 0;
    int erases = 0;
    int resets = 0;
    bool gone = false;
    int pluggings = 0;  // how often it was plugged in again
    bool recordReports = true;
};

// With ORVANTA_SIM_SHARED=FOLDER in the environment, the simulation starts with one device at the
// path FOLDER/hidraw0 (a file the test makes, which stands for the device node) whose flash is
// FOLDER/flash (1 MiB, made by the test), shared by every process that names the folder; each
// report taken is logged to FOLDER/reports as "PID COMMAND OFFSET". ORVANTA_SIM_REPORT_DELAY_MS
// makes each report take that long; ORVANTA_SIM_SERIAL gives its serial number, in UTF-8, which
// is decoded in the process's character set as hidapi decodes the system's strings.

// Removes every device and handle, and forgets the hooks.
void reset();

// Plugs in a device; hidapi lists devices in the order they were attached. Returns its index.
// Each device has its own path (path(index)), flash and faults; several can be written at once.
std::size_t attach(const DeviceConfig& config = {});
void unplug(std::size_t index);
// Plugs an unplugged device in again, at the same path. Handles opened before stay dead.
void plugBackIn(std::size_t index);

// A copy of a device's state as it is now: what the tests look at, never a reference into the
// simulation, which hidapi calls from worker threads may be changing meanwhile.
DeviceState device(std::size_t index = 0);

// Changes a device's faults while it is attached.
void reconfigure(std::size_t index, const std::function<void(DeviceConfig&)>& change);

// Forgets the reports a device took so far; `record` false stops recording them (benchmarks).
void clearReports(std::size_t index, bool record = true);

// The hidapi path of a device.
std::string path(std::size_t index = 0);

// Handles opened and not yet closed, over all devices.
int openHandles();

// Called after each report a device takes, with the number of reports so far.
void onWrite(std::function<void(long writes)> hook);

// Called before every device search, so that devices can come and go as a test goes on.
void onEnumerate(std::function<void()> hook);

// Called when a device search finds nothing, so that a test can plug a device in meanwhile.
void onEmptyEnumeration(std::function<void()> hook);

}  // namespace orvanta::sim
