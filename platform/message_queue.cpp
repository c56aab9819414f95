// The message queue and loop over Qt's event loop.
#include "platform/message_queue.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <deque>
#include <map>
#include <utility>

#include "platform/window_internal.h"

namespace {

// Gives the program a message queue and loop while Qt's event loop runs underneath. Posted
// messages, timer ticks and quit requests share one queue; paint messages are never stored but
// made up on demand when the queue is empty and a window needs painting. The blocking, modal and
// pumping loops all take messages through takeMessage and hand them to the window procedure
// through DispatchMessage. Timers are kept beside the queue, with a flag tying each one to its
// queued tick.
std::deque<MSG> queue;
// Set when a pump swallows WM_QUIT, and held with its code until TakeQuitMessage collects it.
bool quitSeen = false;
int quitCode = 0;

struct TimerEntry {
    QTimer* timer = nullptr;
    // True while a tick of this timer is in the queue, so a slow program gets one waiting WM_TIMER
    // instead of a growing pile.
    bool pending = false;
};
std::map<std::pair<HWND, UINT>, TimerEntry> timers;

bool anythingWaiting() { return !queue.empty() || WindowNeedingPaint() != nullptr; }

// Takes the next message: posted ones in order, then a paint.
bool takeMessage(MSG* msg) {
    if (!queue.empty()) {
        *msg = queue.front();
        queue.pop_front();
        if (msg->message == WM_TIMER) {
            // Taking the tick out lets the timer queue its next one. The timer may already have
            // been killed, hence the check.
            auto it = timers.find({msg->hwnd, static_cast<UINT>(msg->wParam)});
            if (it != timers.end()) it->second.pending = false;
        }
        return true;
    }
    if (HWND w = WindowNeedingPaint()) {
        *msg = MSG{w, WM_PAINT, 0, 0};
        return true;
    }
    return false;
}

// Runs Qt's loop until a message waits or *done turns true.
bool waitForMessage(const bool* done) {
    for (;;) {
        // Messages are tested before the flag, so one already waiting is still delivered after
        // *done turns true.
        if (anythingWaiting()) return true;
        if (done && *done) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        QCoreApplication::sendPostedEvents();
    }
}

}  // namespace

// A null window is accepted, and DispatchMessage then ignores the message; a window that is no
// longer live is refused.
BOOL PostMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (hWnd && !LiveWindow(hWnd)) return FALSE;
    queue.push_back(MSG{hWnd, message, wParam, lParam});
    return TRUE;
}

// Calls the window procedure directly, so the message overtakes everything in the queue. A dead
// window or a missing procedure gives 0.
LRESULT SendMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    PlatformWindow* w = LiveWindow(hWnd);
    if (!w || !w->cls.proc) return 0;
    return w->cls.proc(hWnd, message, wParam, lParam);
}

void PostQuitMessage(int exitCode) { queue.push_back(MSG{nullptr, WM_QUIT, static_cast<WPARAM>(exitCode), 0}); }

// The window and range filters are ignored: the next message of any kind is returned, and WM_QUIT
// ends the caller's loop through FALSE.
BOOL GetMessage(MSG* msg, HWND, UINT, UINT) {
    waitForMessage(nullptr);
    takeMessage(msg);
    return msg->message == WM_QUIT ? FALSE : TRUE;
}

BOOL PeekMessage(MSG* msg, HWND, UINT, UINT, UINT remove) {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (!anythingWaiting()) return FALSE;
    if (remove == PM_REMOVE) return takeMessage(msg) ? TRUE : FALSE;
    // Without PM_REMOVE the message is only copied. A WM_TIMER seen this way stays queued and its
    // timer stays pending.
    if (!queue.empty())
        *msg = queue.front();
    else
        *msg = MSG{WindowNeedingPaint(), WM_PAINT, 0, 0};
    return TRUE;
}

BOOL TranslateMessage(const MSG*) { return FALSE; }

