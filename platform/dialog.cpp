// Modal dialogs: templates, the dialog window and its nested loop.
#include "platform/dialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "platform/cp1252.h"
#include "platform/dialog_internal.h"
#include "platform/gdi.h"
#include "platform/message_queue.h"
#include "platform/window_internal.h"

namespace {

// Marks the windows whose `extra` points to a DialogState; DialogOf compares it before casting.
const char* const kDialogClass = "#dialog";

// Owns everything that `t` points to. Because `t` refers to members of the same object, a plain
// copy would still point into the original; the map's nodes do not move, so the pointers hold
// while the entry stands.
struct StoredTemplate {
    DialogTemplate t;
    std::string name, caption;
    std::vector<std::string> texts;
    std::vector<DialogControlTemplate> controls;
};
std::map<std::string, StoredTemplate> templates;
// In opening order, the innermost dialog last; a handle stays here until its DialogBoxParam has
// left the modal loop, even if the window was destroyed earlier.
std::vector<HWND> openDialogs;
std::function<void(HWND)> nextScript;

// Null counts as an empty name, so registering and looking up with null meet at the same key.
std::string lower(const char* s) {
    std::string r = s ? s : "";
    for (auto& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return r;
}

class DialogWidget : public QDialog {
public:
    DialogWidget(QWidget* parent) : QDialog(parent) {}
    HWND dlg = nullptr;
    // Compared with the live window's serial before each use of `dlg`, so that a handle now
    // standing for another window is not mistaken for this dialog.
    int serial = 0;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        PlatformWindow* w = LiveWindow(dlg);
        DialogState* st = DialogOf(dlg);
        if (!w || w->serial != serial || !st) return;
        int key = event->key();
        if (key == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
            SendMessage(dlg, WM_COMMAND, IDCANCEL, MAKELPARAM(0, BN_CLICKED));
            return;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Starts from the template's default and lets a focused push button override it. A
            // disabled target swallows the key; an id with no control behind it is still sent, so
            // a dialog without such a button can react to Enter.
            int id = st->defaultId;
            QWidget* f = focusWidget();
            for (HWND c : st->controls) {
                ControlState* cs = ControlOf(c);
                if (cs && cs->widget == f && qobject_cast<QPushButton*>(f)) id = cs->id;
            }
            HWND target = GetDlgItem(dlg, id);
            if (target && !target->widget->isEnabled()) return;
            SendMessage(dlg, WM_COMMAND, static_cast<WPARAM>(id), MAKELPARAM(0, BN_CLICKED));
            return;
        }
        event->ignore();
    }
    void closeEvent(QCloseEvent* event) override {
        // Refusing the toolkit's close keeps the widget up until the dialog procedure has decided
        // what WM_CLOSE means.
        event->ignore();
        PlatformWindow* w = LiveWindow(dlg);
        if (w && w->serial == serial) SendMessage(dlg, WM_CLOSE, 0, 0);
    }
    void reject() override {}  // the dialog ends only through EndDialog
};

LRESULT DialogWindowProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam) {
    DialogState* st = DialogOf(hDlg);
    if (st && st->proc) {
        // A nonzero result ends the handling here and goes back to the sender. That is how the
        // answer to WM_INITDIALOG reaches DialogBoxParam, and how a procedure suppresses the
        // default for WM_CLOSE.
        BOOL r = st->proc(hDlg, message, wParam, lParam);
        if (r) return r;
    }
    // Posted rather than sent, so the IDCANCEL command is handled after the WM_CLOSE call has
    // returned.
    if (message == WM_CLOSE) PostMessage(hDlg, WM_COMMAND, IDCANCEL, MAKELPARAM(0, BN_CLICKED));
    return 0;
}

void dialogDestroyed(HWND hDlg) {
    DialogState* st = DialogOf(hDlg);
    if (!st) return;
    // `run` lives on the stack of DialogBoxParam. Setting `ended` releases its modal loop, and
    // `destroyed` stops it from destroying the window a second time.
    if (st->run) {
        st->run->destroyed = true;
        st->run->ended = true;
    }
    if (st->widget) {
        st->widget->hide();
        // Deletion is deferred because one of the widget's own event handlers may still be on the
        // stack.
        st->widget->deleteLater();
    }
    hDlg->extra = nullptr;
    delete st;
}

// Horizontal and vertical dialog base units of a font.
void baseUnits(const QFont& font, int* bx, int* by) {
    QFontMetrics fm(font);
    // The 52 letters divided by 26 give twice the average width; adding 1 and halving rounds it. A
    // width of 364 gives 14, then (14 + 1) / 2 = 7. Neither unit can fall below 1.
    int w = fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    *bx = std::max(1, (w / 26 + 1) / 2);
    *by = std::max(1, fm.height());
}

}  // namespace

