// What a screen reader and a keyboard user get from the window.
#include <QAccessible>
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
