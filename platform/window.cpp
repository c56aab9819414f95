// Windows: classes, creation and destruction, geometry, update areas,
// scrolling of pixels and window scroll bars.
#include "platform/window.h"

#include <QGuiApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <cstring>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <map>
#include <set>

#include "platform/gdi.h"
#include "platform/message_queue.h"
#include "platform/cp1252.h"
#include "platform/menu.h"
#include "platform/rect.h"
#include "platform/window_internal.h"
#include "platform/window_widgets.h"

namespace {

// Keyed by the lower-cased class name, while the entry keeps the spelling it was registered with.
std::map<std::string, WindowClassEntry> classes;
// In creation order, which is also the order in which WindowNeedingPaint looks for work. A window
// must be added to and removed from this list and `live` together.
std::vector<HWND> windows;
// Answers whether a handle still names a window by its pointer value alone, so a stale handle can
// be tested without touching freed memory.
std::set<HWND> live;
std::size_t liveGeneration = 0;  // changes whenever a window goes
// Serials are also drawn by wrapped widgets, and CreateWindow derives the default position from
// them.
int nextSerial = 1;
HWND focusWindow = nullptr;
HWND activeWindow = nullptr;

// A null name becomes the empty string. The cast to unsigned char is required because std::tolower
// is undefined for negative values, which bytes above 127 would be where char is signed.
std::string lower(const char* s) {
    std::string r = s ? s : "";
    for (auto& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return r;
}

constexpr int kScrollBarSize = 16;
// A nominal height used for converting between outer and client size. The layout of the real menu
// bar uses its sizeHint instead, so the two can differ.
constexpr int kMenuHeight = 20;
constexpr int kCaptionHeight = 20;

// Clips the area to the client and merges it into the single update rectangle. The merge is a
// bounding box: (0,0,10,10) and (90,90,100,100) together make (0,0,100,100).
void addUpdate(PlatformWindow* w, const RECT& r, bool erase) {
    RECT c = intersect(r, RECT{0, 0, w->cw, w->ch});
    if (emptyRect(c)) return;
    if (!w->hasUpdate) {
        w->update = c;
        w->hasUpdate = true;
    } else {
        w->update.left = std::min(w->update.left, c.left);
        w->update.top = std::min(w->update.top, c.top);
        w->update.right = std::max(w->update.right, c.right);
        w->update.bottom = std::max(w->update.bottom, c.bottom);
    }
    // The flag is raised here but not lowered, so a later invalidation without erasing does not
    // cancel an earlier request to erase.
    if (erase) w->eraseUpdate = true;
}

// Gives the backing pixels the client size, keeping the old pixels at the
// top left; the uncovered parts become invalid and are erased.
void resizeImage(PlatformWindow* w, int cw, int ch) {
    cw = std::max(cw, 0);
    ch = std::max(ch, 0);
    // A surface without rows holds no pixels to keep, so the old size counts as zero and the whole
    // client becomes invalid.
    bool fresh = w->surface.rows.empty();
    if (cw == w->cw && ch == w->ch && !fresh) return;
    int oldW = fresh ? 0 : w->cw, oldH = fresh ? 0 : w->ch;
    w->surface.resize(cw, ch);
    w->cw = cw;
    w->ch = ch;
    // Growing from 100x50 to 120x60 adds a right strip (100,0,120,60) and a bottom strip
    // (0,50,120,60). addUpdate joins them into the whole client. Shrinking adds nothing.
    if (cw > oldW) addUpdate(w, RECT{oldW, 0, cw, ch}, true);
    if (ch > oldH) addUpdate(w, RECT{0, oldH, cw, ch}, true);
    PresentWindow(w);
}

int frameDx(const PlatformWindow* w) {
    int dx, dy;
    FrameExtra(w->style, w->menu != nullptr, &dx, &dy);
    return dx;
}
int frameDy(const PlatformWindow* w) {
    int dx, dy;
    FrameExtra(w->style, w->menu != nullptr, &dx, &dy);
    return dy;
}

// A minimized window keeps its client size but does not report it; the size is sent when the
// window is restored.
void sendSize(HWND hWnd, PlatformWindow* w) {
    if (w->minimized) return;
    SendMessage(hWnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(static_cast<WORD>(w->cw), static_cast<WORD>(w->ch)));
}

// Applies an outer size and position chosen by the program.
void applyGeometry(HWND hWnd, PlatformWindow* w, int x, int y, int width, int height, bool move, bool size) {
    // Compared before the new position is stored, since afterwards the two would be equal.
    // `resized` below is likewise worked out before resizeImage overwrites the client size.
    bool moved = move && (x != w->x || y != w->y);
    if (move) {
        w->x = x;
        w->y = y;
    }
    bool resized = false;
    if (size) {
        int cw = std::max(width - frameDx(w), 0), ch = std::max(height - frameDy(w), 0);
        resized = cw != w->cw || ch != w->ch;
        resizeImage(w, cw, ch);
    }
    if (w->frame) {
        // While this is set, resizeEvent and moveEvent return at once. Without it the frame's own
        // events would be taken for user actions and WM_SIZE could be sent twice.
        w->frame->programmaticResize = true;
        if (size) {
            w->frame->layoutChildren();
        }
        if (move) w->frame->move(w->x, w->y);
        w->frame->programmaticResize = false;
    }
    // The messages come after the pixels, child widgets and stored position are settled, so a
    // procedure that asks for its geometry gets the new values.
    if (moved) SendMessage(hWnd, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(w->x), static_cast<WORD>(w->y)));
    if (resized) sendSize(hWnd, w);
}

}  // namespace

// ---- widgets ----

FrameWidget::FrameWidget(HWND hWnd) : QWidget(nullptr), hWnd_(hWnd) {}

