#include <QApplication>
#include <QMainWindow>

#include "AppDelegate.h"
#include "StopSignalWatcher.h"
#include "bootloader/HidLibrary.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvanta Updater"));
    QApplication::setDesktopFileName(QStringLiteral("orvanta-updater"));
    orvanta::HidLibrary hidapi;
    orvanta::AppDelegate delegate;
    // SIGTERM and SIGINT ask to close, as the window's close button does.
    orvanta::StopSignalWatcher stopSignals;
    QObject::connect(&stopSignals, &orvanta::StopSignalWatcher::stopRequested, &delegate, &orvanta::AppDelegate::CloseApplication);
    delegate.window()->show();
    delegate.applicationDidFinishLaunching();
    return QApplication::exec();
}
