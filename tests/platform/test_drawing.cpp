// Pixels: text on the character grid in its colours, fills, the
// monochrome-to-colour copy, stretching, scrolling window pixels with the
// uncovered strip, and the viewport origin.
#include <gtest/gtest.h>

#include <QImage>
#include <cstring>
#include <vector>

#include "platform/gdi.h"
#include "platform/message_queue.h"
#include "platform/window.h"

namespace {

// Hands each message on to the default handler, so what the tests see on a Canvas comes from the
// platform layer and their own drawing calls.
LRESULT PLAINPROC(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); }

// Owns one visible test window for the length of a test. Drawing goes through a DC the test takes
// from w, and at() reads the result back from the window's image, so each check covers the whole
// path from GDI call to stored pixel.
struct Canvas {
    HWND w = nullptr;
    Canvas(int cw = 200, int ch = 100) {
        // The class is registered once per process and shared by later Canvas objects; if
        // registration fails, reg stays false and the next Canvas tries again.
        static bool reg = false;
        if (!reg) {
            WNDCLASS wc;
            wc.lpfnWndProc = PLAINPROC;
            wc.lpszClassName = "Canvas";
            // The black background matters: the tests compare untouched pixels with 0, so another
            // brush here would break them.
            wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
            reg = RegisterClass(&wc);
        }
        int dx, dy;
        // CreateWindow takes the outer size, so the frame's share is added first to leave a client
        // area of exactly cw by ch pixels.
        FrameExtra(WS_OVERLAPPEDWINDOW, false, &dx, &dy);
        w = CreateWindow("Canvas", "c", WS_OVERLAPPEDWINDOW, 0, 0, cw + dx, ch + dy, nullptr, nullptr, 0, nullptr);
        ShowWindow(w, SW_SHOW);
        // Runs the messages that creating and showing the window left waiting, so a late
        // background erase cannot wipe out what a test draws.
        PumpPendingMessages();
    }
    ~Canvas() { DestroyWindow(w); }
    // Takes client coordinates. The mask drops the alpha byte, so the result can be compared
    // directly with rgb() or with 0.
    QRgb at(int x, int y) const { return WindowImage(w)->pixel(x, y) & 0xFFFFFF; }
};

// Builds a colour in QImage's order, red in the high byte. RGB() from the GDI side puts red in the
// low byte: rgb(1, 2, 3) is 0x010203 while RGB(1, 2, 3) is 0x030201, so the two must not be mixed
// in a comparison.
constexpr QRgb rgb(int r, int g, int b) { return static_cast<QRgb>((r << 16) | (g << 8) | b); }

// The negative height asks for a character height of 16 pixels without internal leading, which the
// first test shows to give an 18-pixel cell. The caller owns the font and must delete it.
HFONT terminalFont() {
    LOGFONT lf;
    lf.lfHeight = -16;
    lf.lfPitchAndFamily = FIXED_PITCH;
    std::strcpy(lf.lfFaceName, "Courier New");
    return CreateFontIndirect(&lf);
}

TEST(Fonts, CourierNewAtTwelvePointsHasATenByEighteenCell) {
    HDC dc = CreateCompatibleDC(nullptr);
    HFONT f = terminalFont();
    SelectObject(dc, f);
    TEXTMETRIC tm;
    ASSERT_TRUE(GetTextMetrics(dc, &tm));
    EXPECT_EQ(tm.tmHeight, 18);
    EXPECT_EQ(tm.tmAveCharWidth, 10);
    EXPECT_EQ(tm.tmMaxCharWidth, 10);
    // Twelve points give 16 pixels only at 96 dots per inch: 12 * 96 / 72 = 16. The check
    // therefore also pins the reported resolution.
    EXPECT_EQ(MulDiv(12, GetDeviceCaps(dc, LOGPIXELSY), 72), 16);
    // A positive height asks for that cell height.
    LOGFONT lf;
    // Works out to 12 * 96 / 64 = 18, the cell height measured above, so both ways of asking must
    // end at the same tmHeight.
    lf.lfHeight = MulDiv(12, 96, 64);
    lf.lfPitchAndFamily = FIXED_PITCH;
    std::strcpy(lf.lfFaceName, "Courier New");
    HFONT cell = CreateFontIndirect(&lf);
    SelectObject(dc, cell);
    GetTextMetrics(dc, &tm);
    EXPECT_EQ(tm.tmHeight, 18);
    // The DC goes first because a GDI object should not be deleted while it is still selected into
    // a DC.
    DeleteDC(dc);
    DeleteObject(f);
    DeleteObject(cell);
}

