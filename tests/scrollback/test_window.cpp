// The scroll-back window: the snapshot with its numbers, scrolling by keys
// and bars, marks and copying to the clipboard, placing itself.
#include <gtest/gtest.h>
#include <QImage>
#include <cstdio>
#include <cstring>
#include <string>
#include "config/settings.h"
#include "input/keyboard.h"
#include "platform/clipboard.h"
#include "platform/gdi.h"
#include "platform/keyboard.h"
#include "platform/message_queue.h"
#include "platform/window.h"
#include "scrollback/store.h"
#include "scrollback/window.h"
#include "terminal/screen_model.h"

namespace {
// Used both to create the window and to measure its frame; the two must agree or the computed
// number of rows would be off.
constexpr DWORD SSB_STYLE = WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_HSCROLL | WS_VISIBLE;

struct ScrollBackWindowTest : ::testing::Test {
    HWND w = nullptr;
    // The class is registered once for the whole suite, before any test creates a window of it,
    // and uses the program's own window procedure.
    static void SetUpTestSuite() {
        WNDCLASS wc;
        wc.lpfnWndProc = BUFFERPROC;
        wc.lpszClassName = "SSB";
        RegisterClass(&wc);
    }
    void SetUp() override {
        reset_colors();
        create_scroll_store();
        // The font is a global that outlives a test, so the one left by the previous test is
        // released before it is replaced.
        if (hFont_Scroll) DeleteObject(hFont_Scroll);
        LOGFONT f;
        // A negative height asks for the character height rather than the cell height, so the row
        // height must be read from Scroll_Size_Font_Y and not assumed to be 13.
        f.lfHeight = -13;
        f.lfPitchAndFamily = FIXED_PITCH;
        std::strcpy(f.lfFaceName, "Courier New");
        hFont_Scroll = CreateFontIndirect(&f);
        Buffer_Origin = {10, 20};
    }
    void TearDown() override {
        // The Escape test has already destroyed its window, so the handle is checked first.
        // Pending messages are then handled while the store still exists.
        if (w && IsWindow(w)) DestroyWindow(w);
        PumpPendingMessages();
        free_scroll_store();
    }
    // The pattern takes one number, counted from 1. The default patterns end in blanks, which lets
    // the copy test see that they are trimmed.
    void add_lines(int n, const char* pattern = "line %d   ") {
        for (int i = 1; i <= n; ++i) {
            char text[100];
            std::snprintf(text, sizeof text, pattern, i);
            for (const char* p = text; *p; ++p) Update_Buffer(static_cast<unsigned char>(*p));
            Update_Buffer('\n');
        }
    }
    // Opens the window sized so that `visible` whole rows fit (plus a part row).
    void open(int visible) {
        // This first window serves only to get the font sizes; it is destroyed once the row height
        // has been read, and the real one is created with a size computed from them.
        w = CreateWindow("SSB", "Scroll Back Buffer", SSB_STYLE, CW_USEDEFAULT, 0, CW_USEDEFAULT, 0, nullptr, nullptr,
                         0, nullptr);
        ASSERT_NE(w, nullptr);
        int dx = 0, dy = 0;
        FrameExtra(SSB_STYLE, false, &dx, &dy);
        int height = Scroll_Size_Font_Y;
        DestroyWindow(w);
        // The half row on top keeps the count of whole rows clear of rounding: with rows 16 high,
        // 20 rows give 328 pixels, and 328 / 16 is still 20.
        Buffer_Size = {90 * Scroll_Size_Font_X + dx, visible * height + height / 2 + dy};
        w = CreateWindow("SSB", "Scroll Back Buffer", SSB_STYLE, CW_USEDEFAULT, 0, CW_USEDEFAULT, 0, nullptr, nullptr,
                         0, nullptr);
        ASSERT_NE(w, nullptr);
        Buffer_Open = 1;
        ASSERT_EQ(scroll_lines_displayed, visible);
        paint();
    }
    void paint() {
        // UpdateWindow paints before it returns, so pixels can be compared right after this call.
        InvalidateRect(w, nullptr, FALSE);
        UpdateWindow(w);
    }
    void key(int vk) { SendMessage(w, WM_KEYDOWN, static_cast<WPARAM>(vk), 0); }
    void click(bool right, int row) {
        // The point lies one pixel below the row's upper edge, so dividing by the row height gives
        // back exactly this row.
        SendMessage(w, right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, 0,
                    MAKELPARAM(5, static_cast<WORD>(row * Scroll_Size_Font_Y + 1)));
    }
    // The pixels of a text as the window draws it at (x, y), compared with the window.
    bool shows(int x, int y, const char* text, int fore, int back) {
        const QImage* img = WindowImage(w);
        HDC dc = CreateCompatibleDC(nullptr);
        SelectObject(dc, hFont_Scroll);
        TEXTMETRIC tm;
        GetTextMetrics(dc, &tm);
        int width = static_cast<int>(std::strlen(text)) * tm.tmAveCharWidth;
        // A number is covered where the text column begins.
        if (x == 0 && width > 4 * Scroll_Size_Font_X + Scroll_Size_Font_X / 2)
            width = 4 * Scroll_Size_Font_X + Scroll_Size_Font_X / 2;
        HBITMAP bmp = CreateBitmap(width, Scroll_Size_Font_Y, 1, 32, nullptr);
        SelectObject(dc, bmp);
        SetTextColor(dc, Color_Ref[fore]);
        SetBkColor(dc, Color_Ref[back]);
        RECT all{0, 0, width, Scroll_Size_Font_Y};
        HBRUSH b = CreateSolidBrush(Color_Ref[back]);
        FillRect(dc, &all, b);
        DeleteObject(b);
        TextOut(dc, 0, 0, text, static_cast<int>(std::strlen(text)));
        bool same = true;
        for (int j = 0; j < Scroll_Size_Font_Y && same; ++j)
            for (int i = 0; i < width && same; ++i) {
                COLORREF want = GetPixel(dc, i, j);
                QRgb got = img->pixel(x + i, y + j);
                // QRgb and COLORREF store red and blue in opposite order, so the window's pixel is
                // rebuilt with RGB before comparing.
                same = RGB(qRed(got), qGreen(got), qBlue(got)) == want;
            }
        // The context goes first, because a bitmap still selected into a context cannot be
        // deleted.
        DeleteDC(dc);
        DeleteObject(bmp);
        return same;
    }
    // Numbers are right-aligned in four characters and drawn in colour 15; the background tells
    // the mark state, with 4 for an unmarked row.
    bool number_shown(int k, int number, int back = 4) {
        char text[8];
        std::snprintf(text, sizeof text, "%4d", number);
        return shows(0, k * Scroll_Size_Font_Y, text, 15, back);
    }
    std::string clipboard() {
        std::string out;
        if (!OpenClipboard(nullptr)) return "<closed>";
        HGLOBAL mem = GetClipboardData(CF_TEXT);
        // The text is copied while the memory is locked; the pointer is not to be used after the
        // unlock. An empty result means there was no text, "<closed>" that the clipboard could not
        // be opened.
        if (mem) out = static_cast<const char*>(GlobalLock(mem));
        if (mem) GlobalUnlock(mem);
        CloseClipboard();
        return out;
    }
};
}  // namespace

