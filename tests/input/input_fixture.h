// The input subsystem's tests: every list and flag back to its start state,
// and the texts sent to the host recorded one entry per send call.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/startup.h"
#include "input/dump.h"
#include "input/keyboard.h"
#include "input/line_editor.h"
#include "input/reactive.h"
#include "input/send_capture.h"
#include "link/send.h"
#include "link/telnet.h"
#include "platform/clipboard.h"
#include "platform/keyboard.h"
#include "platform/msgbox.h"
#include "terminal/screen_model.h"

namespace input_test {

// Scan codes of the modifier keys.
constexpr int LSHIFT = 0x2A, RSHIFT = 0x36, LCTRL = 0x1D, CTRL2 = 0x1E;

// Builds the lParam of a key message: repeat count 1 in the low word and the scan code in bits 16
// to 23. A release also sets bits 30 and 31, for "was down before" and "going up". Left Shift
// gives 0x002A0001 when pressed and 0xC02A0001 when released.
inline LPARAM key_data(int scan, bool release = false) {
    DWORD v = 1u | (static_cast<DWORD>(scan & 0xFF) << 16);
    if (release) v |= 0xC0000000u;
    return static_cast<LPARAM>(v);
}

class Input : public ::testing::Test {
protected:
    std::vector<std::string> sent;

    void SetUp() override {
        Main_hWnd = nullptr;
        Keyboard_Mode = 0;
        Bs_Is_Del = -1;
        Local_Echo = 0;
        Return_With_NL = 0;
        ANSICursorKeys = 1;
        Test_Mode = 0;
        DefCommPort = -1;
        Winsock_Output_Length = 0;
        Winsock_Send_Full = 0;
        Size_Y = 25;
        remove_all_keyboard_redefines();
        remove_all_reactive_commands();
        stop_line_mode();
        add_to_outstring_buffer(255);
        Dump_Reset();
        Default_Reactive = 0;
        ClipboardFailOpen(false);
        MessageBoxAutoAnswer(true);
        MessageBoxClearRecords();
        // Connected last, so that whatever the resets above may send does not appear in the test's
        // list.
        Input_Send_Capture = &sent;
    }
    void TearDown() override {
        // Disconnected before the other cleanup, because the list is a member of this fixture and
        // the global pointer must not outlive it.
        Input_Send_Capture = nullptr;
        remove_all_keyboard_redefines();
        remove_all_reactive_commands();
        stop_line_mode();
        Dump_Reset();
        Keyboard_Mode = 0;
        Local_Echo = 0;
        Test_Mode = 0;
        DefCommPort = 0;
        MessageBoxAutoAnswer(false);
    }

    // A key pressed (and released) in the terminal window, with the
    // modifier keys given as scan codes held around it.
    void press(int vk, std::initializer_list<int> held = {}) {
        // Left and right Shift share virtual key 0x10, and the two Ctrl codes share 0x11; the scan
        // code tells them apart.
        for (int s : held) Interp_Scan(s == LSHIFT || s == RSHIFT ? 0x10 : 0x11, key_data(s));
        Terminal_Key_Down(nullptr, static_cast<WPARAM>(vk), key_data(0));
        // Without these releases the modifier bits would stay in Keyboard_Mode and change the next
        // key.
        for (int s : held) Keyup_Scan(s == LSHIFT || s == RSHIFT ? 0x10 : 0x11, key_data(s, true));
    }
    std::string all_sent() const {
        std::string s;
        for (const std::string& t : sent) s += t;
        return s;
    }
    void type(const char* text) { line_mode_interp(text); }
    void set_clipboard(const std::string& text) {
        // A failed assertion leaves this helper but not the calling test, which goes on with the
        // old clipboard.
        ASSERT_TRUE(OpenClipboard(nullptr));
        EmptyClipboard();
        // CF_TEXT is zero-terminated, so the block needs one byte more than the text.
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(text.size() + 1));
        std::memcpy(GlobalLock(block), text.c_str(), text.size() + 1);
        GlobalUnlock(block);
        // Under the Windows clipboard rules the block belongs to the clipboard from here on, so it
        // is not freed.
        SetClipboardData(CF_TEXT, block);
        CloseClipboard();
    }
    std::string clipboard() {
        std::string s;
        // A clipboard that cannot be opened and one without text both give an empty string.
        if (!OpenClipboard(nullptr)) return s;
        if (HGLOBAL block = GetClipboardData(CF_TEXT)) {
            s = static_cast<const char*>(GlobalLock(block));
            GlobalUnlock(block);
        }
        CloseClipboard();
        return s;
    }
};

}  // namespace input_test
