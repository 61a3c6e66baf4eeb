#include "DetailsLog.h"

#include <QMetaObject>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QScrollBar>
#include <QStringList>
#include <QTextBlock>
#include <QTimer>

namespace orvanta {

namespace {

QString joined(const std::deque<QString>& lines) {
    QStringList list(lines.begin(), lines.end());
    return list.join(QLatin1Char('\n'));
}

}  // namespace

DetailsLog::DetailsLog(QPlainTextEdit* view, QObject* parent) : QObject(parent), view_(view) {
    view_->setMaximumBlockCount(kMaxLines);
    // Nothing is ever undone in a log: an undo stack would keep every line ever shown.
    view_->setUndoRedoEnabled(false);
    // Following the bottom survives what moves it: more lines, and a horizontal scroll bar that
    // appears for a long one and takes a row of the view.
    QScrollBar* rows = view_->verticalScrollBar();
    connect(rows, &QScrollBar::rangeChanged, this, [this](int, int maximum) {
        if (shown_ && following_) view_->verticalScrollBar()->setValue(maximum);
    });
    connect(rows, &QScrollBar::valueChanged, this, [this](int value) {
        if (!shown_ || refilling_) return;
        const int maximum = view_->verticalScrollBar()->maximum();
        // Scrolled away from the tail: the user reads back, so every line is there to read.
        if (tail_ && value < maximum) return showAll(maximum - value);
        following_ = value >= maximum;
    });
    // Selecting, or copying, works on every line kept.
    view_->installEventFilter(this);
    view_->viewport()->installEventFilter(this);

    // A read-only pane whose focus shows, so that keyboard users see where Shift+arrows select.
    view_->setStyleSheet(QStringLiteral("QPlainTextEdit:focus { border: 2px solid palette(highlight); }"));
}

void DetailsLog::write(std::string_view text) {
    bool schedule = false;
    {
        std::lock_guard guard(mutex_);
        std::size_t from = 0;
        for (std::size_t end; (end = text.find('\n', from)) != std::string_view::npos; from = end + 1) {
            std::string line = std::exchange(unfinished_, {});
            line.append(text.substr(from, end - from));
            while (!line.empty() && line.back() == '\r') line.pop_back();
            pending_.push_back(std::move(line));
            if (pending_.size() > static_cast<std::size_t>(kMaxLines)) pending_.pop_front();
        }
        unfinished_.append(text.substr(from));
        // A hidden pane takes its lines when it opens: nothing wakes the window for them meanwhile.
        schedule = shown_ && !pending_.empty() && !takeScheduled_;
        takeScheduled_ = takeScheduled_ || schedule;
    }
    // Taken in batches, a few times a second: a line a block would lay the pane out a thousand
    // times a second during an update.
    if (schedule) {
        QMetaObject::invokeMethod(
            this, [this] { QTimer::singleShot(kBatchInterval, this, &DetailsLog::takePending); },
            Qt::QueuedConnection);
    }
}

void DetailsLog::takePending() {
    std::deque<std::string> taken;
    {
        std::lock_guard guard(mutex_);
        taken.swap(pending_);
        takeScheduled_ = false;
    }
    QStringList added;
    for (const auto& line : taken) {
        lines_.push_back(QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size())));
        added << lines_.back();
        if (lines_.size() > static_cast<std::size_t>(kMaxLines)) {
            lines_.pop_front();
            ++firstLine_;
        }
    }
    if (!shown_ || added.isEmpty()) return;  // laid out when the pane opens
    if (following_ && !view_->hasFocus()) return showTail();
    // The pane stays where the user scrolled to.
    if (tail_) showAll();
    view_->appendPlainText(added.join(QLatin1Char('\n')));
}

void DetailsLog::showTail() {
    const auto from =
        lines_.size() > static_cast<std::size_t>(kTailLines) ? lines_.end() - kTailLines : lines_.begin();
    QStringList tail(from, lines_.end());
    tail_ = true;
    refilling_ = true;
    view_->setPlainText(tail.join(QLatin1Char('\n')));
    view_->verticalScrollBar()->setValue(view_->verticalScrollBar()->maximum());
    view_->horizontalScrollBar()->setValue(0);
    refilling_ = false;
}

void DetailsLog::showAll(int fromBottom) {
    tail_ = false;
    refilling_ = true;
    const int horizontal = view_->horizontalScrollBar()->value();
    view_->setPlainText(joined(lines_));
    QScrollBar* rows = view_->verticalScrollBar();
    rows->setValue(rows->maximum() - fromBottom);
    view_->horizontalScrollBar()->setValue(horizontal);
    refilling_ = false;
    following_ = fromBottom == 0;
}

bool DetailsLog::eventFilter(QObject* watched, QEvent* event) {
    const auto type = event->type();
    if (tail_ && (type == QEvent::FocusIn || type == QEvent::MouseButtonPress || type == QEvent::KeyPress)) {
        showAll(view_->verticalScrollBar()->maximum() - view_->verticalScrollBar()->value());
    }
    return QObject::eventFilter(watched, event);
}

void DetailsLog::setShown(bool shown) {
    if (shown == shown_) return;
    shown_ = shown;
    if (!shown) return;
    takePending();
    showAll();
    scrollOnShow();
}

void DetailsLog::scrollOnShow() {
    const long long failing = failureLine_ - firstLine_;
    if (failureLine_ >= 0 && failing >= 0 && failing < static_cast<long long>(lines_.size())) {
        following_ = false;
        view_->setTextCursor(QTextCursor(view_->document()->findBlockByNumber(static_cast<int>(failing))));
        view_->centerCursor();
    } else if (following_) {
        view_->verticalScrollBar()->setValue(view_->verticalScrollBar()->maximum());
    }
    view_->horizontalScrollBar()->setValue(0);
}

void DetailsLog::markFailure() {
    takePending();  // the failing line is among the lines written before this
    failureLine_ = firstLine_ + static_cast<long long>(lines_.size()) - 1;
    if (!shown_) return;
    if (tail_) showAll();
    scrollOnShow();
}

QString DetailsLog::text() {
    takePending();
    return joined(lines_);
}

bool DetailsLog::saveTo(const QString& path, QString& error) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text) || file.write(text().toUtf8() + '\n') < 0 ||
        !file.commit()) {
        error = file.errorString();
        return false;
    }
    return true;
}

}  // namespace orvanta