TEST_F(ScrollBackWindowTest, ThirtyLinesTwentyVisibleOpenAtTheNewestNumbered20To1) {
    add_lines(30);
    open(20);
    EXPECT_EQ(scroll_output_rows, 30);
    EXPECT_EQ(GetScrollPos(w, SB_VERT), 10);
    int lo = -1, hi = -1;
    GetScrollRange(w, SB_VERT, &lo, &hi);
    EXPECT_EQ(hi, 30);
    EXPECT_TRUE(number_shown(0, 20));
    EXPECT_TRUE(number_shown(19, 1));
    int text_x = 4 * Scroll_Size_Font_X + Scroll_Size_Font_X / 2;
    EXPECT_TRUE(shows(text_x, 0, "line 11", 15, 0));
    key(VK_END);
    EXPECT_EQ(GetScrollPos(w, SB_VERT), 10);
    key(VK_HOME);
    EXPECT_EQ(GetScrollPos(w, SB_VERT), 0);
    EXPECT_TRUE(number_shown(0, 30));
    key(VK_DOWN);
    // From position 1 a page of 20 would lead to 21, which is held at the limit of 10; the page up
    // that follows is held at 0 in the same way.
    key(VK_NEXT);
    EXPECT_EQ(GetScrollPos(w, SB_VERT), 10);
    key(VK_PRIOR);
    EXPECT_EQ(GetScrollPos(w, SB_VERT), 0);
    key(VK_UP);
    EXPECT_EQ(GetScrollPos(w, SB_VERT), 0);
    // Scrolled content is the same as a full repaint.
    key(VK_DOWN);
    // Two steps down give position 2, so the numbers run from 30 - 2 = 28 to 28 - 19 = 9.
    key(VK_DOWN);
    EXPECT_TRUE(number_shown(0, 28));
    EXPECT_TRUE(number_shown(19, 9));
}

