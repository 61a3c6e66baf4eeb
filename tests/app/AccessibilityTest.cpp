// What a screen reader and a keyboard user get from the window.
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <set>

#include "tests/app/WindowFixture.h"

using namespace orvanta;

namespace {

// "Firmware fi&le:" as shown: "Firmware file:".
QString withoutMnemonic(QString text) { return text.remove(QRegularExpression("&(?!&)")); }

QChar mnemonic(const QString& text) {
    const auto at = text.indexOf(QRegularExpression("&[^&]"));
    return at < 0 ? QChar() : text.at(at + 1).toLower();
}

QString accessibleText(QWidget* widget, QAccessible::Text kind) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    return face != nullptr ? face->text(kind) : QString();
}

}  // namespace

// What the window tells a screen reader, event by event, while a test looks.
struct HeardEvent {
    QObject* object;
    QAccessible::Event type;
    QAccessible::Role role;
    QString name;
};

std::vector<HeardEvent>* heard = nullptr;

void hear(QAccessibleEvent* event) {
    QAccessibleInterface* face = event->accessibleInterface();
    if (heard == nullptr || face == nullptr) return;
    heard->push_back({event->object(), event->type(), face->role(), face->text(QAccessible::Name)});
}

// Turns Qt's accessibility on, as a screen reader on the accessibility bus does, and hears
// what it would be sent.
class Listening {
public:
    Listening() {
        heard = &events;
        previous_ = QAccessible::installUpdateHandler(hear);
        QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(true);
    }
    ~Listening() {
        QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(false);
        QAccessible::installUpdateHandler(previous_);
        heard = nullptr;
    }
    // What screen readers speak without the focus moving: a notification being shown.
    QStringList announcements() const {
        QStringList spoken;
        for (const auto& event : events) {
            if (event.type == QAccessible::ObjectShow && event.role == QAccessible::Notification)
                spoken << event.name;
        }
        return spoken;
    }
    std::vector<HeardEvent> events;

private:
    QAccessible::UpdateHandler previous_;
};

class AccessibilityTest : public QObject, public test::WindowFixture {
    Q_OBJECT

    // A window with every part shown: a file read, an update done, the details open.
    void fillTheWindow() {
        sim::attach({.serialNumber = L"A"});
        sim::attach({.serialNumber = L"B"});
        launch();
        openFile(writeFile("good.hex", test::goodFirmware()));
        update();
        control<QAction>("actionShowDetails")->trigger();
        QCoreApplication::processEvents();
    }

private slots:
    void init() { reset(); }
    void cleanup() { tearDown(); }

    // Every control that shows text gives that text to the accessibility interface: no caption
    // stands in for what it shows.
    void everyTextReachesTheScreenReader() {
        fillTheWindow();
        int checked = 0;
        for (QWidget* widget : delegate->window()->findChildren<QWidget*>()) {
            // The square's mark is not text: its name says what it means.
            if (!widget->isVisibleTo(delegate->window()) || widget->objectName() == "FilenamePic") continue;
            QString shown;
            if (auto* label = qobject_cast<QLabel*>(widget)) shown = withoutMnemonic(label->text());
            if (auto* button = qobject_cast<QPushButton*>(widget)) shown = withoutMnemonic(button->text());
            if (auto* field = qobject_cast<QLineEdit*>(widget)) shown = field->text();
            if (auto* chooser = qobject_cast<QComboBox*>(widget)) shown = chooser->currentText();
            if (auto* pane = qobject_cast<QPlainTextEdit*>(widget)) shown = pane->toPlainText();
            if (shown.isEmpty()) continue;
            const QString name = accessibleText(widget, QAccessible::Name);
            const QString value = accessibleText(widget, QAccessible::Value);
            QVERIFY2(name.contains(shown) || value.contains(shown),
                     qPrintable(widget->objectName() + ": shows \"" + shown.left(60) + "\", gives \"" +
                                name.left(60) + "\""));
            ++checked;
        }
        QVERIFY(checked >= 8);
        // The summary and the time are heard by their content; their captions describe them.
        QCOMPARE(control<QLabel>("textSummary")->accessibleName(), QString());
        QCOMPARE(control<QLabel>("textSummary")->accessibleDescription(), QString("What the file holds"));
        QCOMPARE(control<QLabel>("textProgressTime")->accessibleDescription(), QString("Time of the update"));
    }