LRESULT DispatchMessage(const MSG* msg) {
    if (!msg->hwnd) return 0;
    return SendMessage(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

UINT SetTimer(HWND hWnd, UINT id, UINT milliseconds, TIMERPROC) {
    // Setting the same window and number again reuses the QTimer and restarts it with the new
    // interval.
    auto& entry = timers[{hWnd, id}];
    if (!entry.timer) {
        entry.timer = new QTimer();
        entry.timer->setTimerType(Qt::PreciseTimer);
        // Captures the key and not the entry, because the entry may have been erased by the time
        // the timer fires.
        QObject::connect(entry.timer, &QTimer::timeout, [hWnd, id]() {
            auto it = timers.find({hWnd, id});
            if (it == timers.end() || it->second.pending) return;
            if (!LiveWindow(hWnd)) return;
            it->second.pending = true;
            queue.push_back(MSG{hWnd, WM_TIMER, id, 0});
        });
    }
    entry.timer->start(static_cast<int>(milliseconds));
    return id ? id : 1;
}

BOOL KillTimer(HWND hWnd, UINT id) {
    auto it = timers.find({hWnd, id});
    if (it == timers.end()) return FALSE;
    it->second.timer->stop();
    it->second.timer->deleteLater();
    timers.erase(it);
    // A tick may already be queued; removing it keeps WM_TIMER from arriving after the timer was
    // killed.
    for (auto q = queue.begin(); q != queue.end();) {
        if (q->message == WM_TIMER && q->hwnd == hWnd && q->wParam == id)
            q = queue.erase(q);
        else
            ++q;
    }
    return TRUE;
}

void RunModalLoop(const bool* done) {
    while (!*done) {
        if (!waitForMessage(done)) break;
        MSG msg;
        takeMessage(&msg);
        if (msg.message == WM_QUIT) {
            // The quit message goes back to the front so that the enclosing loop sees it next and
            // ends too.
            queue.push_front(msg);
            break;
        }
        DispatchMessage(&msg);
    }
}

void PumpPendingMessages() {
    // The limit ends the pump even if handlers keep posting new messages or a window keeps asking
    // to be painted.
    for (int round = 0; round < 100000; ++round) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents();
        MSG msg;
        if (!takeMessage(&msg)) {
            // With nothing left to take, Qt gets one more turn, and the pump returns only if that
            // brought no new message.
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            if (!anythingWaiting()) return;
            continue;
        }
        if (msg.message == WM_QUIT) {
            quitSeen = true;
            quitCode = static_cast<int>(msg.wParam);
            continue;
        }
        DispatchMessage(&msg);
    }
}

void PumpMessagesFor(int milliseconds, const bool* until) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds) {
        if (until && *until) return;
        PumpPendingMessages();
        if (until && *until) return;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
        // A short nested loop lets about a millisecond pass, so the outer loop doesn't spin while
        // idle.
        QEventLoop loop;
        QTimer::singleShot(1, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

int PendingMessageCount() { return static_cast<int>(queue.size()); }

// Reports a quit once: either one a pump has already swallowed or the first still queued, which is
// removed. Later calls return false until another quit arrives.
bool TakeQuitMessage(int* exitCode) {
    if (!quitSeen) {
        for (auto q = queue.begin(); q != queue.end(); ++q)
            if (q->message == WM_QUIT) {
                quitSeen = true;
                quitCode = static_cast<int>(q->wParam);
                queue.erase(q);
                break;
            }
    }
    if (!quitSeen) return false;
    if (exitCode) *exitCode = quitCode;
    quitSeen = false;
    return true;
}

void DropMessagesFor(HWND hWnd) {
    for (auto q = queue.begin(); q != queue.end();) {
        if (q->hwnd == hWnd)
            q = queue.erase(q);
        else
            ++q;
    }
    // The window's timers go as well, since they would otherwise keep firing for a handle that is
    // no longer in use.
    for (auto it = timers.begin(); it != timers.end();) {
        if (it->first.first == hWnd) {
            it->second.timer->stop();
            it->second.timer->deleteLater();
            it = timers.erase(it);
        } else {
            ++it;
        }
    }
}