TEST(Drawing, TextOutStaysOnTheGridWithOpaqueBackground) {
    Canvas c;
    HDC dc = GetDC(c.w);
    HFONT f = terminalFont();
    SelectObject(dc, f);
    SetTextColor(dc, RGB(255, 0, 0));
    SetBkColor(dc, RGB(0, 0, 255));
    // The two trailing spaces have no ink, so their cells show whether the background is painted
    // for the full length of the string: x from 10 to 49 and y from 5 to 22.
    TextOut(dc, 10, 5, "AB  ", 4);
    // The background covers exactly four cells of 10 x 18.
    EXPECT_EQ(c.at(10, 5), rgb(0, 0, 255));
    EXPECT_EQ(c.at(49, 22), rgb(0, 0, 255));
    EXPECT_EQ(c.at(50, 22), 0u);
    EXPECT_EQ(c.at(10, 23), 0u);
    EXPECT_EQ(c.at(9, 5), 0u);
    // Each letter has red pixels inside its own cell only.
    auto redIn = [&](int x0, int x1) {
        // Counts clearly red pixels in columns x0 up to but not including x1, over the 18 rows of
        // the cell. The thresholds leave room for smoothed glyph edges, which blend red with the
        // blue background.
        int n = 0;
        for (int y = 5; y < 23; ++y)
            for (int x = x0; x < x1; ++x) n += qRed(c.at(x, y)) > 128 && qBlue(c.at(x, y)) < 128;
        return n;
    };
    EXPECT_GT(redIn(10, 20), 10);
    EXPECT_GT(redIn(20, 30), 10);
    // Columns 30 to 49 hold the two spaces, so red here would mean that the B had spilled out of
    // its cell.
    EXPECT_EQ(redIn(30, 50), 0);
    ReleaseDC(c.w, dc);
    DeleteObject(f);
}

TEST(Drawing, FillRectHonoursViewportOriginAndLeavesTheEdgeOut) {
    Canvas c;
    HDC dc = GetDC(c.w);
    // Logical x = 0 now lands on device x = 1, so the rectangle from 0 to 10 fills device columns
    // 1 to 10. The checks use at(), which ignores the origin and reads device pixels.
    SetViewportOrgEx(dc, 1, 0, nullptr);
    HBRUSH b = CreateSolidBrush(RGB(10, 20, 30));
    RECT r{0, 0, 10, 5};
    FillRect(dc, &r, b);
    EXPECT_EQ(c.at(0, 0), 0u);
    EXPECT_EQ(c.at(1, 0), rgb(10, 20, 30));
    EXPECT_EQ(c.at(10, 4), rgb(10, 20, 30));
    EXPECT_EQ(c.at(11, 4), 0u);
    // Row 5 equals the rectangle's bottom, which is left out just like its right edge.
    EXPECT_EQ(c.at(10, 5), 0u);
    ReleaseDC(c.w, dc);
    DeleteObject(b);
}

TEST(Drawing, LinesLeaveOutTheirEndPointAndPensHaveWidth) {
    Canvas c;
    HDC dc = GetDC(c.w);
    HPEN p = CreatePen(PS_SOLID, 2, RGB(255, 255, 255));
    SelectObject(dc, p);
    MoveToEx(dc, 2, 14, nullptr);
    // Covers x from 2 to 5; the end point 6 stays black.
    LineTo(dc, 6, 14);
    EXPECT_EQ(c.at(2, 14), 0xFFFFFFu);
    EXPECT_EQ(c.at(5, 14), 0xFFFFFFu);
    EXPECT_EQ(c.at(6, 14), 0u);
    EXPECT_EQ(c.at(3, 13), 0xFFFFFFu);  // two pixels thick: rows 13 and 14
    EXPECT_EQ(c.at(3, 15), 0u);
    EXPECT_EQ(c.at(3, 12), 0u);
    HPEN grey = CreatePen(PS_SOLID, 1, RGB(160, 160, 160));
    // Replaces the wide pen in the DC, so one DC covers both widths. The current position is
    // separate from the pen and is set again by the next MoveToEx.
    SelectObject(dc, grey);
    MoveToEx(dc, 50, 0, nullptr);
    LineTo(dc, 50, 20);
    EXPECT_EQ(c.at(50, 0), rgb(160, 160, 160));
    EXPECT_EQ(c.at(50, 19), rgb(160, 160, 160));
    EXPECT_EQ(c.at(50, 20), 0u);
    ReleaseDC(c.w, dc);
    DeleteObject(p);
    DeleteObject(grey);
}

