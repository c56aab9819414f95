// Drawing contexts, objects and pixel drawing into backing images and bitmaps.
#include "platform/gdi.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cstring>

#include "platform/gdi_internal.h"
#include "platform/pixel_surface.h"
#include "platform/rect.h"
#include "platform/window_internal.h"

namespace {

// Draws into rows of 32-bit pixels that belong either to a bitmap or to a window's surface.
// Drawing calls add the viewport origin, clip to the target and the context's two clips, and then
// take one of two ways. Fills of a window and plain bitmap copies into one are recorded as LazyOps
// on its surface; other writes go straight to the rows, after PrepareEagerWrite has run the
// recorded work that must come first. PresentWindow is then told which part of the window changed.
// The stock objects are shared by the contexts and are filled by initStock before a context is
// made.
PlatformGdiObject stockObjects[8];
bool stockReady = false;
// Stands in for "no bitmap selected": a memory context whose bitmap is null draws on this one
// white pixel, and SelectObject translates between the two in both directions.
PlatformGdiObject defaultMonoBitmap;

void initStock() {
    if (stockReady) return;
    stockReady = true;
    auto brush = [](int i, COLORREF c, bool null) {
        stockObjects[i].kind = PlatformGdiObject::Brush;
        stockObjects[i].stock = true;
        stockObjects[i].color = c;
        stockObjects[i].nullBrush = null;
    };
    brush(WHITE_BRUSH, RGB(255, 255, 255), false);
    brush(1, RGB(192, 192, 192), false);
    brush(2, RGB(128, 128, 128), false);
    brush(3, RGB(64, 64, 64), false);
    brush(BLACK_BRUSH, RGB(0, 0, 0), false);
    brush(NULL_BRUSH, 0, true);
    stockObjects[WHITE_PEN].kind = PlatformGdiObject::Pen;
    stockObjects[WHITE_PEN].stock = true;
    stockObjects[WHITE_PEN].color = RGB(255, 255, 255);
    stockObjects[BLACK_PEN].kind = PlatformGdiObject::Pen;
    stockObjects[BLACK_PEN].stock = true;
    stockObjects[BLACK_PEN].color = RGB(0, 0, 0);
    defaultMonoBitmap.kind = PlatformGdiObject::Bitmap;
    defaultMonoBitmap.stock = true;
    defaultMonoBitmap.mono = true;
    // Monochrome bitmaps also hold 32 bits per pixel, limited to 0xFFFFFFFF and 0xFF000000, so the
    // same row code serves both kinds.
    QImage one(1, 1, QImage::Format_RGB32);
    one.fill(0xFFFFFFFF);
    defaultMonoBitmap.setImage(one);
}

// What a context may draw on, in device coordinates, on a target of this size.
RECT clipWithin(HDC hdc, int width, int height) {
    // Both clips are used as stored, without the viewport origin, so they must already be in
    // device coordinates.
    RECT clip{0, 0, width, height};
    if (hdc->hasPaintClip) clip = intersect(clip, hdc->paintClip);
    if (hdc->hasClip) clip = intersect(clip, hdc->clip);
    return clip;
}

RECT windowClip(HDC hdc, const PlatformWindow* w) { return clipWithin(hdc, w->surface.width, w->surface.height); }

// Expects r in device coordinates, with the viewport origin already added. A window gets one
// recorded Fill and its rows stay as they are for now; a bitmap is written at once.
void fillDevice(HDC hdc, RECT r, COLORREF color) {
    if (hdc->window) {
        // Recorded, with the window looked up once.
        PlatformWindow* w = LiveWindow(hdc->window);
        if (!w || w->surface.rows.empty()) return;
        r = intersect(r, windowClip(hdc, w));
        if (r.right <= r.left) return;
        LazyOp op;
        op.kind = LazyOp::Fill;
        op.x = r.left;
        op.y = r.top;
        op.w = r.right - r.left;
        op.h = r.bottom - r.top;
        op.a = PixelFor(color, false);
        w->surface.record(op);
        PresentWindow(w, &r);
        return;
    }
    Target t = TargetOf(hdc);
    if (!t) return;
    r = intersect(r, DeviceClip(hdc));
    if (r.right <= r.left) return;
    // Recorded copies may still have to read the old pixels of this bitmap, so they run before the
    // rows are overwritten.
    PrepareEagerWrite(hdc, r);
    const std::uint32_t px = PixelFor(color, t.mono);
    for (int y = r.top; y < r.bottom; ++y) std::fill(t.rows[y] + r.left, t.rows[y] + r.right, px);
}

}  // namespace

