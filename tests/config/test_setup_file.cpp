// Loading and saving the setup file: every key with its default and its
// encoding, the three lists, hand-edited values.
#include <cstring>
#include <functional>
#include "config/settings_dialogs.h"
#include "link/network.h"
#include "link/send.h"
#include "link/serial_settings.h"
#include "link/telnet.h"
#include "render/glyph_cache.h"
#include "render/paint.h"
#include "scrollback/window.h"
#include "setup_fixture.h"
#include "terminal/map_window.h"
#include "terminal/screen_model.h"

namespace {
// One numeric setting of the main section: its key in the file, a reader for the global that it
// loads into, and the value expected when the key is absent. The reader runs at check time, so it
// sees what the latest load stored and not what the global held when the table was built.
struct IntKey {
    const char* key;
    std::function<int()> get;
    int def;
};

// The table is built on the first call and lives until the program ends, so the reference stays
// valid. Its defaults are values in memory, not file text: HW_Flow_Ctl_DSR is 0 here, yet a save
// writes that 0 as -1.
const std::vector<IntKey>& int_keys() {
    static const std::vector<IntKey> keys = {
        {"Font_Size", [] { return Font_Size; }, 12},
        {"Font_Bold", [] { return Font_Bold; }, 0},
        {"Contrast_Value", [] { return Contrast_Value; }, 50},
        {"Scroll_Font_Size", [] { return Scroll_Font_Size; }, 10},
        {"Scroll_Font_Bold", [] { return Scroll_Font_Bold; }, 0},
        {"Proxy_Port", [] { return Proxy_Port; }, 0},
        {"Default_Port", [] { return DefCommPort; }, 0},
        {"Baud_Rate", [] { return Baud_Rate; }, 19200},
        {"Stop_Bits", [] { return Stop_Bits; }, 0},
        {"Parity", [] { return Parity; }, 0},
        {"Bits_Per_Byte", [] { return Bits_Per_Byte; }, 8},
        {"Color_Fore_R", [] { return Color_Fore_R; }, -1},
        {"Color_Fore_G", [] { return Color_Fore_G; }, -1},
        {"Color_Fore_B", [] { return Color_Fore_B; }, -1},
        {"Color_Back_R", [] { return Color_Back_R; }, -1},
        {"Color_Back_G", [] { return Color_Back_G; }, -1},
        {"Color_Back_B", [] { return Color_Back_B; }, -1},
        {"HW_Flow_Ctl_DSR", [] { return Hardware_Flow_Control_DSR; }, 0},
        {"Anti_Alias", [] { return Alias_ON; }, 0},
        {"HW_Flow_Ctl_CTS", [] { return Hardware_Flow_Control_CTS; }, 1},
        {"SW_Flow_Ctl", [] { return Software_Flow_Control; }, 0},
        {"Screen_Size", [] { return Size_Y; }, 25},
        {"Adjust_Font_X", [] { return Adjust_Font_X; }, 0},
        {"Adjust_Font_Y", [] { return Adjust_Font_Y; }, 0},
        {"Default_Dial", [] { return Default_Dial; }, 0},
        {"Origin_X", [] { return Origin.x; }, 0},
        {"Origin_Y", [] { return Origin.y; }, 0},
        {"Buffer_Origin_X", [] { return Buffer_Origin.x; }, 0},
        {"Buffer_Origin_Y", [] { return Buffer_Origin.y; }, 0},
        {"Buffer_Size_X", [] { return Buffer_Size.x; }, 400},
        {"Buffer_Size_Y", [] { return Buffer_Size.y; }, 300},
        {"Boarder_On", [] { return Boarder_On; }, 0},
        {"Bs_Is_Del", [] { return Bs_Is_Del; }, -1},
        {"Winsock_Debug", [] { return WINSOCK_DEBUG; }, 0},
        {"Return_With_NL", [] { return Return_With_NL; }, 0},
        {"Max_Scroll_Lines", [] { return Max_Scroll_Lines; }, 5},
        {"Display_Size_X", [] { return Display_Size_X; }, 100},
        {"Display_Size_Y", [] { return Display_Size_Y; }, 100},
        {"Display_Pos_X", [] { return Display_Pos_X; }, 2},
        {"Display_Pos_Y", [] { return Display_Pos_Y; }, 2},
        {"Font_Cache_Size", [] { return Font_Cache_Size; }, 0},
        {"Fast_Text_Mode", [] { return Fast_Text_Mode; }, 0},
        {"Old_Size_X", [] { return Old_Size_X; }, -1},
    };
    return keys;
}

std::string value_of(const std::string& file, const char* section, const char* key) {
    char out[4000];
    GetPrivateProfileString(section, key, "<none>", out, sizeof out, file.c_str());
    return out;
}
}  // namespace