// Gives null for a dead handle, for a window of another class, and once dialogDestroyed has
// cleared `extra`; callers use it as their validity test.
DialogState* DialogOf(HWND hDlg) {
    PlatformWindow* w = LiveWindow(hDlg);
    if (!w || w->cls.name != kDialogClass) return nullptr;
    return static_cast<DialogState*>(w->extra);
}

void RegisterDialogTemplate(const DialogTemplate& t) {
    std::string key = lower(t.name);
    // Replacing reuses the same map entry, so a pointer from FindDialogTemplate then shows the new
    // template and its old texts are gone. `t` must not be that stored entry itself, as it is
    // emptied before `t` is read.
    StoredTemplate& s = templates[key];
    s = StoredTemplate{};
    s.name = t.name ? t.name : "";
    s.caption = t.caption ? t.caption : "";
    s.texts.reserve(static_cast<size_t>(t.count));
    // The texts are all in place before the next loop takes their c_str(); a vector growing in
    // between could move short strings and leave those pointers stale.
    for (int i = 0; i < t.count; ++i) s.texts.emplace_back(t.controls[i].text ? t.controls[i].text : "");
    for (int i = 0; i < t.count; ++i) {
        DialogControlTemplate c = t.controls[i];
        c.text = s.texts[static_cast<size_t>(i)].c_str();
        s.controls.push_back(c);
    }
    // Copies the sizes, font and count, then redirects the three pointers from the caller's memory
    // to the stored copies.
    s.t = t;
    s.t.name = s.name.c_str();
    s.t.caption = s.caption.c_str();
    s.t.controls = s.controls.data();
}

const DialogTemplate* FindDialogTemplate(const char* name) {
    auto it = templates.find(lower(name));
    return it == templates.end() ? nullptr : &it->second.t;
}

int DialogBox(HINSTANCE hInst, const char* templateName, HWND owner, DLGPROC proc) {
    return DialogBoxParam(hInst, templateName, owner, proc, 0);
}

int DialogBoxParam(HINSTANCE, const char* templateName, HWND owner, DLGPROC proc, LPARAM init) {
    const DialogTemplate* t = FindDialogTemplate(templateName);
    if (!t) return -1;
    DialogRun run;
    PlatformWindow* ow = LiveWindow(owner);
    auto* widget = new DialogWidget(ow ? ow->widget : nullptr);
    widget->setWindowTitle(TextFromBytes(t->caption));
    QFont font = QApplication::font();
    // The template can only enlarge the font: 8 points against an application font of 9 leaves 9.
    if (t->fontPoints > 0 && t->fontPoints > font.pointSize()) font.setPointSize(t->fontPoints);
    widget->setFont(font);
    HWND hDlg = WrapForeignWindow(widget, DialogWindowProc, owner, WS_POPUP | WS_CAPTION | WS_SYSMENU);
    // The class name and `extra` must both be set before the first message or control, because
    // DialogOf finds the state through them.
    hDlg->cls.name = kDialogClass;
    hDlg->title = t->caption;
    widget->dlg = hDlg;
    widget->serial = hDlg->serial;
    auto* st = new DialogState();
    st->proc = proc;
    st->run = &run;
    st->widget = widget;
    hDlg->extra = st;
    hDlg->destroyExtra = dialogDestroyed;

    int bx, by;
    baseUnits(font, &bx, &by);
    // Dialog units to pixels: with bx = 7, 40 units are 40 * 7 / 4 = 70 pixels; with by = 16, 14
    // units are 14 * 16 / 8 = 28.
    auto px = [bx](int du) { return MulDiv(du, bx, 4); };
    auto py = [by](int du) { return MulDiv(du, by, 8); };
    widget->setFixedSize(px(t->cx), py(t->cy));
    // Group boxes first, so that they lie beneath the controls they frame.
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < t->count; ++i) {
            const DialogControlTemplate& c = t->controls[i];
            if ((c.kind == DC_GROUPBOX) != (pass == 0)) continue;
            if (c.kind == DC_DEFPUSHBUTTON) st->defaultId = c.id;
            QRect r(px(c.x), py(c.y), px(c.cx), py(c.cy));
            HWND ctl = CreateDialogControl(hDlg, widget, c, r);
            if (ctl) st->controls.push_back(ctl);
        }
    std::stable_sort(st->controls.begin(), st->controls.end(), [](HWND a, HWND b) { return a->serial < b->serial; });
    // Stays null when no control takes focus; the procedure receives it as wParam of
    // WM_INITDIALOG.
    HWND first = nullptr;
    for (HWND c : st->controls)
        if (TakesFocus(c)) {
            first = c;
            break;
        }
    // Tab order follows the template.
    QWidget* prev = nullptr;
    for (HWND c : st->controls) {
        if (!TakesFocus(c)) continue;
        if (prev) QWidget::setTabOrder(prev, c->widget);
        prev = c->widget;
    }

    // Read before the dialog can take the focus, and given back at the end if that window still
    // lives.
    HWND prevFocus = GetFocus();
    // Listed before WM_INITDIALOG, so ActiveDialog already reports this dialog while its procedure
    // initialises it.
    openDialogs.push_back(hDlg);
    LRESULT r = SendMessage(hDlg, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), init);
    // A procedure may call EndDialog or destroy the window during WM_INITDIALOG; the dialog is
    // then neither shown nor run.
    if (!run.ended) {
        if (ow && ow->widget) {
            QRect og = ow->widget->frameGeometry();
            widget->move(og.center() - QPoint(widget->width() / 2, widget->height() / 2));
        }
        widget->setWindowModality(ow ? Qt::WindowModal : Qt::ApplicationModal);
        widget->show();
        hDlg->visible = true;
        widget->activateWindow();
        // After a zero result from WM_INITDIALOG, the control the procedure focused itself is
        // kept, and its widget is focused again now that the dialog is shown.
        HWND f = GetFocus();
        if (r && first)
            SetFocus(first);
        else if (f && f->parent == hDlg && f->widget)
            f->widget->setFocus();
        if (nextScript) {
            // Taken out before it runs, so a dialog opened by the script does not run it again and
            // the script can queue another for that dialog.
            auto script = std::move(nextScript);
            nextScript = nullptr;
            script(hDlg);
            if (!run.ended) EndDialog(hDlg, -1);
        }
        RunModalLoop(&run.ended);
    }
    openDialogs.erase(std::remove(openDialogs.begin(), openDialogs.end(), hDlg), openDialogs.end());
    // A result given to EndDialog survives even if the window is destroyed afterwards; only
    // destruction without EndDialog gives 0.
    int result = run.endCalled ? run.result : 0;
    // Must happen while `run` is in scope, because dialogDestroyed writes to it.
    if (!run.destroyed) DestroyWindow(hDlg);
    if (prevFocus && LiveWindow(prevFocus)) SetFocus(prevFocus);
    return result;
}

