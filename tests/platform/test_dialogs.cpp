// Modal dialogs and their controls, driven offscreen through the layer.
#include <gtest/gtest.h>

#include <Qt>
#include <cstring>
#include <string>
#include <vector>

#include "platform/dialog.h"
#include "platform/message_queue.h"
#include "platform/window.h"

namespace {

// Drives modal dialogs by script: run() hands a function to SetNextDialogScript, and DialogBox
// calls it with the open dialog, so most checks sit inside the lambdas. TESTPROC logs what it
// receives in seen and ends the dialog with 77 on the command named by endOnCommand, which is why
// scripts usually finish with a click on button 1. Window procedures get no context argument, so
// this state is global, and SetUp resets it for each test. The tests use the control ids below
// directly.
const DialogControlTemplate kControls[] = {
    {DC_LTEXT, IDC_STATIC, "Name", 4, 4, 40, 10, 0},
    {DC_EDIT, 10, "", 48, 4, 80, 12, 0},
    {DC_MULTIEDIT, 11, "", 4, 20, 124, 30, 0},
    {DC_AUTOCHECKBOX, 20, "Auto", 4, 54, 60, 10, 0},
    {DC_CHECKBOX, 21, "Plain", 68, 54, 60, 10, 0},
    {DC_RADIOBUTTON, 30, "One", 4, 66, 60, 10, 0},
    {DC_RADIOBUTTON, 31, "Two", 68, 66, 60, 10, 0},
    {DC_DROPDOWNLIST, 40, "", 4, 80, 80, 12, 0},
    {DC_LISTBOX, 41, "", 90, 80, 60, 30, 0},
    {DC_VSCROLLBAR, 50, "", 160, 4, 10, 100, 0},
    {DC_DEFPUSHBUTTON, 1, "OK", 4, 112, 40, 14, 0},
    {DC_PUSHBUTTON, 2, "Cancel", 48, 112, 40, 14, 0},
    {DC_PUSHBUTTON, 60, "Select", 92, 112, 40, 14, 0},
};

struct Msg {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
// Tests also clear this in the middle of a script, so that counts and the first and last entries
// cover just the step being checked.
std::vector<Msg> seen;
int endOnCommand = 1;  // the command that ends the dialog (with 77)
BOOL initResult = TRUE;

// Logs before it acts, so the command that ends the dialog is in seen too. WM_CLOSE gets FALSE,
// which leaves it to the dialog's default handling.
BOOL TESTPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam) {
    seen.push_back({message, wParam, lParam});
    switch (message) {
        case WM_INITDIALOG: return initResult;
        case WM_COMMAND:
            if (static_cast<int>(wParam) == endOnCommand) EndDialog(hDlg, 77);
            return TRUE;
        default: return FALSE;
    }
}

// The control id is in wParam and the notification code in the high word of lParam. The default of
// -1 accepts any code; 0 could not stand for that, because BN_CLICKED is 0.
int count(UINT message, WPARAM wParam, int notification = -1) {
    int n = 0;
    for (const auto& m : seen)
        if (m.message == message && m.wParam == wParam && (notification < 0 || HIWORD(m.lParam) == notification)) ++n;
    return n;
}

LRESULT OWNERPROC(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
HWND owner = nullptr;
bool ownerDestroysItself = false;

// Acts on a message that a test posts before it opens the dialog. The owner has no handle to that
// dialog, so it asks ActiveDialog for it and passes wParam on as the result.
LRESULT OWNERPROC(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_USER + 9) {
        if (ownerDestroysItself) {
            DestroyWindow(hWnd);
        } else {
            EndDialog(ActiveDialog(), static_cast<int>(wParam));
        }
        return 0;
    }
    return DefWindowProc(hWnd, message, wParam, lParam);
}

class DialogTest : public ::testing::Test {
protected:
    // The template and the window class are registered once for the whole suite; the owner window
    // is made anew for each test.
    static void SetUpTestSuite() {
        RegisterDialogTemplate({"TestBox", "Test Box", 180, 130, 0, kControls,
                                static_cast<int>(sizeof kControls / sizeof kControls[0])});
        WNDCLASS wc;
        wc.lpfnWndProc = OWNERPROC;
        wc.lpszClassName = "DialogTestOwner";
        RegisterClass(&wc);
    }
    void SetUp() override {
        seen.clear();
        endOnCommand = 1;
        initResult = TRUE;
        ownerDestroysItself = false;
        owner = CreateWindow("DialogTestOwner", "Owner", WS_OVERLAPPEDWINDOW, 10, 10, 300, 200, nullptr, nullptr, 0,
                             nullptr);
        ShowWindow(owner, SW_SHOW);
    }
    void TearDown() override {
        // The owner may be gone already, as in OwnerDestroyedWhileOpen.
        if (IsWindow(owner)) DestroyWindow(owner);
        // Empties the queue so that leftover messages do not run into the next test.
        PumpPendingMessages();
    }
    // Runs the dialog with a script; returns its result.
    int run(std::function<void(HWND)> script) {
        // Has to come first, because DialogBox does not return until the dialog has ended.
        SetNextDialogScript(std::move(script));
        // The template is registered as TestBox, so this spelling also checks that names match in
        // any case.
        return DialogBox(0, "testbox", owner, TESTPROC);
    }
};

TEST_F(DialogTest, InitialisesShowsAndEndsWithTheResult) {
    int result = run([](HWND hDlg) {
        char caption[40];
        GetWindowText(hDlg, caption, sizeof caption);
        EXPECT_STREQ(caption, "Test Box");
        EXPECT_TRUE(IsWindowVisible(hDlg));
        EXPECT_EQ(GetParent(hDlg), owner);
        EXPECT_EQ(GetDlgCtrlID(GetDlgItem(hDlg, 10)), 10);
        EXPECT_EQ(GetDlgItem(hDlg, 999), nullptr);
        EXPECT_TRUE(SimulateDlgClick(hDlg, 1));
    });
    EXPECT_EQ(result, 77);
    ASSERT_FALSE(seen.empty());
    // Nothing may reach the procedure before WM_INITDIALOG.
    EXPECT_EQ(seen.front().message, WM_INITDIALOG);
    EXPECT_EQ(count(WM_COMMAND, 1, BN_CLICKED), 1);
    EXPECT_EQ(ActiveDialog(), nullptr);
}

TEST_F(DialogTest, MissingTemplateGivesMinusOne) { EXPECT_EQ(DialogBox(0, "NoSuchDialog", owner, TESTPROC), -1); }

TEST_F(DialogTest, EscapeGivesCancelAndEnterTheDefaultButton) {
    int result = run([](HWND hDlg) {
        SimulateDlgKey(hDlg, 11, Qt::Key_Return);  // a multi-line field takes Enter as a new line
        // Button 1 is the default and would also have ended the dialog, so the rest of the script
        // relies on Enter staying in the field.
        EXPECT_EQ(count(WM_COMMAND, 1), 0);
        char text[20];
        EXPECT_EQ(GetDlgItemText(hDlg, 11, text, sizeof text), 2);
        EXPECT_STREQ(text, "\r\n");
        SimulateDlgKey(hDlg, 10, Qt::Key_Escape);  // from inside an edit field
        EXPECT_EQ(count(WM_COMMAND, IDCANCEL), 1);
        EXPECT_TRUE(IsWindowVisible(hDlg)) << "Cancel alone does not close a dialog";
        // Moves the ending command to button 60, so that the default button can be pressed next
        // without closing the dialog.
        endOnCommand = 60;
        SimulateDlgKey(hDlg, 10, Qt::Key_Return);
        EXPECT_EQ(count(WM_COMMAND, 1), 1) << "Enter in a field presses the default button";
        SimulateDlgKey(hDlg, 60, Qt::Key_Return);  // at a push button: that button
    });
    EXPECT_EQ(result, 77);
    EXPECT_EQ(count(WM_COMMAND, 60), 1);
}

TEST_F(DialogTest, CloseButtonSendsCloseThenCancel) {
    // The procedure ends the dialog on a command and not on WM_CLOSE, so a result of 77 proves
    // that the close was turned into a Cancel command.
    endOnCommand = IDCANCEL;
    int result = run([](HWND hDlg) {
        SendMessage(hDlg, WM_CLOSE, 0, 0);
        PumpPendingMessages();
    });
    EXPECT_EQ(result, 77);
    EXPECT_EQ(count(WM_CLOSE, 0), 1);
}

// A script that forgets to close its dialog therefore fails with -1 instead of hanging the test.
TEST_F(DialogTest, ScriptThatLeavesTheDialogOpenEndsIt) { EXPECT_EQ(run([](HWND) {}), -1); }

TEST_F(DialogTest, EditFieldsTextsAndBounds) {
    run([](HWND hDlg) {
        SetDlgItemText(hDlg, 10, "Courier \xe9t\xe9");
        char buf[100];
        // Seven letters, a space and three more characters make 11, so an accented letter counts
        // as one byte; in UTF-8 the length would be 13.
        EXPECT_EQ(GetDlgItemText(hDlg, 10, buf, sizeof buf), 11);
        EXPECT_STREQ(buf, "Courier \xe9t\xe9");
        // The size includes the closing NUL, so 5 leaves room for four characters.
        EXPECT_EQ(GetDlgItemText(hDlg, 10, buf, 5), 4);
        EXPECT_STREQ(buf, "Cour");
        SetDlgItemText(hDlg, 11, "n\r\ne");
        // A line break counts as two characters, which makes 4 in all.
        EXPECT_EQ(GetDlgItemText(hDlg, 11, buf, sizeof buf), 4);
        EXPECT_STREQ(buf, "n\r\ne");
        seen.clear();
        SimulateDlgTyping(hDlg, 11, "look\r\nkill $1");
        EXPECT_GE(count(WM_COMMAND, 11, EN_CHANGE), 1);
        GetDlgItemText(hDlg, 11, buf, sizeof buf);
        EXPECT_STREQ(buf, "look\r\nkill $1");
        SendDlgItemMessage(hDlg, 10, EM_LIMITTEXT, 3, 0);
        // The field still holds the Courier text. Getting abc means that the typing replaces the
        // old text and that the limit stops it after three characters.
        SimulateDlgTyping(hDlg, 10, "abcdef");
        GetDlgItemText(hDlg, 10, buf, sizeof buf);
        EXPECT_STREQ(buf, "abc");
        SetDlgItemText(hDlg, 21, "Renamed");
        GetDlgItemText(hDlg, 21, buf, sizeof buf);
        EXPECT_STREQ(buf, "Renamed");
        SimulateDlgClick(hDlg, 1);
    });
}

TEST_F(DialogTest, NumbersInFields) {
    run([](HWND hDlg) {
        // Numbers have to fit 16 bits: 0 to 65535 unsigned, -32768 to 32767 signed. So 40000 is
        // refused when signed and 70000 when unsigned. Blanks around the number are accepted,
        // letters after it are not, and a refusal gives 0 with the flag FALSE.
        struct Case {
            const char* text;
            BOOL isSigned;
            int want;
            BOOL ok;
        } cases[] = {
            {"42", FALSE, 42, TRUE},   {" 7 ", FALSE, 7, TRUE},      {"abc", FALSE, 0, FALSE},
            {"12abc", FALSE, 0, FALSE}, {"", FALSE, 0, FALSE},        {"-4", TRUE, -4, TRUE},
            {"-4", FALSE, 0, FALSE},   {"70000", FALSE, 0, FALSE},   {"65535", FALSE, 65535, TRUE},
            {"40000", TRUE, 0, FALSE}, {"-32768", TRUE, -32768, TRUE}, {"-", TRUE, 0, FALSE},
        };
        for (const auto& c : cases) {
            SetDlgItemText(hDlg, 10, c.text);
            // Neither TRUE nor FALSE, so the check below also fails if the call does not write the
            // flag.
            BOOL ok = 2;
            int got = static_cast<int>(GetDlgItemInt(hDlg, 10, &ok, c.isSigned));
            EXPECT_EQ(got, c.want) << c.text;
            EXPECT_EQ(ok, c.ok) << c.text;
        }
        // The flag pointer may be null. The field still holds the lone minus sign of the last
        // case, hence 0.
        EXPECT_EQ(GetDlgItemInt(hDlg, 10, nullptr, FALSE), 0u);
        char buf[20];
        // Values are written as 16-bit numbers too: -1 shown unsigned is 65535, while 40000
        // unsigned must not come out negative.
        struct Shown {
            UINT value;
            BOOL isSigned;
            const char* want;
        } shown[] = {{25, FALSE, "25"}, {static_cast<UINT>(-1), FALSE, "65535"}, {static_cast<UINT>(-3), TRUE, "-3"},
                     {40000, FALSE, "40000"}};
        for (const auto& s : shown) {
            SetDlgItemInt(hDlg, 10, s.value, s.isSigned);
            GetDlgItemText(hDlg, 10, buf, sizeof buf);
            EXPECT_STREQ(buf, s.want);
        }
        SimulateDlgClick(hDlg, 1);
    });
}

TEST_F(DialogTest, CheckBoxesAndRadioButtons) {
    run([](HWND hDlg) {
        SimulateDlgClick(hDlg, 20);
        EXPECT_EQ(IsDlgButtonChecked(hDlg, 20), BST_CHECKED) << "an automatic box toggles itself";
        SimulateDlgClick(hDlg, 21);
        EXPECT_EQ(IsDlgButtonChecked(hDlg, 21), BST_UNCHECKED) << "a plain box waits for the procedure";
        EXPECT_EQ(count(WM_COMMAND, 21, BN_CLICKED), 1);
        CheckDlgButton(hDlg, 21, BST_CHECKED);
        EXPECT_EQ(IsDlgButtonChecked(hDlg, 21), BST_CHECKED);
        // The second click starts from the checked state, which shows that a click on a plain box
        // neither sets nor clears it.
        SimulateDlgClick(hDlg, 21);
        EXPECT_EQ(IsDlgButtonChecked(hDlg, 21), BST_CHECKED);
        SimulateDlgClick(hDlg, 30);
        EXPECT_EQ(IsDlgButtonChecked(hDlg, 30), BST_UNCHECKED);
        // Covers the whole range from 30 to 31: it checks 31 and clears the rest, unlike
        // CheckDlgButton below, which changes one button.
        CheckRadioButton(hDlg, 30, 31, 31);
        EXPECT_EQ(IsDlgButtonChecked(hDlg, 30), BST_UNCHECKED);
        EXPECT_EQ(IsDlgButtonChecked(hDlg, 31), BST_CHECKED);
        CheckDlgButton(hDlg, 30, BST_CHECKED);
        EXPECT_EQ(IsDlgButtonChecked(hDlg, 31), BST_CHECKED) << "plain radio buttons do not clear each other";
        SimulateDlgClick(hDlg, 1);
    });
}

TEST_F(DialogTest, DropDownListAndListBox) {
    run([](HWND hDlg) {
        // Both kinds of list go through the same steps, with just the message numbers and
        // notification codes exchanged.
        for (int id : {40, 41}) {
            bool combo = id == 40;
            UINT reset = combo ? CB_RESETCONTENT : LB_RESETCONTENT, add = combo ? CB_ADDSTRING : LB_ADDSTRING;
            UINT setSel = combo ? CB_SETCURSEL : LB_SETCURSEL, getSel = combo ? CB_GETCURSEL : LB_GETCURSEL;
            UINT getCount = combo ? CB_GETCOUNT : LB_GETCOUNT, getText = combo ? CB_GETLBTEXT : LB_GETTEXT;
            seen.clear();
            SendDlgItemMessage(hDlg, id, reset, 0, 0);
            // The texts are added out of alphabetical order, so the results 0, 1 and 2 show that
            // the list keeps the order of adding and does not sort.
            EXPECT_EQ(SendDlgItemMessage(hDlg, id, add, 0, reinterpret_cast<LPARAM>("gamma")), 0);
            EXPECT_EQ(SendDlgItemMessage(hDlg, id, add, 0, reinterpret_cast<LPARAM>("alpha")), 1);
            EXPECT_EQ(SendDlgItemMessage(hDlg, id, add, 0, reinterpret_cast<LPARAM>("Beta")), 2);
            EXPECT_EQ(SendDlgItemMessage(hDlg, id, getCount, 0, 0), 3);
            EXPECT_EQ(SendDlgItemMessage(hDlg, id, getSel, 0, 0), -1);
            EXPECT_EQ(SendDlgItemMessage(hDlg, id, setSel, 1, 0), 1);
            EXPECT_EQ(SendDlgItemMessage(hDlg, id, getSel, 0, 0), 1);
            char buf[100];
            // Returns the length of the text, 4 for Beta, without the closing NUL.
            EXPECT_EQ(SendDlgItemMessage(hDlg, id, getText, 2, reinterpret_cast<LPARAM>(buf)), 4);
            EXPECT_STREQ(buf, "Beta");
            EXPECT_EQ(SendDlgItemMessage(hDlg, id, getText, 7, reinterpret_cast<LPARAM>(buf)), -1);
            // An index past the end does more than fail: it also removes the selection of entry 1
            // made above.
            EXPECT_EQ(SendDlgItemMessage(hDlg, id, setSel, 5, 0), -1);
            EXPECT_EQ(SendDlgItemMessage(hDlg, id, getSel, 0, 0), -1);
            // The list has been filled and its selection changed by messages alone, and none of
            // that may notify the procedure. Just the simulated choice by a user, next, does.
            for (const auto& m : seen) ADD_FAILURE() << "notification " << m.message << " " << m.wParam << " " << HIWORD(m.lParam);
            SimulateDlgSelect(hDlg, id, 2);
            EXPECT_EQ(count(WM_COMMAND, static_cast<WPARAM>(id), combo ? CBN_SELCHANGE : LBN_SELCHANGE), 1);
            EXPECT_EQ(SendDlgItemMessage(hDlg, id, getSel, 0, 0), 2);
            SendDlgItemMessage(hDlg, id, reset, 0, 0);
            EXPECT_EQ(SendDlgItemMessage(hDlg, id, getCount, 0, 0), 0);
            EXPECT_EQ(SendDlgItemMessage(hDlg, id, getSel, 0, 0), -1);
        }
        SimulateDlgClick(hDlg, 1);
    });
}

TEST_F(DialogTest, ListNotificationsMayRefillTheList) {
    // A procedure that refills the list on every notification must not loop.
    static int refills = 0;
    // The static is needed because the procedure below is a lambda without captures; setting it
    // here keeps a repeated run from starting with an old count.
    refills = 0;
    SetNextDialogScript([](HWND hDlg) {
        SendDlgItemMessage(hDlg, 40, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("a"));
        SendDlgItemMessage(hDlg, 40, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("b"));
        SimulateDlgSelect(hDlg, 40, 1);
        SimulateDlgClick(hDlg, 1);
    });
    DialogBox(0, "TestBox", owner, [](HWND hDlg, UINT message, WPARAM wParam, LPARAM) -> BOOL {
        if (message == WM_COMMAND && wParam == 40) {
            ++refills;
            // Read before the reset, which drops the selection, and set again once the list is
            // refilled.
            LRESULT sel = SendDlgItemMessage(hDlg, 40, CB_GETCURSEL, 0, 0);
            SendDlgItemMessage(hDlg, 40, CB_RESETCONTENT, 0, 0);
            SendDlgItemMessage(hDlg, 40, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("a"));
            SendDlgItemMessage(hDlg, 40, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("b"));
            SendDlgItemMessage(hDlg, 40, CB_SETCURSEL, static_cast<WPARAM>(sel), 0);
            SetFocus(GetDlgItem(hDlg, 40));
        }
        if (message == WM_COMMAND && wParam == 1) EndDialog(hDlg, 0);
        return message == WM_INITDIALOG;
    });
    // A range and not an exact number, because the procedure counts every notification of the
    // list, including those about focus that SetFocus may cause. If refilling notified in turn,
    // the count would run past 3.
    EXPECT_GE(refills, 1);
    EXPECT_LE(refills, 3);
}

TEST_F(DialogTest, ScrollBarControl) {
    run([](HWND hDlg) {
        HWND bar = GetDlgItem(hDlg, 50);
        SetScrollRange(bar, SB_CTL, 0, 100, TRUE);
        SetScrollPos(bar, SB_CTL, 50, TRUE);
        EXPECT_EQ(GetScrollPos(bar, SB_CTL), 50);
        int lo = -1, hi = -1;
        GetScrollRange(bar, SB_CTL, &lo, &hi);
        EXPECT_EQ(lo, 0);
        EXPECT_EQ(hi, 100);
        struct Case {
            int request;
            int position;
        } cases[] = {{SB_LINEUP, 0}, {SB_LINEDOWN, 0}, {SB_PAGEUP, 0}, {SB_PAGEDOWN, 0}, {SB_THUMBPOSITION, 80}};
        for (const auto& c : cases) {
            seen.clear();
            SimulateDlgScroll(hDlg, 50, c.request, c.position);
            // An assertion that stops the script, because the lines below index the first and last
            // entries.
            ASSERT_GE(seen.size(), 2u) << c.request;
            EXPECT_EQ(seen[0].message, WM_VSCROLL);
            if (c.request == SB_THUMBPOSITION) {  // dragging the thumb, then letting it go
                EXPECT_EQ(static_cast<int>(seen[0].wParam), SB_THUMBTRACK);
                EXPECT_EQ(LOWORD(seen[0].lParam), 80);
                EXPECT_EQ(count(WM_VSCROLL, SB_THUMBPOSITION), 1);
                for (const auto& m : seen)
                    if (m.wParam == SB_THUMBPOSITION) {
                        EXPECT_EQ(LOWORD(m.lParam), 80);
                    }
            } else {
                EXPECT_EQ(static_cast<int>(seen[0].wParam), c.request);
            }
            // Each scroll action closes with SB_ENDSCROLL, after the request itself.
            EXPECT_EQ(seen.back().wParam, static_cast<WPARAM>(SB_ENDSCROLL));
            EXPECT_EQ(GetScrollPos(bar, SB_CTL), 50) << "the procedure moves the thumb";
        }
        // A position beyond the range of 0 to 100 is pulled back to its end.
        SetScrollPos(bar, SB_CTL, 150, TRUE);
        EXPECT_EQ(GetScrollPos(bar, SB_CTL), 100);
        SimulateDlgClick(hDlg, 1);
    });
}

// A replaced window procedure for the "Select" button: its keys go to the dialog.
WNDPROC oldButtonProc = nullptr;
// Kept globally because SELECTPROC is given the button's handle and not the dialog's.
HWND keyDialog = nullptr;
// Swallows the keys instead of passing them on, so the button does not act on them itself. They
// are posted and not sent, so the test has to pump messages before it counts them.
LRESULT SELECTPROC(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_KEYDOWN || message == WM_KEYUP) {
        PostMessage(keyDialog, message, wParam, lParam);
        return 1;
    }
    return CallWindowProc(oldButtonProc, hWnd, message, wParam, lParam);
}

