// The bar and the time beside it during an update.
#include <QProgressBar>
#include <QRegularExpression>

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
        QTRY_VERIFY(gate.somebodyWaits());  // the pause after the erase: waiting, no measure
        QTRY_COMPARE(bar->maximum(), 0);
        QCOMPARE(bar->value(), 0);  // not -1, which a screen reader would read out

        // Held while the second block goes out: the bar counts the blocks written.
        transferGate.close();
        sim::onWrite([this](long writes) {
            if (writes == 4) transferGate.pass();  // the status request, the erase, two blocks
        });
        gate.open();
        QTRY_VERIFY(transferGate.somebodyWaits());
        QTRY_COMPARE(bar->value(), 1);
        QCOMPARE(bar->maximum(), 4);
        QVERIFY(control<QLabel>("textProgressTime")->text().contains(QRegularExpression("^0:0\\d elapsed, about 0:0\\d left$")));
        gate.close();
        transferGate.open();
        QTRY_VERIFY(gate.somebodyWaits());  // the pause after the last block
        QCOMPARE(bar->maximum(), 0);
        QCOMPARE(bar->value(), 0);
        gate.open();
        waitForWork();
        QCOMPARE(bar->maximum(), 1);  // stopped
        QCOMPARE(bar->value(), 0);
        QCOMPARE(control<QLabel>("textProgressTime")->text(), QString());
    }
};

#include "UpdateProgressViewTest.moc"
ORVANTA_WINDOW_TEST(UpdateProgressViewTest)
