#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

class QComboBox;
class QLabel;

namespace orvanta {

// Which bootloader the window works on, and what is attached. Owns the chooser beside
// "Bootloader present", which names the board the work goes to whenever one is attached, and the
// look, every so often, for a bootloader plugged in or out. Looking opens devices for a moment,
// and never takes a lock.
class DeviceChooser : public QObject {
    Q_OBJECT

public:
    DeviceChooser(QLabel* label, QComboBox* box, std::chrono::milliseconds pollInterval,
                  QObject* parent = nullptr);

    // Lists what is attached and fills the chooser. The choice is kept while that device stays
    // attached; else the first ready one is chosen, unless a board is held: then nothing is
    // chosen until it comes back or the user chooses. Returns the chosen path, "" for none.
    std::string refresh();

    // The chosen device's path, and what the chooser shows for it; "" and "" for none.
    std::string chosenPath() const;
    QString chosenName() const;

    // After a failed update: the work may go to this board only, or to none, until the user
    // chooses. Known by its serial number, or by its path where it has none.
    void holdChosen();
    void release();
    // Whether a held board is gone: nothing is chosen then.
    bool heldBoardGone() const { return held_ && !heldAttached_; }

    // Looks every poll interval; a pause stops the looking, while the worker uses the device.
    void startPolling();
    void setPaused(bool paused);

signals:
    // A bootloader was plugged in or out since the last refresh.
    void attachedChanged();
    // The user chose a bootloader.
    void chosen();

private:
    struct Board {
        std::string path;
        std::string serialNumber;
    };

    void poll();

    QLabel* label_;
    QComboBox* box_;
    QTimer timer_;
    bool paused_ = false;
    std::vector<std::string> listedPaths_;  // what the last refresh saw
    std::optional<Board> held_;
    bool heldAttached_ = false;
};

}  // namespace orvanta