    void theMarksAreDescribedByTheirLabels() {
        launch();
        auto* bootloader = control<QLabel>("labelBootloaderPresent");
        auto* file = control<QLabel>("labelFirmwareOK");
        QCOMPARE(bootloader->text(), QString("Bootloader present"));  // the visible texts stay
        QCOMPARE(file->text(), QString("Firmware file valid"));
        QCOMPARE(bootloader->accessibleDescription(),
                 QString("No bootloader found: connect the Orvanta in bootloader mode"));
        QCOMPARE(file->accessibleDescription(), QString("No firmware file read yet"));
        openFile(writeFile("good.hex", test::goodFirmware()));
        QCOMPARE(file->accessibleDescription(), QString("The firmware file was read"));
        sim::attach();
        delegate->searchOrvantaUSB();
        QCOMPARE(bootloader->accessibleDescription(), QString("Bootloader found"));
        QCOMPARE(accessibleText(control<QProgressBar>("barProgressIndicator"), QAccessible::Name),
                 QString("Blocks written"));
    }

    // Every status line and every note is announced as it comes, a failure with its reason: the
    // event and the role that Orca speaks whatever has the focus.
    void everyOutcomeIsAnnounced() {
        sim::attach();
        launch();
        Listening listening;
        openFile(writeFile("good.hex", test::goodFirmware()));
        update();
        openFile(
            writeFile("corrupt.hex", test::joinLines({test::dataRecord(0x2800, {1}), ":0228100005060B"})));
        openFile(writeFile("good.hex", test::goodFirmware()));
        const long writes = sim::device().writes;
        sim::reconfigure(0, [writes](sim::DeviceConfig& c) { c.goneAfterWrites = writes + 3; });
        update();
        delegate->ReadStatus();
        waitForWork();
        QCOMPARE(listening.announcements(),
                 QStringList(
                     {"Reading firmware file ...", "Firmware opened successfully ...",
                      "Erasing old Firmware ...", "Writing new Firmware to Orvanta ...", "Update done ...",
                      "Reading firmware file ...", "Firmware file corrupt ... line 2: checksum mismatch",
                      "Reading firmware file ...", "Firmware opened successfully ...",
                      "Erasing old Firmware ...", "Writing new Firmware to Orvanta ...",
                      "Update failed ... the block at 0x2838 could not be sent: No such device: the Orvanta "
                      "holds an incomplete firmware, run the update again",
                      "The status request failed: the status request could not be sent: No such device"}));
        // The status line and the note are in the status bar, where a screen reader reads it out.
        QCOMPARE(control<QLabel>("textStatus")->parentWidget()->parentWidget(),
                 delegate->window()->statusBar());
        QCOMPARE(control<QLabel>("textNote")->parentWidget()->parentWidget(),
                 delegate->window()->statusBar());
    }

    // A keystroke in the path field raises events only for what it changed.
    void aKeystrokeRaisesEventsOnlyForWhatChanged() {
        launch();
        auto* box = control<QLineEdit>("FilenameBox");
        QTest::keyClicks(box, folder.filePath("missing"));
        Listening listening;
        QTest::keyClicks(box, "x");
        for (const auto& event : listening.events) {
            if (event.object == box) continue;
            // The note follows the path typed; nothing else changes.
            QVERIFY2(event.object == control<QLabel>("textNote") && event.type == QAccessible::NameChanged,
                     qPrintable(event.object->objectName() + " " + QString::number(event.type, 16)));
        }
        QCOMPARE(statusBar(), "Press Enter to read " + folder.filePath("missingx"));
    }

    // The chooser is labelled "Bootloader", and its value is the board.
    void theChooserIsLabelled() {
        sim::attach({.serialNumber = L"SN5"});
        launch();
        auto* chooser = control<QComboBox>("deviceChooser");
        auto* label = control<QLabel>("labelBoard");
        QCOMPARE(withoutMnemonic(label->text()), QString("Bootloader:"));
        QCOMPARE(label->buddy(), chooser);
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(chooser);
        const QString board = QString::fromStdString("Serial number SN5, at " + sim::path(0));
        QCOMPARE(face->text(QAccessible::Value), board);
        bool labelled = false;
        for (const auto& [other, relation] : face->relations(QAccessible::Label))
            labelled = labelled || other->object() == label;
        QVERIFY(labelled);
    }

