<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>AppDialogs</name>
    <message>
        <source>Open Firmware File</source>
        <translation>Firmware-Datei öffnen</translation>
    </message>
    <message>
        <source>Intel HEX firmware (*.hex *.HEX)</source>
        <translation>Intel-HEX-Firmware (*.hex *.HEX)</translation>
    </message>
    <message>
        <source>Save Details</source>
        <translation>Details speichern</translation>
    </message>
    <message>
        <source>Text files (*.txt)</source>
        <translation>Textdateien (*.txt)</translation>
    </message>
    <message>
        <source>Orvanta Updater</source>
        <translation>Orvanta Updater</translation>
    </message>
</context>
<context>
    <name>FirmwareSummary</name>
    <message numerus="yes">
        <source>%n records</source>
        <comment>%n record</comment>
        <translation>
            <numerusform>%n Datensatz</numerusform>
            <numerusform>%n Datensätze</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n data bytes</source>
        <comment>%n data byte</comment>
        <translation>
            <numerusform>%n Datenbyte</numerusform>
            <numerusform>%n Datenbytes</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>An update sends %n blocks and takes about %1.</source>
        <comment>An update sends %n block and takes about %1.</comment>
        <translation>
            <numerusform>Eine Aktualisierung sendet %n Block und dauert etwa %1.</numerusform>
            <numerusform>Eine Aktualisierung sendet %n Blöcke und dauert etwa %1.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n more warnings are in the details.</source>
        <comment>%n more warning is in the details.</comment>
        <translation>
            <numerusform>%n weitere Warnung steht in den Details.</numerusform>
            <numerusform>%n weitere Warnungen stehen in den Details.</numerusform>
        </translation>
    </message>
    <message>
        <source>%1, %2 from %3 to %4.</source>
        <translation>%1, %2 von %3 bis %4.</translation>
    </message>
    <message>
        <source>Warning: %1.</source>
        <translation>Warnung: %1.</translation>
    </message>
</context>
<context>
    <name>PathIndicator</name>
    <message>
        <source>No path yet</source>
        <translation>Noch kein Pfad</translation>
    </message>
    <message>
        <source>Path names an existing file</source>
        <translation>Der Pfad nennt eine vorhandene Datei</translation>
    </message>
    <message>
        <source>Path names no existing file</source>
        <translation>Der Pfad nennt keine vorhandene Datei</translation>
    </message>
</context>
<context>
    <name>UpdateProgressView</name>
    <message>
        <source>%1 elapsed, about %2 left</source>
        <translation>%1 vergangen, noch etwa %2</translation>
    </message>
    <message>
        <source>Done in %1</source>
        <translation>Fertig in %1</translation>
    </message>
