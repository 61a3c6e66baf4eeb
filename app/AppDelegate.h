#pragma once

#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>

#include "AppServices.h"
#include "UpdaterState.h"
#include "WorkerGate.h"
#include "bootloader/UpdateSequence.h"

namespace Ui {
class UpdaterWindow;
}

namespace orvanta {

class DetailsLog;
class FirmwareFilePanel;
class StatusLine;
class TargetBoard;
class UpdateProgressView;
class UpdaterWindow;

// The window's controller: the user's actions, and the wiring of the window's parts (the firmware
// file, the target board, the status line, the progress, the details). Reading a file and device
// work run on the worker thread behind the gate; their results come back to the window's thread.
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
    // What a piece of device work on the worker thread may use; it reaches nothing else.
    struct WorkInputs {
        UsbHidDevice& device;
        LoadedFirmware& firmware;
        Pause pause;
    };
    WorkInputs workInputs();

    void connectActions();
    // The enable rule: a file ready, the bootloader present, and nothing running.
    bool updateAllowed() const;
    // The controls as the state and the work now say.
    void refreshControls();
    void workChanged(WorkerGate::Work work);
    void setStatus(const QString& text);
    void note(const QString& text);
    void refuseWhileBusy();
    void takeSearch();
    void takeReading(bool opened);
    // Runs the update's steps with the window showing them as an update; `steps` runs on the
    // worker thread. `finalPause`: the bootloader's pause after the last block, if the steps make one.
    void runDeviceUpdate(std::chrono::milliseconds finalPause,
                         std::function<UpdateResult(const WorkInputs&, UpdateObserver&)> steps);
    void showUpdateOutcome(const UpdateResult& result);
    void writeDiagnostics(std::string_view text);

    AppServices services_;
    UpdaterState state_;
    std::unique_ptr<UpdaterWindow> window_;
    Ui::UpdaterWindow& ui_;
    std::unique_ptr<DetailsLog> details_;
    std::unique_ptr<StatusLine> status_;
    std::unique_ptr<UpdateProgressView> progress_;
    DiagnosticSink diagnostics_;  // the services' sink, and the details pane
    // Declared after what work uses, so destroyed before it: its destructor waits for the worker.
    std::unique_ptr<WorkerGate> gate_;
    std::unique_ptr<TargetBoard> board_;
    std::unique_ptr<FirmwareFilePanel> file_;
    bool outcomeShown_ = false;  // the status line says how the last update ended
};

}  // namespace orvanta
