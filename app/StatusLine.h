#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

class QLabel;
class QStatusBar;

namespace orvanta {

// The window's status bar: the status line (`textStatus`) and, below it, the note that an action
// leaves (a reply, a refusal, a hint). Both are plain text that can be selected and copied, and
// every change of either is announced to screen readers as it comes: a hidden notification beside
// them is shown anew with the text, which is the event that screen readers (Orca among them)
// speak without the focus moving.
class StatusLine : public QObject {
    Q_OBJECT

public:
    // What a note is about: a passing one goes after a while; the others stay until they are
    // replaced, or cleared because what they said no longer holds.
    enum class Note { Passing, NoAccess, PressEnter, BoardGone, DownloadPage };

    StatusLine(QStatusBar* bar, QLabel* status, QObject* parent = nullptr);

    // The status line now reads `text`.
    void show(const QString& text);
    QString text() const;

    void note(const QString& text, Note kind = Note::Passing);
    // Clears the note if it is one of `kind`.
    void clearNote(Note kind);
    QString noteText() const;

private:
    void announce(const QString& text);

    QLabel* status_;
    QLabel* note_;
    QLabel* announcer_;
    Note kind_ = Note::Passing;
    QTimer passing_;
};

}  // namespace orvanta
