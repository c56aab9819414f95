// Dialog controls: the toolkit widget of each kind, its window procedure
// (texts, checks, list items) and its notifications to the dialog.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyle>
#include <QFontMetrics>
#include <QScrollBar>
#include <algorithm>
#include <cstring>

#include "platform/cp1252.h"
#include "platform/dialog_internal.h"
#include "platform/message_queue.h"
#include "platform/window_internal.h"
#include "platform/window_widgets.h"

namespace {

// Marks the windows whose `extra` is a ControlState; ControlOf relies on it before casting.
const char* const kControlClass = "#control";

// The control behind a handle, if it is still the same window.
ControlState* liveControl(HWND h, int serial) {
    PlatformWindow* w = LiveWindow(h);
    if (!w || w->serial != serial) return nullptr;
    return ControlOf(h);
}

// Holds back a control's notifications for one scope, so that changes made by the program are not
// reported as the user's. It restores the earlier value instead of clearing it, which lets guards
// nest. The control must outlive the guard, since the destructor writes to it.
struct Quiet {
    explicit Quiet(ControlState* c) : c_(c), was_(c->quiet) { c->quiet = true; }
    ~Quiet() { c_->quiet = was_; }
    ControlState* c_;
    bool was_;
};

class DlgCombo : public QComboBox {
public:
    explicit DlgCombo(QWidget* parent) : QComboBox(parent) {}
    HWND ctl = nullptr;
    int serial = 0;
    void showPopup() override {
        // Sent before the list opens, so the dialog can still fill or change the items in answer
        // to CBN_DROPDOWN.
        if (liveControl(ctl, serial)) NotifyDialog(ctl, CBN_DROPDOWN);
        QComboBox::showPopup();
    }
    void hidePopup() override {
        QComboBox::hidePopup();
        // Sent after the list has closed; the control is looked up afresh because earlier
        // notifications may have destroyed it.
        if (liveControl(ctl, serial)) NotifyDialog(ctl, CBN_CLOSEUP);
    }
};

// Key and focus events of a control.
class ControlFilter : public QObject {
public:
    // The parent is the watched widget, so the filter is deleted along with it. The serial is
    // remembered to tell this control from a later one with the same handle.
    ControlFilter(HWND ctl, QObject* parent) : QObject(parent), ctl_(ctl), serial_(ctl->serial) {}

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        ControlState* c = liveControl(ctl_, serial_);
        if (!c) return false;
        // A control whose procedure the program replaced gets its keys as messages.
        bool replaced = ctl_->cls.proc != ControlWindowProc;
        switch (e->type()) {
            case QEvent::ShortcutOverride:
                // Accepting the override makes the toolkit deliver the key as an ordinary KeyPress
                // instead of using it as a shortcut, so the replaced procedure sees it. Alt
                // combinations are left alone, which keeps the button mnemonics working.
                if (replaced && !(static_cast<QKeyEvent*>(e)->modifiers() & Qt::AltModifier)) {
                    e->accept();
                    return true;
                }
                break;
            case QEvent::KeyPress:
            case QEvent::KeyRelease:
                if (replaced) {
                    DeliverKeyEvent(ctl_, static_cast<QKeyEvent*>(e), e->type() == QEvent::KeyRelease);
                    // Returning true keeps the widget from also acting on the key. The replaced
                    // procedure may have destroyed the control by now, so the state is not touched
                    // again.
                    return true;
                }
                break;
            case QEvent::FocusIn:
            case QEvent::FocusOut: {
                // A list's own popup and the window's activation do not move the focus between controls.
                Qt::FocusReason reason = static_cast<QFocusEvent*>(e)->reason();
                if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason) break;
                bool in = e->type() == QEvent::FocusIn;
                // 0xFFFF means that this kind, such as a button or a scroll bar, has no focus
                // notification.
                WORD code = 0xFFFF;
                switch (c->kind) {
                    case DC_DROPDOWNLIST: code = in ? CBN_SETFOCUS : CBN_KILLFOCUS; break;
                    case DC_LISTBOX: code = in ? LBN_SETFOCUS : LBN_KILLFOCUS; break;
                    case DC_EDIT:
                    case DC_MULTIEDIT: code = in ? EN_SETFOCUS : EN_KILLFOCUS; break;
                    default: break;
                }
                // One notification per change of focus, however the toolkit repeats it.
                if (code != 0xFFFF && in != focused_) {
                    // Updated before the notification, because the dialog may move the focus in
                    // its handler and so re-enter this filter.
                    focused_ = in;
                    NotifyDialog(ctl_, code);
                }
                break;
            }
            default: break;
        }
        return false;
    }

private:
    HWND ctl_;
    int serial_;
    bool focused_ = false;
};

void controlDestroyed(HWND h) {
    // ControlOf reads `extra`, so the state has to be fetched before the pointer is cleared.
    // Clearing it makes later lookups return null instead of freed memory.
    delete ControlOf(h);
    h->extra = nullptr;
}