TEST(Drawing, MonochromeToColourCopyUsesTextAndBackgroundColours) {
    Canvas c;
    HDC mem = CreateCompatibleDC(nullptr);
    HBITMAP mono = CreateBitmap(8, 4, 1, 1, nullptr);
    SelectObject(mem, mono);
    // Only this pixel is set; the check on its neighbour two lines below depends on the fresh
    // bitmap being white.
    SetPixel(mem, 1, 1, RGB(0, 0, 0));  // one black pixel on white
    EXPECT_EQ(GetPixel(mem, 1, 1), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(mem, 2, 1), RGB(255, 255, 255));
    HDC dc = GetDC(c.w);
    SetTextColor(dc, RGB(255, 0, 0));
    SetBkColor(dc, RGB(0, 255, 0));
    // Black source pixels take the destination's text colour and white ones its background colour.
    // Source (1, 1) lands on (21, 31) and turns red, while (2, 1) lands on (22, 31) and turns
    // green.
    BitBlt(dc, 20, 30, 8, 4, mem, 0, 0, SRCCOPY);
    EXPECT_EQ(c.at(21, 31), rgb(255, 0, 0));
    EXPECT_EQ(c.at(22, 31), rgb(0, 255, 0));
    // The copy is 8 wide and covers x from 20 to 27, so 28 must stay black.
    EXPECT_EQ(c.at(28, 31), 0u);
    // Colour to monochrome: the source's background colour becomes white.
    HDC mem2 = CreateCompatibleDC(nullptr);
    HBITMAP mono2 = CreateBitmap(8, 4, 1, 1, nullptr);
    SelectObject(mem2, mono2);
    SetBkColor(dc, RGB(0, 255, 0));
    // The window is now the source, so the background colour that counts is the one set on dc, not
    // on mem2. Green matches it and becomes white; the red pixel does not match and becomes black,
    // which brings back the original pattern.
    BitBlt(mem2, 0, 0, 8, 4, dc, 20, 30, SRCCOPY);
    EXPECT_EQ(GetPixel(mem2, 1, 1), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(mem2, 2, 1), RGB(255, 255, 255));
    ReleaseDC(c.w, dc);
    DeleteDC(mem);
    DeleteDC(mem2);
    DeleteObject(mono);
    DeleteObject(mono2);
}

TEST(Drawing, ColourBitmapsCopyAndStretch) {
    Canvas c;
    HDC dc = GetDC(c.w);
    HDC mem = CreateCompatibleDC(dc);
    HBITMAP bmp = CreateCompatibleBitmap(dc, 2, 2);
    SelectObject(mem, bmp);
    SetPixel(mem, 0, 0, RGB(255, 0, 0));
    SetPixel(mem, 1, 0, RGB(0, 255, 0));
    SetPixel(mem, 0, 1, RGB(0, 0, 255));
    SetPixel(mem, 1, 1, RGB(255, 255, 255));
    // Each source pixel grows into a block 10 wide and 5 high. The checks sit on both sides of the
    // block borders, at x = 109 and 110 and at y = 14 and 15, and expect pure colours, so a
    // smoothing stretch would fail.
    StretchBlt(dc, 100, 10, 20, 10, mem, 0, 0, 2, 2, SRCCOPY);
    EXPECT_EQ(c.at(100, 10), rgb(255, 0, 0));
    EXPECT_EQ(c.at(109, 14), rgb(255, 0, 0));
    EXPECT_EQ(c.at(110, 14), rgb(0, 255, 0));
    EXPECT_EQ(c.at(100, 15), rgb(0, 0, 255));
    EXPECT_EQ(c.at(119, 19), rgb(255, 255, 255));
    EXPECT_EQ(c.at(120, 19), 0u);
    BitBlt(dc, 0, 0, 2, 2, mem, 0, 0, SRCCOPY);
    EXPECT_EQ(c.at(1, 0), rgb(0, 255, 0));
    ReleaseDC(c.w, dc);
    DeleteDC(mem);
    DeleteObject(bmp);
}

