#include <QAction>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDesktopServices>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRegularExpression>
#include <QProcess>
#include <QPushButton>
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <atomic>
#include <csignal>
#include <fstream>
#include <mutex>

#include "AppDelegate.h"
#include "UpdaterWindow.h"
#include "StopSignalWatcher.h"
#include "bootloader/DeviceLock.h"
#include "tests/sim/SimulatedBootloader.h"
#include "tests/support/HexText.h"

using namespace orvanta;

namespace {

// A small good firmware: 200 bytes from 0x2800, four blocks.
std::string goodFirmware() {
    std::vector<std::string> lines;
    for (std::uint16_t offset = 0; offset < 200; offset += 20) {
        lines.push_back(test::dataRecord(static_cast<std::uint16_t>(0x2800 + offset),
                                         test::bytesFrom(static_cast<std::uint8_t>(offset), 20)));
    }
    lines.push_back(test::kEndOfFile);
    return test::joinLines(lines);
}

// Lets a test hold an update inside one of its pauses.
struct PauseGate {
    std::mutex mutex;
    std::condition_variable changed;
    bool closed = false;
    int waiting = 0;

    void pass() {
        std::unique_lock lock(mutex);
        ++waiting;
        changed.notify_all();
        changed.wait(lock, [this] { return !closed; });
        --waiting;
    }
    void open() {
        std::lock_guard lock(mutex);
        closed = false;
        changed.notify_all();
    }
    bool somebodyWaits() {
        std::lock_guard lock(mutex);
        return waiting > 0;
    }
};

}  // namespace

class AppDelegateTest : public QObject {
    Q_OBJECT

public slots:
    void openUrl(const QUrl& url) { openedUrls.append(url); }

private:
    std::unique_ptr<AppDelegate> delegate;
    QTemporaryDir folder;
    QString chosenFile;  // what the injected dialog returns; empty: cancelled
    std::mutex diagnosticsMutex;
    std::string diagnosticsText;
    std::vector<std::chrono::milliseconds> pauses;
    PauseGate gate;          // holds an update in its pauses
    PauseGate transferGate;  // holds it inside a block's send
    QList<QUrl> openedUrls;

    QString writeFile(const QString& name, const std::string& content) {
        const QString path = folder.filePath(name);
        std::ofstream(path.toStdString(), std::ios::binary) << content;
        return path;
    }

    std::string diagnostics() {
        std::lock_guard lock(diagnosticsMutex);
        return diagnosticsText;
    }

    void launch(std::chrono::milliseconds poll = std::chrono::milliseconds(0)) {
        AppServices services;
        services.chooseFirmwareFile = [this](QWidget*) { return chosenFile; };
        services.chooseDetailsFile = [this](QWidget*) { return folder.filePath("details.txt"); };
        services.pause = [this](std::chrono::milliseconds duration) {
            pauses.push_back(duration);
            gate.pass();
        };
        services.diagnostics = [this](std::string_view text) {
            std::lock_guard lock(diagnosticsMutex);
            diagnosticsText.append(text);
        };
        services.devicePollInterval = poll;
        delegate = std::make_unique<AppDelegate>(services);
        delegate->window()->show();
        delegate->applicationDidFinishLaunching();
    }

    template <typename T>
    T* control(const char* name) {
        return delegate->window()->findChild<T*>(QString::fromLatin1(name));
    }
    QString image(const char* name) { return control<QLabel>(name)->accessibleDescription(); }
    QString status() { return control<QLabel>("textStatus")->text(); }
    bool updateEnabled() { return control<QPushButton>("btnUpdateFirmware")->isEnabled(); }

    void openFile(const QString& path) {
        chosenFile = path;
        delegate->OpenHexFile();
        QTRY_VERIFY(!delegate->isBusy());
    }

    void update() {
        delegate->UpdateOrvanta();
        QTRY_VERIFY_WITH_TIMEOUT(!delegate->isBusy(), 10000);
        QCoreApplication::processEvents();  // the last queued status
    }

private slots:
    void init() {
        sim::reset();
        QVERIFY(folder.isValid());
        chosenFile.clear();
        diagnosticsText.clear();
        pauses.clear();
        openedUrls.clear();
    }

