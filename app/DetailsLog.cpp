#include "DetailsLog.h"

#include <QFile>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <deque>

namespace orvanta {

DetailsLog::DetailsLog(QPlainTextEdit* view, QObject* parent) : QObject(parent), view_(view) {
    view_->setMaximumBlockCount(kMaxLines);
}

void DetailsLog::write(std::string_view text) {
    bool first = false;
    {
        std::lock_guard guard(mutex_);
        first = pending_.empty();
        pending_.append(text);
    }
    // One call takes all that came meanwhile: a whole file's lines do not queue one by one.
    if (first) QMetaObject::invokeMethod(this, &DetailsLog::takePending, Qt::QueuedConnection);
}

void DetailsLog::takePending() {
    std::string text;
    {
        std::lock_guard guard(mutex_);
        text.swap(pending_);
    }
    text.insert(0, unfinished_);
    const auto lastEnd = text.rfind('\n');
    if (lastEnd == std::string::npos) {
        unfinished_ = std::move(text);
        return;
    }
    unfinished_ = text.substr(lastEnd + 1);
    // Only the last kMaxLines lines of a large batch are ever shown.
    std::deque<std::string_view> lines;
    std::string_view rest(text.data(), lastEnd);
    for (std::size_t start = 0;;) {
        const auto end = rest.find('\n', start);
        std::string_view line = rest.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        if (lines.size() > static_cast<std::size_t>(kMaxLines)) lines.pop_front();
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    QStringList shown;
    for (const auto line : lines) shown << QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
    view_->appendPlainText(shown.join(QLatin1Char('\n')));
}

QString DetailsLog::text() const { return view_->toPlainText(); }

bool DetailsLog::saveTo(const QString& path, QString& error) const {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text) || file.write(text().toUtf8() + '\n') < 0 || !file.commit()) {
        error = file.errorString();
        return false;
    }
    return true;
}

}  // namespace orvanta
