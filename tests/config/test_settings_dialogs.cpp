// The settings dialogs: "Config", "Communications Configuration", "Font
// Configuration", "Contrast" and the About box.
#include <QtCore/qnamespace.h>
#include "config/settings_dialogs.h"
#include "dialog_fixture.h"
#include "input/keyboard.h"
#include "input/line_editor.h"
#include "link/serial_settings.h"
#include "link/telnet.h"
#include "render/glyph_cache.h"
#include "render/paint.h"
#include "terminal/screen_model.h"

namespace {
// The wParam of the WM_COMMAND that asks the main window to save the setup. It goes to the main
// window, so it does not clash with control 107 of "Comm_Cfg".
constexpr WPARAM SAVE_SETUP = 107;

// Puts the settings that these dialogs read or change at known values, so a test states just what
// differs for it. The base SetUp runs first because it creates the window and resets the
// connection settings.
struct SettingsDialogTest : DialogTest {
    void SetUp() override {
        DialogTest::SetUp();
        Size_Y = 25;
        Max_Scroll_Lines = 5;
        Line_Mode = 0;
        Fast_Text_Mode = 1;  // no glyph cache in these tests unless one asks for it
        Comm_Port_Switched = 0;
        Boarder_On = 0;
        Bs_Is_Del = -1;
        WINSOCK_DEBUG = 0;
        Return_With_NL = 0;
        Baud_Rate = 19200;
        Parity = 0;
        Stop_Bits = 0;
        Bits_Per_Byte = 8;
        Hardware_Flow_Control_CTS = 1;
        Hardware_Flow_Control_DSR = 0;
        Software_Flow_Control = 0;
        Proxy_Port = 0;
        std::strcpy(Init_String, "at&f");
        Contrast_Value = 50;
        Color_Fore_R = Color_Fore_G = Color_Fore_B = -1;
        Color_Back_R = Color_Back_G = Color_Back_B = -1;
        reset_colors();
    }
    void TearDown() override {
        // Put back before the base class cleans up, so that tests on other fixtures in this
        // process do not inherit fast text or line mode.
        Fast_Text_Mode = 0;
        Line_Mode = 0;
        DialogTest::TearDown();
    }
    void config_ok(const char* lines, const char* scroll) {
        run("Config", CONFIGPROC, [&](HWND d) {
            SimulateDlgTyping(d, 301, lines);
            SimulateDlgTyping(d, 316, scroll);
            SimulateDlgClick(d, 1);
        });
    }
};
}  // namespace

// Rows are held between 10 and 80, and text that is empty counts as 0, which becomes 10. Scroll
// lines are held between 1 and the row count, so 50 becomes 25. Line mode takes the bottom row
// away: with 25 rows the scroll limit and Scroll_Bottom are both 24.
TEST_F(SettingsDialogTest, ConfigLimitsRowsAndScrollLines) {
    struct Case {
        const char* lines;
        const char* scroll;
        int line_mode;
        int rows, scrolls;
    } cases[] = {{"5", "3", 0, 10, 3},   {"200", "3", 0, 80, 3}, {"", "3", 0, 10, 3}, {"40", "0", 0, 40, 1},
                 {"25", "50", 0, 25, 25}, {"25", "50", 1, 25, 24}, {"30", "abc", 0, 30, 1}};
    for (const auto& c : cases) {
        Line_Mode = static_cast<std::int16_t>(c.line_mode);
        config_ok(c.lines, c.scroll);
        EXPECT_EQ(Size_Y, c.rows) << c.lines;
        EXPECT_EQ(Max_Scroll_Lines, c.scrolls) << c.lines << " " << c.scroll;
        EXPECT_EQ(Scroll_Top, 1);
        EXPECT_EQ(Scroll_Bottom, c.line_mode ? c.rows - 1 : c.rows);
    }
    EXPECT_EQ(count_messages(WM_COMMAND, SAVE_SETUP), 0);
}

