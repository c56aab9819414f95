// The "Keyboard" and "Reactive_Commands" dialogs, driven offscreen.
#include <QtCore/qnamespace.h>

#include <cstring>
#include <functional>

#include "input/keyboard_dialog.h"
#include "input/reactive_dialog.h"
#include "input_fixture.h"
#include "platform/dialog.h"
#include "platform/message_queue.h"
#include "platform/window.h"
#include "resources/resources.h"

using namespace input_test;

namespace {

std::string item_text(HWND hDlg, int id) {
    char buf[4000];
    GetDlgItemText(hDlg, id, buf, sizeof buf);
    return buf;
}

// A key pressed while the dialog waits: it reaches the focused Select button.
void key_at_select(HWND hDlg, int vk, int scan = 0) {
    SendMessage(GetDlgItem(hDlg, IDD_KEY_SELECT), WM_KEYDOWN, static_cast<WPARAM>(vk), key_data(scan));
    SendMessage(GetDlgItem(hDlg, IDD_KEY_SELECT), WM_KEYUP, static_cast<WPARAM>(vk), key_data(scan, true));
    PumpPendingMessages();
}

class Dialogs : public Input {
protected:
    void SetUp() override {
        Input::SetUp();
        Register_Dialog_Templates();  // the program's own "Keyboard" and "Reactive_Commands"
    }
    int run(const char* name, DLGPROC proc, std::function<void(HWND)> script) {
        SetNextDialogScript(std::move(script));
        return DialogBox(0, name, nullptr, proc);
    }
};

}  // namespace

TEST_F(Dialogs, KeyboardSelectRedefineRestore) {
    add_keypad_redefines();
    bool ran = false;
    const int result = run("Keyboard", KEYBOARDPROC, [&](HWND hDlg) {
        EXPECT_EQ(item_text(hDlg, IDD_KEY_TEXT), "Press Select to choose key.");
        // Select forgets modifiers; F1 is chosen and has no redefinition.
        Keyboard_Mode = KM_LEFT_SHIFT;
        SimulateDlgClick(hDlg, IDD_KEY_SELECT);
        EXPECT_EQ(Keyboard_Mode, 0);
        EXPECT_EQ(Key_Select_Mode, 1);
        EXPECT_EQ(item_text(hDlg, IDD_KEY_TEXT), "Please press key to redefine.");
        // Redefine, Restore and OK do nothing while waiting.
        SimulateDlgClick(hDlg, IDD_KEY_REDEFINE);
        SimulateDlgClick(hDlg, IDD_KEY_RESTORE);
        SimulateDlgClick(hDlg, IDD_KEY_OK);
        EXPECT_EQ(Key_Select_Mode, 1);
        key_at_select(hDlg, 0x10, LSHIFT);  // a modifier alone chooses nothing
        EXPECT_EQ(Key_Select_Mode, 1);
        key_at_select(hDlg, 0x70);
        EXPECT_EQ(Key_Selected, 128);
        EXPECT_EQ(Key_Select_Mode, 0);
        EXPECT_EQ(item_text(hDlg, IDD_KEY_CODE), "x80");
        EXPECT_EQ(item_text(hDlg, IDD_KEY_TEXT), "");
        SimulateDlgTyping(hDlg, IDD_KEY_TEXT, "score^m");
        SimulateDlgClick(hDlg, IDD_KEY_REDEFINE);
        ASSERT_NE(find_keyboard_redefine(128), nullptr);
        EXPECT_STREQ(find_keyboard_redefine(128)->keyboard_output, "score^m");
        EXPECT_EQ(Key_Selected, 128);  // the selection stays
        // The code field: the character itself for 33..126, else x and hex.
        const struct {
            int vk;
            const char* shown;
        } codes[] = {{0x41, "a"}, {0x09, "x 9"}, {0x26, "xf4"}, {0x20, "x20"}, {0xC0, "`"}};
        for (const auto& c : codes) {
            SimulateDlgClick(hDlg, IDD_KEY_SELECT);
            key_at_select(hDlg, c.vk);
            EXPECT_EQ(item_text(hDlg, IDD_KEY_CODE), c.shown) << c.vk;
        }
        // Keypad 5 shows its default; Restore brings it back after a change.
        SimulateDlgClick(hDlg, IDD_KEY_SELECT);
        key_at_select(hDlg, 0x65);
        EXPECT_EQ(item_text(hDlg, IDD_KEY_TEXT), "5");
        SimulateDlgTyping(hDlg, IDD_KEY_TEXT, "five");
        SimulateDlgClick(hDlg, IDD_KEY_REDEFINE);
        EXPECT_STREQ(find_keyboard_redefine(229)->keyboard_output, "five");
        SimulateDlgClick(hDlg, IDD_KEY_RESTORE);
        EXPECT_STREQ(find_keyboard_redefine(229)->keyboard_output, "5");
        EXPECT_EQ(Key_Selected, 0);
        EXPECT_EQ(item_text(hDlg, IDD_KEY_CODE), "");
        EXPECT_EQ(item_text(hDlg, IDD_KEY_TEXT), "Press Select to choose key.");
        // Restore on keypad Separator leaves it undefined.
        SimulateDlgClick(hDlg, IDD_KEY_SELECT);
        key_at_select(hDlg, 0x6C);
        SimulateDlgTyping(hDlg, IDD_KEY_TEXT, "sep");
        SimulateDlgClick(hDlg, IDD_KEY_REDEFINE);
        SimulateDlgClick(hDlg, IDD_KEY_RESTORE);
        EXPECT_EQ(find_keyboard_redefine(236), nullptr);
        // Restore on a key without a redefinition keeps the selection.
        SimulateDlgClick(hDlg, IDD_KEY_SELECT);
        key_at_select(hDlg, 0x42);
        SimulateDlgClick(hDlg, IDD_KEY_RESTORE);
        EXPECT_EQ(Key_Selected, 'b');
        EXPECT_EQ(item_text(hDlg, IDD_KEY_CODE), "b");
        // Cancel clears the selection but the dialog stays open.
        SimulateDlgClick(hDlg, IDCANCEL);
        PumpPendingMessages();
        EXPECT_EQ(ActiveDialog(), hDlg);
        EXPECT_EQ(Key_Selected, 0);
        EXPECT_EQ(item_text(hDlg, IDD_KEY_TEXT), "Press Select to choose key.");
        SimulateDlgClick(hDlg, IDD_KEY_OK);
        ran = true;
    });
    EXPECT_TRUE(ran);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(lpKeyboardSelectProc, nullptr);
}

