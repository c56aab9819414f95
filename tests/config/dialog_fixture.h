// Runs the program's dialogs with scripted user actions: the program's
// templates, a stand-in terminal window that records the messages it gets,
// and the record of sent texts.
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
#include "resources/resources.h"

struct RecordedMessage {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
inline std::vector<RecordedMessage> recorded_messages;

inline LRESULT RECORDINGPROC(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND || message >= WM_USER) recorded_messages.push_back({message, wParam, lParam});
    return DefWindowProc(hWnd, message, wParam, lParam);
}

// The program's own templates, as the start-up registers them.
inline void register_test_templates() { Register_Resources(); }

struct DialogTest : ::testing::Test {
    std::vector<std::string> sent;
    HWND main_window = nullptr;
    void SetUp() override {
        register_test_templates();
        static bool registered = false;
        if (!registered) {
            WNDCLASS wc;
            wc.lpfnWndProc = RECORDINGPROC;
            wc.lpszClassName = "ZentylDialogTestMain";
            RegisterClass(&wc);
            registered = true;
        }
        main_window = CreateWindow("ZentylDialogTestMain", "Zentyl", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr,
                                   nullptr, 0, nullptr);
        Main_hWnd = main_window;
        SetUpData.instance_num = 1;
        recorded_messages.clear();
        Config_Send_Capture = &sent;
        MessageBoxAutoAnswer(true);
        MessageBoxClearRecords();
        CommonDialogsAnswer(true);
        CommonDialogsClear();
        remove_all_dialing_names();
        Default_Dial = 0;
        DefCommPort = -1;
        Sock = INVALID_SOCKET;
        Proxy_Addr[0] = 0;
        Test_Mode = 0;
        Port_Swapped = 0;
        Use_Cmd_Line = 0;
    }
    void TearDown() override {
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
        SetNextDialogScript(std::move(script));
        return DialogBox(0, name, main_window, proc);
    }
    static std::string text_of(HWND hDlg, int id) {
        char buf[200] = "";
        GetDlgItemText(hDlg, id, buf, sizeof buf);
        return buf;
    }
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
    static int selection(HWND hDlg, int id) {
        return static_cast<int>(SendDlgItemMessage(hDlg, id, CB_GETCURSEL, 0, 0));
    }
    int count_messages(UINT message, WPARAM wParam) const {
        int n = 0;
        for (const auto& m : recorded_messages)
            if (m.message == message && m.wParam == wParam) ++n;
        return n;
    }
};