TEST(Drawing, ClipRegionsLimitDrawing) {
    Canvas c;
    HDC dc = GetDC(c.w);
    HRGN rgn = CreateRectRgn(10, 10, 20, 20);
    // The region's right and bottom edges are left out, so drawing can reach pixels 10 to 19 both
    // ways. A single rectangle is reported as SIMPLEREGION.
    EXPECT_EQ(SelectClipRgn(dc, rgn), SIMPLEREGION);
    HBRUSH b = CreateSolidBrush(RGB(1, 2, 3));
    RECT r{0, 0, 100, 100};
    FillRect(dc, &r, b);
    EXPECT_EQ(c.at(9, 10), 0u);
    EXPECT_EQ(c.at(10, 10), rgb(1, 2, 3));
    EXPECT_EQ(c.at(19, 19), rgb(1, 2, 3));
    EXPECT_EQ(c.at(20, 19), 0u);
    // A null region lifts the clip, so the same fill now reaches (50, 50).
    SelectClipRgn(dc, nullptr);
    FillRect(dc, &r, b);
    EXPECT_EQ(c.at(50, 50), rgb(1, 2, 3));
    ReleaseDC(c.w, dc);
    DeleteObject(rgn);
    DeleteObject(b);
}

TEST(Scrolling, ScrollWindowExMovesPixelsInsideTheClipAndInvalidatesTheStrip) {
    Canvas c(100, 100);
    HDC dc = GetDC(c.w);
    for (int row = 0; row < 10; ++row) {
        // Each band of ten rows gets its own red value, row * 20, so a pixel's colour tells which
        // band it came from.
        HBRUSH b = CreateSolidBrush(RGB(row * 20, 0, 0));
        RECT r{0, row * 10, 100, row * 10 + 10};
        FillRect(dc, &r, b);
        DeleteObject(b);
    }
    ReleaseDC(c.w, dc);
    // Clears any pending update area, so that GetUpdateRect at the end reports just what the
    // scroll uncovered.
    ValidateRect(c.w, nullptr);
    RECT area{1, 20, 81, 80};  // rows 2..7 of 10 pixels
    // The area is both the scrolled rectangle and the clip. Row y receives row y + 20, which fills
    // rows 20 to 59 and leaves 60 to 79 as the uncovered strip. Pixels that would land above row
    // 20 are dropped by the clip.
    ScrollWindowEx(c.w, 0, -20, &area, &area, nullptr, nullptr, SW_INVALIDATE);
    EXPECT_EQ(c.at(5, 20), rgb(80, 0, 0));   // row 4 moved up to row 2
    EXPECT_EQ(c.at(5, 59), rgb(140, 0, 0));  // row 7 to row 5
    EXPECT_EQ(c.at(0, 20), rgb(40, 0, 0));   // outside the rectangle: unchanged
    EXPECT_EQ(c.at(81, 20), rgb(40, 0, 0));
    EXPECT_EQ(c.at(5, 80), rgb(160, 0, 0));  // below it: unchanged
    EXPECT_EQ(c.at(5, 10), rgb(20, 0, 0));   // above it: nothing was moved in
    RECT u;
    ASSERT_TRUE(GetUpdateRect(c.w, &u, FALSE));
    EXPECT_EQ(u.left, 1);
    EXPECT_EQ(u.top, 60);
    EXPECT_EQ(u.right, 81);
    EXPECT_EQ(u.bottom, 80);
}

// Repeats each scroll on a plain array and compares the window with it pixel by pixel. This
// catches rows copied in the wrong order over each other, which a few sampled points could miss.
TEST(Scrolling, EveryShapeOfRectangleMovesExactlyItsPixels) {
    struct Case {
        RECT area;
        int first, second;  // two scrolls of the same rectangle in a row
    };
    const Case cases[] = {
        {{1, 10, 99, 90}, -20, -7},  // one-pixel sides, as the terminal scrolls
        {{0, 10, 100, 90}, -30, 12},  // the full width, up then down
        {{1, 10, 81, 90}, 20, -5},    // wider sides
        {{10, 10, 50, 90}, -10, -10}, // narrow: copied row by row
        {{1, 0, 99, 100}, -100, 3},   // everything scrolled out
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(testing::Message() << t.area.left << "," << t.area.top << "," << t.area.right << ","
                                        << t.area.bottom << " by " << t.first << " then " << t.second);
        Canvas c(100, 100);
        HDC dc = GetDC(c.w);
        // Holds the expected colour of each pixel, or -1 where a scroll uncovered it and its
        // content is not checked. The element type must be signed for that mark.
        std::vector<long> model(100 * 100);
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x) {
                // With x as red and y as green, both below 100, no two pixels share a colour, so a
                // shift by even one pixel shows up.
                SetPixel(dc, x, y, RGB(x, y, (x * 7 + y) & 255));
                model[y * 100 + x] = static_cast<long>(rgb(x, y, (x * 7 + y) & 255));
            }
        ReleaseDC(c.w, dc);
        // The second scroll runs with no repaint between, so the uncovered strip of the first
        // moves along, and its -1 marks move with it in the model.
        for (int dy : {t.first, t.second}) {
            RECT area = t.area;
            ScrollWindowEx(c.w, 0, dy, &area, &area, nullptr, nullptr, SW_INVALIDATE);
            std::vector<long> next = model;
            for (int y = area.top; y < area.bottom; ++y)
                for (int x = area.left; x < area.right; ++x) {
                    // With an area from 10 to 90 and dy = -20, row 10 comes from row 30, while row
                    // 70 would come from row 90, which is outside, and is marked -1.
                    int from = y - dy;
                    next[y * 100 + x] = from >= area.top && from < area.bottom ? model[from * 100 + x] : -1;
                }
            model = next;
        }
        // Differences are counted rather than checked one by one, so a broken scroll gives one
        // failure per case instead of thousands.
        int wrong = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x)
                if (model[y * 100 + x] >= 0 && static_cast<long>(c.at(x, y)) != model[y * 100 + x]) ++wrong;
        EXPECT_EQ(wrong, 0);
    }
}

