// Runs the program's dialogs with scripted user actions: the templates (when
// the program's own are not registered), a stand-in terminal window that
// records the messages it gets, and the record of sent texts.
#pragma once
#include <gtest/gtest.h>
#include <cstring>
#include <functional>
#include <string>
#include <vector>
#include "app/startup.h"
#include "config/dialing.h"
#include "config/send_capture.h"
#include "link/network.h"
#include "link/send.h"
#include "platform/common_dialogs.h"
#include "platform/dialog.h"
#include "platform/message_queue.h"
#include "platform/msgbox.h"
#include "platform/window.h"

// Runs a modal dialog against a real main window and leaves its side effects where a test can
// check them. A test passes run() a script that works the controls by id. Messages reaching the
// main window go through its window procedure into one vector shared by the whole process, while
// sent text lands in a vector owned by the fixture. SetUp has to come before a dialog is opened,
// because it registers the templates and window class, creates the window and resets the globals.
// TearDown drains the queue before it takes these apart.
struct RecordedMessage {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
inline std::vector<RecordedMessage> recorded_messages;

// Keeps commands and messages from WM_USER upwards, so creation, painting and focus traffic does
// not fill the record. Recorded or not, a message still goes on to DefWindowProc, which the window
// needs to work normally, for example to store its title.
inline LRESULT RECORDINGPROC(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND || message >= WM_USER) recorded_messages.push_back({message, wParam, lParam});
    return DefWindowProc(hWnd, message, wParam, lParam);
}