TEST_F(SetupFileTest, MissingFileAndEmptyNameGiveEveryDefault) {
    for (std::string name : {std::string(), path("absent.zty")}) {
        // Values other than the defaults go in first, so the checks fail if a load leaves the
        // globals as they were: Size_Y has to go from 40 back to 25, and the face name from x to
        // Courier New.
        Size_Y = 40;
        std::strcpy(Face_Name, "x");
        load_configuration(nullptr, name.c_str());
        for (const auto& k : int_keys()) EXPECT_EQ(k.get(), k.def) << k.key;
        EXPECT_STREQ(Face_Name, "Courier New");
        EXPECT_STREQ(Scroll_Face_Name, "Courier New");
        EXPECT_STREQ(Init_String, "at&f&c1&d2");
        EXPECT_STREQ(Dial_String, "atdt");
        EXPECT_STREQ(Hangup_String, "ath");
        EXPECT_STREQ(Proxy_Addr, "");
        // A load adds to the lists and does not empty them, so this holds only when no dialing
        // name was there before the load.
        EXPECT_EQ(dial_list, nullptr);
    }
}

TEST_F(SetupFileTest, SavesEveryKeyInTheMainSectionInTableOrder) {
    std::string f = path("all.zty");
    // The saved Old_Size_X comes from this global and not from Old_Size_X itself, so it needs a
    // known value for the check near the end.
    Size_Font_X = 10;
    save_configuration(f.c_str());
    const char* order[] = {"Font_Name", "Font_Size", "Font_Bold", "Contrast_Value", "Scroll_Font_Name",
                           "Scroll_Font_Size", "Scroll_Font_Bold", "Init_String", "Dial_String", "Hangup_String",
                           "Proxy_Addr", "Proxy_Port", "Default_Port", "Baud_Rate", "Stop_Bits", "Parity",
                           "Bits_Per_Byte", "Color_Fore_R", "Color_Fore_G", "Color_Fore_B", "Color_Back_R",
                           "Color_Back_G", "Color_Back_B", "HW_Flow_Ctl_DSR", "Anti_Alias", "HW_Flow_Ctl_CTS",
                           "SW_Flow_Ctl", "Screen_Size", "Adjust_Font_X", "Adjust_Font_Y", "Default_Dial",
                           "Origin_X", "Origin_Y", "Buffer_Origin_X", "Buffer_Origin_Y", "Buffer_Size_X",
                           "Buffer_Size_Y", "Boarder_On", "Bs_Is_Del", "Winsock_Debug", "Return_With_NL",
                           "Max_Scroll_Lines", "Display_Size_X", "Display_Size_Y", "Display_Pos_X",
                           "Display_Pos_Y", "Font_Cache_Size", "Fast_Text_Mode", "Old_Size_X"};
    std::string text = read_file(f);
    // Searching backwards from position 0 can match only at the very start, so this is a
    // starts-with test: nothing may stand before the main section.
    ASSERT_EQ(text.rfind("[Zentyl1]", 0), 0u) << text;
    size_t at = 0;
    for (const char* key : order) {
        // The newline in front and the equals sign behind pin down a whole key. Without the
        // newline, Font_Size would also be found inside Scroll_Font_Size. Each search begins after
        // the previous hit, so a key that is present but out of order counts as missing.
        size_t found = text.find(std::string("\n") + key + "=", at);
        ASSERT_NE(found, std::string::npos) << key;
        // One step past the newline that began this match is enough, as the next key starts with a
        // newline of its own further on.
        at = found + 1;
    }
    // Defaults as written: flags as 1/-1 and 1/0, Old_Size_X from the cell width.
    EXPECT_EQ(value_of(f, "Zentyl1", "HW_Flow_Ctl_DSR"), "-1");
    EXPECT_EQ(value_of(f, "Zentyl1", "HW_Flow_Ctl_CTS"), "1");
    // "Off" has two spellings: Anti_Alias writes it as 0, while HW_Flow_Ctl_DSR and Winsock_Debug
    // write it as -1.
    EXPECT_EQ(value_of(f, "Zentyl1", "Anti_Alias"), "0");
    EXPECT_EQ(value_of(f, "Zentyl1", "Winsock_Debug"), "-1");
    // Here -1 is the plain number, not a coded "off": the default of Bs_Is_Del is -1 in memory
    // too.
    EXPECT_EQ(value_of(f, "Zentyl1", "Bs_Is_Del"), "-1");
    EXPECT_EQ(value_of(f, "Zentyl1", "Old_Size_X"), "10");
    // A total is written even for an empty list, because loading goes by the total to know how
    // many entries to take.
    EXPECT_EQ(value_of(f, "Dialing_Directory", "Dial_Total"), "0");
    EXPECT_EQ(value_of(f, "Keyboard_Redefines", "Keyboard_Total"), "0");
    EXPECT_EQ(value_of(f, "Reactive_Commands", "Reactive_Total"), "0");
}