BOOL EndDialog(HWND hDlg, int result) {
    DialogState* st = DialogOf(hDlg);
    if (!st || !st->run) return FALSE;
    // Only records the result and hides the dialog; DialogBoxParam destroys it after the loop. The
    // procedure can therefore still read its controls after this call, and a second call replaces
    // the result.
    st->run->result = result;
    st->run->endCalled = true;
    st->run->ended = true;
    if (st->widget) st->widget->hide();
    hDlg->visible = false;
    return TRUE;
}

HWND GetDlgItem(HWND hDlg, int id) {
    DialogState* st = DialogOf(hDlg);
    if (!st) return nullptr;
    for (HWND c : st->controls) {
        ControlState* cs = ControlOf(c);
        // IDC_STATIC is shared by many labels and so never matches; among other duplicates the
        // first in the list wins.
        if (cs && cs->id == id && id != IDC_STATIC) return c;
    }
    return nullptr;
}

int GetDlgCtrlID(HWND hCtl) {
    ControlState* cs = ControlOf(hCtl);
    return cs ? cs->id : 0;
}

LRESULT SendDlgItemMessage(HWND hDlg, int id, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND c = GetDlgItem(hDlg, id);
    return c ? SendMessage(c, message, wParam, lParam) : 0;
}

BOOL SetDlgItemText(HWND hDlg, int id, const char* text) {
    HWND c = GetDlgItem(hDlg, id);
    if (!c) return FALSE;
    SendMessage(c, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : ""));
    return TRUE;
}

int GetDlgItemText(HWND hDlg, int id, char* buffer, int max) {
    if (!buffer || max <= 0) return 0;
    // Terminated before the lookup, so a missing control leaves an empty string and not old buffer
    // contents.
    buffer[0] = 0;
    HWND c = GetDlgItem(hDlg, id);
    if (!c) return 0;
    return static_cast<int>(SendMessage(c, WM_GETTEXT, static_cast<WPARAM>(max), reinterpret_cast<LPARAM>(buffer)));
}

