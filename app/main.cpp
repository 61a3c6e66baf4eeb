/*
 * Starts the application: translations, command line, device library, window, then the event loop.
 * The objects live on main's stack and are destroyed in reverse order after the loop ends, so the
 * delegate goes before the HID library object it was created after.
 */
#include <QApplication>
#include <QCommandLineParser>
#include <QLocale>

#include "AppDelegate.h"
#include "StopSignalWatcher.h"
#include "Translations.h"
#include "UpdaterWindow.h"
#include "bootloader/HidLibrary.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvanta Updater"));
    QApplication::setOrganizationName(QStringLiteral("Orvanta"));
    QApplication::setDesktopFileName(QStringLiteral("orvanta-updater"));
    // Comes before the parser and the window, whose texts are looked up as they are built.
    orvanta::installTranslations(application, QLocale());

    QCommandLineParser arguments;
    arguments.setApplicationDescription(
        QCoreApplication::translate("main", "Updates the firmware of an Orvanta from an Intel HEX file."));
    arguments.addHelpOption();
    arguments.addPositionalArgument(QStringLiteral("FILE"),
                                    QCoreApplication::translate("main", "A firmware file to open at start"),
                                    QStringLiteral("[FILE]"));
    // Ends the program itself on --help or an unknown option, before the device library or the
    // window is set up.
    arguments.process(application);

    orvanta::HidLibrary hidapi;
    orvanta::AppDelegate delegate;
    // SIGTERM and SIGINT ask to close, as the window's close button does.
    orvanta::StopSignalWatcher stopSignals;
    // Connected before the loop starts, so a stop request takes the delegate's own closing path.
    QObject::connect(&stopSignals, &orvanta::StopSignalWatcher::stopRequested, &delegate,
                     &orvanta::AppDelegate::CloseApplication);
    delegate.window()->show();
    // Runs before a file from the command line is opened, so that file meets a delegate that has
    // finished launching.
    delegate.applicationDidFinishLaunching();
    // A file given by a file manager's "Open with", as if chosen in the dialog.
    if (!arguments.positionalArguments().isEmpty())
        delegate.openFirmwareFile(arguments.positionalArguments().constFirst());
    return QApplication::exec();
}
