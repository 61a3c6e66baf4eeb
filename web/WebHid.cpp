// The hidapi functions the bootloader link calls, over WebHID: the page's script keeps the
// devices the user granted (Module.hid, web/src/hid-bridge.js), and each call here is one of its
// methods. Sending and reading are asynchronous in the browser; ASYNCIFY lets the update
// sequence, which blocks, await them unchanged.
#include <emscripten.h>
#include <hidapi.h>

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>

#include "bootloader/BootloaderProfile.h"

// Completes the type hidapi.h only declares. The handle is the bridge's number for the open
// device; lastError owns the text hid_error points to.
struct hid_device_ {
    int handle;
    std::wstring lastError;
};

namespace {

// UTF-8, as the bridge hands text over, to the wide characters (UTF-32 here) hidapi gives.
std::wstring wide(const std::string& text) {
    std::wstring value;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte tells the length of the sequence: E2 lies below F0, so it starts three
        // bytes.
        const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        // The mask drops the length bits of the lead, and each further byte adds six bits. For E2
        // 82 AC: 0x7F >> 3 is 0x0F, leaving 2; then 0x82; then 0x20AC, the euro sign.
        char32_t point = length == 1 ? lead : lead & (0x7F >> length);
        // The second condition keeps a sequence cut off by the end of the text from reading past
        // it.
        for (int k = 1; k < length && i + static_cast<std::size_t>(k) < text.size(); ++k)
            point = (point << 6) | (static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]) & 0x3F);
        value += static_cast<wchar_t>(point);
        i += static_cast<std::size_t>(length);
    }
    return value;
}

wchar_t* copyOf(const std::string& text) {
    const std::wstring value = wide(text);
    // Allocated with calloc because hid_free_enumeration releases it with free. The extra zeroed
    // element is the terminator, which the copy below does not write.
    auto* copy = static_cast<wchar_t*>(std::calloc(value.size() + 1, sizeof(wchar_t)));
    std::wmemcpy(copy, value.c_str(), value.size());
    return copy;
}

char* copyOfBytes(const std::string& text) {
    auto* copy = static_cast<char*>(std::malloc(text.size() + 1));
    std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

// The bridge's answers that carry text come back as malloc'd UTF-8, freed here.
std::string taken(char* text) {
    std::string value = text != nullptr ? text : "";
    std::free(text);
    return value;
}

}  // namespace

// clang-format off
EM_JS(int, orvanta_hid_list, (), {
    Module.hid.listed = Module.hid.list();
    return Module.hid.listed.length;
});
// The index counts in the snapshot orvanta_hid_list took, so that call must come first. Field 0 is
// the path, 1 the product, 2 the serial number. The result must be freed, which taken does.
EM_JS(char*, orvanta_hid_listed, (int index, int field), {
    const device = Module.hid.listed[index];
    return Module.hid.toC([device.path, device.product, device.serial][field]);
});
EM_JS(char*, orvanta_hid_product, (int handle), {
    return Module.hid.toC(Module.hid.product(handle));
});
EM_JS(char*, orvanta_hid_error, (int handle), {
    return Module.hid.toC(Module.hid.error(handle));
});
EM_JS(void, orvanta_hid_close, (int handle), {
    Module.hid.close(handle);
});
EM_ASYNC_JS(int, orvanta_hid_open, (const char* path), {
    return await Module.hid.open(UTF8ToString(path));
});
// slice copies the bytes out of the WebAssembly memory, so the pending write does not depend on
// what happens to the buffer meanwhile.
EM_ASYNC_JS(int, orvanta_hid_write, (int handle, const unsigned char* data, int length), {
    return await Module.hid.write(handle, HEAPU8.slice(data, data + length));
});
// Null from the bridge becomes 0, hidapi's answer for no report in time; undefined becomes -1, a
// failure. A report longer than the buffer is cut: 64 bytes into a length of 32 gives 32.
EM_ASYNC_JS(int, orvanta_hid_read, (int handle, unsigned char* data, int length, int milliseconds), {
    const report = await Module.hid.read(handle, milliseconds);
    if (report === null) return 0;
    if (report === undefined) return -1;
    const count = Math.min(length, report.length);
    HEAPU8.set(report.subarray(0, count), data);
    return count;
});
// clang-format on