    void cleanup() {
        gate.open();
        transferGate.open();
        delegate.reset();
        QCOMPARE(sim::openHandles(), 0);
    }

    void launchWithoutDevice() {
        launch();
        QCOMPARE(diagnostics(), std::string("-->Filename changed observer added\n"));
        QCOMPARE(image("imgBootloaderPresent"), QString("nok"));
        QCOMPARE(image("imgFirmwareOK"), QString("nok"));
        QVERIFY(!updateEnabled());
        QVERIFY(!control<QLabel>("textStatus")->isVisible());
    }

    void launchWithDevice() {
        sim::attach();
        launch();
        QCOMPARE(image("imgBootloaderPresent"), QString("ok"));
        QVERIFY(!updateEnabled());  // no file yet
        QCOMPARE(diagnostics(), std::string("-->Filename changed observer added\n"));
    }

    void launchWithAnotherDevice() {
        sim::attach({.productString = L"Orvanta Bootloader "});
        launch();
        QCOMPARE(image("imgBootloaderPresent"), QString("nok"));
        QCOMPARE(sim::openHandles(), 0);  // never kept open, so no command can reach it
    }

    void enableRule_data() {
        QTest::addColumn<bool>("goodFile");
        QTest::addColumn<bool>("device");
        QTest::newRow("neither") << false << false;
        QTest::newRow("file only") << true << false;
        QTest::newRow("device only") << false << true;
        QTest::newRow("both") << true << true;
    }
    void enableRule() {
        QFETCH(bool, goodFile);
        QFETCH(bool, device);
        if (device) sim::attach();
        launch();
        openFile(writeFile("f.hex", goodFile ? goodFirmware() : std::string(":0228100005060B\n")));
        QCOMPARE(image("imgFirmwareOK"), goodFile ? QString("ok") : QString("nok"));
        QCOMPARE(updateEnabled(), goodFile && device);
    }

    void fileReadBeforeTheBootloaderAppears() {
        launch();
        openFile(writeFile("good.hex", goodFirmware()));
        QVERIFY(!updateEnabled());
        sim::attach();
        delegate->searchOrvantaUSB();
        QVERIFY(updateEnabled());
    }

    void pathIndicator() {
        launch();
        QCOMPARE(control<QFrame>("FilenamePic")->accessibleDescription(), QString("neutral"));
        auto* box = control<QLineEdit>("FilenameBox");
        QTest::keyClicks(box, "abc");
        QCOMPARE(diagnostics(), std::string("-->Filename changed observer added\n-->Filename changed raised"
                                            "-->Filename changed raised-->Filename changed raised"));
        QCOMPARE(control<QFrame>("FilenamePic")->accessibleDescription(), QString("red"));

        box->clear();
        QTest::keyClicks(box, folder.path());  // a folder counts as existing
        QCOMPARE(control<QFrame>("FilenamePic")->accessibleDescription(), QString("green"));
        QCOMPARE(control<QFrame>("FilenamePic")->palette().color(QPalette::Window), QColor(Qt::green));

        // Written by the program: recoloured, but not reported as the user's edit.
        const auto before = diagnostics();
        box->setText("/nonexistent");
        QCOMPARE(diagnostics(), before);
        QCOMPARE(control<QFrame>("FilenamePic")->accessibleDescription(), QString("red"));
        openFile(writeFile("opened.hex", goodFirmware()));
        QCOMPARE(control<QFrame>("FilenamePic")->accessibleDescription(), QString("green"));

        // Neutral, and no box, only while the field is empty.
        box->clear();
        QCOMPARE(control<QFrame>("FilenamePic")->accessibleDescription(), QString("neutral"));
        QCOMPARE(control<QFrame>("FilenamePic")->frameShape(), QFrame::NoFrame);
    }