</context>
<context>
    <name>UpdaterWindow</name>
    <message>
        <source>Orvanta Updater</source>
        <translation>Orvanta Updater</translation>
    </message>
    <message>
        <source>Firmware fi&amp;le:</source>
        <translation>Firmware-Da&amp;tei:</translation>
    </message>
    <message>
        <source>Path of the Intel HEX firmware file; the square beside it turns green when the file exists</source>
        <translation>Pfad der Intel-HEX-Firmware-Datei; das Quadrat daneben wird grün, wenn die Datei existiert</translation>
    </message>
    <message>
        <source>Choose or drop an Intel HEX file</source>
        <translation>Intel-HEX-Datei wählen oder hierher ziehen</translation>
    </message>
    <message>
        <source>&amp;Open…</source>
        <translation>Ö&amp;ffnen …</translation>
    </message>
    <message>
        <source>Choose a firmware file (Ctrl+O)</source>
        <translation>Eine Firmware-Datei wählen (Strg+O)</translation>
    </message>
    <message>
        <source>What the file holds</source>
        <translation>Was die Datei enthält</translation>
    </message>
    <message>
        <source>Bootloader present</source>
        <translation>Bootloader vorhanden</translation>
    </message>
    <message>
        <source>Firmware file valid</source>
        <translation>Firmware-Datei gültig</translation>
    </message>
    <message>
        <source>&amp;Update Orvanta</source>
        <translation>Orvanta a&amp;ktualisieren</translation>
    </message>
    <message>
        <source>Erase the Orvanta and write the firmware file to it (Ctrl+Shift+U)</source>
        <translation>Die Firmware des Orvanta löschen und die Firmware-Datei darauf schreiben (Strg+Umschalt+U)</translation>
    </message>
    <message>
        <source>Blocks written</source>
        <translation>Geschriebene Blöcke</translation>
    </message>
    <message>
        <source>Time of the update</source>
        <translation>Dauer der Aktualisierung</translation>
    </message>
    <message>
        <source>Details</source>
        <translation>Details</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>&amp;Device</source>
        <translation>&amp;Gerät</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>&amp;Ansicht</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>Show &amp;Details</source>
        <translation>&amp;Details anzeigen</translation>
    </message>
    <message>
        <source>Show the diagnostic lines: every record read, every command and reply</source>
        <translation>Die Diagnosezeilen zeigen: jeden gelesenen Datensatz, jeden Befehl und jede Antwort</translation>
    </message>
    <message>
        <source>F9</source>
        <translation>F9</translation>
    </message>
    <message>
        <source>&amp;Save Details…</source>
        <translation>Details &amp;speichern …</translation>
    </message>
    <message>
        <source>Save the diagnostic lines to a file</source>
        <translation>Die Diagnosezeilen in einer Datei speichern</translation>
    </message>
    <message>
        <source>Ctrl+Shift+S</source>
        <translation>Ctrl+Shift+S</translation>
    </message>
    <message>
        <source>&amp;Open Firmware File…</source>
        <translation>Firmware-Datei ö&amp;ffnen …</translation>
    </message>
    <message>
        <source>Choose an Intel HEX firmware file and read it</source>
        <translation>Eine Intel-HEX-Firmware-Datei wählen und lesen</translation>
    </message>
    <message>
        <source>Ctrl+O</source>
        <translation>Ctrl+O</translation>
    </message>
    <message>
        <source>&amp;Read Path Again</source>
        <translation>Pfad erneut &amp;lesen</translation>
    </message>
    <message>
        <source>Read the file named in the path field again, writing only the diagnostic lines</source>
        <translation>Die im Pfadfeld genannte Datei erneut lesen; nur die Diagnosezeilen werden geschrieben</translation>
    </message>
    <message>
        <source>Ctrl+R</source>
        <translation>Ctrl+R</translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>Quit Orvanta Updater</source>
        <translation>Orvanta Updater beenden</translation>
    </message>
    <message>
        <source>Ctrl+Q</source>
        <translation>Ctrl+Q</translation>
    </message>
    <message>
        <source>Erase the Orvanta and write the firmware file to it</source>
        <translation>Die Firmware des Orvanta löschen und die Firmware-Datei darauf schreiben</translation>
    </message>
    <message>
        <source>Ctrl+Shift+U</source>
        <translation>Ctrl+Shift+U</translation>
    </message>
    <message>
        <source>&amp;Search for Bootloader</source>
        <translation>Nach Bootloader &amp;suchen</translation>
    </message>
    <message>
        <source>Look for the Orvanta in bootloader mode on USB</source>
        <translation>Den Orvanta im Bootloader-Modus über USB suchen</translation>
    </message>
    <message>
        <source>F5</source>
        <translation>F5</translation>
    </message>
    <message>
        <source>Read S&amp;tatus</source>
        <translation>S&amp;tatus lesen</translation>
    </message>
    <message>
        <source>Ask the bootloader for its status; the status bar shows the reply</source>
        <translation>Den Bootloader nach seinem Status fragen; die Statusleiste zeigt die Antwort</translation>
    </message>
    <message>
        <source>&amp;Write Firmware Only</source>
        <translation>Nur &amp;Firmware schreiben</translation>
    </message>
    <message>
        <source>Erase the Orvanta and write the firmware file, without the pause after the last block</source>
        <translation>Die Firmware des Orvanta löschen und die Firmware-Datei schreiben, ohne die Pause nach dem letzten Block</translation>
    </message>
    <message>
        <source>&amp;Reset Device</source>
        <translation>Gerät &amp;zurücksetzen</translation>
    </message>
    <message>
        <source>Send the reset command, which starts the firmware</source>
        <translation>Den Reset-Befehl senden, der die Firmware startet</translation>
    </message>
    <message>
        <source>&amp;Connection Window</source>
        <translation>&amp;Verbindungsfenster</translation>
    </message>
    <message>
        <source>Not available: there is no connection window yet, and the bootloader is found without one</source>
        <translation>Nicht verfügbar: Ein Verbindungsfenster gibt es noch nicht, und der Bootloader wird ohne eines gefunden</translation>
    </message>
    <message>
        <source>&amp;Download Page</source>
        <translation>&amp;Download-Seite</translation>
    </message>
    <message>
        <source>Open the maker&apos;s software-download page in the web browser</source>
        <translation>Die Software-Download-Seite des Herstellers im Webbrowser öffnen</translation>
    </message>
    <message>
        <source>Green, with a check mark, while the path names an existing file; red, with a cross, while it does not</source>
        <translation>Grün mit Haken, solange der Pfad eine vorhandene Datei nennt; rot mit Kreuz, solange nicht</translation>
    </message>
    <message>
        <source>Compare it with the one the download page gives</source>
        <translation>Mit dem Wert auf der Download-Seite vergleichen</translation>
    </message>
    <message>
        <source>&amp;Bootloader:</source>
        <translation>&amp;Bootloader:</translation>
    </message>
    <message>
        <source>The update and the device commands go to this bootloader</source>
        <translation>Die Aktualisierung und die Gerätebefehle gehen an diesen Bootloader</translation>
    </message>
