#pragma once

#include <QObject>
#include <QString>
#include <atomic>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>

class QPlainTextEdit;

namespace orvanta {

// The diagnostic lines behind the window's details pane. Pieces may come from any thread; they
// are gathered into whole lines (a command's request and its outcome are one line) and kept, the
// last kMaxLines of them, in bounded memory whatever a file holds. The pane lays them out only
// while it is shown, and follows new lines while its view is at the bottom, as a terminal does.
// While the view follows new lines, the pane holds only the last kTailLines, which is all it
// shows: laying out every line of an update would cost more than the update. As soon as the user
// turns to it (scrolls, clicks, types or focuses it), it holds every line kept.
class DetailsLog : public QObject {
    Q_OBJECT

public:
    static constexpr int kMaxLines = 10000;
    static constexpr int kBatchInterval = 250;  // ms between two takings of the lines written
    static constexpr int kTailLines = 200;      // more than a pane shows

    explicit DetailsLog(QPlainTextEdit* view, QObject* parent = nullptr);

    // Any thread.
    void write(std::string_view text);

    // Window thread, from here on.

    // The pane is shown or hidden: shown, it lays out the lines kept, scrolled fully left, at
    // the bottom or at the failing line.
    void setShown(bool shown);
    // The last line written is a failing file's: it is scrolled into view when the pane opens.
    void markFailure();
    void clearFailure() { failureLine_ = -1; }

    // Everything kept, for saving.
    QString text();
    // Writes the lines kept to `path`; false, with the reason in `error`, when that fails.
    bool saveTo(const QString& path, QString& error);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void takePending();
    void scrollOnShow();
    // Lays out only the last kTailLines, at the bottom.
    void showTail();
    // Lays out every line kept again, `fromBottom` rows above the bottom.
    void showAll(int fromBottom = 0);

    QPlainTextEdit* view_;

    std::mutex mutex_;
    std::string unfinished_;           // a line begun and not ended; guarded by mutex_
    std::deque<std::string> pending_;  // whole lines not yet taken; guarded by mutex_
    bool takeScheduled_ = false;       // guarded by mutex_

    std::deque<QString> lines_;        // the lines kept
    long long firstLine_ = 0;          // the number of lines_.front() among all lines written
    long long failureLine_ = -1;       // the failing file's line, or -1
    std::atomic<bool> shown_ = false;  // also read by writers, to know whether to wake the window
    bool following_ = true;            // the view is at the bottom, and stays there
    bool refilling_ = false;           // the pane is being filled anew: its scrolling is not the user's
    bool tail_ = false;                // the pane holds only the last lines
};

}  // namespace orvanta
