// What the page's script calls: the project's reader and update sequence, over the WebHID seam.
#include <emscripten.h>

#include <atomic>
#include <chrono>
#include <string>

#include "JsonText.h"
#include "PageTexts.h"
#include "bootloader/AttachedDevices.h"
#include "bootloader/BootloaderProfile.h"
#include "bootloader/UpdateRange.h"
#include "bootloader/UpdateSequence.h"
#include "firmware/HexFileReader.h"
#include "firmware/ReadingTexts.h"
#include "firmware/SummaryTexts.h"

namespace orvanta::web {

namespace {

// The image the last reading filled: what an update sends.
LoadedFirmware firmware;
// The diagnostic lines written since the script last took them.
std::string details;
// Raised by the Stop button; an update stops at its next block or in its pause.
std::atomic<int> stopRequests{0};
// The last answer, alive until the next call.
std::string answer;

const char* reply(std::string text) {
    answer = std::move(text);
    return answer.c_str();
}

void keepDetails(std::string_view text) { details.append(text); }

// clang-format off
EM_JS(void, orvanta_page_status, (const char* json), { Module.onStatus(JSON.parse(UTF8ToString(json))); });
EM_JS(void, orvanta_page_progress, (unsigned sent, unsigned total), { Module.onProgress(sent, total); });
// clang-format on

class PageObserver : public UpdateObserver {
public:
    void statusChanged(const MessageText& status) override {
        orvanta_page_status(JsonText::of(message(status)).c_str());
    }
    void blocksWritten(std::uint32_t sent, std::uint32_t total) override {
        orvanta_page_progress(sent, total);
    }
};

// The bootloader's pauses, in short slices: a stop ends them, and the page stays responsive.
void pageSleep(std::chrono::milliseconds duration) {
    constexpr std::chrono::milliseconds kSlice{50};
    for (auto left = duration; left.count() > 0 && stopRequests.load() == 0; left -= kSlice)
        emscripten_sleep(static_cast<unsigned>(std::min(left, kSlice).count()));
}

}  // namespace

}  // namespace orvanta::web

using namespace orvanta;
using namespace orvanta::web;

