#include "FirmwareSummary.h"

#include <QCoreApplication>
#include <QStringList>

#include "Translations.h"
#include "bootloader/CommandReport.h"
#include "bootloader/UpdateRange.h"

namespace orvanta {

namespace {

constexpr MessageText kRecords = ORVANTA_COUNTED_TEXT("FirmwareSummary", "%n records", "%n record");
constexpr MessageText kDataBytes = ORVANTA_COUNTED_TEXT("FirmwareSummary", "%n data bytes", "%n data byte");
constexpr MessageText kUpdateSends =
    ORVANTA_COUNTED_TEXT("FirmwareSummary", "An update sends %n blocks and takes about %1.",
                         "An update sends %n block and takes about %1.");
constexpr MessageText kMoreWarnings = ORVANTA_COUNTED_TEXT(
    "FirmwareSummary", "%n more warnings are in the details.", "%n more warning is in the details.");

QString hex(std::uint64_t value) {
    return QStringLiteral("0x") + QStringLiteral("%1").arg(value, 6, 16, QLatin1Char('0')).toUpper();
}

}  // namespace

std::chrono::milliseconds estimatedUpdateTime(std::uint32_t blocks) {
    return kPauseAfterErase + kPauseAfterTransfer + std::chrono::milliseconds(blocks);
}

QString clockText(std::chrono::milliseconds duration) {
    const auto seconds = (duration.count() + 500) / 1000;
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString summarizeFirmware(const ReadResult& result) {
    const std::uint32_t blocks = blocksToSend(result.imageTopAddress);
    QString text = QCoreApplication::translate("FirmwareSummary", "%1, %2 from %3 to %4.")
                       .arg(translated(countedMessage(kRecords, static_cast<long long>(result.records))),
                            translated(countedMessage(kDataBytes, static_cast<long long>(result.dataBytes))),
                            hex(result.lowestAddress), hex(result.highestAddress));
    text +=
        QLatin1Char(' ') + translated(countedMessage(kUpdateSends, blocks,
                                                     {clockText(estimatedUpdateTime(blocks)).toStdString()}));
    const auto& warnings = result.warningMessages;
    for (std::size_t i = 0; i < warnings.size() && i < kWarningsShown; ++i) {
        text += QLatin1Char('\n') +
                QCoreApplication::translate("FirmwareSummary", "Warning: %1.").arg(translated(warnings[i]));
    }
    if (warnings.size() > kWarningsShown) {
        text +=
            QLatin1Char('\n') + translated(countedMessage(
                                    kMoreWarnings, static_cast<long long>(warnings.size() - kWarningsShown)));
    }
    return text;
}

}  // namespace orvanta
