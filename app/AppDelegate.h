#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AppServices.h"
#include "UpdaterState.h"

class QMainWindow;
class QEvent;

namespace Ui {
class UpdaterWindow;
}

namespace orvanta {

// The window's controller: builds the window from its form, holds the shared state and runs
// the user's actions. Reading a file and device work run on a worker thread; their results come
// back to the window's thread.
class AppDelegate : public QObject {
    Q_OBJECT

public:
    explicit AppDelegate(AppServices services = {}, QObject* parent = nullptr);
    ~AppDelegate() override;

    // Once, after the window is built: watches the path field, and searches for the bootloader.
    void applicationDidFinishLaunching();

    QMainWindow* window() const { return window_.get(); }
    const UpdaterState& state() const { return state_; }
    bool isBusy() const { return work_ != Work::None; }

public slots:
    void searchOrvantaUSB();
    void FilenameChanged();
    void CloseApplication();
    void ClickDownloadLink();
    void Switch2ConnectWindow();

    void OpenHexFile();
    void ParseHexFile();
    // Reads `path` as if the user had chosen it in the dialog.
    void openFirmwareFile(const QString& path);

    void UpdateOrvanta();
    void FirmwareDownload();
    void ReadStatus();
    void ResetDevice();

signals:
    // Work started or ended; while it runs, the actions that start more are disabled.
    void busyChanged(bool busy);
    // The status line now reads `text`.
    void statusChanged(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Work { None, Reading, Device };

    void connectActions();
    void applyEnableRule();
    void refreshControls();
    void setStatus(const QString& text);
    void startProgress();
    void stopProgress();
    void setWork(Work work);
    void showBootloaderLookup(DeviceLookup lookup);
    void refuseWhileBusy();
    void pollDevice();
    // Shows the device chooser when several bootloaders are attached; the chosen path, or
    // "" when there is nothing to choose.
    std::string refreshDeviceChooser();
    bool hasOpenDevice() const;
    template <typename Result>
    void runInBackground(Work work, std::function<Result()> task, std::function<void(Result)> done);

    AppServices services_;
    UpdaterState state_;
    std::unique_ptr<QMainWindow> window_;
    std::unique_ptr<Ui::UpdaterWindow> ui_;
    QTimer devicePoll_;
    Work work_ = Work::None;
    bool updateAllowed_ = false;  // what the enable rule last said about the update button
    std::vector<std::string> listedPaths_;  // what the last search saw attached
};

}  // namespace orvanta
