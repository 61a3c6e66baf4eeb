/*
 * Supplies the Qt dialogs behind the window's questions. fillInDialogs puts them into the empty
 * slots of AppServices, and the controller then calls them through those slots; the open dialog
 * stores its folder in QSettings, where both file dialogs look for their start.
 */
#include "AppDialogs.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>

namespace orvanta {

// The dialogs' own texts.
class AppDialogs {
    // Gives tr() to a class that is no QObject. The class name is the translation context, so
    // renaming it would orphan the translated texts.
    Q_DECLARE_TR_FUNCTIONS(AppDialogs)

public:
    static QString chooseFirmwareFile(QWidget* parent);
    static QString chooseDetailsFile(QWidget* parent);
    static bool confirm(QWidget* parent, const QString& question, const QString& goOn);
};

namespace {

const QString kLastFolderKey = QStringLiteral("lastFolder");

// The folder the last dialog was left in, for the next one.
QString lastFolder() { return QSettings().value(kLastFolderKey).toString(); }
// Keeps the folder alone: for /work/fw/a.hex it stores /work/fw.
void rememberFolder(const QString& file) {
    QSettings().setValue(kLastFolderKey, QFileInfo(file).absolutePath());
}

}  // namespace

QString AppDialogs::chooseFirmwareFile(QWidget* parent) {
    QFileDialog dialog(parent, tr("Open Firmware File"), lastFolder());
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(tr("Intel HEX firmware (*.hex *.HEX)"));
    dialog.setOption(QFileDialog::ReadOnly);  // no creating folders from the dialog
    // A cancelled dialog returns an empty path and leaves the remembered folder as it was.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    rememberFolder(dialog.selectedFiles().constFirst());
    return dialog.selectedFiles().constFirst();
}

QString AppDialogs::chooseDetailsFile(QWidget* parent) {
    return QFileDialog::getSaveFileName(parent, tr("Save Details"),
                                        lastFolder() + QStringLiteral("/orvanta-details.txt"),
                                        tr("Text files (*.txt)"));
}

bool AppDialogs::confirm(QWidget* parent, const QString& question, const QString& goOn) {
    QMessageBox box(QMessageBox::Warning, tr("Orvanta Updater"), question, QMessageBox::Cancel, parent);
    box.setTextFormat(Qt::PlainText);  // it names a file and a device
    QPushButton* proceed = box.addButton(goOn, QMessageBox::AcceptRole);
    // Enter pressed without thinking cancels, so going on takes a deliberate choice.
    box.setDefaultButton(QMessageBox::Cancel);
    box.exec();
    // Compared by button, so Escape or closing the box counts as no.
    return box.clickedButton() == proceed;
}

// Slots already set are kept. Needed before first use, since callers do not check for an empty
// slot.
void fillInDialogs(AppServices& services) {
    if (!services.chooseFirmwareFile) services.chooseFirmwareFile = AppDialogs::chooseFirmwareFile;
    if (!services.chooseDetailsFile) services.chooseDetailsFile = AppDialogs::chooseDetailsFile;
    if (!services.confirm) services.confirm = AppDialogs::confirm;
}

}  // namespace orvanta
