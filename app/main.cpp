#include <QApplication>
#include <QMainWindow>

#include "AppDelegate.h"
#include "bootloader/HidLibrary.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvanta Updater"));
    QApplication::setDesktopFileName(QStringLiteral("orvanta-updater"));
    orvanta::HidLibrary hidapi;
    orvanta::AppDelegate delegate;
    delegate.window()->show();
    delegate.applicationDidFinishLaunching();
    return QApplication::exec();
}