HFONT DefaultFontObject();

QRgb PixelFor(COLORREF color, bool mono) {
    if (mono) {
        // The weights add up to 100, so lum runs from 0 to 25500 and 12750 is the middle. Grey 128
        // gives 12800 and turns white, grey 127 gives 12700 and turns black; pure green (15045) is
        // white, pure red (7650) black.
        int lum = GetRValue(color) * 30 + GetGValue(color) * 59 + GetBValue(color) * 11;
        return lum >= 12750 ? 0xFFFFFFFFu : 0xFF000000u;
    }
    return qRgb(GetRValue(color), GetGValue(color), GetBValue(color));
}

// Caches a pointer to each row of the image. scanLine first detaches the image from other copies,
// so the pointers lead to pixels of this object alone. They hold only while image is neither
// replaced nor detached again, so new pixels must come in through this method.
void PlatformGdiObject::setImage(QImage img) {
    image = std::move(img);
    rowPtrs.resize(static_cast<size_t>(image.height()));
    for (int y = 0; y < image.height(); ++y) rowPtrs[y] = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
}

// Gives an empty Target for a null context, a window that is gone, or a window without rows;
// callers test for that before they touch a row. The rows of a window may lag behind its recorded
// operations, so call PrepareRead or PrepareEagerWrite before using them.
Target TargetOf(HDC hdc) {
    Target t;
    if (!hdc) return t;
    if (hdc->window) {
        PlatformWindow* w = LiveWindow(hdc->window);
        if (!w || w->surface.rows.empty()) return t;
        t.rows = w->surface.rows.data();
        t.width = w->surface.width;
        t.height = w->surface.height;
        return t;
    }
    HBITMAP bmp = hdc->bitmap ? hdc->bitmap : &defaultMonoBitmap;
    t.rows = bmp->rowPtrs.data();
    t.width = bmp->image.width();
    t.height = bmp->image.height();
    t.mono = bmp->mono;
    return t;
}

BOOL GdiFlush() {
    FlushAllSurfaces();
    return TRUE;
}

// Null for a memory context as well as for a dead window, so callers can use the result to tell a
// live window target from the rest.
PixelSurface* SurfaceOf(HDC hdc) {
    if (!hdc || !hdc->window) return nullptr;
    PlatformWindow* w = LiveWindow(hdc->window);
    return w ? &w->surface : nullptr;
}

// The counter is the cheap test; the surfaces are searched only when it is above zero. The address
// of the row table identifies the bitmap, as recordCopyIntoWindow stores that same address in
// srcRows.
bool PlatformGdiObject::referenced(int top, int bottom) const {
    return pendingCopies > 0 && AnySurfaceReads(rowPtrs.data(), top, bottom);
}

// Must run before pixels are written directly. On a window, operations recorded earlier would
// otherwise land on top of the newer pixels. On a bitmap, a recorded copy that reads rows r.top to
// r.bottom would otherwise pick up the new content instead of the old.
void PrepareEagerWrite(HDC hdc, const RECT& r) {
    if (PixelSurface* s = SurfaceOf(hdc)) {
        s->flush();
    } else if (hdc && hdc->bitmap && hdc->bitmap->referenced(r.top, r.bottom)) {
        FlushAllSurfaces();
    }
}

// Only windows need this: drawing on a bitmap is never deferred, so its rows are current.
void PrepareRead(HDC hdc) {
    if (PixelSurface* s = SurfaceOf(hdc)) s->flush();
}

