#include "AppDelegate.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QMainWindow>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QSettings>
#include <QStatusBar>
#include <QUrl>
#include <QtConcurrent>
#include <cstdio>

#include "BuildSettings.h"
#include "DetailsLog.h"
#include "FirmwareSummary.h"
#include "NamedImage.h"
#include "QueuedUpdateObserver.h"
#include "bootloader/AttachedDevices.h"
#include "bootloader/UpdateRange.h"
#include "bootloader/UpdateSequence.h"
#include "firmware/HexFileReader.h"
#include "ui_UpdaterWindow.h"


namespace orvanta {

namespace {

const QString kReading = QStringLiteral("Reading firmware file ...");
const QString kOpened = QStringLiteral("Firmware opened successfully ...");
const QString kCorrupt = QStringLiteral("Firmware file corrupt ...");
const QString kNotFound = QStringLiteral("Bootloader not found ...");
const QString kFailed = QStringLiteral("Update failed ... ");

constexpr int kStatusBarMessageMs = 6000;

const QString kLastFolderKey = QStringLiteral("lastFolder");

// The folder the last dialog was left in, for the next one.
QString lastFolder() { return QSettings().value(kLastFolderKey).toString(); }
void rememberFolder(const QString& file) { QSettings().setValue(kLastFolderKey, QFileInfo(file).absolutePath()); }

QString chooseWithDialog(QWidget* parent) {
    QFileDialog dialog(parent, QObject::tr("Open Firmware File"), lastFolder());
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(QObject::tr("Intel HEX firmware (*.hex *.HEX)"));
    dialog.setOption(QFileDialog::ReadOnly);  // no creating folders from the dialog
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    rememberFolder(dialog.selectedFiles().constFirst());
    return dialog.selectedFiles().constFirst();
}

QString chooseDetailsFileWithDialog(QWidget* parent) {
    return QFileDialog::getSaveFileName(parent, QObject::tr("Save Details"), lastFolder() + QStringLiteral("/orvanta-details.txt"),
                                        QObject::tr("Text files (*.txt)"));
}

// What the open dialog offers: names ending in "hex" or "HEX".
bool isHexFileName(const QString& path) {
    const QString suffix = QFileInfo(path).suffix();
    return suffix == QStringLiteral("hex") || suffix == QStringLiteral("HEX");
}

QString sentence(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

QString tooltipFor(DeviceLookup lookup) {
    QString text = sentence(describeLookup(lookup));
    text[0] = text[0].toUpper();
    switch (lookup) {
        case DeviceLookup::NotFound: return text + QObject::tr(": connect the Orvanta in bootloader mode");
        case DeviceLookup::NoAccess: return text + QObject::tr(". See \"Access rights\" in the README.");
        case DeviceLookup::Found:
        case DeviceLookup::NotBootloader:
        case DeviceLookup::Busy:
        case DeviceLookup::LockFailed: return text;
    }
    return text;
}

// Runs `action` on `device` while holding its lock, so that no other updater meets it halfway;
// false when another one holds it.
template <typename Action>
bool whileClaimed(UsbHidDevice& device, Action action) {
    if (device.claim() != DeviceLookup::Found) return false;
    const bool result = action(device);
    device.release();
    return result;
}

}  // namespace

AppDelegate::AppDelegate(AppServices services, QObject* parent)
    : QObject(parent), services_(std::move(services)), window_(std::make_unique<QMainWindow>()),
      ui_(std::make_unique<Ui::UpdaterWindow>()) {
    if (!services_.chooseFirmwareFile) services_.chooseFirmwareFile = chooseWithDialog;
    if (!services_.chooseDetailsFile) services_.chooseDetailsFile = chooseDetailsFileWithDialog;
    if (!services_.diagnostics) services_.diagnostics = stdoutSink();
    ui_->setupUi(window_.get());
    details_ = std::make_unique<DetailsLog>(ui_->detailsView);
    diagnostics_ = [this](std::string_view text) { writeDiagnostics(text); };
    state_.currentDevice = std::make_unique<UsbHidDevice>(diagnostics_);  // none open until the first search
    for (QLabel* line : {ui_->textStatus, ui_->textSummary}) {
        // A long text wraps; the window keeps its size, also when the line appears.
        QSizePolicy policy = line->sizePolicy();
        policy.setHorizontalPolicy(QSizePolicy::Ignored);
        policy.setRetainSizeWhenHidden(line == ui_->textStatus);
        line->setSizePolicy(policy);
    }
    window_->setWindowIcon(namedImage(QStringLiteral("orvanta-updater")));
    window_->installEventFilter(this);
    showNamedImage(ui_->imgBootloaderPresent, QStringLiteral("nok"));
    showNamedImage(ui_->imgFirmwareOK, QStringLiteral("nok"));
    ui_->imgFirmwareOK->setToolTip(tr("No firmware file read yet"));
    recolourPathIndicator();
    connectActions();
    devicePoll_.setInterval(services_.devicePollInterval);
    connect(&devicePoll_, &QTimer::timeout, this, &AppDelegate::pollDevice);
    workers_.setMaxThreadCount(1);
}

AppDelegate::~AppDelegate() {
    // A worker may still hold the device or the image: wait for it before they go.
    workers_.waitForDone();
}

void AppDelegate::connectActions() {
    connect(ui_->FilenameBox, &QLineEdit::textEdited, this, &AppDelegate::FilenameChanged);
    connect(ui_->FilenameBox, &QLineEdit::textChanged, this, &AppDelegate::recolourPathIndicator);
    connect(ui_->FilenameBox, &QLineEdit::returnPressed, this, [this] {
        if (!ui_->FilenameBox->text().isEmpty()) openFirmwareFile(ui_->FilenameBox->text());
    });
    connect(ui_->deviceChooser, &QComboBox::currentIndexChanged, this, &AppDelegate::searchOrvantaUSB);
    connect(ui_->btnOpenHexFile, &QPushButton::clicked, this, &AppDelegate::OpenHexFile);
    connect(ui_->btnUpdateFirmware, &QPushButton::clicked, this, &AppDelegate::UpdateOrvanta);
    connect(ui_->actionOpenHexFile, &QAction::triggered, this, &AppDelegate::OpenHexFile);
    connect(ui_->actionParseHexFile, &QAction::triggered, this, &AppDelegate::ParseHexFile);
    connect(ui_->actionCloseApplication, &QAction::triggered, this, &AppDelegate::CloseApplication);
    connect(ui_->actionUpdateOrvanta, &QAction::triggered, this, &AppDelegate::UpdateOrvanta);
    connect(ui_->actionSearchOrvantaUSB, &QAction::triggered, this, &AppDelegate::searchOrvantaUSB);
    connect(ui_->actionReadStatus, &QAction::triggered, this, &AppDelegate::ReadStatus);
    connect(ui_->actionFirmwareDownload, &QAction::triggered, this, &AppDelegate::FirmwareDownload);
    connect(ui_->actionResetDevice, &QAction::triggered, this, &AppDelegate::ResetDevice);
    connect(ui_->actionSwitch2ConnectWindow, &QAction::triggered, this, &AppDelegate::Switch2ConnectWindow);
    connect(ui_->actionClickDownloadLink, &QAction::triggered, this, &AppDelegate::ClickDownloadLink);
    connect(ui_->actionShowDetails, &QAction::toggled, this, &AppDelegate::showDetails);
    connect(ui_->actionSaveDetails, &QAction::triggered, this, &AppDelegate::saveDetails);
    // Menu shortcuts work wherever the focus is, the path field included.
    for (QAction* action : window_->findChildren<QAction*>()) action->setShortcutContext(Qt::WindowShortcut);
}

void AppDelegate::applicationDidFinishLaunching() {
    // The path field's textEdited signal fires on the user's edits only, never on setText.
    diagnostics_("-->Filename changed observer added\n");
    searchOrvantaUSB();
    if (services_.devicePollInterval.count() > 0) devicePoll_.start();
}

void AppDelegate::writeDiagnostics(std::string_view text) {
    services_.diagnostics(text);
    details_->write(text);
}

// --- Device search and the small actions ---

void AppDelegate::searchOrvantaUSB() {
    if (isBusy()) return;  // the worker is using the device
    listedPaths_ = listedBootloaderPaths();
    const std::string chosen = refreshDeviceChooser();
    state_.currentDevice = std::make_unique<UsbHidDevice>(diagnostics_);
    const DeviceLookup lookup = state_.currentDevice->openBootloader(Claim::None, chosen);
    state_.bootloaderPresent = lookup == DeviceLookup::Found;
    showBootloaderLookup(lookup);
    applyEnableRule();
}

std::string AppDelegate::refreshDeviceChooser() {
    // With one device or none there is nothing to choose: the first listed is the one.
    QComboBox* chooser = ui_->deviceChooser;
    const QString kept = chooser->currentData().toString();
    const QSignalBlocker quiet(chooser);  // only the user's choice searches again
    chooser->clear();
    if (listedPaths_.size() <= 1) {
        chooser->setVisible(false);
        return {};
    }
    const auto devices = listAttachedDevices();
    for (const auto& device : devices) {
        const QString path = QString::fromStdString(device.path);
        const QString serial = device.serialNumber.empty() ? tr("no serial number") : QString::fromStdString(device.serialNumber);
        QString text = tr("%1 (%2)").arg(path, serial);
        if (!device.ready()) text += tr(": %1").arg(sentence(describeState(device.state)));
        chooser->addItem(text, path);
    }
    // The choice is kept while that device stays attached; else the first ready one.
    int index = chooser->findData(kept);
    if (index < 0) {
        const auto ready = std::find_if(devices.begin(), devices.end(), [](const auto& device) { return device.ready(); });
        index = ready != devices.end() ? static_cast<int>(ready - devices.begin()) : 0;
    }
    chooser->setCurrentIndex(index);
    chooser->setVisible(true);
    return chooser->currentData().toString().toStdString();
}

void AppDelegate::showBootloaderLookup(DeviceLookup lookup) {
    showNamedImage(ui_->imgBootloaderPresent, lookup == DeviceLookup::Found ? QStringLiteral("ok") : QStringLiteral("nok"));
    ui_->imgBootloaderPresent->setToolTip(tooltipFor(lookup));
    ui_->labelBootloaderPresent->setToolTip(tooltipFor(lookup));
    if (lookup == DeviceLookup::NoAccess) {
        window_->statusBar()->showMessage(tooltipFor(lookup));  // stays until something else is said
    } else if (window_->statusBar()->currentMessage() == tooltipFor(DeviceLookup::NoAccess)) {
        window_->statusBar()->clearMessage();
    }
}

void AppDelegate::pollDevice() {
    if (isBusy()) return;
    if (listedBootloaderPaths() == listedPaths_) return;
    searchOrvantaUSB();
}

void AppDelegate::applyEnableRule() {
    updateAllowed_ = state_.firmwareFileOK && state_.bootloaderPresent;
    refreshControls();
}

void AppDelegate::refreshControls() {
    const bool idle = !isBusy();
    ui_->btnUpdateFirmware->setEnabled(idle && updateAllowed_);
    ui_->actionUpdateOrvanta->setEnabled(idle && updateAllowed_);
    ui_->btnOpenHexFile->setEnabled(idle);
    ui_->deviceChooser->setEnabled(idle);
    ui_->FilenameBox->setReadOnly(!idle);
    // Quit stays enabled: while work runs it explains why it waits, as closing the window does.
    for (QAction* action : {ui_->actionOpenHexFile, ui_->actionParseHexFile, ui_->actionSearchOrvantaUSB,
                            ui_->actionReadStatus, ui_->actionFirmwareDownload, ui_->actionResetDevice}) {
        action->setEnabled(idle);
    }
}

void AppDelegate::FilenameChanged() {
    diagnostics_("-->Filename changed raised");
    recolourPathIndicator();
}

void AppDelegate::recolourPathIndicator() {
    QFrame* indicator = ui_->FilenamePic;
    const QString path = ui_->FilenameBox->text();
    if (path.isEmpty()) {
        // Neutral: no colour, and no box that could pass for a check box.
        indicator->setFrameShape(QFrame::NoFrame);
        indicator->setPalette(QPalette());
        indicator->setAutoFillBackground(false);
        indicator->setAccessibleDescription(QStringLiteral("neutral"));
        return;
    }
    const bool exists = QFileInfo::exists(path);  // a folder counts too
    QPalette palette = indicator->palette();
    palette.setColor(QPalette::Window, exists ? QColor(Qt::green) : QColor(Qt::red));
    indicator->setFrameShape(QFrame::Box);
    indicator->setAutoFillBackground(true);
    indicator->setPalette(palette);
    indicator->setAccessibleDescription(exists ? QStringLiteral("green") : QStringLiteral("red"));
}

void AppDelegate::CloseApplication() {
    if (isBusy()) return refuseWhileBusy();
    std::fflush(stdout);
    QCoreApplication::exit(0);
}

void AppDelegate::refuseWhileBusy() {
    window_->statusBar()->showMessage(
        work_ == Work::Device ? tr("The update must finish first: quitting now would leave the Orvanta half-written.")
                              : tr("Please wait until the firmware file is read."),
        kStatusBarMessageMs);
}

void AppDelegate::ClickDownloadLink() { QDesktopServices::openUrl(QUrl(QString::fromUtf8(kDownloadUrl))); }

void AppDelegate::Switch2ConnectWindow() {}

void AppDelegate::showDetails(bool shown) {
    ui_->detailsView->setVisible(shown);
    if (ui_->actionShowDetails->isChecked() != shown) ui_->actionShowDetails->setChecked(shown);
}

void AppDelegate::saveDetails() {
    const QString path = services_.chooseDetailsFile(window_.get());
    if (path.isEmpty()) return;
    QString error;
    window_->statusBar()->showMessage(details_->saveTo(path, error) ? tr("Details saved to %1").arg(path)
                                                                     : tr("The details could not be saved: %1").arg(error),
                                      kStatusBarMessageMs);
}

bool AppDelegate::eventFilter(QObject* watched, QEvent* event) {
    if (watched != window_.get()) return QObject::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::Close:
            if (isBusy()) {
                event->ignore();
                refuseWhileBusy();
                return true;
            }
            break;
        case QEvent::DragEnter: {
            auto* drag = static_cast<QDragEnterEvent*>(event);
            const auto urls = drag->mimeData()->urls();
            if (!isBusy() && urls.size() == 1 && urls.constFirst().isLocalFile()) drag->acceptProposedAction();
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            const auto urls = drop->mimeData()->urls();
            if (isBusy() || urls.size() != 1 || !urls.constFirst().isLocalFile()) return true;
            const QString path = urls.constFirst().toLocalFile();
            if (!isHexFileName(path)) {
                // What the dialog would not offer is not taken from a drop either.
                window_->statusBar()->showMessage(
                    tr("Not an Intel HEX file: %1 (the name must end in .hex)").arg(QFileInfo(path).fileName()),
                    kStatusBarMessageMs);
                return true;
            }
            drop->acceptProposedAction();
            openFirmwareFile(path);
            return true;
        }
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

// --- Work on a worker thread ---

void AppDelegate::setWork(Work work) {
    work_ = work;
    refreshControls();
}

template <typename Result>
bool AppDelegate::startWork(Work work, std::function<Result(const WorkInputs&)> task, std::function<void(Result)> done) {
    if (isBusy()) return false;
    setWork(work);
    // Handed over as they are now: the worker sees nothing else of the window's state.
    const WorkInputs inputs{*state_.currentDevice, state_.firmwareImage, state_.imageTopAddress, diagnostics_,
                            services_.pause};
    auto* watcher = new QFutureWatcher<Result>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, done] {
        setWork(Work::None);
        done(watcher->result());
        watcher->deleteLater();
    });
    watcher->setFuture(QtConcurrent::run(&workers_, [task = std::move(task), inputs] { return task(inputs); }));
    return true;
}

void AppDelegate::setStatus(const QString& text) {
    ui_->textStatus->setText(text);
    ui_->textStatus->setVisible(true);
    emit statusChanged(text);
}

void AppDelegate::startProgress() { ui_->barProgressIndicator->setRange(0, 0); }  // moving, no measure

void AppDelegate::stopProgress() {
    ui_->barProgressIndicator->setRange(0, 1);
    ui_->barProgressIndicator->setValue(0);
    ui_->textProgressTime->clear();
}

void AppDelegate::showTransferProgress(std::uint32_t sent, std::uint32_t total) {
    if (sent == 1 || !transferClock_.isValid()) transferClock_.start();
    const std::chrono::milliseconds elapsed(updateClock_.elapsed());
    // The blocks still to send at the rate so far, and the bootloader's pause after them.
    const auto perBlock = std::chrono::duration<double, std::milli>(transferClock_.elapsed()) / std::max<std::uint32_t>(sent, 1);
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(perBlock * (total - sent)) + std::chrono::seconds(3);
    ui_->textProgressTime->setText(tr("%1 elapsed, about %2 left").arg(clockText(elapsed), clockText(left)));
    if (sent == total) return startProgress();  // the bootloader's pause after the last block
    ui_->barProgressIndicator->setRange(0, static_cast<int>(total));
    ui_->barProgressIndicator->setValue(static_cast<int>(sent));
}

// --- Firmware file ---

void AppDelegate::OpenHexFile() {
    if (isBusy()) return;  // no dialog while the worker runs
    const QString path = services_.chooseFirmwareFile(window_.get());
    if (path.isEmpty()) return;  // cancelled: nothing changes
    openFirmwareFile(path);
}

void AppDelegate::openFirmwareFile(const QString& path) {
    const std::filesystem::path file = path.toStdString();
    const bool started = startWork<ReadResult>(
        Work::Reading, [file](const WorkInputs& in) { return ParseFirmware(file, in.image, in.diagnostics); },
        [this, path](ReadResult result) {
            state_.imageTopAddress = result.imageTopAddress;
            state_.firmwareFileOK = result.ok && hasDataToSend(result.imageTopAddress);
            if (result.ok && !result.fileSha256.empty()) {
                diagnostics_("SHA-256 of " + path.toStdString() + ": " + result.fileSha256 + "\n");
            }
            if (result.ok && !state_.firmwareFileOK) {
                diagnostics_("nothing to write: no data at or above 0x2800\n");
                result.reason = "nothing to write: no data at or above 0x2800";
            }
            QString status = state_.firmwareFileOK ? kOpened : kCorrupt;
            if (state_.firmwareFileOK && !result.warnings.empty()) {
                QStringList notes;
                for (const auto& warning : result.warnings) notes << QString::fromStdString(warning);
                status += tr(" Note: %1.").arg(notes.join(QStringLiteral("; ")));
            }
            setStatus(status);
            ui_->textStatus->setToolTip(state_.firmwareFileOK ? QString() : QString::fromStdString(result.message()));
            showReading(result);
            applyEnableRule();
            stopProgress();
        });
    if (!started) return;
    ui_->FilenameBox->setText(path);
    setStatus(kReading);
    ui_->textStatus->setToolTip({});
    startProgress();
}

void AppDelegate::showReading(const ReadResult& result) {
    showNamedImage(ui_->imgFirmwareOK, state_.firmwareFileOK ? QStringLiteral("ok") : QStringLiteral("nok"));
    ui_->imgFirmwareOK->setToolTip(state_.firmwareFileOK ? tr("The firmware file was read")
                                                         : QString::fromStdString(result.message()));
    ui_->textSummary->setText(state_.firmwareFileOK ? summarizeFirmware(result) : QString());
    ui_->textSummary->setVisible(state_.firmwareFileOK);
    // To compare with the one the download page gives.
    ui_->textSummary->setToolTip(state_.firmwareFileOK ? tr("SHA-256 of the file: %1").arg(QString::fromStdString(result.fileSha256))
                                                       : QString());
}

void AppDelegate::ParseHexFile() {
    const std::filesystem::path file = ui_->FilenameBox->text().toStdString();
    startWork<ReadResult>(
        Work::Reading, [file](const WorkInputs& in) { return ParseFirmware(file, in.image, in.diagnostics); },
        [this](ReadResult result) {
            state_.imageTopAddress = result.imageTopAddress;
            if (result.ok) return;  // a good reading leaves the window as it is
            // A failed one must not leave the file shown as valid.
            state_.firmwareFileOK = false;
            showReading(result);
            applyEnableRule();
        });
}

// --- Device actions ---

void AppDelegate::UpdateOrvanta() {
    if (!updateAllowed_) return;
    auto observer = std::make_shared<QueuedUpdateObserver>(
        this, [this](const QString& status) { setStatus(status); },
        [this](std::uint32_t sent, std::uint32_t total) { showTransferProgress(sent, total); });
    const std::string devicePath = ui_->deviceChooser->currentData().toString().toStdString();
    const bool started = startWork<UpdateResult>(
        Work::Device,
        [observer, devicePath](const WorkInputs& in) {
            UpdateSettings settings;
            settings.pause = in.pause;
            settings.devicePath = devicePath;
            return runUpdate(in.device, in.image, in.imageTopAddress, *observer, settings);
        },
        [this](UpdateResult result) {
            stopProgress();
            if (result.ok()) {
                updateAllowed_ = false;  // until the next search or file makes the rule apply again
                refreshControls();
                return;
            }
            const bool busy = result.lookup == DeviceLookup::Busy || result.lookup == DeviceLookup::LockFailed;
            if (result.outcome == UpdateResult::Outcome::NoBootloader && !busy) {
                state_.bootloaderPresent = false;
                showBootloaderLookup(result.lookup);
                setStatus(kNotFound);
                ui_->textStatus->setToolTip(tooltipFor(result.lookup));
            } else {
                QString text = kFailed + QString::fromStdString(result.reason);
                if (result.firmwareErased) text += tr(": the Orvanta holds an incomplete firmware, run the update again");
                setStatus(text);
            }
            showDetails(true);  // what went wrong, command by command
            applyEnableRule();
        });
    if (!started) return;
    updateClock_.start();
    transferClock_.invalidate();
    startProgress();
}

bool AppDelegate::hasOpenDevice() const { return state_.currentDevice != nullptr && state_.currentDevice->isOpen(); }

void AppDelegate::FirmwareDownload() {
    // Never erases a device without an image to write.
    if (!state_.firmwareFileOK || !hasDataToSend(state_.imageTopAddress) || !hasOpenDevice()) return;
    startWork<bool>(
        Work::Device,
        [](const WorkInputs& in) {
            return whileClaimed(in.device, [&in](UsbHidDevice& device) {
                UpdateObserver quiet;
                UpdateSettings settings;
                settings.pause = in.pause;
                settings.pauseAfterTransfer = std::chrono::milliseconds(0);  // this plainer action ends with the last block
                return runUpdateSteps(device, in.image, in.imageTopAddress, quiet, settings).ok();
            });
        },
        [](bool) {});
}

void AppDelegate::ReadStatus() {
    if (!hasOpenDevice()) return;
    startWork<bool>(
        Work::Device,
        [](const WorkInputs& in) {
            return whileClaimed(in.device, [](UsbHidDevice& device) { return device.ReadStatusInfo().ready(); });
        },
        [](bool) {});
}

void AppDelegate::ResetDevice() {
    if (!hasOpenDevice()) return;
    startWork<bool>(
        Work::Device,
        [](const WorkInputs& in) { return whileClaimed(in.device, [](UsbHidDevice& device) { return device.ResetDevice(); }); },
        [](bool) {});
}

}  // namespace orvanta