// The switches do not share one meaning of on. Bs_Is_Del shows a check mark at 0 and none at -1,
// while Boarder_On shows one at -1. The radio ids are not consecutive either: port 3 is control
// 306, because 305 is a text field.
TEST_F(SettingsDialogTest, ConfigShowsTheSettingsAndEscapeDoesNotClose) {
    DefCommPort = 3;
    Bs_Is_Del = 0;
    Boarder_On = -1;
    bool open_after_escape = false;
    run("Config", CONFIGPROC, [&](HWND d) {
        EXPECT_EQ(text_of(d, 301), "25");
        EXPECT_EQ(text_of(d, 305), "at&f");
        EXPECT_EQ(IsDlgButtonChecked(d, 306), BST_CHECKED);
        EXPECT_EQ(IsDlgButtonChecked(d, 309), BST_UNCHECKED);
        EXPECT_EQ(IsDlgButtonChecked(d, 312), BST_CHECKED);
        EXPECT_EQ(IsDlgButtonChecked(d, 310), BST_CHECKED);
        EXPECT_EQ(IsDlgButtonChecked(d, 315), BST_CHECKED);
        SimulateDlgKey(d, 0, Qt::Key_Escape);
        open_after_escape = ActiveDialog() == d;
        SimulateDlgClick(d, 1);
    });
    EXPECT_TRUE(open_after_escape);
}

// The settings are read while the dialog is still open, which shows that they change on the click
// and not on OK. Most of these boxes are plain check boxes that do not toggle themselves, so their
// marks show what the dialog procedure set; 313 toggles on its own.
TEST_F(SettingsDialogTest, ConfigSwitchesApplyAtOnce) {
    run("Config", CONFIGPROC, [&](HWND d) {
        SimulateDlgClick(d, 312);
        EXPECT_EQ(Bs_Is_Del, 0);
        EXPECT_EQ(IsDlgButtonChecked(d, 312), BST_CHECKED);
        SimulateDlgClick(d, 312);
        EXPECT_EQ(Bs_Is_Del, -1);
        EXPECT_EQ(IsDlgButtonChecked(d, 312), BST_UNCHECKED);
        SimulateDlgClick(d, 310);
        EXPECT_EQ(Boarder_On, -1);
        SimulateDlgClick(d, 313);
        EXPECT_EQ(WINSOCK_DEBUG, 1);
        EXPECT_EQ(IsDlgButtonChecked(d, 313), BST_CHECKED);
        SimulateDlgClick(d, 314);
        EXPECT_EQ(Return_With_NL, 1);
        SimulateDlgClick(d, 315);  // Fast Text waits for OK
        EXPECT_EQ(Fast_Text_Mode, 1);
        EXPECT_EQ(IsDlgButtonChecked(d, 315), BST_UNCHECKED);
        SimulateDlgKey(d, 0, Qt::Key_Escape);
    });
    EXPECT_EQ(Boarder_On, -1);
    EXPECT_EQ(Fast_Text_Mode, 1);  // left open by the script: never OK'd
}

// Port 0 is a first start, with no radio button marked. The com port is clicked before Win Sock to
// show that the later choice clears the earlier one and alone decides the result, -1.
TEST_F(SettingsDialogTest, ChoosingWinSockOnAFirstStartAsksToSaveAndMarksTheChange) {
    DefCommPort = 0;
    run("Config", CONFIGPROC, [&](HWND d) {
        for (int id : {303, 304, 306, 307, 309}) EXPECT_EQ(IsDlgButtonChecked(d, id), BST_UNCHECKED);
        SimulateDlgClick(d, 304);
        SimulateDlgClick(d, 309);
        EXPECT_EQ(IsDlgButtonChecked(d, 304), BST_UNCHECKED);
        EXPECT_EQ(IsDlgButtonChecked(d, 309), BST_CHECKED);
        SimulateDlgClick(d, 1);
    });
    EXPECT_EQ(DefCommPort, -1);
    EXPECT_EQ(Port_Swapped, 1);
    EXPECT_EQ(Comm_Port_Switched, -1);
    // The save request is posted, so the queue has to be drained before it can be counted.
    PumpPendingMessages();
    EXPECT_EQ(count_messages(WM_COMMAND, SAVE_SETUP), 1);
}

