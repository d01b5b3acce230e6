#pragma once

#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

// The uploads and pushes are written as coroutines: each network round trip is a co_await that
// hands control back to the application's event loop, and the work goes on when the answer is
// there. A window stays alive without any nested event loop, and a job that is dropped (its
// window closed) simply never resumes: destroying the Task destroys the suspended frame, and
// every frame it awaits.
//
// A Task starts when it is awaited or started; whoever starts it keeps it until it has ended.
// Arguments of a Task that is not awaited at once must be passed by value.
template <typename T = void> class Task;

namespace TaskDetail {

struct PromiseBase
{
    std::coroutine_handle<> continuation;
    std::function<void()> onDone;
    std::exception_ptr error;

    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter
    {
        bool await_ready() noexcept { return false; }
        template <typename P> std::coroutine_handle<> await_suspend(std::coroutine_handle<P> h) noexcept
        {
            PromiseBase& p = h.promise();
            if (p.continuation) return p.continuation;
            // Moved out first: the callback may destroy the task, and with it this frame.
            std::function<void()> done = std::move(p.onDone);
            if (done) done();
            return std::noop_coroutine();
        }
        void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void unhandled_exception() { error = std::current_exception(); }
};

template <typename T> struct Promise : PromiseBase
{
    std::optional<T> value;
    Task<T> get_return_object();
    template <typename V> void return_value(V&& v) { value.emplace(std::forward<V>(v)); }
    T take()
    {
        if (error) std::rethrow_exception(error);
        return std::move(*value);
    }
};

template <> struct Promise<void> : PromiseBase
{
    Task<void> get_return_object();
    void return_void() {}
    void take()
    {
        if (error) std::rethrow_exception(error);
    }
};

} // namespace TaskDetail

template <typename T> class [[nodiscard]] Task
{
public:
    using promise_type = TaskDetail::Promise<T>;
    using Handle = std::coroutine_handle<promise_type>;

    Task() = default;
    explicit Task(Handle h) : m_h(h) {}
    Task(Task&& o) noexcept : m_h(std::exchange(o.m_h, {})) {}
    Task& operator=(Task&& o) noexcept
    {
        if (this != &o) {
            reset();
            m_h = std::exchange(o.m_h, {});
        }
        return *this;
    }
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task() { reset(); }

    bool isValid() const { return bool(m_h); }
    bool isDone() const { return m_h && m_h.done(); }
    // Starts a task nobody awaits; `done` is called when it has ended (also at once, when it
    // never had to wait). Call result() then.
    void start(std::function<void()> done)
    {
        m_h.promise().onDone = std::move(done);
        m_h.resume();
    }
    // The value, or the exception the task ended with. Only once it is done.
    T result() { return m_h.promise().take(); }

    // Awaiting a task runs it and goes on with its value.
    bool await_ready() const noexcept { return false; }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<> caller) noexcept
    {
        m_h.promise().continuation = caller;
        return m_h;
    }
    T await_resume() { return m_h.promise().take(); }

private:
    void reset()
    {
        if (m_h) m_h.destroy();
        m_h = {};
    }
    Handle m_h;
};

namespace TaskDetail {
template <typename T> Task<T> Promise<T>::get_return_object()
{
    return Task<T>(std::coroutine_handle<Promise<T>>::from_promise(*this));
}
inline Task<void> Promise<void>::get_return_object()
{
    return Task<void>(std::coroutine_handle<Promise<void>>::from_promise(*this));
}
} // namespace TaskDetail

// Resumes a suspended frame at a later turn of the event loop. Owned by the awaiter, so it lives
// in the frame: when the frame is destroyed first, the pending resumption goes with it.
class Waker
{
public:
    void resumeLater(std::coroutine_handle<> h)
    {
        QTimer::singleShot(0, &m_context, [h] { h.resume(); });
    }
    QObject* context() { return &m_context; }

private:
    QObject m_context;
};

// Goes on at the event loop's next turn: what waits (paint, a click on Cancel) is handled
// between two blocks of work.
inline Task<void> nextTurn()
{
    struct Turn
    {
        Waker* waker;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> h) const { waker->resumeLater(h); }
        void await_resume() const noexcept {}
    };
    // A local of the frame: a pending resumption goes with the frame when it is dropped first.
    Waker waker;
    co_await Turn{&waker};
}

namespace TaskDetail {
// Suspends until `arm` has set up whatever resumes the frame. Awaited as a named local: the
// state an await needs lives in named locals of the frame, never in a temporary of the co_await
// expression (which this compiler does not always destroy once).
struct Suspend
{
    std::function<void(std::coroutine_handle<>)> arm;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const { arm(h); }
    void await_resume() const noexcept {}
};
} // namespace TaskDetail

// Goes on when the reply has finished. Always at a later turn of the event loop: a reply that
// ends inside abort() must not be deleted by the work that goes on.
inline Task<void> replyFinished(QNetworkReply* reply)
{
    if (reply->isFinished()) co_return;
    Waker waker;
    const TaskDetail::Suspend untilFinished{[reply, &waker](std::coroutine_handle<> h) {
        QObject::connect(reply, &QNetworkReply::finished, waker.context(),
                         [&waker, h] { waker.resumeLater(h); });
    }};
    co_await untilFinished;
}

// Goes on when the socket can be read (or written), or after `ms` at the latest; true when it
// is ready.
inline Task<bool> socketReady(qintptr fd, QSocketNotifier::Type type, int ms)
{
    QSocketNotifier notifier(fd, type);
    QTimer timer;
    timer.setSingleShot(true);
    Waker waker;
    bool ready = false;
    bool resumed = false;
    const TaskDetail::Suspend untilReady{[&](std::coroutine_handle<> h) {
        auto go = [&, h](bool isReady) {
            // Once only: the notifier and the timer may both have fired by now.
            if (resumed) return;
            resumed = true;
            ready = isReady;
            notifier.setEnabled(false);
            timer.stop();
            waker.resumeLater(h);
        };
        QObject::connect(&notifier, &QSocketNotifier::activated, &notifier, [go] { go(true); });
        QObject::connect(&timer, &QTimer::timeout, &timer, [go] { go(false); });
        timer.start(ms);
    }};
    co_await untilReady;
    co_return ready;
}

// A task as a QObject: finished() is emitted once it has ended, for whoever waits by signal
// (floka-cli's event loop, a test's QSignalSpy).
class TaskSignal : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    template <typename T> void start(Task<T>& task)
    {
        task.start([self = QPointer<TaskSignal>(this)] {
            if (self) Q_EMIT self->finished();
        });
    }
Q_SIGNALS:
    void finished();
};
