// Host time per block of DownloadFirmware against the simulated bootloader, for a full 1 MiB
// image (18 542 blocks). A real device takes one report per millisecond at full speed; the
// host side must stay far below that.
#include <benchmark/benchmark.h>

#include "bootloader/UsbHidDevice.h"
#include "tests/sim/SimulatedBootloader.h"
#include "tests/support/Firmware.h"

namespace {

void BM_DownloadFirmware_FullImage(benchmark::State& state) {
    orvanta::sim::reset();
    orvanta::sim::attach();
    orvanta::sim::clearReports(0, false);
    orvanta::LoadedFirmware firmware;
    orvanta::test::fillFirmware(firmware, 0x100000);
    orvanta::UsbHidDevice device;
    if (device.openBootloader() != orvanta::DeviceLookup::Ready) state.SkipWithError("no simulated device");
    std::uint32_t blocks = 0;
    for (auto _ : state) {
        const auto result = device.DownloadFirmware(firmware);
        blocks = result.blocksSent;
        benchmark::DoNotOptimize(blocks);
    }
    state.counters["blocks"] = blocks;
    state.counters["per_block"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * blocks,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_DownloadFirmware_FullImage)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