// Port 2 is a modem and -1 the network. Both runs store the new string, but the button sends it
// for the modem alone. The expected text is the "atz" just typed, not the "at&f" from SetUp.
TEST_F(SettingsDialogTest, ReInitializeSendsTheInitStringOnlyToAModem) {
    for (int port : {2, -1}) {
        DefCommPort = static_cast<std::int16_t>(port);
        // Both runs share one capture, so the text from the modem run must be dropped before the
        // network run checks that nothing was sent.
        sent.clear();
        run("Config", CONFIGPROC, [&](HWND d) {
            SimulateDlgTyping(d, 305, "atz");
            SimulateDlgClick(d, 302);
            SimulateDlgClick(d, 1);
        });
        EXPECT_STREQ(Init_String, "atz");
        if (port > 0)
            EXPECT_EQ(sent, (std::vector<std::string>{"atz\n\r"}));
        else
            EXPECT_TRUE(sent.empty());
    }
}

// The expected indexes follow from the values in SetUp. 19200 is item 8 of the rates, and 8 bits
// is item 2 because that list starts at 6. The parity index equals the stored value. Pressing OK
// with nothing altered must neither mark the port as changed nor ask for a save.
TEST_F(SettingsDialogTest, CommConfigWithoutChangesOnlyCloses) {
    run("Comm_Cfg", COMMCFGPROC, [&](HWND d) {
        EXPECT_EQ(selection(d, 108), 8);
        EXPECT_EQ(list_items(d, 108).front(), "300");
        EXPECT_EQ(selection(d, 102), 2);
        EXPECT_EQ(list_items(d, 103), (std::vector<std::string>{"None", "Odd", "Even", "Mark", "Space"}));
        EXPECT_EQ(selection(d, 104), 0);
        EXPECT_EQ(IsDlgButtonChecked(d, 105), BST_CHECKED);
        SimulateDlgClick(d, 1);
    });
    EXPECT_EQ(Port_Swapped, 0);
    PumpPendingMessages();
    EXPECT_EQ(count_messages(WM_COMMAND, SAVE_SETUP), 0);
}

// 40000 does not fit a signed 16-bit number, so this also checks that the port is kept as
// unsigned. A proxy change does not count as a change of the serial line.
TEST_F(SettingsDialogTest, CommConfigProxyAppliesWithoutSaving) {
    run("Comm_Cfg", COMMCFGPROC, [&](HWND d) {
        SimulateDlgTyping(d, 109, "relay.example");
        SimulateDlgTyping(d, 110, "40000");
        SimulateDlgClick(d, 1);
    });
    EXPECT_STREQ(Proxy_Addr, "relay.example");
    EXPECT_EQ(Proxy_Port, 40000);
    EXPECT_EQ(Port_Swapped, 0);
}

// List indexes turn into values: rate item 2 is 2400, parity item 1 is Odd and stored as 1, and
// data bits item 0 is 6. Any line change marks the port as swapped and posts one save request.
TEST_F(SettingsDialogTest, CommConfigLineChangesAreStoredAndSaved) {
    run("Comm_Cfg", COMMCFGPROC, [&](HWND d) {
        SimulateDlgSelect(d, 108, 2);
        SimulateDlgSelect(d, 103, 1);
        SimulateDlgSelect(d, 104, 1);
        SimulateDlgSelect(d, 102, 0);
        SimulateDlgClick(d, 106);
        SimulateDlgClick(d, 1);
    });
    EXPECT_EQ(Baud_Rate, 2400);
    EXPECT_EQ(Parity, 1);
    EXPECT_EQ(Stop_Bits, 1);
    EXPECT_EQ(Bits_Per_Byte, 6);
    EXPECT_EQ(Software_Flow_Control, 1);
    EXPECT_EQ(Port_Swapped, 1);
    EXPECT_EQ(Comm_Port_Switched, -1);
    PumpPendingMessages();
    EXPECT_EQ(count_messages(WM_COMMAND, SAVE_SETUP), 1);
}

// 110 is not in the list of rates, so the dialog shows item 8 and has already stored 19200 when
// Cancel is pressed; that stays. The CTS click changes only the box on the screen, and Cancel
// drops it. Neither counts as a port change.
TEST_F(SettingsDialogTest, CommConfigCancelDropsFlowChangesButNotAnUnknownRate) {
    Baud_Rate = 110;
    run("Comm_Cfg", COMMCFGPROC, [&](HWND d) {
        EXPECT_EQ(selection(d, 108), 8);
        SimulateDlgClick(d, 105);
        EXPECT_EQ(IsDlgButtonChecked(d, 105), BST_UNCHECKED);
        SimulateDlgClick(d, 2);
    });
    EXPECT_EQ(Baud_Rate, 19200);
    EXPECT_EQ(Hardware_Flow_Control_CTS, 1);
    EXPECT_EQ(Port_Swapped, 0);
}

