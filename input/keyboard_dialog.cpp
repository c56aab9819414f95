/*
 * Lets the user pick a key by pressing it and edits that key's record in the shared redefinition
 * list. The Select button gets a replacement procedure that posts its key messages to the dialog,
 * where Interp_Scan turns them into a code. Key_Select_Mode is 1 only while a key is awaited, and
 * Key_Selected holds the chosen code, 0 for none; redefine, restore and close_dialog do nothing
 * while a key is awaited.
 */
#include "input/keyboard_dialog.h"
#include <cstdio>
#include "app/startup.h"
#include "input/keyboard.h"

std::int16_t Key_Select_Mode = 0;
std::int16_t Key_Selected = 0;
HWND Keyboard_hWnd = nullptr;
WNDPROC lpKeyboardSelectProc = nullptr;
WNDPROC lpKeyboardSelectCtrl = nullptr;

#include "platform/dialog.h"
#include "platform/message_queue.h"
#include "platform/window.h"

namespace {

const char PROMPT_CHOOSE[] = "Press Select to choose key.";
const char PROMPT_PRESS[] = "Please press key to redefine.";

void back_to_idle(HWND hDlg) {
    Key_Selected = 0;
    Key_Select_Mode = 0;
    SetDlgItemText(hDlg, IDD_KEY_CODE, "");
    SetDlgItemText(hDlg, IDD_KEY_TEXT, PROMPT_CHOOSE);
}

// A key-down while waiting selects the key and shows its redefinition.
void key_chosen(HWND hDlg, int k) {
    Key_Selected = static_cast<std::int16_t>(k);
    char shown[8];
    // A printable code shows as its character, others in hex padded to two places: 244 gives "xf4"
    // and 13 gives "x d". Space, 32, shows as "x20".
    if (k >= 33 && k <= 126) std::snprintf(shown, sizeof shown, "%c", k);
    else std::snprintf(shown, sizeof shown, "x%2x", k);
    SetDlgItemText(hDlg, IDD_KEY_CODE, shown);
    // The wait ends here, so later keys no longer change the selection.
    Key_Select_Mode = 0;
    const KEYBOARD_REDEFINE* r = find_keyboard_redefine(k);
    SetDlgItemText(hDlg, IDD_KEY_TEXT, r ? r->keyboard_output : "");
    SetFocus(GetDlgItem(hDlg, IDD_KEY_TEXT));
}

void redefine(HWND hDlg) {
    if (Key_Selected == 0 || Key_Select_Mode) return;
    // The old record goes even if the new text is empty; an empty record is then stored, and
    // outside line mode such a key sends nothing unless it has a fixed text.
    if (KEYBOARD_REDEFINE* r = find_keyboard_redefine(Key_Selected)) remove_keyboard_redefine(r);
    char text[100];
    GetDlgItemText(hDlg, IDD_KEY_TEXT, text, sizeof text);
    add_keyboard_redefine(static_cast<std::uint8_t>(Key_Selected), text);
}

void restore(HWND hDlg) {
    if (Key_Select_Mode) return;
    if (Key_Selected != 0) {
        KEYBOARD_REDEFINE* r = find_keyboard_redefine(Key_Selected);
        if (!r) return;  // nothing to restore: the selection stays
        remove_keyboard_redefine(r);
        // A keypad key gets its default back, so code 225 sends "1" again; other keys are left
        // without a record.
        if (const char* d = keypad_default(Key_Selected)) add_keyboard_redefine(static_cast<std::uint8_t>(Key_Selected), d);
    }
    back_to_idle(hDlg);
}

void close_dialog(HWND hDlg) {
    if (Key_Select_Mode) return;
    Key_Selected = 0;
    Key_Select_Mode = 0;
    InvalidateRect(Main_hWnd, nullptr, FALSE);
    // The Select button gets its own procedure back while it surely exists.
    SetWindowLongPtr(GetDlgItem(hDlg, IDD_KEY_SELECT), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(lpKeyboardSelectCtrl));
    EndDialog(hDlg, 0);
    FreeProcInstance(lpKeyboardSelectProc);
    // Cleared only after the button has its old procedure back, because KEYBOARDSELECTPROC calls
    // through lpKeyboardSelectCtrl.
    lpKeyboardSelectProc = nullptr;
    lpKeyboardSelectCtrl = nullptr;
    Keyboard_hWnd = nullptr;
}

}  // namespace

// Key messages stop here and do not reach the button's own procedure, so pressing Space selects
// that key and does not push the button.
LRESULT KEYBOARDSELECTPROC(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_KEYDOWN || message == WM_KEYUP) {
        PostMessage(Keyboard_hWnd, message, wParam, lParam);
        return 1;
    }
    return CallWindowProc(lpKeyboardSelectCtrl, hWnd, message, wParam, lParam);
}

BOOL KEYBOARDPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        Key_Select_Mode = 0;
        Key_Selected = 0;
        Keyboard_hWnd = hDlg;
        lpKeyboardSelectProc = MakeProcInstance(KEYBOARDSELECTPROC, hInst);
        // The call returns the procedure it replaces, which is kept for the other messages and for
        // closing.
        lpKeyboardSelectCtrl = reinterpret_cast<WNDPROC>(SetWindowLongPtr(
            GetDlgItem(hDlg, IDD_KEY_SELECT), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(lpKeyboardSelectProc)));
        SetDlgItemText(hDlg, IDD_KEY_TEXT, PROMPT_CHOOSE);
        return TRUE;
    case WM_KEYDOWN: {
        // Runs even when no key is awaited, since it also tracks the modifiers. Shift alone gives
        // 0 and the wait goes on, so Shift+F1 can be chosen as 200.
        const int k = Interp_Scan(wParam, lParam);
        if (Key_Select_Mode && k > 0) key_chosen(hDlg, k);
        return TRUE;
    }
    case WM_KEYUP:
        Keyup_Scan(wParam, lParam);
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(static_cast<DWORD>(wParam))) {
        case IDD_KEY_SELECT:
            Key_Select_Mode = 1;
            Keyboard_Mode = 0;  // forget modifiers released elsewhere
            SetDlgItemText(hDlg, IDD_KEY_TEXT, PROMPT_PRESS);
            // The button must have the focus, as it is the control that forwards keys to the
            // dialog.
            SetFocus(GetDlgItem(hDlg, IDD_KEY_SELECT));
            return TRUE;
        case IDD_KEY_REDEFINE: redefine(hDlg); return TRUE;
        case IDD_KEY_RESTORE: restore(hDlg); return TRUE;
        case IDD_KEY_OK: close_dialog(hDlg); return TRUE;
        case IDCANCEL: back_to_idle(hDlg); return TRUE;  // only OK closes the dialog
        default: return FALSE;
        }
    default:
        return FALSE;
    }
}
