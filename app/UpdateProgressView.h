#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <chrono>
#include <cstdint>

class QLabel;
class QProgressBar;

namespace orvanta {

// The bar and the time beside it. During an update the bar counts the blocks written, and the
// label gives the time elapsed and about how long is left; in the bootloader's pauses and while
// a file is read the bar moves without a measure. Between them it stands still, at nought.
class UpdateProgressView {
    Q_DECLARE_TR_FUNCTIONS(UpdateProgressView)

public:
    UpdateProgressView(QProgressBar* bar, QLabel* time);

    // An update begins: its clock starts, and the bar waits for the first block.
    void startUpdate();
    // Work without a measure: a pause, a reading.
    void waiting();
    void blocksWritten(std::uint32_t sent, std::uint32_t total);
    void stop();

private:
    QProgressBar* bar_;
    QLabel* time_;
    QElapsedTimer updateClock_;
    QElapsedTimer transferClock_;
};

}  // namespace orvanta