TEST_F(ScrollBackWindowTest, MarksAndInsertCopyTheRowsWithoutTrailingBlanks) {
    add_lines(10, "row %d   ");
    open(20);
    EXPECT_EQ(GetScrollPos(w, SB_VERT), 0);
    Update_Buffer('x');  // arrives while open: not in the snapshot
    key(VK_INSERT);
    // With no marks set, only this much is asked: the clipboard can still be opened after the key,
    // so the helper does not return "<closed>".
    EXPECT_NE(clipboard().find("<"), 0u);
    // Rows count from 0, so row 5 holds "row 6" and row 2 holds "row 3". The top mark is
    // deliberately set below the bottom one: the range between them is copied in screen order
    // either way.
    click(false, 5);
    click(true, 2);
    EXPECT_EQ(Scroll_Mark_Top, 5);
    EXPECT_EQ(Scroll_Mark_Bottom, 2);
    EXPECT_TRUE(number_shown(5, 5, 5));   // top mark alone: magenta
    EXPECT_TRUE(number_shown(2, 8, 6));   // bottom mark alone: cyan
    EXPECT_TRUE(number_shown(3, 7, 3));   // between: yellow
    EXPECT_TRUE(number_shown(6, 4, 4));
    int text_x = 4 * Scroll_Size_Font_X + Scroll_Size_Font_X / 2;
    EXPECT_TRUE(shows(text_x, 3 * Scroll_Size_Font_Y, "row 4", 0, 7));
    key(VK_INSERT);
    EXPECT_EQ(clipboard(), "row 3\r\nrow 4\r\nrow 5\r\nrow 6\r\n");
    EXPECT_EQ(Scroll_Mark_Top, 5);
    // The snapshot has ten rows, so a click on row 15 is held at 9. It would be 10 if the 'x' had
    // been taken in.
    click(false, 15);  // below the last line: the last line
    EXPECT_EQ(Scroll_Mark_Top, 9);
    click(true, 9);
    EXPECT_TRUE(number_shown(9, 1, 3));  // both marks on one row
    key(VK_INSERT);
    EXPECT_EQ(clipboard(), "row 10\r\n");
}

// A full ring keeps one slot out of view, so 799 of its 800 lines can be read. After 900 lines the
// oldest one shown is 900 - 799 + 1 = 102.
TEST_F(ScrollBackWindowTest, AFullStoreShows799RowsNumbered799To1) {
    add_lines(900);
    open(20);
    EXPECT_EQ(scroll_output_rows, 799);
    int lo = -1, hi = -1;
    GetScrollRange(w, SB_VERT, &lo, &hi);
    EXPECT_EQ(hi, 799);
    EXPECT_TRUE(number_shown(19, 1));
    int text_x = 4 * Scroll_Size_Font_X + Scroll_Size_Font_X / 2;
    EXPECT_TRUE(shows(text_x, 19 * Scroll_Size_Font_Y, "line 900", 15, 0));
    key(VK_HOME);
    EXPECT_TRUE(number_shown(0, 799));
    EXPECT_TRUE(shows(text_x, 0, "line 102", 15, 0));
}

