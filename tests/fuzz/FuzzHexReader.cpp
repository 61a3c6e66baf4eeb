// Feeds arbitrary bytes to the HEX reader. Besides the sanitizers' findings (a write outside
// the image among them, since the image is exactly 1 MiB on the heap), it fails when a result
// breaks what the front ends rely on, or when reading in pieces gives another result.
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "firmware/HexFileReader.h"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

bool sameResult(const orvanta::ReadResult& a, const orvanta::ReadResult& b) {
    return a.ok == b.ok && a.imageTopAddress == b.imageTopAddress && a.line == b.line &&
           a.failure == b.failure && a.records == b.records && a.dataBytes == b.dataBytes &&
           a.bytesLeftOut == b.bytesLeftOut && a.warnings == b.warnings && a.fileSha256 == b.fileSha256;
}

// Only what a reading wrote is compared: the rest of the image is zero in both.
bool sameImage(const orvanta::FirmwareImage& a, const orvanta::FirmwareImage& b) {
    const auto range = a.writtenRange();
    const auto other = b.writtenRange();
    return range.begin == other.begin && range.end == other.end &&
           std::memcmp(a.data() + range.begin, b.data() + range.begin, range.end - range.begin) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static orvanta::FirmwareImage whole;
    static orvanta::FirmwareImage pieces;
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    std::size_t diagnosticBytes = 0;
    const orvanta::DiagnosticSink sink = [&](std::string_view piece) { diagnosticBytes += piece.size(); };
    const auto result = orvanta::ParseFirmwareText(text, whole, sink);

    check(result.imageTopAddress >= 0 &&
          result.imageTopAddress <= static_cast<std::int32_t>(orvanta::kImageSize));
    const auto written = whole.writtenRange();
    if (result.ok) {
        check(result.dataBytes > 0 && result.failure.empty());
        check(result.highestAddress + 1 == static_cast<std::uint32_t>(result.imageTopAddress));
        check(result.lowestAddress <= result.highestAddress);
        check(written.begin == result.lowestAddress &&
              written.end == static_cast<std::uint32_t>(result.imageTopAddress));
    } else {
        check(result.imageTopAddress == 0 && !result.failure.empty() && result.warnings.empty());
        check(written.begin == written.end);
    }
    check(diagnosticBytes > 0);

    // The same text in pieces, as a file is read: a few fixed sizes, the file reader's among them.
    static constexpr std::size_t kPieceSizes[] = {7, 61, 64 * 1024};
    const std::size_t chunk = kPieceSizes[size % 3];
    const auto cut = orvanta::ParseFirmwareText(text, pieces, {}, chunk);
    check(sameResult(result, cut));
    check(sameImage(whole, pieces));
    return 0;
}