// Builds the frame outwards from the stored client size: with a 22-pixel menu bar and a vertical
// scroll bar, a 640x480 client gives a 656x502 frame. Callers set programmaticResize around it,
// because resizing the frame raises resizeEvent.
void FrameWidget::layoutChildren() {
    PlatformWindow* w = LiveWindow(hWnd_);
    if (!w) return;
    int top = 0;
    if (w->menuBar) {
        top = w->menuBar->sizeHint().height();
        w->menuBar->setGeometry(0, 0, w->cw + (w->bars[SB_VERT] ? kScrollBarSize : 0), top);
    }
    w->client->setGeometry(0, top, w->cw, w->ch);
    if (w->bars[SB_VERT]) w->bars[SB_VERT]->setGeometry(w->cw, top, kScrollBarSize, w->ch);
    if (w->bars[SB_HORZ]) w->bars[SB_HORZ]->setGeometry(0, top + w->ch, w->cw, kScrollBarSize);
    int totalW = w->cw + (w->bars[SB_VERT] ? kScrollBarSize : 0);
    int totalH = top + w->ch + (w->bars[SB_HORZ] ? kScrollBarSize : 0);
    // A frame without WS_THICKFRAME is pinned to its size, so the user cannot drag it. A sizable
    // one has its limits opened first, so that resize can take effect.
    if (w->style & WS_THICKFRAME) {
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        resize(totalW, totalH);
    } else {
        setFixedSize(totalW, totalH);
    }
}

// The reverse of layoutChildren: the user has chosen the frame size, and the client gets what
// remains after the menu bar and scroll bars.
void FrameWidget::resizeEvent(QResizeEvent*) {
    if (programmaticResize) return;
    PlatformWindow* w = LiveWindow(hWnd_);
    if (!w || w->destroying) return;
    int top = w->menuBar ? w->menuBar->sizeHint().height() : 0;
    int cw = width() - (w->bars[SB_VERT] ? kScrollBarSize : 0);
    int ch = height() - top - (w->bars[SB_HORZ] ? kScrollBarSize : 0);
    if (cw == w->cw && ch == w->ch) return;
    // resizeImage clamps negative sizes to zero, so the layout below reads the stored client size
    // and not the local values.
    resizeImage(w, cw, ch);
    programmaticResize = true;
    if (w->menuBar) w->menuBar->setGeometry(0, 0, width(), top);
    w->client->setGeometry(0, top, w->cw, w->ch);
    if (w->bars[SB_VERT]) w->bars[SB_VERT]->setGeometry(w->cw, top, kScrollBarSize, w->ch);
    if (w->bars[SB_HORZ]) w->bars[SB_HORZ]->setGeometry(0, top + w->ch, w->cw, kScrollBarSize);
    programmaticResize = false;
    sendSize(hWnd_, w);
}

// Records where the user dragged the window, so that GetWindowRect is right. The window procedure
// is not told of it here.
void FrameWidget::moveEvent(QMoveEvent*) {
    PlatformWindow* w = LiveWindow(hWnd_);
    if (!w || programmaticResize) return;
    QPoint p = pos();
    if (p.x() != w->x || p.y() != w->y) {
        w->x = p.x();
        w->y = p.y();
    }
}

void FrameWidget::changeEvent(QEvent* event) {
    if (event->type() == QEvent::WindowStateChange) {
        PlatformWindow* w = LiveWindow(hWnd_);
        if (!w) return;
        Qt::WindowStates st = windowState();
        // Clearing the state raises a nested change event without the maximized bit, so the code
        // here does not run a second time for one click.
        if (st & Qt::WindowMaximized) {
            // The maximize command goes to the window procedure instead.
            setWindowState(st & ~Qt::WindowMaximized);
            SendMessage(hWnd_, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
            return;
        }
        bool minimized = (st & Qt::WindowMinimized) != 0;
        // Comparing with the stored flag keeps one change from being reported twice, since
        // ShowWindow also sets the flag and sends WM_SIZE.
        if (minimized != w->minimized) {
            w->minimized = minimized;
            if (minimized)
                SendMessage(hWnd_, WM_SIZE, SIZE_MINIMIZED, 0);
            else
                sendSize(hWnd_, w);
        }
    } else if (event->type() == QEvent::ActivationChange) {
        // Losing activation is not recorded, so GetActiveWindow goes on returning the last active
        // window while another program is in front.
        if (isActiveWindow()) activeWindow = hWnd_;
    }
    QWidget::changeEvent(event);
}

// Ignoring the event stops the toolkit from closing the frame by itself. The procedure receives
// SC_CLOSE and decides whether the window goes.
void FrameWidget::closeEvent(QCloseEvent* event) {
    event->ignore();
    if (LiveWindow(hWnd_)) SendMessage(hWnd_, WM_SYSCOMMAND, SC_CLOSE, 0);
}

// paintEvent covers the area it is given from the backing pixels, so the toolkit is told not to
// fill a background first. That avoids needless work and flicker.
ClientWidget::ClientWidget(HWND hWnd, QWidget* parent) : QWidget(parent), hWnd_(hWnd) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
}

// Copies backing pixels to the screen and sends no WM_PAINT. The program draws into the surface at
// its own time, and PresentWindow later asks for this event.
void ClientWidget::paintEvent(QPaintEvent* event) {
    PlatformWindow* w = LiveWindow(hWnd_);
    if (!w) return;
    QRect r = event->rect() & QRect(0, 0, w->surface.width, w->surface.height);
    if (r.isEmpty()) return;
    w->surface.flush();
    // The rows are gathered into one image for the toolkit.
    if (present_.width() != r.width() || present_.height() < r.height())
        present_ = QImage(r.width(), r.height(), QImage::Format_RGB32);
    // The surface is reached through row pointers, so each row is copied separately. Four bytes
    // per pixel match Format_RGB32.
    for (int y = 0; y < r.height(); ++y)
        std::memcpy(present_.scanLine(y), w->surface.rows[r.top() + y] + r.left(), static_cast<size_t>(r.width()) * 4);
    QPainter p(this);
    // The source rectangle is needed because the image is reused when it is taller than the area:
    // a 100x200 image also serves a 100x50 repaint.
    p.drawImage(r.topLeft(), present_, QRect(0, 0, r.width(), r.height()));
}

