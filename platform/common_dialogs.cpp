// The common dialogs over Qt's own file, font and colour dialogs, with a
// recorded, scripted form for tests.
#include "platform/common_dialogs.h"

#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontDialog>
#include <algorithm>
#include <cstring>
#include <deque>
#include <vector>

#include "platform/cp1252.h"
#include "platform/message_queue.h"
#include "platform/window_internal.h"

namespace {

// Fills the caller's dialog structures from Qt's file, font and colour dialogs, or from answers
// queued beforehand. Each entry point clears the last error, rejects a missing structure and then
// branches on this flag: the scripted path records a request and takes one answer, while the live
// path builds a Qt dialog and runs it through runModal. For files both paths meet again for the
// extension, buffer and offset handling. The flag, queue, request log and hook are shared by all
// dialogs and last between calls.
bool answering = false;
std::deque<CommonDialogAnswer> answers;
std::vector<CommonDialogRequest> requests;
void (*shownHook)(QDialog*) = nullptr;
DWORD lastError = 0;

QWidget* ownerWidget(HWND owner) {
    PlatformWindow* w = LiveWindow(owner);
    return w ? w->widget : nullptr;
}

CommonDialogAnswer nextAnswer() {
    // A script that has run out gives a default-constructed answer instead of waiting.
    if (answers.empty()) return CommonDialogAnswer{};
    CommonDialogAnswer a = answers.front();
    answers.pop_front();
    return a;
}

void record(const CommonDialogRequest& r) {
    requests.push_back(r);
    // Keeps the latest 1000 requests. Once the limit is passed, each new request shifts the
    // indexes down by one.
    if (requests.size() > 1000) requests.erase(requests.begin());
}

// Runs a dialog modally in a nested loop; true when it was accepted.
bool runModal(QDialog& dlg) {
    bool done = false;
    int result = QDialog::Rejected;
    // Connected before the dialog opens, so that a finish triggered inside the hook is noticed
    // too.
    QObject::connect(&dlg, &QDialog::finished, [&](int r) {
        result = r;
        done = true;
    });
    dlg.setWindowModality(Qt::ApplicationModal);
    dlg.open();
    if (shownHook) shownHook(&dlg);
    // open() returns at once, so the waiting happens here. It is skipped when the hook has already
    // closed the dialog, as nothing would set the flag again.
    if (!done) RunModalLoop(&done);
    return result == QDialog::Accepted;
}

// "desc\0pattern\0desc\0pattern\0\0" as description/pattern pairs.
std::vector<std::pair<std::string, std::string>> filterPairs(const char* f) {
    std::vector<std::pair<std::string, std::string>> pairs;
    if (!f) return pairs;
    // Each copy stops at a NUL and the step of size + 1 passes it. For "A\0*.a\0\0" the pointer
    // moves 2, then 4, and lands on the final NUL, which ends the loop.
    while (*f) {
        std::string desc = f;
        f += desc.size() + 1;
        std::string pattern = f;
        f += pattern.size() + 1;
        pairs.emplace_back(desc, pattern);
        // An empty pattern means the list's closing NUL has just been consumed, so reading on
        // would leave the string.
        if (pattern.empty()) break;
    }
    return pairs;
}

int pointsFromHeight(LONG height) {
    if (height == 0) return 12;
    LONG h = height < 0 ? -height : height;
    // Converts pixels at 96 per inch to points at 72 per inch, with 48 added to round to nearest:
    // -16 gives 12, and -13 (9.75 points) gives 10.
    return std::max(1, static_cast<int>((h * 72 + 48) / 96));
}

void fillLogFont(const QFont& f, LOGFONT* lf, int* pointSize10, WORD* type) {
    *lf = LOGFONT{};
    // Qt reports a negative point size for a font sized in pixels; 12 points is used then.
    double pt = f.pointSizeF() > 0 ? f.pointSizeF() : 12.0;
    int tenths = static_cast<int>(pt * 10 + 0.5);
    // Working in tenths keeps half points: 120 tenths give 16 pixels. The minus sign marks a
    // character height, which excludes internal leading.
    lf->lfHeight = -MulDiv(tenths, 96, 720);
    lf->lfWeight = f.bold() ? FW_BOLD : FW_NORMAL;
    lf->lfItalic = f.italic() ? 1 : 0;
    lf->lfUnderline = f.underline() ? 1 : 0;
    lf->lfStrikeOut = f.strikeOut() ? 1 : 0;
    lf->lfPitchAndFamily = static_cast<BYTE>((QFontInfo(f).fixedPitch() ? FIXED_PITCH : 0) | 0x30);
    std::string face = BytesFromText(f.family());
    // strncpy adds no NUL when the name fills the space, so the last byte is left as LOGFONT{} set
    // it.
    std::strncpy(lf->lfFaceName, face.c_str(), LF_FACESIZE - 1);
    *pointSize10 = tenths;
    *type = static_cast<WORD>(SCREEN_FONTTYPE | (f.bold() ? BOLD_FONTTYPE : REGULAR_FONTTYPE) |
                              (f.italic() ? ITALIC_FONTTYPE : 0));
}

}  // namespace