inline void register_test_templates() {
    struct Named {
        const char* name;
        const char* caption;
        std::vector<DialogControlTemplate> controls;
    };
    // Static because a DialogTemplate holds bare pointers to the strings and to the vector's
    // elements. The table is built on the first call and keeps its addresses after the function
    // returns.
    static const std::vector<Named> all = {
        {"Dialing", "Dialing Directory",
         {{DC_DROPDOWNLIST, 201, "", 5, 5, 100, 60, 0},
          {DC_CHECKBOX, 206, "Dial on Startup", 110, 5, 60, 10, 0},
          {DC_EDIT, 207, "", 110, 20, 40, 12, 0},
          {DC_EDIT, 205, "", 5, 40, 100, 12, 0},
          {DC_EDIT, 204, "", 5, 55, 100, 12, 0},
          {DC_DEFPUSHBUTTON, 1, "Connect", 5, 75, 40, 14, 0},
          {DC_PUSHBUTTON, 202, "Add", 50, 75, 40, 14, 0},
          {DC_PUSHBUTTON, 203, "Delete", 95, 75, 40, 14, 0},
          {DC_PUSHBUTTON, 2, "Cancel", 140, 75, 40, 14, 0}}},
        {"Config", "Config",
         {{DC_EDIT, 301, "", 5, 5, 30, 12, 0},
          {DC_EDIT, 316, "", 5, 20, 30, 12, 0},
          {DC_RADIOBUTTON, 303, "Com Port 1", 50, 5, 50, 10, 0},
          {DC_RADIOBUTTON, 304, "Com Port 2", 50, 15, 50, 10, 0},
          {DC_RADIOBUTTON, 306, "Com Port 3", 50, 25, 50, 10, 0},
          {DC_RADIOBUTTON, 307, "Com Port 4", 50, 35, 50, 10, 0},
          {DC_RADIOBUTTON, 309, "Win Sock", 50, 45, 50, 10, 0},
          {DC_AUTOCHECKBOX, 313, "WS Debug", 110, 5, 50, 10, 0},
          {DC_CHECKBOX, 310, "Boarder", 110, 15, 50, 10, 0},
          {DC_CHECKBOX, 312, "BS is DEL", 110, 25, 50, 10, 0},
          {DC_CHECKBOX, 314, "Return w/NL", 110, 35, 50, 10, 0},
          {DC_CHECKBOX, 315, "Fast Text", 110, 45, 50, 10, 0},
          {DC_EDIT, 305, "", 5, 60, 100, 12, 0},
          {DC_EDIT, 308, "", 5, 75, 100, 12, 0},
          {DC_EDIT, 311, "", 5, 90, 100, 12, 0},
          {DC_PUSHBUTTON, 302, "ReInitialize", 110, 60, 50, 14, 0},
          {DC_DEFPUSHBUTTON, 1, "OK", 110, 90, 50, 14, 0}}},
        {"Comm_Cfg", "Communications Configuration",
         {{DC_DROPDOWNLIST, 108, "", 5, 5, 50, 60, 0},
          {DC_DROPDOWNLIST, 102, "", 5, 20, 50, 60, 0},
          {DC_DROPDOWNLIST, 103, "", 5, 35, 50, 60, 0},
          {DC_DROPDOWNLIST, 104, "", 5, 50, 50, 60, 0},
          {DC_AUTOCHECKBOX, 105, "CTS Hardware Flow Control", 60, 5, 100, 10, 0},
          {DC_AUTOCHECKBOX, 107, "DTR Hardware Flow Control", 60, 15, 100, 10, 0},
          {DC_AUTOCHECKBOX, 106, "Software Flow Control", 60, 25, 100, 10, 0},
          {DC_EDIT, 109, "", 60, 40, 80, 12, 0},
          {DC_EDIT, 110, "", 60, 55, 40, 12, 0},
          {DC_DEFPUSHBUTTON, 1, "OK", 5, 75, 40, 14, 0},
          {DC_PUSHBUTTON, 2, "Cancel", 50, 75, 40, 14, 0}}},
        {"Font_Config", "Font Configuration",
         {{DC_EDIT, 314, "", 5, 5, 30, 12, 0},
          {DC_EDIT, 102, "", 5, 20, 30, 12, 0},
          {DC_EDIT, 103, "", 5, 35, 30, 12, 0},
          {DC_PUSHBUTTON, 104, "ForeGnd", 50, 5, 40, 14, 0},
          {DC_PUSHBUTTON, 105, "BackGnd", 50, 20, 40, 14, 0},
          {DC_AUTOCHECKBOX, 106, "Smooth", 50, 35, 40, 10, 0},
          {DC_LTEXT, 332, "Hits", 5, 50, 100, 10, 0},
          {DC_LTEXT, 331, "Size", 5, 60, 100, 10, 0},
          {DC_DEFPUSHBUTTON, 1, "OK", 5, 75, 40, 14, 0},
          {DC_PUSHBUTTON, 2, "Cancel", 50, 75, 40, 14, 0}}},
        {"Contrast", "Contrast",
         {{DC_VSCROLLBAR, 101, "", 5, 5, 10, 60, 0},
          {DC_DEFPUSHBUTTON, 1, "OK", 20, 5, 40, 14, 0},
          {DC_PUSHBUTTON, 2, "Cancel", 20, 25, 40, 14, 0}}},
        {"AboutBox", "About Zentyl", {{DC_DEFPUSHBUTTON, 1001, "OK", 5, 5, 40, 14, 0}}},
    };
    for (const Named& n : all) {
        // A name that is already registered is left as it is. The program's own template therefore
        // wins over this one, and the call from every SetUp adds nothing after the first time.
        if (FindDialogTemplate(n.name)) continue;
        DialogTemplate t{n.name, n.caption, 200, 110, 0, n.controls.data(), static_cast<int>(n.controls.size())};
        RegisterDialogTemplate(t);
    }
}