bool ClientWidget::event(QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride) {
        // Keys go to the window procedure before any menu shortcut, except Alt combinations.
        auto* ke = static_cast<QKeyEvent*>(event);
        // Accepting the override makes the toolkit deliver the key as an ordinary key press
        // instead of firing a shortcut. Alt combinations fall through, so the menu can still react
        // to them.
        if (!(ke->modifiers() & Qt::AltModifier)) {
            event->accept();
            return true;
        }
    }
    // QWidget::event would use Tab and Backtab to move the focus, so they are handed to the key
    // handler before it sees them.
    if (event->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(event);
        if (ke->key() == Qt::Key_Tab || ke->key() == Qt::Key_Backtab) {
            keyPressEvent(ke);
            return true;
        }
    }
    return QWidget::event(event);
}

void ClientWidget::keyPressEvent(QKeyEvent* event) { DeliverKeyEvent(hWnd_, event, false); }
void ClientWidget::keyReleaseEvent(QKeyEvent* event) { DeliverKeyEvent(hWnd_, event, true); }

// The click is posted, not sent, so it takes its turn in the queue with the window's other
// messages. Positions are relative to the client area.
void ClientWidget::mousePressEvent(QMouseEvent* event) {
    QPoint p = event->position().toPoint();
    UINT msg = event->button() == Qt::RightButton ? WM_RBUTTONDOWN : WM_LBUTTONDOWN;
    if (event->button() != Qt::LeftButton && event->button() != Qt::RightButton) return;
    PostMessage(hWnd_, msg, 0, MAKELPARAM(static_cast<WORD>(p.x()), static_cast<WORD>(p.y())));
}

// The toolkit keeps the mouse on the pressed widget, so a release can lie outside the client. An x
// of -3 is packed as 0xFFFD and has to be read back as a signed 16-bit number.
void ClientWidget::mouseReleaseEvent(QMouseEvent* event) {
    QPoint p = event->position().toPoint();
    UINT msg = event->button() == Qt::RightButton ? WM_RBUTTONUP : WM_LBUTTONUP;
    if (event->button() != Qt::LeftButton && event->button() != Qt::RightButton) return;
    PostMessage(hWnd_, msg, 0, MAKELPARAM(static_cast<WORD>(p.x()), static_cast<WORD>(p.y())));
}

// ---- internal helpers ----

PlatformWindow* LiveWindow(HWND hWnd) {
    // The drawing calls ask about the same window again and again.
    static HWND lastLive = nullptr;
    static std::size_t lastGeneration = 0;
    // The remembered answer holds as long as no window has gone since. New windows cannot make it
    // wrong, so just the removals advance liveGeneration.
    if (hWnd && hWnd == lastLive && lastGeneration == liveGeneration) return hWnd;
    if (!hWnd || !live.count(hWnd)) return nullptr;
    lastLive = hWnd;
    lastGeneration = liveGeneration;
    return hWnd;
}

// This is the list itself, not a copy. Creating or destroying windows while walking it invalidates
// iterators, so take a copy first, as DiscardAllWindows does.
const std::vector<HWND>& AllWindows() { return windows; }

// Returns the oldest window that has something to paint. The update area is left alone, so the
// same window comes back until its area is validated. Windows without a client widget are passed
// over.
HWND WindowNeedingPaint() {
    for (HWND h : windows) {
        if (h->hasUpdate && h->visible && !h->minimized && h->client && h->cls.proc) return h;
    }
    return nullptr;
}

namespace {
QElapsedTimer presentClock;
// Far enough in the past that the very first present waits just the quiet time: -1000 + 16 - 0 is
// negative.
qint64 lastPresent = -1000;
constexpr int kQuietMs = 2;   // a burst of drawing is shown together
constexpr int kFrameMs = 16;  // and at most once per frame

void presentNow(HWND hWnd) {
    // The timer can outlive the window: DestroyWindow frees the record at once but leaves the
    // client widget to be deleted later. The pointer must therefore be checked before use.
    PlatformWindow* w = LiveWindow(hWnd);
    if (!w) return;
    // Cleared even when the window is hidden; otherwise PresentWindow would see a present still
    // pending and set no further timer.
    w->presentPending = false;
    lastPresent = presentClock.elapsed();
    RECT d = w->presentDirty;
    if (w->client && w->visible)
        w->client->update(QRect(d.left, d.top, d.right - d.left, d.bottom - d.top));
}
}  // namespace

void PresentWindow(PlatformWindow* w, const RECT* changed) {
    // Raised before the early returns, because WindowImage compares this number to learn whether
    // its snapshot is out of date.
    ++w->surface.version;
    // Most drawing lands inside the area already waiting for the next frame.
    const RECT& d = w->presentDirty;
    if (w->presentPending && changed && changed->left >= d.left && changed->top >= d.top &&
        changed->right <= d.right && changed->bottom <= d.bottom)
        return;
    RECT c = changed ? intersect(*changed, RECT{0, 0, w->cw, w->ch}) : RECT{0, 0, w->cw, w->ch};
    if (emptyRect(c)) return;
    if (!w->presentPending) {
        w->presentDirty = c;
        w->presentPending = true;
        if (!presentClock.isValid()) presentClock.start();
        qint64 now = presentClock.elapsed();
        // With the last present at 100 ms, a call at 105 waits 11 ms to keep the frame spacing,
        // while a call at 130 waits just the 2 ms quiet time.
        qint64 wait = std::max<qint64>(kQuietMs, lastPresent + kFrameMs - now);
        // The client widget is the timer's context, so deleting the widget cancels the call. A
        // window without one uses the application object.
        QTimer::singleShot(static_cast<int>(wait), Qt::PreciseTimer, w->client ? static_cast<QObject*>(w->client) : qApp,
                           [w] { presentNow(w); });
    } else {
        w->presentDirty.left = std::min(w->presentDirty.left, c.left);
        w->presentDirty.top = std::min(w->presentDirty.top, c.top);
        w->presentDirty.right = std::max(w->presentDirty.right, c.right);
        w->presentDirty.bottom = std::max(w->presentDirty.bottom, c.bottom);
    }
}

