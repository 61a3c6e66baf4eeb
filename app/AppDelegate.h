#pragma once

#include <QObject>
#include <QString>
#include <memory>
#include <string>

#include "AppServices.h"
#include "UpdaterState.h"
#include "WorkerGate.h"
#include "bootloader/UpdateSequence.h"
#include "firmware/ReadResult.h"

namespace Ui {
class UpdaterWindow;
}

namespace orvanta {

class DetailsLog;
class DeviceChooser;
class UpdateProgressView;
class UpdaterWindow;

// The window's controller: holds the shared state and runs the user's actions. Reading a file
// and device work run on the worker thread behind the gate; their results come back to the
// window's thread.
class AppDelegate : public QObject {
    Q_OBJECT

public:
    explicit AppDelegate(AppServices services = {}, QObject* parent = nullptr);
    ~AppDelegate() override;

    // Once, after the window is built: watches the path field, and searches for the bootloader.
    void applicationDidFinishLaunching();

    UpdaterWindow* window() const { return window_.get(); }
    bool isBusy() const { return gate_->isBusy(); }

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

private:
    // What a piece of work on the worker thread may use; it reaches nothing else of the window.
    struct WorkInputs {
        UsbHidDevice& device;
        LoadedFirmware& firmware;
        DiagnosticSink diagnostics;
        Pause pause;
    };
    WorkInputs workInputs();

    void connectActions();
    // The controls as the state and the work now say: the enable rule, the file mark and summary,
    // and what is enabled while work runs.
    void refreshControls();
    void setStatus(const QString& text);
    void sayInStatusBar(const QString& text);
    void showBootloaderLookup(DeviceLookup lookup);
    // Takes in a reading of `path`; `opened`: by the open action, which also says its verdict
    // in the status line.
    void takeReading(const QString& path, ReadResult result, bool opened);
    void readFile(const QString& path, bool opened);
    // Whether the path field names the file whose image is held, and that file is good.
    bool fileReady() const;
    void recolourPathIndicator();
    void refuseWhileBusy();
    // Runs the update's steps, with the window showing them as an update; `steps` runs on the
    // worker thread. `finalPause`: the bootloader's pause after the last block, if the steps make one.
    void runDeviceUpdate(std::chrono::milliseconds finalPause,
                         std::function<UpdateResult(const WorkInputs&, UpdateObserver&)> steps);
    void showUpdateOutcome(const UpdateResult& result);
    bool hasOpenDevice() const;
    void writeDiagnostics(std::string_view text);

    AppServices services_;
    UpdaterState state_;
    std::unique_ptr<UpdaterWindow> window_;
    Ui::UpdaterWindow& ui_;
    std::unique_ptr<DetailsLog> details_;
    std::unique_ptr<DeviceChooser> chooser_;
    std::unique_ptr<UpdateProgressView> progress_;
    DiagnosticSink diagnostics_;  // the services' sink, and the details pane
    // Declared after what work uses, so destroyed before it: its destructor waits for the worker.
    std::unique_ptr<WorkerGate> gate_;
    QString readPath_;            // the file whose reading the image holds
    ReadResult lastReading_;      // and what that reading found
    bool updateAllowed_ = false;  // what the enable rule last said about the update button
};

}  // namespace orvanta