extern "C" {

// Every sentence the page shows, by the name the script knows it by.
EMSCRIPTEN_KEEPALIVE const char* orvanta_texts() {
    const std::pair<const char*, const MessageText*> texts[] = {
        {"title", &kPageTitle},
        {"intro", &kPageIntro},
        {"file", &kPageFile},
        {"drop", &kPageDrop},
        {"notHex", &kPageNotHex},
        {"sha256", &kPageSha256},
        {"connect", &kPageConnect},
        {"update", &kPageUpdate},
        {"stop", &kPageStop},
        {"present", &kPagePresent},
        {"absent", &kPageAbsent},
        {"valid", &kPageValid},
        {"noValidFile", &kPageNoValidFile},
        {"progress", &kPageProgress},
        {"time", &kPageTime},
        {"took", &kPageTook},
        {"stopped", &kPageStopped},
        {"details", &kPageDetails},
        {"saveDetails", &kPageSaveDetails},
        {"noWebHid", &kPageNoWebHid},
        {"insecure", &kPageInsecure},
        {"leave", &kPageLeave},
        {"otherTab", &kPageOtherTab},
        {"waitForUpdate", &kPageWaitForUpdate},
        {"noneChosen", &kPageNoneChosen},
        {"reading", &kStatusReading},
        {"opened", &kStatusOpened},
        {"corrupt", &kStatusCorrupt},
        {"failed", &kStatusFailed},
        {"failedHalfWritten", &kStatusFailedHalfWritten},
        {"noBootloader", &kStatusNoBootloader},
        {"records", &kSummaryRecords},
        {"dataBytes", &kSummaryDataBytes},
        {"range", &kSummaryRange},
        {"updateSends", &kSummaryUpdate},
        {"warning", &kSummaryWarning},
        {"moreWarnings", &kSummaryMoreWarnings},
        {"failureOnLine", &kReadingFailureOnLine},
        {"nothingToWrite", &kNothingToWrite},
    };
    JsonText table;
    for (const auto& [key, text] : texts) table.raw(key, JsonText::of(*text).text());
    table.field("warningsShown", static_cast<long long>(kWarningsShown));
    table.field("productString", kBootloaderProductString);
    table.field("firstSentOffset", static_cast<long long>(kFirstSentOffset));
    table.field("vendorId", static_cast<long long>(kBootloaderVendorId));
    table.field("productId", static_cast<long long>(kBootloaderProductId));
    return reply(table.text());
}

// Reads the file's bytes into the image; `withDetails`: its diagnostic lines are kept for the
// details pane (orvanta_take_details).
EMSCRIPTEN_KEEPALIVE const char* orvanta_read(const char* bytes, int size, int withDetails) {
    const ReadResult result =
        ParseFirmwareText({bytes, static_cast<std::size_t>(size)}, firmware.image,
                          withDetails != 0 ? DiagnosticSink(keepDetails) : DiagnosticSink());
    firmware.imageTopAddress = result.imageTopAddress;
    const std::uint32_t blocks = blocksToSend(result.imageTopAddress);
    JsonText json;
    json.field("ok", result.ok && hasDataToSend(result.imageTopAddress))
        .field("read", result.ok)
        .field("line", static_cast<long long>(result.line))
        .field("reason", result.failure)
        .field("records", static_cast<long long>(result.records))
        .field("dataBytes", static_cast<long long>(result.dataBytes))
        .field("firstAddress", static_cast<long long>(result.lowestAddress))
        .field("lastAddress", static_cast<long long>(result.highestAddress))
        .field("blocks", static_cast<long long>(blocks))
        .field("estimateMs", static_cast<long long>(estimatedUpdateTime(blocks).count()))
        .field("sentBytes", static_cast<long long>(bytesToSend(result.imageTopAddress)))
        .field("warnings", result.warnings);
    return reply(json.text());
}

// Where the bytes an update sends begin: the page hashes them (orvanta_read's sentBytes of them).
EMSCRIPTEN_KEEPALIVE const std::uint8_t* orvanta_image() { return firmware.image.data() + kFirstSentOffset; }

EMSCRIPTEN_KEEPALIVE const char* orvanta_take_details() {
    answer.swap(details);
    details.clear();
    return answer.c_str();
}

// Looks for the bootloader among the devices granted: opened, its product string checked.
EMSCRIPTEN_KEEPALIVE const char* orvanta_lookup() {
    UsbHidDevice device(keepDetails);
    const DeviceLookup lookup = device.openBootloader(Claim::None);
    JsonText json;
    json.field("found", lookup == DeviceLookup::Ready).field("why", message(lookupText(lookup)));
    json.field("path", device.path());
    return reply(json.text());
}

// The update of the bootloader at `path` with the image read last.
EMSCRIPTEN_KEEPALIVE const char* orvanta_update(const char* path) {
    stopRequests = 0;
    UsbHidDevice device(keepDetails);
    PageObserver observer;
    UpdateSettings settings;
    settings.devicePath = path;
    settings.pause = pageSleep;
    settings.stop = StopCondition(stopRequests);
    const UpdateResult result = runUpdate(device, firmware, observer, settings);
    const char* outcomes[] = {"done", "nothing to write", "no bootloader", "failed", "stopped"};
    JsonText json;
    json.field("outcome", outcomes[static_cast<int>(result.outcome)])
        .field("step", namesOf(result.step).key)
        .field("why", result.why)
        .field("erased", result.firmwareErased)
        .field("blocksSent", static_cast<long long>(result.blocksSent))
        .field("blocks", static_cast<long long>(blocksToSend(firmware.imageTopAddress)));
    return reply(json.text());
}

EMSCRIPTEN_KEEPALIVE void orvanta_stop() { ++stopRequests; }

}  // extern "C"
