#pragma once

#include <QFutureWatcher>
#include <QObject>
#include <QThreadPool>
#include <QtConcurrent>
#include <utility>

namespace orvanta {

// The only way to the window's worker thread: one piece of work at a time, and none while one
// runs. The work gets what it needs handed over when it starts, and its result comes back on the
// window's thread.
class WorkerGate : public QObject {
    Q_OBJECT

public:
    enum class Work { None, Reading, Device };

    explicit WorkerGate(QObject* parent = nullptr);
    // Waits for the work that runs: it may still hold what was handed to it.
    ~WorkerGate() override;

    Work work() const { return work_; }
    bool isBusy() const { return work_ != Work::None; }

    // Runs `task()` on the worker thread, then `done(result)` on this one. False, doing nothing,
    // while other work runs.
    template <typename Result, typename Task, typename Done>
    bool start(Work work, Task task, Done done) {
        if (isBusy()) return false;
        setWork(work);
        auto* watcher = new QFutureWatcher<Result>(this);
        connect(watcher, &QFutureWatcherBase::finished, this,
                [this, watcher, done = std::move(done)]() mutable {
                    // The result is taken in before the gate opens: the controls never show the
                    // state between the work's end and its result.
                    done(watcher->result());
                    setWork(Work::None);
                    watcher->deleteLater();
                });
        watcher->setFuture(QtConcurrent::run(&pool_, std::move(task)));
        return true;
    }

signals:
    void workChanged(orvanta::WorkerGate::Work work);

private:
    void setWork(Work work);

    QThreadPool pool_;
    Work work_ = Work::None;
};

}  // namespace orvanta
