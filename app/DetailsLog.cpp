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
    // Following the bottom survives what moves it: more lines, and a horizontal scroll bar that
    // appears for a long one and takes a row of the view.
    QScrollBar* rows = view_->verticalScrollBar();
    connect(rows, &QScrollBar::rangeChanged, this, [this](int, int maximum) {
        if (shown_ && following_) view_->verticalScrollBar()->setValue(maximum);
    });
    connect(rows, &QScrollBar::valueChanged, this, [this](int value) {
        if (shown_ && !refilling_) following_ = value >= view_->verticalScrollBar()->maximum();
    });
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
    // The pane follows while its view is at the bottom, and stays where the user scrolled to.
    view_->appendPlainText(added.join(QLatin1Char('\n')));
}

void DetailsLog::setShown(bool shown) {
    if (shown == shown_) return;
    shown_ = shown;
    if (!shown) return;
    takePending();
    refilling_ = true;
    view_->setPlainText(joined(lines_));
    refilling_ = false;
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
    if (shown_) scrollOnShow();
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
