/*
 * Drives the updater window: user actions become file readings, board searches and device work,
 * and their results become status texts and enabled controls. Slow work goes through gate_, whose
 * result function runs on the window's thread and ends in refreshControls. The board and the file
 * panel are built on the same state_, so what is enabled is worked out from it each time. A
 * successful update sets updateDone, which blocks another until a search or a reading clears it.
 * The constructor wires the parts; applicationDidFinishLaunching must follow to start the first
 * search and the polling.
 */
#include "AppDelegate.h"

#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>
#include <cstdio>

#include "AppDialogs.h"
#include "BuildSettings.h"
#include "DetailsLog.h"
#include "DeviceWork.h"
#include "FirmwareFilePanel.h"
#include "NamedImage.h"
#include "QueuedUpdateObserver.h"
#include "StatusLine.h"
#include "TargetBoard.h"
#include "Translations.h"
#include "UpdateProgressView.h"
#include "UpdaterWindow.h"
#include "WindowTexts.h"
#include "bootloader/UpdateRange.h"
#include "firmware/ReadingTexts.h"
#include "ui_UpdaterWindow.h"

namespace orvanta {

// ui_ refers into the form that window_ owns, so window_ has to be initialized first, as the
// declaration order in the class ensures.
AppDelegate::AppDelegate(AppServices services, QObject* parent)
    : QObject(parent),
      services_(std::move(services)),
      window_(std::make_unique<UpdaterWindow>()),
      ui_(window_->form()),
      gate_(std::make_unique<WorkerGate>()) {
    fillInDialogs(services_);
    // writeDiagnostics calls this sink without asking whether it is set, and calling an empty
    // std::function throws, so the fallback comes before anything can write.
    if (!services_.diagnostics) services_.diagnostics = stdoutSink();
    details_ = std::make_unique<DetailsLog>(ui_.detailsView);
    status_ = std::make_unique<StatusLine>(ui_.statusBar, ui_.textStatus);
    progress_ = std::make_unique<UpdateProgressView>(ui_.barProgressIndicator, ui_.textProgressTime);
    // Board and file panel get this combined sink, not the services' own, so what they write
    // reaches the details pane too. It uses details_, which therefore exists already.
    diagnostics_ = [this](std::string_view text) { writeDiagnostics(text); };
    board_ = std::make_unique<TargetBoard>(ui_, state_, diagnostics_, services_.devicePollInterval);
    file_ = std::make_unique<FirmwareFilePanel>(ui_, state_, *gate_, diagnostics_, *details_);
    window_->setWindowIcon(namedImage(QStringLiteral("orvanta-updater")));
    window_->isBusy = [this] { return isBusy(); };
    connectActions();
    // Comes last because it uses the board, the file panel and the status line.
    refreshControls();
}

// Defined here, where the parts' types are complete: the header only declares them, and unique_ptr
// needs the full type to delete one.
AppDelegate::~AppDelegate() = default;

// The wiring of the window, in one place.
void AppDelegate::connectActions() {
    connect(ui_.FilenameBox, &QLineEdit::textEdited, this, &AppDelegate::FilenameChanged);
    // Unlike textEdited, textChanged also fires on setText, so a path set by the program updates
    // the controls as well.
    connect(ui_.FilenameBox, &QLineEdit::textChanged, this, &AppDelegate::refreshControls);
    connect(ui_.FilenameBox, &QLineEdit::returnPressed, this, [this] {
        if (!ui_.FilenameBox->text().isEmpty()) openFirmwareFile(ui_.FilenameBox->text());
    });
    // Only an opened file takes over the status line and the progress bar at the start. Reading
    // the same path again leaves both alone until takeReading has the verdict.
    connect(file_.get(), &FirmwareFilePanel::readingStarted, this, [this](bool opened) {
        if (!opened) return;
        setStatus(translated(kStatusReading));
        progress_->waiting();
    });
    connect(file_.get(), &FirmwareFilePanel::readingDone, this, &AppDelegate::takeReading);
    connect(board_.get(), &TargetBoard::searched, this, &AppDelegate::takeSearch);
    connect(board_.get(), &TargetBoard::chosenByUser, this, [this] {
        // A new board clears the outcome of the last one.
        if (!outcomeShown_) return;
        // Cleared first, so that only the first choice after an update replaces its outcome; later
        // choices leave the status line as it is.
        outcomeShown_ = false;
        setStatus(state_.bootloaderPresent ? tr("%1 is ready for an update.").arg(board_->name())
                                           : WindowTexts::lookup(board_->lookup()));
    });
    connect(board_.get(), &TargetBoard::heldBoardGone, this, [this](const QString& name) {
        status_->note(
            tr("The Orvanta whose update failed (%1) was unplugged. Choose the bootloader to update.")
                .arg(name),
            StatusLine::Note::BoardGone);
    });
    connect(gate_.get(), &WorkerGate::workChanged, this, &AppDelegate::workChanged);
    connect(window_.get(), &UpdaterWindow::closeRefused, this, &AppDelegate::refuseWhileBusy);
    connect(window_.get(), &UpdaterWindow::hexFileDropped, this, &AppDelegate::openFirmwareFile);
    connect(window_.get(), &UpdaterWindow::notHexFileDropped, this, [this](const QString& path) {
        note(tr("Not an Intel HEX file: %1 (the name must end in .hex)").arg(QFileInfo(path).fileName()));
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
    board_->startPolling();
}

// Text is passed on as it comes, in pieces that need not be whole lines; details_ joins them up to
// the next line end.
void AppDelegate::writeDiagnostics(std::string_view text) {
    services_.diagnostics(text);
    details_->write(text);
}

// Dereferences currentDevice, so each caller first makes sure that the bootloader is present.
// Device and firmware are passed by reference and only the pause is copied: neither object may be
// replaced while the work runs, which is why searches are refused and the board is paused
// meanwhile.
AppDelegate::WorkInputs AppDelegate::workInputs() {
    // Handed over as they are now: the worker sees nothing else of the window's state.
    return {*state_.currentDevice, state_.firmware, services_.pause};
}

// All four must hold. After a successful update the file may still be ready, but updateDone keeps
// the answer false, so a second click cannot write the same board again before a new search or
// reading.
bool AppDelegate::updateAllowed() const {
    return !gate_->isBusy() && file_->fileReady() && state_.bootloaderPresent && !state_.updateDone;
}

// Safe to repeat: it works everything out from the current state and keeps nothing. Whatever
// changes state_ or the gate's work has to be followed by a call, or the buttons show the old
// answer.
void AppDelegate::refreshControls() {
    const bool idle = !gate_->isBusy();
    ui_.btnUpdateFirmware->setEnabled(updateAllowed());
    ui_.actionUpdateOrvanta->setEnabled(updateAllowed());
    ui_.btnOpenHexFile->setEnabled(idle);
    ui_.FilenameBox->setReadOnly(!idle);
    // Paused for file readings as well as device work, since idle is false for both.
    board_->setPaused(!idle);
    // Quit stays enabled: while work runs it explains why it waits, as closing the window does.
    for (QAction* action : {ui_.actionOpenHexFile, ui_.actionParseHexFile, ui_.actionSearchOrvantaUSB,
                            ui_.actionReadStatus, ui_.actionFirmwareDownload, ui_.actionResetDevice}) {
        action->setEnabled(idle);
    }
    file_->refresh();
    // The hint shows only while the field names a file other than the one read. During work it is
    // withdrawn, because the field is read-only then.
    if (idle && file_->namesAnotherFile()) {
        status_->note(tr("Press Enter to read %1").arg(ui_.FilenameBox->text()),
                      StatusLine::Note::PressEnter);
    } else {
        status_->clearNote(StatusLine::Note::PressEnter);
    }
}

void AppDelegate::workChanged(WorkerGate::Work work) {
    // The controls that device work disables must not hold the focus meanwhile: it goes to the
    // status line, which says what happens.
    QWidget* focused = QApplication::focusWidget();
    // Has to be asked before refreshControls disables the buttons, since Qt takes the focus away
    // from a widget that is disabled and the answer would be lost.
    const bool loses = focused == ui_.btnUpdateFirmware || focused == ui_.btnOpenHexFile ||
                       focused == ui_.FilenameBox || focused == ui_.deviceChooser;
    // Reading a file leaves the focus where it is; only device work moves it.
    if (work == WorkerGate::Work::Device && loses) ui_.textStatus->setFocus(Qt::OtherFocusReason);
    refreshControls();
}

// Every status text goes through here so that listeners to statusChanged hear of it. A note does
// not emit the signal.
void AppDelegate::setStatus(const QString& text) {
    status_->show(text);
    emit statusChanged(text);
}

void AppDelegate::note(const QString& text) { status_->note(text); }

// --- Device search and the small actions ---

void AppDelegate::searchOrvantaUSB() {
    if (gate_->isBusy()) return;  // the worker is using the device
    board_->search();
}

// Runs after each search the board reports, whoever asked for it, and brings the notes in line
// with what was found.
void AppDelegate::takeSearch() {
    state_.updateDone = false;  // the enable rule applies again
    if (board_->lookup() == DeviceLookup::NoAccess) {
        status_->note(WindowTexts::lookup(DeviceLookup::NoAccess), StatusLine::Note::NoAccess);
    } else {
        status_->clearNote(StatusLine::Note::NoAccess);
    }
    // A path means that a board is there again, so the request to choose one after an unplugging
    // has been met.
    if (!board_->path().empty()) status_->clearNote(StatusLine::Note::BoardGone);
    refreshControls();
}

void AppDelegate::FilenameChanged() {
    // Kept as it is on purpose: no line end, one piece per edit, as scripts know it.
    diagnostics_("-->Filename changed raised");
    // Typing changes no file by itself: the panel only compares again, and the reading waits for
    // Enter or a menu action.
    file_->refresh();
}

void AppDelegate::CloseApplication() {
    // The same refusal as for closing the window, so that Quit cannot cut off a half-written
    // device either.
    if (gate_->isBusy()) return refuseWhileBusy();
    // Standard output is buffered when it goes to a file or a pipe; flushing hands over the last
    // diagnostic lines before the event loop ends.
    std::fflush(stdout);
    QCoreApplication::exit(0);
}

// To be called only while the gate is busy: any work other than Device is taken to be a file
// reading.
void AppDelegate::refuseWhileBusy() {
    note(gate_->work() == WorkerGate::Work::Device
             ? tr("The update must finish first: quitting now would leave the Orvanta half-written.")
             : tr("Please wait until the firmware file is read."));
}

void AppDelegate::ClickDownloadLink() {
    const QString address = QString::fromUtf8(kDownloadUrl);
    if (QDesktopServices::openUrl(QUrl(address))) return;
    // The address is spelled out so that the user can still reach the page by hand.
    status_->note(tr("No web browser could be opened. The download page is at %1").arg(address),
                  StatusLine::Note::DownloadPage);
}

void AppDelegate::Switch2ConnectWindow() {}

// Reached from the menu and from failures that open the pane. When a failure calls it with the
// action unchecked, setChecked(true) fires toggled and enters here once more; by then the action
// agrees, so the second call stops there.
void AppDelegate::showDetails(bool shown) {
    ui_.detailsView->setVisible(shown);
    details_->setShown(shown);
    if (ui_.actionShowDetails->isChecked() != shown) ui_.actionShowDetails->setChecked(shown);
}

void AppDelegate::saveDetails() {
    const QString path = services_.chooseDetailsFile(window_.get());
    if (path.isEmpty()) return;
    QString error;
    // The condition is evaluated before either text, so `error` is filled in by the time the
    // failure text uses it.
    note(details_->saveTo(path, error) ? tr("Details saved to %1").arg(path)
                                       : tr("The details could not be saved: %1").arg(error));
}

// --- Firmware file ---

void AppDelegate::OpenHexFile() {
    if (gate_->isBusy()) return;  // no dialog while the worker runs
    const QString path = services_.chooseFirmwareFile(window_.get());
    if (path.isEmpty()) return;  // cancelled: nothing changes
    openFirmwareFile(path);
}

// The flag tells an opening (true) from reading the path again (false), and comes back with
// readingStarted and readingDone.
void AppDelegate::openFirmwareFile(const QString& path) { file_->read(path, true); }

void AppDelegate::ParseHexFile() { file_->read(ui_.FilenameBox->text(), false); }

// A new reading makes the last update's outcome stale, whether or not the file turns out to be
// good.
void AppDelegate::takeReading(bool opened) {
    state_.updateDone = false;  // the enable rule applies again
    outcomeShown_ = false;
    refreshControls();
    // Read Path Again too says what it found: a line that contradicted the mark would mislead.
    setStatus(file_->verdict());
    if (!state_.firmwareFileOK) showDetails(true);  // at the failing line
    // Matches the waiting() that only an opening started; after a repeated reading there is
    // nothing to stop.
    if (opened) progress_->stop();
}

// --- Device actions ---

void AppDelegate::runDeviceUpdate(std::chrono::milliseconds finalPause,
                                  std::function<UpdateResult(const WorkInputs&, UpdateObserver&)> steps) {
    // Shared with the worker's function, so the observer lives as long as the steps that report to
    // it.
    auto observer = std::make_shared<QueuedUpdateObserver>(
        this, [this](const MessageText& status) { setStatus(translated(status)); },
        [this](std::uint32_t sent, std::uint32_t total) { progress_->blocksWritten(sent, total); });
    // The inputs are gathered here on the window's thread, while the function object is built, and
    // not later on the worker. start returns false if the gate takes no new work.
    const bool started = gate_->start<UpdateResult>(
        WorkerGate::Work::Device,
        [inputs = workInputs(), observer, steps = std::move(steps)] { return steps(inputs, *observer); },
        [this](UpdateResult result) { showUpdateOutcome(result); });
    // Only for work that was accepted, so a refused start does not reset the progress of what is
    // already running. The number of blocks follows from the image's top address.
    if (started) progress_->startUpdate(blocksToSend(state_.firmware.imageTopAddress), finalPause);
}

// Four endings: success releases the board; no bootloader searches again; a board in use by
// another program is searched for again but reported as a failure; any other failure holds the
// board for another try.
void AppDelegate::showUpdateOutcome(const UpdateResult& result) {
    progress_->finish(result.ok());
    outcomeShown_ = true;
    if (result.ok()) {
        state_.updateDone = true;  // until the next search or file makes the rule apply again
        board_->release();
        refreshControls();
        return;
    }
    // Busy and LockFailed mean that a board exists but could not be claimed, so "no bootloader"
    // would be the wrong thing to say even if that is the outcome.
    const bool busy = result.lookup == DeviceLookup::Busy || result.lookup == DeviceLookup::LockFailed;
    if (result.outcome == UpdateResult::Outcome::NoBootloader && !busy) {
        // Nothing reached it: a new search says what is there now.
        board_->search();
        // The fresh lookup explains the failure unless it is Ready: if the update ended with
        // NotFound-like news and the board has since come back, saying "ready" would explain
        // nothing, so the update's own lookup is used.
        const DeviceLookup now = board_->lookup() != DeviceLookup::Ready ? board_->lookup() : result.lookup;
        setStatus(translated(message(kStatusNoBootloader, {WindowTexts::lookup(now).toStdString()})));
    } else {
        // Another updater has it: it is there, and kept open for the plainer actions. Else the
        // work goes to this board again, or to none.
        if (busy) {
            board_->search();
        } else {
            board_->holdAfterFailure();
        }
        const std::string reason = translated(result.why).toStdString();
        // firmwareErased decides the wording: once the erase has happened the board no longer
        // holds working firmware, and the user has to know.
        setStatus(
            translated(message(result.firmwareErased ? kStatusFailedHalfWritten : kStatusFailed, {reason})));
    }
    showDetails(true);  // what went wrong, command by command
    refreshControls();
}

void AppDelegate::UpdateOrvanta() {
    // Asked again although the button and the action are disabled by the same rule, so a direct
    // call of the slot is covered too.
    if (!updateAllowed()) return;
    // Copied before the work starts, so that the worker never reads board_, which belongs to the
    // window's thread.
    const std::string devicePath = board_->path();
    // kPauseAfterTransfer only tells the progress view what to expect; the wait itself comes from
    // the settings, whose pauseAfterTransfer keeps its default here.
    runDeviceUpdate(kPauseAfterTransfer, [devicePath](const WorkInputs& in, UpdateObserver& observer) {
        UpdateSettings settings;
        settings.pause = in.pause;
        settings.devicePath = devicePath;
        return runUpdate(in.device, in.firmware, observer, settings);
    });
}

void AppDelegate::FirmwareDownload() {
    if (gate_->isBusy()) return;  // no dialog while the worker runs
    // Never erases a device without an image to write, nor one it cannot name.
    if (!file_->fileReady()) return note(tr("Write Firmware Only needs a firmware file: open one first."));
    // updateDone is not asked, unlike in updateAllowed: this action may repeat a write as long as
    // a bootloader is present.
    if (!state_.bootloaderPresent)
        return note(tr("Write Firmware Only needs the bootloader, and none was found."));
    const QString question =
        tr("Write Firmware Only erases the firmware of the Orvanta (%1), then writes %2 to it.")
            .arg(board_->name(), file_->readPath());
    if (!services_.confirm(window_.get(), question, tr("Erase and Write"))) {
        return note(tr("Nothing was erased or written."));
    }
    // The zero here is for the progress view and the one in the settings is for the steps; they
    // have to agree.
    runDeviceUpdate(std::chrono::milliseconds(0), [](const WorkInputs& in, UpdateObserver& observer) {
        UpdateSettings settings;
        settings.pause = in.pause;
        settings.pauseAfterTransfer =
            std::chrono::milliseconds(0);  // this plainer action ends with the last block
        return runClaimedUpdateSteps(in.device, in.firmware, observer, settings);
    });
}

void AppDelegate::ReadStatus() {
    // The device is the worker's while it runs; the gate refuses new work meanwhile.
    if (gate_->isBusy()) return refuseWhileBusy();
    if (!state_.bootloaderPresent) return note(tr("No bootloader to ask for its status: none was found."));
    // Claimed carries the lookup, the reply and any error back by value, so the result function
    // does not touch the device.
    gate_->start<Claimed>(
        WorkerGate::Work::Device,
        [inputs = workInputs()] {
            return whileClaimed(inputs.device, [&inputs](Claimed& claimed) {
                claimed.reply = inputs.device.ReadStatusInfo();
            });
        },
        [this](Claimed claimed) {
            // Checked first: without the claim the request was never made, and the reply holds
            // nothing to report.
            if (claimed.lookup != DeviceLookup::Ready) return note(WindowTexts::lookup(claimed.lookup));
            if (claimed.reply.outcome != StatusReply::Outcome::Replied) {
                return note(
                    tr("The status request failed: %1").arg(translated(statusFailure(claimed.reply))));
            }
            const QString bytes = QString::fromStdString(statusBytesText(claimed.reply));
            note(claimed.reply.ready() ? tr("Status reply: %1 (ready)").arg(bytes)
                                       : tr("Status reply: %1 (not ready)").arg(bytes));
        });
}

void AppDelegate::ResetDevice() {
    if (gate_->isBusy()) return refuseWhileBusy();
    if (!state_.bootloaderPresent) return note(tr("No bootloader to reset: none was found."));
    gate_->start<Claimed>(
        WorkerGate::Work::Device,
        [inputs = workInputs()] {
            return whileClaimed(inputs.device, [&inputs](Claimed& claimed) {
                claimed.sent = inputs.device.ResetDevice();
                // Read at once, inside the same claim, before another command can replace the
                // error.
                claimed.error = inputs.device.lastError();
            });
        },
        [this](Claimed claimed) {
            if (claimed.lookup != DeviceLookup::Ready) return note(WindowTexts::lookup(claimed.lookup));
            if (claimed.sent) return note(tr("Reset sent"));
            // An empty error gets a text of its own, so the note does not end in a bare colon.
            note(claimed.error.empty() ? tr("The reset command could not be sent")
                                       : tr("The reset command could not be sent: %1")
                                             .arg(QString::fromStdString(claimed.error)));
        });
}

}  // namespace orvanta