TEST_F(DialogTest, ReplacedProcedureGetsTheControlsKeys) {
    run([](HWND hDlg) {
        keyDialog = hDlg;
        HWND button = GetDlgItem(hDlg, 60);
        WNDPROC proc = MakeProcInstance(SELECTPROC, 0);
        // The old procedure is kept because SELECTPROC hands everything but keys to it, and
        // because it must be put back later.
        oldButtonProc = reinterpret_cast<WNDPROC>(SetWindowLongPtr(button, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(proc)));
        ASSERT_NE(oldButtonProc, nullptr);
        seen.clear();
        SimulateDlgKey(hDlg, 60, Qt::Key_A, true);
        SimulateDlgKey(hDlg, 60, Qt::Key_Escape);
        PumpPendingMessages();
        ASSERT_EQ(count(WM_KEYDOWN, 0x41), 1);
        EXPECT_EQ(count(WM_KEYUP, 0x41), 1);
        for (const auto& m : seen)
            if (m.message == WM_KEYDOWN && m.wParam == 0x41) {
                // Bits 16 to 23 of lParam carry the scan code, which is 0x1E for the A key.
                EXPECT_EQ((m.lParam >> 16) & 0xFF, 0x1E);
            }
        EXPECT_EQ(count(WM_KEYDOWN, 0x1B), 1) << "Escape reaches the replaced procedure";
        // In an edit field Escape becomes a Cancel command; with the replaced procedure the key
        // itself arrives instead.
        EXPECT_EQ(count(WM_COMMAND, IDCANCEL), 0);
        // Texts still go through the old procedure.
        SetDlgItemText(hDlg, 60, "Waiting");
        char buf[20];
        GetDlgItemText(hDlg, 60, buf, sizeof buf);
        EXPECT_STREQ(buf, "Waiting");
        // The button gets its old procedure back before the instance is freed, so that it no
        // longer refers to it.
        SetWindowLongPtr(button, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(oldButtonProc));
        FreeProcInstance(proc);
        SimulateDlgClick(hDlg, 1);
    });
}

