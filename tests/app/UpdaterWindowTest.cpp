// The main window's own events: closing while an update runs, and files dropped on it.
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include "tests/app/WindowFixture.h"

using namespace orvanta;

// Sends close, drag and drop events straight to the real window and checks which ones it takes. To
// test the refusals, the gate is closed before the update starts, so the update stops in its first
// pause and stays busy until the gate opens again. The gate must be open before waitForWork(), or
// that wait would time out.
class UpdaterWindowTest : public QObject, public test::WindowFixture {
    Q_OBJECT

    // Drags `path` over the window and drops it there; whether the drag was taken.
    bool drop(const QString& path) {
        // Both events only point to this data, so it has to outlive them. sendEvent() delivers at
        // once, which makes a local sufficient.
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(path)});
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(delegate->window(), &enter);
        // Delivered even when the drag was refused, so the drop handler is tested by itself; the
        // result reports the drag alone.
        QDropEvent dropped(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(delegate->window(), &dropped);
        return enter.isAccepted();
    }

private slots:
    void init() { reset(); }
    void cleanup() { tearDown(); }

    void quittingRefusedDuringAnUpdate() {
        sim::attach();
        launch();
        openFile(writeFile("good.hex", test::goodFirmware()));
        gate.close();
        delegate->UpdateOrvanta();
        QTRY_VERIFY(gate.somebodyWaits());  // held in the pause after the erase
        QVERIFY(!control<QPushButton>("btnOpenHexFile")->isEnabled());
        QVERIFY(
            control<QAction>("actionCloseApplication")->isEnabled());  // Quit explains rather than greys out

        control<QAction>("actionCloseApplication")->trigger();
        QVERIFY(statusBar().contains("The update must finish first"));
        // Both refusals use the same sentence. With the note emptied, finding it again shows that
        // close() wrote it too.
        clearNote();
        QVERIFY(!delegate->window()->close());
        QVERIFY(delegate->window()->isVisible());
        QVERIFY(statusBar().contains("The update must finish first"));
        QVERIFY(!drop(writeFile("other.hex", test::goodFirmware())));  // nor a drop

        gate.open();
        waitForWork();
        QCOMPARE(status(), QString("Update done ..."));
        QVERIFY(control<QAction>("actionCloseApplication")->isEnabled());
    }

    void droppedFileOpens() {
        launch();
        const QString good = writeFile("dropped.hex", test::goodFirmware());
        QVERIFY(drop(good));
        // The reading may still be running when the drop returns, so the results are compared only
        // once the window is idle.
        QTRY_VERIFY(!delegate->isBusy());
        QCOMPARE(status(), QString("Firmware opened successfully ..."));
        QCOMPARE(control<QLineEdit>("FilenameBox")->text(), good);
    }

    void droppedFilesMustBeHexFiles() {
        launch();
        // The content is good firmware each time, so only the name can be the reason for the
        // refusal: another ending, .hex in the middle, and no dot at all.
        for (const char* name : {"firmware.bin", "firmware.hex.txt", "hex"}) {
            drop(writeFile(name, test::goodFirmware()));
            QVERIFY(!delegate->isBusy());
            QCOMPARE(control<QLineEdit>("FilenameBox")->text(), QString());
            QVERIFY2(statusBar().startsWith("Not an Intel HEX file"), name);
        }
        // The ending counts in capitals too.
        const QString upper = writeFile("FIRMWARE.HEX", test::goodFirmware());
        drop(upper);
        QTRY_VERIFY(!delegate->isBusy());
        QCOMPARE(control<QLineEdit>("FilenameBox")->text(), upper);
    }
};

#include "UpdaterWindowTest.moc"
ORVANTA_WINDOW_TEST(UpdaterWindowTest)
