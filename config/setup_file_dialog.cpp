// The file dialog that chooses a setup file for Open, Save and Default Setup.
#include <cstdio>
#include "config/settings.h"
#include "config/setup_file.h"
#include "platform/common_dialogs.h"
#include "platform/msgbox.h"

// Shows the open-file dialog and returns the shared buffer file_name_returned, so each call
// overwrites the path of the one before. Cancelling and failing both give the empty string, but a
// nonzero error code is reported in a message box first.
char* SetupFileOpen(HWND hWnd) {
    static const char filter[] = "Text Files (*.zty)\0*.zty\0";
    OPENFILENAME ofn;
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = hWnd;
    ofn.lpstrFilter = filter;
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file_name_returned;
    ofn.nMaxFile = sizeof file_name_returned;
    ofn.lpstrTitle = "OPENFILENAME";
    ofn.Flags = OFN_HIDEREADONLY;
    ofn.lpstrDefExt = "*";
    // The dialog takes its starting name from this buffer, so it must be terminated beforehand.
    file_name_returned[sizeof file_name_returned - 1] = 0;
    if (GetOpenFileName(&ofn)) {
        file_name_returned[sizeof file_name_returned - 1] = 0;
        return file_name_returned;
    }
    DWORD error = CommDlgExtendedError();
    if (error != 0) {
        char text[80];
        std::snprintf(text, sizeof text, "GetOpenFileName returned Error #%ld", static_cast<long>(error));
        MessageBox(hWnd, text, "WARNING", MB_ICONHAND);
    }
    file_name_returned[0] = 0;
    return file_name_returned;
}
