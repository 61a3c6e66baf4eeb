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
#include <QStatusBar>
#include <QUrl>
#include <QtConcurrent>
#include <cstdio>

#include "NamedImage.h"
#include "QueuedUpdateObserver.h"
#include "bootloader/UpdateSequence.h"
#include "firmware/HexFileReader.h"
#include "bootloader/AttachedDevices.h"
#include "bootloader/UpdateRange.h"
#include "ui_UpdaterWindow.h"

#ifndef ORVANTA_DOWNLOAD_URL
#define ORVANTA_DOWNLOAD_URL "https://www.orvanta.com/vivu_d_software.php"
#endif

namespace orvanta {

namespace {

const QString kReading = QStringLiteral("Reading firmware file ...");
const QString kOpened = QStringLiteral("Firmware opened successfully ...");
const QString kCorrupt = QStringLiteral("Firmware file corrupt ...");
const QString kNotFound = QStringLiteral("Bootloader not found ...");
const QString kFailed = QStringLiteral("Update failed ... ");

constexpr int kStatusBarMessageMs = 6000;

QString chooseWithDialog(QWidget* parent) {
    QFileDialog dialog(parent, QObject::tr("Open Firmware File"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(QObject::tr("Intel HEX firmware (*.hex *.HEX)"));
    dialog.setOption(QFileDialog::ReadOnly);  // no creating folders from the dialog
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().constFirst();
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
    if (!services_.diagnostics) services_.diagnostics = stdoutSink();
    ui_->setupUi(window_.get());
    ui_->textStatus->setSizePolicy([&] {
        QSizePolicy policy = ui_->textStatus->sizePolicy();
        policy.setRetainSizeWhenHidden(true);  // the window keeps its size when the line appears
        return policy;
    }());
    window_->setWindowIcon(namedImage(QStringLiteral("orvanta-updater")));
    window_->installEventFilter(this);
    showNamedImage(ui_->imgBootloaderPresent, QStringLiteral("nok"));
    showNamedImage(ui_->imgFirmwareOK, QStringLiteral("nok"));
    ui_->imgFirmwareOK->setToolTip(tr("No firmware file read yet"));
    connectActions();
    devicePoll_.setInterval(services_.devicePollInterval);
    connect(&devicePoll_, &QTimer::timeout, this, &AppDelegate::pollDevice);
}

AppDelegate::~AppDelegate() {
    // A worker may still hold the device or the image: wait for it before they go.
    QThreadPool::globalInstance()->waitForDone();
}

void AppDelegate::connectActions() {
    connect(ui_->FilenameBox, &QLineEdit::textEdited, this, &AppDelegate::FilenameChanged);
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
}

void AppDelegate::applicationDidFinishLaunching() {
    // The path field's textEdited signal fires on the user's edits only, never on setText.
    services_.diagnostics("-->Filename changed observer added\n");
    searchOrvantaUSB();
    if (services_.devicePollInterval.count() > 0) devicePoll_.start();
}

// --- Device search and the small actions ---

void AppDelegate::searchOrvantaUSB() {
    if (isBusy()) return;
    listedPaths_ = listedBootloaderPaths();
    const std::string chosen = refreshDeviceChooser();
    state_.currentDevice = std::make_unique<UsbHidDevice>(services_.diagnostics);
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
    for (QAction* action : {ui_->actionOpenHexFile, ui_->actionParseHexFile, ui_->actionCloseApplication,
                            ui_->actionSearchOrvantaUSB, ui_->actionReadStatus, ui_->actionFirmwareDownload,
                            ui_->actionResetDevice}) {
        action->setEnabled(idle);
    }
}

void AppDelegate::FilenameChanged() {
    services_.diagnostics("-->Filename changed raised");
    const bool exists = QFileInfo::exists(ui_->FilenameBox->text());  // a folder counts too
    QPalette palette = ui_->FilenamePic->palette();
    palette.setColor(QPalette::Window, exists ? QColor(Qt::green) : QColor(Qt::red));
    ui_->FilenamePic->setPalette(palette);
    ui_->FilenamePic->setAccessibleDescription(exists ? QStringLiteral("green") : QStringLiteral("red"));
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

void AppDelegate::ClickDownloadLink() { QDesktopServices::openUrl(QUrl(QStringLiteral(ORVANTA_DOWNLOAD_URL))); }

void AppDelegate::Switch2ConnectWindow() {}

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
            if (!isBusy() && urls.size() == 1 && urls.constFirst().isLocalFile()) {
                drop->acceptProposedAction();
                openFirmwareFile(urls.constFirst().toLocalFile());
            }
            return true;
        }
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

// --- Work on a worker thread ---

void AppDelegate::setWork(Work work) {
    const bool wasBusy = isBusy();
    work_ = work;
    refreshControls();
    if (wasBusy != isBusy()) emit busyChanged(isBusy());
}

template <typename Result>
void AppDelegate::runInBackground(Work work, std::function<Result()> task, std::function<void(Result)> done) {
    setWork(work);
    auto* watcher = new QFutureWatcher<Result>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, done] {
        setWork(Work::None);
        done(watcher->result());
        watcher->deleteLater();
    });
    watcher->setFuture(QtConcurrent::run(std::move(task)));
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
}

// --- Firmware file ---

void AppDelegate::OpenHexFile() {
    if (isBusy()) return;
    const QString path = services_.chooseFirmwareFile(window_.get());
    if (path.isEmpty()) return;  // cancelled: nothing changes
    openFirmwareFile(path);
}

void AppDelegate::openFirmwareFile(const QString& path) {
    if (isBusy()) return;
    ui_->FilenameBox->setText(path);
    setStatus(kReading);
    ui_->textStatus->setToolTip({});
    startProgress();
    const std::filesystem::path file = path.toStdString();
    runInBackground<ReadResult>(
        Work::Reading, [this, file] { return ParseFirmware(file, state_.firmwareImage, services_.diagnostics); },
        [this](ReadResult result) {
            state_.imageTopAddress = result.imageTopAddress;
            state_.firmwareFileOK = result.ok && hasDataToSend(result.imageTopAddress);
            if (result.ok && !state_.firmwareFileOK) {
                services_.diagnostics("nothing to write: no data at or above 0x2800\n");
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
            showNamedImage(ui_->imgFirmwareOK, state_.firmwareFileOK ? QStringLiteral("ok") : QStringLiteral("nok"));
            ui_->imgFirmwareOK->setToolTip(state_.firmwareFileOK ? tr("The firmware file was read")
                                                                 : QString::fromStdString(result.message()));
            applyEnableRule();
            stopProgress();
        });
}

void AppDelegate::ParseHexFile() {
    if (isBusy()) return;
    const std::filesystem::path file = ui_->FilenameBox->text().toStdString();
    runInBackground<ReadResult>(
        Work::Reading, [this, file] { return ParseFirmware(file, state_.firmwareImage, services_.diagnostics); },
        [this](ReadResult result) { state_.imageTopAddress = result.imageTopAddress; });
}

// --- Device actions ---

void AppDelegate::UpdateOrvanta() {
    if (isBusy() || !updateAllowed_) return;
    auto* bar = ui_->barProgressIndicator;
    auto observer = std::make_shared<QueuedUpdateObserver>(
        this,
        [this](const QString& status) { setStatus(status); },
        [this, bar](std::uint32_t sent, std::uint32_t total) {
            if (sent == total) return startProgress();  // the bootloader's pause after the last block
            bar->setRange(0, static_cast<int>(total));
            bar->setValue(static_cast<int>(sent));
        });
    startProgress();
    runInBackground<UpdateResult>(
        Work::Device,
        [this, observer, devicePath = ui_->deviceChooser->currentData().toString().toStdString()] {
            UpdateSettings settings;
            settings.pause = services_.pause;
            settings.devicePath = devicePath;
            return runUpdate(*state_.currentDevice, state_.firmwareImage, state_.imageTopAddress, *observer, settings);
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
            applyEnableRule();
        });
}

bool AppDelegate::hasOpenDevice() const { return state_.currentDevice != nullptr && state_.currentDevice->isOpen(); }

void AppDelegate::FirmwareDownload() {
    // Never erases a device without an image to write.
    if (isBusy() || !state_.firmwareFileOK || !hasDataToSend(state_.imageTopAddress)) return;
    if (!hasOpenDevice()) return;
    runInBackground<bool>(
        Work::Device,
        [this] {
            return whileClaimed(*state_.currentDevice, [this](UsbHidDevice& device) {
                UpdateObserver quiet;
                UpdateSettings settings;
                settings.pause = services_.pause;
                settings.pauseAfterTransfer = std::chrono::milliseconds(0);  // this plainer action ends with the last block
                return runUpdateSteps(device, state_.firmwareImage, state_.imageTopAddress, quiet, settings).ok();
            });
        },
        [](bool) {});
}

void AppDelegate::ReadStatus() {
    if (isBusy() || !hasOpenDevice()) return;
    runInBackground<bool>(
        Work::Device,
        [this] { return whileClaimed(*state_.currentDevice, [](UsbHidDevice& device) { return device.ReadStatusInfo().ready(); }); },
        [](bool) {});
}

void AppDelegate::ResetDevice() {
    if (isBusy() || !hasOpenDevice()) return;
    runInBackground<bool>(
        Work::Device,
        [this] { return whileClaimed(*state_.currentDevice, [](UsbHidDevice& device) { return device.ResetDevice(); }); },
        [](bool) {});
}

}  // namespace orvanta
