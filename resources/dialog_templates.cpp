// The dialog templates: every control with its number, label and place, in
// dialog units (a quarter of the font's character width, an eighth of its height).
#include <string>

#include "app/version.h"
#include "platform/dialog.h"
#include "resources/resources.h"

namespace {

// Shared by the controls that are not addressed one by one: the icon, the group box and plain
// labels. A label whose text is to change at run time needs a number of its own.
constexpr int S = IDC_STATIC;

// "AboutBox": what Zentyl is and its version; OK (1001) closes it.
DialogControlTemplate About_Controls[] = {
    {DC_ICON, S, "", 8, 8, 20, 20, 0},
    {DC_LTEXT, S, "Zentyl", 36, 8, 156, 10, 0},
    {DC_LTEXT, S, "Version", 36, 20, 156, 10, 0},  // the version is filled in below
    {DC_LTEXT, S, "A terminal for text-based multi-user games and bulletin-board hosts, over Telnet or a modem.",
     36, 34, 156, 30, 0},
    {DC_DEFPUSHBUTTON, 1001, "OK", 80, 72, 40, 14, 0},
};

// The radio buttons are not numbered in one run: 305 and 308, between them, are the Init String
// and Dial String fields, so code that walks 303 to 309 would also meet those. By Windows
// convention a DC_CHECKBOX changes its mark only when the dialog code sets it, while a
// DC_AUTOCHECKBOX such as 313 toggles by itself; changing the kind therefore means changing the
// handler too. There is an OK button but no Cancel.
const DialogControlTemplate Config_Controls[] = {
    {DC_LTEXT, S, "Lines in Terminal", 8, 9, 64, 10, 0},
    {DC_EDIT, 301, "", 74, 7, 30, 12, 0},
    {DC_LTEXT, S, "Max Scroll Lines", 8, 25, 64, 10, 0},
    {DC_EDIT, 316, "", 74, 23, 30, 12, 0},
    {DC_GROUPBOX, S, "Connection", 8, 40, 96, 78, 0},
    {DC_RADIOBUTTON, 303, "Com Port 1", 16, 52, 80, 10, 0},
    {DC_RADIOBUTTON, 304, "Com Port 2", 16, 65, 80, 10, 0},
    {DC_RADIOBUTTON, 306, "Com Port 3", 16, 78, 80, 10, 0},
    {DC_RADIOBUTTON, 307, "Com Port 4", 16, 91, 80, 10, 0},
    {DC_RADIOBUTTON, 309, "Win Sock", 16, 104, 80, 10, 0},
    {DC_AUTOCHECKBOX, 313, "WS Debug", 116, 8, 96, 10, 0},
    {DC_CHECKBOX, 310, "Boarder", 116, 22, 96, 10, 0},
    {DC_CHECKBOX, 312, "BS is DEL", 116, 36, 96, 10, 0},
    {DC_CHECKBOX, 314, "Return w/NL", 116, 50, 96, 10, 0},
    {DC_CHECKBOX, 315, "Fast Text", 116, 64, 96, 10, 0},
    {DC_LTEXT, S, "Init String", 8, 125, 50, 10, 0},
    {DC_EDIT, 305, "", 60, 123, 100, 12, 0},
    {DC_LTEXT, S, "Dial String", 8, 141, 50, 10, 0},
    {DC_EDIT, 308, "", 60, 139, 100, 12, 0},
    {DC_LTEXT, S, "Hangup", 8, 157, 50, 10, 0},
    {DC_EDIT, 311, "", 60, 155, 100, 12, 0},
    {DC_PUSHBUTTON, 302, "ReInitialize", 166, 122, 46, 14, 0},
    {DC_DEFPUSHBUTTON, 1, "OK", 166, 154, 46, 14, 0},
};

// Rows are 16 units apart, and each label sits 2 units below the top of its field so that the
// texts line up: 9 beside 7, 25 beside 23. The numbers do not follow the order on screen (108
// comes before 102), so controls should be found by number and not by position.
const DialogControlTemplate Comm_Controls[] = {
    {DC_LTEXT, S, "Baud Rate", 8, 9, 48, 10, 0},
    {DC_DROPDOWNLIST, 108, "", 60, 7, 60, 12, 0},
    {DC_LTEXT, S, "Bits", 8, 25, 48, 10, 0},
    {DC_DROPDOWNLIST, 102, "", 60, 23, 60, 12, 0},
    {DC_LTEXT, S, "Parity", 8, 41, 48, 10, 0},
    {DC_DROPDOWNLIST, 103, "", 60, 39, 60, 12, 0},
    {DC_LTEXT, S, "Stop Bits", 8, 57, 48, 10, 0},
    {DC_DROPDOWNLIST, 104, "", 60, 55, 60, 12, 0},
    {DC_AUTOCHECKBOX, 105, "CTS Hardware Flow Control", 8, 76, 184, 10, 0},
    {DC_AUTOCHECKBOX, 107, "DTR Hardware Flow Control", 8, 90, 184, 10, 0},
    {DC_AUTOCHECKBOX, 106, "Software Flow Control", 8, 104, 184, 10, 0},
    {DC_LTEXT, S, "Proxy", 8, 123, 28, 10, 0},
    {DC_EDIT, 109, "", 38, 121, 100, 12, 0},
    {DC_LTEXT, S, "Port", 144, 123, 20, 10, 0},
    {DC_EDIT, 110, "", 166, 121, 26, 12, 0},
    {DC_DEFPUSHBUTTON, 1, "OK", 52, 142, 44, 14, 0},
    {DC_PUSHBUTTON, 2, "Cancel", 104, 142, 44, 14, 0},
};

// Control numbers are unique only within one dialog: 314 is the cache count here but "Return w/NL"
// in Config, and 102 to 106 also occur in the communications dialog with other meanings. The
// "Hits" and "Size" lines have numbers of their own, 332 and 331, unlike the fixed labels, so
// their text can be replaced.
const DialogControlTemplate Font_Controls[] = {
    {DC_LTEXT, S, "Font Caches", 8, 9, 50, 10, 0},
    {DC_EDIT, 314, "", 60, 7, 30, 12, 0},
    {DC_LTEXT, S, "Hori Adjust", 8, 25, 50, 10, 0},
    {DC_EDIT, 102, "", 60, 23, 30, 12, 0},
    {DC_LTEXT, S, "Vert Adjust", 8, 41, 50, 10, 0},
    {DC_EDIT, 103, "", 60, 39, 30, 12, 0},
    {DC_LTEXT, S, "Def Color", 8, 60, 50, 10, 0},
    {DC_PUSHBUTTON, 104, "ForeGnd", 60, 57, 44, 14, 0},
    {DC_PUSHBUTTON, 105, "BackGnd", 110, 57, 44, 14, 0},
    {DC_AUTOCHECKBOX, 106, "Smooth", 8, 78, 80, 10, 0},
    {DC_LTEXT, 332, "Hits", 8, 94, 184, 10, 0},
    {DC_LTEXT, 331, "Size", 8, 106, 184, 10, 0},
    {DC_DEFPUSHBUTTON, 1, "OK", 52, 122, 44, 14, 0},
    {DC_PUSHBUTTON, 2, "Cancel", 104, 122, 44, 14, 0},
};

// The scroll bar runs from 8 to 108; "High" stands at its top and "Low", at 98 with a height of
// 10, ends level with its bottom.
const DialogControlTemplate Contrast_Controls[] = {
    {DC_VSCROLLBAR, 101, "", 12, 8, 12, 100, 0},
    {DC_LTEXT, S, "High", 28, 8, 30, 10, 0},
    {DC_LTEXT, S, "Low", 28, 98, 30, 10, 0},
    {DC_DEFPUSHBUTTON, 1, "OK", 64, 8, 38, 14, 0},
    {DC_PUSHBUTTON, 2, "Cancel", 64, 26, 38, 14, 0},
};

// "Connect" carries number 1, the usual OK number, and is the default button, so Enter in one of
// the fields connects instead of adding an entry. "Add" and "Delete" have their own numbers, and
// 206 is a plain check box whose mark the dialog code has to set.
const DialogControlTemplate Dialing_Controls[] = {
    {DC_DROPDOWNLIST, 201, "", 8, 7, 140, 12, 0},
    {DC_CHECKBOX, 206, "Dial on Startup", 8, 25, 100, 10, 0},
    {DC_LTEXT, S, "Name", 8, 43, 64, 10, 0},
    {DC_EDIT, 205, "", 74, 41, 74, 12, 0},
    {DC_LTEXT, S, "Number / Address", 8, 59, 64, 10, 0},
    {DC_EDIT, 204, "", 74, 57, 74, 12, 0},
    {DC_LTEXT, S, "Internet Port", 8, 75, 64, 10, 0},
    {DC_EDIT, 207, "", 74, 73, 40, 12, 0},
    {DC_DEFPUSHBUTTON, 1, "Connect", 160, 7, 52, 14, 0},
    {DC_PUSHBUTTON, 202, "Add", 160, 25, 52, 14, 0},
    {DC_PUSHBUTTON, 203, "Delete", 160, 43, 52, 14, 0},
    {DC_PUSHBUTTON, 2, "Cancel", 160, 61, 52, 14, 0},
};

// "Keyboard": its keys reach the dialog through the "Select" button; no
// default button, so Enter in the text field does not close it.
const DialogControlTemplate Keyboard_Controls[] = {
    {DC_EDIT, 503, "", 4, 4, 199, 12, 0},
    {DC_LTEXT, S, "Scan Code:", 4, 23, 42, 10, 0},
    {DC_EDIT, 507, "", 48, 21, 30, 12, ES_READONLY},
    {DC_PUSHBUTTON, 504, "Select", 4, 42, 37, 14, 0},
    {DC_PUSHBUTTON, 505, "Redefine", 45, 42, 37, 14, 0},
    {DC_PUSHBUTTON, 506, "Restore", 86, 42, 37, 14, 0},
    {DC_PUSHBUTTON, 508, "OK", 127, 42, 37, 14, 0},
    {DC_PUSHBUTTON, 2, "Cancel", 168, 42, 35, 14, 0},
};

// Code is the multi-line field, 37 units high where the others have 12. The dialog offers OK but
// no Cancel, and OK is the default button.
const DialogControlTemplate Reactive_Controls[] = {
    {DC_LTEXT, S, "List", 4, 6, 28, 10, 0},
    {DC_DROPDOWNLIST, 602, "", 34, 4, 169, 12, 0},
    {DC_LTEXT, S, "Name", 4, 22, 28, 10, 0},
    {DC_EDIT, 603, "", 34, 20, 169, 12, 0},
    {DC_LTEXT, S, "Trigger", 4, 38, 28, 10, 0},
    {DC_EDIT, 604, "", 34, 36, 169, 12, 0},
    {DC_LTEXT, S, "Code", 4, 54, 28, 10, 0},
    {DC_MULTIEDIT, 605, "", 34, 52, 169, 37, 0},
    {DC_PUSHBUTTON, 600, "Add", 34, 93, 40, 14, 0},
    {DC_PUSHBUTTON, 601, "Delete", 78, 93, 40, 14, 0},
    {DC_DEFPUSHBUTTON, 1, "OK", 163, 93, 40, 14, 0},
};

// Takes the array by reference so that the compiler supplies the control count; a control can be
// added to a table without a number to keep in step. A pointer would lose the size.
template <size_t N>
DialogTemplate dialog(const char* name, const char* caption, short cx, short cy, int points,
                      const DialogControlTemplate (&controls)[N]) {
    // Holds a pointer to the table and not a copy of it, which is why the tables are static.
    return DialogTemplate{name, caption, cx, cy, points, controls, static_cast<int>(N)};
}

}  // namespace