TEST_F(SetupFileTest, ChangedSettingsComeBackAfterSavingAndLoading) {
    std::string f = path("round.zty");
    // Every value set here differs from its default, so a key that gets lost on the way comes back
    // as the default and fails its check.
    std::strcpy(Face_Name, "Liberation Mono");
    Font_Size = 14;
    Font_Bold = 700;
    Contrast_Value = 80;
    std::strcpy(Proxy_Addr, "relay.example");
    Proxy_Port = 40000;
    DefCommPort = 3;
    Baud_Rate = 2400;
    Parity = 2;
    Bits_Per_Byte = 7;
    Stop_Bits = 1;
    Color_Fore_R = 200;
    Hardware_Flow_Control_DSR = 1;
    Hardware_Flow_Control_CTS = 0;
    Software_Flow_Control = 1;
    Alias_ON = 1;
    WINSOCK_DEBUG = 1;
    Return_With_NL = 1;
    Size_Y = 50;
    Default_Dial = -2;
    Origin = {120, -30};
    Buffer_Size = {640, 480};
    Boarder_On = -1;
    Bs_Is_Del = 0;
    Max_Scroll_Lines = 9;
    Display_Pos_X = 300;
    Font_Cache_Size = 4;
    Fast_Text_Mode = 1;
    Size_Font_X = 11;
    save_configuration(f.c_str());
    // The port is stored as a signed 16-bit number: 40000 - 65536 = -25536. Loading has to undo
    // this, which the check for 40000 below confirms.
    EXPECT_EQ(value_of(f, "Zentyl1", "Proxy_Port"), "-25536");
    // Loading with an empty name puts the defaults back. Without this step the checks could pass
    // on globals left over from the assignments above, even if the second load read nothing.
    load_configuration(nullptr, "");
    load_configuration(nullptr, f.c_str());
    EXPECT_STREQ(Face_Name, "Liberation Mono");
    EXPECT_EQ(Font_Size, 14);
    EXPECT_EQ(Font_Bold, 700);
    EXPECT_EQ(Contrast_Value, 80);
    EXPECT_STREQ(Proxy_Addr, "relay.example");
    EXPECT_EQ(Proxy_Port, 40000);
    EXPECT_EQ(DefCommPort, 3);
    EXPECT_EQ(Baud_Rate, 2400);
    EXPECT_EQ(Parity, 2);
    EXPECT_EQ(Bits_Per_Byte, 7);
    EXPECT_EQ(Stop_Bits, 1);
    EXPECT_EQ(Color_Fore_R, 200);
    EXPECT_EQ(Hardware_Flow_Control_DSR, 1);
    EXPECT_EQ(Hardware_Flow_Control_CTS, 0);
    EXPECT_EQ(Software_Flow_Control, 1);
    EXPECT_EQ(Alias_ON, 1);
    EXPECT_EQ(WINSOCK_DEBUG, 1);
    EXPECT_EQ(Return_With_NL, 1);
    EXPECT_EQ(Size_Y, 50);
    EXPECT_EQ(Default_Dial, -2);
    EXPECT_EQ(Origin.x, 120);
    EXPECT_EQ(Origin.y, -30);
    EXPECT_EQ(Buffer_Size.x, 640);
    EXPECT_EQ(Buffer_Size.y, 480);
    EXPECT_EQ(Boarder_On, -1);
    EXPECT_EQ(Bs_Is_Del, 0);
    EXPECT_EQ(Max_Scroll_Lines, 9);
    EXPECT_EQ(Display_Pos_X, 300);
    EXPECT_EQ(Font_Cache_Size, 4);
    EXPECT_EQ(Fast_Text_Mode, 1);
    // The test never assigns Old_Size_X. The 11 was taken from Size_Font_X by the save and reached
    // this global through the file.
    EXPECT_EQ(Old_Size_X, 11);
}

