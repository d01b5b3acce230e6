#pragma once

#include "core/exchange/asynctask.h"

#include <QSignalSpy>
#include <QtGlobal>

// The tests wait for the uploads, pushes and checks as floka-cli does: the event loop runs
// until the job says it has ended. The bound only keeps a hanging job from hanging the suite.
constexpr int JobBoundMs = 600000;

// Starts the task and waits for its end: its value, or the exception it ended with.
template <typename T> T awaitTask(Task<T> task)
{
    TaskSignal signal;
    QSignalSpy spy(&signal, &TaskSignal::finished);
    signal.start(task);
    if (!task.isDone() && !spy.wait(JobBoundMs)) qFatal("a task did not end");
    return task.result();
}

// Calls `start` and waits until `object` sent `signal` (at once or later).
template <typename Object, typename Signal, typename Start>
void startAndWait(Object* object, Signal signal, Start&& start)
{
    QSignalSpy spy(object, signal);
    start();
    if (spy.isEmpty() && !spy.wait(JobBoundMs)) qFatal("a job did not end");
}
