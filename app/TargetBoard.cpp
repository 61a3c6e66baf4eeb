/*
 * Keeps the device object in the shared state in step with the board chosen in the chooser. A
 * change of what is attached and a choice by the user both lead to search(), which refreshes the
 * chooser, opens the chosen path and shows the outcome. Listeners are told after the state is up
 * to date.
 */
#include "TargetBoard.h"

#include "AccessibleText.h"
#include "NamedImage.h"
#include "Translations.h"
#include "WindowTexts.h"
#include "ui_UpdaterWindow.h"

namespace orvanta {

TargetBoard::TargetBoard(Ui::UpdaterWindow& ui, UpdaterState& state, DiagnosticSink diagnostics,
                         std::chrono::milliseconds pollInterval, QObject* parent)
    : QObject(parent),
      ui_(ui),
      state_(state),
      diagnostics_(std::move(diagnostics)),
      chooser_(ui.labelBoard, ui.deviceChooser, pollInterval) {
    state_.currentDevice = std::make_unique<UsbHidDevice>(diagnostics_);  // none open until the first search
    ui_.labelBootloaderPresent->setTextFormat(Qt::PlainText);
    connect(&chooser_, &DeviceChooser::attachedChanged, this, &TargetBoard::search);
    // The search comes first, so listeners of chosenByUser() find the new board's state.
    connect(&chooser_, &DeviceChooser::chosen, this, [this] {
        search();
        emit chosenByUser();
    });
    showLookup();
}

void TargetBoard::search() {
    // Both are read before refresh(), which rebuilds the chooser and may find the held board gone.
    const bool wasGone = chooser_.heldBoardGone();
    const QString held = name();
    const std::string chosen = chooser_.refresh();
    // Replacing the object destroys the previous one before the chosen path is opened.
    state_.currentDevice = std::make_unique<UsbHidDevice>(diagnostics_);
    // A held board that is gone: nothing is opened, not even another board.
    lookup_ =
        chosen.empty() ? DeviceLookup::NotFound : state_.currentDevice->openBootloader(Claim::None, chosen);
    state_.bootloaderPresent = lookup_ == DeviceLookup::Ready;
    showLookup();
    emit searched();
    // Emitted when the board goes from attached to gone, not again by later searches while it
    // stays away.
    if (chooser_.heldBoardGone() && !wasGone) emit heldBoardGone(held);
}

// Later searches stay with the board now chosen until the user chooses; with none chosen, this
// call changes nothing.
void TargetBoard::holdAfterFailure() { chooser_.holdChosen(); }

void TargetBoard::showLookup() {
    const bool present = lookup_ == DeviceLookup::Ready;
    // While a held board is gone, other boards may be attached, so the text asks for a choice
    // instead of giving the lookup result.
    const QString reason =
        chooser_.heldBoardGone() ? tr("Choose the bootloader to update") : WindowTexts::lookup(lookup_);
    showNamedImage(ui_.imgBootloaderPresent, present ? QStringLiteral("ok") : QStringLiteral("nok"),
                   present ? tr("Bootloader present: yes") : tr("Bootloader present: no. %1").arg(reason));
    setPlainToolTip(ui_.imgBootloaderPresent, reason);
    setPlainToolTip(ui_.labelBootloaderPresent, reason);
    setAccessibleDescriptionOf(ui_.labelBootloaderPresent, reason);
}

}  // namespace orvanta
