/*
 * Holds one text block in the process, to be read or replaced only between an open and a close. A
 * second open fails until the first is closed.
 */
#include "input/clipboard_text.h"
#include <string>

namespace {
std::string clipboard_block;
bool clipboard_has_text = false;
bool clipboard_is_open = false;
bool clipboard_open_fails = false;
}  // namespace

bool clipboard_open(HWND) {
    if (clipboard_open_fails || clipboard_is_open) return false;
    clipboard_is_open = true;
    return true;
}

void clipboard_close() { clipboard_is_open = false; }

bool clipboard_set_text(const char* text, int length) {
    if (!clipboard_is_open) return false;
    // A negative length counts as 0.
    clipboard_block.assign(text, static_cast<std::size_t>(length < 0 ? 0 : length));
    // The NUL is part of the reported size: "abc" gives 4.
    clipboard_block.push_back('\0');
    clipboard_has_text = true;
    return true;
}

const char* clipboard_get_text(int* size) {
    if (!clipboard_is_open || !clipboard_has_text) return nullptr;
    *size = static_cast<int>(clipboard_block.size());
    return clipboard_block.data();
}

void clipboard_fail_open(bool fail) { clipboard_open_fails = fail; }