TEST_F(SetupFileTest, FlagsReadAsTheirEncodingSays) {
    // The cases show that -1 has no single meaning: it reads as off for HW_Flow_Ctl_DSR,
    // HW_Flow_Ctl_CTS and Return_With_NL, but as on for Anti_Alias. For HW_Flow_Ctl_DSR the other
    // values tried, 0 and 7, both read as on, so a change to one flag's decoding must not be
    // copied to the others.
    struct Case {
        const char* key;
        const char* value;
        std::function<int()> get;
        int expected;
    } cases[] = {
        {"HW_Flow_Ctl_DSR", "0", [] { return Hardware_Flow_Control_DSR; }, 1},
        {"HW_Flow_Ctl_DSR", "-1", [] { return Hardware_Flow_Control_DSR; }, 0},
        {"HW_Flow_Ctl_DSR", "7", [] { return Hardware_Flow_Control_DSR; }, 1},
        {"Anti_Alias", "-1", [] { return Alias_ON; }, 1},
        {"Anti_Alias", "0", [] { return Alias_ON; }, 0},
        {"HW_Flow_Ctl_CTS", "-1", [] { return Hardware_Flow_Control_CTS; }, 0},
        {"SW_Flow_Ctl", "1", [] { return Software_Flow_Control; }, 1},
        {"Winsock_Debug", "junk", [] { return WINSOCK_DEBUG; }, 1},
        {"Return_With_NL", "-1", [] { return Return_With_NL; }, 0},
    };
    std::string f = path("flags.zty");
    for (const auto& c : cases) {
        // The file holds only the key under test, so the other settings play no part in the result
        // of a case.
        write_file(f, std::string("[Zentyl1]\n") + c.key + "=" + c.value + "\n");
        load_configuration(nullptr, f.c_str());
        EXPECT_EQ(c.get(), c.expected) << c.key << "=" << c.value;
    }
}

TEST_F(SetupFileTest, HandEditedValuesAreReadAndLimited) {
    // A number out of range moves to the nearest limit and does not fall back to the default: a
    // Screen_Size of 5 gives 10 and 200 gives 80. Text without a number counts as 0, so abc ends
    // at 10 and not at the default 25. Blanks around a number are dropped. Color_Fore_R has no
    // such limit at 255, as 300 comes back unchanged, and Proxy_Port takes its signed form, -25536
    // + 65536 = 40000.
    struct Case {
        const char* line;
        std::function<int()> get;
        int expected;
    } cases[] = {
        {"Screen_Size=5", [] { return Size_Y; }, 10},
        {"Screen_Size=200", [] { return Size_Y; }, 80},
        {"Screen_Size=abc", [] { return Size_Y; }, 10},
        {"Screen_Size= 33 ", [] { return Size_Y; }, 33},
        {"Bits_Per_Byte=9", [] { return Bits_Per_Byte; }, 8},
        {"Bits_Per_Byte=2", [] { return Bits_Per_Byte; }, 6},
        {"Parity=-3", [] { return Parity; }, 0},
        {"Parity=12", [] { return Parity; }, 4},
        {"Contrast_Value=250", [] { return Contrast_Value; }, 100},
        {"Contrast_Value=-5", [] { return Contrast_Value; }, 0},
        {"Font_Size=0", [] { return Font_Size; }, 4},
        {"Font_Size=500", [] { return Font_Size; }, 72},
        {"Scroll_Font_Size=1", [] { return Scroll_Font_Size; }, 4},
        {"Max_Scroll_Lines=0", [] { return Max_Scroll_Lines; }, 1},
        {"Font_Cache_Size=15", [] { return Font_Cache_Size; }, 10},
        {"Font_Cache_Size=-2", [] { return Font_Cache_Size; }, 0},
        {"Proxy_Port=-25536", [] { return Proxy_Port; }, 40000},
        {"Baud_Rate=110", [] { return Baud_Rate; }, 110},
        {"Default_Port=junk", [] { return DefCommPort; }, 0},
        {"Color_Fore_R=300", [] { return Color_Fore_R; }, 300},
    };
    std::string f = path("edited.zty");
    for (const auto& c : cases) {
        // The section name is in lower case here, unlike in a saved file, and must still be found:
        // section names are compared without regard to case.
        write_file(f, std::string("[zentyl1]\n") + c.line + "\n");
        load_configuration(nullptr, f.c_str());
        EXPECT_EQ(c.get(), c.expected) << c.line;
    }
}