// Gives an existing widget a handle, so it can be used with the window functions. No frame or
// client is set, which is why those functions have separate branches for `widget`. DestroyWindow
// deletes a frame but not this widget; the destroyExtra hook is the place for such cleanup.
HWND WrapForeignWindow(QWidget* widget, WNDPROC proc, HWND parent, DWORD style) {
    auto* w = new PlatformWindow();
    w->cls.proc = proc;
    w->style = style;
    w->parent = parent;
    w->widget = widget;
    w->serial = nextSerial++;
    windows.push_back(w);
    live.insert(w);
    return w;
}

// ---- classes ----

BOOL RegisterClass(const WNDCLASS* wc) {
    if (!wc || !wc->lpszClassName || !wc->lpfnWndProc) return FALSE;
    std::string key = lower(wc->lpszClassName);
    // Names differing just in case are the same class, so registering "Main" and then "MAIN" fails
    // and leaves the first entry as it was.
    if (classes.count(key)) return FALSE;
    WindowClassEntry e;
    e.name = wc->lpszClassName;
    e.proc = wc->lpfnWndProc;
    e.cursor = wc->hCursor;
    e.background = wc->hbrBackground;
    e.style = wc->style;
    classes[key] = e;
    return TRUE;
}

// Windows already open are unaffected, because CreateWindow copied the class entry into each of
// them.
BOOL UnregisterClass(const char* className, HINSTANCE) { return classes.erase(lower(className)) ? TRUE : FALSE; }

HCURSOR LoadCursor(HINSTANCE, HCURSOR id) { return id; }

void FrameExtra(DWORD style, bool hasMenu, int* dx, int* dy) {
    // For WS_OVERLAPPEDWINDOW with a menu the border is 4, so the outer size exceeds the client by
    // 8 across and by 8 + 20 + 20 = 48 down.
    int border = (style & WS_THICKFRAME) ? 4 : ((style & (WS_CAPTION | WS_BORDER)) ? 1 : 0);
    int caption = ((style & WS_CAPTION) == WS_CAPTION) ? kCaptionHeight : 0;
    *dx = 2 * border + ((style & WS_VSCROLL) ? kScrollBarSize : 0);
    *dy = 2 * border + caption + (hasMenu ? kMenuHeight : 0) + ((style & WS_HSCROLL) ? kScrollBarSize : 0);
}

// ---- windows ----

HWND CreateWindow(const char* className, const char* title, DWORD style, int x, int y, int width, int height,
                  HWND parent, HMENU menu, HINSTANCE hInst, void* param) {
    auto it = classes.find(lower(className));
    if (it == classes.end()) return nullptr;
    auto* w = new PlatformWindow();
    w->cls = it->second;
    w->style = style;
    w->title = title ? title : "";
    w->parent = parent;
    w->menu = menu;
    w->serial = nextSerial++;
    // The window is entered in both lists before WM_CREATE is sent, so its procedure can already
    // use the handle there.
    windows.push_back(w);
    live.insert(w);

    if (x == CW_USEDEFAULT) {
        // Cascades the default positions: serial 1 starts at 40, serial 3 at 80, and serial 9 is
        // back at 40. The y passed by the caller is ignored in this case.
        x = 40 + 20 * ((w->serial - 1) % 8);
        y = 40 + 20 * ((w->serial - 1) % 8);
    }
    // A default width also replaces the height, whatever the caller passed for it.
    if (width == CW_USEDEFAULT) {
        width = 640;
        height = 480;
    }
    w->x = x;
    w->y = y;
    auto* frame = new FrameWidget(w);
    w->frame = frame;
    w->widget = frame;
    frame->setWindowTitle(TextFromBytes(w->title.c_str()));
    w->client = new ClientWidget(w, frame);
    if (style & WS_VSCROLL) w->bars[SB_VERT] = new QScrollBar(Qt::Vertical, frame);
    if (style & WS_HSCROLL) w->bars[SB_HORZ] = new QScrollBar(Qt::Horizontal, frame);
    for (int bar = 0; bar < 2; ++bar) {
        QScrollBar* sb = w->bars[bar];
        if (!sb) continue;
        sb->setRange(0, 0);
        UINT msg = bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL;
        // At this signal sliderPosition already holds the position the action asks for, while the
        // bar's value is still the old one. The position goes to the procedure in the low word of
        // lParam, cut to 16 bits.
        QObject::connect(sb, &QAbstractSlider::actionTriggered, [w, sb, bar, msg](int action) {
            int code = -1;
            switch (action) {
                case QAbstractSlider::SliderSingleStepAdd: code = SB_LINEDOWN; break;
                case QAbstractSlider::SliderSingleStepSub: code = SB_LINEUP; break;
                case QAbstractSlider::SliderPageStepAdd: code = SB_PAGEDOWN; break;
                case QAbstractSlider::SliderPageStepSub: code = SB_PAGEUP; break;
                case QAbstractSlider::SliderToMinimum: code = SB_TOP; break;
                case QAbstractSlider::SliderToMaximum: code = SB_BOTTOM; break;
                case QAbstractSlider::SliderMove: code = SB_THUMBTRACK; break;
                default: break;
            }
            int pos = sb->sliderPosition();
            // Kept for sliderReleased, which reports the last dragged position as the final one.
            if (code == SB_THUMBTRACK) w->sbTrack[bar] = pos;
            // The window's procedure moves the thumb itself with SetScrollPos.
            if (code != SB_THUMBTRACK) sb->setSliderPosition(w->sbPos[bar]);
            if (code >= 0) PostMessage(w, msg, code, MAKELPARAM(static_cast<WORD>(pos), 0));
        });
        // The final position is posted before the end of scrolling, and the procedure relies on
        // that order. The slider returns to the program's own position until SetScrollPos moves
        // it.
        QObject::connect(sb, &QAbstractSlider::sliderReleased, [w, sb, bar, msg]() {
            PostMessage(w, msg, SB_THUMBPOSITION, MAKELPARAM(static_cast<WORD>(w->sbTrack[bar]), 0));
            sb->setSliderPosition(w->sbPos[bar]);
            PostMessage(w, msg, SB_ENDSCROLL, 0);
        });
    }
    if (menu) w->menuBar = PlatformMenuBar(menu, frame);
    int dx, dy;
    FrameExtra(style, menu != nullptr, &dx, &dy);
    // The caller gives the outer size: 640x480 with WS_OVERLAPPEDWINDOW and no menu leaves a
    // client of 632x452.
    resizeImage(w, std::max(width - dx, 0), std::max(height - dy, 0));
    w->hasUpdate = false;
    addUpdate(w, RECT{0, 0, w->cw, w->ch}, true);
    frame->programmaticResize = true;
    frame->layoutChildren();
    frame->move(w->x, w->y);
    frame->programmaticResize = false;

    // This lives on the stack, so the procedure must copy what it needs during WM_CREATE. Position
    // and size are the values left after the defaults were filled in, and lpszName is null when no
    // title was given.
    CREATESTRUCT cs;
    cs.lpCreateParams = param;
    cs.hInstance = hInst;
    cs.hMenu = menu;
    cs.hwndParent = parent;
    cs.cx = width;
    cs.cy = height;
    cs.x = x;
    cs.y = y;
    cs.style = style;
    cs.lpszName = title;
    cs.lpszClass = className;
    LRESULT r = SendMessage(w, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs));
    // A procedure refuses creation by returning -1. The window still receives WM_DESTROY, so the
    // procedure has to cope with being only partly set up.
    if (r == -1) {
        DestroyWindow(w);
        return nullptr;
    }
    // The procedure may have destroyed the window during WM_CREATE; `w` would then point to freed
    // memory.
    if (!LiveWindow(w)) return nullptr;
    if (style & WS_VISIBLE) ShowWindow(w, SW_SHOW);
    return w;
}

