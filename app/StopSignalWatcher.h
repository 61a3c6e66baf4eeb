#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <memory>
#include <vector>

namespace orvanta {

// Turns SIGTERM and SIGINT into a close request on the window's thread, where it can be refused
// while an update runs; one that was ignored at start stays so. SIGHUP (a closed terminal) and
// SIGPIPE are ignored: the window goes on.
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
    std::vector<int> taken_;  // the signals it handles
};

}  // namespace orvanta
