/*
 * Builds the text that describes a firmware file that was read: its record and byte counts, its
 * address range, the blocks to send with the estimated time, and the first warnings. The phrases
 * are translated on their own and then inserted into translated sentences.
 */
#include "FirmwareSummary.h"

#include <QCoreApplication>
#include <QStringList>

#include "Translations.h"
#include "bootloader/CommandReport.h"
#include "bootloader/UpdateRange.h"
#include "firmware/SummaryTexts.h"

namespace orvanta {

namespace {

// Six digits is a minimum: 0x1F00 gives "0x001F00", and a longer value keeps all its digits. The
// prefix is joined after toUpper(), so its x stays small.
QString hex(std::uint64_t value) {
    return QStringLiteral("0x") + QStringLiteral("%1").arg(value, 6, 16, QLatin1Char('0')).toUpper();
}

}  // namespace

// Rounds to the nearest second: 64600 ms becomes 65100 / 1000 = 65, shown as "1:05". Minutes are
// not split into hours.
QString clockText(std::chrono::milliseconds duration) {
    const auto seconds = (duration.count() + 500) / 1000;
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString summarizeFirmware(const ReadResult& result) {
    const std::uint32_t blocks = blocksToSend(result.imageTopAddress);
    auto text = [](const Message& sentence) { return translated(sentence).toStdString(); };
    QString summary = translated(message(
        kSummaryRange, {text(countedMessage(kSummaryRecords, static_cast<long long>(result.records))),
                        text(countedMessage(kSummaryDataBytes, static_cast<long long>(result.dataBytes))),
                        hex(result.lowestAddress).toStdString(), hex(result.highestAddress).toStdString()}));
    summary +=
        QLatin1Char(' ') + translated(countedMessage(kSummaryUpdate, blocks,
                                                     {clockText(estimatedUpdateTime(blocks)).toStdString()}));
    const auto& warnings = result.warnings;
    for (std::size_t i = 0; i < warnings.size() && i < kWarningsShown; ++i)
        summary += QLatin1Char('\n') + translated(message(kSummaryWarning, {text(warnings[i])}));
    // Warnings past the limit are given as a count, so the text stays short however many there
    // are.
    if (warnings.size() > kWarningsShown) {
        summary += QLatin1Char('\n') +
                   translated(countedMessage(kSummaryMoreWarnings,
                                             static_cast<long long>(warnings.size() - kWarningsShown)));
    }
    return summary;
}

}  // namespace orvanta