BOOL DestroyWindow(HWND hWnd) {
    PlatformWindow* w = LiveWindow(hWnd);
    if (!w || w->destroying) return FALSE;
    // Set before any message goes out, so a procedure that calls DestroyWindow again from
    // WM_DESTROY gets FALSE instead of a second destruction.
    w->destroying = true;
    // Owned windows go first.
    std::vector<HWND> owned;
    for (HWND h : windows)
        if (h != hWnd && h->parent == hWnd) owned.push_back(h);
    // The owned windows were collected first because each of these calls removes entries from
    // `windows`, which would upset a loop running over it.
    for (HWND h : owned) DestroyWindow(h);
    // The handle is still live here, so the procedure can use the window functions for its own
    // cleanup. Queued messages are dropped afterwards, which also catches those posted during this
    // call.
    SendMessage(hWnd, WM_DESTROY, 0, 0);
    if (w->destroyExtra) w->destroyExtra(hWnd);
    DropMessagesFor(hWnd);
    live.erase(hWnd);
    ++liveGeneration;
    windows.erase(std::remove(windows.begin(), windows.end(), hWnd), windows.end());
    if (focusWindow == hWnd) focusWindow = nullptr;
    if (activeWindow == hWnd) activeWindow = nullptr;
    if (w->frame) {
        w->frame->hide();
        // Destruction is often started from one of the frame's own event handlers, such as
        // closeEvent. Deleting the frame at once would make that handler return into a dead
        // object.
        w->frame->deleteLater();
    }
    // A window's menu goes with it.
    if (w->menu) DestroyMenu(w->menu);
    delete w;
    return TRUE;
}

void DiscardAllWindows() {
    // The end of the process: the windows go without messages to their procedures.
    std::vector<HWND> all = windows;
    // Each window leaves `live` before its frame is deleted, so events raised by the deletion find
    // no window and do nothing. The records are freed in a second pass, once the frames are gone.
    for (HWND h : all) {
        DropMessagesFor(h);
        live.erase(h);
        ++liveGeneration;
        if (h->frame) {
            h->frame->hide();
            delete h->frame;
        }
    }
    windows.clear();
    for (HWND h : all) {
        if (h->menu) DestroyMenu(h->menu);
        delete h;
    }
    focusWindow = activeWindow = nullptr;
}

BOOL IsWindow(HWND hWnd) { return LiveWindow(hWnd) ? TRUE : FALSE; }

BOOL ShowWindow(HWND hWnd, int cmd) {
    PlatformWindow* w = LiveWindow(hWnd);
    if (!w) return FALSE;
    BOOL wasVisible = w->visible;
    // A wrapped widget is just shown or hidden: the minimize commands make it visible, and no
    // messages are sent.
    if (!w->frame) {
        if (w->widget) w->widget->setVisible(cmd != SW_HIDE);
        w->visible = cmd != SW_HIDE;
        return wasVisible;
    }
    switch (cmd) {
        case SW_HIDE:
            w->visible = false;
            w->frame->hide();
            break;
        case SW_SHOWMINIMIZED:
        case SW_MINIMIZE:
            // A minimized window still counts as visible for IsWindowVisible.
            w->visible = true;
            w->frame->showMinimized();
            // showMinimized may already have raised a change event that set the flag and sent the
            // message. This covers the case where it has not.
            if (!w->minimized) {
                w->minimized = true;
                SendMessage(hWnd, WM_SIZE, SIZE_MINIMIZED, 0);
            }
            break;
        default:
            w->visible = true;
            if (w->minimized) {
                // Cleared before showNormal, so changeEvent sees no difference and leaves the size
                // report to the sendSize below.
                w->minimized = false;
                w->frame->showNormal();
                sendSize(hWnd, w);
            } else {
                w->frame->show();
            }
            // Creation sends neither size nor position, so the first normal show reports both. It
            // takes the focus when no window has it yet.
            if (!w->shownOnce) {
                w->shownOnce = true;
                sendSize(hWnd, w);
                SendMessage(hWnd, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(w->x), static_cast<WORD>(w->y)));
                if (!focusWindow) SetFocus(hWnd);
                activeWindow = hWnd;
            }
            break;
    }
    return wasVisible;
}

