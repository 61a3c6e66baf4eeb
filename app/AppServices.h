#pragma once

#include <QString>
#include <chrono>
#include <functional>

#include "base/DiagnosticSink.h"
#include "bootloader/Pause.h"

class QWidget;

namespace orvanta {

// What the window takes from its surroundings; the defaults are the real ones.
struct AppServices {
    // Asks for a firmware file; an empty path when the user cancels.
    std::function<QString(QWidget* parent)> chooseFirmwareFile;
    // Asks where to save the details; an empty path when the user cancels.
    std::function<QString(QWidget* parent)> chooseDetailsFile;
    // Asks whether to go on with `question`, whose answer `goOn` names; false when the user does not.
    std::function<bool(QWidget* parent, const QString& question, const QString& goOn)> confirm;
    // Waits during an update; empty: really sleeps.
    Pause pause;
    // Where the diagnostic lines go; empty: standard output.
    DiagnosticSink diagnostics;
    // How often to look whether the bootloader was plugged in or out; 0: never.
    std::chrono::milliseconds devicePollInterval{1000};
};

}  // namespace orvanta
