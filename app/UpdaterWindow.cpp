/*
 * Builds the main window from its form, grows it to fit wrapped texts, and filters closing and
 * file drops. Both closing and drops ask isBusy first. A refused close or a dropped file is only
 * reported by signal; acting on it is left to whoever is connected.
 */
#include "UpdaterWindow.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLayout>
#include <QMenuBar>
#include <QMimeData>
#include <QStatusBar>
#include <QTimer>
#include <QUrl>

#include "ui_UpdaterWindow.h"

namespace orvanta {

namespace {

// The one local file a drag carries, or "" for anything else.
QString droppedFile(const QMimeData* data) {
    const auto urls = data->urls();
    return urls.size() == 1 && urls.constFirst().isLocalFile() ? urls.constFirst().toLocalFile() : QString();
}

// Only these two spellings pass: "a.Hex" is turned down.
bool isHexFileName(const QString& path) {
    const QString suffix = QFileInfo(path).suffix();
    return suffix == QStringLiteral("hex") || suffix == QStringLiteral("HEX");
}

}  // namespace

UpdaterWindow::UpdaterWindow(QWidget* parent)
    : QMainWindow(parent), form_(std::make_unique<Ui::UpdaterWindow>()) {
    form_->setupUi(this);
}

// Defined here, where the form's type is complete, as unique_ptr needs to delete it.
UpdaterWindow::~UpdaterWindow() = default;

bool UpdaterWindow::event(QEvent* event) {
    const bool handled = QMainWindow::event(event);
    // Further layout requests before the timer fires share its one pass.
    if (event->type() == QEvent::LayoutRequest && !fitting_) {
        fitting_ = true;
        // Once the layout has settled, in this turn of the event loop.
        QTimer::singleShot(0, this, [this] {
            // Cleared first, so that a layout request caused by the resize can schedule another
            // pass.
            fitting_ = false;
            fitToContents();
        });
    }
    return handled;
}

void UpdaterWindow::fitToContents() {
    QWidget* central = centralWidget();
    QStatusBar* bar = statusBar();
    if (central == nullptr || central->layout() == nullptr || isMaximized() || isFullScreen()) return;
    // heightForWidth() gives -1 where height does not depend on width; the size hint then wins.
    const int needed = central->layout()->totalMinimumHeightForWidth(central->width()) +
                       std::max(bar->minimumSizeHint().height(), bar->heightForWidth(bar->width())) +
                       (menuBar()->isVisible() ? menuBar()->height() : 0);
    // Only ever grows, so a height the user has enlarged is kept.
    if (needed > height()) resize(width(), needed);
}

void UpdaterWindow::closeEvent(QCloseEvent* event) {
    if (!isBusy()) return QMainWindow::closeEvent(event);
    event->ignore();
    emit closeRefused();
}

void UpdaterWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (!isBusy() && !droppedFile(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void UpdaterWindow::dropEvent(QDropEvent* event) {
    const QString path = droppedFile(event->mimeData());
    // Asked again, since work may have started after the drag entered.
    if (isBusy() || path.isEmpty()) return;
    // What the dialog would not offer is not taken from a drop either.
    if (!isHexFileName(path)) return emit notHexFileDropped(path);
    event->acceptProposedAction();
    emit hexFileDropped(path);
}

}  // namespace orvanta
