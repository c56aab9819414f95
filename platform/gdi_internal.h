// Inside the drawing layer: objects and contexts.
#pragma once
#include <QFont>
#include <QImage>
#include <array>
#include <memory>
#include <vector>
#include "platform/gdi.h"

struct FontGlyphs;  // rendered glyph masks of a font

struct PlatformGdiObject {
    enum Kind { Brush, Pen, Font, Bitmap, Region };
    explicit PlatformGdiObject(Kind k = Brush) : kind(k) {}
    Kind kind;
    bool stock = false;
    COLORREF color = 0;  // brushes and pens
    bool nullBrush = false;
    int penWidth = 1;
    LOGFONT logfont;  // fonts
    QFont font;
    TEXTMETRIC metrics;
    std::shared_ptr<FontGlyphs> glyphs;
    QImage image;  // bitmaps: RGB32; monochrome ones hold only black and white
    std::vector<std::uint32_t*> rowPtrs;  // the image's rows, taken once (the image is never shared)
    bool mono = false;
    int pendingCopies = 0;  // recorded window drawing that copies from it
    bool referenced(int top, int bottom) const;
    void setImage(QImage img);
    RECT rect;  // regions
};

struct PlatformDC {
    HWND window = nullptr;  // window context; nullptr for a memory context
    bool paintDC = false;
    HBITMAP bitmap = nullptr;  // memory contexts
    POINT viewport;
    HBRUSH brush = nullptr;
    HPEN pen = nullptr;
    HFONT font = nullptr;
    COLORREF textColor = RGB(0, 0, 0);
    COLORREF bkColor = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    bool hasClip = false;
    RECT clip;  // selected clip rectangle, device coordinates
    bool hasPaintClip = false;
    RECT paintClip;  // the update rectangle while painting
    POINT pos;
};

// The pixels a context draws into: rows of 32-bit pixels.
struct Target {
    std::uint32_t* const* rows = nullptr;
    int width = 0, height = 0;
    bool mono = false;
    explicit operator bool() const { return rows != nullptr; }
};
Target TargetOf(HDC hdc);
struct PixelSurface;
// The window surface a context draws into, or nullptr for a memory context.
PixelSurface* SurfaceOf(HDC hdc);
// Before drawing that is done at once into `r` (device coordinates):
// recorded drawing on a window goes first, and so does recorded drawing that
// reads from the rows of a bitmap about to change.
void PrepareEagerWrite(HDC hdc, const RECT& r);
// Before pixels of a context are read.
void PrepareRead(HDC hdc);
// Tells the window layer that pixels of a window context changed.
void Touched(HDC hdc, const RECT& deviceRect);
// The clip rectangle of a context in device coordinates (image bounds, the
// selected clip rectangle and, while painting, the update rectangle).
RECT DeviceClip(HDC hdc);
// Limits a context to a rectangle (BeginPaint's update rectangle).
void SetPaintClip(HDC hdc, const RECT& r);
// The pixel value of a colour in a target: monochrome targets keep black or white.
QRgb PixelFor(COLORREF color, bool mono);