TEST_F(SetupFileTest, TextKeysAreCutAndAnEmptyValueStaysEmpty) {
    std::string f = path("text.zty");
    // Font_Name is present with nothing after the equals sign, while Dial_String is missing
    // altogether. Only the missing key may fall back to its default; the empty one has to load as
    // empty text. The 150 letters are cut to 99, which leaves room for the closing null in 100
    // bytes.
    write_file(f, "[Zentyl1]\nFont_Name=\nInit_String=" + std::string(150, 'a') + "\n");
    load_configuration(nullptr, f.c_str());
    EXPECT_STREQ(Face_Name, "");
    EXPECT_EQ(std::string(Init_String), std::string(99, 'a'));
    EXPECT_STREQ(Dial_String, "atdt");
}

TEST_F(SetupFileTest, FontsFollowTheSizesAndTheSavedCellWidth) {
    std::string f = path("fonts.zty");
    // The four variants are a missing key, which loads as -1, then zero, a negative width and a
    // usable one. Only the last may reach the fonts as their width.
    for (const char* old : {"", "Old_Size_X=0\n", "Old_Size_X=-4\n", "Old_Size_X=9\n"}) {
        write_file(f, std::string("[Zentyl1]\nFont_Size=15\nScroll_Font_Size=9\nScroll_Font_Name=Courier New\n") + old);
        load_configuration(nullptr, f.c_str());
        // These stop the test on a null font, since the font data read below would mean nothing
        // without one.
        ASSERT_NE(hFont, nullptr);
        ASSERT_NE(uFont, nullptr);
        ASSERT_NE(hFont_Scroll, nullptr);
        LOGFONT got;
        ASSERT_TRUE(GetObjectFont(hFont, &got));
        // 15 points at 96 dots per inch are 15 * 96 / 72 = 20 pixels. The minus sign asks for that
        // character height rather than for a cell height.
        EXPECT_EQ(got.lfHeight, -20);
        EXPECT_EQ(got.lfUnderline, 0);
        // A width of 0 leaves the choice to the font mapper, which is what a saved width of zero
        // or less has to lead to. The 9 is passed on as it is.
        EXPECT_EQ(got.lfWidth, Old_Size_X > 0 ? Old_Size_X : 0) << old;
        ASSERT_TRUE(GetObjectFont(uFont, &got));
        EXPECT_EQ(got.lfUnderline, 1);
        ASSERT_TRUE(GetObjectFont(hFont_Scroll, &got));
        // The scroll font follows its own size, 9 * 96 / 72 = 12, but shares the saved cell width
        // with the main font.
        EXPECT_EQ(got.lfHeight, -12);
        EXPECT_EQ(got.lfWidth, Old_Size_X > 0 ? Old_Size_X : 0);
    }
}

