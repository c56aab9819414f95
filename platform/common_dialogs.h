// The common dialogs: choosing a file, a font and a colour. Each is modal
// over its owner and lets posted messages flow while it is up.
#pragma once
#include <string>
#include "platform/gdi.h"
#include "platform/types.h"

// ---- open-file dialog ----
struct OPENFILENAME {
    DWORD lStructSize = 0;
    HWND hwndOwner = nullptr;
    HINSTANCE hInstance = 0;
    const char* lpstrFilter = nullptr;  // pairs of description and pattern, each NUL-ended, then a NUL
    char* lpstrCustomFilter = nullptr;
    DWORD nMaxCustFilter = 0;
    DWORD nFilterIndex = 0;  // 1-based; 0 takes the first
    char* lpstrFile = nullptr;  // in: the initial name; out: the full path
    DWORD nMaxFile = 0;
    char* lpstrFileTitle = nullptr;  // out: the name without its directory (optional)
    DWORD nMaxFileTitle = 0;
    const char* lpstrInitialDir = nullptr;
    const char* lpstrTitle = nullptr;
    DWORD Flags = 0;
    WORD nFileOffset = 0;
    WORD nFileExtension = 0;
    const char* lpstrDefExt = nullptr;  // appended when the chosen name has none; "*" or "" appends nothing
    LPARAM lCustData = 0;
    void* lpfnHook = nullptr;
    const char* lpTemplateName = nullptr;
};
constexpr DWORD OFN_READONLY = 0x00000001;
constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;

// TRUE with the chosen path in lpstrFile; FALSE when cancelled or failed
// (CommDlgExtendedError then tells which: 0 for a plain cancel).
BOOL GetOpenFileName(OPENFILENAME* ofn);
constexpr DWORD CDERR_STRUCTSIZE = 0x0001;
constexpr DWORD CDERR_INITIALIZATION = 0x0002;
constexpr DWORD FNERR_BUFFERTOOSMALL = 0x3003;
DWORD CommDlgExtendedError();

// ---- font dialog ----
struct CHOOSEFONT {
    DWORD lStructSize = 0;
    HWND hwndOwner = nullptr;
    HDC hDC = nullptr;
    LOGFONT* lpLogFont = nullptr;  // in (with CF_INITTOLOGFONTSTRUCT) and out
    int iPointSize = 0;            // out: the chosen size in tenths of a point
    DWORD Flags = 0;
    COLORREF rgbColors = 0;
    LPARAM lCustData = 0;
    void* lpfnHook = nullptr;
    const char* lpTemplateName = nullptr;
    HINSTANCE hInstance = 0;
    char* lpszStyle = nullptr;
    WORD nFontType = 0;  // out
    int nSizeMin = 0;
    int nSizeMax = 0;
};
constexpr DWORD CF_SCREENFONTS = 0x00000001;
constexpr DWORD CF_INITTOLOGFONTSTRUCT = 0x00000040;
constexpr DWORD CF_FIXEDPITCHONLY = 0x00004000;
constexpr WORD BOLD_FONTTYPE = 0x0100;
constexpr WORD ITALIC_FONTTYPE = 0x0200;
constexpr WORD REGULAR_FONTTYPE = 0x0400;
constexpr WORD SCREEN_FONTTYPE = 0x2000;

// TRUE with the choice in *lpLogFont (height = -character height in pixels
// at 96 pixels per inch, weight 400 or 700, fixed pitch, face), iPointSize
// and nFontType; FALSE when cancelled. With CF_FIXEDPITCHONLY only
// fixed-pitch faces are offered.
BOOL ChooseFont(CHOOSEFONT* cf);

// ---- colour dialog ----
struct CHOOSECOLOR {
    DWORD lStructSize = 0;
    HWND hwndOwner = nullptr;
    HWND hInstance = nullptr;
    COLORREF rgbResult = 0;              // in (with CC_RGBINIT) and out
    COLORREF* lpCustColors = nullptr;    // 16 custom colours, in and out
    DWORD Flags = 0;
    LPARAM lCustData = 0;
    void* lpfnHook = nullptr;
    const char* lpTemplateName = nullptr;
};
constexpr DWORD CC_RGBINIT = 0x00000001;
constexpr DWORD CC_FULLOPEN = 0x00000002;

BOOL ChooseColor(CHOOSECOLOR* cc);

// ---- for tests ----
// While answering is on, the dialogs are not shown: each call records its
// request and takes the next queued answer (a cancel when none is queued).
struct CommonDialogAnswer {
    bool ok = false;
    DWORD error = 0;         // for a failed file dialog
    std::string path;        // file dialog
    LOGFONT font;            // font dialog
    int pointSize10 = 0;     // font dialog
    COLORREF color = 0;      // colour dialog
};
struct CommonDialogRequest {
    enum Kind { OpenFile, Font, Color } kind = OpenFile;
    HWND owner = nullptr;
    std::string title, filter, initialName, defaultExtension;  // file dialog (filter: "desc|pattern|...")
    DWORD flags = 0;
    LOGFONT font;        // font dialog: the starting description
    int pointSize10 = 0;
    COLORREF color = 0;  // colour dialog: the starting colour
    COLORREF custom[16] = {};
};
void CommonDialogsAnswer(bool on);
void CommonDialogsQueueAnswer(const CommonDialogAnswer& answer);
int CommonDialogRequestCount();
const CommonDialogRequest* CommonDialogRequestAt(int index);
void CommonDialogsClear();
// Called with the real dialog widget (a QFileDialog, QFontDialog or
// QColorDialog) once it is shown, while answering is off; the hook may
// fill it in and accept or reject it.
class QDialog;
void CommonDialogsShownHook(void (*hook)(QDialog* dialog));