TEST_F(ScrollBackWindowTest, HorizontalBarStopsAtEightyLessTheRowsShownKeysAtEighty) {
    add_lines(60);
    open(40);
    // The bar's limit here is 80 - 40 = 40, so the thumb request for 70 below is also held at 40.
    SendMessage(w, WM_HSCROLL, SB_BOTTOM, 0);
    EXPECT_EQ(GetScrollPos(w, SB_HORZ), 40);
    SendMessage(w, WM_HSCROLL, SB_THUMBPOSITION, 70);
    EXPECT_EQ(GetScrollPos(w, SB_HORZ), 40);
    // Each key press moves 10 columns: four presses lead from 40 to 80 and the other five change
    // nothing.
    for (int i = 0; i < 9; ++i) key(VK_RIGHT);
    EXPECT_EQ(GetScrollPos(w, SB_HORZ), 80);
    key(VK_LEFT);
    EXPECT_EQ(GetScrollPos(w, SB_HORZ), 70);
    SendMessage(w, WM_HSCROLL, SB_TOP, 0);
    EXPECT_EQ(GetScrollPos(w, SB_HORZ), 0);
    key(VK_LEFT);
    EXPECT_EQ(GetScrollPos(w, SB_HORZ), 0);
}

TEST_F(ScrollBackWindowTest, ScrollBarRequests) {
    add_lines(100);
    open(20);
    struct Case {
        int code, thumb, expected;
    } cases[] = {{SB_TOP, 0, 0},       {SB_LINEDOWN, 0, 1}, {SB_PAGEDOWN, 0, 21}, {SB_LINEUP, 0, 20},
                 {SB_THUMBTRACK, 50, 50}, {SB_BOTTOM, 0, 80}, {SB_LINEDOWN, 0, 80}, {SB_PAGEUP, 0, 60},
                 {SB_THUMBPOSITION, 200, 80}, {SB_ENDSCROLL, 0, 80}};
    // The cases form one sequence, each starting where the previous one ended, so their order
    // matters. With 100 lines and 20 visible the limit is 80, which holds the line down after
    // SB_BOTTOM and the thumb at 200.
    for (const auto& c : cases) {
        // The request code travels in wParam and the thumb position in lParam.
        SendMessage(w, WM_VSCROLL, static_cast<WPARAM>(c.code), c.thumb);
        EXPECT_EQ(GetScrollPos(w, SB_VERT), c.expected) << c.code;
    }
}

TEST_F(ScrollBackWindowTest, PlacesItselfRecordsItsRectangleAndEscapeCloses) {
    add_lines(5);
    open(10);
    RECT r;
    GetWindowRect(w, &r);
    // The position comes from Buffer_Origin, set to 10, 20 in SetUp, although the window is
    // created with CW_USEDEFAULT.
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 20);
    MoveWindow(w, 50, 60, 500, 400, TRUE);
    EXPECT_EQ(Buffer_Origin.x, 50);
    EXPECT_EQ(Buffer_Size.y, 400);
    SendMessage(w, WM_SIZE, SIZE_MINIMIZED, 0);
    EXPECT_EQ(Minimized_Buffer, 1);
    SendMessage(w, WM_SIZE, SIZE_RESTORED, 0);
    EXPECT_EQ(Minimized_Buffer, 0);
    key(VK_ESCAPE);
    EXPECT_FALSE(IsWindow(w));
    EXPECT_EQ(Buffer_Open, 0);
    // The recorded position outlives the window.
    EXPECT_EQ(Buffer_Origin.y, 60);
}