    void openingFiles() {
        sim::attach();
        launch();
        QSignalSpy statuses(delegate.get(), &AppDelegate::statusChanged);
        const QString good = writeFile("good.hex", goodFirmware());
        openFile(good);
        QCOMPARE(statuses.size(), 2);
        QCOMPARE(statuses.at(0).at(0).toString(), QString("Reading firmware file ..."));
        QCOMPARE(status(), QString("Firmware opened successfully ..."));
        QCOMPARE(control<QLineEdit>("FilenameBox")->text(), good);
        QVERIFY(updateEnabled());
        QVERIFY(diagnostics().find("-->Loading Hex-File\nData length 14 at address 002800:") != std::string::npos);

        openFile(writeFile("corrupt.hex", test::joinLines({test::dataRecord(0x2800, {1}), ":0228100005060B"})));
        QCOMPARE(status(), QString("Firmware file corrupt ..."));
        QCOMPARE(image("imgFirmwareOK"), QString("nok"));
        QVERIFY(!updateEnabled());
        QVERIFY(diagnostics().find("line 2: checksum mismatch\n") != std::string::npos);

        openFile(good);
        openFile(writeFile("empty.hex", ""));
        QCOMPARE(status(), QString("Firmware file corrupt ..."));
        QVERIFY(!updateEnabled());

        openFile(writeFile("low.hex", test::joinLines({test::dataRecord(0x0100, {1, 2})})));
        QCOMPARE(status(), QString("Firmware file corrupt ..."));

        // A file that reads with a warning says so after the verdict.
        openFile(writeFile("cut.hex", test::joinLines({test::dataRecord(0x2800, {1, 2})})));
        QCOMPARE(status(), QString("Firmware opened successfully ... Note: no end-of-file record: the file may be cut short."));
        QVERIFY(updateEnabled());

        openFile(good);
        const QString pathBefore = control<QLineEdit>("FilenameBox")->text();
        statuses.clear();
        openFile(QString());  // cancelled
        QCOMPARE(statuses.size(), 0);
        QCOMPARE(control<QLineEdit>("FilenameBox")->text(), pathBefore);
        QVERIFY(updateEnabled());
    }

    // A good reading of the path leaves the window as it is; a failed one shows the file as not valid.
    void readingThePathAgain() {
        sim::attach();
        launch();
        const QString good = writeFile("good.hex", goodFirmware());
        openFile(good);
        QSignalSpy statuses(delegate.get(), &AppDelegate::statusChanged);
        delegate->ParseHexFile();
        QTRY_VERIFY(!delegate->isBusy());
        QCOMPARE(statuses.size(), 0);
        QCOMPARE(image("imgFirmwareOK"), QString("ok"));
        QVERIFY(updateEnabled());

        auto* box = control<QLineEdit>("FilenameBox");
        box->clear();
        QTest::keyClicks(box, folder.filePath("typed.hex"));
        const auto before = diagnostics();
        delegate->ParseHexFile();
        QTRY_VERIFY(!delegate->isBusy());
        QCOMPARE(diagnostics().substr(before.size()),
                 std::string("-->Loading Hex-File\ncannot open file: No such file or directory\n"));
        QCOMPARE(statuses.size(), 0);
        QCOMPARE(image("imgFirmwareOK"), QString("nok"));
        QVERIFY(!updateEnabled());
        update();
        QCOMPARE(sim::device().erases, 0);
    }

    void progressDuringAnUpdate() {
        sim::attach();
        launch();
        openFile(writeFile("good.hex", goodFirmware()));
        gate.closed = true;
        delegate->UpdateOrvanta();
        QTRY_VERIFY(gate.somebodyWaits());  // the pause after the erase: waiting, no measure
        auto* bar = control<QProgressBar>("barProgressIndicator");
        QTRY_COMPARE(bar->maximum(), 0);

        // Held while the second block goes out: the bar counts the blocks written.
        transferGate.closed = true;
        sim::onWrite([this](long writes) {
            if (writes == 4) transferGate.pass();  // the status request, the erase, two blocks
        });
        gate.open();
        QTRY_VERIFY(transferGate.somebodyWaits());
        QTRY_COMPARE(bar->value(), 1);
        QCOMPARE(bar->maximum(), 4);
        QVERIFY(control<QLabel>("textProgressTime")->text().contains(QRegularExpression("^0:0\\d elapsed, about 0:0\\d left$")));
        transferGate.open();
        QTRY_VERIFY_WITH_TIMEOUT(!delegate->isBusy(), 10000);
        QCOMPARE(bar->maximum(), 1);  // stopped
        QCOMPARE(bar->value(), 0);
        QCOMPARE(control<QLabel>("textProgressTime")->text(), QString());
    }