TEST_F(DialogTest, PrivateMessagesReachTheProcedure) {
    run([](HWND hDlg) {
        // The sent message carries 0 and the posted one 1 in wParam, so the two can be counted
        // apart; the posted one needs the pump below to arrive.
        SendMessage(hDlg, WM_USER + 4, 0, 0);
        PostMessage(hDlg, WM_USER + 4, 1, 0);
        PumpPendingMessages();
        EXPECT_EQ(count(WM_USER + 4, 0), 1);
        EXPECT_EQ(count(WM_USER + 4, 1), 1);
        SimulateDlgClick(hDlg, 1);
    });
}

TEST_F(DialogTest, PostedMessagesFlowInTheNestedLoop) {
    PostMessage(owner, WM_USER + 9, 5, 0);  // handled while the dialog is up: it ends the dialog
    // No script is set, so the dialog stays open until its own message loop delivers the queued
    // message. The 5 is that message's wParam.
    EXPECT_EQ(DialogBox(0, "TestBox", owner, TESTPROC), 5);
}

TEST_F(DialogTest, OwnerDestroyedWhileOpen) {
    ownerDestroysItself = true;
    PostMessage(owner, WM_USER + 9, 0, 0);
    // EndDialog is not called on this path, yet DialogBox has to return. The result is 0, which
    // differs from the -1 for a missing template.
    EXPECT_EQ(DialogBox(0, "TestBox", owner, TESTPROC), 0);
    EXPECT_FALSE(IsWindow(owner));
    // The dialog goes down with its owner, and its procedure is told so exactly once.
    EXPECT_EQ(count(WM_DESTROY, 0), 1);
}