BOOL IsWindowVisible(HWND hWnd) {
    PlatformWindow* w = LiveWindow(hWnd);
    return (w && w->visible) ? TRUE : FALSE;
}

BOOL IsIconic(HWND hWnd) {
    PlatformWindow* w = LiveWindow(hWnd);
    return (w && w->minimized) ? TRUE : FALSE;
}

BOOL MoveWindow(HWND hWnd, int x, int y, int width, int height, BOOL repaint) {
    PlatformWindow* w = LiveWindow(hWnd);
    if (!w) return FALSE;
    if (!w->frame) {
        if (w->widget) w->widget->setGeometry(x, y, width, height);
        return TRUE;
    }
    // Without `repaint` just the newly uncovered strips become invalid, through resizeImage.
    applyGeometry(hWnd, w, x, y, width, height, true, true);
    if (repaint) addUpdate(w, RECT{0, 0, w->cw, w->ch}, true);
    return TRUE;
}

// The second handle is not used; the window is raised when activation is allowed and it is
// visible.
BOOL SetWindowPos(HWND hWnd, HWND, int x, int y, int cx, int cy, UINT flags) {
    PlatformWindow* w = LiveWindow(hWnd);
    if (!w) return FALSE;
    if (!w->frame) {
        if (w->widget) {
            if (!(flags & SWP_NOMOVE)) w->widget->move(x, y);
            if (!(flags & SWP_NOSIZE)) w->widget->resize(cx, cy);
        }
        return TRUE;
    }
    applyGeometry(hWnd, w, x, y, cx, cy, !(flags & SWP_NOMOVE), !(flags & SWP_NOSIZE));
    if (!(flags & SWP_NOACTIVATE) && w->visible) {
        w->frame->raise();
        w->frame->activateWindow();
    }
    return TRUE;
}

BOOL GetClientRect(HWND hWnd, RECT* rect) {
    PlatformWindow* w = LiveWindow(hWnd);
    if (!w || !rect) return FALSE;
    if (!w->frame && w->widget) {
        *rect = RECT{0, 0, w->widget->width(), w->widget->height()};
        return TRUE;
    }
    *rect = RECT{0, 0, w->cw, w->ch};
    return TRUE;
}

// The outer size is rebuilt from the client size plus the frame extras, undoing the subtraction in
// applyGeometry. A width too small for the frame comes back larger: 5 with an 8-pixel frame leaves
// a client of 0 and reads as 8.
BOOL GetWindowRect(HWND hWnd, RECT* rect) {
    PlatformWindow* w = LiveWindow(hWnd);
    if (!w || !rect) return FALSE;
    if (!w->frame && w->widget) {
        QPoint p = w->widget->mapToGlobal(QPoint(0, 0));
        *rect = RECT{p.x(), p.y(), p.x() + w->widget->width(), p.y() + w->widget->height()};
        return TRUE;
    }
    *rect = RECT{w->x, w->y, w->x + w->cw + frameDx(w), w->y + w->ch + frameDy(w)};
    return TRUE;
}

BOOL SetWindowText(HWND hWnd, const char* text) {
    PlatformWindow* w = LiveWindow(hWnd);
    if (!w) return FALSE;
    // The bytes are kept as given and converted for the widget alone, so GetWindowText returns
    // what was set.
    w->title = text ? text : "";
    if (w->widget) w->widget->setWindowTitle(TextFromBytes(w->title.c_str()));
    return TRUE;
}

int GetWindowText(HWND hWnd, char* buffer, int size) {
    PlatformWindow* w = LiveWindow(hWnd);
    if (!w || !buffer || size <= 0) return 0;
    // Leaves room for the NUL: "Untitled" with a size of 5 gives "Unti" and returns 4.
    int n = std::min(static_cast<int>(w->title.size()), size - 1);
    std::copy(w->title.begin(), w->title.begin() + n, buffer);
    buffer[n] = 0;
    return n;
}

HWND SetFocus(HWND hWnd) {
    HWND old = focusWindow;
    PlatformWindow* w = LiveWindow(hWnd);
    if (!w) return old;
    // Stored before the messages go out, so GetFocus already names the new window while the old
    // one handles WM_KILLFOCUS. Setting the focus to its present holder sends nothing.
    focusWindow = hWnd;
    if (w->client)
        w->client->setFocus();
    else if (w->widget)
        w->widget->setFocus();
    if (old != hWnd) {
        if (LiveWindow(old)) SendMessage(old, WM_KILLFOCUS, 0, 0);
        SendMessage(hWnd, WM_SETFOCUS, 0, 0);
    }
    return old;
}

HWND GetFocus() { return LiveWindow(focusWindow); }

HWND SetActiveWindow(HWND hWnd) {
    HWND old = activeWindow;
    PlatformWindow* w = LiveWindow(hWnd);
    if (!w) return old;
    activeWindow = hWnd;
    if (w->widget) w->widget->activateWindow();
    return old;
}

HWND GetActiveWindow() { return LiveWindow(activeWindow); }

HWND GetParent(HWND hWnd) {
    PlatformWindow* w = LiveWindow(hWnd);
    return w ? LiveWindow(w->parent) : nullptr;
}

BOOL EnableWindow(HWND hWnd, BOOL enable) {
    PlatformWindow* w = LiveWindow(hWnd);
    if (!w) return FALSE;
    // The result tells whether the window was disabled before, not whether the call succeeded.
    BOOL wasDisabled = !w->enabled;
    w->enabled = enable != 0;
    if (w->widget) w->widget->setEnabled(w->enabled);
    return wasDisabled;
}

int GetSystemMetrics(int index) {
    QScreen* s = QGuiApplication::primaryScreen();
    // Without a screen a fixed size stands in, so callers that compute positions from it do not
    // divide or centre on zero.
    QRect g = s ? s->geometry() : QRect(0, 0, 1024, 768);
    switch (index) {
        case SM_CXSCREEN: return g.width();
        case SM_CYSCREEN: return g.height();
        default: return 0;
    }
}

