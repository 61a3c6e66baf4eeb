// The details pane: what it keeps, where its view goes, and what it costs while hidden.
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>

#include "DetailsLog.h"
#include "tests/app/WindowFixture.h"

using namespace orvanta;

class DetailsLogTest : public QObject, public test::WindowFixture {
    Q_OBJECT

    QPlainTextEdit* pane() { return control<QPlainTextEdit>("detailsView"); }
    void show(bool shown) {
        if (control<QAction>("actionShowDetails")->isChecked() != shown)
            control<QAction>("actionShowDetails")->trigger();
        QCoreApplication::processEvents();
    }
    bool atBottom() {
        QCoreApplication::processEvents();
        return pane()->verticalScrollBar()->value() == pane()->verticalScrollBar()->maximum();
    }
    // Opens `path` and waits until the pane shows the reading's last line, its hash.
    void openShown(const QString& path) {
        openFile(path);
        QTRY_VERIFY(pane()->document()->lastBlock().text().startsWith("SHA-256 of " + path + ": "));
    }
    // A file of `count` records, whose lines are longer than the pane is wide.
    QString manyRecords(const char* name, int count) {
        std::vector<std::string> lines;
        for (int i = 0; i < count; ++i) {
            lines.push_back(
                test::dataRecord(static_cast<std::uint16_t>(0x2800 + 16 * i), test::bytesFrom(1, 16)));
        }
        return writeFile(name, test::joinLines(lines));
    }

private slots:
    void init() { reset(); }
    void cleanup() { tearDown(); }

    void linesAreKeptAndSaved() {
        sim::attach();
        launch();
        QVERIFY(!pane()->isVisibleTo(delegate->window()));
        show(true);
        QVERIFY(pane()->isVisibleTo(delegate->window()));

        openFile(writeFile("good.hex", test::goodFirmware()));
        delegate->ReadStatus();
        waitForWork();
        QTRY_VERIFY(
            pane()->toPlainText().contains("Sending status request...02 01 00 00 00 00 00 00...replyed"));
        QVERIFY(pane()->toPlainText().startsWith(
            "-->Filename changed observer added\n-->Loading Hex-File\nData length 14"));
        QVERIFY(diagnostics().find("Data length 14 at address 002800:") !=
                std::string::npos);  // stdout still has them

        // Following the output, the pane holds only what it shows; turned to, at most the last
        // 10 000 lines.
        openFile(manyRecords("many.hex", 12000));
        QTRY_VERIFY(pane()->document()->lastBlock().text().startsWith("SHA-256 of "));
        QCOMPARE(pane()->document()->blockCount(), DetailsLog::kTailLines);
        pane()->verticalScrollBar()->setValue(0);
        QCOMPARE(pane()->document()->blockCount(), DetailsLog::kMaxLines);
        QVERIFY(pane()->toPlainText().contains("warning: no end-of-file record: the file may be cut short"));

        delegate->saveDetails();
        QFile saved(folder.filePath("details.txt"));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(saved.readAll()), pane()->toPlainText() + "\n");
        QVERIFY(statusBar().startsWith("Details saved to"));
    }

    // A hidden pane keeps the lines and lays none out; shown, it starts at the bottom, fully left.
    void aHiddenPaneIsNotLaidOut() {
        launch();
        openFile(manyRecords("wide.hex", 300));
        QCOMPARE(pane()->document()->blockCount(), 1);  // nothing laid out while hidden
        show(true);
        QCOMPARE(pane()->document()->blockCount(), 304);  // the observer's, the reading's 301 and the hash
        QCOMPARE(pane()->horizontalScrollBar()->value(), 0);
        QVERIFY(atBottom());
        QVERIFY(pane()->document()->lastBlock().text().startsWith("SHA-256 of "));
    }

    // The view follows new lines while it is at the bottom, as a terminal does.
    void theViewFollowsWhileAtTheBottom() {
        launch();
        show(true);
        openShown(manyRecords("first.hex", 300));
        QVERIFY(atBottom());
        openShown(manyRecords("second.hex", 300));
        QVERIFY(atBottom());
        QCOMPARE(pane()->horizontalScrollBar()->value(), 0);

        // Scrolled up by the user: every line is there to read, and the view stays where it is.
        const int lastRow = pane()->verticalScrollBar()->maximum();
        pane()->verticalScrollBar()->setValue(lastRow - 10);
        QCOMPARE(pane()->document()->blockCount(), 1 + 2 * 303);  // each reading: 300 records and 3 lines
        const int readingAt = pane()->verticalScrollBar()->value();
        QCOMPARE(pane()->verticalScrollBar()->maximum() - readingAt, 10);
        const QString topLine = pane()->cursorForPosition(QPoint(0, 0)).block().text();
        openShown(manyRecords("third.hex", 300));
        QCOMPARE(pane()->verticalScrollBar()->value(), readingAt);
        QCOMPARE(pane()->cursorForPosition(QPoint(0, 0)).block().text(), topLine);
    }

    void aFailingLineIsScrolledIntoViewWhenThePaneOpens() {
        launch();
        std::vector<std::string> lines;
        for (int i = 0; i < 400; ++i)
            lines.push_back(test::dataRecord(static_cast<std::uint16_t>(0x2800 + i), {1}));
        lines[200] = ":0228100005060B";
        openFile(writeFile("corrupt.hex", test::joinLines(lines)));
        show(true);
        const QTextBlock failing = pane()->document()->findBlockByNumber(pane()->textCursor().blockNumber());
        QCOMPARE(failing.text(), QString("line 201: checksum mismatch"));
        QVERIFY(pane()->viewport()->rect().contains(pane()->cursorRect()));
        QCOMPARE(pane()->horizontalScrollBar()->value(), 0);
    }

    // A read-only pane that the keyboard selects in, and whose focus shows.
    void keyboardSelection() {
        launch();
        openFile(writeFile("good.hex", test::goodFirmware()));
        show(true);
        delegate->window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(delegate->window()));
        pane()->setFocus();
        QVERIFY(pane()->hasFocus());
        QVERIFY(pane()->textInteractionFlags() & Qt::TextSelectableByKeyboard);
        pane()->moveCursor(QTextCursor::Start);
        QTest::keyClick(pane(), Qt::Key_Down, Qt::ShiftModifier);
        QCOMPARE(pane()->textCursor().selectedText(), QString("-->Filename changed observer added\u2029"));
        QTest::keyClick(pane(), Qt::Key_PageDown, Qt::ShiftModifier);
        QVERIFY(pane()->textCursor().selectedText().size() > 40);
        QVERIFY(pane()->styleSheet().contains(":focus"));
    }
};

#include "DetailsLogTest.moc"
ORVANTA_WINDOW_TEST(DetailsLogTest)