</context>
<context>
    <name>bootloader</name>
    <message>
        <source>ready</source>
        <translation>bereit</translation>
    </message>
    <message>
        <source>no access rights</source>
        <translation>keine Zugriffsrechte</translation>
    </message>
    <message>
        <source>not an Orvanta bootloader</source>
        <translation>kein Orvanta-Bootloader</translation>
    </message>
    <message>
        <source>busy</source>
        <translation>belegt</translation>
    </message>
    <message>
        <source>bootloader found</source>
        <translation>Bootloader gefunden</translation>
    </message>
    <message>
        <source>no bootloader found</source>
        <translation>kein Bootloader gefunden</translation>
    </message>
    <message>
        <source>the bootloader cannot be opened: no access rights</source>
        <translation>der Bootloader kann nicht geöffnet werden: keine Zugriffsrechte</translation>
    </message>
    <message>
        <source>the device with the bootloader&apos;s USB IDs is not an Orvanta bootloader</source>
        <translation>das Gerät mit den USB-IDs des Bootloaders ist kein Orvanta-Bootloader</translation>
    </message>
    <message>
        <source>the bootloader is busy: another update is running</source>
        <translation>der Bootloader ist belegt: eine andere Aktualisierung läuft</translation>
    </message>
    <message>
        <source>the bootloader cannot be locked for this update</source>
        <translation>der Bootloader kann für diese Aktualisierung nicht gesperrt werden</translation>
    </message>
    <message>
        <source>%1: connect the Orvanta in bootloader mode</source>
        <translation>%1: den Orvanta im Bootloader-Modus anschließen</translation>
    </message>
    <message>
        <source>%1. See &quot;Access rights&quot; in the README.</source>
        <translation>%1. Siehe „Access rights“ im README.</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>Updates the firmware of an Orvanta from an Intel HEX file.</source>
        <translation>Aktualisiert die Firmware eines Orvanta aus einer Intel-HEX-Datei.</translation>
    </message>
    <message>
        <source>A firmware file to open at start</source>
        <translation>Eine Firmware-Datei, die beim Start geöffnet wird</translation>
    </message>
