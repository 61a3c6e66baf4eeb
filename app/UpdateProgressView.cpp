#include "UpdateProgressView.h"

#include <QLabel>
#include <QProgressBar>
#include <algorithm>

#include "FirmwareSummary.h"
#include "bootloader/CommandReport.h"

namespace orvanta {

namespace {

using Milliseconds = std::chrono::milliseconds;

// Before the blocks' own rate is known: what FirmwareSummary estimates a block to take.
constexpr std::chrono::duration<double, std::milli> kBlockTimeGuess{1.0};
// How long the blocks go out before their rate alone says how long the rest takes; until then
// the estimate moves from the guess towards it, so that no single slow block makes it jump.
constexpr std::chrono::duration<double, std::milli> kRateSettles{2000.0};

}  // namespace

UpdateProgressView::UpdateProgressView(QProgressBar* bar, QLabel* time) : bar_(bar), time_(time) {
    tick_.setInterval(1000);
    QObject::connect(&tick_, &QTimer::timeout, bar_, [this] { showTime(); });
    stop();
}

void UpdateProgressView::startUpdate(std::uint32_t blocks, Milliseconds finalPause) {
    total_ = std::max<std::uint32_t>(blocks, 1);
    sent_ = 0;
    finalPause_ = finalPause;
    updateClock_.start();
    transferClock_.invalidate();
    finalPauseClock_.invalidate();
    // A measure all through, pauses included: a moving bar would be drawn sixty times a second.
    bar_->setRange(0, static_cast<int>(total_));
    bar_->setValue(0);
    showTime();
    tick_.start();
}

void UpdateProgressView::blocksWritten(std::uint32_t sent, std::uint32_t total) {
    if (!transferClock_.isValid()) transferClock_.start();
    sent_ = sent;
    total_ = total;
    if (sent == total) finalPauseClock_.start();
    bar_->setRange(0, static_cast<int>(total));
    bar_->setValue(static_cast<int>(sent));
    showTime();
}

void UpdateProgressView::showTime() {
    if (!updateClock_.isValid()) return;
    const Milliseconds elapsed(updateClock_.elapsed());
    Milliseconds left{0};
    if (finalPauseClock_.isValid()) {
        left = std::max(Milliseconds(0), finalPause_ - Milliseconds(finalPauseClock_.elapsed()));
    } else if (transferClock_.isValid()) {
        // The blocks still to send at the rate so far, weighed against the guess while that rate
        // rests on little, and the bootloader's pause after them.
        const std::chrono::duration<double, std::milli> sending(transferClock_.elapsed());
        const auto measured = sending / std::max<std::uint32_t>(sent_, 1);
        const double trust = std::min(1.0, sending / kRateSettles);
        const auto perBlock = measured * trust + kBlockTimeGuess * (1.0 - trust);
        left = std::chrono::duration_cast<Milliseconds>(perBlock * (total_ - sent_)) + finalPause_;
    } else {
        // The pause after the erase, then all blocks at a guess, then the pause after them.
        left = std::max(Milliseconds(0), kPauseAfterErase - elapsed) +
               std::chrono::duration_cast<Milliseconds>(kBlockTimeGuess * total_) + finalPause_;
    }
    time_->setText(tr("%1 elapsed, about %2 left").arg(clockText(elapsed), clockText(left)));
}

void UpdateProgressView::finish(bool done) {
    if (!done || !updateClock_.isValid()) return stop();
    const Milliseconds took(updateClock_.elapsed());
    tick_.stop();
    updateClock_.invalidate();
    bar_->setRange(0, static_cast<int>(total_));
    bar_->setValue(static_cast<int>(total_));
    time_->setText(tr("Done in %1").arg(clockText(took)));
}

void UpdateProgressView::waiting() {
    busy_ = true;
    bar_->setRange(0, 0);  // moving, no measure
    bar_->setValue(0);     // and no "-1" for a screen reader meanwhile
}

void UpdateProgressView::stop() {
    tick_.stop();
    updateClock_.invalidate();
    time_->clear();
    if (busy_ && bar_->isVisible()) {
        // The Fusion style goes on animating a bar that leaves its moving state, repainting it
        // for ever, until it has drawn it complete once.
        bar_->setRange(0, 1);
        bar_->setValue(1);
        bar_->repaint();
    }
    busy_ = false;
    bar_->setRange(0, 1);
    bar_->setValue(0);
}

}  // namespace orvanta
