#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

#include "bootloader/PercentSteps.h"
#include "bootloader/UpdateSequence.h"

namespace orvanta {

// Carries what an update running on a worker thread reports over to `receiver`'s thread.
// Block progress is passed on when its percentage changes, four times a second at most.
class QueuedUpdateObserver : public UpdateObserver {
public:
    using StatusHandler = std::function<void(const MessageText& status)>;
    using ProgressHandler = std::function<void(std::uint32_t sent, std::uint32_t total)>;

    QueuedUpdateObserver(QObject* receiver, StatusHandler onStatus, ProgressHandler onProgress);

    void statusChanged(const MessageText& status) override;
    void blocksWritten(std::uint32_t sent, std::uint32_t total) override;

private:
    QPointer<QObject> receiver_;
    StatusHandler onStatus_;
    ProgressHandler onProgress_;
    PercentSteps steps_{std::chrono::milliseconds(250)};
};

}  // namespace orvanta
