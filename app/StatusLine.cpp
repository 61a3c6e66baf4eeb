#include "StatusLine.h"

#include <QAccessibleWidget>
#include <QLabel>
#include <QStatusBar>
#include <QVBoxLayout>

namespace orvanta {

namespace {

constexpr int kPassingNoteMs = 10000;

// Shown anew for each announcement; its accessible role is what makes screen readers speak it.
class Announcement : public QLabel {
    Q_OBJECT

public:
    explicit Announcement(QWidget* parent) : QLabel(parent) {}
};

// Qt 6.4 has no announcement event. A notification's "showing" event is what Orca presents,
// whatever has the focus; a label's changes it ignores.
class AnnouncementAccessible : public QAccessibleWidget {
public:
    explicit AnnouncementAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Notification) {}
    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name) return static_cast<const QLabel*>(widget())->text();
        return QAccessibleWidget::text(kind);
    }
};

QAccessibleInterface* announcementFactory(const QString& className, QObject* object) {
    if (className == QLatin1String(Announcement::staticMetaObject.className()) && object->isWidgetType())
        return new AnnouncementAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

QLabel* plainLine(QLabel* label) {
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    // Keyboard users reach the text, and copy it (a path, an address, a reply).
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    label->setFocusPolicy(Qt::StrongFocus);
    QSizePolicy policy = label->sizePolicy();
    policy.setHorizontalPolicy(QSizePolicy::Ignored);  // a long text wraps; the window keeps its width
    label->setSizePolicy(policy);
    return label;
}

}  // namespace

StatusLine::StatusLine(QStatusBar* bar, QLabel* status, QObject* parent) : QObject(parent), status_(status) {
    static const bool installed = (QAccessible::installFactory(announcementFactory), true);
    (void)installed;
    auto* lines = new QWidget(bar);
    auto* layout = new QVBoxLayout(lines);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(plainLine(status_));
    note_ = plainLine(new QLabel(lines));
    note_->setObjectName(QStringLiteral("textNote"));
    note_->hide();
    layout->addWidget(note_);
    bar->addWidget(lines, 1);
    // Takes no room and draws nothing; a screen reader finds it by its events alone.
    announcer_ = new Announcement(bar);
    announcer_->setObjectName(QStringLiteral("statusAnnouncement"));
    announcer_->setFixedSize(0, 0);
    bar->addWidget(announcer_);
    passing_.setSingleShot(true);
    passing_.setInterval(kPassingNoteMs);
    connect(&passing_, &QTimer::timeout, this, [this] { clearNote(Note::Passing); });
}

void StatusLine::show(const QString& text) {
    status_->setText(text);
    status_->setVisible(true);
    announce(text);
}

QString StatusLine::text() const { return status_->text(); }

void StatusLine::note(const QString& text, Note kind) {
    // A lasting note that follows what it is about (the path typed) is announced once, when it
    // appears, not at every keystroke; each passing one is announced, the same one again too.
    const bool follows = kind != Note::Passing && kind == kind_ && note_->isVisible();
    kind_ = kind;
    if (kind == Note::Passing) {
        passing_.start();
    } else {
        passing_.stop();
    }
    note_->setText(text);
    note_->setVisible(true);
    if (!follows) announce(text);
}

void StatusLine::clearNote(Note kind) {
    if (kind_ != kind || !note_->isVisible()) return;
    passing_.stop();
    note_->clear();
    note_->hide();
}

QString StatusLine::noteText() const { return note_->isVisible() ? note_->text() : QString(); }

void StatusLine::announce(const QString& text) {
    announcer_->hide();
    announcer_->setText(text);
    announcer_->show();
}

}  // namespace orvanta

#include "StatusLine.moc"
