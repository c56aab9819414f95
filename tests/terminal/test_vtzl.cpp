// The compact protocol: streams in, bytes sent and model changes out. Each
// command is checked against the VT100 stream it stands for, fed to a fresh
// terminal, so that the interpreter's own rules decide the expected model.
#include <QImage>
#include <cstring>
#include <vector>

#include "tests/vtzl_fixture.h"

namespace {

using vtzl_test::TerminalWindow;

struct Model {
    std::vector<std::uint8_t> chars, colors, status;
    int x, y, color, stat, top, bottom, line_mode;
    bool operator==(const Model&) const = default;
};

Model snapshot() {
    Model m;
    m.chars.assign(&current_char[0][0], &current_char[0][0] + sizeof current_char);
    m.colors.assign(&current_color[0][0], &current_color[0][0] + sizeof current_color);
    m.status.assign(&current_status[0][0], &current_status[0][0] + sizeof current_status);
    m.x = Current_Pos_X;
    m.y = Current_Pos_Y;
    m.color = Current_Pos_Color;
    m.stat = Current_Pos_Status;
    m.top = Scroll_Top;
    m.bottom = Scroll_Bottom;
    m.line_mode = Line_Mode;
    return m;
}

class Vtzl : public TerminalWindow {
protected:
    // The model after `stream`, from the start state.
    Model model_after(const std::string& stream) {
        reset_state();
        clear_current_screen();
        feed(stream);
        return snapshot();
    }
};

struct Equivalence {
    const char* name;
    std::string prefix;  // brings the terminal into a state first (plain VT100)
    std::string vtzl;
    std::string vt100;
};

TEST_F(Vtzl, CommandsActAsTheSequencesTheyStandFor) {
    const std::string SO = "\x0e", SI = "\x0f", DLE = "\x10", DC2 = "\x12", DC4 = "\x14", RS = "\x1e", GS = "\x1d";
    const Equivalence cases[] = {
        {"colour 52 blue on red", "", SO + "4X", "\033[34;41mX"},
        {"colour 40 black on black", "", SO + "(X", "\033[30;40mX"},
        {"colour 104 wraps to 40", "", SO + "hX", "\033[30;40mX"},
        {"colour 0x82 reset, green", "\033[1m", SO + "\x82X", "\033[0;32;40mX"},
        {"colour 0xC7 bold white", "", SO + "\xc7X", "\033[1;37;40mX"},
        {"colour 0xFF bold white on white", "", SO + "\xffX", "\033[1;37;47mX"},
        {"colour blank resets", "\033[1;31;44m", SO + " X", "\033[0mX"},
        {"colour ! bold", "", SO + "!X", "\033[1mX"},
        {"DC4 cursor position", "", DC4 + "%*H", "\033[5;10H"},
        {"DLE cursor up", "\033[10;10H", DLE + "#A", "\033[3A"},
        {"DC2 three parameters", "", DC2 + "!?Lm", "\033[1;31;44m"},
        {"SI K erases to the end of the line", "abcdefgh\033[1;3H", SI + "K", "\033[K"},
        {"SI J erases the display from the cursor row", "one\r\ntwo\r\nthree\033[2;1H", SI + "J", "\033[J"},
        {"SI H homes the cursor", "\033[7;7H", SI + "H", "\033[H"},
        {"RS block swallowed up to GS", "", RS + "hidden \x1b[5;5H text" + GS + "ok", "ok"},
        {"a long block is swallowed too", "", RS + std::string(600, 'z') + GS + "ok", "ok"},
        {"DC1 shows as a blank", "", "A\x11" "B", "A B"},
        {"parameter bytes below 32 wrap to 224..255", "", DLE + "\x1f" + "C", "\033[255C"},
    };
    for (const auto& c : cases) {
        Model expected = model_after(c.prefix + c.vt100);
        EXPECT_EQ(sent(), "") << c.name;
        Model got = model_after(c.prefix + c.vtzl);
        EXPECT_TRUE(got == expected) << c.name << ": cursor " << got.y << "," << got.x << " colour " << got.color
                                     << " expected " << expected.y << "," << expected.x << " colour "
                                     << expected.color;
        EXPECT_EQ(sent(), "") << c.name;
        EXPECT_EQ(VTZL_Mode, VTZL_ARMED) << c.name;
    }
}

TEST_F(Vtzl, DC4PositionsTheCursorAtRowFiveColumnTen) {
    feed("\x14%*H");
    EXPECT_EQ(Current_Pos_Y, 4);
    EXPECT_EQ(Current_Pos_X, 9);
    EXPECT_EQ(row_trimmed(0), "");
}

TEST_F(Vtzl, LeadBytesNeverReachTheScreen) {
    // Each lead byte followed by what completes its command harmlessly.
    feed("a\x0e" " b\x0f" "Cc\x10!Cd\x12!!!me\x14!!Cf\x1e" "\x1dg");
    EXPECT_EQ(row_trimmed(0).find_first_of("\x0e\x0f\x10\x12\x14\x1e"), std::string::npos);
    EXPECT_EQ(std::string(row_trimmed(0)).substr(0, 1), "a");
    EXPECT_EQ(VTZL_Mode, VTZL_ARMED);
}

TEST_F(Vtzl, ColourByteOutsideTheTableShowsTheDiagnosticThenTheByte) {
    feed("\x0exy");
    EXPECT_EQ(row_trimmed(0), "[14,14]xy");
    EXPECT_EQ(VTZL_Mode, VTZL_ARMED);
    EXPECT_EQ(Inside_VTZL, 0);
}

TEST_F(Vtzl, TerminalOnHandshakeSwitchesLineModeAndReportsTheRowCount) {
    Scroll_Top = 3;
    Scroll_Bottom = 20;
    feed("\x0e\x18");
    EXPECT_EQ(sent(), "\nterm on\n");
    EXPECT_EQ(Line_Mode, 1);
    EXPECT_EQ(VTZL_Mode, VTZL_ROW_COUNT);
    EXPECT_EQ(Scroll_Top, 3);  // the handshake leaves the region alone
    EXPECT_EQ(Scroll_Bottom, 20);

    feed(std::string(1, static_cast<char>(32 + 24)));
    EXPECT_EQ(sent(), "\nvt102 25 24\n");
    EXPECT_EQ(VTZL_Mode, VTZL_ARMED);

    feed("\x0e\x18");
    EXPECT_EQ(sent(), "\nterm on\n");
    feed(std::string(1, static_cast<char>(32 + 25)));
    EXPECT_EQ(sent(), "");
    EXPECT_EQ(row_trimmed(0), "");

    feed("\x0e\x19");
    EXPECT_EQ(Line_Mode, 0);
    EXPECT_EQ(Scroll_Top, 3);
    EXPECT_EQ(sent(), "");
}

TEST_F(Vtzl, RowsReportResetsTheScrollRegion) {
    Scroll_Top = 4;
    Scroll_Bottom = 9;
    feed("\x0e\x1f");
    EXPECT_EQ(sent(), "\nstty rows 25\n");
    EXPECT_EQ(Scroll_Top, 1);
    EXPECT_EQ(Scroll_Bottom, 25);

    // The last byte is still SO after a pair: a byte in between keeps the
    // next SO from pairing with it.
    feed("x");
    start_line_mode();
    Scroll_Top = 4;
    feed("\x0e\x1f");
    EXPECT_EQ(sent(), "\nstty rows 25\n");
    EXPECT_EQ(Scroll_Bottom, 24);
}

TEST_F(Vtzl, ConverterOutputIsNotSeenAgain) {
    // The colour sequence fed back holds no lead byte, but the converter must
    // not even look at it: its state and last byte stay as the command left them.
    feed("\x0e" "4");
    EXPECT_EQ(VTZL_last_char, '4');
    EXPECT_EQ(Inside_VTZL, 0);
}

class Picture : public TerminalWindow {
protected:
    static std::string picture(unsigned char fill) { return "\x0e\x0e" + std::string(1560, static_cast<char>(fill)); }
    static COLORREF pixel(const QImage* image, int x, int y) {
        QRgb c = image->pixel(x, y);
        return RGB(qRed(c), qGreen(c), qBlue(c));
    }
    static COLORREF entry(int i) { return Color_Ref[i] & 0xFFFFFF; }
};

TEST_F(Picture, TransferFillsTheBufferAndDrawsTheWindow) {
    std::string stream = "\x0e\x0e";
    stream += std::string(1, 57);    // both bright red
    stream += std::string(1, 111);   // both white
    stream += std::string(1, 48 + 8 * 1);  // left black, right red
    stream += std::string(1557, 48);
    feed(stream);
    EXPECT_EQ(Display_Count, -1);
    ASSERT_EQ(Display_Active, 1);
    ASSERT_NE(Display_hWnd, nullptr);
    const std::uint8_t expected[6] = {1, 1, 7, 7, 0, 1};
    EXPECT_EQ(std::memcmp(Display_Buffer, expected, 6), 0);
    for (int i = 6; i < DISPLAY_PIXELS; ++i) ASSERT_EQ(Display_Buffer[i], 0) << i;
    EXPECT_EQ(row_trimmed(0), "");  // nothing reached the screen
    EXPECT_EQ(sent(), "");

    PumpPendingMessages();
    const QImage* image = WindowImage(Display_hWnd);
    ASSERT_NE(image, nullptr);
    ASSERT_GT(image->width(), 0);
    // The client area shows the bitmap stretched: sample the centre of each cell.
    auto at = [&](int px, int py) {
        int x = (2 * px + 1) * image->width() / (2 * DISPLAY_WIDTH);
        int y = (2 * py + 1) * image->height() / (2 * DISPLAY_HEIGHT);
        return pixel(image, x, y);
    };
    EXPECT_EQ(at(0, 0), entry(9));
    EXPECT_EQ(at(1, 0), entry(9));
    EXPECT_EQ(at(2, 0), entry(15));
    EXPECT_EQ(at(4, 0), entry(0));
    EXPECT_EQ(at(5, 0), entry(9));
    EXPECT_EQ(at(40, 20), entry(0));
}

TEST_F(Picture, EveryPixelValueHasItsColourAndTheBitmapStretches) {
    ASSERT_EQ(Open_Display_Window(Main_hWnd), 1);
    PumpPendingMessages();
    // Before any picture the window is black although the buffer holds 2s.
    const QImage* image = WindowImage(Display_hWnd);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(pixel(image, image->width() / 2, image->height() / 2), entry(0));

    // Column x shows value x % 12 (10 and 11 are out of range: black).
    for (int y = 0; y < DISPLAY_HEIGHT; ++y)
        for (int x = 0; x < DISPLAY_WIDTH; ++x) Display_Buffer[y * DISPLAY_WIDTH + x] = static_cast<std::uint8_t>(x % 12);
    SendMessage(Display_hWnd, WM_DISPLAY_PICTURE, 0, 0);
    SimulateUserResize(Display_hWnd, 3 * DISPLAY_WIDTH, 2 * DISPLAY_HEIGHT);
    PumpPendingMessages();
    image = WindowImage(Display_hWnd);
    ASSERT_EQ(image->width(), 3 * DISPLAY_WIDTH);
    ASSERT_EQ(image->height(), 2 * DISPLAY_HEIGHT);
    const COLORREF colours[12] = {entry(0),  entry(9),  entry(10), entry(11),
                                  entry(12), entry(13), entry(14), entry(15),
                                  entry(16), entry(17), entry(0),  entry(0)};
    for (int x = 0; x < 3 * DISPLAY_WIDTH; ++x) {
        for (int y : {0, 1, 2 * DISPLAY_HEIGHT - 1}) {
            ASSERT_EQ(pixel(image, x, y), colours[(x / 3) % 12]) << x << "," << y;
        }
    }
    EXPECT_GT(GetRValue(entry(9)), 2 * GetGValue(entry(9))) << "value 1 is bright red";

    // The window records its outer rectangle when it changes size.
    RECT r;
    GetWindowRect(Display_hWnd, &r);
    EXPECT_EQ(Display_Size_X, r.right - r.left);
    EXPECT_EQ(Display_Size_Y, r.bottom - r.top);
    EXPECT_GT(Display_Size_X, 3 * DISPLAY_WIDTH - 1);
}

TEST_F(Picture, WindowTakesItsSavedPlaceAndGivesTheKeyboardBack) {
    Display_Pos_X = 30;
    Display_Pos_Y = 40;
    Display_Size_X = 200;
    Display_Size_Y = 150;
    SetActiveWindow(Main_hWnd);
    feed("\x0e\x0e");
    ASSERT_EQ(Display_Active, 1);
    RECT r;
    GetWindowRect(Display_hWnd, &r);
    EXPECT_EQ(r.left, 30);
    EXPECT_EQ(r.top, 40);
    EXPECT_EQ(r.right - r.left, 200);
    EXPECT_EQ(r.bottom - r.top, 150);
    EXPECT_EQ(GetActiveWindow(), Main_hWnd);
    char title[32];
    GetWindowText(Display_hWnd, title, sizeof title);
    EXPECT_STREQ(title, "Display");
    EXPECT_EQ(SendMessage(Display_hWnd, WM_DISPLAY_QUERY, 0, 0), 1);
    feed(std::string(1560, 48));
    PumpPendingMessages();
    EXPECT_EQ(GetActiveWindow(), Main_hWnd);
}

TEST_F(Picture, PictureBytesBypassEverythingElse) {
    // Escapes, lead bytes, IAC and NUL inside a transfer are pixels.
    std::string body;
    for (int i = 0; i < 1560; ++i) body += static_cast<char>("\x1b\x0e\xff\x00\x18["[i % 6]);
    feed("\x0e\x0e" + body);
    EXPECT_EQ(Display_Count, -1);
    EXPECT_EQ(Inside_ESC, 0);
    EXPECT_EQ(telnet_count, 0);
    EXPECT_EQ(Line_Mode, 0);
    EXPECT_EQ(row_trimmed(0), "");
    EXPECT_EQ(sent(), "");
    // Out-of-range values are stored, and drawn black.
    EXPECT_EQ(Display_Pixel_Color(Display_Buffer[0]), Color_Ref[0]);
    for (int v = 10; v < 256; ++v) ASSERT_EQ(Display_Pixel_Color(static_cast<std::uint8_t>(v)), Color_Ref[0]) << v;
    PumpPendingMessages();
}

TEST_F(Picture, SingleSoAfterAPictureStartsTheNextOne) {
    feed(picture(48));
    EXPECT_EQ(VTZL_last_char, 14);
    feed("\x0e");
    EXPECT_EQ(Display_Count, DISPLAY_PIXELS);
    feed(std::string(1560, 111));
    EXPECT_EQ(Display_Count, -1);
    EXPECT_EQ(Display_Buffer[0], 7);
    EXPECT_EQ(Display_Buffer[DISPLAY_PIXELS - 1], 7);
    feed("A");
    EXPECT_EQ(row_trimmed(0), "A");
}

TEST_F(Picture, ClosingTheWindowDuringATransferLosesTheDrawing) {
    feed("\x0e\x0e" + std::string(100, 57));
    ASSERT_EQ(Display_Active, 1);
    DestroyWindow(Display_hWnd);
    EXPECT_EQ(Display_Active, 0);
    EXPECT_EQ(Display_Bitmap, nullptr);
    feed(std::string(1460, 57));
    EXPECT_EQ(Display_Count, -1);
    PumpPendingMessages();
    EXPECT_EQ(Display_Bitmap, nullptr);
    EXPECT_EQ(Display_Buffer[DISPLAY_PIXELS - 1], 1);  // the buffer keeps the picture
    feed("\x0e\x0e");  // the next SO SO opens it again
    EXPECT_EQ(Display_Active, 1);
}

}  // namespace