// Base for the dialog tests. The test library builds a new object for each test, so sent starts
// empty, while the recorded messages and the program's settings are globals and must be reset by
// hand.
struct DialogTest : ::testing::Test {
    std::vector<std::string> sent;
    HWND main_window = nullptr;
    void SetUp() override {
        register_test_templates();
        static bool registered = false;
        // SetUp runs once per test but a window class name is registered once per process, hence
        // the static flag. The window itself is made anew for each test.
        if (!registered) {
            WNDCLASS wc;
            wc.lpfnWndProc = RECORDINGPROC;
            wc.lpszClassName = "ZentylDialogTestMain";
            RegisterClass(&wc);
            registered = true;
        }
        // The caption "Zentyl" is the starting title that tests compare with to see whether a
        // connection renamed the window.
        main_window = CreateWindow("ZentylDialogTestMain", "Zentyl", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr,
                                   nullptr, 0, nullptr);
        Main_hWnd = main_window;
        SetUpData.instance_num = 1;
        // Cleared after the window is created, so that nothing recorded during its creation is
        // counted as the dialog's work.
        recorded_messages.clear();
        // A global now points into this fixture object. TearDown must set it back to null before
        // the object goes away, or later sends would write to freed memory.
        Config_Send_Capture = &sent;
        MessageBoxAutoAnswer(true);
        MessageBoxClearRecords();
        CommonDialogsAnswer(true);
        CommonDialogsClear();
        remove_all_dialing_names();
        Default_Dial = 0;
        // -1 is the network choice and a positive number is a com port, as the "Config" dialog
        // sets them. Network tests rely on this default; tests for a modem set their own port.
        DefCommPort = -1;
        Sock = INVALID_SOCKET;
        Proxy_Addr[0] = 0;
        Test_Mode = 0;
        Port_Swapped = 0;
        Use_Cmd_Line = 0;
    }
    void TearDown() override {
        // Comes first, while the window and the capture still exist, so that messages posted by
        // this test are delivered here and not during the next one.
        PumpPendingMessages();
        Config_Send_Capture = nullptr;
        MessageBoxAutoAnswer(false);
        CommonDialogsAnswer(false);
        remove_all_dialing_names();
        if (IsWindow(main_window)) DestroyWindow(main_window);
        Main_hWnd = nullptr;
        Port_Swapped = 0;
        DefCommPort = 0;
    }
    // Runs the dialog with `script` acting on it; the dialog's result.
    int run(const char* name, DLGPROC proc, std::function<void(HWND)> script) {
        // The script must be in place before DialogBox is called, since that call runs the dialog
        // modally and returns when it is over. It is moved, so one script serves one run; a test
        // with two dialogs passes two.
        SetNextDialogScript(std::move(script));
        return DialogBox(0, name, main_window, proc);
    }
    // Longer text is cut to 199 characters by the buffer, which starts out empty.
    static std::string text_of(HWND hDlg, int id) {
        char buf[200] = "";
        GetDlgItemText(hDlg, id, buf, sizeof buf);
        return buf;
    }
    // Asks for the item count and then copies the items in display order. CB_GETLBTEXT is given no
    // buffer size, so an item has to fit in 200 bytes with its terminator. A count of zero, or the
    // negative CB_ERR, gives an empty vector.
    static std::vector<std::string> list_items(HWND hDlg, int id) {
        std::vector<std::string> out;
        int n = static_cast<int>(SendDlgItemMessage(hDlg, id, CB_GETCOUNT, 0, 0));
        for (int i = 0; i < n; ++i) {
            char buf[200] = "";
            SendDlgItemMessage(hDlg, id, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buf));
            out.push_back(buf);
        }
        return out;
    }
    // Zero-based index of the chosen item, or -1 (CB_ERR) when nothing is chosen.
    static int selection(HWND hDlg, int id) {
        return static_cast<int>(SendDlgItemMessage(hDlg, id, CB_GETCURSEL, 0, 0));
    }
    // Compares the message and wParam and ignores lParam. It sees what RECORDINGPROC has already
    // received, so a test expecting a posted message calls PumpPendingMessages first.
    int count_messages(UINT message, WPARAM wParam) const {
        int n = 0;
        for (const auto& m : recorded_messages)
            if (m.message == message && m.wParam == wParam) ++n;
        return n;
    }
};
