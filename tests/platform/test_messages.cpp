// Message order: posted before paint, send synchronous, quit after what was
// posted, timers coalesced, nested loops keep posted messages flowing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <string>
#include <vector>

#include "platform/message_queue.h"
#include "platform/msgbox.h"
#include "platform/window.h"

namespace {

// Drives a window whose procedure writes a short tag for chosen messages into a shared log, then
// compares the log with the order the queue has to keep. Every test starts from makeWindow, which
// lets the startup messages run and then empties the log, so that only what the test causes is
// recorded. The tests then post, send, invalidate or set timers, let the messages run, and read
// the log. The nested loop test also relies on a shared flag that the procedure sets.
std::vector<std::string> logged;
bool modalDone = false;

LRESULT LOGPROC(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT: {
            logged.push_back("paint");
            PAINTSTRUCT ps;
            // Beginning and ending the paint marks the window valid; without that it would still
            // count as needing paint and the message would come again.
            BeginPaint(hWnd, &ps);
            EndPaint(hWnd, &ps);
            return 0;
        }
        case WM_TIMER: logged.push_back("timer" + std::to_string(wParam)); return 0;
        case WM_USER + 1:
            logged.push_back("user" + std::to_string(wParam));
            // 99 is the signal to stop: it raises the flag that the nested loop is watching.
            if (wParam == 99) modalDone = true;
            // A result other than 0 lets the send test tell this answer from the one a dead window
            // gives.
            return 7;
        case WM_CREATE: logged.push_back("create"); return 0;
        case WM_DESTROY: logged.push_back("destroy"); return 0;
        default: return DefWindowProc(hWnd, message, wParam, lParam);
    }
}

HWND makeWindow() {
    // The class is registered once for the whole run; if that fails, the flag stays false and the
    // next call tries again.
    static bool registered = false;
    if (!registered) {
        WNDCLASS wc;
        wc.lpfnWndProc = LOGPROC;
        wc.lpszClassName = "LogWindow";
        registered = RegisterClass(&wc);
    }
    HWND w = CreateWindow("LogWindow", "log", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr, 0, nullptr);
    ShowWindow(w, SW_SHOW);
    // Creation and the first paint are logged here and then cleared, which leaves a valid window
    // and an empty log.
    PumpPendingMessages();
    logged.clear();
    return w;
}

TEST(MessageQueue, PostedMessagesComeInOrderAndBeforeThePaint) {
    HWND w = makeWindow();
    // The window is made invalid before the posts, yet its paint must come last: order depends on
    // the kind of message, not on arrival.
    InvalidateRect(w, nullptr, FALSE);
    PostMessage(w, WM_USER + 1, 1, 0);
    PostMessage(w, WM_USER + 1, 2, 0);
    PumpPendingMessages();
    EXPECT_EQ(logged, (std::vector<std::string>{"user1", "user2", "paint"}));
    DestroyWindow(w);
}

TEST(MessageQueue, SendMessageRunsAtOnceAndReturnsTheResult) {
    HWND w = makeWindow();
    PostMessage(w, WM_USER + 1, 1, 0);
    EXPECT_EQ(SendMessage(w, WM_USER + 1, 9, 0), 7);
    // The earlier post is still waiting, because a send calls the procedure directly and does not
    // empty the queue first.
    EXPECT_EQ(logged, (std::vector<std::string>{"user9"}));
    PumpPendingMessages();
    EXPECT_EQ(logged.back(), "user1");
    DestroyWindow(w);
}

TEST(MessageQueue, QuitEndsTheLoopAfterWhatWasPostedBefore) {
    HWND w = makeWindow();
    PostMessage(w, WM_USER + 1, 1, 0);
    PostQuitMessage(3);
    PostMessage(w, WM_USER + 1, 2, 0);
    MSG msg;
    std::vector<UINT> seen;
    // The loop ends when GetMessage returns zero for the quit, with the exit code 3 left in
    // wParam. The second post is already queued by then but is not taken.
    while (GetMessage(&msg, nullptr, 0, 0)) {
        seen.push_back(msg.message);
        DispatchMessage(&msg);
    }
    EXPECT_EQ(msg.wParam, 3u);
    EXPECT_EQ(logged, (std::vector<std::string>{"user1"}));
    PumpPendingMessages();  // the one posted after the quit
    EXPECT_EQ(logged.back(), "user2");
    DestroyWindow(w);
}

