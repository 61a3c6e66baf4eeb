// The window's actions: the search, the firmware file, the update and the plainer device actions.
#include <QComboBox>
#include <QCryptographicHash>
#include <QDesktopServices>
#include <QFrame>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QSignalSpy>
#include <QUrl>
#include <csignal>

#include "StopSignalWatcher.h"
#include "bootloader/DeviceLock.h"
#include "tests/app/WindowFixture.h"

using namespace orvanta;

namespace {

// The ways updateFailures() spoils the simulated device between reading the file and starting the
// update. updateFailures_data() pairs each value with the status text it must produce and with
// whether the bootloader still counts as present; the switch in updateFailures() turns the value
// into a change of the simulation.
enum class Failure { NoReply, StatusZero, Unplugged, AnotherDevice, GoneWhileWriting };

}  // namespace

// QTest keeps the values of a data table by meta type, so addColumn<Failure>() and QFETCH(Failure,
// ...) rely on this. The macro specialises a Qt template and therefore has to stand at global
// scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Failure)

class AppDelegateTest : public QObject, public test::WindowFixture {
    Q_OBJECT

public slots:
    // Called by name through Qt's meta-object system once downloadLink() registers it with
    // QDesktopServices, so it must stay an invokable slot with exactly this name and one QUrl
    // parameter.
    void openUrl(const QUrl& url) { openedUrls.append(url); }

private:
    // Filled by openUrl() and emptied in init(), so a count in one test does not include addresses
    // opened by another.
    QList<QUrl> openedUrls;

    // A QSignalSpy is a list of calls, each a list of arguments; the status text is the first
    // argument. The result holds what was emitted since the spy was built or last cleared, so
    // where a test creates its spy decides which texts it has to expect.
    QStringList statuses(const QSignalSpy& spy) {
        QStringList shown;
        for (const auto& call : spy) shown << call.at(0).toString();
        return shown;
    }

private slots:
    // QTest runs this before each test function and before each row of a data-driven one, so the
    // rows of enableRule() and updateFailures() start with a fresh simulation too.
    void init() {
        reset();
        openedUrls.clear();
    }
    // QTest calls this after a failed test as well, so teardown belongs here and not at the end of
    // a test body, which a failing QCOMPARE leaves early.
    void cleanup() { tearDown(); }

    void launchWithoutDevice() {
        launch();
        // Compared as a whole, not searched: a start without a device may add nothing else to the
        // diagnostics.
        QCOMPARE(diagnostics(), std::string("-->Filename changed observer added\n"));
        QCOMPARE(image("imgBootloaderPresent"), QString("nok"));
        QCOMPARE(image("imgFirmwareOK"), QString("nok"));
        QVERIFY(!updateEnabled());
        QVERIFY(!control<QLabel>("textStatus")->isVisible());
    }

    void launchWithDevice() {
        // Attached before launch(), because the search made at start is what has to find the
        // device; fileReadBeforeTheBootloaderAppears() covers the opposite order.
        sim::attach();
        launch();
        QCOMPARE(image("imgBootloaderPresent"), QString("ok"));
        QVERIFY(!updateEnabled());  // no file yet
        QCOMPARE(diagnostics(), std::string("-->Filename changed observer added\n"));
    }

