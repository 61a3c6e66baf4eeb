#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <chrono>
#include <cstdint>

class QLabel;
class QProgressBar;

namespace orvanta {

// The bar and the time beside it. During an update the bar counts the blocks written, at none
// in the pause after the erase and at all in the pause after the last block, and the label gives
// the time elapsed and about how long is left, each second anew: at first as the summary
// estimated it, then more and more from the rate the blocks go at. After an update that is done
// the bar stays full and the label says how long it took. While a file is read the bar moves
// without a measure. Otherwise it stands still, at nought, and nothing repaints it.
class UpdateProgressView {
    Q_DECLARE_TR_FUNCTIONS(UpdateProgressView)

public:
    UpdateProgressView(QProgressBar* bar, QLabel* time);

    // An update of `blocks` blocks begins; `finalPause`: the bootloader's pause after the last
    // block, which the plainer Write Firmware Only leaves out.
    void startUpdate(std::uint32_t blocks, std::chrono::milliseconds finalPause);
    void blocksWritten(std::uint32_t sent, std::uint32_t total);
    // The update ended; `done`: it was, and the bar stays full with the time it took.
    void finish(bool done);
    // Work without a measure: a reading.
    void waiting();
    void stop();

private:
    void showTime();

    QProgressBar* bar_;
    QLabel* time_;
    QTimer tick_;
    QElapsedTimer updateClock_;
    QElapsedTimer transferClock_;    // from the first block
    QElapsedTimer finalPauseClock_;  // from the last block
    std::uint32_t sent_ = 0;
    std::uint32_t total_ = 0;
    std::chrono::milliseconds finalPause_{0};
    bool busy_ = false;
};

}  // namespace orvanta