</context>
<context>
    <name>orvanta::AppDelegate</name>
    <message>
        <source>Not an Intel HEX file: %1 (the name must end in .hex)</source>
        <translation>Keine Intel-HEX-Datei: %1 (der Name muss auf .hex enden)</translation>
    </message>
    <message>
        <source>Press Enter to read %1</source>
        <translation>Eingabetaste drücken, um %1 zu lesen</translation>
    </message>
    <message>
        <source>The update must finish first: quitting now would leave the Orvanta half-written.</source>
        <translation>Die Aktualisierung muss erst enden: Ein Beenden jetzt würde den Orvanta halb beschrieben zurücklassen.</translation>
    </message>
    <message>
        <source>Please wait until the firmware file is read.</source>
        <translation>Bitte warten, bis die Firmware-Datei gelesen ist.</translation>
    </message>
    <message>
        <source>Details saved to %1</source>
        <translation>Details gespeichert in %1</translation>
    </message>
    <message>
        <source>The details could not be saved: %1</source>
        <translation>Die Details konnten nicht gespeichert werden: %1</translation>
    </message>
    <message>
        <source>Write Firmware Only needs a firmware file: open one first.</source>
        <translation>„Nur Firmware schreiben“ braucht eine Firmware-Datei: zuerst eine öffnen.</translation>
    </message>
    <message>
        <source>Write Firmware Only needs the bootloader, and none was found.</source>
        <translation>„Nur Firmware schreiben“ braucht den Bootloader, und keiner wurde gefunden.</translation>
    </message>
    <message>
        <source>Erase and Write</source>
        <translation>Löschen und schreiben</translation>
    </message>
    <message>
        <source>Nothing was erased or written.</source>
        <translation>Es wurde nichts gelöscht oder geschrieben.</translation>
    </message>
    <message>
        <source>No bootloader to ask for its status: none was found.</source>
        <translation>Kein Bootloader, der nach seinem Status gefragt werden kann: keiner wurde gefunden.</translation>
    </message>
    <message>
        <source>The status request failed: %1</source>
        <translation>Die Statusabfrage ist fehlgeschlagen: %1</translation>
    </message>
    <message>
        <source>Status reply: %1 (ready)</source>
        <translation>Statusantwort: %1 (bereit)</translation>
    </message>
    <message>
        <source>Status reply: %1 (not ready)</source>
        <translation>Statusantwort: %1 (nicht bereit)</translation>
    </message>
    <message>
        <source>No bootloader to reset: none was found.</source>
        <translation>Kein Bootloader zum Zurücksetzen: keiner wurde gefunden.</translation>
    </message>
    <message>
        <source>Reset sent</source>
        <translation>Reset gesendet</translation>
    </message>
    <message>
        <source>The reset command could not be sent</source>
        <translation>Der Reset-Befehl konnte nicht gesendet werden</translation>
    </message>
    <message>
        <source>The reset command could not be sent: %1</source>
        <translation>Der Reset-Befehl konnte nicht gesendet werden: %1</translation>
    </message>
    <message>
        <source>%1 is ready for an update.</source>
        <translation>%1 ist bereit für eine Aktualisierung.</translation>
    </message>
    <message>
        <source>The Orvanta whose update failed (%1) was unplugged. Choose the bootloader to update.</source>
        <translation>Der Orvanta, dessen Aktualisierung fehlschlug (%1), wurde abgezogen. Bitte den Bootloader wählen, der aktualisiert werden soll.</translation>
    </message>
    <message>
        <source>No web browser could be opened. The download page is at %1</source>
        <translation>Es konnte kein Webbrowser geöffnet werden. Die Download-Seite ist unter %1 zu finden</translation>
    </message>
    <message>
        <source>Write Firmware Only erases the firmware of the Orvanta (%1), then writes %2 to it.</source>
        <translation>„Nur Firmware schreiben“ löscht die Firmware des Orvanta (%1) und schreibt dann %2 darauf.</translation>
    </message>