    void launchWithAnotherDevice() {
        // The name differs from an accepted one only by its trailing space. That is enough to
        // count as another device, so the product string is compared exactly, without trimming.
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
    // Runs once per row: the update is offered only when both conditions hold, so just the row
    // "both" expects true.
    void enableRule() {
        QFETCH(bool, goodFile);
        QFETCH(bool, device);
        if (device) sim::attach();
        launch();
        // The bad record is well formed except for its checksum. Its bytes 02 28 10 00 05 06 add
        // up to 0x45, so the last byte would have to be 0x100 - 0x45 = 0xBB, but it is 0B.
        openFile(writeFile("f.hex", goodFile ? test::goodFirmware() : std::string(":0228100005060B\n")));
        QCOMPARE(image("imgFirmwareOK"), goodFile ? QString("ok") : QString("nok"));
        QCOMPARE(updateEnabled(), goodFile && device);
    }

    void fileReadBeforeTheBootloaderAppears() {
        launch();
        openFile(writeFile("good.hex", test::goodFirmware()));
        QVERIFY(!updateEnabled());
        sim::attach();
        // The file was judged good before there was a device, so the search itself has to apply
        // the enable rule again; no further file action follows here that could do it.
        delegate->searchOrvantaUSB();
        QVERIFY(updateEnabled());
    }

    // The square says by colour, by a mark, and to a screen reader whether the path names a file.
    void pathIndicator() {
        launch();
        auto* square = control<QLabel>("FilenamePic");
        const QString missing = "Path names no existing file", exists = "Path names an existing file";
        QCOMPARE(square->accessibleName(), QString("No path yet"));
        auto* box = control<QLineEdit>("FilenameBox");
        // Typed key by key, because each keystroke is an edit of its own: three letters give the
        // three "raised" entries expected below, written without line breaks between them.
        QTest::keyClicks(box, "abc");
        QCOMPARE(diagnostics(), std::string("-->Filename changed observer added\n-->Filename changed raised"
                                            "-->Filename changed raised-->Filename changed raised"));
        QCOMPARE(square->accessibleName(), missing);
        QCOMPARE(square->text(), QString("\u2717"));
        QCOMPARE(square->palette().color(QPalette::Window), QColor(Qt::red));

        box->clear();
        // The folder of the test exists without any file being written, which makes it a handy
        // path for the "exists" state.
        QTest::keyClicks(box, folder.path());  // a folder counts as existing
        QCOMPARE(square->accessibleName(), exists);
        QCOMPARE(square->text(), QString("\u2713"));
        QCOMPARE(square->palette().color(QPalette::Window), QColor(Qt::green));

        // Written by the program: recoloured, but not reported as the user's edit.
        const auto before = diagnostics();
        // Qt emits textChanged but not textEdited for setText(). The square must follow the new
        // text all the same, while the diagnostics, which record the user's edits, stay as they
        // were.
        box->setText("/nonexistent");
        QCOMPARE(diagnostics(), before);
        QCOMPARE(square->accessibleName(), missing);
        openFile(writeFile("opened.hex", test::goodFirmware()));
        QCOMPARE(square->accessibleName(), exists);

        // Neutral, and no box, only while the field is empty.
        box->clear();
        QCOMPARE(square->accessibleName(), QString("No path yet"));
        QCOMPARE(square->text(), QString());
        QCOMPARE(square->frameShape(), QFrame::NoFrame);
    }

    void openingFiles() {
        sim::attach();
        launch();
        // Created after launch(), so the list holds only what opening the file emits.
        QSignalSpy spy(delegate.get(), &AppDelegate::statusChanged);
        const QString good = writeFile("good.hex", test::goodFirmware());
        openFile(good);
        QCOMPARE(statuses(spy),
                 QStringList({"Reading firmware file ...", "Firmware opened successfully ..."}));
        QCOMPARE(control<QLineEdit>("FilenameBox")->text(), good);
        QVERIFY(updateEnabled());
        // The length is printed in hexadecimal: 14 stands for the 20 data bytes of the first
        // record.
        QVERIFY(diagnostics().find("-->Loading Hex-File\nData length 14 at address 002800:") !=
                std::string::npos);

        // The first record is valid and the second is not, which shows that lines are counted from
        // 1 and that one bad line rejects the whole file.
        openFile(
            writeFile("corrupt.hex", test::joinLines({test::dataRecord(0x2800, {1}), ":0228100005060B"})));
        // The reason is on the status line, as a failed update's is.
        QCOMPARE(status(), QString("Firmware file corrupt ... line 2: checksum mismatch"));
        QCOMPARE(image("imgFirmwareOK"), QString("nok"));
        QCOMPARE(control<QLabel>("labelFirmwareOK")->accessibleDescription(),
                 QString("line 2: checksum mismatch"));
        QVERIFY(!updateEnabled());
        QVERIFY(diagnostics().find("line 2: checksum mismatch\n") != std::string::npos);
        QVERIFY(control<QAction>("actionShowDetails")->isChecked());  // open at the failing line
        control<QAction>("actionShowDetails")->setChecked(false);

        // A good file is read first so that the update is enabled again; otherwise the check after
        // the empty file would pass merely because the corrupt one had already disabled it.
        openFile(good);
        openFile(writeFile("empty.hex", ""));
        QVERIFY(status().startsWith("Firmware file corrupt ... "));
        QVERIFY(!updateEnabled());

        // The record itself is valid, but 0x0100 lies below 0x2800, where the writable area
        // begins. With nothing left to write, the file is refused as a corrupt one would be.
        openFile(writeFile("low.hex", test::joinLines({test::dataRecord(0x0100, {1, 2})})));
        QCOMPARE(status(), QString("Firmware file corrupt ... nothing to write: no data at or above 0x2800"));
        QCOMPARE(control<QLabel>("labelFirmwareOK")->accessibleDescription(),
                 QString("nothing to write: no data at or above 0x2800"));

        // A file that reads with a warning: the warning is in the summary, not repeated here.
        openFile(writeFile("cut.hex", test::joinLines({test::dataRecord(0x2800, {1, 2})})));
        QCOMPARE(status(), QString("Firmware opened successfully ..."));
        QVERIFY(control<QLabel>("textSummary")->text().contains("Warning: no end-of-file record"));
        QVERIFY(updateEnabled());

        // Restores a known ready state, so the checks after the cancelled choice can show that
        // path, file and button are all left alone.
        openFile(good);
        const QString pathBefore = control<QLineEdit>("FilenameBox")->text();
        // Drops the texts of the files opened so far; the count of zero below then speaks for the
        // cancelled choice alone.
        spy.clear();
        openFile(QString());  // cancelled
        QCOMPARE(spy.size(), 0);
        QCOMPARE(control<QLineEdit>("FilenameBox")->text(), pathBefore);
        QVERIFY(updateEnabled());
    }

    // From the moment the path field names another file than the one read, that file is not
    // ready: what the window shows is what it would write.
    void thePathShownIsTheFileWritten() {
        sim::attach();
        launch();
        const QString first = writeFile("first.hex", test::goodFirmware());
        const QString second =
            writeFile("second.hex", test::joinLines({test::dataRecord(0x2800, {9, 9, 9}), test::kEndOfFile}));
        openFile(first);
        auto* box = control<QLineEdit>("FilenameBox");
        auto* summary = control<QLabel>("textSummary");
        QVERIFY(updateEnabled());

        // With the old path selected, the first typed character replaces it. Without the selection
        // the new path would be added to the old one.
        box->selectAll();
        QTest::keyClicks(box, second);
        QCOMPARE(image("imgFirmwareOK"), QString("nok"));
        QVERIFY(!summary->isVisibleTo(delegate->window()));
        QVERIFY(!updateEnabled());
        QVERIFY(!control<QAction>("actionUpdateOrvanta")->isEnabled());
        // The typed file exists but has not been read, and the window keeps these two facts apart:
        // the square reports existence, while this note and the firmware mark report that reading
        // is still to be done.
        QCOMPARE(statusBar(), "Press Enter to read " + second);
        QCOMPARE(control<QLabel>("FilenamePic")->accessibleName(), QString("Path names an existing file"));
        QVERIFY(diagnostics().find("-->Filename changed raised") != std::string::npos);
        update();  // refused: nothing is written
        QCOMPARE(sim::device().erases, 0);

        // The exact path that was read makes it ready again.
        box->selectAll();
        // Nothing is read again here: no Enter is pressed, yet the mark, the summary and the
        // button come back. The result of the last reading is therefore kept while another path is
        // shown and is matched against the text of the field.
        QTest::keyClicks(box, first);
        QCOMPARE(image("imgFirmwareOK"), QString("ok"));
        QVERIFY(summary->isVisibleTo(delegate->window()));
        QVERIFY(updateEnabled());
        QCOMPARE(statusBar(), QString());

        // Enter reads the other one, and then that one is written.
        box->selectAll();
        QTest::keyClicks(box, second);
        // Pressing Enter only starts the reading, hence the wait on isBusy() before the button is
        // checked.
        QTest::keyClick(box, Qt::Key_Return);
        QTRY_VERIFY(!delegate->isBusy());
        QVERIFY(updateEnabled());
        update();
        QCOMPARE(status(), QString("Update done ..."));
        // The first data byte tells the two files apart: second.hex starts with 9, while the good
        // firmware starts with 0.
        QCOMPARE(sim::device().flash[0x2800], 9);
    }

    // Read Path Again replaces the summary, says what it found, and the file it read is the one an
    // update writes.
    void readingThePathAgain() {
        sim::attach();
        launch();
        const QString good = writeFile("good.hex", test::goodFirmware());
        openFile(good);
        QSignalSpy spy(delegate.get(), &AppDelegate::statusChanged);
        // Called directly, so the test has to wait for the end itself. Unlike opening a file,
        // reading again emits no "Reading firmware file ..." first, as the one-entry list below
        // shows.
        delegate->ParseHexFile();
        QTRY_VERIFY(!delegate->isBusy());
        QCOMPARE(statuses(spy), QStringList({"Firmware opened successfully ..."}));
        QCOMPARE(image("imgFirmwareOK"), QString("ok"));
        QVERIFY(updateEnabled());

        auto* box = control<QLineEdit>("FilenameBox");
        auto* summary = control<QLabel>("textSummary");
        const QString other =
            writeFile("other.hex", test::joinLines({test::dataRecord(0x2800, {7, 7}), test::kEndOfFile}));
        box->selectAll();
        QTest::keyClicks(box, other);
        delegate->ParseHexFile();
        QTRY_VERIFY(!delegate->isBusy());
        // The end-of-file record counts as a record but brings no data: one data record of two
        // bytes plus the end record gives 2 records and 2 bytes, the last at 0x2801.
        QVERIFY(summary->text().startsWith("2 records, 2 data bytes from 0x002800 to 0x002801."));
        QVERIFY(summary->isVisibleTo(delegate->window()));
        QVERIFY(updateEnabled());

        box->selectAll();
        // This file is not created, so reading it has to fail. The path is typed before the
        // diagnostics are copied, because typing adds entries of its own.
        QTest::keyClicks(box, folder.filePath("typed.hex"));
        const auto before = diagnostics();
        delegate->ParseHexFile();
        QTRY_VERIFY(!delegate->isBusy());
        // Cutting off the earlier text leaves exactly what this one reading added, so an extra or
        // repeated message would fail the test too.
        QCOMPARE(diagnostics().substr(before.size()),
                 std::string("-->Loading Hex-File\ncannot open file: No such file or directory\n"));
        // The line agrees with the mark beside it.
        QCOMPARE(status(), QString("Firmware file corrupt ... cannot open file: No such file or directory"));
        QCOMPARE(image("imgFirmwareOK"), QString("nok"));
        QVERIFY(!summary->isVisibleTo(delegate->window()));
        QVERIFY(!updateEnabled());
        update();
        QCOMPARE(sim::device().erases, 0);
    }

    void fullUpdate() {
        sim::attach();
        launch();
        openFile(writeFile("good.hex", test::goodFirmware()));
        QSignalSpy spy(delegate.get(), &AppDelegate::statusChanged);
        // When this returns the work is over and its outcome can be checked at once. Tests that
        // have to look at the window during an update call delegate->UpdateOrvanta() instead.
        update();
        QCOMPARE(statuses(spy), QStringList({"Erasing old Firmware ...",
                                             "Writing new Firmware to Orvanta ...", "Update done ..."}));
        // A finished update uses up the readiness: the device is still shown as present, but a
        // file has to be read again before the next one is offered.
        QVERIFY(!updateEnabled());
        // One pause of three seconds comes before the transfer and one after it.
        // writeFirmwareOnly() expects just the first.
        QCOMPARE(pauses(),
                 (std::vector<std::chrono::milliseconds>{std::chrono::seconds(3), std::chrono::seconds(3)}));
        const auto flash = sim::device().flash;
        // Byte i of the good firmware has the value i, so a block written to the wrong place or in
        // the wrong order shows up as a wrong value. For example, 0x2838 must hold 56.
        for (std::size_t i = 0; i < 200; ++i) QCOMPARE(flash[0x2800 + i], static_cast<std::uint8_t>(i));
        QCOMPARE(image("imgBootloaderPresent"), QString("ok"));

        openFile(writeFile("again.hex", test::goodFirmware()));  // the rule applies again
        QVERIFY(updateEnabled());
    }

    void updateFailures_data() {
        QTest::addColumn<Failure>("failure");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("bootloaderStillPresent");
        QTest::newRow("no reply") << Failure::NoReply << "Update failed ... the bootloader did not answer"
                                  << true;
        QTest::newRow("status 0") << Failure::StatusZero
                                  << "Update failed ... the bootloader is not ready (status 0)" << true;
        QTest::newRow("unplugged") << Failure::Unplugged
                                   << "Bootloader not found ... No bootloader found: connect the Orvanta in "
                                      "bootloader mode"
                                   << false;
        // The board named is gone: the other device is never tried in its place.
        QTest::newRow("another device")
            << Failure::AnotherDevice
            << "Bootloader not found ... The device with the bootloader's USB IDs is "
               "not an Orvanta bootloader"
            << false;
        // The failing address follows from the block size of 56 bytes: blocks begin at 0x2800,
        // 0x2838 and 0x2870, so the third is the one that fails. The image is expected to stay
        // "ok", unlike in the two rows above, where the board is missing before the update begins.
        QTest::newRow("gone while writing") << Failure::GoneWhileWriting
                                            << "Update failed ... the block at 0x2870 could not be sent: No "
                                               "such device: the Orvanta holds an incomplete "
                                               "firmware, run the update again"
                                            << true;
    }
    void updateFailures() {
        QFETCH(Failure, failure);
        QFETCH(QString, expected);
        QFETCH(bool, bootloaderStillPresent);
        sim::attach();
        launch();
        openFile(writeFile("good.hex", test::goodFirmware()));
        QVERIFY(updateEnabled());
        // The limit for GoneWhileWriting is set relative to the writes made so far, so the case
        // does not depend on how many there were before the update.
        const long writes = sim::device().writes;
        // The fault comes only after the file is read and the button is enabled. Injected before
        // launch(), a missing board would already have blocked the update, and its failure texts
        // could not be reached.
        switch (failure) {
            case Failure::NoReply:
                sim::reconfigure(0, [](sim::DeviceConfig& c) { c.answersStatus = false; });
                break;
            case Failure::StatusZero:
                sim::reconfigure(0, [](sim::DeviceConfig& c) { c.statusByte = 0; });
                break;
            case Failure::Unplugged:
                sim::unplug(0);
                break;
            case Failure::AnotherDevice:
                sim::unplug(0);
                sim::attach({.productString = L"Orvanta Sensor"});
                break;
            case Failure::GoneWhileWriting:
                // Four more writes succeed: two that precede the data, then the blocks at 0x2800
                // and 0x2838. The next one, for 0x2870, meets a device that is gone.
                sim::reconfigure(0, [writes](sim::DeviceConfig& c) { c.goneAfterWrites = writes + 4; });
                break;
        }
        QSignalSpy spy(delegate.get(), &AppDelegate::statusChanged);
        update();
        QCOMPARE(status(), expected);
        QVERIFY(!statuses(spy).contains("Update done ..."));
        QCOMPARE(image("imgBootloaderPresent"), bootloaderStillPresent ? QString("ok") : QString("nok"));
        QCOMPARE(image("imgFirmwareOK"), QString("ok"));  // the file stays read
        // The file stays good in each case, so by the enable rule the button depends on the device
        // alone.
        QCOMPARE(updateEnabled(), bootloaderStillPresent);
    }

    // Another updater holds the device: nothing is sent, and the window says why.
    void lockedDevice() {
        sim::attach();
        launch();
        QVERIFY(image("imgBootloaderPresent") == QString("ok"));  // the search is not held up by the lock
        openFile(writeFile("good.hex", test::goodFirmware()));
        // Takes the lock for the same device path the window will use, and keeps it for as long as
        // held.lock exists.
        auto held = DeviceLock::acquire(sim::path(0));
        QVERIFY(held.lock != nullptr);

        update();
        QCOMPARE(status(), QString("Update failed ... the bootloader is busy: another update is running"));
        QVERIFY(sim::device().reports.empty());
        // A busy device is no reason to forget the file or the board: the user can simply try
        // again, as the end of this test does.
        QVERIFY(updateEnabled());
        delegate->ReadStatus();
        waitForWork();
        QCOMPARE(statusBar(), QString("The bootloader is busy: another update is running"));
        delegate->ResetDevice();
        waitForWork();
        QVERIFY(sim::device().reports.empty());

        // Giving up the lock is the only change before the second attempt, so its success shows
        // that nothing but the lock stood in the way.
        held.lock.reset();
        update();
        QCOMPARE(status(), QString("Update done ..."));
    }

    // Write Firmware Only erases: it asks first, then shows itself as an update does.
    void writeFirmwareOnly() {
        sim::attach({.serialNumber = L"SN9"});
        launch();
        delegate->FirmwareDownload();  // no file read: the device is not touched
        QCOMPARE(statusBar(), QString("Write Firmware Only needs a firmware file: open one first."));
        QVERIFY(sim::device().reports.empty());

        const QString good = writeFile("good.hex", test::goodFirmware());
        openFile(good);
        // The answer the test gives to the next question. With "no", the question must still name
        // both the file and the device, and no report may reach the device.
        confirmed = false;
        delegate->FirmwareDownload();
        QVERIFY(lastQuestion.contains(good));
        QVERIFY(lastQuestion.contains(QString::fromStdString(sim::path(0))));
        QCOMPARE(statusBar(), QString("Nothing was erased or written."));
        QVERIFY(sim::device().reports.empty());

        confirmed = true;
        // Created after the refused attempt, so the list covers only the confirmed run.
        QSignalSpy spy(delegate.get(), &AppDelegate::statusChanged);
        delegate->FirmwareDownload();
        waitForWork();
        QCOMPARE(statuses(spy), QStringList({"Erasing old Firmware ...",
                                             "Writing new Firmware to Orvanta ...", "Update done ..."}));
        QCOMPARE(
            pauses(),
            (std::vector<std::chrono::milliseconds>{std::chrono::seconds(3)}));  // none after the transfer
        QCOMPARE(sim::device().erases, 1);
        QCOMPARE(sim::device().flash[0x2800 + 199], static_cast<std::uint8_t>(199));

        // Gone after the first block: the failure is shown, not "Firmware opened successfully ...".
        delegate->searchOrvantaUSB();
        const long writes = sim::device().writes;
        // Three more writes succeed: the two before the data and the block at 0x2800. The second
        // block, at 0x2800 + 56 = 0x2838, is the one named in the message.
        sim::reconfigure(0, [writes](sim::DeviceConfig& c) { c.goneAfterWrites = writes + 3; });
        delegate->FirmwareDownload();
        waitForWork();
        QVERIFY(
            status().startsWith("Update failed ... the block at 0x2838 could not be sent: No such device"));
        QVERIFY(control<QAction>("actionShowDetails")->isChecked());
        // A QProgressBar whose minimum and maximum are both 0 shows the endless busy animation; a
        // maximum of 1 means that it has ended.
        QCOMPARE(control<QProgressBar>("barProgressIndicator")->maximum(), 1);  // stopped
    }

    void readStatusAndResetSayTheirOutcome() {
        // Started without a device on purpose: both actions must answer with a reason instead of
        // doing nothing.
        launch();
        delegate->ReadStatus();
        QCOMPARE(statusBar(), QString("No bootloader to ask for its status: none was found."));
        delegate->ResetDevice();
        QCOMPARE(statusBar(), QString("No bootloader to reset: none was found."));

        sim::attach({.statusByte = 0x38});
        delegate->searchOrvantaUSB();
        delegate->ReadStatus();
        waitForWork();
        // The status is the second byte of the reply, after the leading 02. The 38 set above reads
        // as ready, the 0 set below as not ready.
        QCOMPARE(statusBar(), QString("Status reply: 02 38 00 00 00 00 00 00 (ready)"));
        QVERIFY(diagnostics().find("Sending status request...02 38 00 00 00 00 00 00...replyed\r\n") !=
                std::string::npos);
        QVERIFY(!control<QLabel>("textStatus")->isVisible());  // the status line is the update's

        sim::reconfigure(0, [](sim::DeviceConfig& c) { c.statusByte = 0; });
        delegate->ReadStatus();
        waitForWork();
        QCOMPARE(statusBar(), QString("Status reply: 02 00 00 00 00 00 00 00 (not ready)"));
        sim::reconfigure(0, [](sim::DeviceConfig& c) { c.answersStatus = false; });
        delegate->ReadStatus();
        waitForWork();
        QCOMPARE(statusBar(), QString("The status request failed: the bootloader did not answer"));

        delegate->ResetDevice();
        waitForWork();
        QCOMPARE(statusBar(), QString("Reset sent"));
        QCOMPARE(sim::device().resets, 1);
        const long writes = sim::device().writes;
        // Only the next write fails, and that is the reset command itself; the device stays
        // attached, so this is a failed transfer and not a missing board.
        sim::reconfigure(0, [writes](sim::DeviceConfig& c) { c.failsWriteNumber = writes + 1; });
        delegate->ResetDevice();
        waitForWork();
        QCOMPARE(statusBar(), QString("The reset command could not be sent: Broken pipe"));
    }

    // The connection window does not exist: the menu says so rather than offer it.
    void connectionWindowIsNotOffered() {
        launch();
        auto* action = control<QAction>("actionSwitch2ConnectWindow");
        // Checked again after a file is opened, since that refreshes the state of other actions
        // and must leave this one disabled.
        QVERIFY(!action->isEnabled());
        QVERIFY(action->toolTip().startsWith("Not available"));
        openFile(writeFile("good.hex", test::goodFirmware()));  // no refresh enables it
        QVERIFY(!action->isEnabled());
    }

    void summaryOfTheFile() {
        launch();
        auto* summary = control<QLabel>("textSummary");
        const QString good = writeFile("good.hex", test::goodFirmware());
        openFile(good);
        QVERIFY(summary->isVisibleTo(delegate->window()));
        // The good firmware is ten data records of 20 bytes plus the end record. Its 200 bytes end
        // at 0x2800 + 199 = 0x28C7 and fill three blocks of 56 bytes and part of a fourth, 168 +
        // 32. The six seconds match the two pauses checked in fullUpdate().
        QCOMPARE(summary->text(), QString("11 records, 200 data bytes from 0x002800 to 0x0028C7. An update "
                                          "sends 4 blocks and takes about 0:06."));
        // The file's SHA-256, to compare with the download page's.
        const QString sha256 = QCryptographicHash::hash(QByteArray::fromStdString(test::goodFirmware()),
                                                        QCryptographicHash::Sha256)
                                   .toHex();
        auto* hash = control<QLabel>("textSha256");
        // The expected hash is taken over the text of the file as written, not over the decoded
        // data, because that is what a hash published for a download refers to.
        QVERIFY(hash->isVisibleTo(delegate->window()));
        QCOMPARE(hash->text(), "SHA-256 of the file: " + sha256);
        QVERIFY(diagnostics().find("SHA-256 of " + good.toStdString() + ": " + sha256.toStdString() + "\n") !=
                std::string::npos);

        openFile(writeFile(
            "cut.hex", test::joinLines({test::dataRecord(0x2800, {1, 2}), test::dataRecord(0x2801, {3})})));
        // Bytes are counted as the records bring them, 2 + 1 = 3, although the second record lands
        // on 0x2801 again and only two addresses are covered. The file is still accepted: overlaps
        // and a missing end record are warnings.
        QCOMPARE(summary->text(), QString("2 records, 3 data bytes from 0x002800 to 0x002801. An update "
                                          "sends 1 block and takes about 0:06.\n"
                                          "Warning: line 2 overwrites 1 byte at 0x2801 written by line 1.\n"
                                          "Warning: no end-of-file record: the file may be cut short."));

        openFile(writeFile("corrupt.hex", ":0228100005060B\n"));
        QVERIFY(!summary->isVisibleTo(delegate->window()));
    }

    // Forty overlapping records and a line after the end: three warnings and a count, once.
    void manyWarnings() {
        launch();
        // Shrunk to its smallest size, so a text that demanded more room would have to widen the
        // window; the width is compared at the end.
        delegate->window()->resize(delegate->window()->minimumSizeHint());
        QCoreApplication::processEvents();
        const QSize size = delegate->window()->size();
        std::vector<std::string> lines;
        for (int i = 0; i < 41; ++i)
            lines.push_back(test::dataRecord(0x2800, {static_cast<std::uint8_t>(i)}));
        lines.push_back(test::kEndOfFile);
        lines.push_back(test::dataRecord(0x3000, {1}));
        openFile(writeFile("many.hex", test::joinLines(lines)));
        const QStringList summary = control<QLabel>("textSummary")->text().split('\n');
        // One line of figures, three warnings and the count. The count refers to collected
        // warnings, not to records: 40 records overlap, yet only four more entries are announced.
        QCOMPARE(summary.size(), 5);
        QCOMPARE(summary[1], QString("Warning: line 2 overwrites 1 byte at 0x2800 written by line 1."));
        QCOMPARE(summary[4], QString("4 more warnings are in the details."));
        QCOMPARE(status(), QString("Firmware opened successfully ..."));
        QVERIFY(diagnostics().find("warning: 1 line after the end-of-file record was not read\n") !=
                std::string::npos);
        QCOMPARE(delegate->window()->size().width(), size.width());
    }

    void noAccessIsSaidInTheStatusBar() {
        sim::attach({.refusesOpen = true});
        launch();
        QCOMPARE(
            statusBar(),
            QString(
                "The bootloader cannot be opened: no access rights. See \"Access rights\" in the README."));
        // The same reason is attached to the mark's label, so a screen reader gets it there and
        // not only in the status bar.
        QCOMPARE(control<QLabel>("labelBootloaderPresent")->accessibleDescription(), statusBar());
    }

    // Every menu shortcut reaches its action wherever the focus is: the path field takes none.
    void shortcutsWorkWhereverTheFocusIs() {
        sim::attach();
        launch();
        delegate->window()->activateWindow();
        // Keyboard focus and shortcuts work only in an active window, and activation arrives
        // asynchronously, so the test waits for it before setting the focus.
        QVERIFY(QTest::qWaitForWindowActive(delegate->window()));
        auto* box = control<QLineEdit>("FilenameBox");
        box->setFocus();
        for (QAction* action : delegate->window()->findChildren<QAction*>()) {
            if (action->shortcut().isEmpty()) continue;
            const QKeyCombination key = action->shortcut()[0];
            // Qt offers a shortcut key to the focused widget first, as a ShortcutOverride event.
            // If the widget accepts it, the key goes to the widget and the action is not
            // triggered. Line edits do this for editing keys, so a menu shortcut that collides
            // with one fails here.
            QKeyEvent probe(QEvent::ShortcutOverride, key.key(), key.keyboardModifiers());
            QCoreApplication::sendEvent(box, &probe);
            QVERIFY2(!probe.isAccepted(),
                     qPrintable(action->objectName() + " " + action->shortcut().toString()));
        }
        const QString good = writeFile("good.hex", test::goodFirmware());
        openFile(good);
        QCOMPARE(QApplication::focusWidget(), box);
        QTest::keyClick(box, Qt::Key_U, Qt::ControlModifier | Qt::ShiftModifier);
        waitForWork();
        QCOMPARE(status(), QString("Update done ..."));
        // The key combination must reach the action without leaving a character in the field.
        QCOMPARE(box->text(), good);
    }

    // Enter in the path field opens the typed file, as the dialog would.
    void enterOpensTheTypedPath() {
        sim::attach();
        launch();
        const QString good = writeFile("typed.hex", test::goodFirmware());
        auto* box = control<QLineEdit>("FilenameBox");
        QSignalSpy spy(delegate.get(), &AppDelegate::statusChanged);
        QTest::keyClicks(box, good);
        QCOMPARE(statusBar(), "Press Enter to read " + good);
        QTest::keyClick(box, Qt::Key_Return);
        QTRY_VERIFY(!delegate->isBusy());
        QCOMPARE(statuses(spy),
                 QStringList({"Reading firmware file ...", "Firmware opened successfully ..."}));
        QCOMPARE(image("imgFirmwareOK"), QString("ok"));
        QCOMPARE(statusBar(), QString());
        QVERIFY(updateEnabled());
    }

    // While work runs the path cannot change; a long reason wraps without widening the window.
    void theWindowDuringAndAfterWork() {
        // Two writes precede the data, so four allow two blocks of the good firmware and make the
        // third fail. That yields a long reason to display.
        sim::attach({.goneAfterWrites = 4});
        launch();
        delegate->window()->resize(delegate->window()->minimumSizeHint());
        QCoreApplication::processEvents();
        const int width = delegate->window()->width();
        const QString good = writeFile("good.hex", test::goodFirmware());
        openFile(good);
        auto* box = control<QLineEdit>("FilenameBox");
        // Closed before the update starts, so the work is sure to stop there and the busy window
        // can be inspected without depending on timing.
        gate.close();
        delegate->UpdateOrvanta();
        QTRY_VERIFY(gate.somebodyWaits());
        QVERIFY(box->isReadOnly());
        QTest::keyClicks(box, "x");
        QCOMPARE(box->text(), good);
        // Has to come before waitForWork(): the work is held at the gate and could not finish
        // otherwise.
        gate.open();
        waitForWork();
        QVERIFY(!box->isReadOnly());
        QVERIFY(status().startsWith("Update failed ... "));
        QVERIFY(control<QLabel>("textStatus")->wordWrap());
        QCoreApplication::processEvents();
        QCOMPARE(delegate->window()->width(), width);
        // A failed update opens the details.
        QVERIFY(control<QAction>("actionShowDetails")->isChecked());
        QVERIFY(control<QPlainTextEdit>("detailsView")->isVisibleTo(delegate->window()));
    }

    // SIGTERM and SIGINT ask to close: refused, with the note, while an update runs.
    void stopSignalsDuringAnUpdate() {
        sim::attach();
        launch();
        // Must exist before the signals are raised, because the default action of SIGTERM and
        // SIGINT would end the test program.
        StopSignalWatcher watcher;
        int closeRequests = 0;
        connect(&watcher, &StopSignalWatcher::stopRequested, delegate.get(), [&] {
            ++closeRequests;
            delegate->CloseApplication();
        });
        openFile(writeFile("good.hex", test::goodFirmware()));
        gate.close();
        delegate->UpdateOrvanta();
        QTRY_VERIFY(gate.somebodyWaits());
        for (const int signal : {SIGTERM, SIGINT}) {
            // Removes the note of the previous signal; otherwise the wait after SIGINT would be
            // satisfied by the text left from SIGTERM.
            clearNote();
            ::raise(signal);
            QTRY_VERIFY(statusBar().contains("The update must finish first"));
        }
        QCOMPARE(closeRequests, 2);
        ::raise(SIGHUP);  // ignored: a closed terminal leaves the window alone
        gate.open();
        waitForWork();
        QCOMPARE(status(), QString("Update done ..."));
        // Counted again after the work is done, so a request caused late by SIGHUP would be
        // noticed as well.
        QCOMPARE(closeRequests, 2);
    }

    // orvanta-updater FILE opens FILE at start, as the open action would.
    void fileGivenOnTheCommandLine() {
        const QString good = writeFile("given.hex", test::goodFirmware());
        QProcess updater;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The program runs as a separate process, so it needs its own settings: no display is
        // required, and its configuration goes to the test's folder and not to the user's.
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("XDG_CONFIG_HOME", folder.filePath("config"));
        updater.setProcessEnvironment(environment);
        updater.start(ORVANTA_UPDATER, {good});
        QVERIFY(updater.waitForStarted());
        QByteArray output;
        // The expression is evaluated again on each try, so output that arrives in pieces is
        // gathered until the text is complete. Address 0x28B4 is 0x2800 + 9 * 20, the tenth and
        // last data record, so by then the reading has reached the end of the data.
        QTRY_VERIFY_WITH_TIMEOUT(
            (output += updater.readAllStandardOutput()).contains("Data length 14 at address 0028B4:"), 10000);
        ::kill(static_cast<pid_t>(updater.processId()), SIGTERM);  // idle: closes
        QVERIFY(updater.waitForFinished(10000));
        QCOMPARE(updater.exitCode(), 0);
    }

    // The README's picture (scripts/take-screenshot): the example firmware, halfway through an update.
    void readmeScreenshot() {
        // The variable both switches the test on and gives the path the picture is saved to.
        if (!qEnvironmentVariableIsSet("ORVANTA_SCREENSHOT")) QSKIP("only for scripts/take-screenshot");
        sim::attach();
        launch();
        openFile(QStringLiteral(ORVANTA_EXAMPLES "/orvanta-demo.hex"));
        transferGate.close();
        // The hook runs inside the device write, so passing the closed gate there stops the
        // transfer at that point while the window stays responsive. Twelve writes are the two
        // before the data plus ten blocks.
        sim::onWrite([this](long writes) {
            if (writes == 12) transferGate.pass();  // ten of the nineteen blocks
        });
        delegate->UpdateOrvanta();
        QTRY_VERIFY_WITH_TIMEOUT(transferGate.somebodyWaits(), 10000);
        // Gives the window time to handle and paint the latest progress before it is grabbed.
        QTest::qWait(100);
        delegate->window()->grab().save(qEnvironmentVariable("ORVANTA_SCREENSHOT"));
        transferGate.open();
        waitForWork();
    }

    // Without a browser the address is given as text that can be copied.
    void downloadPageWithoutABrowser() {
        launch();
        delegate->ClickDownloadLink();  // the offscreen platform opens no browser
        QVERIFY(statusBar().startsWith("No web browser could be opened. The download page is at https://"));
        // Selecting with the mouse alone would shut out keyboard users, so that flag is checked
        // explicitly.
        QVERIFY(control<QLabel>("textNote")->textInteractionFlags() & Qt::TextSelectableByKeyboard);
    }

    // The details pane is never cut off under the status bar, however far the texts wrap.
    void theDetailsAreNeverCutOff() {
        sim::attach({.goneAfterWrites = 3});  // gone in the pause after its one block
        launch();
        auto* window = delegate->window();
        window->resize(window->minimumSizeHint());
        QCoreApplication::processEvents();
        std::vector<std::string> lines;
        for (int i = 0; i < 41; ++i)
            lines.push_back(test::dataRecord(0x2800, {static_cast<std::uint8_t>(i)}));
        // The long name, the overlapping records and the missing end record all lengthen the texts
        // above the pane, and the window is at its smallest, so the pane is under the most
        // pressure here.
        openFile(writeFile("a-file-with-a-rather-long-name-to-make-its-lines-wrap-further.hex",
                           test::joinLines(lines)));
        update();  // fails, with a long reason, and opens the details
        QCoreApplication::processEvents();
        auto* details = control<QPlainTextEdit>("detailsView");
        QVERIFY(details->isVisible());
        // Both positions are converted to window coordinates, because the pane and the status bar
        // may have different parents and their own positions could not be compared.
        const QRect pane(details->mapTo(window, QPoint(0, 0)), details->size());
        const int statusTop = window->statusBar()->mapTo(window, QPoint(0, 0)).y();
        // QRect::bottom() is the last row inside the rectangle, top + height - 1, so the strict
        // comparison also rules out a single shared row of pixels.
        QVERIFY2(
            pane.bottom() < statusTop,
            qPrintable(
                QString("pane ends at %1, the status bar begins at %2").arg(pane.bottom()).arg(statusTop)));
        QVERIFY(details->height() >= details->minimumHeight());
        // Nor is any line of the texts that wrap.
        for (const char* name : {"textStatus", "textSummary"}) {
            auto* line = control<QLabel>(name);
            // For a wrapping label, heightForWidth() gives the height its text needs at the
            // present width; a smaller height would cut off its last lines.
            QVERIFY2(line->height() >= line->heightForWidth(line->width()), name);
        }
    }

    void downloadLink() {
        // Sends https addresses to openUrl() instead of a browser, for the whole process and not
        // just for this window.
        QDesktopServices::setUrlHandler("https", this, "openUrl");
        launch();
        delegate->ClickDownloadLink();
        // Undone before the checks, since a failing QCOMPARE returns at once and would leave the
        // handler in place for whatever runs next.
        QDesktopServices::unsetUrlHandler("https");
        QCOMPARE(openedUrls.size(), 1);
        QCOMPARE(openedUrls.front().scheme(), QString("https"));
        QVERIFY(openedUrls.front().path().endsWith("/vivu_d_software.php"));
    }
};

#include "AppDelegateTest.moc"
ORVANTA_WINDOW_TEST(AppDelegateTest)
