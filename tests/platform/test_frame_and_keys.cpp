// Frame arithmetic, window geometry messages and the key mapping from
// recorded X11 key codes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>
#include <vector>

#include "platform/keyboard.h"
#include "platform/message_queue.h"
#include "platform/window.h"

namespace {

// Filled by RECORDPROC in order of arrival and shared by the tests below. makeWindow empties it,
// so each test starts with a clean list as long as it creates its window before causing any
// messages.
std::vector<MSG> received;

// Records just the messages the tests check, so their exact counts are not upset by painting or
// activation traffic.
LRESULT RECORDPROC(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_SIZE || m == WM_KEYDOWN || m == WM_KEYUP || m == WM_SYSKEYDOWN || m == WM_SYSKEYUP ||
        m == WM_SYSCOMMAND || m == WM_LBUTTONDOWN || m == WM_RBUTTONDOWN) {
        received.push_back(MSG{h, m, w, l});
        // Stopping here keeps the default handler from carrying out the command. Maximizing for
        // real could add a WM_SIZE and break the test that expects a single message.
        if (m == WM_SYSCOMMAND) return 0;
    }
    return DefWindowProc(h, m, w, l);
}

// Creates a shown window of 300 by 200 outer pixels, frame included. The caller must destroy it.
HWND makeWindow(DWORD style) {
    static bool reg = false;
    if (!reg) {
        WNDCLASS wc;
        wc.lpfnWndProc = RECORDPROC;
        wc.lpszClassName = "Recorder";
        reg = RegisterClass(&wc);
    }
    HWND w = CreateWindow("Recorder", "r", style, 10, 10, 300, 200, nullptr, nullptr, 0, nullptr);
    ShowWindow(w, SW_SHOW);
    PumpPendingMessages();
    // Must come after the pump, so that the WM_SIZE from creating and showing the window does not
    // count as part of the test.
    received.clear();
    return w;
}

TEST(Frame, WindowRectIsClientRectPlusTheFrameExtra) {
    // One style has a sizing frame and the other only a caption, so the arithmetic is checked for
    // both kinds of border.
    for (DWORD style : {WS_OVERLAPPEDWINDOW, WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX}) {
        HWND w = makeWindow(style);
        int dx, dy;
        FrameExtra(style, false, &dx, &dy);
        EXPECT_GT(dy, dx);  // the caption
        RECT wr, cr;
        GetWindowRect(w, &wr);
        GetClientRect(w, &cr);
        EXPECT_EQ(wr.right - wr.left, 300);
        EXPECT_EQ(wr.bottom - wr.top, 200);
        EXPECT_EQ(cr.right, 300 - dx);
        EXPECT_EQ(cr.bottom, 200 - dy);
        // Resizing to a needed size gives exactly that client size, and WM_SIZE tells it.
        SetWindowPos(w, nullptr, 0, 0, 80 * 10 + dx + 2, 25 * 18 + dy + 3, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        GetClientRect(w, &cr);
        EXPECT_EQ(cr.right, 802);
        EXPECT_EQ(cr.bottom, 453);
        // No messages are pumped between the resize and this check, so WM_SIZE has to reach the
        // procedure during SetWindowPos itself. The assertion also guards the calls to back(),
        // which must not be made on an empty vector.
        ASSERT_FALSE(received.empty());
        EXPECT_EQ(received.back().message, WM_SIZE);
        EXPECT_EQ(LOWORD(received.back().lParam), 802);
        EXPECT_EQ(HIWORD(received.back().lParam), 453);
        DestroyWindow(w);
    }
    int dxThick, dyThick, dxThin, dyThin;
    FrameExtra(WS_OVERLAPPEDWINDOW, true, &dxThick, &dyThick);
    FrameExtra(WS_CAPTION, true, &dxThin, &dyThin);
    // The sizing border must be wider than the plain one; otherwise both styles would get the same
    // client width from one outer width.
    EXPECT_GT(dxThick, dxThin);
}

TEST(Frame, TitlesShowTheirBytesAsWindows1252) {
    HWND w = makeWindow(WS_OVERLAPPEDWINDOW);
    // The literal is split after \x93 because a hex escape takes in as many hex digits as follow,
    // and C, a and f are all hex digits. Joined up, it would no longer be the single byte 0x93.
    SetWindowText(w, "Zentyl:  \x80 \x93" "Caf\xe9\x94");
    bool found = false;
    // Looks through the Qt widgets, since the title on screen is Unicode: 0x80 must become U+20AC,
    // 0x93 and 0x94 the curly quotes and 0xE9 the accented e.
    for (QWidget* top : QApplication::topLevelWidgets())
        found = found || top->windowTitle() == QString::fromUtf8("Zentyl:  \u20ac \u201cCaf\u00e9\u201d");
    EXPECT_TRUE(found);
    char back[40];
    GetWindowText(w, back, sizeof back);
    EXPECT_STREQ(back, "Zentyl:  \x80 \x93" "Caf\xe9\x94");  // the program reads its own bytes back
    DestroyWindow(w);
}

TEST(Frame, GrowingAWindowInvalidatesOnlyTheNewPart) {
    HWND w = makeWindow(WS_OVERLAPPEDWINDOW);
    // Empties the update area first; otherwise a leftover from showing the window could hide which
    // part the growth added.
    ValidateRect(w, nullptr);
    RECT cr;
    GetClientRect(w, &cr);
    int dx, dy;
    FrameExtra(WS_OVERLAPPEDWINDOW, false, &dx, &dy);
    // The width stays the same and the client height grows by 30. The old client size plus the
    // frame's extra gives the outer size that MoveWindow expects.
    MoveWindow(w, 10, 10, cr.right + dx, cr.bottom + 30 + dy, FALSE);
    RECT u;
    ASSERT_TRUE(GetUpdateRect(w, &u, FALSE));
    // The strip starts where the old client area ended, so pixels already drawn above it need no
    // repaint.
    EXPECT_EQ(u.top, cr.bottom);
    EXPECT_EQ(u.bottom, cr.bottom + 30);
    DestroyWindow(w);
}

TEST(Frame, MinimizeAndTheMaximizeButtonReachTheProcedure) {
    HWND w = makeWindow(WS_OVERLAPPEDWINDOW);
    SimulateMinimize(w);
    // One message exactly, and a fatal check because received[0] is read next.
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].message, WM_SIZE);
    EXPECT_EQ(received[0].wParam, SIZE_MINIMIZED);
    received.clear();
    // The button arrives as a command the procedure can refuse or replace, not as a size change
    // that has already happened.
    SimulateMaximizeButton(w);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].message, WM_SYSCOMMAND);
    EXPECT_EQ(received[0].wParam, SC_MAXIMIZE);
    DestroyWindow(w);
}