TEST_F(Dialogs, KeyboardReleasesReachTheDialog) {
    run("Keyboard", KEYBOARDPROC, [&](HWND hDlg) {
        SimulateDlgClick(hDlg, IDD_KEY_SELECT);
        // Shift held while choosing, through the Select button's own procedure.
        SendMessage(GetDlgItem(hDlg, IDD_KEY_SELECT), WM_KEYDOWN, 0x10, key_data(LSHIFT));
        SendMessage(GetDlgItem(hDlg, IDD_KEY_SELECT), WM_KEYDOWN, 0x31, key_data(0x02));
        PumpPendingMessages();
        EXPECT_EQ(item_text(hDlg, IDD_KEY_CODE), "!");
        EXPECT_EQ(Keyboard_Mode, KM_LEFT_SHIFT);
        SendMessage(GetDlgItem(hDlg, IDD_KEY_SELECT), WM_KEYUP, 0x10, key_data(LSHIFT, true));
        PumpPendingMessages();
        EXPECT_EQ(Keyboard_Mode, 0);
        // A real key press at the focused Select button, as the toolkit delivers it.
        SimulateDlgClick(hDlg, IDD_KEY_SELECT);
        SimulateDlgKey(hDlg, IDD_KEY_SELECT, Qt::Key_F2);
        PumpPendingMessages();
        EXPECT_EQ(Key_Selected, 129);
        EXPECT_EQ(item_text(hDlg, IDD_KEY_CODE), "x81");
        SimulateDlgClick(hDlg, IDD_KEY_OK);
    });
}

