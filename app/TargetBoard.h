#pragma once

#include <QObject>
#include <QString>
#include <chrono>
#include <string>

#include "DeviceChooser.h"
#include "UpdaterState.h"
#include "base/DiagnosticSink.h"
#include "bootloader/DeviceLookup.h"

namespace Ui {
class UpdaterWindow;
}

namespace orvanta {

// The board the window's device work goes to: the chooser that names it, the device search that
// opens it (`currentDevice`, `bootloaderPresent`) and the mark beside "Bootloader present".
class TargetBoard : public QObject {
    Q_OBJECT

public:
    TargetBoard(Ui::UpdaterWindow& ui, UpdaterState& state, DiagnosticSink diagnostics,
                std::chrono::milliseconds pollInterval, QObject* parent = nullptr);

    // The device search: lists what is attached, opens the chosen bootloader anew and checks
    // its product string.
    void search();
    DeviceLookup lookup() const { return lookup_; }

    // The chosen board's path and name ("Serial number SN0042, at /dev/hidraw3"); "" without one.
    std::string path() const { return chooser_.chosenPath(); }
    QString name() const { return chooser_.chosenName(); }

    // After a failed update: later work goes to that board only, or to none until the user chooses.
    void holdAfterFailure();
    void release() { chooser_.release(); }

    void startPolling() { chooser_.startPolling(); }
    void setPaused(bool paused) { chooser_.setPaused(paused); }

signals:
    // After each search.
    void searched();
    // The user chose a bootloader; the search after it has been made.
    void chosenByUser();
    // The board held after a failure was unplugged, `name` as the chooser named it.
    void heldBoardGone(const QString& name);

private:
    void showLookup();

    Ui::UpdaterWindow& ui_;
    UpdaterState& state_;
    DiagnosticSink diagnostics_;
    DeviceChooser chooser_;
    DeviceLookup lookup_ = DeviceLookup::NotFound;
};

}  // namespace orvanta
