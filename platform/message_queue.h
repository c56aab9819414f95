// The message queue: posting and sending window messages, the loop that
// gets and dispatches them, and timers.
//
// One thread, one queue. PostMessage appends in order; SendMessage calls the
// window procedure at once. WM_PAINT is produced by GetMessage only when no
// posted message waits and some window has an update area. A timer has at
// most one WM_TIMER waiting. WM_QUIT is queued behind what was posted before.
#pragma once
#include "platform/types.h"

BOOL PostMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SendMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);

// Waits for the next message. Returns FALSE for WM_QUIT, TRUE otherwise.
BOOL GetMessage(MSG* msg, HWND hWnd, UINT filterMin, UINT filterMax);
constexpr UINT PM_NOREMOVE = 0;
constexpr UINT PM_REMOVE = 1;
// Does not wait; TRUE when a message was there.
BOOL PeekMessage(MSG* msg, HWND hWnd, UINT filterMin, UINT filterMax, UINT remove);
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessage(const MSG* msg);
LRESULT DefWindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

using TIMERPROC = void (*)(HWND, UINT, UINT, DWORD);
UINT SetTimer(HWND hWnd, UINT id, UINT milliseconds, TIMERPROC proc);
BOOL KillTimer(HWND hWnd, UINT id);

// Runs a nested loop (for modal boxes and dialogs) until *done becomes true
// or WM_QUIT arrives; a WM_QUIT met here is put back for the outer loop.
void RunModalLoop(const bool* done);

// For tests: handle every message that is waiting now (posted ones, paints,
// due timers, Qt's own events), without waiting for more.
void PumpPendingMessages();
// For tests: pump for up to `milliseconds`, returning early once *until is true.
void PumpMessagesFor(int milliseconds, const bool* until = nullptr);
// Number of posted messages waiting (tests).
int PendingMessageCount();
// For tests: whether a WM_QUIT was met by the pump helpers, and its code.
bool TakeQuitMessage(int* exitCode);
