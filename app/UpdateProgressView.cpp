#include "UpdateProgressView.h"

#include <QLabel>
#include <QProgressBar>
#include <algorithm>

#include "FirmwareSummary.h"
#include "bootloader/CommandReport.h"

namespace orvanta {

UpdateProgressView::UpdateProgressView(QProgressBar* bar, QLabel* time) : bar_(bar), time_(time) { stop(); }

void UpdateProgressView::startUpdate() {
    updateClock_.start();
    transferClock_.invalidate();
    waiting();
}

void UpdateProgressView::waiting() {
    bar_->setRange(0, 0);  // moving, no measure
    bar_->setValue(0);     // and no "-1" for a screen reader meanwhile
}

void UpdateProgressView::blocksWritten(std::uint32_t sent, std::uint32_t total) {
    if (sent == 1 || !transferClock_.isValid()) transferClock_.start();
    const std::chrono::milliseconds elapsed(updateClock_.elapsed());
    // The blocks still to send at the rate so far, and the bootloader's pause after them.
    const auto perBlock = std::chrono::duration<double, std::milli>(transferClock_.elapsed()) / std::max<std::uint32_t>(sent, 1);
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(perBlock * (total - sent)) + kPauseAfterTransfer;
    time_->setText(tr("%1 elapsed, about %2 left").arg(clockText(elapsed), clockText(left)));
    if (sent == total) return waiting();  // the bootloader's pause after the last block
    bar_->setRange(0, static_cast<int>(total));
    bar_->setValue(static_cast<int>(sent));
}

void UpdateProgressView::stop() {
    bar_->setRange(0, 1);
    bar_->setValue(0);
    time_->clear();
}

}  // namespace orvanta