TEST_F(SetupFileTest, AnAdjustmentNeverShrinksTheCellBelowOnePixel) {
    std::string f = path("adjust.zty");
    // No usual cell is 30000 pixels wide or high, so both adjustments have to be limited by the
    // load.
    write_file(f, "[Zentyl1]\nAdjust_Font_X=-30000\nAdjust_Font_Y=-30000\n");
    HDC dc = CreateCompatibleDC(nullptr);
    load_configuration(dc, f.c_str());
    // The metrics must come from the font that this load created, so it is selected before they
    // are read.
    SelectObject(dc, hFont);
    TEXTMETRIC tm;
    GetTextMetrics(dc, &tm);
    // With an average width of 10 and a maximum of 20, the cell is 30 * 19 / 40 = 14 in whole
    // numbers, plus the adjustment, plus 1. For a result of 1 the load must have raised
    // Adjust_Font_X from -30000 to -14. The product is taken before the division, as the other
    // order would round differently.
    EXPECT_EQ((tm.tmAveCharWidth + tm.tmMaxCharWidth) * 19 / 40 + Adjust_Font_X + 1, 1);
    EXPECT_EQ(tm.tmHeight + Adjust_Font_Y, 1);
    DeleteDC(dc);
}

TEST_F(SetupFileTest, ListsRoundTripWithTotalsAndLineEndsOfCommands) {
    std::string f = path("lists.zty");
    // beta goes in first, yet Alpha is expected at index 0: the dialing list is kept in order of
    // name, not of adding.
    add_dialing_name("beta", "555-1234", 0);
    add_dialing_name("Alpha", "host.example", 4000);
    add_keyboard_redefine(224, "0");
    add_keyboard_redefine(130, "look^m");
    add_reactive_command("eat", "hungry", "eat bread\r\ndrink water\r\n");
    save_configuration(f.c_str());
    EXPECT_EQ(value_of(f, "Dialing_Directory", "Dial_Total"), "2");
    EXPECT_EQ(value_of(f, "Dialing_Directory", "Dial_Name_0"), "Alpha");
    EXPECT_EQ(value_of(f, "Dialing_Directory", "Dial_Port_0"), "4000");
    // Keyboard entries keep the order in which they were added, so 224 has index 0 and 130 has
    // index 1.
    EXPECT_EQ(value_of(f, "Keyboard_Redefines", "Keyboard_Character_1"), "130");
    // A value in such a file ends with its line, so the carriage return and line feed of a command
    // are stored as the bytes 0x81 and 0x80 and turned back on loading. The expected text is split
    // in two because a \x escape takes in every hex digit that follows: joined up, the d of
    // "drink" would become part of the number.
    EXPECT_EQ(value_of(f, "Reactive_Commands", "Reactive_Command_0"),
              "eat bread\x81\x80" "drink water\x81\x80");

    // Without emptying the lists, the checks below could pass on the entries added at the top.
    remove_all_dialing_names();
    remove_all_keyboard_redefines();
    remove_all_reactive_commands();
    load_configuration(nullptr, f.c_str());
    // The count is asserted because the lines below read through dial_list, which is null for an
    // empty list.
    ASSERT_EQ(count_dialing_names(), 2);
    EXPECT_STREQ(dial_list->dial_name, "Alpha");
    EXPECT_STREQ(dial_list->dial_number, "host.example");
    EXPECT_EQ(dial_list->dial_port, 4000);
    ASSERT_NE(keyboard_list, nullptr);
    EXPECT_EQ(keyboard_list->keyboard_character, 224);
    ASSERT_NE(keyboard_list->next, nullptr);
    EXPECT_STREQ(keyboard_list->next->keyboard_output, "look^m");
    ASSERT_NE(reactive_list, nullptr);
    EXPECT_STREQ(reactive_list->command, "eat bread\r\ndrink water\r\n");
    EXPECT_STREQ(reactive_list->trigger, "hungry");

    // A second load adds the entries and commands again; keys stay single.
    load_configuration(nullptr, f.c_str());
    EXPECT_EQ(count_dialing_names(), 4);
    int keys = 0, commands = 0;
    for (auto* p = keyboard_list; p; p = p->next) ++keys;
    for (auto* p = reactive_list; p; p = p->next) ++commands;
    EXPECT_EQ(keys, 2);
    EXPECT_EQ(commands, 2);
}

