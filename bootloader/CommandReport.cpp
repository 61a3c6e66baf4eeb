#include "CommandReport.h"

#include <algorithm>

namespace orvanta {

CommandReport commandReport(Command command) {
    CommandReport report{};
    report[1] = static_cast<std::uint8_t>(command);
    return report;
}

CommandReport writeBlockReport(const FirmwareImage& image, std::uint32_t offset) {
    CommandReport report{};
    const std::uint32_t address = offset / 2;
    report[1] = static_cast<std::uint8_t>(Command::WriteBlock);
    report[2] = static_cast<std::uint8_t>(address);
    report[3] = static_cast<std::uint8_t>(address >> 8);
    report[4] = static_cast<std::uint8_t>(address >> 16);
    report[6] = kBlockSize;
    // The last block of a full image (0xFFFD8) reaches 16 bytes past its end; those stay 0.
    const std::uint32_t available = offset < kImageSize ? std::min(kBlockSize, kImageSize - offset) : 0;
    std::copy_n(image.data() + offset, available, report.begin() + 9);
    return report;
}

}  // namespace orvanta
