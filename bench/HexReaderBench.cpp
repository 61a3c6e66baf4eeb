// Reading a full 1 MiB image from a HEX file, with the diagnostic output off and on (to a sink
// that drops it). Bytes per second are of HEX text.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "FullImageHex.h"
#include "bootloader/UpdateRange.h"
#include "firmware/HexFileInput.h"
#include "firmware/HexFileReader.h"
#include "firmware/Sha256.h"

namespace {

const std::filesystem::path& fullImageFile() {
    static const std::filesystem::path path = [] {
        auto file = std::filesystem::temp_directory_path() / "orvanta-bench-full-image.hex";
        std::ofstream(file, std::ios::binary) << orvanta::bench::fullImageHex();
        return file;
    }();
    return path;
}

void readFullImage(benchmark::State& state, const orvanta::DiagnosticSink& sink) {
    const auto& file = fullImageFile();
    const auto size = std::filesystem::file_size(file);
    orvanta::FirmwareImage image;
    for (auto _ : state) {
        const auto result = orvanta::ParseFirmware(file, image, sink);
        if (!result.ok) state.SkipWithError(result.message().c_str());
        benchmark::DoNotOptimize(image.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

void BM_ReadFullImage_OutputOff(benchmark::State& state) { readFullImage(state, {}); }

void BM_ReadFullImage_OutputOn(benchmark::State& state) {
    std::size_t written = 0;
    readFullImage(state, [&written](std::string_view text) { written += text.size(); });
    benchmark::DoNotOptimize(written);
}

// As the page reads it: the file's text in memory, both hashes, no diagnostic output. The page's
// WebAssembly does the same (bench/wasm-reader.mjs).
void BM_ReadFullImage_InMemoryAsThePage(benchmark::State& state) {
    const std::string text = orvanta::bench::fullImageHex();
    orvanta::FirmwareImage image;
    for (auto _ : state) {
        const auto result = orvanta::ParseFirmwareText(text, image);
        if (!result.ok) state.SkipWithError(result.message().c_str());
        const auto sent =
            image.bytes().subspan(orvanta::kFirstSentOffset, orvanta::bytesToSend(result.imageTopAddress));
        benchmark::DoNotOptimize(orvanta::sha256Hex(sent));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

BENCHMARK(BM_ReadFullImage_OutputOff)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadFullImage_InMemoryAsThePage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadFullImage_OutputOn)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