TEST(Frame, UserResizeSendsTheNewClientSize) {
    HWND w = makeWindow(WS_OVERLAPPEDWINDOW);
    // The 500 by 400 given here is the client size, as the checks on lParam below show; no frame
    // extra is added.
    SimulateUserResize(w, 500, 400);
    PumpPendingMessages();
    ASSERT_FALSE(received.empty());
    // Checks the last message, since the final size is what counts if a resize is reported in more
    // than one step.
    EXPECT_EQ(received.back().message, WM_SIZE);
    EXPECT_EQ(received.back().wParam, SIZE_RESTORED);
    EXPECT_EQ(LOWORD(received.back().lParam), 500);
    EXPECT_EQ(HIWORD(received.back().lParam), 400);
    DestroyWindow(w);
}

// One expected mapping. The scan code and the extended flag belong together: X11 codes 36 and 104
// both give VK_RETURN with scan 0x1C, and only the flag tells the main Enter from the keypad one.
struct KeyRow {
    unsigned x11;
    int vk;
    // For the rows that are not extended this equals the X11 code minus 8, for example 38 - 8 =
    // 0x1E for A. Extended keys do not follow that rule: 111, the Up arrow, has 0x48.
    int scan;
    bool extended;
};

// X11 key codes as an X server with the evdev rules reports them.
constexpr KeyRow kKeys[] = {
    {9, VK_ESCAPE, 0x01, false},   {10, '1', 0x02, false},         {19, '0', 0x0B, false},
    {20, VK_OEM_MINUS, 0x0C, false}, {21, VK_OEM_PLUS, 0x0D, false}, {22, VK_BACK, 0x0E, false},
    {23, VK_TAB, 0x0F, false},     {24, 'Q', 0x10, false},         {34, VK_OEM_4, 0x1A, false},
    {35, VK_OEM_6, 0x1B, false},   {36, VK_RETURN, 0x1C, false},   {37, VK_CONTROL, 0x1D, false},
    {38, 'A', 0x1E, false},        {47, VK_OEM_1, 0x27, false},    {48, VK_OEM_7, 0x28, false},
    {49, VK_OEM_3, 0x29, false},   {50, VK_SHIFT, 0x2A, false},    {51, VK_OEM_5, 0x2B, false},
    {52, 'Z', 0x2C, false},        {59, VK_OEM_COMMA, 0x33, false}, {60, VK_OEM_PERIOD, 0x34, false},
    {61, VK_OEM_2, 0x35, false},   {62, VK_SHIFT, 0x36, false},    {63, VK_MULTIPLY, 0x37, false},
    {64, VK_MENU, 0x38, false},    {65, VK_SPACE, 0x39, false},    {66, VK_CAPITAL, 0x3A, false},
    {67, VK_F1, 0x3B, false},      {76, VK_F10, 0x44, false},      {77, VK_NUMLOCK, 0x45, false},
    {79, VK_NUMPAD0 + 7, 0x47, false}, {82, VK_SUBTRACT, 0x4A, false}, {84, VK_NUMPAD0 + 5, 0x4C, false},
    {86, VK_ADD, 0x4E, false},     {90, VK_NUMPAD0, 0x52, false},  {91, VK_DECIMAL, 0x53, false},
    {95, VK_F1 + 10, 0x57, false}, {96, VK_F12, 0x58, false},      {104, VK_RETURN, 0x1C, true},
    {105, VK_CONTROL, 0x1D, true}, {106, VK_DIVIDE, 0x35, true},   {108, VK_MENU, 0x38, true},
    {110, VK_HOME, 0x47, true},    {111, VK_UP, 0x48, true},       {112, VK_PRIOR, 0x49, true},
    {113, VK_LEFT, 0x4B, true},    {114, VK_RIGHT, 0x4D, true},    {115, VK_END, 0x4F, true},
    {116, VK_DOWN, 0x50, true},    {117, VK_NEXT, 0x51, true},     {118, VK_INSERT, 0x52, true},
    {119, VK_DELETE, 0x53, true},
};