// The limit is half the cell in either direction: 8 / 2 = 4 across and 18 / 2 = 9 down. So 20
// becomes 4, -20 becomes -4, 30 becomes 9, and -3 is kept. -999 means no change requested; "junk"
// reads as 0, equal to the current adjustment, and gives it too.
TEST_F(SettingsDialogTest, FontConfigLimitsTheAdjustmentToHalfTheCell) {
    Size_Font_X = 8;
    Size_Font_Y = 18;
    Adjust_Font_X = Adjust_Font_Y = 0;
    struct Case {
        const char* x;
        const char* y;
        int rx, ry;
    } cases[] = {{"20", "0", 4, -999}, {"-20", "-3", -4, -3}, {"0", "0", -999, -999}, {"junk", "30", -999, 9}};
    for (const auto& c : cases) {
        run("Font_Config", FONTCONFIGPROC, [&](HWND d) {
            // Still 0 on each pass: OK stores a request and leaves the current adjustment alone,
            // so the cases do not affect one another.
            EXPECT_EQ(text_of(d, 102), "0");
            SimulateDlgTyping(d, 102, c.x);
            SimulateDlgTyping(d, 103, c.y);
            SimulateDlgClick(d, 1);
        });
        EXPECT_EQ(Request_Font_Adjust_X, c.rx) << c.x;
        EXPECT_EQ(Request_Font_Adjust_Y, c.ry) << c.y;
    }
}

// The hit rate is hits over all lookups: 3 / (3 + 1) = 75%. A cache size of 15 is cut to 10.
TEST_F(SettingsDialogTest, FontConfigCacheSizeIsLimitedAndAnUnchangedOneLeftAlone) {
    Fast_Text_Mode = 0;
    Font_Cache_Size = 2;
    Cache_Hit = 3;
    Cache_Miss = 1;
    run("Font_Config", FONTCONFIGPROC, [&](HWND d) {
        EXPECT_EQ(text_of(d, 332), "Font Cache Hit: 75%");
        // Finding the text at position 0 makes this a starts-with check, since the rest of the
        // line depends on the cache.
        EXPECT_EQ(text_of(d, 331).rfind("Font Cache Size: ", 0), 0u);
        SimulateDlgTyping(d, 314, "15");
        SimulateDlgClick(d, 1);
    });
    EXPECT_EQ(Font_Cache_Size, 10);
    // The head pointer is compared before and after an OK without changes; rebuilding the cache
    // would replace the nodes.
    FONT_MAP_CACHE* before = font_map_list;
    run("Font_Config", FONTCONFIGPROC, [&](HWND d) { SimulateDlgClick(d, 1); });
    EXPECT_EQ(font_map_list, before);
    // The cache is dropped while its size is still set, before the size goes to 0 and fast text is
    // switched on for the last run.
    remove_font_cache();
    Font_Cache_Size = 0;
    Fast_Text_Mode = 1;
    run("Font_Config", FONTCONFIGPROC, [&](HWND d) {
        EXPECT_EQ(text_of(d, 332), "Font Caching Deactivated.");
        EXPECT_EQ(text_of(d, 331), "");
        SimulateDlgClick(d, 2);
    });
}

// SetUp leaves fast text on, so no glyph cache is in use and the first click on Smooth must do
// nothing. With fast text off the click takes effect at once.
TEST_F(SettingsDialogTest, SmoothOnlyWhileTheGlyphCacheIsInUse) {
    Alias_ON = 0;
    run("Font_Config", FONTCONFIGPROC, [&](HWND d) {
        SimulateDlgClick(d, 106);
        SimulateDlgClick(d, 2);
    });
    EXPECT_EQ(Alias_ON, 0);
    Fast_Text_Mode = 0;
    run("Font_Config", FONTCONFIGPROC, [&](HWND d) {
        SimulateDlgClick(d, 106);
        EXPECT_EQ(IsDlgButtonChecked(d, 106), BST_CHECKED);
        SimulateDlgClick(d, 2);  // Cancel keeps the choice
    });
    EXPECT_EQ(Alias_ON, 1);
}

