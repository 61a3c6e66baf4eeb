// What is attached: bootloaders plugged in and out, and the chooser when several are.
#include <QComboBox>

#include "tests/app/WindowFixture.h"

using namespace orvanta;

class DeviceChooserTest : public QObject, public test::WindowFixture {
    Q_OBJECT

private slots:
    void init() { reset(); }
    void cleanup() { tearDown(); }

    void bootloaderPluggedInAndOut() {
        launch(std::chrono::milliseconds(10));
        QCOMPARE(image("imgBootloaderPresent"), QString("nok"));
        sim::attach();
        QTRY_COMPARE(image("imgBootloaderPresent"), QString("ok"));
        sim::unplug(0);
        QTRY_COMPARE(image("imgBootloaderPresent"), QString("nok"));
    }

    // Several bootloaders: a chooser appears, and the work goes to the chosen one.
    void theWorkGoesToTheChosenOne() {
        sim::attach({.serialNumber = L"FIRST"});
        launch(std::chrono::milliseconds(10));
        auto* chooser = control<QComboBox>("deviceChooser");
        // One device is named too: the board the work goes to is always shown.
        QVERIFY(chooser->isVisibleTo(delegate->window()));
        QCOMPARE(chooser->currentText(), QString::fromStdString("Serial number FIRST, at " + sim::path(0)));

        sim::attach({.serialNumber = L"SECOND"});
        QTRY_COMPARE(chooser->count(), 2);
        QCOMPARE(chooser->itemText(1), QString::fromStdString("Serial number SECOND, at " + sim::path(1)));
        QCOMPARE(chooser->currentIndex(), 0);
        chooser->setCurrentIndex(1);
        QCOMPARE(image("imgBootloaderPresent"), QString("ok"));

        openFile(writeFile("good.hex", test::goodFirmware()));
        update();
        QCOMPARE(status(), QString("Update done ..."));
        QVERIFY(sim::device(0).reports.empty());
        QCOMPARE(sim::device(1).erases, 1);
        delegate->ReadStatus();
        waitForWork();
        QCOMPARE(sim::device(1).reports.back()[0], 0x02);
        delegate->ResetDevice();
        waitForWork();
        QCOMPARE(sim::device(1).resets, 1);
        QVERIFY(sim::device(0).reports.empty());

        // The choice is kept while that device stays attached, through hot-plug searches.
        sim::attach({.serialNumber = L"THIRD"});
        QTRY_COMPARE(chooser->count(), 3);
        QCOMPARE(chooser->currentIndex(), 1);
        sim::unplug(1);
        QTRY_COMPARE(chooser->count(), 2);
        QCOMPARE(chooser->currentData().toString(), QString::fromStdString(sim::path(0)));
        sim::unplug(2);
        QTRY_COMPARE(chooser->count(), 1);
        QCOMPARE(image("imgBootloaderPresent"), QString("ok"));
        sim::unplug(0);
        QTRY_VERIFY(!chooser->isVisibleTo(delegate->window()));  // none attached: none to name
        QCOMPARE(image("imgBootloaderPresent"), QString("nok"));
    }

    // Two boards, and the first fails and drops off: Update never goes to the other unasked. Once
    // the user chooses it, the window says it is ready, and the update goes there.
    void afterAFailureTheUpdateGoesToThatBoardOrToNone() {
        sim::attach({.serialNumber = L"A"});
        sim::attach({.serialNumber = L"B"});
        launch(std::chrono::milliseconds(10));
        auto* chooser = control<QComboBox>("deviceChooser");
        QCOMPARE(chooser->currentText(), QString::fromStdString("Serial number A, at " + sim::path(0)));
        openFile(writeFile("good.hex", test::goodFirmware()));
        const long writes = sim::device(0).writes;
        sim::reconfigure(0, [writes](sim::DeviceConfig& c) { c.goneAfterWrites = writes + 4; });
        update();
        QVERIFY(status().startsWith("Update failed ... "));
        sim::unplug(0);
        const QString failed = QString::fromStdString("Serial number A, at " + sim::path(0));
        QTRY_COMPARE(statusBar(), "The Orvanta whose update failed (" + failed +
                                      ") was unplugged. Choose the bootloader to update.");
        QCOMPARE(chooser->currentIndex(), -1);
        QCOMPARE(image("imgBootloaderPresent"), QString("nok"));
        QVERIFY(!updateEnabled());
        delegate->UpdateOrvanta();
        waitForWork();
        QCOMPARE(sim::device(1).erases, 0);

        chooser->setCurrentIndex(0);  // the user chooses B
        const QString other = QString::fromStdString("Serial number B, at " + sim::path(1));
        QCOMPARE(status(), other + " is ready for an update.");
        QCOMPARE(statusBar(), QString());
        QVERIFY(updateEnabled());
        update();
        QCOMPARE(status(), QString("Update done ..."));
        QCOMPARE(sim::device(1).erases, 1);
    }

    // A failed board that stays, or comes back, is the one the next update goes to.
    void aFailedBoardThatComesBackIsChosenAgain() {
        sim::attach({.serialNumber = L"A"});
        sim::attach({.serialNumber = L"B"});
        launch(std::chrono::milliseconds(10));
        auto* chooser = control<QComboBox>("deviceChooser");
        chooser->setCurrentIndex(1);
        openFile(writeFile("good.hex", test::goodFirmware()));
        sim::reconfigure(1, [](sim::DeviceConfig& c) { c.answersStatus = false; });
        update();
        sim::unplug(1);
        QTRY_COMPARE(chooser->currentIndex(), -1);
        sim::reconfigure(1, [](sim::DeviceConfig& c) { c.answersStatus = true; });
        sim::plugBackIn(1);
        QTRY_COMPARE(chooser->currentText(), QString::fromStdString("Serial number B, at " + sim::path(1)));
        QTRY_VERIFY(updateEnabled());
        update();
        QCOMPARE(sim::device(1).erases, 1);
        QCOMPARE(sim::device(0).erases, 0);
    }

    void devicesThatAreNotReadySayWhy() {
        sim::attach({.serialNumber = L"OPEN"});
        sim::attach({.serialNumber = L"CLOSED", .refusesOpen = true});
        launch();
        auto* chooser = control<QComboBox>("deviceChooser");
        QCOMPARE(chooser->itemText(1),
                 QString::fromStdString("Serial number CLOSED, at " + sim::path(1) + ": no access rights"));
    }
};

#include "DeviceChooserTest.moc"
ORVANTA_WINDOW_TEST(DeviceChooserTest)
