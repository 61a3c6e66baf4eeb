#include "FirmwareSummary.h"

#include <QObject>
#include <QStringList>

#include "bootloader/UpdateRange.h"

namespace orvanta {

std::chrono::milliseconds estimatedUpdateTime(std::uint32_t blocks) {
    return std::chrono::seconds(6) + std::chrono::milliseconds(blocks);
}

QString clockText(std::chrono::milliseconds duration) {
    const auto seconds = (duration.count() + 500) / 1000;
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString summarizeFirmware(const ReadResult& result) {
    const auto hex = [](std::uint64_t value) {
        return QStringLiteral("0x") + QStringLiteral("%1").arg(value, 6, 16, QLatin1Char('0')).toUpper();
    };
    const std::uint32_t blocks = blocksToSend(result.imageTopAddress);
    QString text = QObject::tr("%1 records, %2 data bytes from %3 to %4. An update sends %5 blocks and takes about %6.")
                       .arg(result.records)
                       .arg(result.dataBytes)
                       .arg(hex(result.lowestAddress), hex(result.highestAddress))
                       .arg(blocks)
                       .arg(clockText(estimatedUpdateTime(blocks)));
    for (const auto& warning : result.warnings) text += QObject::tr("\nWarning: %1.").arg(QString::fromStdString(warning));
    return text;
}

}  // namespace orvanta