std::string crlfFromLines(const QString& q) {
    std::string b = BytesFromText(q), out;
    out.reserve(b.size());
    for (char ch : b) {
        // The toolkit separates lines with LF alone; the program expects CR LF, so "a\nb" comes
        // out as "a\r\nb" and the reported length counts both bytes.
        if (ch == '\n') out.push_back('\r');
        out.push_back(ch);
    }
    return out;
}

QString linesFromCrlf(const char* text) {
    std::string s;
    for (const char* p = text; *p; ++p) {
        // Drops the CR of a CR LF pair, while a lone CR becomes a line break: "a\r\nb\rc" gives
        // "a\nb\nc". `text` must not be null.
        if (*p == '\r' && p[1] == '\n') continue;
        s.push_back(*p == '\r' ? '\n' : *p);
    }
    return TextFromBytes(s.c_str(), static_cast<int>(s.size()));
}

// Picks the text by widget type. Button texts keep their "&" mnemonics, lists give the current
// item, and a scroll bar or a list without a current item gives an empty string.
std::string textOf(ControlState* c) {
    QWidget* w = c->widget;
    if (auto* e = qobject_cast<QLineEdit*>(w)) return BytesFromText(e->text());
    if (auto* m = qobject_cast<QPlainTextEdit*>(w)) return crlfFromLines(m->toPlainText());
    if (auto* b = qobject_cast<QAbstractButton*>(w)) return BytesFromText(b->text());
    if (auto* l = qobject_cast<QLabel*>(w)) return BytesFromText(l->text());
    if (auto* g = qobject_cast<QGroupBox*>(w)) return BytesFromText(g->title());
    if (auto* cb = qobject_cast<QComboBox*>(w)) return BytesFromText(cb->currentText());
    if (auto* lw = qobject_cast<QListWidget*>(w)) return lw->currentItem() ? BytesFromText(lw->currentItem()->text()) : "";
    return "";
}

void setText(ControlState* c, const char* text) {
    // The edit widgets emit textChanged from within these setters; without the guard, WM_SETTEXT
    // would send the dialog an EN_CHANGE.
    Quiet q(c);
    QWidget* w = c->widget;
    QString t = TextFromBytes(text);
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        e->setText(t);
        // Puts the cursor at the start, so a text longer than the field shows its beginning.
        e->setCursorPosition(0);
    } else if (auto* m = qobject_cast<QPlainTextEdit*>(w)) {
        m->setPlainText(linesFromCrlf(text));
    } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        b->setText(t);
    } else if (auto* l = qobject_cast<QLabel*>(w)) {
        l->setText(t);
    } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
        g->setTitle(t);
    }
}

// ---- list items, shared by drop-down lists and list boxes ----
int itemCount(QWidget* w) {
    if (auto* cb = qobject_cast<QComboBox*>(w)) return cb->count();
    if (auto* lw = qobject_cast<QListWidget*>(w)) return lw->count();
    return 0;
}
QString itemText(QWidget* w, int i) {
    if (auto* cb = qobject_cast<QComboBox*>(w)) return cb->itemText(i);
    if (auto* lw = qobject_cast<QListWidget*>(w)) return lw->item(i) ? lw->item(i)->text() : QString();
    return QString();
}
void insertItem(QWidget* w, int i, const QString& t) {
    if (auto* cb = qobject_cast<QComboBox*>(w)) cb->insertItem(i, t);
    if (auto* lw = qobject_cast<QListWidget*>(w)) lw->insertItem(i, t);
}
void removeItem(QWidget* w, int i) {
    if (auto* cb = qobject_cast<QComboBox*>(w)) cb->removeItem(i);
    // takeItem hands the item over to the caller, hence the delete; for a bad row it returns null,
    // which delete accepts.
    if (auto* lw = qobject_cast<QListWidget*>(w)) delete lw->takeItem(i);
}
int currentItem(QWidget* w) {
    if (auto* cb = qobject_cast<QComboBox*>(w)) return cb->currentIndex();
    // A list box row can be current without being selected; that counts as no selection and gives
    // -1.
    if (auto* lw = qobject_cast<QListWidget*>(w)) return lw->currentItem() && lw->currentItem()->isSelected() ? lw->currentRow() : -1;
    return -1;
}
void setCurrentItem(QWidget* w, int i) {
    if (auto* cb = qobject_cast<QComboBox*>(w)) cb->setCurrentIndex(i);
    if (auto* lw = qobject_cast<QListWidget*>(w)) {
        // Resetting the current row and clearing the selection are separate states in a list
        // widget, so both are done.
        if (i < 0) {
            lw->setCurrentRow(-1);
            lw->clearSelection();
        } else {
            lw->setCurrentRow(i);
        }
    }
}

// Folds A to Z only; accented letters keep their case and therefore compare as different.
std::string lowerBytes(const std::string& s) {
    std::string r = s;
    for (auto& ch : r)
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch + 32);
    return r;
}