BOOL GetOpenFileName(OPENFILENAME* ofn) {
    lastError = 0;
    if (!ofn || !ofn->lpstrFile || ofn->nMaxFile == 0) {
        lastError = CDERR_INITIALIZATION;
        return FALSE;
    }
    // The buffer is read below as the initial name, so it is terminated first, whatever the caller
    // left at its end.
    ofn->lpstrFile[ofn->nMaxFile - 1] = 0;
    auto pairs = filterPairs(ofn->lpstrFilter);
    std::string path;
    if (answering) {
        CommonDialogRequest r;
        r.kind = CommonDialogRequest::OpenFile;
        r.owner = ofn->hwndOwner;
        r.title = ofn->lpstrTitle ? ofn->lpstrTitle : "";
        for (const auto& p : pairs) r.filter += (r.filter.empty() ? "" : "|") + p.first + "|" + p.second;
        r.initialName = ofn->lpstrFile;
        r.defaultExtension = ofn->lpstrDefExt ? ofn->lpstrDefExt : "";
        r.flags = ofn->Flags;
        record(r);
        CommonDialogAnswer a = nextAnswer();
        if (!a.ok) {
            lastError = a.error;
            return FALSE;
        }
        path = a.path;
    } else {
        QFileDialog dlg(ownerWidget(ofn->hwndOwner));
        dlg.setOption(QFileDialog::DontUseNativeDialog);
        dlg.setOption(QFileDialog::DontConfirmOverwrite);
        dlg.setAcceptMode(QFileDialog::AcceptOpen);
        dlg.setFileMode((ofn->Flags & OFN_FILEMUSTEXIST) ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
        if (ofn->lpstrTitle) dlg.setWindowTitle(TextFromBytes(ofn->lpstrTitle));
        QStringList filters;
        for (const auto& p : pairs) {
            QString desc = TextFromBytes(p.first.c_str());
            // Qt separates patterns with spaces, so "*.c;*.h" becomes "*.c *.h".
            QString pattern = TextFromBytes(p.second.c_str()).replace(';', ' ');
            // Qt takes the patterns from the parentheses, so a description that already has some
            // is passed unchanged.
            filters << (desc.contains('(') ? desc : desc + " (" + pattern + ")");
        }
        if (!filters.isEmpty()) {
            dlg.setNameFilters(filters);
            // nFilterIndex counts from 1 and 0 falls back to the first filter. Too large a value
            // is clamped: 5 with three filters selects the third.
            int index = ofn->nFilterIndex > 0 ? static_cast<int>(ofn->nFilterIndex) - 1 : 0;
            dlg.selectNameFilter(filters.value(std::min(index, static_cast<int>(filters.size()) - 1)));
        }
        QString initial = QString::fromLocal8Bit(ofn->lpstrFile);
        if (ofn->lpstrInitialDir && *ofn->lpstrInitialDir)
            dlg.setDirectory(QString::fromLocal8Bit(ofn->lpstrInitialDir));
        if (!initial.isEmpty()) {
            QFileInfo fi(initial);
            // A directory inside the initial name wins over lpstrInitialDir, because it is set
            // later.
            if (fi.isAbsolute() || initial.contains('/')) dlg.setDirectory(fi.absolutePath());
            dlg.selectFile(fi.fileName());
        }
        // Cancelling leaves lastError at 0, which lets the caller tell it from a failure.
        if (!runModal(dlg) || dlg.selectedFiles().isEmpty()) return FALSE;
        path = dlg.selectedFiles().first().toLocal8Bit().toStdString();
    }
    if (path.empty()) return FALSE;
    path = QFileInfo(QString::fromLocal8Bit(path.c_str())).absoluteFilePath().toLocal8Bit().toStdString();
    std::string ext = ofn->lpstrDefExt ? ofn->lpstrDefExt : "";
    size_t slash = path.rfind('/');
    size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    // Looks for a dot in the name alone: with "txt", "/a.b/file" becomes "/a.b/file.txt" despite
    // the dot in the directory.
    if (!ext.empty() && ext != "*" && path.find('.', nameStart) == std::string::npos) path += "." + ext;
    // Counts the terminating NUL, and comes before any output is written, so a short buffer keeps
    // its initial name.
    if (path.size() + 1 > ofn->nMaxFile) {
        lastError = FNERR_BUFFERTOOSMALL;
        return FALSE;
    }
    std::memcpy(ofn->lpstrFile, path.c_str(), path.size() + 1);
    ofn->nFileOffset = static_cast<WORD>(nameStart);
    size_t dot = path.rfind('.');
    // For "/home/x.txt" the name starts at 6 and the extension at 8. Without an extension, or for
    // a name like ".profile", the offset points at the terminating NUL.
    ofn->nFileExtension = static_cast<WORD>(dot != std::string::npos && dot > nameStart ? dot + 1 : path.size());
    if (ofn->lpstrFileTitle && ofn->nMaxFileTitle > 0) {
        std::string title = path.substr(nameStart);
        // Unlike the full path, a title that is too long is cut to fit and causes no error.
        size_t n = std::min(title.size(), static_cast<size_t>(ofn->nMaxFileTitle - 1));
        std::memcpy(ofn->lpstrFileTitle, title.data(), n);
        ofn->lpstrFileTitle[n] = 0;
    }
    return TRUE;
}

DWORD CommDlgExtendedError() { return lastError; }

BOOL ChooseFont(CHOOSEFONT* cf) {
    lastError = 0;
    if (!cf || !cf->lpLogFont) {
        lastError = CDERR_INITIALIZATION;
        return FALSE;
    }
    // Without the flag the caller's font is ignored, and the zero height then becomes 12 points in
    // the live dialog.
    LOGFONT start = (cf->Flags & CF_INITTOLOGFONTSTRUCT) ? *cf->lpLogFont : LOGFONT{};
    if (answering) {
        CommonDialogRequest r;
        r.kind = CommonDialogRequest::Font;
        r.owner = cf->hwndOwner;
        r.flags = cf->Flags;
        r.font = start;
        r.pointSize10 = cf->iPointSize;
        record(r);
        CommonDialogAnswer a = nextAnswer();
        if (!a.ok) return FALSE;
        *cf->lpLogFont = a.font;
        cf->iPointSize = a.pointSize10;
        cf->nFontType = static_cast<WORD>(SCREEN_FONTTYPE |
                                          (a.font.lfWeight >= 600 ? BOLD_FONTTYPE : REGULAR_FONTTYPE) |
                                          (a.font.lfItalic ? ITALIC_FONTTYPE : 0));
        return TRUE;
    }
    QFont initial;
    if (start.lfFaceName[0]) initial.setFamily(TextFromBytes(start.lfFaceName));
    initial.setPointSize(pointsFromHeight(start.lfHeight));
    initial.setBold(start.lfWeight >= 600);
    initial.setItalic(start.lfItalic != 0);
    initial.setUnderline(start.lfUnderline != 0);
    QFontDialog dlg(initial, ownerWidget(cf->hwndOwner));
    QFontDialog::FontDialogOptions options = QFontDialog::DontUseNativeDialog;
    if (cf->Flags & CF_FIXEDPITCHONLY) options |= QFontDialog::MonospacedFonts;
    dlg.setOptions(options);
    dlg.setCurrentFont(initial);
    if (!runModal(dlg)) return FALSE;
    fillLogFont(dlg.selectedFont(), cf->lpLogFont, &cf->iPointSize, &cf->nFontType);
    return TRUE;
}

BOOL ChooseColor(CHOOSECOLOR* cc) {
    lastError = 0;
    if (!cc) {
        lastError = CDERR_INITIALIZATION;
        return FALSE;
    }
    COLORREF start = (cc->Flags & CC_RGBINIT) ? cc->rgbResult : RGB(0, 0, 0);
    if (answering) {
        CommonDialogRequest r;
        r.kind = CommonDialogRequest::Color;
        r.owner = cc->hwndOwner;
        r.flags = cc->Flags;
        r.color = start;
        // The caller's array must hold 16 colours; all of them are copied.
        if (cc->lpCustColors) std::copy(cc->lpCustColors, cc->lpCustColors + 16, r.custom);
        record(r);
        CommonDialogAnswer a = nextAnswer();
        if (!a.ok) return FALSE;
        cc->rgbResult = a.color;
        return TRUE;
    }
    int customs = std::min(16, QColorDialog::customCount());
    if (cc->lpCustColors)
        for (int i = 0; i < customs; ++i) {
            COLORREF c = cc->lpCustColors[i];
            // Qt keeps custom colours per program, not per dialog, so they are loaded before the
            // dialog is built and read back after it is accepted. Cancelling leaves the caller's
            // array as it was.
            QColorDialog::setCustomColor(i, QColor(GetRValue(c), GetGValue(c), GetBValue(c)));
        }
    QColorDialog dlg(QColor(GetRValue(start), GetGValue(start), GetBValue(start)), ownerWidget(cc->hwndOwner));
    dlg.setOption(QColorDialog::DontUseNativeDialog);
    if (!runModal(dlg)) return FALSE;
    QColor c = dlg.selectedColor();
    cc->rgbResult = RGB(c.red(), c.green(), c.blue());
    if (cc->lpCustColors)
        for (int i = 0; i < customs; ++i) {
            QColor k = QColorDialog::customColor(i);
            cc->lpCustColors[i] = RGB(k.red(), k.green(), k.blue());
        }
    return TRUE;
}

void CommonDialogsAnswer(bool on) { answering = on; }
void CommonDialogsQueueAnswer(const CommonDialogAnswer& answer) { answers.push_back(answer); }
int CommonDialogRequestCount() { return static_cast<int>(requests.size()); }
// The pointer goes into the vector, so it is good only until the next recorded request or
// CommonDialogsClear.
const CommonDialogRequest* CommonDialogRequestAt(int index) {
    if (index < 0 || index >= static_cast<int>(requests.size())) return nullptr;
    return &requests[static_cast<size_t>(index)];
}
// Leaves the answering flag, the hook and the last error as they are.
void CommonDialogsClear() {
    answers.clear();
    requests.clear();
}
void CommonDialogsShownHook(void (*hook)(QDialog*)) { shownHook = hook; }
