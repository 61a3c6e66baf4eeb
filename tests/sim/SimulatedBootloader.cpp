/*
 * Implements hidapi calls over devices held in memory, so that code written for hidapi can run
 * with no hardware. Tests attach devices and set their faults; an enumeration lists them, opening
 * a path gives a handle, and writes through it change the device's flash and counters or leave a
 * reply for the next read. One process-wide simulation holds this state under one lock, while
 * sleeps and hooks in the hidapi calls run outside it. With a shared folder set in the
 * environment, flash contents and a report log also go to files that other processes can see.
 */
#include "SimulatedBootloader.h"

#include <hidapi.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

// hidapi.h only declares this type, at global scope, so it is defined here outside the namespace.
// It refers to its device by index, and the state is looked up on each call.
struct hid_device_ {
    std::size_t index;
    int plugging;  // the device's plugging when it was opened: a handle dies with its plugging
    bool nonblocking = false;
    std::wstring lastError;  // what hid_error says, as hidapi keeps it per handle
};

namespace orvanta::sim {

namespace {

struct Simulation {
    // A device's index is its place here. Unplugged devices keep their entry, so indices and paths
    // stay valid until reset(). A deque also appends without moving the states already in it.
    std::deque<DeviceState> devices;
    // This and replyPending run parallel to devices: whatever adds a device must add to all three.
    std::vector<std::array<std::uint8_t, 64>> pendingReplies;  // per device, at most one
    std::vector<bool> replyPending;
    int openHandles = 0;
    std::function<void(long)> writeHook;
    std::function<void()> emptyEnumerationHook;
    std::function<void()> enumerationHook;
};

// Between processes: the folder named by ORVANTA_SIM_SHARED holds one device's flash, which every
// process that uses the folder writes to, and a log of the reports each process sent.
struct SharedDevice {
    std::string folder;
    int flash = -1;
    int log = -1;
    std::chrono::milliseconds delay{0};  // ORVANTA_SIM_REPORT_DELAY_MS: time each report takes
};

SharedDevice& shared() {
    // Runs once, at first use, so the environment must be set before that; later changes have no
    // effect. The files stay open for the life of the process.
    static SharedDevice device = [] {
        SharedDevice made;
        if (const char* folder = std::getenv("ORVANTA_SIM_SHARED")) {
            made.folder = folder;
            // Opened without O_CREAT: if the file is missing, flash stays -1 and only the copy in
            // memory is written.
            made.flash = ::open((made.folder + "/flash").c_str(), O_RDWR | O_CLOEXEC);
            // O_APPEND puts each line at the current end of the file, even when several processes
            // log at once.
            made.log =
                ::open((made.folder + "/reports").c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
        }
        if (const char* delay = std::getenv("ORVANTA_SIM_REPORT_DELAY_MS"))
            made.delay = std::chrono::milliseconds(std::atoi(delay));
        return made;
    }();
    return device;
}

Simulation& simulation() {
    // The shared device is added only here. reset() assigns an empty Simulation and does not bring
    // it back.
    static Simulation instance = [] {
        Simulation made;
        if (!shared().folder.empty()) {
            made.devices.emplace_back();
            made.pendingReplies.emplace_back();
            made.replyPending.push_back(false);
        }
        return made;
    }();
    return instance;
}

// hidapi may be called from a worker thread while a test looks on.
std::recursive_mutex& lock() {
    // Recursive because hid_open calls hid_open_path with the lock held, and a reconfigure()
    // callback may call back into the simulation.
    static std::recursive_mutex mutex;
    return mutex;
}

// Gone, or plugged in again since the handle was opened: a new device node, and the old one dead.
bool isDead(const DeviceState& state, const hid_device_* handle) {
    // A handle opened at plugging 0 is dead after unplug() and plugBackIn(), though gone is false
    // again, because pluggings is now 1.
    return state.gone || state.pluggings != handle->plugging;
}

// A vendor or product of 0 matches any, as in hidapi. Unplugged devices never match.
bool matches(const DeviceState& state, unsigned short vendor, unsigned short product) {
    return !state.gone && (vendor == 0 || state.config.vendorId == vendor) &&
           (product == 0 || state.config.productId == product);
}

// Unique to the process, as lock files are named after paths that name no file and tests run
// side by side. A shared device has the same path in every process: FOLDER/hidraw0, which the
// test makes, so that its lock is taken on that file as on a real device node.
std::string pathPrefix() {
    return shared().folder.empty() ? "sim:" + std::to_string(::getpid()) + ":" : shared().folder + "/hidraw";
}

std::string pathOf(std::size_t index) { return pathPrefix() + std::to_string(index); }

// The index in a path of this simulation's, or SIZE_MAX for any other path.
std::size_t indexOf(const char* path) {
    const std::string prefix = pathPrefix();
    // SIZE_MAX is beyond any device count, so hid_open_path refuses such a path with its ordinary
    // range check.
    if (path == nullptr || std::strncmp(path, prefix.c_str(), prefix.size()) != 0) return SIZE_MAX;
    return std::strtoul(path + prefix.size(), nullptr, 10);
}

void logShared(const std::array<std::uint8_t, 64>& bytes) {
    const SharedDevice& device = shared();
    if (device.log < 0) return;
    char line[64];
    // The address counts 16-bit units, hence the doubling: bytes 00 14 00 are unit 0x1400, logged
    // as offset 002800. The same three bytes are logged for every command, whether or not it uses
    // an address.
    const int length = std::snprintf(line, sizeof line, "%ld %02x %06x\n", static_cast<long>(::getpid()),
                                     bytes[0], 2 * (bytes[1] | (bytes[2] << 8) | (bytes[3] << 16)));
    (void)!::write(device.log, line, static_cast<std::size_t>(length));
}

// Carries out one report of 64 bytes, without the report ID before it. The caller holds the lock
// and has checked the length. Unknown commands are recorded and logged but change nothing else.
void takeReport(std::size_t index, const unsigned char* report) {
    auto& sim = simulation();
    DeviceState& state = sim.devices[index];
    std::array<std::uint8_t, 64> bytes;
    std::memcpy(bytes.data(), report, 64);
    if (state.recordReports) state.reports.push_back(bytes);
    logShared(bytes);
    const int sharedFlash = shared().flash;
    switch (bytes[0]) {
        case 0x02:
            if (state.config.answersStatus) {
                std::array<std::uint8_t, 64> reply{};
                reply[0] = 0x02;
                reply[1] = state.config.statusByte;
                // There is room for one reply, so a second status request before a read replaces
                // the first reply.
                sim.pendingReplies[index] = reply;
                sim.replyPending[index] = true;
            }
            break;
        case 0x04:
            // Erased bytes read 0xFF, which tells them apart from the 0xA5 a new device starts
            // with.
            std::fill(state.flash.begin(), state.flash.end(), 0xFF);
            if (sharedFlash >= 0) (void)!::pwrite(sharedFlash, state.flash.data(), kFlashSize, 0);
            ++state.erases;
            break;
        case 0x05: {
            // Addressed in 16-bit units; 56 data bytes from report byte 8.
            const std::size_t at = 2 * (bytes[1] | (bytes[2] << 8) | (bytes[3] << 16));
            // 56 is what remains of the 64 bytes after the 8-byte header, so a larger count cannot
            // read past the report.
            const std::size_t count = std::min<std::size_t>(bytes[5], 56);
            // Bytes beyond the end of the flash are dropped. The others replace what was there,
            // whether or not an erase came first.
            for (std::size_t i = 0; i < count && at + i < kFlashSize; ++i) state.flash[at + i] = bytes[8 + i];
            // Without the check on `at`, the unsigned kFlashSize - at below would wrap to a huge
            // length.
            if (sharedFlash >= 0 && at < kFlashSize) {
                (void)!::pwrite(sharedFlash, bytes.data() + 8, std::min(count, kFlashSize - at),
                                static_cast<off_t>(at));
            }
            break;
        }
        case 0x08:
            // A reset is only counted: the device stays plugged in and its handles stay alive
            // unless the test arranges otherwise.
            ++state.resets;
            break;
        default:
            break;
    }
}

// A shared device's serial number comes from ORVANTA_SIM_SERIAL as UTF-8 bytes, decoded in the
// process's character set, as hidapi decodes the serial numbers the system gives it.
std::wstring serialOf(const DeviceState& state) {
    const char* serial = shared().folder.empty() ? nullptr : std::getenv("ORVANTA_SIM_SERIAL");
    if (serial == nullptr) return state.config.serialNumber;
    // UTF-8 never decodes to more characters than it has bytes, so one wide character per byte and
    // a terminator are enough.
    std::wstring wide(std::strlen(serial) + 1, L'\0');
    const std::size_t count = std::mbstowcs(wide.data(), serial, wide.size());
    // Bytes that are not valid in the process's character set give an empty serial number.
    if (count == static_cast<std::size_t>(-1)) return {};
    wide.resize(count);
    return wide;
}

// calloc supplies the terminating zero, and hid_free_enumeration releases the copy with free, so
// it must not come from new.
wchar_t* copyWide(const std::wstring& text) {
    auto* copy = static_cast<wchar_t*>(std::calloc(text.size() + 1, sizeof(wchar_t)));
    std::wmemcpy(copy, text.c_str(), text.size());
    return copy;
}

}  // namespace

void reset() {
    std::lock_guard guard(lock());
    simulation() = Simulation{};
}

std::size_t attach(const DeviceConfig& config) {
    std::lock_guard guard(lock());
    auto& sim = simulation();
    sim.devices.emplace_back();
    sim.devices.back().config = config;
    sim.pendingReplies.emplace_back();
    sim.replyPending.push_back(false);
    return sim.devices.size() - 1;
}

void unplug(std::size_t index) {
    std::lock_guard guard(lock());
    simulation().devices.at(index).gone = true;
}

// Each call copies the whole flash, 1 MiB, so keep the result rather than calling again for every
// field.
DeviceState device(std::size_t index) {
    std::lock_guard guard(lock());
    return simulation().devices.at(index);
}

// The callback runs with the lock held, so it must not wait for a thread that is inside a hidapi
// call.
void reconfigure(std::size_t index, const std::function<void(DeviceConfig&)>& change) {
    std::lock_guard guard(lock());
    change(simulation().devices.at(index).config);
}

// The choice in `record` holds until the next call. The write count is not reset, so faults set by
// report number keep their place.
void clearReports(std::size_t index, bool record) {
    std::lock_guard guard(lock());
    auto& state = simulation().devices.at(index);
    state.reports.clear();
    state.recordReports = record;
}

// Needs no lock, as the path comes from the index alone. The index is not checked against the
// attached devices.
std::string path(std::size_t index) { return pathOf(index); }

// Flash, counters and configured faults carry over; only the plugging number changes, which keeps
// older handles dead.
void plugBackIn(std::size_t index) {
    std::lock_guard guard(lock());
    auto& state = simulation().devices.at(index);
    state.gone = false;
    ++state.pluggings;
}

void onEnumerate(std::function<void()> hook) {
    std::lock_guard guard(lock());
    simulation().enumerationHook = std::move(hook);
}

int openHandles() {
    std::lock_guard guard(lock());
    return simulation().openHandles;
}

void onWrite(std::function<void(long)> hook) {
    std::lock_guard guard(lock());
    simulation().writeHook = std::move(hook);
}

void onEmptyEnumeration(std::function<void()> hook) {
    std::lock_guard guard(lock());
    simulation().emptyEnumerationHook = std::move(hook);
}

}  // namespace orvanta::sim

using orvanta::sim::lock;
using orvanta::sim::simulation;

extern "C" {

// Neither call touches the simulation, so devices and hooks outlast hid_exit; only reset() clears
// them.
int HID_API_EXPORT HID_API_CALL hid_init(void) { return 0; }
int HID_API_EXPORT HID_API_CALL hid_exit(void) { return 0; }

struct hid_device_info HID_API_EXPORT* HID_API_CALL hid_enumerate(unsigned short vendor_id,
                                                                  unsigned short product_id) {
    std::function<void()> hook;
    {
        std::lock_guard guard(lock());
        // Copied under the lock and called after its release, so the hook can wait for other
        // threads that use the simulation. It runs before the list is built, so its changes show
        // in this search.
        hook = simulation().enumerationHook;
    }
    if (hook) hook();
    {
        std::lock_guard guard(lock());
        hid_device_info* head = nullptr;
        // Points at the link to fill next, which keeps the list in attach order without walking
        // it.
        hid_device_info** tail = &head;
        auto& sim = simulation();
        for (std::size_t i = 0; i < sim.devices.size(); ++i) {
            const auto& state = sim.devices[i];
            if (!orvanta::sim::matches(state, vendor_id, product_id)) continue;
            // Zeroed memory leaves next null, so the last entry ends the list.
            auto* info = static_cast<hid_device_info*>(std::calloc(1, sizeof(hid_device_info)));
            info->path = strdup(orvanta::sim::pathOf(i).c_str());
            info->vendor_id = state.config.vendorId;
            info->product_id = state.config.productId;
            info->serial_number = orvanta::sim::copyWide(orvanta::sim::serialOf(state));
            info->manufacturer_string = orvanta::sim::copyWide(L"");
            info->product_string = orvanta::sim::copyWide(state.config.productString);
            info->interface_number = 0;
            info->bus_type = HID_API_BUS_USB;
            *tail = info;
            tail = &info->next;
        }
        if (head != nullptr) return head;
        hook = sim.emptyEnumerationHook;
    }
    // A device plugged in by this hook is found by the next search; this one still returns
    // nothing.
    if (hook) hook();
    return nullptr;
}

void HID_API_EXPORT HID_API_CALL hid_free_enumeration(struct hid_device_info* devs) {
    while (devs != nullptr) {
        hid_device_info* next = devs->next;
        std::free(devs->path);
        std::free(devs->serial_number);
        std::free(devs->manufacturer_string);
        std::free(devs->product_string);
        std::free(devs);
        devs = next;
    }
}

HID_API_EXPORT hid_device* HID_API_CALL hid_open_path(const char* path) {
    std::lock_guard guard(lock());
    auto& sim = simulation();
    const std::size_t index = orvanta::sim::indexOf(path);
    // The range check comes first, since the tests after it index into devices. A refused opening
    // is not counted in openHandles.
    if (index >= sim.devices.size() || sim.devices[index].gone || sim.devices[index].config.refusesOpen) {
        return nullptr;
    }
    ++sim.openHandles;
    return new hid_device_{index, sim.devices[index].pluggings, false, {}};
}

// Opens the first device that matches and ignores the serial number. If that device refuses, the
// result is null and later matches are not tried.
HID_API_EXPORT hid_device* HID_API_CALL hid_open(unsigned short vendor_id, unsigned short product_id,
                                                 const wchar_t* /*serial_number*/) {
    std::lock_guard guard(lock());
    auto& sim = simulation();
    for (std::size_t i = 0; i < sim.devices.size(); ++i) {
        if (orvanta::sim::matches(sim.devices[i], vendor_id, product_id)) {
            return hid_open_path(orvanta::sim::pathOf(i).c_str());
        }
    }
    return nullptr;
}

void HID_API_EXPORT HID_API_CALL hid_close(hid_device* dev) {
    if (dev == nullptr) return;
    std::lock_guard guard(lock());
    --simulation().openHandles;
    delete dev;
}

// Takes the time a report needs, then checks and carries it out under the lock, then calls the
// hook. Returns the full length, or -1 with the reason kept for hid_error.
int HID_API_EXPORT HID_API_CALL hid_write(hid_device* dev, const unsigned char* data, size_t length) {
    std::function<void(long)> hook;
    long writes = 0;
    std::chrono::milliseconds reportTime;
    {
        std::lock_guard guard(lock());
        const auto& config = simulation().devices.at(dev->index).config;
        // A device's own time takes precedence over the delay from the environment.
        reportTime = config.reportTime.count() > 0 ? config.reportTime : orvanta::sim::shared().delay;
    }
    // Outside the lock: devices are written side by side, as real ones are.
    if (reportTime.count() > 0) std::this_thread::sleep_for(reportTime);
    {
        std::lock_guard guard(lock());
        auto& state = simulation().devices.at(dev->index);
        // Checked after the sleep, so a device unplugged while the report was under way fails this
        // write.
        if (orvanta::sim::isDead(state, dev)) {
            dev->lastError = L"No such device";
            return -1;
        }
        // A report ID of 0 and 64 bytes of report make 65. Other calls are refused before they are
        // counted.
        if (length != 65 || data[0] != 0x00) {
            dev->lastError = L"Invalid argument";
            return -1;
        }
        // A refused report counts too: with failsWriteNumber 3, the third write fails without
        // reaching the flash and the fourth goes through.
        writes = ++state.writes;
        if (writes == state.config.failsWriteNumber) {
            dev->lastError = L"Broken pipe";
            return -1;
        }
        orvanta::sim::takeReport(dev->index, data + 1);
        // With goneAfterWrites 2, the second report is still taken and succeeds, and the third
        // fails. The count runs on over a replugging, so the device goes again after its next
        // report unless reconfigured.
        if (state.config.goneAfterWrites >= 0 && writes >= state.config.goneAfterWrites) state.gone = true;
        hook = simulation().writeHook;
    }
    if (hook) hook(writes);
    return static_cast<int>(length);
}

// Never waits: a reply is either there already or not. Returns -1 for a dead handle, 0 for no
// reply, else the bytes copied.
int HID_API_EXPORT HID_API_CALL hid_read_timeout(hid_device* dev, unsigned char* data, size_t length,
                                                 int /*ms*/) {
    std::lock_guard guard(lock());
    auto& sim = simulation();
    if (orvanta::sim::isDead(sim.devices.at(dev->index), dev)) {
        dev->lastError = L"No such device";
        return -1;
    }
    if (!sim.replyPending[dev->index]) return 0;  // as if the time limit ran out
    sim.replyPending[dev->index] = false;
    // A shorter buffer gets the start of the reply; the rest is lost, as the reply is already
    // marked as read.
    const std::size_t count = std::min<std::size_t>(length, 64);
    std::memcpy(data, sim.pendingReplies[dev->index].data(), count);
    return static_cast<int>(count);
}

int HID_API_EXPORT HID_API_CALL hid_read(hid_device* dev, unsigned char* data, size_t length) {
    return hid_read_timeout(dev, data, length, dev->nonblocking ? 0 : -1);
}

int HID_API_EXPORT HID_API_CALL hid_set_nonblocking(hid_device* dev, int nonblock) {
    dev->nonblocking = nonblock != 0;
    return 0;
}

int HID_API_EXPORT_CALL hid_get_product_string(hid_device* dev, wchar_t* string, size_t maxlen) {
    std::lock_guard guard(lock());
    const auto& state = simulation().devices.at(dev->index);
    // A maxlen of 0 must be refused here, or maxlen - 1 below would wrap. A buffer of 8 characters
    // gets at most 7 and the terminator.
    if (orvanta::sim::isDead(state, dev) || state.config.productStringFails || maxlen == 0) return -1;
    const std::wstring& text = state.config.productString;
    const std::size_t count = std::min(text.size(), maxlen - 1);
    std::wmemcpy(string, text.c_str(), count);
    string[count] = L'\0';
    return 0;
}

// Later successes do not clear the text. The pointer belongs to the handle and lasts until its
// next failure or hid_close.
HID_API_EXPORT const wchar_t* HID_API_CALL hid_error(hid_device* dev) {
    if (dev == nullptr || dev->lastError.empty()) return nullptr;
    return dev->lastError.c_str();
}

}  // extern "C"
