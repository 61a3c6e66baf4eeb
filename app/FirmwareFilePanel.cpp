/*
 * Runs the reading of a firmware file and shows its outcome beside the path field. read() hands
 * the parsing to the gate; when it is done, takeReading() stores the outcome in the shared state,
 * fills the summary and hash labels, and calls refresh(). Readiness is judged by comparing the
 * field's text with the path last read, so typing another path makes the file not ready without
 * touching the image held. refresh() derives the mark, the tooltips and the visibility from that
 * state and can be called at any time on the window's thread.
 */
#include "FirmwareFilePanel.h"

#include <filesystem>

#include "AccessibleText.h"
#include "DetailsLog.h"
#include "FirmwareSummary.h"
#include "NamedImage.h"
#include "Translations.h"
#include "WindowTexts.h"
#include "bootloader/UpdateRange.h"
#include "firmware/HexFileInput.h"
#include "firmware/ReadingTexts.h"
#include "ui_UpdaterWindow.h"

namespace orvanta {

FirmwareFilePanel::FirmwareFilePanel(Ui::UpdaterWindow& ui, UpdaterState& state, WorkerGate& gate,
                                     DiagnosticSink diagnostics, DetailsLog& details, QObject* parent)
    : QObject(parent),
      ui_(ui),
      state_(state),
      gate_(gate),
      diagnostics_(std::move(diagnostics)),
      details_(details),
      square_(ui.FilenamePic) {
    ui_.labelFirmwareOK->setTextFormat(Qt::PlainText);
    for (QLabel* line : {ui_.textSummary, ui_.textSha256}) {
        line->setTextFormat(Qt::PlainText);
        // A long text wraps; the window keeps its size.
        QSizePolicy policy = line->sizePolicy();
        policy.setHorizontalPolicy(QSizePolicy::Ignored);
        line->setSizePolicy(policy);
    }
    refresh();
}

bool FirmwareFilePanel::read(const QString& path, bool opened) {
    const std::filesystem::path file = path.toStdString();
    // The parser fills state_.firmware.image in place through a reference, so the image must not
    // be used while the reading runs, and the state must outlive it. The path and the sink are
    // copied into the job.
    const bool started = gate_.start<ReadResult>(
        WorkerGate::Work::Reading,
        [&image = state_.firmware.image, file, sink = diagnostics_] {
            return ParseFirmware(file, image, sink);
        },
        [this, path, opened](ReadResult result) {
            takeReading(path, std::move(result));
            emit readingDone(opened);
        });
    // A refused start leaves the field as it was and emits nothing.
    if (!started) return false;
    if (opened) ui_.FilenameBox->setText(path);
    emit readingStarted(opened);
    return true;
}

void FirmwareFilePanel::takeReading(const QString& path, ReadResult result) {
    // Set for a failed reading too, so that refresh() reports the reason for the failure instead
    // of asking for the file to be read.
    state_.readPath = path;
    state_.firmware.imageTopAddress = result.imageTopAddress;
    // A file can parse without error and still hold nothing to send; it then counts as not OK, and
    // the line below logs why.
    state_.firmwareFileOK = result.ok && hasDataToSend(result.imageTopAddress);
    if (result.ok && !state_.firmwareFileOK) diagnostics_(nothingToWrite().english() + "\n");
    if (result.ok && !result.fileSha256.empty())
        diagnostics_("SHA-256 of " + path.toStdString() + ": " + result.fileSha256 + "\n");
    if (result.ok) {
        details_.clearFailure();
    } else {
        details_.markFailure();
    }
    // Every reading replaces the summary.
    ui_.textSummary->setText(state_.firmwareFileOK ? summarizeFirmware(result) : QString());
    // To compare with the one the download page gives: text a screen reader reaches, and selects.
    ui_.textSha256->setText(state_.firmwareFileOK
                                ? tr("SHA-256 of the file: %1").arg(QString::fromStdString(result.fileSha256))
                                : QString());
    // Moved last, because the lines above still use result, and before refresh(), which takes the
    // failure text from lastReading.
    state_.lastReading = std::move(result);
    refresh();
}

bool FirmwareFilePanel::namesAnotherFile() const {
    const QString path = ui_.FilenameBox->text();
    // The texts are compared as typed: after reading "a.hex", the field text "./a.hex" counts as
    // another file.
    return !path.isEmpty() && path != state_.readPath;
}

bool FirmwareFilePanel::fileReady() const {
    return state_.firmwareFileOK && ui_.FilenameBox->text() == state_.readPath;
}

// Speaks of the last reading whatever the field now says, unlike fileReady().
QString FirmwareFilePanel::verdict() const {
    if (state_.firmwareFileOK) return translated(kStatusOpened);
    return translated(
        message(kStatusCorrupt, {WindowTexts::readingFailure(state_.lastReading).toStdString()}));
}

void FirmwareFilePanel::refresh() {
    square_.follow(ui_.FilenameBox->text());
    const bool ready = fileReady();
    // The mark and the summary describe the file the update would write: none while the path
    // field names another one.
    QString fileState;
    // Tested first, because a result for the old path says nothing about the one now in the field.
    // With a.hex read and b.hex typed, the hint to press Enter wins even if a.hex was valid.
    if (namesAnotherFile()) {
        fileState = tr("The path names another file than the one read: press Enter to read it");
    } else if (state_.readPath.isEmpty()) {
        fileState = tr("No firmware file read yet");
    } else if (ready) {
        fileState = tr("The firmware file was read");
    } else {
        fileState = WindowTexts::readingFailure(state_.lastReading);
    }
    showNamedImage(ui_.imgFirmwareOK, ready ? QStringLiteral("ok") : QStringLiteral("nok"),
                   ready ? tr("Firmware file valid: yes") : tr("Firmware file valid: no, %1").arg(fileState));
    setPlainToolTip(ui_.imgFirmwareOK, fileState);
    setPlainToolTip(ui_.labelFirmwareOK, fileState);
    setAccessibleDescriptionOf(ui_.labelFirmwareOK, fileState);
    ui_.textSummary->setVisible(ready);
    ui_.textSha256->setVisible(ready);
}

}  // namespace orvanta