BOOL SetCursorToClass(HWND hWnd) {
    PlatformWindow* w = LiveWindow(hWnd);
    if (!w || !w->client) return FALSE;
    w->client->setCursor(w->cls.cursor == IDC_UPARROW ? Qt::UpArrowCursor : Qt::ArrowCursor);
    return TRUE;
}

// ---- update areas ----

BOOL InvalidateRect(HWND hWnd, const RECT* rect, BOOL erase) {
    PlatformWindow* w = LiveWindow(hWnd);
    if (!w) return FALSE;
    addUpdate(w, rect ? *rect : RECT{0, 0, w->cw, w->ch}, erase != 0);
    return TRUE;
}

BOOL ValidateRect(HWND hWnd, const RECT* rect) {
    PlatformWindow* w = LiveWindow(hWnd);
    if (!w) return FALSE;
    // The update area is a single rectangle and cannot have a piece cut out. Validating
    // (0,0,100,50) of an update (0,0,100,100) therefore leaves the whole area invalid; just a
    // rectangle that covers it all clears it.
    if (!rect || (rect->left <= w->update.left && rect->top <= w->update.top && rect->right >= w->update.right &&
                  rect->bottom >= w->update.bottom)) {
        w->hasUpdate = false;
        w->eraseUpdate = false;
        w->update = RECT{};
    }
    return TRUE;
}

BOOL GetUpdateRect(HWND hWnd, RECT* rect, BOOL) {
    PlatformWindow* w = LiveWindow(hWnd);
    if (!w) return FALSE;
    // Asking does not validate: the area stays pending. When nothing is pending the rectangle is
    // all zeros.
    if (rect) *rect = w->hasUpdate ? w->update : RECT{};
    return w->hasUpdate ? TRUE : FALSE;
}

BOOL UpdateWindow(HWND hWnd) {
    PlatformWindow* w = LiveWindow(hWnd);
    if (!w) return FALSE;
    // Calls the procedure directly, ahead of queued messages. `visible` is not consulted here,
    // unlike in WindowNeedingPaint.
    if (w->hasUpdate && !w->minimized) SendMessage(hWnd, WM_PAINT, 0, 0);
    return TRUE;
}

// ---- scrolling pixels ----

int ScrollWindowEx(HWND hWnd, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN, RECT* updateRect,
                   UINT flags) {
    PlatformWindow* w = LiveWindow(hWnd);
    if (!w) return ERROR_REGION;
    RECT all{0, 0, w->cw, w->ch};
    RECT src = scroll ? intersect(*scroll, all) : all;
    RECT cl = clip ? intersect(*clip, all) : all;
    RECT area = intersect(src, cl);  // the pixels that move
    // In a 100x100 client scrolled by dy = -10, rows 10 to 99 land on rows 0 to 89, and rows 90 to
    // 99 are left uncovered.
    RECT dst = intersect(RECT{area.left + dx, area.top + dy, area.right + dx, area.bottom + dy}, cl);
    if (!emptyRect(dst)) {
        // A purely vertical scroll whose source and clip are the same rectangle can be left to the
        // surface; other cases copy pixels below.
        if (dx == 0 && src.left == cl.left && src.right == cl.right && src.top == cl.top && src.bottom == cl.bottom) {
            w->surface.scrollRows(area.left, area.right, area.top, area.bottom, dy);
        } else {
            w->surface.flush();
            // Row by row, in the direction that does not overwrite unread rows.
            int width = dst.right - dst.left;
            int rows = dst.bottom - dst.top;
            auto rowPtr = [&](int y) { return w->surface.rows[y]; };
            // Moving down by 10, row 50 is read from row 40, so the copy runs from the bottom up.
            // Within a row the two ranges can overlap too, which is why memmove is used.
            if (dy > 0) {
                for (int i = rows - 1; i >= 0; --i) {
                    int y = dst.top + i;
                    std::memmove(rowPtr(y) + dst.left, rowPtr(y - dy) + dst.left - dx, width * sizeof(std::uint32_t));
                }
            } else {
                for (int i = 0; i < rows; ++i) {
                    int y = dst.top + i;
                    std::memmove(rowPtr(y) + dst.left, rowPtr(y - dy) + dst.left - dx, width * sizeof(std::uint32_t));
                }
            }
        }
    }
    // The part of the moving area that no moved pixel covers.
    RECT uncovered = area;
    // The clamps cover scrolls longer than the area: with rows 0 to 100 and dy = -150 the top
    // becomes max(0, -50) = 0, so the whole area is uncovered.
    if (dy < 0) uncovered.top = std::max(area.top, area.bottom + dy);
    if (dy > 0) uncovered.bottom = std::min(area.bottom, area.top + dy);
    if (dx < 0) uncovered.left = std::max(area.left, area.right + dx);
    if (dx > 0) uncovered.right = std::min(area.right, area.left + dx);
    if (dx != 0 && dy != 0) uncovered = area;  // bounding rectangle of an L shape
    if (dx == 0 && dy == 0) uncovered = RECT{};
    // An update area inside the moving pixels moves with them.
    if (w->hasUpdate) {
        RECT inside = intersect(w->update, area);
        if (!emptyRect(inside)) {
            RECT moved = intersect(RECT{inside.left + dx, inside.top + dy, inside.right + dx, inside.bottom + dy}, cl);
            // The old place stays in the update area, since the areas are merged: rows 20 to 30
            // moved by -10 give 10 to 30. Passing false adds no erase request but keeps one
            // already made.
            addUpdate(w, moved, false);
        }
    }
    // Without SW_INVALIDATE the uncovered part is merely reported through updateRect, and the
    // caller has to repaint it.
    if ((flags & SW_INVALIDATE) && !emptyRect(uncovered)) addUpdate(w, uncovered, (flags & SW_ERASE) != 0);
    if (updateRect) *updateRect = uncovered;
    PresentWindow(w, &area);
    return emptyRect(uncovered) ? NULLREGION : SIMPLEREGION;
}