// Serves both list kinds under the CB_ numbers; ControlWindowProc translates the LB_ messages
// first. The error results need no translation because CB_ERR and LB_ERR are both -1.
LRESULT listMessage(ControlState* c, UINT m, WPARAM wp, LPARAM lp) {
    QWidget* w = c->widget;
    bool sorted = (c->kind == DC_DROPDOWNLIST && (c->style & CBS_SORT)) || (c->kind == DC_LISTBOX && (c->style & LBS_SORT));
    int n = itemCount(w);
    auto text = [](LPARAM p) { return p ? reinterpret_cast<const char*>(p) : ""; };
    switch (m) {
        case CB_ADDSTRING:
        case CB_INSERTSTRING: {
            // The toolkit selects the first item put into an empty list; the program did not ask for that.
            int before = currentItem(w);
            // Calls itself with an internal number, 0x1000 above the message, that does the
            // insertion. The outer call only remembers whether something was selected, so that an
            // empty selection can be restored afterwards.
            LRESULT r = listMessage(c, m == CB_ADDSTRING ? CB_ADDSTRING + 0x1000 : CB_INSERTSTRING + 0x1000, wp, lp);
            if (before < 0) setCurrentItem(w, -1);
            return r;
        }
        case CB_ADDSTRING + 0x1000: {
            int at = n;
            if (sorted) {
                // Goes past every item that sorts before or equal to the new one, ignoring ASCII
                // case, so equal texts stay in the order they were added: "pear" lands behind
                // "Pear".
                std::string key = lowerBytes(text(lp));
                at = 0;
                while (at < n && lowerBytes(BytesFromText(itemText(w, at))) <= key) ++at;
            }
            insertItem(w, at, TextFromBytes(text(lp)));
            return at;
        }
        case CB_INSERTSTRING + 0x1000: {
            // Inserts at the given index even in a sorted list; -1 or an index beyond the end
            // appends.
            int at = static_cast<int>(static_cast<std::intptr_t>(wp));
            if (at < 0 || at > n) at = n;
            insertItem(w, at, TextFromBytes(text(lp)));
            return at;
        }
        case CB_DELETESTRING: {
            int i = static_cast<int>(wp);
            // A valid deletion answers with the number of items left, so removing one of three
            // returns 2.
            if (i < 0 || i >= n) return CB_ERR;
            removeItem(w, i);
            return n - 1;
        }
        case CB_RESETCONTENT:
            if (auto* cb = qobject_cast<QComboBox*>(w)) cb->clear();
            if (auto* lw = qobject_cast<QListWidget*>(w)) lw->clear();
            return 0;
        case CB_GETCOUNT: return n;
        case CB_GETCURSEL: return currentItem(w);
        case CB_SETCURSEL: {
            int i = static_cast<int>(static_cast<std::intptr_t>(wp));
            // An index of -1 is the normal way to clear the selection, yet it also returns CB_ERR;
            // that result alone does not mean a mistake.
            if (i < 0 || i >= n) {
                setCurrentItem(w, -1);
                return CB_ERR;
            }
            setCurrentItem(w, i);
            return i;
        }
        case CB_GETLBTEXT:
        case CB_GETLBTEXTLEN: {
            int i = static_cast<int>(wp);
            if (i < 0 || i >= n) return CB_ERR;
            std::string s = BytesFromText(itemText(w, i));
            // Copies the NUL as well, so the buffer needs one byte more than the length
            // CB_GETLBTEXTLEN reports. The returned length leaves the NUL out.
            if (m == CB_GETLBTEXT && lp) std::memcpy(reinterpret_cast<char*>(lp), s.c_str(), s.size() + 1);
            return static_cast<LRESULT>(s.size());
        }
        case CB_FINDSTRINGEXACT: {
            std::string key = lowerBytes(text(lp));
            int start = static_cast<int>(static_cast<std::intptr_t>(wp));
            for (int k = 0; k < n; ++k) {
                // Starts after `start` and wraps around, testing `start` itself last: with 4 items
                // and start 2 the order is 3, 0, 1, 2. A start of -1 begins at 0, and one out of
                // range falls back to a plain scan. An empty list never reaches the modulo.
                int i = (start + 1 + k) % n;
                if (start < -1 || start >= n) i = k;
                if (lowerBytes(BytesFromText(itemText(w, i))) == key) return i;
            }
            return CB_ERR;
        }
        case CB_SHOWDROPDOWN:
            if (auto* cb = qobject_cast<QComboBox*>(w)) {
                // ControlWindowProc has already silenced the control for this message, but opening
                // and closing the list must still notify the dialog. The guard is used here to
                // restore that silence after `quiet` is lifted.
                Quiet unquiet(c);
                c->quiet = false;
                if (wp)
                    cb->showPopup();
                else
                    cb->hidePopup();
            }
            return TRUE;
        default: return 0;
    }
}

