#pragma once

#include <QObject>
#include <QString>

#include "PathIndicator.h"
#include "UpdaterState.h"
#include "WorkerGate.h"
#include "base/DiagnosticSink.h"

namespace Ui {
class UpdaterWindow;
}

namespace orvanta {

class DetailsLog;

// The firmware file: the path field and its square, the reading on the worker thread, and what
// the reading found (the mark beside "Firmware file valid", the summary and the SHA-256). What it
// shows is the file an update writes: once the field names another file, that file is not ready.
class FirmwareFilePanel : public QObject {
    Q_OBJECT

public:
    FirmwareFilePanel(Ui::UpdaterWindow& ui, UpdaterState& state, WorkerGate& gate,
                      DiagnosticSink diagnostics, DetailsLog& details, QObject* parent = nullptr);

    // Reads `path` on the worker thread; `opened` by the open action, which writes it into the
    // field. False, doing nothing, while other work runs.
    bool read(const QString& path, bool opened);

    // The field names the file whose image is held, and that file holds data to send.
    bool fileReady() const;
    // The path field names a file other than the one read.
    bool namesAnotherFile() const;
    QString readPath() const { return state_.readPath; }
    // What the last reading found: "Firmware opened successfully ...", or "Firmware file corrupt
    // ..." with the reason.
    QString verdict() const;

    // The square, the mark and the summary, as the field and the last reading now say.
    void refresh();

signals:
    void readingStarted(bool opened);
    void readingDone(bool opened);

private:
    void takeReading(const QString& path, ReadResult result);

    Ui::UpdaterWindow& ui_;
    UpdaterState& state_;
    WorkerGate& gate_;
    DiagnosticSink diagnostics_;
    DetailsLog& details_;
    PathIndicator square_;
};

}  // namespace orvanta