    void droppedFileOpens() {
        launch();
        const QString good = writeFile("dropped.hex", goodFirmware());
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(good)});
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(delegate->window(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(delegate->window(), &drop);
        QTRY_VERIFY(!delegate->isBusy());
        QCOMPARE(status(), QString("Firmware opened successfully ..."));
        QCOMPARE(control<QLineEdit>("FilenameBox")->text(), good);
    }

    void fullUpdate() {
        sim::attach();
        launch();
        openFile(writeFile("good.hex", goodFirmware()));
        QSignalSpy statuses(delegate.get(), &AppDelegate::statusChanged);
        update();
        QStringList shown;
        for (const auto& call : statuses) shown << call.at(0).toString();
        QCOMPARE(shown, QStringList({"Erasing old Firmware ...", "Writing new Firmware to Orvanta ...", "Update done ..."}));
        QVERIFY(!updateEnabled());
        QCOMPARE(pauses, (std::vector<std::chrono::milliseconds>{std::chrono::seconds(3), std::chrono::seconds(3)}));
        const auto& flash = sim::device().flash;
        for (std::size_t i = 0; i < 200; ++i) QCOMPARE(flash[0x2800 + i], static_cast<std::uint8_t>(i));
        QCOMPARE(image("imgBootloaderPresent"), QString("ok"));

        openFile(writeFile("again.hex", goodFirmware()));  // the rule applies again
        QVERIFY(updateEnabled());
    }

    void updateFailures_data() {
        QTest::addColumn<int>("failure");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("bootloaderStillPresent");
        QTest::newRow("no reply") << 0 << "Update failed ... the bootloader did not answer" << true;
        QTest::newRow("status 0") << 1 << "Update failed ... the bootloader is not ready (status 0)" << true;
        QTest::newRow("unplugged") << 2 << "Bootloader not found ..." << false;
        QTest::newRow("another device") << 3 << "Bootloader not found ..." << false;
        QTest::newRow("gone while writing")
            << 4 << "Update failed ... the block at 0x2870 could not be sent: the Orvanta holds an incomplete "
                    "firmware, run the update again"
            << true;
    }
    void updateFailures() {
        QFETCH(int, failure);
        QFETCH(QString, expected);
        QFETCH(bool, bootloaderStillPresent);
        sim::attach();
        launch();
        openFile(writeFile("good.hex", goodFirmware()));
        QVERIFY(updateEnabled());
        const long writes = sim::device().writes;
        switch (failure) {
            case 0: sim::reconfigure(0, [](sim::DeviceConfig& config) { config.answersStatus = false; }); break;
            case 1: sim::reconfigure(0, [](sim::DeviceConfig& config) { config.statusByte = 0; }); break;
            case 2: sim::unplug(0); break;
            case 3: sim::unplug(0); sim::attach({.productString = L"Orvanta Sensor"}); break;
            case 4: sim::reconfigure(0, [writes](sim::DeviceConfig& config) { config.goneAfterWrites = writes + 4; }); break;
        }
        QSignalSpy statuses(delegate.get(), &AppDelegate::statusChanged);
        update();
        QCOMPARE(status(), expected);
        for (const auto& call : statuses) QVERIFY(call.at(0).toString() != "Update done ...");
        QCOMPARE(image("imgBootloaderPresent"), bootloaderStillPresent ? QString("ok") : QString("nok"));
        QCOMPARE(image("imgFirmwareOK"), QString("ok"));  // the file stays read
        QCOMPARE(updateEnabled(), bootloaderStillPresent);
    }

    void quittingRefusedDuringAnUpdate() {
        sim::attach();
        launch();
        openFile(writeFile("good.hex", goodFirmware()));
        gate.closed = true;
        delegate->UpdateOrvanta();
        QTRY_VERIFY(gate.somebodyWaits());  // held in the pause after the erase
        QVERIFY(!control<QPushButton>("btnOpenHexFile")->isEnabled());
        QVERIFY(control<QAction>("actionCloseApplication")->isEnabled());  // Quit explains rather than greys out

        control<QAction>("actionCloseApplication")->trigger();
        QVERIFY(delegate->window()->statusBar()->currentMessage().contains("The update must finish first"));
        delegate->window()->statusBar()->clearMessage();
        QVERIFY(!delegate->window()->close());
        QVERIFY(delegate->window()->isVisible());
        QVERIFY(delegate->window()->statusBar()->currentMessage().contains("The update must finish first"));

        gate.open();
        QTRY_VERIFY_WITH_TIMEOUT(!delegate->isBusy(), 10000);
        QCoreApplication::processEvents();
        QCOMPARE(status(), QString("Update done ..."));
        QVERIFY(control<QAction>("actionCloseApplication")->isEnabled());
    }

    // SIGTERM and SIGINT ask to close: refused, with the note, while an update runs.
    void stopSignalsDuringAnUpdate() {
        sim::attach();
        launch();
        StopSignalWatcher watcher;
        int closeRequests = 0;
        connect(&watcher, &StopSignalWatcher::stopRequested, delegate.get(), [&] {
            ++closeRequests;
            delegate->CloseApplication();
        });
        openFile(writeFile("good.hex", goodFirmware()));
        gate.closed = true;
        delegate->UpdateOrvanta();
        QTRY_VERIFY(gate.somebodyWaits());
        for (const int signal : {SIGTERM, SIGINT}) {
            delegate->window()->statusBar()->clearMessage();
            ::raise(signal);
            QTRY_VERIFY(delegate->window()->statusBar()->currentMessage().contains("The update must finish first"));
        }
        QCOMPARE(closeRequests, 2);
        ::raise(SIGHUP);  // ignored: a closed terminal leaves the window alone
        gate.open();
        QTRY_VERIFY_WITH_TIMEOUT(!delegate->isBusy(), 10000);
        QCoreApplication::processEvents();
        QCOMPARE(status(), QString("Update done ..."));
        QCOMPARE(closeRequests, 2);
    }

    // Another updater holds the device: nothing is sent, and the window says why.
    void lockedDevice() {
        sim::attach();
        launch();
        QVERIFY(image("imgBootloaderPresent") == QString("ok"));  // the search is not held up by the lock
        openFile(writeFile("good.hex", goodFirmware()));
        const std::string path = "sim:" + std::to_string(::getpid()) + ":0";
        auto held = DeviceLock::acquire(path);
        QVERIFY(held.lock != nullptr);

        update();
        QCOMPARE(status(), QString("Update failed ... the bootloader is busy: another update is running"));
        QVERIFY(sim::device().reports.empty());
        QVERIFY(updateEnabled());
        delegate->ReadStatus();
        QTRY_VERIFY(!delegate->isBusy());
        delegate->ResetDevice();
        QTRY_VERIFY(!delegate->isBusy());
        QVERIFY(sim::device().reports.empty());

        held.lock.reset();
        update();
        QCOMPARE(status(), QString("Update done ..."));
    }

    void plainerDeviceActions() {
        sim::attach();
        launch();
        delegate->FirmwareDownload();  // no file read: must not touch the device
        QTRY_VERIFY(!delegate->isBusy());
        QVERIFY(sim::device().reports.empty());

        delegate->ReadStatus();
        QTRY_VERIFY(!delegate->isBusy());
        QVERIFY(diagnostics().find("Sending status request...02 01 00 00 00 00 00 00...replyed\r\n") != std::string::npos);
        QVERIFY(!control<QLabel>("textStatus")->isVisible());

        delegate->ResetDevice();
        QTRY_VERIFY(!delegate->isBusy());
        QVERIFY(diagnostics().find("Sending reset command......ack\r\n") != std::string::npos);

        openFile(writeFile("good.hex", goodFirmware()));
        delegate->FirmwareDownload();
        QTRY_VERIFY(!delegate->isBusy());
        QCOMPARE(sim::device().erases, 1);
        QCOMPARE(sim::device().flash[0x2800 + 199], static_cast<std::uint8_t>(199));
    }

    void bootloaderPluggedInAndOut() {
        launch(std::chrono::milliseconds(10));
        QCOMPARE(image("imgBootloaderPresent"), QString("nok"));
        sim::attach();
        QTRY_COMPARE(image("imgBootloaderPresent"), QString("ok"));
        sim::unplug(0);
        QTRY_COMPARE(image("imgBootloaderPresent"), QString("nok"));
    }

    // Several bootloaders: a chooser appears, and the work goes to the chosen one.
    void deviceChooser() {
        sim::attach({.serialNumber = L"FIRST"});
        launch(std::chrono::milliseconds(10));
        auto* chooser = control<QComboBox>("deviceChooser");
        QVERIFY(!chooser->isVisibleTo(delegate->window()));  // one device: nothing to choose

        sim::attach({.serialNumber = L"SECOND"});
        QTRY_VERIFY(chooser->isVisibleTo(delegate->window()));
        QCOMPARE(chooser->count(), 2);
        QCOMPARE(chooser->itemText(1), QString::fromStdString(sim::path(1) + " (SECOND)"));
        QCOMPARE(chooser->currentIndex(), 0);
        chooser->setCurrentIndex(1);
        QCOMPARE(image("imgBootloaderPresent"), QString("ok"));

        openFile(writeFile("good.hex", goodFirmware()));
        update();
        QCOMPARE(status(), QString("Update done ..."));
        QVERIFY(sim::device(0).reports.empty());
        QCOMPARE(sim::device(1).erases, 1);
        delegate->ReadStatus();
        QTRY_VERIFY(!delegate->isBusy());
        QCOMPARE(sim::device(1).reports.back()[0], 0x02);
        delegate->ResetDevice();
        QTRY_VERIFY(!delegate->isBusy());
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
        QTRY_VERIFY(!chooser->isVisibleTo(delegate->window()));
        QCOMPARE(image("imgBootloaderPresent"), QString("ok"));
    }


    // Every menu shortcut reaches its action wherever the focus is: the path field takes none.
    void shortcutsWorkWhereverTheFocusIs() {
        sim::attach();
        launch();
        delegate->window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(delegate->window()));
        auto* box = control<QLineEdit>("FilenameBox");
        box->setFocus();
        for (QAction* action : delegate->window()->findChildren<QAction*>()) {
            if (action->shortcut().isEmpty()) continue;
            const QKeyCombination key = action->shortcut()[0];
            QKeyEvent probe(QEvent::ShortcutOverride, key.key(), key.keyboardModifiers());
            QCoreApplication::sendEvent(box, &probe);
            QVERIFY2(!probe.isAccepted(), qPrintable(action->objectName() + " " + action->shortcut().toString()));
        }
        const QString good = writeFile("good.hex", goodFirmware());
        openFile(good);
        QCOMPARE(QApplication::focusWidget(), box);
        QTest::keyClick(box, Qt::Key_U, Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_VERIFY_WITH_TIMEOUT(!delegate->isBusy(), 10000);
        QCoreApplication::processEvents();
        QCOMPARE(status(), QString("Update done ..."));
        QCOMPARE(box->text(), good);
    }

    // Enter in the path field opens the typed file, as the dialog would.
    void enterOpensTheTypedPath() {
        sim::attach();
        launch();
        const QString good = writeFile("typed.hex", goodFirmware());
        auto* box = control<QLineEdit>("FilenameBox");
        QSignalSpy statuses(delegate.get(), &AppDelegate::statusChanged);
        QTest::keyClicks(box, good);
        QTest::keyClick(box, Qt::Key_Return);
        QTRY_VERIFY(!delegate->isBusy());
        QCOMPARE(statuses.size(), 2);
        QCOMPARE(statuses.at(0).at(0).toString(), QString("Reading firmware file ..."));
        QCOMPARE(status(), QString("Firmware opened successfully ..."));
        QCOMPARE(image("imgFirmwareOK"), QString("ok"));
        QVERIFY(updateEnabled());
    }

    // While work runs the path cannot change; a long reason wraps without widening the window.
    void theWindowDuringAndAfterWork() {
        sim::attach({.goneAfterWrites = 4});
        launch();
        delegate->window()->resize(delegate->window()->minimumSizeHint());
        QCoreApplication::processEvents();
        const int width = delegate->window()->width();
        const QString good = writeFile("good.hex", goodFirmware());
        openFile(good);
        auto* box = control<QLineEdit>("FilenameBox");
        gate.closed = true;
        delegate->UpdateOrvanta();
        QTRY_VERIFY(gate.somebodyWaits());
        QVERIFY(box->isReadOnly());
        QTest::keyClicks(box, "x");
        QCOMPARE(box->text(), good);
        gate.open();
        QTRY_VERIFY_WITH_TIMEOUT(!delegate->isBusy(), 10000);
        QCoreApplication::processEvents();
        QVERIFY(!box->isReadOnly());
        QVERIFY(status().startsWith("Update failed ... "));
        QVERIFY(control<QLabel>("textStatus")->wordWrap());
        QCoreApplication::processEvents();
        QCOMPARE(delegate->window()->width(), width);
        // A failed update opens the details.
        QVERIFY(control<QAction>("actionShowDetails")->isChecked());
        QVERIFY(control<QPlainTextEdit>("detailsView")->isVisibleTo(delegate->window()));
    }

    void droppedFilesMustBeHexFiles() {
        launch();
        for (const char* name : {"firmware.bin", "firmware.hex.txt", "hex"}) {
            const QString path = writeFile(name, goodFirmware());
            QMimeData mime;
            mime.setUrls({QUrl::fromLocalFile(path)});
            QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(delegate->window(), &enter);
            QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(delegate->window(), &drop);
            QVERIFY(!delegate->isBusy());
            QCOMPARE(control<QLineEdit>("FilenameBox")->text(), QString());
            QVERIFY2(delegate->window()->statusBar()->currentMessage().startsWith("Not an Intel HEX file"), name);
        }
        const QString upper = writeFile("FIRMWARE.HEX", goodFirmware());
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(upper)});
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(delegate->window(), &enter);
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(delegate->window(), &drop);
        QTRY_VERIFY(!delegate->isBusy());
        QCOMPARE(control<QLineEdit>("FilenameBox")->text(), upper);
    }

    void detailsPane() {
        sim::attach();
        launch();
        auto* details = control<QPlainTextEdit>("detailsView");
        QVERIFY(!details->isVisibleTo(delegate->window()));
        control<QAction>("actionShowDetails")->trigger();
        QVERIFY(details->isVisibleTo(delegate->window()));

        openFile(writeFile("good.hex", goodFirmware()));
        delegate->ReadStatus();
        QTRY_VERIFY(!delegate->isBusy());
        QTRY_VERIFY(details->toPlainText().contains("Sending status request...02 01 00 00 00 00 00 00...replyed"));
        QVERIFY(details->toPlainText().startsWith("-->Filename changed observer added\n-->Loading Hex-File\nData length 14"));
        QVERIFY(diagnostics().find("Data length 14 at address 002800:") != std::string::npos);  // stdout still has them

        // At most the last 10 000 lines.
        std::vector<std::string> lines;
        for (int i = 0; i < 12000; ++i) lines.push_back(test::dataRecord(static_cast<std::uint16_t>(0x2800 + i), {1}));
        openFile(writeFile("many.hex", test::joinLines(lines)));
        QTRY_COMPARE(details->document()->blockCount(), 10000);
        QVERIFY(details->toPlainText().contains("warning: no end-of-file record: the file may be cut short"));

        delegate->saveDetails();
        QFile saved(folder.filePath("details.txt"));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(saved.readAll()), details->toPlainText() + "\n");
        QVERIFY(delegate->window()->statusBar()->currentMessage().startsWith("Details saved to"));
    }

    void summaryOfTheFile() {
        launch();
        auto* summary = control<QLabel>("textSummary");
        const QString good = writeFile("good.hex", goodFirmware());
        openFile(good);
        QVERIFY(summary->isVisibleTo(delegate->window()));
        QCOMPARE(summary->text(),
                 QString("11 records, 200 data bytes from 0x002800 to 0x0028C7. An update sends 4 blocks and takes about 0:06."));
        // The file's SHA-256, to compare with the download page's.
        const QString sha256 =
            QCryptographicHash::hash(QByteArray::fromStdString(goodFirmware()), QCryptographicHash::Sha256).toHex();
        QCOMPARE(summary->toolTip(), "SHA-256 of the file: " + sha256);
        QVERIFY(diagnostics().find("SHA-256 of " + good.toStdString() + ": " + sha256.toStdString() + "\n") !=
                std::string::npos);

        openFile(writeFile("cut.hex", test::joinLines({test::dataRecord(0x2800, {1, 2}), test::dataRecord(0x2801, {3})})));
        QCOMPARE(summary->text(),
                 QString("2 records, 3 data bytes from 0x002800 to 0x002801. An update sends 1 blocks and takes about 0:06.\n"
                         "Warning: line 2 overwrites 1 byte at 0x2801 written by line 1.\n"
                         "Warning: no end-of-file record: the file may be cut short."));

        openFile(writeFile("corrupt.hex", ":0228100005060B\n"));
        QVERIFY(!summary->isVisibleTo(delegate->window()));
    }

    void noAccessIsSaidInTheStatusBar() {
        sim::attach({.refusesOpen = true});
        launch();
        QCOMPARE(delegate->window()->statusBar()->currentMessage(),
                 QString("The bootloader cannot be opened: no access rights. See \"Access rights\" in the README."));
    }

    // orvanta-updater FILE opens FILE at start, as the open action would.
    void fileGivenOnTheCommandLine() {
        const QString good = writeFile("given.hex", goodFirmware());
        QProcess updater;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("XDG_CONFIG_HOME", folder.filePath("config"));
        updater.setProcessEnvironment(environment);
        updater.start(ORVANTA_UPDATER, {good});
        QVERIFY(updater.waitForStarted());
        QByteArray output;
        QTRY_VERIFY_WITH_TIMEOUT((output += updater.readAllStandardOutput()).contains("Data length 14 at address 0028B4:"), 10000);
        ::kill(static_cast<pid_t>(updater.processId()), SIGTERM);  // idle: closes
        QVERIFY(updater.waitForFinished(10000));
        QCOMPARE(updater.exitCode(), 0);
    }

    // The README's picture (scripts/take-screenshot): the example firmware, halfway through an update.
    void readmeScreenshot() {
        if (!qEnvironmentVariableIsSet("ORVANTA_SCREENSHOT")) QSKIP("only for scripts/take-screenshot");
        sim::attach();
        launch();
        openFile(QStringLiteral(ORVANTA_EXAMPLES "/orvanta-demo.hex"));
        transferGate.closed = true;
        sim::onWrite([this](long writes) {
            if (writes == 12) transferGate.pass();  // ten of the nineteen blocks
        });
        delegate->UpdateOrvanta();
        QTRY_VERIFY_WITH_TIMEOUT(transferGate.somebodyWaits(), 10000);
        QTest::qWait(100);
        delegate->window()->grab().save(qEnvironmentVariable("ORVANTA_SCREENSHOT"));
        transferGate.open();
        QTRY_VERIFY_WITH_TIMEOUT(!delegate->isBusy(), 10000);
    }

    void downloadLink() {
        QDesktopServices::setUrlHandler("https", this, "openUrl");
        launch();
        delegate->ClickDownloadLink();
        QDesktopServices::unsetUrlHandler("https");
        QCOMPARE(openedUrls.size(), 1);
        QCOMPARE(openedUrls.front().scheme(), QString("https"));
        QVERIFY(openedUrls.front().path().endsWith("/vivu_d_software.php"));
    }
};

QTEST_MAIN(AppDelegateTest)
#include "AppDelegateTest.moc"
