#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>
#include <string>
#include <vector>

class QComboBox;

namespace orvanta {

// What is attached, and which bootloader the window works on. Owns the chooser beside
// "Bootloader present", which shows when several are attached, and the look, every so often,
// for a bootloader plugged in or out. Looking opens devices for a moment, and never takes a lock.
class DeviceChooser : public QObject {
    Q_OBJECT

public:
    DeviceChooser(QComboBox* box, std::chrono::milliseconds pollInterval, QObject* parent = nullptr);

    // Lists what is attached and fills the chooser. The choice is kept while that device stays
    // attached; else the first ready one is chosen. Returns the chosen path, or "" when there is
    // nothing to choose (one device or none): the first listed is the one.
    std::string refresh();

    // The chosen device's path, "" with one device or none.
    std::string chosenPath() const;
    // What the chooser shows for it, "" with one device or none.
    QString chosenName() const;

    // Looks every poll interval; a pause stops the looking, while the worker uses the device.
    void startPolling();
    void setPaused(bool paused);

signals:
    // A bootloader was plugged in or out since the last refresh.
    void attachedChanged();
    // The user chose another bootloader.
    void chosen();

private:
    void poll();

    QComboBox* box_;
    QTimer timer_;
    bool paused_ = false;
    std::vector<std::string> listedPaths_;  // what the last refresh saw
    bool several_ = false;                  // and whether there was a choice to make
};

}  // namespace orvanta
