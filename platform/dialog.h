// Modal dialogs built from registered templates, their controls, and the
// replacement of a window's procedure.
//
// Messages from controls follow the 16-bit system: WM_COMMAND has the
// control number in wParam and the notification in HIWORD(lParam) (the low
// word is 0); a scroll-bar control sends its dialog WM_VSCROLL/WM_HSCROLL
// with the request in wParam and the thumb position in LOWORD(lParam).
// Escape in a dialog gives WM_COMMAND IDCANCEL and Enter the default button
// (the focused push button, else the template's default button, else IDOK);
// a dialog closes only when its procedure calls EndDialog. The title bar's
// close button sends WM_CLOSE, which by default gives IDCANCEL.
#pragma once
#include <cstdint>
#include <functional>
#include "platform/types.h"

using DLGPROC = BOOL (*)(HWND, UINT, WPARAM, LPARAM);
using LONG_PTR = std::intptr_t;

// ---- templates ----
enum DialogControlKind {
    DC_PUSHBUTTON,
    DC_DEFPUSHBUTTON,
    DC_CHECKBOX,        // the procedure sets the check
    DC_AUTOCHECKBOX,    // a click toggles the check
    DC_RADIOBUTTON,     // the procedure sets the check
    DC_AUTORADIOBUTTON, // a click checks it and clears the dialog's other automatic ones
    DC_EDIT,
    DC_MULTIEDIT,  // several lines (CR LF between them), vertical scroll bar, Enter starts a new line
    DC_LTEXT,
    DC_RTEXT,
    DC_CTEXT,
    DC_DROPDOWNLIST,
    DC_LISTBOX,
    DC_VSCROLLBAR,
    DC_HSCROLLBAR,
    DC_GROUPBOX,
    DC_ICON,  // the program's icon
};
constexpr int IDC_STATIC = -1;
constexpr DWORD CBS_SORT = 0x0100;
constexpr DWORD LBS_SORT = 0x0002;
constexpr DWORD ES_READONLY = 0x0800;
constexpr DWORD WS_DISABLED = 0x08000000;

// Positions and sizes in dialog units: a quarter of the dialog font's
// average character width horizontally, an eighth of its height vertically.
struct DialogControlTemplate {
    DialogControlKind kind;
    int id;
    const char* text;
    short x, y, cx, cy;
    DWORD style;
};
struct DialogTemplate {
    const char* name;
    const char* caption;
    short cx, cy;
    int fontPoints;  // 0: the system's dialog font size
    const DialogControlTemplate* controls;
    int count;
};
// Registers (or replaces) a template under its name; it is copied.
void RegisterDialogTemplate(const DialogTemplate& t);
// The registered template, or nullptr (names match without regard to case).
const DialogTemplate* FindDialogTemplate(const char* name);

// ---- running dialogs ----
// Creates the dialog owned by `owner`, sends WM_INITDIALOG (lParam: `init`;
// a nonzero result puts the focus on the first control that takes it),
// shows it and runs a nested loop, in which posted messages keep flowing,
// until EndDialog. Returns EndDialog's result; -1 when the template is
// missing; 0 when the dialog was destroyed without EndDialog.
int DialogBox(HINSTANCE hInst, const char* templateName, HWND owner, DLGPROC proc);
int DialogBoxParam(HINSTANCE hInst, const char* templateName, HWND owner, DLGPROC proc, LPARAM init);
BOOL EndDialog(HWND hDlg, int result);

HWND GetDlgItem(HWND hDlg, int id);
int GetDlgCtrlID(HWND hCtl);
BOOL SetDlgItemText(HWND hDlg, int id, const char* text);
// Copies at most max - 1 bytes and a NUL; returns the number copied.
int GetDlgItemText(HWND hDlg, int id, char* buffer, int max);
// Shows a 16-bit number: signed -32768..32767, else unsigned 0..65535.
BOOL SetDlgItemInt(HWND hDlg, int id, UINT value, BOOL isSigned);
// Reads the field as a decimal number (blanks around it allowed; "-" only
// when signed), in 16-bit range; anything else gives 0 and *translated FALSE.
// A negative result comes back as its 32-bit two's complement.
UINT GetDlgItemInt(HWND hDlg, int id, BOOL* translated, BOOL isSigned);
constexpr UINT BST_UNCHECKED = 0;
constexpr UINT BST_CHECKED = 1;
BOOL CheckDlgButton(HWND hDlg, int id, UINT check);
BOOL CheckRadioButton(HWND hDlg, int firstId, int lastId, int checkId);
UINT IsDlgButtonChecked(HWND hDlg, int id);
LRESULT SendDlgItemMessage(HWND hDlg, int id, UINT message, WPARAM wParam, LPARAM lParam);

