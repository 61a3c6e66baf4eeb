/*
 * Limits the pool to one thread and announces each change of work.
 */
#include "WorkerGate.h"

namespace orvanta {

WorkerGate::WorkerGate(QObject* parent) : QObject(parent) { pool_.setMaxThreadCount(1); }

WorkerGate::~WorkerGate() { pool_.waitForDone(); }

void WorkerGate::setWork(Work work) {
    // Stored before the signal, so slots calling isBusy() see the new state.
    work_ = work;
    emit workChanged(work);
}

}  // namespace orvanta