TEST(MessageQueue, UpdateWindowPaintsSynchronouslyOnlyWhenInvalid) {
    HWND w = makeWindow();
    UpdateWindow(w);
    EXPECT_TRUE(logged.empty());
    InvalidateRect(w, nullptr, FALSE);
    UpdateWindow(w);
    EXPECT_EQ(logged, (std::vector<std::string>{"paint"}));
    DestroyWindow(w);
}

TEST(MessageQueue, TimerMessagesAreCoalescedWhileOneWaits) {
    HWND w = makeWindow();
    SetTimer(w, 104, 2, nullptr);
    // Let the timer fire many times without handling any message.
    QElapsedTimer clock;
    clock.start();
    // (On a loaded machine the first tick may come late: wait for it, then for more.)
    while (PendingMessageCount() == 0 && clock.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // Another 60 ms at a 2 ms interval leaves room for about 30 ticks, and still only one message
    // may wait.
    clock.restart();
    while (clock.elapsed() < 60) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_EQ(PendingMessageCount(), 1);
    KillTimer(w, 104);
    EXPECT_EQ(PendingMessageCount(), 0);  // KillTimer drops a waiting tick
    DestroyWindow(w);
}

TEST(MessageQueue, TimerTicksArriveWithTheirIdentifier) {
    HWND w = makeWindow();
    SetTimer(w, 104, 10, nullptr);
    bool two = false;
    // Up to 200 rounds of 5 ms give about a second for two ticks 10 ms apart. The log keeps
    // growing, so each round counts from zero.
    for (int i = 0; i < 200 && !two; ++i) {
        PumpMessagesFor(5);
        int ticks = 0;
        for (auto& s : logged) ticks += s == "timer104";
        two = ticks >= 2;
    }
    EXPECT_TRUE(two);
    KillTimer(w, 104);
    DestroyWindow(w);
}

TEST(MessageQueue, MessagesToADestroyedWindowAreDropped) {
    HWND w = makeWindow();
    PostMessage(w, WM_USER + 1, 1, 0);
    DestroyWindow(w);
    // The destroy message is handled inside the call itself, while the earlier post is still
    // queued and must never arrive.
    EXPECT_EQ(logged, (std::vector<std::string>{"destroy"}));
    PumpPendingMessages();
    EXPECT_EQ(logged.size(), 1u);
    EXPECT_FALSE(PostMessage(w, WM_USER + 1, 2, 0));
    EXPECT_EQ(SendMessage(w, WM_USER + 1, 2, 0), 0);
}

TEST(MessageQueue, ANestedLoopRunsUntilItsConditionHolds) {
    HWND w = makeWindow();
    // The flag outlives a test, so it is lowered before the loop starts.
    modalDone = false;
    PostMessage(w, WM_USER + 1, 1, 0);
    PostMessage(w, WM_USER + 1, 99, 0);  // its handler ends the loop
    PostMessage(w, WM_USER + 1, 2, 0);
    RunModalLoop(&modalDone);
    EXPECT_EQ(logged, (std::vector<std::string>{"user1", "user99"}));
    PumpPendingMessages();
    EXPECT_EQ(logged.back(), "user2");
    DestroyWindow(w);
}

TEST(MessageBoxes, PostedMessagesFlowWhileABoxIsUp) {
    HWND w = makeWindow();
    PostMessage(w, WM_USER + 1, 1, 0);
    // The box blocks the test, so its closing has to be scheduled beforehand.
    QTimer::singleShot(100, [] {
        if (QWidget* box = QApplication::activeModalWidget()) box->close();
    });
    EXPECT_EQ(MessageBox(w, "Connected", "Zentyl", MB_OK), IDOK);
    EXPECT_EQ(logged, (std::vector<std::string>{"user1"}));
    DestroyWindow(w);
}

TEST(MessageBoxes, AutoAnsweredBoxesAreRecordedWithTextCaptionAndOwner) {
    HWND w = makeWindow();
    MessageBoxAutoAnswer(true, IDOK);
    MessageBoxClearRecords();
    EXPECT_EQ(MessageBox(w, "Host not found", "Error", MB_OK | MB_ICONSTOP), IDOK);
    ASSERT_EQ(MessageBoxCount(), 1);
    EXPECT_STREQ(MessageBoxAt(0)->text, "Host not found");
    EXPECT_STREQ(MessageBoxAt(0)->caption, "Error");
    EXPECT_EQ(MessageBoxAt(0)->owner, w);
    EXPECT_EQ(MessageBoxAt(0)->type & MB_ICONSTOP, MB_ICONSTOP);
    // The automatic answer stays on until it is switched off, and would otherwise also answer
    // boxes of later tests.
    MessageBoxAutoAnswer(false);
    DestroyWindow(w);
}

}  // namespace
