// The window in German: its own texts, the sentences of the lower layers, and Qt's dialogs.
#include <QDialogButtonBox>
#include <QLocale>
#include <QMessageBox>
#include <QTimer>
#include <QTranslator>

#include "Translations.h"
#include "tests/app/WindowFixture.h"

using namespace orvanta;

class TranslationTest : public QObject, public test::WindowFixture {
    Q_OBJECT

private slots:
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
        QVERIFY(control<QLabel>("textSummary")
                    ->text()
                    .startsWith("11 Datensätze, 200 Datenbytes von 0x002800 bis 0x0028C7."));

        openFile(
            writeFile("corrupt.hex", test::joinLines({test::dataRecord(0x2800, {1}), ":0228100005060B"})));
        QCOMPARE(status(), QString("Firmware-Datei fehlerhaft ..."));
        QCOMPARE(control<QLabel>("labelFirmwareOK")->accessibleDescription(),
                 QString("Zeile 2: Prüfsumme falsch"));
        // The diagnostic lines, which scripts read, stay as they are.
        QVERIFY(diagnostics().find("line 2: checksum mismatch\n") != std::string::npos);

        sim::reconfigure(0, [](sim::DeviceConfig& c) { c.answersStatus = false; });
        openFile(writeFile("good.hex", test::goodFirmware()));
        update();
        QCOMPARE(status(), QString("Aktualisierung fehlgeschlagen ... der Bootloader hat nicht geantwortet"));
    }

    void germanMnemonicsAreUnique() {
        launch();
        QCOMPARE(control<QLabel>("labelFirmwareFile")->text(), QString("Firmware-Da&tei:"));
        QCOMPARE(mnemonicClashes(), QStringList());
    }

    void qtsOwnDialogsSpeakGerman() {
        sim::attach();
        realDialogs = true;
        launch();
        openFile(writeFile("good.hex", test::goodFirmware()));
        QStringList buttons;
        QTimer::singleShot(0, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box != nullptr);
            for (QAbstractButton* button : box->buttons()) buttons << button->text().remove('&');
            box->button(QMessageBox::Cancel)->click();
        });
        delegate->FirmwareDownload();
        buttons.sort();
        QCOMPARE(buttons, QStringList({"Abbrechen", "Löschen und schreiben"}));
        QCOMPARE(statusBar(), QString("Es wurde nichts gelöscht oder geschrieben."));
        QVERIFY(sim::device().reports.empty());
    }
};

#include "TranslationTest.moc"
ORVANTA_WINDOW_TEST(TranslationTest)
