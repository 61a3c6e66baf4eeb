#include "AppDelegate.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QUrl>
#include <cstdio>

#include "BuildSettings.h"
#include "DetailsLog.h"
#include "DeviceChooser.h"
#include "FirmwareSummary.h"
#include "NamedImage.h"
#include "QueuedUpdateObserver.h"
#include "Translations.h"
#include "UpdateProgressView.h"
#include "UpdaterWindow.h"
#include "bootloader/CommandReport.h"
#include "bootloader/UpdateRange.h"
#include "firmware/HexFileReader.h"
#include "ui_UpdaterWindow.h"

namespace orvanta {

namespace {

constexpr int kStatusBarMessageMs = 10000;

const QString kLastFolderKey = QStringLiteral("lastFolder");

constexpr MessageText kNothingToWrite =
    ORVANTA_TEXT("orvanta::AppDelegate", "nothing to write: no data at or above %1");

// "nothing to write: no data at or above 0x2800"
Message nothingToWrite() {
    char offset[16];
    std::snprintf(offset, sizeof offset, "%#x", kFirstSentOffset);
    return message(kNothingToWrite, {offset});
}

// The folder the last dialog was left in, for the next one.
QString lastFolder() { return QSettings().value(kLastFolderKey).toString(); }
void rememberFolder(const QString& file) {
    QSettings().setValue(kLastFolderKey, QFileInfo(file).absolutePath());
}

QString chooseWithDialog(QWidget* parent) {
    QFileDialog dialog(parent, AppDelegate::tr("Open Firmware File"), lastFolder());
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(AppDelegate::tr("Intel HEX firmware (*.hex *.HEX)"));
    dialog.setOption(QFileDialog::ReadOnly);  // no creating folders from the dialog
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    rememberFolder(dialog.selectedFiles().constFirst());
    return dialog.selectedFiles().constFirst();
}

QString chooseDetailsFileWithDialog(QWidget* parent) {
    return QFileDialog::getSaveFileName(parent, AppDelegate::tr("Save Details"),
                                        lastFolder() + QStringLiteral("/orvanta-details.txt"),
                                        AppDelegate::tr("Text files (*.txt)"));
}

bool confirmWithDialog(QWidget* parent, const QString& question, const QString& goOn) {
    QMessageBox box(QMessageBox::Warning, AppDelegate::tr("Orvanta Updater"), question, QMessageBox::Cancel,
                    parent);
    QPushButton* proceed = box.addButton(goOn, QMessageBox::AcceptRole);
    box.setDefaultButton(QMessageBox::Cancel);
    box.exec();
    return box.clickedButton() == proceed;
}

// A sentence about what a search found, for a tooltip and the status bar.
QString tooltipFor(DeviceLookup lookup) {
    switch (lookup) {
        case DeviceLookup::Found:
            return AppDelegate::tr("Bootloader found");
        case DeviceLookup::NotFound:
            return AppDelegate::tr("No bootloader found: connect the Orvanta in bootloader mode");
        case DeviceLookup::NoAccess:
            return AppDelegate::tr(
                "The bootloader cannot be opened: no access rights. See \"Access rights\" in the README.");
        case DeviceLookup::NotBootloader:
            return AppDelegate::tr("The device with the bootloader's USB IDs is not an Orvanta bootloader");
        case DeviceLookup::Busy:
            return AppDelegate::tr("The bootloader is busy: another update is running");
        case DeviceLookup::LockFailed:
            return AppDelegate::tr("The bootloader cannot be locked for this update");
    }
    return {};
}

// "line 126: checksum mismatch", or the reason alone when no line is concerned.
QString failureText(const ReadResult& result) {
    if (result.line == 0) return translated(result.failure);
    return AppDelegate::tr("line %1: %2").arg(result.line).arg(translated(result.failure));
}

// What a device command on the kept device found, on the worker thread: the lock is held for
// the command and given up after it.
struct Claimed {
    DeviceLookup lookup = DeviceLookup::Found;
    StatusReply reply;
    bool sent = false;
    std::string error;  // what hidapi said of a send that failed
};

// Runs `command` on `device` while holding its lock, so that no other updater meets it halfway.
template <typename Command>
Claimed whileClaimed(UsbHidDevice& device, Command command) {
    Claimed claimed;
    claimed.lookup = device.claim();
    if (claimed.lookup != DeviceLookup::Found) return claimed;
    command(claimed);
    device.release();
    return claimed;
}

}  // namespace

AppDelegate::AppDelegate(AppServices services, QObject* parent)
    : QObject(parent),
      services_(std::move(services)),
      window_(std::make_unique<UpdaterWindow>()),
      ui_(window_->form()),
      gate_(std::make_unique<WorkerGate>()) {
    if (!services_.chooseFirmwareFile) services_.chooseFirmwareFile = chooseWithDialog;
    if (!services_.chooseDetailsFile) services_.chooseDetailsFile = chooseDetailsFileWithDialog;
    if (!services_.confirm) services_.confirm = confirmWithDialog;
    if (!services_.diagnostics) services_.diagnostics = stdoutSink();
    details_ = std::make_unique<DetailsLog>(ui_.detailsView);
    chooser_ = std::make_unique<DeviceChooser>(ui_.deviceChooser, services_.devicePollInterval);
    progress_ = std::make_unique<UpdateProgressView>(ui_.barProgressIndicator, ui_.textProgressTime);
    diagnostics_ = [this](std::string_view text) { writeDiagnostics(text); };
    state_.currentDevice = std::make_unique<UsbHidDevice>(diagnostics_);  // none open until the first search
    for (QLabel* line : {ui_.textStatus, ui_.textSummary}) {
        // A long text wraps; the window keeps its size, also when the line appears.
        QSizePolicy policy = line->sizePolicy();
        policy.setHorizontalPolicy(QSizePolicy::Ignored);
        policy.setRetainSizeWhenHidden(line == ui_.textStatus);
        line->setSizePolicy(policy);
    }
    window_->setWindowIcon(namedImage(QStringLiteral("orvanta-updater")));
    window_->isBusy = [this] { return isBusy(); };
    showNamedImage(ui_.imgBootloaderPresent, QStringLiteral("nok"));
    recolourPathIndicator();
    connectActions();
    refreshControls();
}

AppDelegate::~AppDelegate() = default;

void AppDelegate::connectActions() {
    connect(ui_.FilenameBox, &QLineEdit::textEdited, this, &AppDelegate::FilenameChanged);
    connect(ui_.FilenameBox, &QLineEdit::textChanged, this, [this] {
        recolourPathIndicator();
        refreshControls();
    });
    connect(ui_.FilenameBox, &QLineEdit::returnPressed, this, [this] {
        if (!ui_.FilenameBox->text().isEmpty()) openFirmwareFile(ui_.FilenameBox->text());
    });
    connect(chooser_.get(), &DeviceChooser::chosen, this, &AppDelegate::searchOrvantaUSB);
    connect(chooser_.get(), &DeviceChooser::attachedChanged, this, &AppDelegate::searchOrvantaUSB);
    connect(gate_.get(), &WorkerGate::workChanged, this, &AppDelegate::refreshControls);
    connect(window_.get(), &UpdaterWindow::closeRefused, this, &AppDelegate::refuseWhileBusy);
    connect(window_.get(), &UpdaterWindow::hexFileDropped, this, &AppDelegate::openFirmwareFile);
    connect(window_.get(), &UpdaterWindow::notHexFileDropped, this, [this](const QString& path) {
        sayInStatusBar(
            tr("Not an Intel HEX file: %1 (the name must end in .hex)").arg(QFileInfo(path).fileName()));
    });
    connect(ui_.btnOpenHexFile, &QPushButton::clicked, this, &AppDelegate::OpenHexFile);
    connect(ui_.btnUpdateFirmware, &QPushButton::clicked, this, &AppDelegate::UpdateOrvanta);
    connect(ui_.actionOpenHexFile, &QAction::triggered, this, &AppDelegate::OpenHexFile);
    connect(ui_.actionParseHexFile, &QAction::triggered, this, &AppDelegate::ParseHexFile);
    connect(ui_.actionCloseApplication, &QAction::triggered, this, &AppDelegate::CloseApplication);
    connect(ui_.actionUpdateOrvanta, &QAction::triggered, this, &AppDelegate::UpdateOrvanta);
    connect(ui_.actionSearchOrvantaUSB, &QAction::triggered, this, &AppDelegate::searchOrvantaUSB);
    connect(ui_.actionReadStatus, &QAction::triggered, this, &AppDelegate::ReadStatus);
    connect(ui_.actionFirmwareDownload, &QAction::triggered, this, &AppDelegate::FirmwareDownload);
    connect(ui_.actionResetDevice, &QAction::triggered, this, &AppDelegate::ResetDevice);
    connect(ui_.actionSwitch2ConnectWindow, &QAction::triggered, this, &AppDelegate::Switch2ConnectWindow);
    connect(ui_.actionClickDownloadLink, &QAction::triggered, this, &AppDelegate::ClickDownloadLink);
    connect(ui_.actionShowDetails, &QAction::toggled, this, &AppDelegate::showDetails);
    connect(ui_.actionSaveDetails, &QAction::triggered, this, &AppDelegate::saveDetails);
    // Menu shortcuts work wherever the focus is, the path field included.
    for (QAction* action : window_->findChildren<QAction*>()) action->setShortcutContext(Qt::WindowShortcut);
}

void AppDelegate::applicationDidFinishLaunching() {
    // The path field's textEdited signal fires on the user's edits only, never on setText.
    diagnostics_("-->Filename changed observer added\n");
    searchOrvantaUSB();
    chooser_->startPolling();
}

void AppDelegate::writeDiagnostics(std::string_view text) {
    services_.diagnostics(text);
    details_->write(text);
}

AppDelegate::WorkInputs AppDelegate::workInputs() {
    // Handed over as they are now: the worker sees nothing else of the window's state.
    return {*state_.currentDevice, state_.firmware, diagnostics_, services_.pause};
}

// --- Device search and the small actions ---

void AppDelegate::searchOrvantaUSB() {
    if (isBusy()) return;  // the worker is using the device
    const std::string chosen = chooser_->refresh();
    state_.currentDevice = std::make_unique<UsbHidDevice>(diagnostics_);
    const DeviceLookup lookup = state_.currentDevice->openBootloader(Claim::None, chosen);
    state_.bootloaderPresent = lookup == DeviceLookup::Found;
    showBootloaderLookup(lookup);
    updateAllowed_ = state_.firmwareFileOK && state_.bootloaderPresent;
    refreshControls();
}

void AppDelegate::showBootloaderLookup(DeviceLookup lookup) {
    const QString reason = tooltipFor(lookup);
    showNamedImage(ui_.imgBootloaderPresent,
                   lookup == DeviceLookup::Found ? QStringLiteral("ok") : QStringLiteral("nok"));
    ui_.imgBootloaderPresent->setToolTip(reason);
    ui_.labelBootloaderPresent->setToolTip(reason);
    ui_.labelBootloaderPresent->setAccessibleDescription(reason);
    if (lookup == DeviceLookup::NoAccess) {
        window_->statusBar()->showMessage(reason);  // stays until something else is said
    } else if (window_->statusBar()->currentMessage() == tooltipFor(DeviceLookup::NoAccess)) {
        window_->statusBar()->clearMessage();
    }
}

bool AppDelegate::fileReady() const { return state_.firmwareFileOK && ui_.FilenameBox->text() == readPath_; }

void AppDelegate::refreshControls() {
    const bool idle = !isBusy();
    const bool ready = fileReady();
    const QString path = ui_.FilenameBox->text();
    const bool otherPath = !path.isEmpty() && path != readPath_;

    ui_.btnUpdateFirmware->setEnabled(idle && updateAllowed_ && ready);
    ui_.actionUpdateOrvanta->setEnabled(idle && updateAllowed_ && ready);
    ui_.btnOpenHexFile->setEnabled(idle);
    ui_.FilenameBox->setReadOnly(!idle);
    chooser_->setPaused(!idle);
    // Quit stays enabled: while work runs it explains why it waits, as closing the window does.
    for (QAction* action : {ui_.actionOpenHexFile, ui_.actionParseHexFile, ui_.actionSearchOrvantaUSB,
                            ui_.actionReadStatus, ui_.actionFirmwareDownload, ui_.actionResetDevice}) {
        action->setEnabled(idle);
    }

    // The file mark, and the summary, describe the file the update would write: none while the
    // path field names another one.
    showNamedImage(ui_.imgFirmwareOK, ready ? QStringLiteral("ok") : QStringLiteral("nok"));
    QString fileState;
    if (otherPath) {
        fileState = tr("The path names another file than the one read: press Enter to read it");
    } else if (readPath_.isEmpty()) {
        fileState = tr("No firmware file read yet");
    } else if (ready) {
        fileState = tr("The firmware file was read");
    } else {
        fileState = lastReading_.ok ? translated(nothingToWrite()) : failureText(lastReading_);
    }
    ui_.imgFirmwareOK->setToolTip(fileState);
    ui_.labelFirmwareOK->setToolTip(fileState);
    ui_.labelFirmwareOK->setAccessibleDescription(fileState);
    ui_.textSummary->setVisible(ready);

    const QString pressEnter = tr("Press Enter to read %1").arg(path);
    if (idle && otherPath) {
        window_->statusBar()->showMessage(pressEnter);
    } else if (window_->statusBar()->currentMessage().startsWith(
                   tr("Press Enter to read %1").arg(QString()))) {
        window_->statusBar()->clearMessage();
    }
}

void AppDelegate::FilenameChanged() {
    diagnostics_("-->Filename changed raised");
    recolourPathIndicator();
}

void AppDelegate::recolourPathIndicator() {
    QFrame* indicator = ui_.FilenamePic;
    const QString path = ui_.FilenameBox->text();
    if (path.isEmpty()) {
        // Neutral: no colour, and no box that could pass for a check box.
        indicator->setFrameShape(QFrame::NoFrame);
        indicator->setPalette(QPalette());
        indicator->setAutoFillBackground(false);
        indicator->setAccessibleName(tr("No path"));
        indicator->setAccessibleDescription(QStringLiteral("neutral"));
        return;
    }
    const bool exists = QFileInfo::exists(path);  // a folder counts too
    QPalette palette = indicator->palette();
    palette.setColor(QPalette::Window, exists ? QColor(Qt::green) : QColor(Qt::red));
    indicator->setFrameShape(QFrame::Box);
    indicator->setAutoFillBackground(true);
    indicator->setPalette(palette);
    indicator->setAccessibleName(exists ? tr("Path exists") : tr("Path does not exist"));
    indicator->setAccessibleDescription(exists ? QStringLiteral("green") : QStringLiteral("red"));
}

void AppDelegate::CloseApplication() {
    if (isBusy()) return refuseWhileBusy();
    std::fflush(stdout);
    QCoreApplication::exit(0);
}

void AppDelegate::refuseWhileBusy() {
    sayInStatusBar(
        gate_->work() == WorkerGate::Work::Device
            ? tr("The update must finish first: quitting now would leave the Orvanta half-written.")
            : tr("Please wait until the firmware file is read."));
}

void AppDelegate::sayInStatusBar(const QString& text) {
    window_->statusBar()->showMessage(text, kStatusBarMessageMs);
}

void AppDelegate::ClickDownloadLink() { QDesktopServices::openUrl(QUrl(QString::fromUtf8(kDownloadUrl))); }

void AppDelegate::Switch2ConnectWindow() {}

void AppDelegate::showDetails(bool shown) {
    ui_.detailsView->setVisible(shown);
    details_->setShown(shown);
    if (ui_.actionShowDetails->isChecked() != shown) ui_.actionShowDetails->setChecked(shown);
}

void AppDelegate::saveDetails() {
    const QString path = services_.chooseDetailsFile(window_.get());
    if (path.isEmpty()) return;
    QString error;
    sayInStatusBar(details_->saveTo(path, error) ? tr("Details saved to %1").arg(path)
                                                 : tr("The details could not be saved: %1").arg(error));
}

void AppDelegate::setStatus(const QString& text) {
    ui_.textStatus->setText(text);
    ui_.textStatus->setVisible(true);
    emit statusChanged(text);
}

// --- Firmware file ---

void AppDelegate::OpenHexFile() {
    if (isBusy()) return;  // no dialog while the worker runs
    const QString path = services_.chooseFirmwareFile(window_.get());
    if (path.isEmpty()) return;  // cancelled: nothing changes
    openFirmwareFile(path);
}

void AppDelegate::openFirmwareFile(const QString& path) { readFile(path, true); }

void AppDelegate::ParseHexFile() { readFile(ui_.FilenameBox->text(), false); }

void AppDelegate::readFile(const QString& path, bool opened) {
    const std::filesystem::path file = path.toStdString();
    const bool started = gate_->start<ReadResult>(
        WorkerGate::Work::Reading,
        [inputs = workInputs(), file] {
            return ParseFirmware(file, inputs.firmware.image, inputs.diagnostics);
        },
        [this, path, opened](ReadResult result) { takeReading(path, std::move(result), opened); });
    if (!started || !opened) return;
    ui_.FilenameBox->setText(path);
    setStatus(tr("Reading firmware file ..."));
    ui_.textStatus->setToolTip({});
    progress_->waiting();
}

void AppDelegate::takeReading(const QString& path, ReadResult result, bool opened) {
    readPath_ = path;
    state_.firmware.imageTopAddress = result.imageTopAddress;
    state_.firmwareFileOK = result.ok && hasDataToSend(result.imageTopAddress);
    if (result.ok && !state_.firmwareFileOK) {
        diagnostics_(nothingToWrite().english() + "\n");
    }
    if (result.ok && !result.fileSha256.empty()) {
        diagnostics_("SHA-256 of " + path.toStdString() + ": " + result.fileSha256 + "\n");
    }
    if (result.ok) {
        details_->clearFailure();
    } else {
        details_->markFailure();
    }
    // Every reading replaces the summary.
    ui_.textSummary->setText(state_.firmwareFileOK ? summarizeFirmware(result) : QString());
    // To compare with the one the download page gives.
    ui_.textSummary->setToolTip(
        state_.firmwareFileOK ? tr("SHA-256 of the file: %1").arg(QString::fromStdString(result.fileSha256))
                              : QString());
    lastReading_ = std::move(result);
    updateAllowed_ = state_.firmwareFileOK && state_.bootloaderPresent;
    refreshControls();
    if (opened) {
        setStatus(state_.firmwareFileOK ? tr("Firmware opened successfully ...")
                                        : tr("Firmware file corrupt ..."));
        ui_.textStatus->setToolTip(state_.firmwareFileOK ? QString() : ui_.labelFirmwareOK->toolTip());
        progress_->stop();
    }
}

// --- Device actions ---

bool AppDelegate::hasOpenDevice() const {
    return state_.currentDevice != nullptr && state_.currentDevice->isOpen();
}

void AppDelegate::runDeviceUpdate(std::chrono::milliseconds finalPause,
                                  std::function<UpdateResult(const WorkInputs&, UpdateObserver&)> steps) {
    auto observer = std::make_shared<QueuedUpdateObserver>(
        this, [this](const MessageText& status) { setStatus(translated(status)); },
        [this](std::uint32_t sent, std::uint32_t total) { progress_->blocksWritten(sent, total); });
    const bool started = gate_->start<UpdateResult>(
        WorkerGate::Work::Device,
        [inputs = workInputs(), observer, steps = std::move(steps)] { return steps(inputs, *observer); },
        [this](UpdateResult result) { showUpdateOutcome(result); });
    if (started) progress_->startUpdate(blocksToSend(state_.firmware.imageTopAddress), finalPause);
}

void AppDelegate::showUpdateOutcome(const UpdateResult& result) {
    progress_->stop();
    if (result.ok()) {
        updateAllowed_ = false;  // until the next search or file makes the rule apply again
        refreshControls();
        return;
    }
    const bool busy = result.lookup == DeviceLookup::Busy || result.lookup == DeviceLookup::LockFailed;
    if (result.outcome == UpdateResult::Outcome::NoBootloader && !busy) {
        state_.bootloaderPresent = false;
        showBootloaderLookup(result.lookup);
        setStatus(tr("Bootloader not found ..."));
        ui_.textStatus->setToolTip(tooltipFor(result.lookup));
    } else {
        // Another updater has it: it is there, and kept open for the plainer actions.
        if (busy) searchOrvantaUSB();
        const QString reason = translated(result.why);
        setStatus(
            result.firmwareErased
                ? tr("Update failed ... %1: the Orvanta holds an incomplete firmware, run the update again")
                      .arg(reason)
                : tr("Update failed ... %1").arg(reason));
    }
    showDetails(true);  // what went wrong, command by command
    updateAllowed_ = state_.firmwareFileOK && state_.bootloaderPresent;
    refreshControls();
}

void AppDelegate::UpdateOrvanta() {
    if (!updateAllowed_ || !fileReady()) return;
    const std::string devicePath = chooser_->chosenPath();
    runDeviceUpdate(kPauseAfterTransfer, [devicePath](const WorkInputs& in, UpdateObserver& observer) {
        UpdateSettings settings;
        settings.pause = in.pause;
        settings.devicePath = devicePath;
        return runUpdate(in.device, in.firmware, observer, settings);
    });
}

void AppDelegate::FirmwareDownload() {
    if (isBusy()) return;
    // Never erases a device without an image to write, nor one it cannot name.
    if (!fileReady()) return sayInStatusBar(tr("Write Firmware Only needs a firmware file: open one first."));
    if (!hasOpenDevice())
        return sayInStatusBar(tr("Write Firmware Only needs the bootloader, and none was found."));
    const QString device = chooser_->chosenName().isEmpty()
                               ? QString::fromStdString(state_.currentDevice->path())
                               : chooser_->chosenName();
    const QString question =
        tr("Write Firmware Only erases the firmware of the Orvanta at %1, then writes %2 to it.")
            .arg(device, readPath_);
    if (!services_.confirm(window_.get(), question, tr("Erase and Write"))) {
        return sayInStatusBar(tr("Nothing was erased or written."));
    }
    runDeviceUpdate(std::chrono::milliseconds(0), [](const WorkInputs& in, UpdateObserver& observer) {
        UpdateSettings settings;
        settings.pause = in.pause;
        settings.pauseAfterTransfer =
            std::chrono::milliseconds(0);  // this plainer action ends with the last block
        return runClaimedUpdateSteps(in.device, in.firmware, observer, settings);
    });
}

void AppDelegate::ReadStatus() {
    if (isBusy()) return;
    if (!hasOpenDevice()) return sayInStatusBar(tr("No bootloader to ask for its status: none was found."));
    gate_->start<Claimed>(
        WorkerGate::Work::Device,
        [inputs = workInputs()] {
            return whileClaimed(inputs.device, [&inputs](Claimed& claimed) {
                claimed.reply = inputs.device.ReadStatusInfo();
            });
        },
        [this](Claimed claimed) {
            if (claimed.lookup != DeviceLookup::Found) return sayInStatusBar(tooltipFor(claimed.lookup));
            if (claimed.reply.outcome != StatusReply::Outcome::Replied) {
                return sayInStatusBar(
                    tr("The status request failed: %1").arg(translated(statusFailure(claimed.reply))));
            }
            const QString bytes = QString::fromStdString(statusBytesText(claimed.reply));
            sayInStatusBar(claimed.reply.ready() ? tr("Status reply: %1 (ready)").arg(bytes)
                                                 : tr("Status reply: %1 (not ready)").arg(bytes));
        });
}

void AppDelegate::ResetDevice() {
    if (isBusy()) return;
    if (!hasOpenDevice()) return sayInStatusBar(tr("No bootloader to reset: none was found."));
    gate_->start<Claimed>(
        WorkerGate::Work::Device,
        [inputs = workInputs()] {
            return whileClaimed(inputs.device, [&inputs](Claimed& claimed) {
                claimed.sent = inputs.device.ResetDevice();
                claimed.error = inputs.device.lastError();
            });
        },
        [this](Claimed claimed) {
            if (claimed.lookup != DeviceLookup::Found) return sayInStatusBar(tooltipFor(claimed.lookup));
            if (claimed.sent) return sayInStatusBar(tr("Reset sent"));
            sayInStatusBar(claimed.error.empty() ? tr("The reset command could not be sent")
                                                 : tr("The reset command could not be sent: %1")
                                                       .arg(QString::fromStdString(claimed.error)));
        });
}

}  // namespace orvanta