TEST(Painting, BeginPaintGivesTheUpdateRectangleAndClipsToIt) {
    Canvas c(100, 100);
    ValidateRect(c.w, nullptr);
    // The rectangles do not touch, so their bounding box, (10, 5) to (40, 20), holds pixels that
    // belong to neither.
    RECT a{10, 10, 20, 20}, b{30, 5, 40, 15};
    InvalidateRect(c.w, &a, FALSE);
    InvalidateRect(c.w, &b, FALSE);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(c.w, &ps);
    EXPECT_EQ(ps.rcPaint.left, 10);
    EXPECT_EQ(ps.rcPaint.top, 5);
    EXPECT_EQ(ps.rcPaint.right, 40);
    EXPECT_EQ(ps.rcPaint.bottom, 20);
    HBRUSH br = CreateSolidBrush(RGB(9, 9, 9));
    RECT all{0, 0, 100, 100};
    FillRect(dc, &all, br);
    EndPaint(c.w, &ps);
    // This corner is in neither a nor b, and so is (39, 19). Both are filled because the clip is
    // the bounding box, not the two separate rectangles.
    EXPECT_EQ(c.at(10, 5), rgb(9, 9, 9));
    EXPECT_EQ(c.at(39, 19), rgb(9, 9, 9));
    EXPECT_EQ(c.at(40, 19), 0u);
    EXPECT_EQ(c.at(9, 5), 0u);
    RECT u;
    // The paint cycle has used up the update area; were it still pending, the window would keep
    // asking to be painted.
    EXPECT_FALSE(GetUpdateRect(c.w, &u, FALSE));
    DeleteObject(br);
}

}  // namespace

namespace {

// A fixed-pitch face's widest glyphs keep their strokes when the last pixel
// column of each cell is left blank.
TEST(Fonts, FixedPitchGlyphsLeaveTheLastColumnOfTheirCellFree) {
    HDC dc = CreateCompatibleDC(nullptr);
    // Room for three cells of 10 by 18. One bit per pixel means GetPixel returns pure black or
    // white, so ink can be counted without a threshold.
    HBITMAP mono = CreateBitmap(10 * 3, 18, 1, 1, nullptr);
    SelectObject(dc, mono);
    HFONT f = terminalFont();
    SelectObject(dc, f);
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkColor(dc, RGB(255, 255, 255));
    // The opaque white background also clears each cell, so the black pixels counted below come
    // from the glyphs alone.
    TextOut(dc, 0, 0, "WMm", 3);
    for (int cell = 0; cell < 3; ++cell) {
        int inkFirst = 0, inkLast = 0;
        for (int y = 0; y < 18; ++y) {
            // Adds one for a row with ink in either of the first two columns, so inkFirst counts
            // rows and is at most 18.
            inkFirst += GetPixel(dc, cell * 10, y) == RGB(0, 0, 0) || GetPixel(dc, cell * 10 + 1, y) == RGB(0, 0, 0);
            inkLast += GetPixel(dc, cell * 10 + 9, y) == RGB(0, 0, 0);
        }
        EXPECT_GE(inkFirst, 3) << "cell " << cell;  // the left stroke is there
        EXPECT_EQ(inkLast, 0) << "cell " << cell;   // and the right one is inside the cell
    }
    DeleteDC(dc);
    DeleteObject(mono);
    DeleteObject(f);
}

}  // namespace