// Returns 0 for anything that is not a list box message, which the caller takes as "not handled
// here".
UINT listBoxToCombo(UINT m) {
    switch (m) {
        case LB_ADDSTRING: return CB_ADDSTRING;
        case LB_INSERTSTRING: return CB_INSERTSTRING;
        case LB_DELETESTRING: return CB_DELETESTRING;
        case LB_RESETCONTENT: return CB_RESETCONTENT;
        case LB_SETCURSEL: return CB_SETCURSEL;
        case LB_GETCURSEL: return CB_GETCURSEL;
        case LB_GETTEXT: return CB_GETLBTEXT;
        case LB_GETTEXTLEN: return CB_GETLBTEXTLEN;
        case LB_GETCOUNT: return CB_GETCOUNT;
        case LB_FINDSTRINGEXACT: return CB_FINDSTRINGEXACT;
        default: return 0;
    }
}

int scrollCode(int action) {
    switch (action) {
        case QAbstractSlider::SliderSingleStepAdd: return SB_LINEDOWN;
        case QAbstractSlider::SliderSingleStepSub: return SB_LINEUP;
        case QAbstractSlider::SliderPageStepAdd: return SB_PAGEDOWN;
        case QAbstractSlider::SliderPageStepSub: return SB_PAGEUP;
        case QAbstractSlider::SliderToMinimum: return SB_TOP;
        case QAbstractSlider::SliderToMaximum: return SB_BOTTOM;
        // Other actions, such as a dragged thumb, have no line or page request; the caller handles
        // dragging before it gets here.
        default: return -1;
    }
}

void sendScroll(ControlState* c, int code, int pos) {
    // The position travels in 16 bits, so values above 65535 would lose their upper part on the
    // way to the dialog.
    UINT msg = c->kind == DC_VSCROLLBAR ? WM_VSCROLL : WM_HSCROLL;
    SendMessage(c->dialog, msg, static_cast<WPARAM>(code), MAKELPARAM(static_cast<WORD>(pos), 0));
}

}  // namespace

// The validity test for controls: a dead handle, a window of another class or a control already
// torn down gives null.
ControlState* ControlOf(HWND hCtl) {
    PlatformWindow* w = LiveWindow(hCtl);
    if (!w || w->cls.name != kControlClass) return nullptr;
    return static_cast<ControlState*>(w->extra);
}

void NotifyDialog(HWND hCtl, WORD code) {
    ControlState* c = ControlOf(hCtl);
    // The single gate for WM_COMMAND from controls: a silenced control and one with the id
    // IDC_STATIC send nothing.
    if (!c || c->quiet || c->id == IDC_STATIC) return;
    // Sent, not posted, so the dialog procedure runs before this returns and may destroy the
    // control. Callers that go on afterwards have to look the control up again.
    SendMessage(c->dialog, WM_COMMAND, static_cast<WPARAM>(static_cast<WORD>(c->id)), MAKELPARAM(0, code));
}

bool TakesFocus(HWND hCtl) {
    ControlState* c = ControlOf(hCtl);
    // A disabled control is passed over, both for the initial focus and when the tab order is
    // chained.
    return c && c->widget->focusPolicy() != Qt::NoFocus && c->widget->isEnabled();
}

