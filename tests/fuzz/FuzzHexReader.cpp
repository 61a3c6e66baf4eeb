// Feeds arbitrary bytes to the HEX reader. Besides the sanitizers' findings (a write outside
// the image among them, since the image is exactly 1 MiB on the heap), it fails when a result
// breaks what the front ends rely on, or when reading in pieces gives another result.
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "firmware/HexFileReader.h"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

bool sameResult(const orvanta::ReadResult& a, const orvanta::ReadResult& b) {
    return a.ok == b.ok && a.imageTopAddress == b.imageTopAddress && a.line == b.line &&
           a.reason == b.reason && a.records == b.records && a.dataBytes == b.dataBytes &&
           a.bytesLeftOut == b.bytesLeftOut;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static orvanta::FirmwareImage whole;
    static orvanta::FirmwareImage pieces;
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    std::size_t diagnosticBytes = 0;
    const orvanta::DiagnosticSink sink = [&](std::string_view piece) { diagnosticBytes += piece.size(); };
    const auto result = orvanta::ParseFirmwareText(text, whole, sink);

    check(result.imageTopAddress >= 0 && result.imageTopAddress <= static_cast<std::int32_t>(orvanta::kImageSize));
    if (result.ok) {
        check(result.dataBytes > 0 && result.reason.empty());
        check(result.highestAddress + 1 == static_cast<std::uint32_t>(result.imageTopAddress));
        check(result.lowestAddress <= result.highestAddress);
    } else {
        check(result.imageTopAddress == 0 && !result.reason.empty());
        static const std::vector<std::uint8_t> zeros(orvanta::kImageSize);
        check(std::memcmp(whole.data(), zeros.data(), orvanta::kImageSize) == 0);
    }
    check(diagnosticBytes > 0);

    // The same text cut into small pieces, as a file is read.
    const std::size_t chunk = 1 + (size > 0 ? data[0] % 61 : 0);
    const auto cut = orvanta::ParseFirmwareText(text, pieces, {}, chunk);
    check(sameResult(result, cut));
    check(std::memcmp(whole.data(), pieces.data(), orvanta::kImageSize) == 0);
    return 0;
}