TEST_F(DialogTest, EndDialogDuringInitialisation) {
    SetNextDialogScript(nullptr);
    int r = DialogBox(0, "TestBox", owner, [](HWND hDlg, UINT message, WPARAM, LPARAM) -> BOOL {
        // The dialog ends before it has finished opening, and the result given here must still
        // come back from DialogBox.
        if (message == WM_INITDIALOG) EndDialog(hDlg, 9);
        return FALSE;
    });
    EXPECT_EQ(r, 9);
}

TEST_F(DialogTest, FocusNotificationsOfListsAndFields) {
    run([](HWND hDlg) {
        // The skip returns from the script alone; the dialog is then ended because the script left
        // it open.
        if (!SimulateDlgFocus(hDlg, 40)) GTEST_SKIP() << "no keyboard focus on this platform";
        PumpPendingMessages();
        // Drops the notifications from moving the focus to the list, so that the counts start with
        // the next move.
        seen.clear();
        SimulateDlgFocus(hDlg, 10);
        EXPECT_EQ(count(WM_COMMAND, 40, CBN_KILLFOCUS), 1);
        EXPECT_EQ(count(WM_COMMAND, 10, EN_SETFOCUS), 1);
        SimulateDlgFocus(hDlg, 40);
        EXPECT_EQ(count(WM_COMMAND, 40, CBN_SETFOCUS), 1);
        EXPECT_EQ(count(WM_COMMAND, 10, EN_KILLFOCUS), 1);
        // Two moves with one loss and one gain each make four messages, so no other message may
        // have come in between.
        EXPECT_EQ(seen.size(), 4u);
        SimulateDlgClick(hDlg, 1);
    });
}

TEST_F(DialogTest, ControlsLieInsideTheDialog) {
    run([](HWND hDlg) {
        int w = 0, h = 0;
        ASSERT_TRUE(DialogClientSize(hDlg, &w, &h));
        // Every entry of the template has to become exactly one control, the static text included.
        ASSERT_EQ(DialogControlCount(hDlg), static_cast<int>(sizeof kControls / sizeof kControls[0]));
        // Goes by index and not by id, since static texts need not have an id of their own.
        for (int i = 0; i < DialogControlCount(hDlg); ++i) {
            RECT r;
            int id;
            ASSERT_TRUE(DialogControlAt(hDlg, i, &id, &r));
            EXPECT_GE(r.left, 0);
            EXPECT_GE(r.top, 0);
            // The right and bottom edges lie just outside a rectangle, so they may equal the
            // dialog's width and height.
            EXPECT_LE(r.right, w) << id;
            EXPECT_LE(r.bottom, h) << id;
        }
        SimulateDlgClick(hDlg, 1);
    });
}

}  // namespace