// Call after a direct write, with the changed area in device coordinates; on a memory context it
// does nothing.
void Touched(HDC hdc, const RECT& r) {
    if (!hdc->window) return;
    if (PlatformWindow* w = LiveWindow(hdc->window)) PresentWindow(w, &r);
}

RECT DeviceClip(HDC hdc) {
    Target t = TargetOf(hdc);
    return clipWithin(hdc, t.width, t.height);
}

// Kept apart from the selected clip: SelectClipRgn with a null region drops only the latter, and
// drawing still stays inside r.
void SetPaintClip(HDC hdc, const RECT& r) {
    hdc->hasPaintClip = true;
    hdc->paintClip = r;
}

// Each call makes a new context that the caller hands back to ReleaseDC. It keeps the handle
// rather than the window, so drawing looks the window up again and stops having an effect once it
// is gone.
HDC GetDC(HWND hWnd) {
    initStock();
    if (!LiveWindow(hWnd)) return nullptr;
    auto* dc = new PlatformDC();
    dc->window = hWnd;
    dc->brush = &stockObjects[WHITE_BRUSH];
    dc->pen = &stockObjects[BLACK_PEN];
    dc->font = DefaultFontObject();
    return dc;
}

// Frees the context only; the objects selected into it remain the caller's.
int ReleaseDC(HWND, HDC hdc) {
    if (!hdc) return 0;
    delete hdc;
    return 1;
}

// The argument is ignored. Until a bitmap is selected, drawing goes to the single pixel of
// defaultMonoBitmap.
HDC CreateCompatibleDC(HDC) {
    initStock();
    auto* dc = new PlatformDC();
    dc->brush = &stockObjects[WHITE_BRUSH];
    dc->pen = &stockObjects[BLACK_PEN];
    dc->font = DefaultFontObject();
    return dc;
}

BOOL DeleteDC(HDC hdc) {
    delete hdc;
    return TRUE;
}

// The origin is added when something is drawn. The stored pen position stays without it, so a
// change between MoveToEx and LineTo shifts the start of the line too.
BOOL SetViewportOrgEx(HDC hdc, int x, int y, POINT* old) {
    if (!hdc) return FALSE;
    if (old) *old = hdc->viewport;
    hdc->viewport = POINT{x, y};
    return TRUE;
}

// In a copy from monochrome to colour, this colour of the destination replaces the black pixels.
COLORREF SetTextColor(HDC hdc, COLORREF color) {
    COLORREF old = hdc->textColor;
    hdc->textColor = color & 0xFFFFFF;
    return old;
}
// Has two uses in copies: the destination's value replaces white pixels of a monochrome source,
// and the source's value decides which colour pixels become white in a monochrome destination.
COLORREF SetBkColor(HDC hdc, COLORREF color) {
    COLORREF old = hdc->bkColor;
    hdc->bkColor = color & 0xFFFFFF;
    return old;
}
COLORREF GetTextColor(HDC hdc) { return hdc->textColor; }
COLORREF GetBkColor(HDC hdc) { return hdc->bkColor; }
int SetBkMode(HDC hdc, int mode) {
    int old = hdc->bkMode;
    hdc->bkMode = mode;
    return old;
}

// The resolution is a fixed 96 whatever the screen reports; without a screen the size falls back
// to 1024 by 768.
int GetDeviceCaps(HDC, int index) {
    QScreen* s = QGuiApplication::primaryScreen();
    switch (index) {
        case LOGPIXELSX:
        case LOGPIXELSY: return 96;
        case BITSPIXEL: return 32;
        case HORZRES: return s ? s->geometry().width() : 1024;
        case VERTRES: return s ? s->geometry().height() : 768;
        default: return 0;
    }
}

