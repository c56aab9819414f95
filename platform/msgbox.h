// Message boxes and the bell.
#pragma once
#include "platform/types.h"

// Modal; posted messages keep flowing while it is up. Returns IDOK etc.
int MessageBox(HWND owner, const char* text, const char* caption, UINT type);

// For tests: instead of showing boxes, record them and answer at once.
struct MessageBoxRecord {
    HWND owner;
    char text[512];
    char caption[128];
    UINT type;
};
void MessageBoxAutoAnswer(bool on, int answer = IDOK);
int MessageBoxCount();
const MessageBoxRecord* MessageBoxAt(int index);
void MessageBoxClearRecords();

// The bell: plays the named sound as the system's beep; a null name stops
// the sound that plays.
constexpr UINT SND_SYNC = 0x0000;
constexpr UINT SND_ASYNC = 0x0001;
constexpr UINT SND_NODEFAULT = 0x0002;
BOOL sndPlaySound(const char* soundName, UINT flags);
BOOL MessageBeep(UINT type);
int BellCount();  // tests