// ---- window procedures ----
constexpr int GWLP_WNDPROC = -4;
constexpr int GWL_WNDPROC = -4;
constexpr int GWLP_ID = -12;
constexpr int GWL_ID = -12;
// GWLP_WNDPROC: sets the window's procedure, returns the previous one.
LONG_PTR SetWindowLongPtr(HWND hWnd, int index, LONG_PTR value);
LONG_PTR GetWindowLongPtr(HWND hWnd, int index);
LRESULT CallWindowProc(WNDPROC proc, HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
// A control whose procedure was replaced receives its key events as
// WM_KEYDOWN/WM_KEYUP messages (Tab, Enter and Escape included) instead of
// handling them itself.
template <typename P>
P MakeProcInstance(P proc, HINSTANCE) {
    return proc;
}
template <typename P>
void FreeProcInstance(P) {}

// ---- messages and notifications ----
constexpr UINT WM_SETTEXT = 0x000C;
constexpr UINT WM_GETTEXT = 0x000D;  // wParam: buffer size, lParam: buffer
constexpr UINT WM_GETTEXTLENGTH = 0x000E;
constexpr UINT EM_SETSEL = 0x00B1;
constexpr UINT EM_LIMITTEXT = 0x00C5;
constexpr UINT BM_GETCHECK = 0x00F0;
constexpr UINT BM_SETCHECK = 0x00F1;
constexpr UINT BM_CLICK = 0x00F5;
constexpr UINT CB_ADDSTRING = 0x0143;  // lParam: text; returns the index
constexpr UINT CB_DELETESTRING = 0x0144;
constexpr UINT CB_GETCOUNT = 0x0146;
constexpr UINT CB_GETCURSEL = 0x0147;
constexpr UINT CB_GETLBTEXT = 0x0148;  // wParam: index, lParam: buffer (large enough)
constexpr UINT CB_GETLBTEXTLEN = 0x0149;
constexpr UINT CB_INSERTSTRING = 0x014A;
constexpr UINT CB_RESETCONTENT = 0x014B;
constexpr UINT CB_SETCURSEL = 0x014E;  // wParam: index, or -1 for none
constexpr UINT CB_SHOWDROPDOWN = 0x014F;
constexpr UINT CB_FINDSTRINGEXACT = 0x0158;
constexpr LRESULT CB_ERR = -1;
constexpr UINT LB_ADDSTRING = 0x0180;
constexpr UINT LB_INSERTSTRING = 0x0181;
constexpr UINT LB_DELETESTRING = 0x0182;
constexpr UINT LB_RESETCONTENT = 0x0184;
constexpr UINT LB_SETCURSEL = 0x0186;
constexpr UINT LB_GETCURSEL = 0x0188;
constexpr UINT LB_GETTEXT = 0x0189;
constexpr UINT LB_GETTEXTLEN = 0x018A;
constexpr UINT LB_GETCOUNT = 0x018B;
constexpr UINT LB_FINDSTRINGEXACT = 0x01A2;
constexpr LRESULT LB_ERR = -1;

constexpr WORD BN_CLICKED = 0;
constexpr WORD CBN_SELCHANGE = 1;
constexpr WORD CBN_DBLCLK = 2;
constexpr WORD CBN_SETFOCUS = 3;
constexpr WORD CBN_KILLFOCUS = 4;
constexpr WORD CBN_DROPDOWN = 7;
constexpr WORD CBN_CLOSEUP = 8;
constexpr WORD LBN_SELCHANGE = 1;
constexpr WORD LBN_DBLCLK = 2;
constexpr WORD LBN_SETFOCUS = 4;
constexpr WORD LBN_KILLFOCUS = 5;
constexpr WORD EN_SETFOCUS = 0x0100;
constexpr WORD EN_KILLFOCUS = 0x0200;
constexpr WORD EN_CHANGE = 0x0300;

// ---- for tests ----
// Runs `script` on the next dialog once it is shown, before its loop
// starts; a dialog the script leaves open is ended with -1.
void SetNextDialogScript(std::function<void(HWND hDlg)> script);
// The innermost dialog that is open, or nullptr.
HWND ActiveDialog();
// User actions on a control, as the toolkit would deliver them.
BOOL SimulateDlgClick(HWND hDlg, int id);
BOOL SimulateDlgTyping(HWND hDlg, int id, const char* text);  // replaces the text
BOOL SimulateDlgSelect(HWND hDlg, int id, int index);
BOOL SimulateDlgFocus(HWND hDlg, int id);
// A key press (and release) at the control, or at the dialog for id 0;
// `qtKey` is a Qt::Key value.
BOOL SimulateDlgKey(HWND hDlg, int id, int qtKey, bool release = false);
// A scroll-bar request; SB_THUMBPOSITION drags the thumb to `position`.
BOOL SimulateDlgScroll(HWND hDlg, int id, int request, int position = 0);
// The dialog's controls in template order: number, pixel rectangle inside
// the dialog, text, and the width its text needs on one line (0 for none).
int DialogControlCount(HWND hDlg);
BOOL DialogControlAt(HWND hDlg, int index, int* id, RECT* rect, char* text = nullptr, int textSize = 0,
                     int* neededWidth = nullptr);
BOOL DialogClientSize(HWND hDlg, int* width, int* height);