void Register_Dialog_Templates(void) {
    // A named string, because the table gets a bare pointer into it and the text must last until
    // the registration has run.
    std::string version = std::string("Version ") + Zentyl_Version;
    // Index 2 is the "Version" line; a control inserted above it in About_Controls moves the
    // index. This write is also why that table alone is not const.
    About_Controls[2].text = version.c_str();  // copied by the registration
    RegisterDialogTemplate(dialog("AboutBox", "About Zentyl", 200, 92, 0, About_Controls));
    // Puts the literal back, since the string's memory is gone when this function returns and the
    // static table would keep pointing at it.
    About_Controls[2].text = "Version";
    // The first argument is the name a dialog is opened by, the second its visible caption;
    // renaming the first means changing the code that opens it.
    RegisterDialogTemplate(dialog("Config", "Config", 220, 174, 0, Config_Controls));
    RegisterDialogTemplate(dialog("Comm_Cfg", "Communications Configuration", 200, 162, 0, Comm_Controls));
    RegisterDialogTemplate(dialog("Font_Config", "Font Configuration", 200, 142, 0, Font_Controls));
    RegisterDialogTemplate(dialog("Contrast", "Contrast", 110, 116, 0, Contrast_Controls));
    RegisterDialogTemplate(dialog("Dialing", "Dialing Directory", 220, 92, 0, Dialing_Controls));
    RegisterDialogTemplate(dialog("Keyboard", "Keyboard Redefinitions", 207, 62, 0, Keyboard_Controls));
    // The only template with a point size other than 0.
    RegisterDialogTemplate(dialog("Reactive_Commands", "Reactive Command Set", 207, 111, 8, Reactive_Controls));
}