    // The marks and the square say what they mean, not their pictures' names or colours.
    void theMarksAreNamedByTheirMeaning() {
        launch();
        QCOMPARE(
            control<QLabel>("imgBootloaderPresent")->accessibleName(),
            QString("Bootloader present: no. No bootloader found: connect the Orvanta in bootloader mode"));
        QCOMPARE(control<QLabel>("imgFirmwareOK")->accessibleName(),
                 QString("Firmware file valid: no, No firmware file read yet"));
        openFile(
            writeFile("corrupt.hex", test::joinLines({test::dataRecord(0x2800, {1}), ":0228100005060B"})));
        QCOMPARE(control<QLabel>("imgFirmwareOK")->accessibleName(),
                 QString("Firmware file valid: no, line 2: checksum mismatch"));
        QCOMPARE(control<QLabel>("FilenamePic")->accessibleName(), QString("Path names an existing file"));
        sim::attach();
        openFile(writeFile("good.hex", test::goodFirmware()));
        delegate->searchOrvantaUSB();
        QCOMPARE(control<QLabel>("imgBootloaderPresent")->accessibleName(),
                 QString("Bootloader present: yes"));
        QCOMPARE(control<QLabel>("imgFirmwareOK")->accessibleName(), QString("Firmware file valid: yes"));
        for (const char* mark : {"imgBootloaderPresent", "imgFirmwareOK", "FilenamePic"})
            QCOMPARE(control<QLabel>(mark)->accessibleDescription(), QString());
    }

    // The SHA-256 to compare is text that the keyboard reaches and selects.
    void theSha256IsReachedAndSelected() {
        launch();
        openFile(writeFile("good.hex", test::goodFirmware()));
        auto* hash = control<QLabel>("textSha256");
        QVERIFY(hash->isVisibleTo(delegate->window()));
        QVERIFY(hash->focusPolicy() & Qt::TabFocus);
        QVERIFY(hash->textInteractionFlags() & Qt::TextSelectableByKeyboard);
        QVERIFY(accessibleText(hash, QAccessible::Name).startsWith("SHA-256 of the file: "));
    }

    // Update pressed from the keyboard: the focus goes to the status line, which says what
    // happens, not to a field that cannot be edited meanwhile.
    void theFocusStaysOnAControlThatActs() {
        sim::attach();
        launch();
        delegate->window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(delegate->window()));
        openFile(writeFile("good.hex", test::goodFirmware()));
        auto* button = control<QPushButton>("btnUpdateFirmware");
        button->setFocus();
        gate.close();
        QTest::keyClick(button, Qt::Key_Space);
        QTRY_VERIFY(gate.somebodyWaits());
        QCOMPARE(QApplication::focusWidget(), control<QLabel>("textStatus"));
        gate.open();
        waitForWork();
        QCOMPARE(QApplication::focusWidget(), control<QLabel>("textStatus"));
        QCOMPARE(control<QLineEdit>("FilenameBox")->selectedText(), QString());
    }

    // Text from outside (a file name, a device string, a system's reason) is never markup.
    void outsideTextIsPlainText() {
        launch();
        const QString odd = writeFile("<b>odd</b>.hex", test::goodFirmware());
        openFile(odd);
        QTest::keyClicks(control<QLineEdit>("FilenameBox"), "x");
        QCOMPARE(statusBar(), "Press Enter to read " + odd + "x");
        for (const char* line : {"textStatus", "textNote", "textSummary", "textSha256",
                                 "labelBootloaderPresent", "labelFirmwareOK"}) {
            QVERIFY2(control<QLabel>(line)->textFormat() == Qt::PlainText, line);
        }
    }

    void mnemonicsAreUnique() {
        launch();
        QCOMPARE(mnemonicClashes(), QStringList());
    }

    void theLabelsMnemonicFocusesThePath() {
        launch();
        auto* label = control<QLabel>("labelFirmwareFile");
        QCOMPARE(withoutMnemonic(label->text()), QString("Firmware file:"));
        QCOMPARE(label->buddy(), control<QLineEdit>("FilenameBox"));
        const QChar key = mnemonic(label->text());
        delegate->window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(delegate->window()));
        control<QPushButton>("btnOpenHexFile")->setFocus();
        QTest::keyClick(delegate->window(), key.toLatin1(), Qt::AltModifier);
        QTRY_COMPARE(QApplication::focusWidget(), control<QLineEdit>("FilenameBox"));
    }

    void theTabOrderFollowsTheLayout() {
        fillTheWindow();
        const std::vector<QWidget*> expected = {control<QLineEdit>("FilenameBox"),
                                                control<QPushButton>("btnOpenHexFile"),
                                                control<QLabel>("textSha256"),
                                                control<QComboBox>("deviceChooser"),
                                                control<QPushButton>("btnUpdateFirmware"),
                                                control<QPlainTextEdit>("detailsView"),
                                                control<QLabel>("textStatus")};
        for (std::size_t i = 0; i + 1 < expected.size(); ++i) {
            QWidget* next = expected[i]->nextInFocusChain();
            while (next != nullptr && (next->focusPolicy() & Qt::TabFocus) == 0)
                next = next->nextInFocusChain();
            QCOMPARE(next, expected[i + 1]);
        }
    }
};

#include "AccessibilityTest.moc"
ORVANTA_WINDOW_TEST(AccessibilityTest)