BOOL ScrollWindow(HWND hWnd, int dx, int dy, const RECT* scroll, const RECT* clip) {
    return ScrollWindowEx(hWnd, dx, dy, scroll, clip, nullptr, nullptr, SW_INVALIDATE | SW_ERASE) != ERROR_REGION;
}

// ---- scroll bars ----

int SetScrollPos(HWND hWnd, int bar, int pos, BOOL) {
    PlatformWindow* w = LiveWindow(hWnd);
    if (bar == SB_CTL) bar = SB_VERT;  // a scroll-bar control keeps its bar in this slot
    if (!w || bar < 0 || bar > 1) return 0;
    int old = w->sbPos[bar];
    // std::clamp needs its lower bound not to exceed the upper one, so a maximum below the minimum
    // is raised to it. In a range of 0 to 10, a position of 15 becomes 10.
    pos = std::clamp(pos, w->sbMin[bar], std::max(w->sbMin[bar], w->sbMax[bar]));
    w->sbPos[bar] = pos;
    if (w->bars[bar]) {
        // Signals are held back so that a move made by the program does not return to it as a
        // scroll request.
        w->bars[bar]->blockSignals(true);
        w->bars[bar]->setValue(pos);
        w->bars[bar]->blockSignals(false);
    }
    return old;
}

int GetScrollPos(HWND hWnd, int bar) {
    PlatformWindow* w = LiveWindow(hWnd);
    if (bar == SB_CTL) bar = SB_VERT;  // a scroll-bar control keeps its bar in this slot
    if (!w || bar < 0 || bar > 1) return 0;
    return w->sbPos[bar];
}

BOOL SetScrollRange(HWND hWnd, int bar, int minPos, int maxPos, BOOL) {
    PlatformWindow* w = LiveWindow(hWnd);
    if (bar == SB_CTL) bar = SB_VERT;  // a scroll-bar control keeps its bar in this slot
    if (!w || bar < 0 || bar > 1) return FALSE;
    w->sbMin[bar] = minPos;
    w->sbMax[bar] = maxPos;
    // Narrowing the range can leave the old position outside it, so it is pulled in at once.
    // GetScrollRange still returns the limits exactly as they were given.
    w->sbPos[bar] = std::clamp(w->sbPos[bar], minPos, std::max(minPos, maxPos));
    if (w->bars[bar]) {
        w->bars[bar]->blockSignals(true);
        w->bars[bar]->setRange(minPos, std::max(minPos, maxPos));
        w->bars[bar]->setValue(w->sbPos[bar]);
        w->bars[bar]->setEnabled(maxPos > minPos);
        w->bars[bar]->blockSignals(false);
    }
    return TRUE;
}

BOOL GetScrollRange(HWND hWnd, int bar, int* minPos, int* maxPos) {
    PlatformWindow* w = LiveWindow(hWnd);
    if (bar == SB_CTL) bar = SB_VERT;  // a scroll-bar control keeps its bar in this slot
    if (!w || bar < 0 || bar > 1) return FALSE;
    if (minPos) *minPos = w->sbMin[bar];
    if (maxPos) *maxPos = w->sbMax[bar];
    return TRUE;
}

// ---- for tests ----

const QImage* WindowImage(HWND hWnd) {
    PlatformWindow* w = LiveWindow(hWnd);
    if (!w) return nullptr;
    w->surface.flush();
    // The snapshot is rebuilt just when PresentWindow has raised the version since the last call.
    // The returned pointer belongs to the window, and a later call may change the image behind it.
    if (w->snapshotVersion != w->surface.version || w->snapshot.isNull()) {
        // A QImage of zero width or height is null, so an empty client is shown as at least one
        // pixel each way.
        int width = std::max(w->surface.width, 1), height = std::max(w->surface.height, 1);
        if (w->snapshot.width() != width || w->snapshot.height() != height)
            w->snapshot = QImage(width, height, QImage::Format_RGB32);
        for (int y = 0; y < w->surface.height; ++y)
            std::memcpy(w->snapshot.scanLine(y), w->surface.rows[y], static_cast<size_t>(w->surface.width) * 4);
        w->snapshotVersion = w->surface.version;
    }
    return &w->snapshot;
}

void SimulateUserResize(HWND hWnd, int clientWidth, int clientHeight) {
    PlatformWindow* w = LiveWindow(hWnd);
    if (!w || !w->frame) return;
    int top = w->menuBar ? w->menuBar->sizeHint().height() : 0;
    // The limits are opened because layoutChildren fixes the size of frames without WS_THICKFRAME.
    // programmaticResize stays clear, so resizeEvent treats this as the user's doing.
    w->frame->setMinimumSize(0, 0);
    w->frame->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    w->frame->resize(clientWidth + (w->bars[SB_VERT] ? kScrollBarSize : 0),
                     clientHeight + top + (w->bars[SB_HORZ] ? kScrollBarSize : 0));
    // The toolkit holds back resize events for hidden widgets until they are shown, so the event
    // is sent by hand.
    if (!w->frame->isVisible()) {
        QResizeEvent ev(w->frame->size(), QSize());
        QCoreApplication::sendEvent(w->frame, &ev);
    }
}

void SimulateMinimize(HWND hWnd) {
    PlatformWindow* w = LiveWindow(hWnd);
    if (!w || !w->frame) return;
    // Sets the flag and informs the procedure without involving the toolkit, so the frame itself
    // does not change state.
    w->minimized = true;
    SendMessage(hWnd, WM_SIZE, SIZE_MINIMIZED, 0);
}

void SimulateMaximizeButton(HWND hWnd) {
    if (LiveWindow(hWnd)) SendMessage(hWnd, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
}

void SimulateMouseDown(HWND hWnd, bool right, int x, int y) {
    // Packed and posted exactly as mousePressEvent does, so the click is not handled before the
    // queue is run.
    PostMessage(hWnd, right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, 0, MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)));
}