// The answers are used in the order they are queued: the first goes to ForeGnd, the cancelled one
// to BackGnd. A foreground of -1 means no colour is set, so the colour dialog opens on white; the
// background opens on its stored 1, 2, 3. After the cancel that background must be unchanged.
TEST_F(SettingsDialogTest, DefaultColoursFromTheColourDialog) {
    CommonDialogAnswer yes;
    yes.ok = true;
    yes.color = RGB(10, 20, 30);
    CommonDialogsQueueAnswer(yes);
    CommonDialogsQueueAnswer(CommonDialogAnswer{});  // cancelled
    Color_Back_R = 1;
    Color_Back_G = 2;
    Color_Back_B = 3;
    Color_Fore_R = -1;
    run("Font_Config", FONTCONFIGPROC, [&](HWND d) {
        SimulateDlgClick(d, 104);
        SimulateDlgClick(d, 105);
        SimulateDlgClick(d, 2);
    });
    ASSERT_EQ(CommonDialogRequestCount(), 2);
    EXPECT_EQ(CommonDialogRequestAt(0)->kind, CommonDialogRequest::Color);
    EXPECT_EQ(CommonDialogRequestAt(0)->color, RGB(255, 255, 255));
    // The custom colours offered come from the program's own table; the last of the sixteen is
    // checked.
    EXPECT_EQ(CommonDialogRequestAt(0)->custom[15], Color_Ref[15]);
    EXPECT_EQ(CommonDialogRequestAt(1)->color, RGB(1, 2, 3));
    EXPECT_EQ(Color_Fore_R, 10);
    EXPECT_EQ(Color_Fore_G, 20);
    EXPECT_EQ(Color_Fore_B, 30);
    EXPECT_EQ(Color_Back_R, 1);
}

// The scroll bar runs opposite to the value: position = 100 - contrast, so 97 is position 3 and
// thumb position 0 is 100. The value changes while scrolling, which is why Cancel has to bring
// back the 50 it started from.
TEST_F(SettingsDialogTest, ContrastCancelRestoresOkRebuildsTheTable) {
    Contrast_Value = 50;
    run("Contrast", CONTRASTPROC, [&](HWND d) {
        // Seven equal whole steps cannot add up to exactly 50, so reaching 100 shows that the
        // value is held at the top.
        for (int i = 0; i < 7; ++i) SimulateDlgScroll(d, 101, SB_PAGEUP);
        EXPECT_EQ(Contrast_Value, 100);
        for (int i = 0; i < 3; ++i) SimulateDlgScroll(d, 101, SB_LINEDOWN);
        EXPECT_EQ(Contrast_Value, 97);
        EXPECT_EQ(GetScrollPos(GetDlgItem(d, 101), SB_CTL), 3);
        SimulateDlgClick(d, 2);
    });
    EXPECT_EQ(Contrast_Value, 50);
    run("Contrast", CONTRASTPROC, [&](HWND d) {
        SimulateDlgScroll(d, 101, SB_THUMBPOSITION, 0);
        EXPECT_EQ(Contrast_Value, 100);
        SimulateDlgScroll(d, 101, SB_PAGEDOWN);
        SimulateDlgScroll(d, 101, SB_PAGEUP);
        SimulateDlgClick(d, 1);
    });
    EXPECT_EQ(Contrast_Value, 100);
    // The mask removes the top byte and leaves red, green and blue, so the entry can be compared
    // with RGB. At full contrast colour 7 is pure white.
    EXPECT_EQ(Color_Ref[7] & 0xFFFFFF, RGB(255, 255, 255));
}

// Escape must leave the box open, checked inside the script while it still runs. Button 1001 then
// ends it with result 1.
TEST_F(SettingsDialogTest, AboutClosesOnlyWithItsButton) {
    bool open = false;
    int result = run("AboutBox", ABOUTPROC, [&](HWND d) {
        SimulateDlgKey(d, 0, Qt::Key_Escape);
        open = ActiveDialog() == d;
        SimulateDlgClick(d, 1001);
    });
    EXPECT_TRUE(open);
    EXPECT_EQ(result, 1);
}
