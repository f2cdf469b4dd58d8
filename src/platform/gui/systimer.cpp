// System timers on QTimer: a timer of the main thread fires in every event
// loop that thread runs, QDialog::exec and QMessageBox::exec included.
#include "platform/gui/systimer.h"

#include <QCoreApplication>
#include <QTimer>

#include <map>
#include <memory>

namespace {

struct SYSTIMER {
    std::unique_ptr<QTimer> TIMER;
    std::shared_ptr<std::function<void()>> PROC;
};

std::map<int, SYSTIMER>& Timers()
{
    static std::map<int, SYSTIMER> timers;
    return timers;
}

int g_next = 0;

} // namespace

int SETSYSTEMTIMER(int milliseconds, std::function<void()> proc)
{
    const int id = ++g_next;
    SYSTIMER t;
    t.TIMER = std::make_unique<QTimer>();
    t.TIMER->setInterval(milliseconds < 1 ? 1 : milliseconds);
    t.TIMER->setTimerType(Qt::PreciseTimer);
    t.PROC = std::make_shared<std::function<void()>>(std::move(proc));
    std::weak_ptr<std::function<void()>> weak = t.PROC;
    QObject::connect(t.TIMER.get(), &QTimer::timeout, [weak] {
        // The callback may stop its own timer: it is held while it runs.
        if (auto p = weak.lock())
            if (*p)
                (*p)();
    });
    t.TIMER->start();
    Timers()[id] = std::move(t);
    return id;
}

bool KILLSYSTEMTIMER(int id)
{
    auto it = Timers().find(id);
    if (it == Timers().end())
        return false;
    it->second.TIMER->stop();
    // Freed later: the timer may be the one whose timeout is running.
    it->second.TIMER.release()->deleteLater();
    Timers().erase(it);
    return true;
}

bool SYSTEMTIMERRUNNING(int id)
{
    return Timers().count(id) != 0;
}