</context>
<context>
    <name>orvanta::DeviceChooser</name>
    <message>
        <source>No serial number, at %1</source>
        <translation>Keine Seriennummer, unter %1</translation>
    </message>
    <message>
        <source>Serial number %1, at %2</source>
        <translation>Seriennummer %1, unter %2</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>Choose a bootloader</source>
        <translation>Einen Bootloader wählen</translation>
    </message>
</context>
<context>
    <name>orvanta::FirmwareFilePanel</name>
    <message>
        <source>SHA-256 of the file: %1</source>
        <translation>SHA-256 der Datei: %1</translation>
    </message>
    <message>
        <source>The path names another file than the one read: press Enter to read it</source>
        <translation>Der Pfad nennt eine andere Datei als die gelesene: zum Lesen die Eingabetaste drücken</translation>
    </message>
    <message>
        <source>No firmware file read yet</source>
        <translation>Noch keine Firmware-Datei gelesen</translation>
    </message>
    <message>
        <source>The firmware file was read</source>
        <translation>Die Firmware-Datei wurde gelesen</translation>
    </message>
    <message>
        <source>Firmware file valid: yes</source>
        <translation>Firmware-Datei gültig: ja</translation>
    </message>
    <message>
        <source>Firmware file valid: no, %1</source>
        <translation>Firmware-Datei gültig: nein, %1</translation>
    </message>
</context>
<context>
    <name>orvanta::TargetBoard</name>
    <message>
        <source>Choose the bootloader to update</source>
        <translation>Bitte den Bootloader wählen, der aktualisiert werden soll</translation>
    </message>
    <message>
        <source>Bootloader present: yes</source>
        <translation>Bootloader vorhanden: ja</translation>
    </message>
    <message>
        <source>Bootloader present: no. %1</source>
        <translation>Bootloader vorhanden: nein. %1</translation>
    </message>
