// Global memory blocks and the system clipboard (plain text).
#pragma once
#include <cstddef>
#include "platform/types.h"

struct PlatformGlobal;
using HGLOBAL = PlatformGlobal*;
using HANDLE = void*;

constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GMEM_DDESHARE = 0x2000;
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;

// A block of `bytes` bytes (at least one); nullptr when it cannot be had.
HGLOBAL GlobalAlloc(UINT flags, DWORD bytes);
void* GlobalLock(HGLOBAL mem);
BOOL GlobalUnlock(HGLOBAL mem);
DWORD GlobalSize(HGLOBAL mem);
HGLOBAL GlobalFree(HGLOBAL mem);  // nullptr on success

constexpr UINT CF_TEXT = 1;

// One opener at a time: a second open before the close fails.
BOOL OpenClipboard(HWND owner);
BOOL CloseClipboard();
BOOL EmptyClipboard();  // only while open
// Hands a block of NUL-terminated Windows-1252 text to the clipboard, which
// then owns it (the caller must not free it). Line ends CR LF reach other
// programs as LF. Returns the block, or nullptr when the clipboard is not open.
HANDLE SetClipboardData(UINT format, HGLOBAL mem);
// The clipboard's text as a block that the clipboard owns until it is
// closed: Windows-1252, lines ended by CR LF, NUL-terminated; nullptr when
// the clipboard is not open or holds no text.
HGLOBAL GetClipboardData(UINT format);
BOOL IsClipboardFormatAvailable(UINT format);

// For tests: make OpenClipboard fail as when another program holds it.
void ClipboardFailOpen(bool on);