int MulDiv(int number, int numerator, int denominator) {
    if (denominator == 0) return -1;
    // The product of two ints fits in 64 bits, so only the final quotient needs a range check. A
    // result of -1 can be a true quotient as well as the sign of a zero denominator or an
    // overflow.
    long long p = static_cast<long long>(number) * numerator;
    // Rounded to the nearest integer, halves away from zero.
    long long half = (denominator > 0 ? denominator : -denominator) / 2;
    // Works on magnitudes and puts the sign back afterwards, which makes halves go away from zero:
    // 5*1/2 is (5+1)/2 = 3, and -5*1/2 is -3.
    long long q = (p >= 0) == (denominator > 0) ? (std::llabs(p) + half) / std::llabs(denominator)
                                                : -((std::llabs(p) + half) / std::llabs(denominator));
    if (q > INT32_MAX || q < INT32_MIN) return -1;
    return static_cast<int>(q);
}

// Returns the object that was selected before, so the caller can put it back. The context stores a
// plain pointer and does not take ownership.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ obj) {
    if (!hdc || !obj) return nullptr;
    HGDIOBJ old = nullptr;
    switch (obj->kind) {
        case PlatformGdiObject::Brush: old = hdc->brush; hdc->brush = obj; break;
        case PlatformGdiObject::Pen: old = hdc->pen; hdc->pen = obj; break;
        case PlatformGdiObject::Font: old = hdc->font; hdc->font = obj; break;
        case PlatformGdiObject::Bitmap:
            // A window context draws on its surface and cannot be given a bitmap.
            if (hdc->window) return nullptr;
            old = hdc->bitmap ? hdc->bitmap : &defaultMonoBitmap;
            hdc->bitmap = (obj == &defaultMonoBitmap) ? nullptr : obj;
            break;
        case PlatformGdiObject::Region:
            SelectClipRgn(hdc, obj);
            // For a region the result is a status code in the shape of a handle, and must not be
            // selected or deleted.
            return reinterpret_cast<HGDIOBJ>(SIMPLEREGION);
    }
    return old;
}

BOOL DeleteObject(HGDIOBJ obj) {
    if (!obj || obj->stock) return FALSE;
    // Recorded copies hold pointers to this bitmap's row table and to its counter, so they have to
    // run before the memory goes away. Contexts hold plain pointers too: select the object out of
    // them before deleting it.
    if (obj->pendingCopies > 0) FlushAllSurfaces();
    delete obj;
    return TRUE;
}

HGDIOBJ GetStockObject(int index) {
    initStock();
    if (index < 0 || index >= 8) return nullptr;
    if (stockObjects[index].kind == PlatformGdiObject::Brush && index > NULL_BRUSH) return nullptr;
    return &stockObjects[index];
}

HBRUSH CreateSolidBrush(COLORREF color) {
    auto* b = new PlatformGdiObject(PlatformGdiObject::Brush);
    b->color = color & 0xFFFFFF;
    return b;
}

HPEN CreatePen(int, int width, COLORREF color) {
    auto* p = new PlatformGdiObject(PlatformGdiObject::Pen);
    p->color = color & 0xFFFFFF;
    // A width of 0 gives a pen one pixel wide.
    p->penWidth = std::max(width, 1);
    return p;
}

HBITMAP CreateBitmap(int width, int height, UINT, UINT bitsPerPixel, const void* bits) {
    if (width <= 0 || height <= 0) return nullptr;
    auto* b = new PlatformGdiObject(PlatformGdiObject::Bitmap);
    b->mono = bitsPerPixel == 1;
    QImage img(width, height, QImage::Format_RGB32);
    img.fill(b->mono ? 0xFFFFFFFF : 0xFF000000);
    b->setImage(std::move(img));
    if (bits && b->mono) {
        // Rows of 16-bit words, most significant bit first; 1 is white.
        const auto* p = static_cast<const unsigned char*>(bits);
        // Rows are padded to whole 16-bit words: a width of 16 takes 2 bytes, a width of 17 takes
        // 4.
        int stride = ((width + 15) / 16) * 2;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                // Pixel x = 10 is in byte 1 of its row, shifted down by 7 - 2 = 5.
                bool white = (p[y * stride + x / 8] >> (7 - x % 8)) & 1;
                b->rowPtrs[y][x] = white ? 0xFFFFFFFF : 0xFF000000;
            }
    }
    return b;
}

HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height) {
    if (width <= 0 || height <= 0) return nullptr;
    // A fresh memory context counts as monochrome, because it has no bitmap yet. To get a colour
    // bitmap, pass a window context, a memory context that holds a colour bitmap, or null.
    bool mono = hdc && !hdc->window && (!hdc->bitmap || hdc->bitmap->mono);
    auto* b = new PlatformGdiObject(PlatformGdiObject::Bitmap);
    b->mono = mono;
    QImage img(width, height, QImage::Format_RGB32);
    img.fill(mono ? 0xFFFFFFFF : 0xFF000000);
    b->setImage(std::move(img));
    return b;
}

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
    auto* r = new PlatformGdiObject(PlatformGdiObject::Region);
    // Corners may come in either order; sorting them keeps left <= right and top <= bottom for the
    // clipping code.
    r->rect = RECT{std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
    return r;
}

int SelectClipRgn(HDC hdc, HRGN rgn) {
    if (!hdc) return ERROR_REGION;
    if (!rgn) {
        hdc->hasClip = false;
        return SIMPLEREGION;
    }
    hdc->hasClip = true;
    // The rectangle is copied, so the region may be changed or deleted afterwards without
    // affecting the context.
    hdc->clip = rgn->rect;
    return SIMPLEREGION;
}

// The right and bottom edges are left out. The result is 1 even when clipping leaves nothing to
// paint; 0 means a missing argument or the null brush.
int FillRect(HDC hdc, const RECT* rect, HBRUSH brush) {
    if (!hdc || !rect || !brush || brush->nullBrush) return 0;
    RECT r{rect->left + hdc->viewport.x, rect->top + hdc->viewport.y, rect->right + hdc->viewport.x,
           rect->bottom + hdc->viewport.y};
    fillDevice(hdc, r, brush->color);
    return 1;
}

BOOL MoveToEx(HDC hdc, int x, int y, POINT* old) {
    if (!hdc) return FALSE;
    if (old) *old = hdc->pos;
    hdc->pos = POINT{x, y};
    return TRUE;
}

BOOL LineTo(HDC hdc, int x, int y) {
    if (!hdc || !hdc->pen) return FALSE;
    int x0 = hdc->pos.x + hdc->viewport.x, y0 = hdc->pos.y + hdc->viewport.y;
    int x1 = x + hdc->viewport.x, y1 = y + hdc->viewport.y;
    // Has to follow the computation of x0 and y0, which need the old position. The new one is
    // stored even if the whole line is clipped away, so chained calls stay connected.
    hdc->pos = POINT{x, y};
    int w = hdc->pen->penWidth;
    // Width 1 gives offsets 0 to 1, width 2 gives -1 to 1 and width 3 gives -1 to 2, upper bound
    // excluded; an even pen thus leans up and to the left.
    int lo = -(w / 2), hi = lo + w;  // a pen of width w covers w pixels across the line
    COLORREF c = hdc->pen->color;
    if (y0 == y1) {
        int a = std::min(x0, x1), b = std::max(x0, x1);
        // From 5 to 10 the pixels 5..9 are filled. From 10 to 5 the shift by one gives 6..10, so
        // 5, the end point, stays untouched.
        if (x1 < x0) a += 1, b += 1;  // the end point is left out on either side
        fillDevice(hdc, RECT{a, y0 + lo, b, y0 + hi}, c);
        return TRUE;
    }
    if (x0 == x1) {
        int a = std::min(y0, y1), b = std::max(y0, y1);
        if (y1 < y0) a += 1, b += 1;
        fillDevice(hdc, RECT{x0 + lo, a, x0 + hi, b}, c);
        return TRUE;
    }
    // Any other line: Bresenham, one square of the pen's width per pixel.
    int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    // dy is kept negative, so err weighs both axes and one pass can step in x, in y or in both.
    // From (0,0) to (4,2) it starts at 4 - 2 = 2 and paints (0,0), (1,1), (2,1), (3,2); the loop
    // stops on reaching the end, which stays unpainted.
    int err = dx + dy;
    while (x0 != x1 || y0 != y1) {
        fillDevice(hdc, RECT{x0 + lo, y0 + lo, x0 + hi, y0 + hi}, c);
        int e2 = 2 * err;
        if (e2 >= dy) err += dy, x0 += sx;
        if (e2 <= dx) err += dx, y0 += sy;
    }
    return TRUE;
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) {
    Target t = TargetOf(hdc);
    if (!t) return static_cast<COLORREF>(-1);
    x += hdc->viewport.x;
    y += hdc->viewport.y;
    RECT c = DeviceClip(hdc);
    // Tested before PrepareEagerWrite, so a pixel outside the clip costs no flush.
    if (x < c.left || x >= c.right || y < c.top || y >= c.bottom) return static_cast<COLORREF>(-1);
    PrepareEagerWrite(hdc, RECT{x, y, x + 1, y + 1});
    std::uint32_t px = PixelFor(color, t.mono);
    t.rows[y][x] = px;
    Touched(hdc, RECT{x, y, x + 1, y + 1});
    // Returns the colour really stored, which on a monochrome target is black or white rather than
    // the one asked for.
    return RGB(qRed(px), qGreen(px), qBlue(px));
}