</context>
<context>
    <name>page</name>
    <message>
        <source>Orvanta Updater</source>
        <translation>Orvanta Updater</translation>
    </message>
    <message>
        <source>Updates the firmware of an Orvanta in bootloader mode from an Intel HEX file.</source>
        <translation>Aktualisiert die Firmware eines Orvanta im Bootloader-Modus aus einer Intel-HEX-Datei.</translation>
    </message>
    <message>
        <source>Firmware file</source>
        <translation>Firmware-Datei</translation>
    </message>
    <message>
        <source>Choose or drop an Intel HEX file</source>
        <translation>Intel-HEX-Datei wählen oder hierher ziehen</translation>
    </message>
    <message>
        <source>Not an Intel HEX file: %1 (the name must end in .hex)</source>
        <translation>Keine Intel-HEX-Datei: %1 (der Name muss auf .hex enden)</translation>
    </message>
    <message>
        <source>SHA-256 of the file: %1</source>
        <translation>SHA-256 der Datei: %1</translation>
    </message>
    <message>
        <source>Connect bootloader</source>
        <translation>Bootloader verbinden</translation>
    </message>
    <message>
        <source>Update Orvanta</source>
        <translation>Orvanta aktualisieren</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Anhalten</translation>
    </message>
    <message>
        <source>Bootloader present</source>
        <translation>Bootloader vorhanden</translation>
    </message>
    <message>
        <source>No bootloader connected</source>
        <translation>Kein Bootloader verbunden</translation>
    </message>
    <message>
        <source>Firmware file valid</source>
        <translation>Firmware-Datei gültig</translation>
    </message>
    <message>
        <source>No valid firmware file</source>
        <translation>Keine gültige Firmware-Datei</translation>
    </message>
    <message>
        <source>Blocks written</source>
        <translation>Geschriebene Blöcke</translation>
    </message>
    <message>
        <source>%1 elapsed, about %2 left</source>
        <translation>%1 vergangen, noch etwa %2</translation>
    </message>
    <message>
        <source>Done in %1</source>
        <translation>Fertig in %1</translation>
    </message>
    <message>
        <source>Stopped ... %1</source>
        <translation>Angehalten ... %1</translation>
    </message>
    <message>
        <source>Details</source>
        <translation>Details</translation>
    </message>
    <message>
        <source>Save details</source>
        <translation>Details speichern</translation>
    </message>
    <message>
        <source>This browser cannot reach USB devices: it has no WebHID. Chrome, Edge and Opera on macOS, Windows, Linux and ChromeOS have it. Firmware files are still read and checked here.</source>
        <translation>Dieser Browser erreicht keine USB-Geräte: Er hat kein WebHID. Chrome, Edge und Opera unter macOS, Windows, Linux und ChromeOS haben es. Firmware-Dateien werden hier trotzdem gelesen und geprüft.</translation>
    </message>
    <message>
        <source>USB devices can be reached only from a secure page: open it over https, or from localhost.</source>
        <translation>USB-Geräte sind nur von einer sicheren Seite aus erreichbar: Bitte über https oder von localhost öffnen.</translation>
    </message>
    <message>
        <source>An update is running: leaving the page now would leave the Orvanta half-written.</source>
        <translation>Eine Aktualisierung läuft: Ein Verlassen der Seite jetzt würde den Orvanta halb beschrieben zurücklassen.</translation>
    </message>
    <message>
        <source>Another tab is updating this bootloader: wait until it has finished.</source>
        <translation>Ein anderer Tab aktualisiert diesen Bootloader: Bitte warten, bis er fertig ist.</translation>
    </message>
    <message>
        <source>Wait until the update has finished before reading another file.</source>
        <translation>Bitte warten, bis die Aktualisierung fertig ist, bevor eine andere Datei gelesen wird.</translation>
    </message>
    <message>
        <source>No bootloader was chosen.</source>
        <translation>Es wurde kein Bootloader gewählt.</translation>
    </message>
