#include "DetailsLog.h"

#include <QMetaObject>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QScrollBar>
#include <QStringList>
#include <QTextBlock>

namespace orvanta {

namespace {

QString joined(const std::deque<QString>& lines) {
    QStringList list(lines.begin(), lines.end());
    return list.join(QLatin1Char('\n'));
}

bool atBottom(const QPlainTextEdit* view) {
    const QScrollBar* bar = view->verticalScrollBar();
    return bar->value() >= bar->maximum();
}

}  // namespace

DetailsLog::DetailsLog(QPlainTextEdit* view, QObject* parent) : QObject(parent), view_(view) {
    view_->setMaximumBlockCount(kMaxLines);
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
        schedule = !pending_.empty() && !takeScheduled_;
        takeScheduled_ = takeScheduled_ || schedule;
    }
    // One call takes all that came meanwhile: a whole file's lines do not queue one by one.
    if (schedule) QMetaObject::invokeMethod(this, &DetailsLog::takePending, Qt::QueuedConnection);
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
    following_ = atBottom(view_);
    const int column = view_->horizontalScrollBar()->value();
    const int row = view_->verticalScrollBar()->value();
    view_->appendPlainText(added.join(QLatin1Char('\n')));
    view_->horizontalScrollBar()->setValue(column);
    QScrollBar* rows = view_->verticalScrollBar();
    rows->setValue(following_ ? rows->maximum() : row);
}

void DetailsLog::setShown(bool shown) {
    if (shown == shown_) return;
    if (!shown) following_ = atBottom(view_);
    shown_ = shown;
    if (!shown) return;
    view_->setPlainText(joined(lines_));
    scrollOnShow();
}

void DetailsLog::scrollOnShow() {
    view_->horizontalScrollBar()->setValue(0);
    const long long failing = failureLine_ - firstLine_;
    if (failureLine_ >= 0 && failing >= 0 && failing < static_cast<long long>(lines_.size())) {
        QTextCursor cursor(view_->document()->findBlockByNumber(static_cast<int>(failing)));
        view_->setTextCursor(cursor);
        view_->centerCursor();
        view_->horizontalScrollBar()->setValue(0);
        return;
    }
    QScrollBar* rows = view_->verticalScrollBar();
    if (following_) rows->setValue(rows->maximum());
}

void DetailsLog::markFailure() {
    takePending();  // the failing line is among the lines written before this
    failureLine_ = firstLine_ + static_cast<long long>(lines_.size()) - 1;
    if (shown_) scrollOnShow();
}

QString DetailsLog::text() const { return joined(lines_); }

bool DetailsLog::saveTo(const QString& path, QString& error) const {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text) || file.write(text().toUtf8() + '\n') < 0 || !file.commit()) {
        error = file.errorString();
        return false;
    }
    return true;
}

}  // namespace orvanta
