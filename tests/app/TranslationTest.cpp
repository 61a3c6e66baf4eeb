// The window in German: its own texts, the sentences of the lower layers, and Qt's dialogs.
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLocale>
#include <QMessageBox>
#include <QTimer>
#include <QTranslator>

#include "Translations.h"
#include "tests/app/WindowFixture.h"

using namespace orvanta;

// Drives the real window over the simulated bootloader with German texts installed and compares
// what it shows, mostly as whole sentences, so a reworded translation fails here. The translators
// go in once, before any window exists, and each test then launches a window of its own. Texts are
// read from the status line, the note, the chooser, the accessible names and a real dialog, while
// the diagnostic output is checked to stay English.
class TranslationTest : public QObject, public test::WindowFixture {
    Q_OBJECT

private slots:
    // Qt Test runs this once, ahead of the first init(). The locale is passed in explicitly, so
    // the results do not depend on the language of the machine.
    void initTestCase() {
        QVERIFY(installTranslations(*QCoreApplication::instance(), QLocale(QLocale::German)));
    }
    void init() { reset(); }
    void cleanup() { tearDown(); }

    void theWindowSpeaksGerman() {
        sim::attach();
        launch();
        QCOMPARE(control<QPushButton>("btnUpdateFirmware")->text(), QString("Orvanta a&ktualisieren"));
        openFile(writeFile("good.hex", test::goodFirmware()));
        QCOMPARE(status(), QString("Firmware erfolgreich geöffnet ..."));
        // goodFirmware() writes ten data records of 20 bytes plus the end-of-file record, hence 11
        // records. The last of the 200 bytes lies at 0x2800 + 199 = 0x28C7.
        QVERIFY(control<QLabel>("textSummary")
                    ->text()
                    .startsWith("11 Datensätze, 200 Datenbytes von 0x002800 bis 0x0028C7."));

        openFile(
            writeFile("corrupt.hex", test::joinLines({test::dataRecord(0x2800, {1}), ":0228100005060B"})));
        QCOMPARE(status(), QString("Firmware-Datei fehlerhaft ... Zeile 2: Prüfsumme falsch"));
        QCOMPARE(control<QLabel>("labelFirmwareOK")->accessibleDescription(),
                 QString("Zeile 2: Prüfsumme falsch"));
        // The marks and the square are named by their meaning, in German too.
        QCOMPARE(control<QLabel>("imgFirmwareOK")->accessibleName(),
                 QString("Firmware-Datei gültig: nein, Zeile 2: Prüfsumme falsch"));
        QCOMPARE(control<QLabel>("imgBootloaderPresent")->accessibleName(),
                 QString("Bootloader vorhanden: ja"));
        QCOMPARE(control<QLabel>("FilenamePic")->accessibleName(),
                 QString("Der Pfad nennt eine vorhandene Datei"));
        // The diagnostic lines, which scripts read, stay as they are.
        QVERIFY(diagnostics().find("line 2: checksum mismatch\n") != std::string::npos);

        sim::reconfigure(0, [](sim::DeviceConfig& c) { c.answersStatus = false; });
        // The corrupt file was the last one opened, so a good one is needed before the update can
        // get as far as the silent bootloader.
        openFile(writeFile("good.hex", test::goodFirmware()));
        update();
        QCOMPARE(status(), QString("Aktualisierung fehlgeschlagen ... der Bootloader hat nicht geantwortet"));
    }

    // The chooser's texts are translated too: the board, and the state of one that is not ready.
    void theChooserSpeaksGerman() {
        sim::attach({.serialNumber = L"SN1"});
        // Without a serial number the chooser falls back to a phrase of its own, and the refused
        // opening appends the reason, so this one entry covers both translations.
        sim::attach({.refusesOpen = true});
        launch();
        auto* chooser = control<QComboBox>("deviceChooser");
        QCOMPARE(control<QLabel>("labelBoard")->text(), QString("&Bootloader:"));
        QCOMPARE(chooser->itemText(0), QString::fromStdString("Seriennummer SN1, unter " + sim::path(0)));
        QCOMPARE(chooser->itemText(1), QString::fromStdString("Keine Seriennummer, unter " + sim::path(1) +
                                                              ": keine Zugriffsrechte"));
    }

    // "Press Enter to read FILE" is cleared by what it says no longer holding, not by its words: in
    // German the file name stands in the middle.
    void thePressEnterNoteGoesInGermanToo() {
        sim::attach();
        launch();
        const QString good = writeFile("good.hex", test::goodFirmware());
        // Typing the path without Return leaves the file unread, which is the state the note
        // describes.
        QTest::keyClicks(control<QLineEdit>("FilenameBox"), good);
        QCOMPARE(statusBar(), "Eingabetaste drücken, um " + good + " zu lesen");
        QTest::keyClick(control<QLineEdit>("FilenameBox"), Qt::Key_Return);
        waitForWork();
        QCOMPARE(statusBar(), QString());
        // An update after the reading must not bring the note back either.
        update();
        QCOMPARE(statusBar(), QString());
    }

    void germanMnemonicsAreUnique() {
        launch();
        QCOMPARE(control<QLabel>("labelFirmwareFile")->text(), QString("Firmware-Da&tei:"));
        // Translating moves the mnemonics to other letters, so a set without clashes in English
        // proves nothing about the German one.
        QCOMPARE(mnemonicClashes(), QStringList());
    }

    void qtsOwnDialogsSpeakGerman() {
        sim::attach();
        // Has to precede launch(), which installs the scripted confirmation only while this is
        // false.
        realDialogs = true;
        launch();
        openFile(writeFile("good.hex", test::goodFirmware()));
        QStringList buttons;
        // Queued before the download is asked for, because the modal dialog holds up that call
        // until it is answered. The timer fires in the dialog's own event loop, notes the button
        // texts and cancels.
        QTimer::singleShot(0, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box != nullptr);
            for (QAbstractButton* button : box->buttons()) buttons << button->text().remove('&');
            box->button(QMessageBox::Cancel)->click();
        });
        delegate->FirmwareDownload();
        // Sorted so that the comparison does not hang on the order in which the box lists its
        // buttons.
        buttons.sort();
        QCOMPARE(buttons, QStringList({"Abbrechen", "Löschen und schreiben"}));
        QCOMPARE(statusBar(), QString("Es wurde nichts gelöscht oder geschrieben."));
        QVERIFY(sim::device().reports.empty());
    }
};

#include "TranslationTest.moc"
ORVANTA_WINDOW_TEST(TranslationTest)