</context>
<context>
    <name>reader</name>
    <message>
        <source>line does not begin with &apos;:&apos;</source>
        <translation>Zeile beginnt nicht mit &apos;:&apos;</translation>
    </message>
    <message>
        <source>second &apos;:&apos; in the line, at column %1</source>
        <translation>zweites &apos;:&apos; in der Zeile, in Spalte %1</translation>
    </message>
    <message>
        <source>character %1 at column %2 is not a hex digit</source>
        <translation>Zeichen %1 in Spalte %2 ist keine Hexadezimalziffer</translation>
    </message>
    <message>
        <source>record too short</source>
        <translation>Datensatz zu kurz</translation>
    </message>
    <message>
        <source>record shorter than its length field says</source>
        <translation>Datensatz kürzer als sein Längenfeld angibt</translation>
    </message>
    <message>
        <source>record longer than its length field says</source>
        <translation>Datensatz länger als sein Längenfeld angibt</translation>
    </message>
    <message>
        <source>checksum mismatch</source>
        <translation>Prüfsumme falsch</translation>
    </message>
    <message>
        <source>data record crosses the end of its 64 KiB segment</source>
        <translation>Datensatz überschreitet das Ende seines 64-KiB-Segments</translation>
    </message>
    <message>
        <source>end-of-file record holds data</source>
        <translation>Dateiende-Datensatz enthält Daten</translation>
    </message>
    <message>
        <source>address record of type 0%1 must hold 2 data bytes</source>
        <translation>Adressdatensatz vom Typ 0%1 muss 2 Datenbytes enthalten</translation>
    </message>
    <message>
        <source>start address record of type 0%1 must hold 4 data bytes</source>
        <translation>Startadressdatensatz vom Typ 0%1 muss 4 Datenbytes enthalten</translation>
    </message>
    <message>
        <source>unknown record type %1</source>
        <translation>unbekannter Datensatztyp %1</translation>
    </message>
    <message>
        <source>file is empty</source>
        <translation>Datei ist leer</translation>
    </message>
    <message>
        <source>no data records</source>
        <translation>keine Datendatensätze</translation>
    </message>
    <message>
        <source>no data inside the 1 MiB image</source>
        <translation>keine Daten innerhalb des 1-MiB-Abbilds</translation>
    </message>
    <message>
        <source>is a directory</source>
        <translation>ist ein Ordner</translation>
    </message>
    <message>
        <source>cannot open file: %1</source>
        <translation>Datei kann nicht geöffnet werden: %1</translation>
    </message>
    <message>
        <source>cannot read file: %1</source>
        <translation>Datei kann nicht gelesen werden: %1</translation>
    </message>
    <message numerus="yes">
        <source>line %1 overwrites %n bytes at %2 written by line %3</source>
        <comment>line %1 overwrites %n byte at %2 written by line %3</comment>
        <translation>
            <numerusform>Zeile %1 überschreibt %n Byte bei %2, das Zeile %3 geschrieben hat</numerusform>
            <numerusform>Zeile %1 überschreibt %n Bytes bei %2, die Zeile %3 geschrieben hat</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>line %1 overwrites %n bytes at %2 written by an earlier line</source>
        <comment>line %1 overwrites %n byte at %2 written by an earlier line</comment>
        <translation>
            <numerusform>Zeile %1 überschreibt %n Byte bei %2, das eine frühere Zeile geschrieben hat</numerusform>
            <numerusform>Zeile %1 überschreibt %n Bytes bei %2, die eine frühere Zeile geschrieben hat</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n more lines overwrite data of earlier lines</source>
        <comment>%n more line overwrites data of earlier lines</comment>
        <translation>
            <numerusform>%n weitere Zeile überschreibt Daten früherer Zeilen</numerusform>
            <numerusform>%n weitere Zeilen überschreiben Daten früherer Zeilen</numerusform>
        </translation>
    </message>
    <message>
        <source>no end-of-file record: the file may be cut short</source>
        <translation>kein Dateiende-Datensatz: die Datei ist vielleicht abgeschnitten</translation>
    </message>
    <message numerus="yes">
        <source>%n lines after the end-of-file record were not read</source>
        <comment>%n line after the end-of-file record was not read</comment>
        <translation>
            <numerusform>%n Zeile nach dem Dateiende-Datensatz wurde nicht gelesen</numerusform>
            <numerusform>%n Zeilen nach dem Dateiende-Datensatz wurden nicht gelesen</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>more than %n lines after the end-of-file record were not read</source>
        <comment>more than %n line after the end-of-file record was not read</comment>
        <translation>
            <numerusform>mehr als %n Zeile nach dem Dateiende-Datensatz wurde nicht gelesen</numerusform>
            <numerusform>mehr als %n Zeilen nach dem Dateiende-Datensatz wurden nicht gelesen</numerusform>
        </translation>
    </message>
    <message>
        <source>the reading was stopped</source>
        <translation>das Lesen wurde abgebrochen</translation>
    </message>
    <message>
        <source>Reading firmware file ...</source>
        <translation>Firmware-Datei wird gelesen ...</translation>
    </message>
    <message>
        <source>Firmware opened successfully ...</source>
        <translation>Firmware erfolgreich geöffnet ...</translation>
    </message>
    <message>
        <source>Firmware file corrupt ... %1</source>
        <translation>Firmware-Datei fehlerhaft ... %1</translation>
    </message>
    <message>
        <source>line %1: %2</source>
        <translation>Zeile %1: %2</translation>
    </message>
    <message>
        <source>nothing to write: no data at or above %1</source>
        <translation>nichts zu schreiben: keine Daten ab %1</translation>
    </message>
