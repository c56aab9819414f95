// Inside the layer: what dialogs and their controls are made of.
#pragma once
#include <QDialog>
#include <string>
#include <vector>
#include "platform/dialog.h"

struct DialogRun {
    bool ended = false;      // EndDialog was called, or the dialog was destroyed
    bool endCalled = false;  // EndDialog was called
    bool destroyed = false;
    int result = 0;
};

struct DialogState {
    DLGPROC proc = nullptr;
    DialogRun* run = nullptr;
    std::vector<HWND> controls;  // template order
    int defaultId = IDOK;
    QDialog* widget = nullptr;
};

struct ControlState {
    DialogControlKind kind = DC_LTEXT;
    int id = IDC_STATIC;
    HWND dialog = nullptr;
    QWidget* widget = nullptr;
    DWORD style = 0;
    bool quiet = false;  // set while the program changes the control: no notifications
};

DialogState* DialogOf(HWND hDlg);
ControlState* ControlOf(HWND hCtl);
// Makes the control's widget and its window; geometry in pixels.
HWND CreateDialogControl(HWND hDlg, QWidget* parent, const DialogControlTemplate& t, const QRect& geometry);
LRESULT ControlWindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
// Sends the dialog a control's notification (unless the control is quiet).
void NotifyDialog(HWND hCtl, WORD code);
bool TakesFocus(HWND hCtl);