HWND CreateDialogControl(HWND hDlg, QWidget* parent, const DialogControlTemplate& t, const QRect& geometry) {
    QString text = TextFromBytes(t.text ? t.text : "");
    QWidget* widget = nullptr;
    switch (t.kind) {
        case DC_PUSHBUTTON:
        case DC_DEFPUSHBUTTON: {
            auto* b = new QPushButton(text, parent);
            // Keeps the toolkit from making whichever button has the focus the default;
            // DialogWidget::keyPressEvent decides what Enter does.
            b->setAutoDefault(false);
            b->setDefault(t.kind == DC_DEFPUSHBUTTON);
            widget = b;
            break;
        }
        case DC_CHECKBOX:
        case DC_AUTOCHECKBOX: widget = new QCheckBox(text, parent); break;
        case DC_RADIOBUTTON:
        case DC_AUTORADIOBUTTON: {
            auto* r = new QRadioButton(text, parent);
            // Exclusiveness works among buttons with the same parent, so the dialog's automatic
            // radio buttons form one group. The others are left to the procedure, usually through
            // CheckRadioButton.
            r->setAutoExclusive(t.kind == DC_AUTORADIOBUTTON);
            widget = r;
            break;
        }
        case DC_EDIT: {
            auto* e = new QLineEdit(parent);
            // Set before the signals are connected below, so the initial text causes no EN_CHANGE.
            e->setText(text);
            e->setReadOnly((t.style & ES_READONLY) != 0);
            widget = e;
            break;
        }
        case DC_MULTIEDIT: {
            auto* m = new QPlainTextEdit(parent);
            m->setPlainText(linesFromCrlf(t.text ? t.text : ""));
            // Tab then leaves the field instead of inserting a tab character, as in the other
            // controls.
            m->setTabChangesFocus(true);
            m->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            m->setReadOnly((t.style & ES_READONLY) != 0);
            widget = m;
            break;
        }
        case DC_LTEXT:
        case DC_RTEXT:
        case DC_CTEXT: {
            auto* l = new QLabel(text, parent);
            // Without this the label would guess the format and could render a text that looks
            // like markup.
            l->setTextFormat(Qt::PlainText);
            l->setWordWrap(true);
            Qt::Alignment h = t.kind == DC_RTEXT ? Qt::AlignRight : (t.kind == DC_CTEXT ? Qt::AlignHCenter : Qt::AlignLeft);
            l->setAlignment(h | Qt::AlignVCenter);
            widget = l;
            break;
        }
        case DC_DROPDOWNLIST: widget = new DlgCombo(parent); break;
        case DC_LISTBOX: widget = new QListWidget(parent); break;
        case DC_VSCROLLBAR: widget = new QScrollBar(Qt::Vertical, parent); break;
        case DC_HSCROLLBAR: widget = new QScrollBar(Qt::Horizontal, parent); break;
        case DC_GROUPBOX: widget = new QGroupBox(text, parent); break;
        case DC_ICON: {
            auto* l = new QLabel(parent);
            l->setPixmap(QApplication::windowIcon().pixmap(geometry.size()));
            widget = l;
            break;
        }
    }
    if (!widget) return nullptr;
    QRect g = geometry;
    int minH = widget->minimumSizeHint().height();
    if (t.kind != DC_LTEXT && t.kind != DC_RTEXT && t.kind != DC_CTEXT && t.kind != DC_GROUPBOX &&
        t.kind != DC_MULTIEDIT && t.kind != DC_LISTBOX && t.kind != DC_VSCROLLBAR && t.kind != DC_ICON &&
        minH > g.height()) {
        // A control too low for its widget grows evenly around its centre: a height of 20 with a
        // minimum of 25 moves the top up by 2 and the bottom down by 3.
        g.adjust(0, -(minH - g.height()) / 2, 0, (minH - g.height() + 1) / 2);
    }
    widget->setGeometry(g);
    // TakesFocus reads this policy, so it also decides which controls enter the tab order and can
    // be the first focus.
    switch (t.kind) {
        case DC_LTEXT:
        case DC_RTEXT:
        case DC_CTEXT:
        case DC_GROUPBOX:
        case DC_ICON: widget->setFocusPolicy(Qt::NoFocus); break;
        default: widget->setFocusPolicy(Qt::StrongFocus); break;
    }
    if (t.style & WS_DISABLED) widget->setEnabled(false);

    HWND ctl = WrapForeignWindow(widget, ControlWindowProc, hDlg, WS_CHILD | WS_VISIBLE | t.style);
    // From here to `extra` the handle is turned into a control; ControlOf fails until the class
    // name and the state are both set, so nothing may notify earlier.
    ctl->cls.name = kControlClass;
    ctl->visible = true;
    auto* cs = new ControlState();
    cs->kind = t.kind;
    cs->id = t.id;
    cs->dialog = hDlg;
    cs->widget = widget;
    cs->style = t.style;
    ctl->extra = cs;
    ctl->destroyExtra = controlDestroyed;
    widget->installEventFilter(new ControlFilter(ctl, widget));
    // The handlers below capture the handle and this serial, not the state. Each looks the state
    // up again through liveControl, so a late signal from a destroyed control does nothing.
    int serial = ctl->serial;

    if (auto* b = qobject_cast<QAbstractButton*>(widget)) {
        bool manual = t.kind == DC_CHECKBOX || t.kind == DC_RADIOBUTTON;
        // The toolkit has already flipped the check when this signal arrives, and `checked` is the
        // new state. For the manual kinds it is flipped back first: clicking an unchecked box
        // gives true, the box returns to unchecked, and the procedure sees the old state on
        // BN_CLICKED.
        QObject::connect(b, &QAbstractButton::clicked, [ctl, serial, b, manual](bool checked) {
            ControlState* c = liveControl(ctl, serial);
            if (!c) return;
            if (manual) {  // the procedure decides the check
                Quiet q(c);
                b->setChecked(!checked);
            }
            NotifyDialog(ctl, BN_CLICKED);
        });
    }
    // textChanged fires for changes by the program as well as by the user; the Quiet in setText is
    // what separates the two.
    if (auto* e = qobject_cast<QLineEdit*>(widget))
        QObject::connect(e, &QLineEdit::textChanged, [ctl, serial]() {
            if (liveControl(ctl, serial)) NotifyDialog(ctl, EN_CHANGE);
        });
    if (auto* m = qobject_cast<QPlainTextEdit*>(widget))
        QObject::connect(m, &QPlainTextEdit::textChanged, [ctl, serial]() {
            if (liveControl(ctl, serial)) NotifyDialog(ctl, EN_CHANGE);
        });
    // The handle is only known after the widget was wrapped, so the combo gets it here for its
    // popup notifications.
    if (auto* cb = dynamic_cast<DlgCombo*>(widget)) {
        cb->ctl = ctl;
        cb->serial = serial;
        QObject::connect(cb, qOverload<int>(&QComboBox::currentIndexChanged), [ctl, serial]() {
            if (liveControl(ctl, serial)) NotifyDialog(ctl, CBN_SELCHANGE);
        });
    }
    if (auto* lw = qobject_cast<QListWidget*>(widget)) {
        QObject::connect(lw, &QListWidget::currentRowChanged, [ctl, serial]() {
            if (liveControl(ctl, serial)) NotifyDialog(ctl, LBN_SELCHANGE);
        });
        QObject::connect(lw, &QListWidget::itemDoubleClicked, [ctl, serial]() {
            if (liveControl(ctl, serial)) NotifyDialog(ctl, LBN_DBLCLK);
        });
    }
    if (auto* sb = qobject_cast<QScrollBar*>(widget)) {
        ctl->bars[SB_VERT] = sb;  // SB_CTL reaches the control through this slot
        // An empty range until the program sets one, so the thumb has nowhere to go.
        sb->setRange(0, 0);
        QObject::connect(sb, &QAbstractSlider::actionTriggered, [ctl, serial, sb](int action) {
            ControlState* c = liveControl(ctl, serial);
            if (!c || c->quiet) return;
            // While the thumb is held, each move is reported as SB_THUMBTRACK and the thumb is
            // left under the mouse. Moves without a held thumb send nothing.
            if (action == QAbstractSlider::SliderMove) {
                if (sb->isSliderDown()) sendScroll(c, SB_THUMBTRACK, sb->sliderPosition());
                return;
            }
            int code = scrollCode(action);
            if (code < 0) return;
            // The slider position already includes the step, but the bar's value does not yet. The
            // target is read first, and then the thumb is put back to the position the program
            // last set.
            int pos = sb->sliderPosition();
            {
                // The procedure moves the thumb itself with SetScrollPos.
                Quiet q(c);
                sb->setSliderPosition(ctl->sbPos[SB_VERT]);
            }
            sendScroll(c, code, pos);
            // The procedure may have ended or destroyed the dialog while handling the first
            // message, so the control is checked again before SB_ENDSCROLL.
            if (liveControl(ctl, serial)) sendScroll(c, SB_ENDSCROLL, pos);
        });
        QObject::connect(sb, &QAbstractSlider::sliderReleased, [ctl, serial, sb]() {
            ControlState* c = liveControl(ctl, serial);
            if (!c || c->quiet) return;
            // Where the user let go. The thumb then returns to the stored position, so it springs
            // back unless the procedure accepts the new one with SetScrollPos.
            int pos = sb->sliderPosition();
            {
                Quiet q(c);
                sb->setSliderPosition(ctl->sbPos[SB_VERT]);
            }
            sendScroll(c, SB_THUMBPOSITION, pos);
            if (liveControl(ctl, serial)) sendScroll(c, SB_ENDSCROLL, pos);
        });
    }
    widget->show();
    return ctl;
}

