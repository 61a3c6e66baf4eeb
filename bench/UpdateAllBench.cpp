// orvanta-flash FILE --all on four simulated bootloaders against FILE on one, each report taking
// 1 ms as on a real device: the devices are written side by side, so four take about as long as
// one. The bootloader's pauses are left out; they would only hide the transfer.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "cli/FlashTool.h"
#include "tests/sim/SimulatedBootloader.h"
#include "tests/support/HexText.h"

namespace {

// 100 KiB of firmware from 0x2800.
const std::string& firmwareFile() {
    static const std::string path = [] {
        std::string text;
        for (std::uint32_t offset = 0; offset < 100 * 1024; offset += 16) {
            const std::uint32_t at = 0x2800 + offset;
            if (at % 0x10000 == 0 || offset == 0)
                text += orvanta::test::linearAddressRecord(static_cast<std::uint16_t>(at >> 16)) + "\n";
            text +=
                orvanta::test::dataRecord(static_cast<std::uint16_t>(at),
                                          orvanta::test::bytesFrom(static_cast<std::uint8_t>(offset), 16)) +
                "\n";
        }
        text += orvanta::test::kEndOfFile + "\n";
        const auto file = std::filesystem::temp_directory_path() / "orvanta-bench-100k.hex";
        std::ofstream(file, std::ios::binary) << text;
        return file.string();
    }();
    return path;
}

void update(benchmark::State& state, int devices) {
    for (auto _ : state) {
        orvanta::sim::reset();
        for (int i = 0; i < devices; ++i) orvanta::sim::attach({.reportTime = std::chrono::milliseconds(1)});
        for (int i = 0; i < devices; ++i) orvanta::sim::clearReports(static_cast<std::size_t>(i), false);
        std::ostringstream out, err;
        orvanta::cli::ToolContext context{out, err, {}, [](std::chrono::milliseconds) {}};
        std::vector<std::string> args = {firmwareFile()};
        if (devices > 1) args.push_back("--all");
        if (orvanta::cli::runFlashTool(args, context) != 0) state.SkipWithError(err.str().c_str());
    }
}

void BM_UpdateOneDevice(benchmark::State& state) { update(state, 1); }
void BM_UpdateAllFourDevices(benchmark::State& state) { update(state, 4); }

BENCHMARK(BM_UpdateOneDevice)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_UpdateAllFourDevices)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
