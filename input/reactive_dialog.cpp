/*
 * Shows the reactive commands in a dialog and edits the shared list behind them. Adding and
 * deleting change reactive_list, store the new choice in Default_Reactive and send
 * WM_REACTIVE_REFILL, so the controls are always rebuilt from the list by fill_dialog. Choosing an
 * entry stores its position and refills directly. Changes act on the list at once, so closing the
 * dialog has nothing left to save.
 */
#include "input/reactive_dialog.h"
#include "input/reactive.h"

#include "platform/dialog.h"
#include "platform/message_queue.h"
#include "platform/window.h"

namespace {

// Filling the list moves its selection, which the list reports; those
// reports are not the user's and must not fill the dialog again.
bool filling = false;

// The list shows only the records with a name, while Default_Reactive counts
// every record: these map a list entry to its record's position and back.
int position_of_entry(LRESULT entry) {
    // With the records "", "A" and "B", entry 1 is "B" at position 2: the unnamed record advances
    // position but not shown.
    int position = 0, shown = 0;
    for (const REACTIVE_ITEM* r = reactive_list; r; r = r->next, ++position)
        if (r->name[0] && shown++ == entry) return position;
    return -1;
}

int entry_of_position(int position) {
    int at = 0, shown = 0;
    for (const REACTIVE_ITEM* r = reactive_list; r; r = r->next, ++at) {
        // A record without a name has no entry, hence -1; passed to CB_SETCURSEL, that clears the
        // selection.
        if (at == position) return r->name[0] ? shown : -1;
        if (r->name[0]) ++shown;
    }
    return -1;
}

void show_record(HWND hDlg, const REACTIVE_ITEM* r) {
    SetDlgItemText(hDlg, IDD_REACT_NAME, r->name);
    SetDlgItemText(hDlg, IDD_REACT_TRIGGER, r->trigger);
    SetDlgItemText(hDlg, IDD_REACT_CODE, r->command);
}

void fill_dialog(HWND hDlg) {
    filling = true;
    SendDlgItemMessage(hDlg, IDD_REACT_LIST, CB_RESETCONTENT, 0, 0);
    // With commands present, 0 is replaced by the first record, so something is shown. Otherwise
    // the value counts from 1, hence the - 1 below.
    if (Default_Reactive == 0 && reactive_list) Default_Reactive = 1;
    const REACTIVE_ITEM* shown = nullptr;
    int position = 0;
    for (const REACTIVE_ITEM* r = reactive_list; r; r = r->next, ++position) {
        if (r->name[0]) SendDlgItemMessage(hDlg, IDD_REACT_LIST, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(r->name));
        if (position == Default_Reactive - 1) shown = r;
    }
    // With no record at that position, the three fields keep the text they had.
    if (shown) show_record(hDlg, shown);
    if (Default_Reactive != 0)
        SendDlgItemMessage(hDlg, IDD_REACT_LIST, CB_SETCURSEL,
                           static_cast<WPARAM>(entry_of_position(Default_Reactive - 1)), 0);
    // The focus goes to the list only on the first fill of the program's run, as Reactive_Started
    // is not cleared here. This happens while filling is still set, so reports caused by the focus
    // change are ignored too.
    if (!Reactive_Started) {
        Reactive_Started = 1;
        SetFocus(GetDlgItem(hDlg, IDD_REACT_LIST));
    }
    filling = false;
}

void add_command(HWND hDlg) {
    static char name[100], trigger[100], command[4000];
    GetDlgItemText(hDlg, IDD_REACT_NAME, name, sizeof name);
    GetDlgItemText(hDlg, IDD_REACT_TRIGGER, trigger, sizeof trigger);
    GetDlgItemText(hDlg, IDD_REACT_CODE, command, sizeof command);
    // All three texts are required; with one missing, nothing in the list changes.
    if (!name[0] || !trigger[0] || !command[0]) return;
    for (REACTIVE_ITEM* r = reactive_list; r;) {
        // Adding under an existing name replaces it, ignoring case. Every record of that name
        // goes, including duplicates, so the search below can only stop at the new one.
        if (reactive_name_compare(r->name, name) == 0) {
            remove_reactive_command(r);
            // r was just freed, so its next pointer can no longer be read.
            r = reactive_list;  // scan again from the head
        } else {
            r = r->next;
        }
    }
    add_reactive_command(name, trigger, command);
    int position = 1;
    for (const REACTIVE_ITEM* r = reactive_list; r; r = r->next, ++position)
        if (reactive_name_compare(r->name, name) == 0) break;
    Default_Reactive = static_cast<std::int16_t>(position);
    SendMessage(hDlg, WM_REACTIVE_REFILL, 0, 0);
}

void delete_command(HWND hDlg) {
    const LRESULT selected = SendDlgItemMessage(hDlg, IDD_REACT_LIST, CB_GETCURSEL, 0, 0);
    if (selected == CB_ERR || selected < 0) return;
    // The list shows only the records with a name: count those.
    LRESULT entry = 0;
    for (REACTIVE_ITEM* r = reactive_list; r; r = r->next) {
        if (!r->name[0]) continue;
        if (entry++ == selected) {
            // The loop must end here, since r is no longer valid for the step to the next record.
            remove_reactive_command(r);
            break;
        }
    }
    // The choice goes back to the first record, or to 0 when the list is now empty.
    Default_Reactive = reactive_list ? 1 : 0;
    if (reactive_list) show_record(hDlg, reactive_list);
    SendMessage(hDlg, WM_REACTIVE_REFILL, 0, 0);
}

}  // namespace

BOOL REACTIVEPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
    case WM_REACTIVE_REFILL:
        fill_dialog(hDlg);
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(static_cast<DWORD>(wParam))) {
        case IDD_REACT_ADD: add_command(hDlg); return TRUE;
        case IDD_REACT_DELETE: delete_command(hDlg); return TRUE;
        case IDD_REACT_LIST: {
            // Still reported as handled, though the selection change came from fill_dialog itself.
            if (filling) return TRUE;
            const LRESULT selected = SendDlgItemMessage(hDlg, IDD_REACT_LIST, CB_GETCURSEL, 0, 0);
            // No selection gives 0, and so does an entry without a record, as -1 + 1; fill_dialog
            // then falls back to the first command.
            Default_Reactive = static_cast<std::int16_t>(selected < 0 ? 0 : position_of_entry(selected) + 1);
            fill_dialog(hDlg);
            return TRUE;
        }
        case IDOK: EndDialog(hDlg, 0); return TRUE;
        case IDCANCEL: return TRUE;  // only OK closes the dialog
        default: return FALSE;
        }
    default:
        return FALSE;
    }
}