// The standard procedure of every control. A replaced one reaches it through CallWindowProc;
// ControlFilter compares against it to see whether the control still has its own. Messages it does
// not know give 0.
LRESULT ControlWindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    ControlState* c = ControlOf(hWnd);
    if (!c) return 0;
    switch (message) {
        case WM_SETTEXT:
            setText(c, lParam ? reinterpret_cast<const char*>(lParam) : "");
            return TRUE;
        case WM_GETTEXT: {
            int max = static_cast<int>(wParam);
            auto* out = reinterpret_cast<char*>(lParam);
            if (!out || max <= 0) return 0;
            std::string s = textOf(c);
            // Leaves room for the NUL: a buffer of 5 receives "abcd" from "abcdef", and 4 is
            // returned.
            int n = std::min(static_cast<int>(s.size()), max - 1);
            std::memcpy(out, s.data(), static_cast<size_t>(n));
            out[n] = 0;
            return n;
        }
        case WM_GETTEXTLENGTH: return static_cast<LRESULT>(textOf(c).size());
        case EM_LIMITTEXT:
            // A limit of 0 means the largest length, 32767.
            if (auto* e = qobject_cast<QLineEdit*>(c->widget)) e->setMaxLength(wParam ? static_cast<int>(wParam) : 32767);
            return 0;
        case EM_SETSEL:
            if (auto* e = qobject_cast<QLineEdit*>(c->widget)) {
                int from = static_cast<int>(static_cast<std::intptr_t>(wParam)), to = static_cast<int>(lParam);
                // 0 and -1 select everything. Otherwise the end is exclusive, so 2 and 5 select
                // three characters, and a negative start leaves the selection alone.
                if (from == 0 && to == -1)
                    e->selectAll();
                else if (from >= 0)
                    e->setSelection(from, std::max(0, to - from));
            }
            return 0;
        case BM_GETCHECK:
            if (auto* b = qobject_cast<QAbstractButton*>(c->widget)) return b->isChecked() ? BST_CHECKED : BST_UNCHECKED;
            return 0;
        case BM_SETCHECK:
            if (auto* b = qobject_cast<QAbstractButton*>(c->widget)) {
                Quiet q(c);
                // Needed when a whole group is to be cleared, as CheckRadioButton does for an id
                // outside its range. Exclusiveness is switched back on at once, so the next click
                // again clears the other buttons.
                if (auto* r = qobject_cast<QRadioButton*>(b); r && r->autoExclusive() && !wParam) {
                    r->setAutoExclusive(false);  // an exclusive button cannot be cleared directly
                    r->setChecked(false);
                    r->setAutoExclusive(true);
                } else {
                    b->setChecked(wParam != 0);
                }
            }
            return 0;
        case BM_CLICK:
            // Takes the same path as a user's click, so the dialog gets BN_CLICKED; no guard is
            // set here, unlike for BM_SETCHECK.
            if (auto* b = qobject_cast<QAbstractButton*>(c->widget)) b->click();
            return 0;
        default: break;
    }
    if (c->kind == DC_DROPDOWNLIST && message >= CB_ADDSTRING && message <= CB_FINDSTRINGEXACT) {
        // Covers the whole message, so selections and refills made by the program give no
        // CBN_SELCHANGE. Codes inside the range that listMessage does not know return 0.
        Quiet q(c);
        return listMessage(c, message, wParam, lParam);
    }
    if (c->kind == DC_LISTBOX) {
        if (UINT m = listBoxToCombo(message)) {
            Quiet q(c);
            return listMessage(c, m, wParam, lParam);
        }
    }
    return 0;
}