TEST(Keys, X11KeyCodesMapToVirtualKeysAndScanCodes) {
    for (const KeyRow& row : kKeys) {
        KeyNumbers k = KeyFromX11Keycode(row.x11);
        // The row's key code is added to the message because the loop would otherwise not show
        // which entry failed.
        EXPECT_EQ(k.vk, row.vk) << "key code " << row.x11;
        EXPECT_EQ(k.scan, row.scan) << "key code " << row.x11;
        EXPECT_EQ(k.extended, row.extended) << "key code " << row.x11;
    }
    // Codes without a key give virtual key 0, at the low end and the high end of the range.
    EXPECT_EQ(KeyFromX11Keycode(3).vk, 0);
    EXPECT_EQ(KeyFromX11Keycode(255).vk, 0);
}

// The order of the presses is the point: Alt is held while F goes down and up, so all four of
// those messages must be of the system kind, while Shift and A before them stay ordinary.
TEST(Keys, KeyMessagesCarryTheScanCodeAndAltMakesSystemKeys) {
    HWND w = makeWindow(WS_OVERLAPPEDWINDOW);
    SimulateKey(w, 50, false);  // left Shift
    SimulateKey(w, 38, false);  // A
    SimulateKey(w, 38, true);
    SimulateKey(w, 50, true);
    SimulateKey(w, 64, false);  // Alt
    SimulateKey(w, 41, false);  // F with Alt: a system key
    SimulateKey(w, 41, true);
    SimulateKey(w, 64, true);
    SimulateKey(w, 76, false);  // F10 alone is a system key too
    SimulateKey(w, 76, true);
    PumpPendingMessages();
    // Comparing the whole list of kinds at once checks order and count together, and a failure
    // prints both lists.
    std::vector<UINT> kinds;
    for (auto& m : received) kinds.push_back(m.message);
    EXPECT_EQ(kinds, (std::vector<UINT>{WM_KEYDOWN, WM_KEYDOWN, WM_KEYUP, WM_KEYUP, WM_SYSKEYDOWN, WM_SYSKEYDOWN,
                                        WM_SYSKEYUP, WM_SYSKEYUP, WM_SYSKEYDOWN, WM_SYSKEYUP}));
    // The comparison above does not stop the test when it fails, so the size is checked again
    // before indexing.
    ASSERT_GE(received.size(), 3u);
    EXPECT_EQ(received[0].wParam, static_cast<WPARAM>(VK_SHIFT));
    // Bits 16 to 23 of lParam hold the scan code; 0x2A is the left Shift.
    EXPECT_EQ((received[0].lParam >> 16) & 0xFF, 0x2A);
    EXPECT_EQ(received[1].wParam, static_cast<WPARAM>('A'));
    EXPECT_EQ((received[1].lParam >> 16) & 0xFF, 0x1E);
    // Bit 31 is set on a release. The cast to an unsigned 32-bit value makes the shift give
    // exactly 1, with no sign extension.
    EXPECT_EQ(static_cast<DWORD>(received[2].lParam) >> 31, 1u);  // a release
    DestroyWindow(w);
}

