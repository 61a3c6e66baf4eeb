#pragma once

#include <QObject>
#include <QString>
#include <mutex>
#include <string>
#include <string_view>

class QPlainTextEdit;

namespace orvanta {

// Shows the diagnostic lines in the window's details pane as they are written. Pieces may come
// from any thread and are gathered until the window's thread takes them, whole lines only: a
// command's request and its outcome are one line. The pane keeps the last kMaxLines lines.
class DetailsLog : public QObject {
    Q_OBJECT

public:
    static constexpr int kMaxLines = 10000;

    explicit DetailsLog(QPlainTextEdit* view, QObject* parent = nullptr);

    // Any thread.
    void write(std::string_view text);

    // Window thread: everything shown, for saving.
    QString text() const;
    // Writes the pane to `path`; false, with the reason in `error`, when that fails.
    bool saveTo(const QString& path, QString& error) const;

private:
    void takePending();

    QPlainTextEdit* view_;
    std::mutex mutex_;
    std::string pending_;     // written, not yet taken; guarded by mutex_
    std::string unfinished_;  // a line begun and not ended; window thread only
};

}  // namespace orvanta