</context>
<context>
    <name>update</name>
    <message>
        <source>stopped before anything was sent</source>
        <translation>angehalten, bevor etwas gesendet wurde</translation>
    </message>
    <message>
        <source>stopped before the erase</source>
        <translation>vor dem Löschen angehalten</translation>
    </message>
    <message>
        <source>the erase command could not be sent</source>
        <translation>der Löschbefehl konnte nicht gesendet werden</translation>
    </message>
    <message>
        <source>stopped after the erase</source>
        <translation>nach dem Löschen angehalten</translation>
    </message>
    <message numerus="yes">
        <source>stopped after %1 of %n blocks</source>
        <comment>stopped after %1 of %n block</comment>
        <translation>
            <numerusform>nach %1 von %n Block angehalten</numerusform>
            <numerusform>nach %1 von %n Blöcken angehalten</numerusform>
        </translation>
    </message>
    <message>
        <source>the block at %1 could not be sent</source>
        <translation>der Block bei %1 konnte nicht gesendet werden</translation>
    </message>
    <message>
        <source>stopped in the pause after the last block</source>
        <translation>in der Pause nach dem letzten Block angehalten</translation>
    </message>
    <message>
        <source>the status request could not be sent</source>
        <translation>die Statusabfrage konnte nicht gesendet werden</translation>
    </message>
    <message>
        <source>the bootloader went away</source>
        <translation>der Bootloader ist verschwunden</translation>
    </message>
    <message>
        <source>the bootloader did not answer</source>
        <translation>der Bootloader hat nicht geantwortet</translation>
    </message>
    <message>
        <source>the bootloader is not ready (status 0)</source>
        <translation>der Bootloader ist nicht bereit (Status 0)</translation>
    </message>
    <message>
        <source>Erasing old Firmware ...</source>
        <translation>Alte Firmware wird gelöscht ...</translation>
    </message>
    <message>
        <source>Writing new Firmware to Orvanta ...</source>
        <translation>Neue Firmware wird auf den Orvanta geschrieben ...</translation>
    </message>
    <message>
        <source>Update done ...</source>
        <translation>Aktualisierung abgeschlossen ...</translation>
    </message>
    <message>
        <source>the erase command could not be sent: %1</source>
        <translation>der Löschbefehl konnte nicht gesendet werden: %1</translation>
    </message>
    <message>
        <source>the block at %1 could not be sent: %2</source>
        <translation>der Block bei %1 konnte nicht gesendet werden: %2</translation>
    </message>
    <message>
        <source>the status request could not be sent: %1</source>
        <translation>die Statusabfrage konnte nicht gesendet werden: %1</translation>
    </message>
    <message>
        <source>the bootloader went away: %1</source>
        <translation>der Bootloader ist verschwunden: %1</translation>
    </message>
    <message>
        <source>the bootloader went away in the pause after the last block, so the last blocks may not be written</source>
        <translation>der Bootloader ist in der Pause nach dem letzten Block verschwunden, daher sind die letzten Blöcke vielleicht nicht geschrieben</translation>
    </message>
    <message>
        <source>Update failed ... %1</source>
        <translation>Aktualisierung fehlgeschlagen ... %1</translation>
    </message>
    <message>
        <source>Update failed ... %1: the Orvanta holds an incomplete firmware, run the update again</source>
        <translation>Aktualisierung fehlgeschlagen ... %1: Der Orvanta enthält eine unvollständige Firmware – bitte die Aktualisierung erneut ausführen</translation>
    </message>
    <message>
        <source>Bootloader not found ... %1</source>
        <translation>Bootloader nicht gefunden ... %1</translation>
    </message>
</context>
</TS>