// ---- for tests ----

namespace {
ControlState* testControl(HWND hDlg, int id) { return ControlOf(GetDlgItem(hDlg, id)); }
}  // namespace

BOOL SimulateDlgClick(HWND hDlg, int id) {
    ControlState* c = testControl(hDlg, id);
    auto* b = c ? qobject_cast<QAbstractButton*>(c->widget) : nullptr;
    if (!b || !b->isEnabled()) return FALSE;
    // Goes through the clicked signal, so manual checks are put back and the dialog is notified
    // just as for the mouse.
    b->click();
    return TRUE;
}

BOOL SimulateDlgTyping(HWND hDlg, int id, const char* text) {
    ControlState* c = testControl(hDlg, id);
    if (!c) return FALSE;
    if (auto* e = qobject_cast<QLineEdit*>(c->widget)) {
        QString t = TextFromBytes(text);
        // Applies the limit set with EM_LIMITTEXT, as real typing would.
        if (e->maxLength() < t.size()) t.truncate(e->maxLength());
        // Deliberately without a Quiet guard: the dialog gets its EN_CHANGE, once for the whole
        // text and not at all if the text stays the same.
        e->setText(t);
        return TRUE;
    }
    if (auto* m = qobject_cast<QPlainTextEdit*>(c->widget)) {
        m->setPlainText(linesFromCrlf(text));
        return TRUE;
    }
    return FALSE;
}

BOOL SimulateDlgSelect(HWND hDlg, int id, int index) {
    ControlState* c = testControl(hDlg, id);
    if (!c || (c->kind != DC_DROPDOWNLIST && c->kind != DC_LISTBOX)) return FALSE;
    // -1 is allowed and clears the selection. Choosing the item that is already current notifies
    // nobody, since the signals report changes only.
    if (index < -1 || index >= itemCount(c->widget)) return FALSE;
    setCurrentItem(c->widget, index);
    return TRUE;
}

BOOL SimulateDlgFocus(HWND hDlg, int id) {
    ControlState* c = testControl(hDlg, id);
    if (!c) return FALSE;
    QWidget* win = c->widget->window();
    win->activateWindow();
    QApplication::setActiveWindow(win);
    // The reason matters: ControlFilter ignores focus changes caused by popups or window
    // activation, so a Tab reason is needed for the dialog to get its focus notification.
    c->widget->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    // Tested after the pending events ran, so it is FALSE if the dialog procedure moved the focus
    // elsewhere in the meantime.
    return c->widget->hasFocus() ? TRUE : FALSE;
}

BOOL SimulateDlgKey(HWND hDlg, int id, int qtKey, bool release) {
    QWidget* target = nullptr;
    if (id == 0) {
        DialogState* st = DialogOf(hDlg);
        // Id 0 sends the key straight to the dialog widget, where keyPressEvent handles Escape and
        // Enter.
        target = st ? st->widget : nullptr;
    } else if (ControlState* c = testControl(hDlg, id)) {
        target = c->widget;
    }
    if (!target) return FALSE;
    if (id != 0 && target->focusPolicy() != Qt::NoFocus) SimulateDlgFocus(hDlg, id);  // keys reach the focused control
    QString text;
    // Letter keys carry the capital's code, so Key_A (0x41) types "a". Keys outside this range,
    // apart from Enter and Escape below, carry no text.
    if (qtKey >= 0x20 && qtKey < 0x7F) text = QString(QChar(qtKey)).toLower();
    if (qtKey == Qt::Key_Return || qtKey == Qt::Key_Enter) text = "\r";
    if (qtKey == Qt::Key_Escape) text = QString(QChar(27));
    QKeyEvent press(QEvent::KeyPress, qtKey, Qt::NoModifier, text);
    QCoreApplication::sendEvent(target, &press);
    if (release) {
        QKeyEvent up(QEvent::KeyRelease, qtKey, Qt::NoModifier, text);
        QCoreApplication::sendEvent(target, &up);
    }
    return TRUE;
}

