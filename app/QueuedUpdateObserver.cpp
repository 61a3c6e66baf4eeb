#include "QueuedUpdateObserver.h"

#include <QMetaObject>

namespace orvanta {

QueuedUpdateObserver::QueuedUpdateObserver(QObject* receiver, StatusHandler onStatus,
                                           ProgressHandler onProgress)
    : receiver_(receiver), onStatus_(std::move(onStatus)), onProgress_(std::move(onProgress)) {}

void QueuedUpdateObserver::statusChanged(const MessageText& status) {
    // The status texts live as long as the program: the window's thread may take them by reference.
    QMetaObject::invokeMethod(
        receiver_, [handler = onStatus_, &status] { handler(status); }, Qt::QueuedConnection);
}

void QueuedUpdateObserver::blocksWritten(std::uint32_t sent, std::uint32_t total) {
    if (!steps_.next(sent, total)) return;
    QMetaObject::invokeMethod(
        receiver_, [handler = onProgress_, sent, total] { handler(sent, total); }, Qt::QueuedConnection);
}

}  // namespace orvanta