COLORREF GetPixel(HDC hdc, int x, int y) {
    // Recorded operations must reach the rows first, or the old pixel would be read.
    PrepareRead(hdc);
    Target t = TargetOf(hdc);
    if (!t) return static_cast<COLORREF>(-1);
    x += hdc->viewport.x;
    y += hdc->viewport.y;
    // Only the size of the target limits reading; the clips do not apply here.
    if (x < 0 || y < 0 || x >= t.width || y >= t.height) return static_cast<COLORREF>(-1);
    std::uint32_t px = t.rows[y][x];
    return RGB(qRed(px), qGreen(px), qBlue(px));
}

namespace {

// Copies with the colour rules between monochrome and colour pixels.
// `map(x, y, &sx, &sy)` gives the source pixel for each destination pixel.
template <typename Map>
void copyPixels(HDC dest, const RECT& destRect, HDC src, DWORD rop, Map map) {
    Target d = TargetOf(dest);
    Target s = src ? TargetOf(src) : Target{};
    if (!d) return;
    RECT r = intersect(destRect, DeviceClip(dest));
    if (r.right <= r.left) return;
    if (src) PrepareRead(src);
    PrepareEagerWrite(dest, r);
    // These cases read no source pixel: the area becomes white for WHITENESS and black otherwise.
    if (rop == BLACKNESS || rop == WHITENESS || !s) {
        std::uint32_t px = rop == WHITENESS ? 0xFFFFFFFF : 0xFF000000;
        for (int y = r.top; y < r.bottom; ++y) std::fill(d.rows[y] + r.left, d.rows[y] + r.right, px);
        Touched(dest, r);
        return;
    }
    const std::uint32_t fore = PixelFor(dest->textColor, d.mono), back = PixelFor(dest->bkColor, d.mono);
    // The top byte is forced to FF here and in each source pixel below, so that it cannot
    // influence the comparison.
    const std::uint32_t srcBack = PixelFor(src->bkColor, false) | 0xFF000000;
    for (int y = r.top; y < r.bottom; ++y) {
        std::uint32_t* row = d.rows[y];
        for (int x = r.left; x < r.right; ++x) {
            int sx, sy;
            map(x, y, &sx, &sy);
            // Destination pixels whose source lies outside the source target keep their old
            // content.
            if (sx < 0 || sy < 0 || sx >= s.width || sy >= s.height) continue;
            std::uint32_t p = s.rows[sy][sx] | 0xFF000000;
            if (s.mono && !d.mono)
                row[x] = (p == 0xFFFFFFFF) ? back : fore;
            else if (!s.mono && d.mono)
                row[x] = (p == srcBack) ? 0xFFFFFFFF : 0xFF000000;
            else
                row[x] = p;
        }
    }
    Touched(dest, r);
}

}  // namespace