BOOL SetDlgItemInt(HWND hDlg, int id, UINT value, BOOL isSigned) {
    // Only the low 16 bits count: 0xFFFF shows as "-1" when signed and as "65535" otherwise.
    std::string s = isSigned ? std::to_string(static_cast<std::int16_t>(value & 0xFFFF))
                             : std::to_string(static_cast<std::uint16_t>(value & 0xFFFF));
    return SetDlgItemText(hDlg, id, s.c_str());
}

UINT GetDlgItemInt(HWND hDlg, int id, BOOL* translated, BOOL isSigned) {
    if (translated) *translated = FALSE;
    HWND c = GetDlgItem(hDlg, id);
    if (!c) return 0;
    LRESULT len = SendMessage(c, WM_GETTEXTLENGTH, 0, 0);
    // One byte more than the reported length, for the NUL; the resize below then cuts the string
    // at that NUL.
    std::string text(static_cast<size_t>(std::max<LRESULT>(len, 0)) + 1, '\0');
    SendMessage(c, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    text.resize(std::strlen(text.c_str()));
    size_t i = 0, end = text.size();
    while (i < end && (text[i] == ' ' || text[i] == '\t')) ++i;
    while (end > i && (text[end - 1] == ' ' || text[end - 1] == '\t')) --end;
    bool negative = false;
    if (isSigned && i < end && text[i] == '-') {
        negative = true;
        ++i;
    }
    // Catches an empty or blank field and a lone "-".
    if (i >= end) return 0;
    long value = 0;
    for (; i < end; ++i) {
        if (text[i] < '0' || text[i] > '9') return 0;
        value = value * 10 + (text[i] - '0');
        // Checked after every digit, so a long run of digits cannot overflow `value`; the largest
        // it can reach is 65535 * 10 + 9.
        if (value > 65535) return 0;
    }
    if (negative) value = -value;
    // "-32768" passes and "40000" fails when signed, though 40000 is fine unsigned.
    if (isSigned ? (value < -32768 || value > 32767) : value > 65535) return 0;
    if (translated) *translated = TRUE;
    // Going through int keeps the sign bits: -5 comes back as 0xFFFFFFFB.
    return static_cast<UINT>(static_cast<int>(value));
}

BOOL CheckDlgButton(HWND hDlg, int id, UINT check) {
    HWND c = GetDlgItem(hDlg, id);
    if (!c) return FALSE;
    SendMessage(c, BM_SETCHECK, check, 0);
    return TRUE;
}

BOOL CheckRadioButton(HWND hDlg, int firstId, int lastId, int checkId) {
    // Both ends are included and ids without a control are skipped. A `checkId` outside the range
    // clears the whole group.
    for (int id = firstId; id <= lastId; ++id) CheckDlgButton(hDlg, id, id == checkId ? BST_CHECKED : BST_UNCHECKED);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND hDlg, int id) {
    HWND c = GetDlgItem(hDlg, id);
    return c ? static_cast<UINT>(SendMessage(c, BM_GETCHECK, 0, 0)) : 0;
}

LONG_PTR SetWindowLongPtr(HWND hWnd, int index, LONG_PTR value) {
    PlatformWindow* w = LiveWindow(hWnd);
    if (!w) return 0;
    if (index == GWLP_WNDPROC) {
        LONG_PTR old = reinterpret_cast<LONG_PTR>(w->cls.proc);
        // A zero value changes nothing and just reports the current procedure. The caller keeps
        // the returned one to pass unhandled messages on through CallWindowProc.
        if (value) w->cls.proc = reinterpret_cast<WNDPROC>(value);
        return old;
    }
    return 0;
}

LONG_PTR GetWindowLongPtr(HWND hWnd, int index) {
    PlatformWindow* w = LiveWindow(hWnd);
    if (!w) return 0;
    if (index == GWLP_WNDPROC) return reinterpret_cast<LONG_PTR>(w->cls.proc);
    if (index == GWLP_ID) return GetDlgCtrlID(hWnd);
    return 0;
}

LRESULT CallWindowProc(WNDPROC proc, HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return (proc && LiveWindow(hWnd)) ? proc(hWnd, message, wParam, lParam) : 0;
}

void SetNextDialogScript(std::function<void(HWND)> script) { nextScript = std::move(script); }

HWND ActiveDialog() {
    // Searches from the innermost outwards and passes over dialogs that are destroyed but whose
    // DialogBoxParam has not returned yet.
    for (auto it = openDialogs.rbegin(); it != openDialogs.rend(); ++it)
        if (DialogOf(*it)) return *it;
    return nullptr;
}

BOOL DialogClientSize(HWND hDlg, int* width, int* height) {
    DialogState* st = DialogOf(hDlg);
    if (!st || !st->widget) return FALSE;
    if (width) *width = st->widget->width();
    if (height) *height = st->widget->height();
    return TRUE;
}

