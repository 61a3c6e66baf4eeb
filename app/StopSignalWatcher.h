#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <memory>

namespace orvanta {

// Turns SIGTERM and SIGINT into a close request on the window's thread, where it can be refused
// while an update runs. SIGHUP (a closed terminal) and SIGPIPE are ignored: the window goes on.
class StopSignalWatcher : public QObject {
    Q_OBJECT

public:
    explicit StopSignalWatcher(QObject* parent = nullptr);
    ~StopSignalWatcher() override;

signals:
    void stopRequested(int signal);

private:
    void readSignal();

    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace orvanta