extern "C" {

int HID_API_EXPORT hid_init(void) { return 0; }
int HID_API_EXPORT hid_exit(void) { return 0; }

// The devices the user granted, in the order the bridge keeps them; only the bootloader's IDs
// are ever asked for.
struct hid_device_info HID_API_EXPORT* HID_API_CALL hid_enumerate(unsigned short, unsigned short) {
    hid_device_info* first = nullptr;
    // Points at the link to fill next, first the head and then each entry's next, so the first
    // entry needs no special case. calloc leaves the last link null, and with no devices the
    // result is null.
    hid_device_info** next = &first;
    const int count = orvanta_hid_list();
    for (int index = 0; index < count; ++index) {
        auto* info = static_cast<hid_device_info*>(std::calloc(1, sizeof(hid_device_info)));
        info->path = copyOfBytes(taken(orvanta_hid_listed(index, 0)));
        info->product_string = copyOf(taken(orvanta_hid_listed(index, 1)));
        info->serial_number = copyOf(taken(orvanta_hid_listed(index, 2)));
        // An empty string, not null, so a reader of the entry finds text in this field too.
        info->manufacturer_string = copyOf("");
        info->vendor_id = orvanta::kBootloaderVendorId;
        info->product_id = orvanta::kBootloaderProductId;
        *next = info;
        next = &info->next;
    }
    return first;
}

void HID_API_EXPORT HID_API_CALL hid_free_enumeration(struct hid_device_info* devices) {
    while (devices != nullptr) {
        // Read before the entry is freed, as the link lies inside it.
        hid_device_info* next = devices->next;
        std::free(devices->path);
        std::free(devices->product_string);
        std::free(devices->serial_number);
        std::free(devices->manufacturer_string);
        std::free(devices);
        devices = next;
    }
}

hid_device* HID_API_EXPORT hid_open_path(const char* path) {
    const int handle = orvanta_hid_open(path);
    // A negative handle means the open failed, and no object is made. Otherwise the caller owns
    // the device and must give it to hid_close, which ends both the bridge's handle and the
    // object.
    if (handle < 0) return nullptr;
    return new hid_device_{handle, {}};
}

void HID_API_EXPORT hid_close(hid_device* device) {
    if (device == nullptr) return;
    orvanta_hid_close(device->handle);
    delete device;
}

int HID_API_EXPORT HID_API_CALL hid_write(hid_device* device, const unsigned char* data, size_t length) {
    const int written = orvanta_hid_write(device->handle, data, static_cast<int>(length));
    // Fetched right at the failure. A later success does not clear it, so hid_error keeps giving
    // the text of the last failed write or read.
    if (written < 0) device->lastError = wide(taken(orvanta_hid_error(device->handle)));
    return written;
}

int HID_API_EXPORT HID_API_CALL hid_read_timeout(hid_device* device, unsigned char* data, size_t length,
                                                 int milliseconds) {
    const int got = orvanta_hid_read(device->handle, data, static_cast<int>(length), milliseconds);
    // Only a negative result is an error; 0 means no report came, and leaves lastError as it was.
    if (got < 0) device->lastError = wide(taken(orvanta_hid_error(device->handle)));
    return got;
}

int HID_API_EXPORT HID_API_CALL hid_read(hid_device* device, unsigned char* data, size_t length) {
    // -1 is hidapi's value for waiting without a time limit.
    return hid_read_timeout(device, data, length, -1);
}

int HID_API_EXPORT HID_API_CALL hid_set_nonblocking(hid_device*, int) { return 0; }

int HID_API_EXPORT_CALL hid_get_product_string(hid_device* device, wchar_t* string, size_t maxlen) {
    // With no room even for the terminator, maxlen - 1 below would wrap around to a huge count.
    if (maxlen == 0) return -1;
    const std::wstring product = wide(taken(orvanta_hid_product(device->handle)));
    // Leaves room for the terminator: a maxlen of 8 takes at most 7 characters.
    const std::size_t count = std::min(product.size(), maxlen - 1);
    std::wmemcpy(string, product.c_str(), count);
    string[count] = L'\0';
    return 0;
}

HID_API_EXPORT const wchar_t* HID_API_CALL hid_error(hid_device* device) {
    if (device == nullptr || device->lastError.empty()) return nullptr;
    // The text stays the device's: the pointer holds until the next failed call replaces it or
    // hid_close deletes the device.
    return device->lastError.c_str();
}

}  // extern "C"