TEST_F(Dialogs, ReactiveAddSelectDelete) {
    Reactive_Started = 0;
    const int result = run("Reactive_Commands", REACTIVEPROC, [&](HWND hDlg) {
        EXPECT_EQ(SendDlgItemMessage(hDlg, IDD_REACT_LIST, CB_GETCOUNT, 0, 0), 0);
        EXPECT_EQ(Default_Reactive, 0);
        EXPECT_EQ(Reactive_Started, 1);
        auto add = [&](const char* name, const char* trigger, const char* code) {
            SimulateDlgTyping(hDlg, IDD_REACT_NAME, name);
            SimulateDlgTyping(hDlg, IDD_REACT_TRIGGER, trigger);
            SimulateDlgTyping(hDlg, IDD_REACT_CODE, code);
            SimulateDlgClick(hDlg, IDD_REACT_ADD);
            PumpPendingMessages();
        };
        add("Beta", "HUNGRY", "beta");
        add("alpha", "hungry", "n\r\ne");
        EXPECT_EQ(SendDlgItemMessage(hDlg, IDD_REACT_LIST, CB_GETCOUNT, 0, 0), 2);
        EXPECT_EQ(Default_Reactive, 1);
        EXPECT_EQ(SendDlgItemMessage(hDlg, IDD_REACT_LIST, CB_GETCURSEL, 0, 0), 0);
        EXPECT_STREQ(reactive_list->name, "alpha");
        EXPECT_STREQ(reactive_list->command, "n\r\ne");
        // A name that differs only in case replaces the command.
        add("ALPHA", "thirsty", "drink");
        EXPECT_EQ(SendDlgItemMessage(hDlg, IDD_REACT_LIST, CB_GETCOUNT, 0, 0), 2);
        EXPECT_STREQ(reactive_list->name, "ALPHA");
        EXPECT_STREQ(reactive_list->trigger, "thirsty");
        // An empty field: nothing is added.
        add("gamma", "", "x");
        EXPECT_EQ(SendDlgItemMessage(hDlg, IDD_REACT_LIST, CB_GETCOUNT, 0, 0), 2);
        // Choosing an entry shows it, replacing unsaved typing.
        SimulateDlgSelect(hDlg, IDD_REACT_LIST, 1);
        PumpPendingMessages();
        EXPECT_EQ(Default_Reactive, 2);
        EXPECT_EQ(item_text(hDlg, IDD_REACT_NAME), "Beta");
        EXPECT_EQ(item_text(hDlg, IDD_REACT_TRIGGER), "HUNGRY");
        EXPECT_EQ(item_text(hDlg, IDD_REACT_CODE), "beta");
        // Delete removes the selected one; the head is shown.
        SimulateDlgClick(hDlg, IDD_REACT_DELETE);
        PumpPendingMessages();
        EXPECT_EQ(SendDlgItemMessage(hDlg, IDD_REACT_LIST, CB_GETCOUNT, 0, 0), 1);
        EXPECT_EQ(reactive_list->next, nullptr);
        EXPECT_EQ(item_text(hDlg, IDD_REACT_NAME), "ALPHA");
        EXPECT_EQ(Default_Reactive, 1);
        SimulateDlgClick(hDlg, IDD_REACT_DELETE);
        PumpPendingMessages();
        EXPECT_EQ(reactive_list, nullptr);
        EXPECT_EQ(Default_Reactive, 0);
        // Cancel is ignored; OK ends the dialog.
        SendMessage(hDlg, WM_COMMAND, IDCANCEL, 0);
        EXPECT_EQ(ActiveDialog(), hDlg);
        SimulateDlgClick(hDlg, IDOK);
    });
    EXPECT_EQ(result, 0);
}

TEST_F(Dialogs, ReactiveShowsTheRememberedCommand) {
    add_reactive_command("one", "t1", "c1");
    add_reactive_command("two", "t2", "c2");
    Default_Reactive = 2;
    run("Reactive_Commands", REACTIVEPROC, [&](HWND hDlg) {
        EXPECT_EQ(item_text(hDlg, IDD_REACT_NAME), "two");
        EXPECT_EQ(SendDlgItemMessage(hDlg, IDD_REACT_LIST, CB_GETCURSEL, 0, 0), 1);
        SimulateDlgClick(hDlg, IDOK);
    });
    EXPECT_EQ(Default_Reactive, 2);  // kept for the next opening
    // A record without a name (from a settings file) counts in the position
    // but is not listed.
    add_reactive_command("", "t0", "unnamed");
    Default_Reactive = 3;
    run("Reactive_Commands", REACTIVEPROC, [&](HWND hDlg) {
        EXPECT_EQ(SendDlgItemMessage(hDlg, IDD_REACT_LIST, CB_GETCOUNT, 0, 0), 2);
        EXPECT_EQ(item_text(hDlg, IDD_REACT_NAME), "two");
        EXPECT_EQ(item_text(hDlg, IDD_REACT_CODE), "c2");
        EXPECT_EQ(SendDlgItemMessage(hDlg, IDD_REACT_LIST, CB_GETCURSEL, 0, 0), 1) << "the shown command is selected";
        // Choosing an entry shows that entry's command, and remembers its position.
        SimulateDlgSelect(hDlg, IDD_REACT_LIST, 0);
        PumpPendingMessages();
        EXPECT_EQ(Default_Reactive, 2);
        EXPECT_EQ(item_text(hDlg, IDD_REACT_NAME), "one");
        EXPECT_EQ(item_text(hDlg, IDD_REACT_CODE), "c1");
        // Delete removes the chosen one, not the unnamed record or another.
        SimulateDlgClick(hDlg, IDD_REACT_DELETE);
        PumpPendingMessages();
        ASSERT_NE(reactive_list, nullptr);
        EXPECT_STREQ(reactive_list->command, "unnamed");
        ASSERT_NE(reactive_list->next, nullptr);
        EXPECT_STREQ(reactive_list->next->name, "two");
        SimulateDlgClick(hDlg, IDOK);
    });
}
