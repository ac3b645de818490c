#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <functional>
#include <utility>

#if defined(__SANITIZE_THREAD__)
extern "C" void __tsan_acquire(void *addr);
extern "C" void __tsan_release(void *addr);
#endif

// Work and news handed between the window's thread and the link's thread.
//
// Qt's queued calls order such hand-offs, but ThreadSanitizer cannot see that order: Qt
// itself is not built with it. So each side tells it. Work posted here travels in an
// event built whole before the sender marks the receiver (release) and posts it; news
// going back by queued signals is marked by the sender before each emit. A receiver
// takes up the marks (acquire) first thing in its event(), before it reads the event.
// Outside a ThreadSanitizer build the marks cost nothing.
namespace ThreadHandoff {

inline void release(const void *channel)
{
#if defined(__SANITIZE_THREAD__)
    __tsan_release(const_cast<void *>(channel));
#else
    Q_UNUSED(channel);
#endif
}

inline void acquire(const void *channel)
{
#if defined(__SANITIZE_THREAD__)
    __tsan_acquire(const_cast<void *>(channel));
#else
    Q_UNUSED(channel);
#endif
}

// A function to run on the receiver's thread.
class CallEvent final : public QEvent
{
public:
    static QEvent::Type kind()
    {
        static const auto type = QEvent::Type(QEvent::registerEventType());
        return type;
    }
    explicit CallEvent(std::function<void()> f)
        : QEvent(kind())
        , m_function(std::move(f))
    {
    }
    void run() { m_function(); }

private:
    std::function<void()> m_function;
};

// Runs f on receiver's thread, after everything posted to it before. The receiver's
// event() hands each event to take().
template <typename F> void post(QObject *receiver, F &&f)
{
    auto *event = new CallEvent(std::function<void()>(std::forward<F>(f)));
    release(receiver);
    QCoreApplication::postEvent(receiver, event);
}

// In receiver's event(): takes up what was marked for it, then runs a posted function
// (true) or leaves any other event to the caller (false).
inline bool take(QObject *receiver, QEvent *event)
{
    acquire(receiver);
    if (event->type() != CallEvent::kind())
        return false;
    static_cast<CallEvent *>(event)->run();
    return true;
}

} // namespace ThreadHandoff
