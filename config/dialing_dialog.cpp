// The "Dialing Directory" dialog: the list of names, the fields of the
// selected entry, Add, Delete, the start-up flag and Connect.
//
// Entries without a name are counted in Default_Dial's positions but not
// listed, so a list index is mapped to the position of the entry it shows.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "app/startup.h"
#include "config/dialing.h"
#include "link/network.h"
#include "config/send_capture.h"
#include "link/send.h"
#include "link/serial_settings.h"
#include "platform/dialog.h"
#include "platform/message_queue.h"
#include "platform/msgbox.h"
#include "platform/window.h"

namespace {

constexpr int ID_LIST = 201, ID_ADD = 202, ID_DELETE = 203, ID_NUMBER = 204, ID_NAME = 205, ID_STARTUP = 206,
              ID_PORT = 207;
// add_clicked sends this to its own dialog, and DIALINGPROC answers it with fill(), just as it
// does WM_INITDIALOG.
constexpr UINT WM_REFILL = WM_USER + 4;

// True while fill() rebuilds the list, so that an ID_LIST command arriving meanwhile does not run
// list_changed, which would rewrite Default_Dial and call fill() again.
bool filling = false;

int magnitude(int v) { return v < 0 ? -v : v; }

// Position in dial_list (from 0) of the entry shown as list item `index`, or -1.
int position_of_item(int index) {
    if (index < 0) return -1;
    int pos = 0, shown = 0;
    for (DIAL_DIRECTORY* p = dial_list; p; p = p->next, ++pos) {
        // Unnamed entries sort first and still take up a position: with the names "", "", "A",
        // "B", item 1 is "B" at position 3.
        if (!p->dial_name[0]) continue;
        if (shown == index) return pos;
        ++shown;
    }
    return -1;
}

// List item showing the entry at position `pos`, or -1 when it is not shown.
int item_of_position(int pos) {
    int at = 0, shown = 0;
    for (DIAL_DIRECTORY* p = dial_list; p; p = p->next, ++at) {
        // In the same list position 3 gives item 1, while position 0 gives -1 because its entry
        // has no name.
        if (at == pos) return p->dial_name[0] ? shown : -1;
        if (p->dial_name[0]) ++shown;
    }
    return -1;
}

// The entry Default_Dial selects, when it is one the list shows.
DIAL_DIRECTORY* selected_entry() {
    DIAL_DIRECTORY* e = selected_dial_entry();
    return (e && e->dial_name[0]) ? e : nullptr;
}

void show_entry(HWND hDlg, const DIAL_DIRECTORY* e) {
    SetDlgItemText(hDlg, ID_NAME, e->dial_name);
    SetDlgItemText(hDlg, ID_NUMBER, e->dial_number);
    // The port is kept as a signed 16-bit number and the cast brings large ones back: 40000 is
    // stored as -25536 and shown as 40000.
    if (DefCommPort <= 0) SetDlgItemInt(hDlg, ID_PORT, static_cast<std::uint16_t>(e->dial_port), FALSE);
}

// Carries the start-up flag, held in the sign, over to a new position: k = 3 gives -3 if
// Default_Dial is -1, and 3 if it is 0 or 1.
std::int16_t with_sign_of_default(int k) { return static_cast<std::int16_t>(Default_Dial < 0 ? -k : k); }

void fill(HWND hDlg) {
    filling = true;
    SendDlgItemMessage(hDlg, ID_LIST, CB_RESETCONTENT, 0, 0);
    DIAL_DIRECTORY* selected = nullptr;
    int pos = 0;
    for (DIAL_DIRECTORY* p = dial_list; p; p = p->next, ++pos) {
        if (!p->dial_name[0]) continue;
        if (pos == magnitude(Default_Dial) - 1) selected = p;
        SendDlgItemMessage(hDlg, ID_LIST, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(p->dial_name));
    }
    CheckDlgButton(hDlg, ID_STARTUP, Default_Dial < 0 ? BST_CHECKED : BST_UNCHECKED);
    if (selected) show_entry(hDlg, selected);
    // A selected entry without a name maps to item -1, which leaves no item selected.
    if (Default_Dial != 0)
        SendDlgItemMessage(hDlg, ID_LIST, CB_SETCURSEL,
                           static_cast<WPARAM>(item_of_position(magnitude(Default_Dial) - 1)), 0);
    if (Dial_Started == 0) SetFocus(GetDlgItem(hDlg, ID_LIST));
    Dial_Started = 1;
    filling = false;
}

void list_changed(HWND hDlg) {
    int sel = static_cast<int>(SendDlgItemMessage(hDlg, ID_LIST, CB_GETCURSEL, 0, 0));
    int pos = position_of_item(sel);
    // With no item selected Default_Dial becomes 0, which also drops the start-up flag.
    Default_Dial = pos < 0 ? 0 : with_sign_of_default(pos + 1);
    fill(hDlg);
}

void startup_clicked(HWND hDlg) {
    // The box is set from the value before its sign flips: 3 checks it and becomes -3, -3 clears
    // it and becomes 3. At 0 there is no entry to flag, so the box stays clear.
    CheckDlgButton(hDlg, ID_STARTUP, Default_Dial > 0 ? BST_CHECKED : BST_UNCHECKED);
    if (Default_Dial != 0) Default_Dial = static_cast<std::int16_t>(-Default_Dial);
}

void add_clicked(HWND hDlg) {
    char name[100] = "", number[100] = "";
    GetDlgItemText(hDlg, ID_NAME, name, sizeof name);
    GetDlgItemText(hDlg, ID_NUMBER, number, sizeof number);
    BOOL ok = FALSE;
    UINT port = GetDlgItemInt(hDlg, ID_PORT, &ok, FALSE);
    if (!ok) port = 0;
    if (!name[0] || !number[0]) return;
    // Adding replaces the entries that have the same name, ignoring case. Removal frees p, so its
    // next pointer cannot be followed and the search starts again from the head.
    for (bool again = true; again;) {
        again = false;
        for (DIAL_DIRECTORY* p = dial_list; p; p = p->next)
            if (compare_dial_names(p->dial_name, name) == 0) {
                remove_dialing_name(p);
                again = true;
                break;
            }
    }
    add_dialing_name(name, number, static_cast<std::int16_t>(port));
    // Insertion and removal shift positions, so the new entry's position is counted afresh, from
    // 1.
    int k = 1;
    for (DIAL_DIRECTORY* p = dial_list; p; p = p->next, ++k)
        if (compare_dial_names(p->dial_name, name) == 0) break;
    Default_Dial = with_sign_of_default(k);
    SendMessage(hDlg, WM_REFILL, 0, 0);
}

void delete_clicked(HWND hDlg) {
    int sel = static_cast<int>(SendDlgItemMessage(hDlg, ID_LIST, CB_GETCURSEL, 0, 0));
    if (sel < 0) return;
    DIAL_DIRECTORY* e = dial_entry_at(position_of_item(sel));
    if (e && e->dial_name[0]) remove_dialing_name(e);
    if (!dial_list) {
        Default_Dial = 0;
    } else {
        // The first entry becomes the selection and the start-up flag is kept. Its fields are set
        // here because fill() shows them only for an entry with a name.
        Default_Dial = static_cast<std::int16_t>(Default_Dial < 0 ? -1 : 1);
        show_entry(hDlg, dial_list);
    }
    fill(hDlg);
}

void title_with(const char* name) {
    char title[200];
    if (SetUpData.instance_num <= 1)
        std::snprintf(title, sizeof title, "Zentyl:  %s", name);
    else
        std::snprintf(title, sizeof title, "Zentyl %d:  %s", SetUpData.instance_num, name);
    SetWindowText(Main_hWnd, title);
}

// Connect: 0 keeps the dialog open.
BOOL connect_clicked(HWND hDlg) {
    DIAL_DIRECTORY* e = selected_entry();
    if (e && DefCommPort > 0) {
        char text[220];
        // With a Dial_String of up to 99 characters the text needs at most 99 + 1 + 99 + 2 bytes
        // and the terminator, 202 in all.
        std::snprintf(text, sizeof text, "%s %s\n\r", Dial_String, e->dial_number);
        config_output_string(text, static_cast<int>(std::strlen(text)));
        char title[120];
        std::snprintf(title, sizeof title, "Zentyl:  %s", e->dial_name);
        SetWindowText(Main_hWnd, title);
    } else if (e && DefCommPort < 0) {
        if (Sock != INVALID_SOCKET) {
            MessageBox(hDlg, "You may not Dial while connected", "Error", MB_OK);
            return 0;
        }
        // The target now comes from the directory; the address handler reads
        // this flag when a dotted address connects at once.
        Use_Cmd_Line = 0;
        // A proxy, when set, is contacted in place of the entry's own address.
        if (Proxy_Addr[0]) {
            WinSock_Start_Target(Main_hWnd, Proxy_Addr);
        } else if (is_numerical_address(e->dial_number)) {
            WinSock_Start_Target(Main_hWnd, e->dial_number);
        } else if (WinSock_Start_Target(Main_hWnd, e->dial_number)) {
            title_with(e->dial_name);
        }
    }
    Use_Cmd_Line = 0;
    EndDialog(hDlg, 1);
    return 1;
}

}  // namespace

// Returns 1 only after EndDialog has been called. The buttons edit dial_list and Default_Dial
// directly, so Cancel closes the dialog without undoing an Add, a Delete or a new selection.
BOOL DIALINGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam) {
    (void)lParam;
    switch (message) {
        case WM_INITDIALOG:
        case WM_REFILL: fill(hDlg); return 0;
        case WM_COMMAND:
            switch (static_cast<int>(wParam)) {
                case ID_LIST:
                    if (!filling) list_changed(hDlg);
                    return 0;
                case ID_STARTUP: startup_clicked(hDlg); return 0;
                case ID_ADD: add_clicked(hDlg); return 0;
                case ID_DELETE: delete_clicked(hDlg); return 0;
                case IDOK: return connect_clicked(hDlg);
                case IDCANCEL: EndDialog(hDlg, 0); return 1;
                default: return 0;
            }
        default: return 0;
    }
}