namespace {

// The painter's case, a bitmap copied into a window: clipped, recorded, and
// the window told, with the window looked up once.
bool recordCopyIntoWindow(HDC dest, int dx0, int dy0, int width, int height, HDC src, int sx0, int sy0) {
    PlatformWindow* w = LiveWindow(dest->window);
    HBITMAP bitmap = src->bitmap;
    // False means that nothing was done and BitBlt must go on with its other paths. True is also
    // returned when clipping leaves nothing to copy.
    if (!w || w->surface.rows.empty() || bitmap->rowPtrs.empty()) return false;
    RECT r = intersect(RECT{dx0, dy0, dx0 + width, dy0 + height}, windowClip(dest, w));
    // The clipped destination is moved into source coordinates and cut to the bitmap; op.x and
    // op.y are then moved back. With dx0 = -5 and sx0 = 0, a window edge at 0 gives source column
    // 5, and op.x = 5 - 5 = 0.
    RECT fromSrc = intersect(RECT{r.left - dx0 + sx0, r.top - dy0 + sy0, r.right - dx0 + sx0, r.bottom - dy0 + sy0},
                             RECT{0, 0, bitmap->image.width(), bitmap->image.height()});
    if (fromSrc.right <= fromSrc.left) return true;
    LazyOp op;
    op.kind = bitmap->mono ? LazyOp::MonoToColour : LazyOp::Copy;
    op.x = fromSrc.left + dx0 - sx0;
    op.y = fromSrc.top + dy0 - sy0;
    op.w = fromSrc.right - fromSrc.left;
    op.h = fromSrc.bottom - fromSrc.top;
    // Only pointers are recorded, not pixels. The bitmap must therefore stay alive and unchanged
    // until the copy runs, which is why PrepareEagerWrite and DeleteObject flush first.
    op.srcRows = bitmap->rowPtrs.data();
    op.srcRefs = &bitmap->pendingCopies;
    op.sx = fromSrc.left;
    op.sy = fromSrc.top;
    if (op.kind == LazyOp::MonoToColour) {
        // The colours are fixed now, so a later SetTextColor or SetBkColor does not alter a copy
        // that is still waiting.
        op.a = PixelFor(dest->textColor, false);
        op.b = PixelFor(dest->bkColor, false);
    }
    w->surface.record(op);
    const RECT changed{op.x, op.y, op.x + op.w, op.y + op.h};
    PresentWindow(w, &changed);
    return true;
}

}  // namespace

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int sx, int sy, DWORD rop) {
    if (!dest || width <= 0 || height <= 0) return FALSE;
    int dx0 = x + dest->viewport.x, dy0 = y + dest->viewport.y;
    int sx0 = src ? sx + src->viewport.x : 0, sy0 = src ? sy + src->viewport.y : 0;
    // Tries the recorded path first, which needs a bitmap as source and a window as destination.
    // Other SRCCOPY calls with two usable targets go through the row loops, and the rest through
    // copyPixels.
    if (rop == SRCCOPY && src && dest->window && !src->window && src->bitmap &&
        recordCopyIntoWindow(dest, dx0, dy0, width, height, src, sx0, sy0))
        return TRUE;
    Target d = TargetOf(dest);
    Target s = src ? TargetOf(src) : Target{};
    RECT destRect{dx0, dy0, dx0 + width, dy0 + height};
    if (rop == SRCCOPY && d && s) {
        // Whole rows of 32-bit pixels: a plain copy, or a monochrome source
        // coloured with the destination's text and background colours.
        RECT r = intersect(destRect, DeviceClip(dest));
        RECT fromSrc = intersect(RECT{r.left - dx0 + sx0, r.top - dy0 + sy0, r.right - dx0 + sx0, r.bottom - dy0 + sy0},
                                 RECT{0, 0, s.width, s.height});
        if (fromSrc.right <= fromSrc.left) return TRUE;
        int left = fromSrc.left + dx0 - sx0, top = fromSrc.top + dy0 - sy0;
        int w = fromSrc.right - fromSrc.left, h = fromSrc.bottom - fromSrc.top;
        // Both sides are brought up to date before the row loops touch memory directly: the source
        // so that its rows are current, the destination so that older work does not land later.
        PrepareRead(src);
        PrepareEagerWrite(dest, RECT{left, top, left + w, top + h});
        if (d.mono == s.mono) {
            bool sameRows = d.rows == s.rows;
            for (int i = 0; i < h; ++i) {
                // When the copy moves down within the same rows, the last row goes first, or
                // source rows would be overwritten before they are read. Moving 4 rows from 1 to 3
                // writes rows 6, 5, 4, 3 from 4, 3, 2, 1. Sideways overlap within a row is handled
                // by memmove.
                int row = sameRows && top > fromSrc.top ? (h - 1 - i) : i;
                std::memmove(d.rows[top + row] + left, s.rows[fromSrc.top + row] + fromSrc.left,
                             static_cast<size_t>(w) * 4);
            }
        } else if (s.mono) {
            const std::uint32_t fore = PixelFor(dest->textColor, false), back = PixelFor(dest->bkColor, false);
            // Chooses a colour without a branch: for a white pixel the mask is all ones and fore ^
            // diff gives back; for a black one it is zero and fore remains.
            const std::uint32_t diff = fore ^ back;
            for (int i = 0; i < h; ++i) {
                const std::uint32_t* sp = s.rows[fromSrc.top + i] + fromSrc.left;
                std::uint32_t* dp = d.rows[top + i] + left;
                // White source pixels (low bit 1) take the background colour.
                for (int k = 0; k < w; ++k) dp[k] = fore ^ (diff & (0u - (sp[k] & 1u)));
            }
        } else {
            // Pixels in the source context's background colour become white, and all others black.
            const std::uint32_t srcBack = PixelFor(src->bkColor, false) | 0xFF000000;
            for (int i = 0; i < h; ++i) {
                const std::uint32_t* sp = s.rows[fromSrc.top + i] + fromSrc.left;
                std::uint32_t* dp = d.rows[top + i] + left;
                for (int k = 0; k < w; ++k) dp[k] = ((sp[k] | 0xFF000000) == srcBack) ? 0xFFFFFFFF : 0xFF000000;
            }
        }
        Touched(dest, RECT{left, top, left + w, top + h});
        return TRUE;
    }
    copyPixels(dest, destRect, src, rop, [&](int px, int py, int* ox, int* oy) {
        *ox = px - dx0 + sx0;
        *oy = py - dy0 + sy0;
    });
    return TRUE;
}

BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int sx, int sy, int sw, int sh, DWORD rop) {
    if (!dest || width == 0 || height == 0 || sw == 0 || sh == 0) return FALSE;
    int dx0 = x + dest->viewport.x, dy0 = y + dest->viewport.y;
    int sx0 = src ? sx + src->viewport.x : 0, sy0 = src ? sy + src->viewport.y : 0;
    RECT destRect{std::min(dx0, dx0 + width), std::min(dy0, dy0 + height), std::max(dx0, dx0 + width),
                  std::max(dy0, dy0 + height)};
    // Each destination pixel takes the source pixel its centre falls on.
    copyPixels(dest, destRect, src, rop, [&](int px, int py, int* ox, int* oy) {
        // Doubling both sides keeps the half-pixel centre in integers. Stretching 2 pixels to 4
        // takes sources 0, 0, 1, 1; shrinking 4 to 2 takes 1 and 3.
        long long fx = (2LL * (px - dx0) + 1) * sw / (2LL * width);
        long long fy = (2LL * (py - dy0) + 1) * sh / (2LL * height);
        if (2LL * (px - dx0) + 1 < 0) fx -= 1;
        if (2LL * (py - dy0) + 1 < 0) fy -= 1;
        *ox = sx0 + static_cast<int>(fx);
        *oy = sy0 + static_cast<int>(fy);
    });
    return TRUE;
}