TEST(Keys, RightShiftAndExtendedKeysAreTold) {
    HWND w = makeWindow(WS_OVERLAPPEDWINDOW);
    SimulateKey(w, 62, false);   // right Shift
    SimulateKey(w, 111, false);  // Up arrow
    PumpPendingMessages();
    ASSERT_EQ(received.size(), 2u);
    // Both Shift keys share VK_SHIFT, so the scan code is what tells them apart: 0x36 for the
    // right one, 0x2A for the left.
    EXPECT_EQ((received[0].lParam >> 16) & 0xFF, 0x36);
    // Bit 24 is the extended flag, which separates the arrow from the keypad key with the same
    // scan code.
    EXPECT_EQ((received[1].lParam >> 24) & 1, 1);
    EXPECT_EQ(received[1].wParam, static_cast<WPARAM>(VK_UP));
    // The keys are released only after the checks, because the test expects exactly two recorded
    // messages.
    SimulateKey(w, 62, true);
    SimulateKey(w, 111, true);
    DestroyWindow(w);
}

TEST(Mouse, ClicksArriveWithClientCoordinates) {
    HWND w = makeWindow(WS_OVERLAPPEDWINDOW);
    // The flag picks the button: false gives WM_LBUTTONDOWN and true WM_RBUTTONDOWN. The position
    // is packed into lParam with x in the low word and y in the high word.
    SimulateMouseDown(w, false, 15, 37);
    SimulateMouseDown(w, true, 3, 4);
    PumpPendingMessages();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].message, WM_LBUTTONDOWN);
    EXPECT_EQ(LOWORD(received[0].lParam), 15);
    EXPECT_EQ(HIWORD(received[0].lParam), 37);
    EXPECT_EQ(received[1].message, WM_RBUTTONDOWN);
    DestroyWindow(w);
}

}  // namespace

#include <QScrollBar>

#include "platform/window_internal.h"

namespace {

// Plays the part of received for the scroll bar test, with scroll messages only.
std::vector<MSG> scrolls;

// Records the request but never calls SetScrollPos, which is what lets the test show that the
// thumb stays where it was.
LRESULT SCROLLPROC(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_VSCROLL || m == WM_HSCROLL) scrolls.push_back(MSG{h, m, w, l});
    return DefWindowProc(h, m, w, l);
}

TEST(ScrollBars, RangesPositionsAndRequestsFromTheUser) {
    WNDCLASS wc;
    wc.lpfnWndProc = SCROLLPROC;
    wc.lpszClassName = "ScrollTest";
    RegisterClass(&wc);
    HWND w = CreateWindow("ScrollTest", "s", WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_HSCROLL, 0, 0, 300, 200, nullptr,
                          nullptr, 0, nullptr);
    ShowWindow(w, SW_SHOW);
    SetScrollRange(w, SB_VERT, 0, 30, FALSE);
    SetScrollPos(w, SB_VERT, 10, TRUE);
    int lo, hi;
    GetScrollRange(w, SB_VERT, &lo, &hi);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 30);
    EXPECT_EQ(GetScrollPos(w, SB_VERT), 10);
    // The range ends at 30, so 99 is stored as 30, while the return value is still the earlier 10.
    EXPECT_EQ(SetScrollPos(w, SB_VERT, 99, TRUE), 10);  // the old position; the new one is limited to the range
    EXPECT_EQ(GetScrollPos(w, SB_VERT), 30);
    // Moves the thumb away from the end, so that an unwanted move by any of the user actions below
    // would show.
    SetScrollPos(w, SB_VERT, 10, TRUE);
    // The user's requests arrive as messages; the thumb moves only when the procedure says so.
    QScrollBar* bar = LiveWindow(w)->bars[SB_VERT];
    ASSERT_NE(bar, nullptr);
    scrolls.clear();
    // The three actions must arrive in this order as line down, page up and bottom.
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    bar->triggerAction(QAbstractSlider::SliderPageStepSub);
    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    PumpPendingMessages();
    ASSERT_EQ(scrolls.size(), 3u);
    EXPECT_EQ(scrolls[0].message, WM_VSCROLL);
    EXPECT_EQ(scrolls[0].wParam, static_cast<WPARAM>(SB_LINEDOWN));
    EXPECT_EQ(scrolls[1].wParam, static_cast<WPARAM>(SB_PAGEUP));
    EXPECT_EQ(scrolls[2].wParam, static_cast<WPARAM>(SB_BOTTOM));
    // Still 10 after all three requests, even the jump to the end, because the procedure did not
    // set a new position.
    EXPECT_EQ(GetScrollPos(w, SB_VERT), 10);
    SetScrollRange(w, SB_HORZ, 0, 80, FALSE);
    scrolls.clear();
    LiveWindow(w)->bars[SB_HORZ]->triggerAction(QAbstractSlider::SliderSingleStepSub);
    PumpPendingMessages();
    ASSERT_EQ(scrolls.size(), 1u);
    EXPECT_EQ(scrolls[0].message, WM_HSCROLL);
    // The horizontal bar uses the same codes: SB_LINEUP has the same value as SB_LINELEFT, so the
    // message number alone tells the direction.
    EXPECT_EQ(scrolls[0].wParam, static_cast<WPARAM>(SB_LINEUP));
    DestroyWindow(w);
}

}  // namespace
