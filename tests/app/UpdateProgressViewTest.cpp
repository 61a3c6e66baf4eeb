// The bar and the time beside it during an update.
#include <sys/stat.h>
#include <QFile>
#include <QProgressBar>
#include <QRegularExpression>

#include "UpdateProgressView.h"
#include "tests/app/WindowFixture.h"

using namespace orvanta;

class UpdateProgressViewTest : public QObject, public test::WindowFixture {
    Q_OBJECT

private slots:
    void init() { reset(); }
    void cleanup() { tearDown(); }

    void progressDuringAnUpdate() {
        sim::attach();
        launch();
        auto* bar = control<QProgressBar>("barProgressIndicator");
        QCOMPARE(bar->accessibleName(), QString("Blocks written"));
        openFile(writeFile("good.hex", test::goodFirmware()));
        QCOMPARE(bar->maximum(), 1);  // still after the reading
        QCOMPARE(bar->value(), 0);

        gate.close();
        delegate->UpdateOrvanta();
        QTRY_VERIFY(gate.somebodyWaits());  // the pause after the erase: no block yet
        // A measure all through, never -1 for a screen reader, and nothing that moves sixty times a second.
        QCOMPARE(bar->maximum(), 4);
        QCOMPARE(bar->value(), 0);
        QVERIFY(control<QLabel>("textProgressTime")
                    ->text()
                    .contains(QRegularExpression("^0:0\\d elapsed, about 0:0\\d left$")));

        // Held while the second block goes out: the bar counts the blocks written.
        transferGate.close();
        sim::onWrite([this](long writes) {
            if (writes == 4) transferGate.pass();  // the status request, the erase, two blocks
        });
        gate.open();
        QTRY_VERIFY(transferGate.somebodyWaits());
        QTRY_COMPARE(bar->value(), 1);
        QCOMPARE(bar->maximum(), 4);
        gate.close();
        transferGate.open();
        QTRY_VERIFY(gate.somebodyWaits());  // the pause after the last block: all written
        QTRY_COMPARE(bar->value(), 4);
        QCOMPARE(bar->maximum(), 4);
        gate.open();
        waitForWork();
        // Done: the bar stays full, and the label says how long it took.
        QCOMPARE(bar->maximum(), 4);
        QCOMPARE(bar->value(), 4);
        QVERIFY(control<QLabel>("textProgressTime")->text().contains(QRegularExpression("^Done in 0:0\\d$")));

        // A failed one stops the bar.
        const long writes = sim::device().writes;
        sim::reconfigure(0, [writes](sim::DeviceConfig& c) { c.goneAfterWrites = writes + 3; });
        openFile(writeFile("good.hex", test::goodFirmware()));
        update();
        QCOMPARE(bar->maximum(), 1);
        QCOMPARE(bar->value(), 0);
        QCOMPARE(control<QLabel>("textProgressTime")->text(), QString());
    }

    // The time left starts from the summary's estimate: a slow first block does not make it jump.
    void theTimeLeftDoesNotJumpAtTheFirstBlocks() {
        QProgressBar bar;
        QLabel time;
        UpdateProgressView view(&bar, &time);
        view.startUpdate(18542, std::chrono::seconds(3));
        view.blocksWritten(1, 18542);
        QTest::qWait(40);  // as slow as a first block may be
        view.blocksWritten(2, 18542);
        const auto left = QRegularExpression("about (\\d+):(\\d+) left").match(time.text());
        QVERIFY2(left.hasMatch(), qPrintable(time.text()));
        QCOMPARE(left.captured(1), QString("0"));  // the estimate: about 25 s, not minutes
    }

    // A reading moves the bar without a measure; after it the bar stands still.
    void aReadingMovesTheBar() {
        launch();
        auto* bar = control<QProgressBar>("barProgressIndicator");
        QFile fifo(folder.filePath("slow.hex"));
        QVERIFY(::mkfifo(fifo.fileName().toLocal8Bit().constData(), 0600) == 0);
        delegate->openFirmwareFile(fifo.fileName());
        QCOMPARE(bar->maximum(), 0);
        QCOMPARE(bar->value(), 0);
        std::ofstream(fifo.fileName().toStdString()) << test::goodFirmware();
        waitForWork();
        QCOMPARE(bar->maximum(), 1);
        QCOMPARE(bar->value(), 0);
    }
};

#include "UpdateProgressViewTest.moc"
ORVANTA_WINDOW_TEST(UpdateProgressViewTest)
