/*
 * Runs jobs on the thread that owns the QCoreApplication object by posting them to its event loop,
 * so that object must exist before a job is queued.
 */
#include "platform/linux/desktop/MainQueue.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <cmath>
#include <limits>

MainQueue& MainQueue::shared()
{
    static MainQueue queue;
    return queue;
}

void MainQueue::async(Job job)
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(job), Qt::QueuedConnection);
}

void MainQueue::sync(Job job)
{
    // A blocking call posted to the caller's own thread would wait for itself forever.
    if (isCurrent()) {
        job();
        return;
    }
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(job), Qt::BlockingQueuedConnection);
}

void MainQueue::after(double seconds, Job job)
{
    if (!std::isfinite(seconds) || seconds < 0)
        seconds = 0;
    const double ms = std::min(seconds * 1000.0, double(std::numeric_limits<int>::max()));
    // Rounds up so a job does not run early: 0.0004 s becomes 1 ms, not 0. Infinity and NaN have
    // already become 0.
    const int delay = static_cast<int>(std::ceil(ms));
    // Timers belong to the thread that starts them: start this one on the main thread.
    async([delay, job = std::move(job)]() mutable {
        QTimer::singleShot(delay, QCoreApplication::instance(), std::move(job));
    });
}

bool MainQueue::isCurrent() const
{
    auto* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}