BOOL SimulateDlgScroll(HWND hDlg, int id, int request, int position) {
    ControlState* c = testControl(hDlg, id);
    auto* sb = c ? qobject_cast<QScrollBar*>(c->widget) : nullptr;
    if (!sb) return FALSE;
    switch (request) {
        // triggerAction raises the same signal as the bar's arrows, so the request passes through
        // the handler that resets the thumb and informs the dialog.
        case SB_LINEUP: sb->triggerAction(QAbstractSlider::SliderSingleStepSub); break;
        case SB_LINEDOWN: sb->triggerAction(QAbstractSlider::SliderSingleStepAdd); break;
        case SB_PAGEUP: sb->triggerAction(QAbstractSlider::SliderPageStepSub); break;
        case SB_PAGEDOWN: sb->triggerAction(QAbstractSlider::SliderPageStepAdd); break;
        case SB_TOP: sb->triggerAction(QAbstractSlider::SliderToMinimum); break;
        case SB_BOTTOM: sb->triggerAction(QAbstractSlider::SliderToMaximum); break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION:
            // With the slider marked as held, the move is taken for a drag and sends
            // SB_THUMBTRACK; letting go then sends SB_THUMBPOSITION and SB_ENDSCROLL.
            sb->setSliderDown(true);
            sb->setSliderPosition(position);
            if (request == SB_THUMBTRACK) {
                // A pure tracking request must not end in a drop, so the release is silenced and
                // the thumb is returned to its stored position by hand.
                Quiet q(c);
                sb->setSliderDown(false);
                sb->setSliderPosition(c->dialog ? GetDlgItem(c->dialog, id)->sbPos[SB_VERT] : 0);
            } else {
                sb->setSliderDown(false);
            }
            break;
        default: return FALSE;
    }
    return TRUE;
}

int DialogControlCount(HWND hDlg) {
    DialogState* st = DialogOf(hDlg);
    return st ? static_cast<int>(st->controls.size()) : 0;
}

BOOL DialogControlAt(HWND hDlg, int index, int* id, RECT* rect, char* text, int textSize, int* neededWidth) {
    DialogState* st = DialogOf(hDlg);
    if (!st || index < 0 || index >= static_cast<int>(st->controls.size())) return FALSE;
    HWND h = st->controls[static_cast<size_t>(index)];
    ControlState* c = ControlOf(h);
    if (!c) return FALSE;
    if (id) *id = c->id;
    QRect g = c->widget->geometry();
    // Right and bottom are exclusive, computed from the size because QRect::right() is one less:
    // left 10 and width 50 give 60.
    if (rect) *rect = RECT{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
    std::string t = textOf(c);
    if (text && textSize > 0) {
        int n = std::min(static_cast<int>(t.size()), textSize - 1);
        std::memcpy(text, t.data(), static_cast<size_t>(n));
        text[n] = 0;
    }
    if (neededWidth) {
        QString visible = TextFromBytes(t.c_str());
        // Removes mnemonic markers but keeps one of a doubled pair: "&Open" becomes "Open" and "A
        // && B" becomes "A & B".
        visible.remove(QRegularExpression("&(?!&)"));
        QFontMetrics fm(c->widget->font());
        QStyle* style = c->widget->style();
        int w = visible.isEmpty() ? 0 : fm.horizontalAdvance(visible);
        switch (c->kind) {
            case DC_PUSHBUTTON:
            case DC_DEFPUSHBUTTON: w += 2 * style->pixelMetric(QStyle::PM_ButtonMargin); break;
            case DC_CHECKBOX:
            case DC_AUTOCHECKBOX:
                w += style->pixelMetric(QStyle::PM_IndicatorWidth) + style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing);
                break;
            case DC_RADIOBUTTON:
            case DC_AUTORADIOBUTTON:
                w += style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth) +
                     style->pixelMetric(QStyle::PM_RadioButtonLabelSpacing);
                break;
            case DC_LTEXT:
            case DC_RTEXT:
            case DC_CTEXT:
                // A label taller than two text lines is taken to wrap, so no single-line width
                // applies: with a line height of 16, a label 40 high gives 0.
                if (g.height() > 2 * fm.height()) w = 0;  // several lines: wraps
                break;
            case DC_GROUPBOX: w += 16; break;
            default: w = 0; break;
        }
        *neededWidth = w;
    }
    return TRUE;
}