TEST_F(SetupFileTest, StaleHigherNumberedKeysStayAndAreIgnored) {
    std::string f = path("stale.zty");
    for (const char* n : {"a", "b", "c"}) add_dialing_name(n, "1", 0);
    save_configuration(f.c_str());
    // The list is a, b, c, so removing its head twice leaves c, which moves from index 2 to index
    // 0.
    remove_dialing_name(dial_list);
    remove_dialing_name(dial_list);
    save_configuration(f.c_str());
    EXPECT_EQ(value_of(f, "Dialing_Directory", "Dial_Total"), "1");
    // The second save rewrote index 0 and the total but did not delete the Dial_Name_2 of the
    // first save. Only the total of 1 keeps a later load from taking that old key as an entry.
    EXPECT_EQ(value_of(f, "Dialing_Directory", "Dial_Name_2"), "c");
    remove_all_dialing_names();
    load_configuration(nullptr, f.c_str());
    ASSERT_EQ(count_dialing_names(), 1);
    EXPECT_STREQ(dial_list->dial_name, "c");
}

TEST_F(SetupFileTest, TotalsBeyondTheStoredEntriesAddEmptyOnes) {
    std::string f = path("total.zty");
    // Only index 0 of the three dialing entries is stored, so the other two load with empty names,
    // and the port x counts as 0. A Reactive_Total of junk also counts as 0, so the stored
    // Reactive_Name_0 is never turned into an entry.
    write_file(f, "[Dialing_Directory]\nDial_Total=3\nDial_Name_0=zz\nDial_Number_0=1\nDial_Port_0=x\n"
                  "[Reactive_Commands]\nReactive_Total=junk\nReactive_Name_0=a\n"
                  "[Keyboard_Redefines]\nKeyboard_Total=1\nKeyboard_Character_0=300\nKeyboard_Output_0=q\n");
    load_configuration(nullptr, f.c_str());
    ASSERT_EQ(count_dialing_names(), 3);
    // Empty names sort ahead of zz, which puts the one stored entry last, at index 2.
    EXPECT_STREQ(dial_list->dial_name, "");
    EXPECT_STREQ(dial_entry_at(2)->dial_name, "zz");
    EXPECT_EQ(dial_entry_at(2)->dial_port, 0);
    EXPECT_EQ(reactive_list, nullptr);
    ASSERT_NE(keyboard_list, nullptr);
    // Only the low byte of the character is kept: 300 - 256 = 44.
    EXPECT_EQ(keyboard_list->keyboard_character, 300 & 0xFF);
}

TEST_F(SetupFileTest, SavingKeepsOtherKeysAndSections) {
    std::string f = path("keep.zty");
    write_file(f, "; mine\n[Other]\nx=1\n[Zentyl1]\nMy_Own=2\nFont_Size=9\n");
    save_configuration(f.c_str());
    EXPECT_EQ(value_of(f, "Other", "x"), "1");
    EXPECT_EQ(value_of(f, "Zentyl1", "My_Own"), "2");
    // The key was 9 in the file and is 12 in memory, so a save overwrites the program's own keys
    // while leaving My_Own beside them.
    EXPECT_EQ(value_of(f, "Zentyl1", "Font_Size"), "12");
    // A comment line is not a key, so a save that rebuilt the file from its keys alone would lose
    // it.
    EXPECT_NE(read_file(f).find("; mine"), std::string::npos);
}

TEST_F(SetupFileTest, DefaultConfigEntryOfTheUserProfile) {
    // The first read expects an empty name, so the user profile must hold no such entry when the
    // test starts.
    Config_Name[0] = 0;
    read_default_config_name();
    EXPECT_STREQ(Config_Name, "");
    write_default_config_name("/tmp/some.zty");
    // Cleared once more, so that the name checked next can only have come from the profile.
    Config_Name[0] = 0;
    read_default_config_name();
    EXPECT_STREQ(Config_Name, "/tmp/some.zty");
    char out[100];
    // Reading the entry directly pins its section and key. Otherwise the two functions could agree
    // with each other on a different place.
    GetProfileString("Zentyl", "Default_Config", "", out, sizeof out);
    EXPECT_STREQ(out, "/tmp/some.zty");
}
