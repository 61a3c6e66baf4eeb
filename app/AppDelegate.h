#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AppServices.h"
#include "UpdaterState.h"
#include "firmware/ReadResult.h"

class QMainWindow;
class QEvent;

namespace Ui {
class UpdaterWindow;
}

namespace orvanta {

class DetailsLog;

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

    void showDetails(bool shown);
    void saveDetails();

signals:
    // The status line now reads `text`.
    void statusChanged(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Work { None, Reading, Device };

    // What a piece of work on the worker thread may use; it reaches nothing else of the window.
    struct WorkInputs {
        UsbHidDevice& device;
        FirmwareImage& image;
        std::int32_t imageTopAddress;
        DiagnosticSink diagnostics;
        Pause pause;
    };

    // The only way to the worker thread: refuses, returning false, while work runs.
    template <typename Result>
    bool startWork(Work work, std::function<Result(const WorkInputs&)> task, std::function<void(Result)> done);

    void connectActions();
    void applyEnableRule();
    void refreshControls();
    void setStatus(const QString& text);
    void startProgress();
    void stopProgress();
    void showTransferProgress(std::uint32_t sent, std::uint32_t total);
    void setWork(Work work);
    void showBootloaderLookup(DeviceLookup lookup);
    void showReading(const ReadResult& result);
    void recolourPathIndicator();
    void refuseWhileBusy();
    void pollDevice();
    // Shows the device chooser when several bootloaders are attached; the chosen path, or
    // "" when there is nothing to choose.
    std::string refreshDeviceChooser();
    bool hasOpenDevice() const;
    void writeDiagnostics(std::string_view text);

    AppServices services_;
    UpdaterState state_;
    std::unique_ptr<QMainWindow> window_;
    std::unique_ptr<Ui::UpdaterWindow> ui_;
    std::unique_ptr<DetailsLog> details_;
    DiagnosticSink diagnostics_;  // the services' sink, and the details pane
    QTimer devicePoll_;
    QThreadPool workers_;
    QElapsedTimer updateClock_;
    QElapsedTimer transferClock_;
    Work work_ = Work::None;
    bool updateAllowed_ = false;            // what the enable rule last said about the update button
    std::vector<std::string> listedPaths_;  // what the last search saw attached
};

}  // namespace orvanta
