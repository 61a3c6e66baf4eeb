/*
 * Shows in a small label whether a path is empty, names something that exists, or names nothing.
 * follow() looks at the file system on each call but repaints and renames the label when the
 * outcome differs from the last one shown.
 */
#include "PathIndicator.h"

#include <QFileInfo>
#include <QLabel>

#include "AccessibleText.h"

namespace orvanta {

PathIndicator::PathIndicator(QLabel* square) : square_(square) {
    square_->setAlignment(Qt::AlignCenter);
    square_->setTextFormat(Qt::PlainText);
}

void PathIndicator::follow(const QString& path) {
    // A relative path is looked up from the working directory, and a symbolic link whose target is
    // gone counts as missing.
    const Shown now = path.isEmpty()            ? Shown::Empty
                      : QFileInfo::exists(path) ? Shown::Exists
                                                : Shown::Missing;
    // shown_ starts as None, which no path gives, so the first call sets up the label even for an
    // empty path.
    if (now == shown_) return;  // nothing a screen reader has not heard
    shown_ = now;
    if (now == Shown::Empty) {
        // Neutral: no colour, and no box that could pass for a check box.
        square_->setFrameShape(QFrame::NoFrame);
        square_->setAutoFillBackground(false);
        square_->setPalette(QPalette());
        square_->clear();
        setAccessibleNameOf(square_, tr("No path yet"));
        return;
    }
    const bool exists = now == Shown::Exists;  // a folder counts too
    QPalette palette = square_->palette();
    palette.setColor(QPalette::Window, exists ? QColor(Qt::green) : QColor(Qt::red));
    palette.setColor(QPalette::WindowText, exists ? QColor(Qt::black) : QColor(Qt::white));
    square_->setFrameShape(QFrame::Box);
    // A label does not paint its Window colour unless this is on.
    square_->setAutoFillBackground(true);
    square_->setPalette(palette);
    square_->setText(exists ? QStringLiteral("\u2713") : QStringLiteral("\u2717"));
    setAccessibleNameOf(square_,
                        exists ? tr("Path names an existing file") : tr("Path names no existing file"));
}

}  // namespace orvanta
