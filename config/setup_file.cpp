// Loading and saving the setup file through the profile routines. The main
// section is "Zentyl1" in every copy of the program; the lists have their
// own sections with a total and numbered keys.
#include "config/setup_file.h"
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include "config/dialing.h"
#include "config/settings.h"
#include "config/settings_dialogs.h"
#include "input/keyboard.h"
#include "input/reactive.h"
#include "link/network.h"
#include "link/send.h"
#include "link/serial_settings.h"
#include "link/telnet.h"
#include "platform/gdi.h"
#include "platform/profile.h"
#include "render/glyph_cache.h"
#include "render/paint.h"
#include "scrollback/window.h"
#include "terminal/map_window.h"
#include "terminal/screen_model.h"

namespace {

// A face name longer than the font record holds is cut, and the rest of the
// field cleared.
void copy_face_name(char (&field)[LF_FACESIZE], const char* name) {
    // One byte is kept back for the terminator: with a field of 32 bytes, a 40-character name
    // keeps its first 31.
    std::size_t n = std::min<std::size_t>(std::strlen(name), LF_FACESIZE - 1);
    // The clearing also supplies the terminator, because the copy below moves exactly n bytes and
    // adds none.
    std::memset(field, 0, sizeof field);
    std::memcpy(field, name, n);
}

// Loading and saving both take their section names from here. Changing one makes the lists in
// existing setup files unreachable.
constexpr const char* DIAL_SECTION = "Dialing_Directory";
constexpr const char* KEYBOARD_SECTION = "Keyboard_Redefines";
constexpr const char* REACTIVE_SECTION = "Reactive_Commands";

// The caller's buffer must hold at least 20 characters, the size passed to snprintf.
void main_section(char* out) { std::snprintf(out, 20, "Zentyl%d", 1); }

// An empty name names no file: every key then takes its default.
int read_int(const char* section, const char* key, int def, const char* file) {
    // A null name is treated like an empty one, so callers need not check before reading.
    if (!file || !*file) return def;
    // Values wrap to signed 16 bits: 40000 in the file is returned as -25536. Limits applied later
    // see the wrapped number.
    return static_cast<std::int16_t>(GetPrivateProfileInt(section, key, def, file));
}

// Leaves a terminated text of at most size - 1 characters in out, whether it came from the file or
// from the default. The size must be at least 1.
void read_text(const char* section, const char* key, const char* def, char* out, int size, const char* file) {
    if (!file || !*file) {
        std::strncpy(out, def, size - 1);
        // strncpy adds no terminator when the default fills the buffer, so it is set by hand.
        out[size - 1] = 0;
        return;
    }
    GetPrivateProfileString(section, key, def, out, size, file);
    out[size - 1] = 0;
}

// A list total: read as text and converted; missing or not a number is 0.
int read_total(const char* section, const char* key, const char* file) {
    char text[100];
    read_text(section, key, "", text, sizeof text, file);
    // The total wraps to 16 bits too. 40000 turns negative, and a loop counting up from 0 to it
    // then makes no pass at all.
    return static_cast<std::int16_t>(std::atoi(text));
}

// Flags: ±1 reads as set unless -1; 1/0 reads as set unless 0.
std::int16_t read_flag_pm(const char* section, const char* key, int def, const char* file) {
    // A stored 0 therefore counts as set here. A default of -1 means off when the key is missing.
    return read_int(section, key, def, file) != -1 ? 1 : 0;
}
// A stored -1 counts as set here, the reverse of the ±1 form. Each key must be read with the form
// it is written in, or an off flag comes back on.
std::int16_t read_flag_10(const char* section, const char* key, int def, const char* file) {
    return read_int(section, key, def, file) != 0 ? 1 : 0;
}

// Both bounds must fit 16 bits and lo must not exceed hi. With bounds 10 and 80, a value of 200
// gives 80 and one of 3 gives 10.
std::int16_t clamp16(int v, int lo, int hi) { return static_cast<std::int16_t>(v < lo ? lo : (v > hi ? hi : v)); }

// Narrows to signed 16 bits just as read_int does, so whatever is written reads back as the same
// 16-bit pattern. The longest text, -32768, fits the buffer easily.
void write_int(const char* section, const char* key, int value, const char* file) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", static_cast<int>(static_cast<std::int16_t>(value)));
    WritePrivateProfileString(section, key, text, file);
}
// Counterpart of read_flag_pm: any nonzero flag is stored as 1, and off is stored as -1 because a
// 0 would read back as set.
void write_flag_pm(const char* section, const char* key, int flag, const char* file) {
    WritePrivateProfileString(section, key, flag ? "1" : "-1", file);
}
// Counterpart of read_flag_10, where off has to be 0 because a -1 would read back as set.
void write_flag_10(const char* section, const char* key, int flag, const char* file) {
    WritePrivateProfileString(section, key, flag ? "1" : "0", file);
}

// The buffer must hold 40 characters and the pattern must contain exactly one %d. The longest
// prefix in use, Keyboard_Character_, takes 19, which leaves room for any int index.
void numbered_key(char* out, const char* pattern, int i) { std::snprintf(out, 40, pattern, i); }

// Values of a hand-edited file are limited so that nothing indexes outside
// its table or overflows.
void limit_loaded_values() {
    Size_Y = clamp16(Size_Y, 10, 80);
    Bits_Per_Byte = clamp16(Bits_Per_Byte, 6, 8);
    Parity = clamp16(Parity, 0, 4);
    Contrast_Value = clamp16(Contrast_Value, 0, 100);
    Font_Size = clamp16(Font_Size, 4, 72);
    Scroll_Font_Size = clamp16(Scroll_Font_Size, 4, 72);
    // Only a lower bound is needed, since read_int has already kept the value within 16 bits.
    if (Max_Scroll_Lines < 1) Max_Scroll_Lines = 1;
    Font_Cache_Size = clamp16(Font_Cache_Size, 0, 10);
    // This is a coarse limit that needs no font. limit_cell_adjustment tightens the negative side
    // later, once the real cell size can be measured.
    Adjust_Font_X = clamp16(Adjust_Font_X, -100, 100);
    Adjust_Font_Y = clamp16(Adjust_Font_Y, -100, 100);
}

// The adjustments may not shrink the cell below one pixel: measured on the
// new terminal font.
void limit_cell_adjustment(HDC hDC) {
    // Without a context or a font nothing can be measured, and the adjustments keep the ±100
    // limit.
    if (!hDC || !hFont) return;
    // GetTextMetrics describes the font currently selected, so the terminal font has to be
    // selected before measuring.
    HGDIOBJ old = SelectObject(hDC, hFont);
    TEXTMETRIC tm;
    if (GetTextMetrics(hDC, &tm)) {
        // Integer arithmetic, rounded down before the 1 is added: average and maximum widths of 10
        // give 20 * 19 / 40 = 9, so base_x is 10. An adjustment of -15 is then raised to 1 - 10 =
        // -9, leaving a cell one pixel wide.
        int base_x = (tm.tmAveCharWidth + tm.tmMaxCharWidth) * 19 / 40 + 1;
        if (base_x + Adjust_Font_X < 1) Adjust_Font_X = static_cast<std::int16_t>(1 - base_x);
        // The height follows the same rule: a font 16 pixels high allows no adjustment below -15.
        if (tm.tmHeight + Adjust_Font_Y < 1) Adjust_Font_Y = static_cast<std::int16_t>(1 - tm.tmHeight);
    }
    // The earlier object goes back in even when measuring failed, so hFont does not stay selected
    // in the caller's context and can be deleted on the next load.
    SelectObject(hDC, old);
}

// Builds three fonts from the one global record lf, changing only some fields between them: the
// terminal font, its underlined twin, and the scrollback font. Afterwards lf describes the
// scrollback font, not the terminal one.
void create_fonts(HDC hDC) {
    int pixels_per_inch = GetDeviceCaps(hDC, LOGPIXELSY);
    // The fonts of an earlier load are released first; otherwise every further load would leak
    // their handles.
    if (hFont) DeleteObject(hFont);
    if (uFont) DeleteObject(uFont);
    hFont = uFont = nullptr;
    // The whole record is cleared because lfWidth is set only under a condition below, and a width
    // from an earlier load would otherwise survive.
    lf = LOGFONT{};
    lf.lfQuality = 1;
    lf.lfOutPrecision = 1;
    lf.lfClipPrecision = 2;
    lf.lfPitchAndFamily = 0x31;
    // A negative lfHeight asks for the character height rather than the cell height. Points become
    // pixels at 72 to the inch: 12 points at 96 pixels per inch give -16.
    lf.lfHeight = -MulDiv(Font_Size, pixels_per_inch, 72);
    // Without a positive stored width, such as the default of -1, lfWidth stays 0 and the font
    // mapper picks the width that suits the height.
    if (Old_Size_X > 0) lf.lfWidth = Old_Size_X;
    copy_face_name(lf.lfFaceName, Face_Name);
    lf.lfWeight = Font_Bold;
    lf.lfUnderline = 0;
    hFont = CreateFontIndirect(&lf);
    // Everything but the underline stays equal, so underlined text matches the normal font in
    // face, size and weight.
    lf.lfUnderline = 1;
    uFont = CreateFontIndirect(&lf);
    if (hFont_Scroll) DeleteObject(hFont_Scroll);
    // The record still carries the underline of uFont, which must be switched off before the
    // scrollback font is made from it.
    lf.lfUnderline = 0;
    copy_face_name(lf.lfFaceName, Scroll_Face_Name);
    lf.lfWeight = Scroll_Font_Bold;
    lf.lfHeight = -MulDiv(Scroll_Font_Size, pixels_per_inch, 72);
    hFont_Scroll = CreateFontIndirect(&lf);
}

// Entries are added to whatever the lists already hold; nothing here empties them. A caller that
// wants only the file's entries must clear the lists first.
void load_lists(const char* file) {
    char key[40];
    int total = read_total(DIAL_SECTION, "Dial_Total", file);
    for (int i = 0; i < total; ++i) {
        char dname[100], number[100], port[100];
        // Entries are numbered from 0, so a total of 3 reads the keys ending in 0, 1 and 2. A
        // missing key gives an empty text or port 0, and the entry is still added.
        numbered_key(key, "Dial_Name_%d", i);
        read_text(DIAL_SECTION, key, "", dname, sizeof dname, file);
        numbered_key(key, "Dial_Number_%d", i);
        read_text(DIAL_SECTION, key, "", number, sizeof number, file);
        numbered_key(key, "Dial_Port_%d", i);
        read_text(DIAL_SECTION, key, "", port, sizeof port, file);
        add_dialing_name(dname, number, static_cast<std::int16_t>(std::atoi(port)));
    }
    total = read_total(KEYBOARD_SECTION, "Keyboard_Total", file);
    for (int i = 0; i < total; ++i) {
        char output[100];
        numbered_key(key, "Keyboard_Character_%d", i);
        int code = read_int(KEYBOARD_SECTION, key, 0, file);
        numbered_key(key, "Keyboard_Output_%d", i);
        read_text(KEYBOARD_SECTION, key, "", output, sizeof output, file);
        // Only the low byte of the code counts: 300 becomes 44, and -1 becomes 255.
        add_keyboard_redefine(static_cast<std::uint8_t>(code & 0xFF), output);
    }
    total = read_total(REACTIVE_SECTION, "Reactive_Total", file);
    // Static storage keeps the 4000 bytes off the stack. A longer command is cut to 3999
    // characters.
    static char command[4000];
    for (int i = 0; i < total; ++i) {
        char rname[100], trigger[100];
        numbered_key(key, "Reactive_Name_%d", i);
        read_text(REACTIVE_SECTION, key, "", rname, sizeof rname, file);
        numbered_key(key, "Reactive_Trigger_%d", i);
        read_text(REACTIVE_SECTION, key, "", trigger, sizeof trigger, file);
        numbered_key(key, "Reactive_Command_%d", i);
        read_text(REACTIVE_SECTION, key, "", command, sizeof command, file);
        // Undoes the substitution made on saving: 0x80 becomes a line feed and 0x81 a carriage
        // return. The cast matters where char is signed, because the byte 0x80 would then be -128
        // and never equal 0x80.
        for (char* p = command; *p; ++p) {
            if (static_cast<unsigned char>(*p) == 0x80) *p = 10;
            else if (static_cast<unsigned char>(*p) == 0x81) *p = 13;
        }
        add_reactive_command(rname, trigger, command);
    }
}

}  // namespace

// Overwrites every setting listed here, using the default for each missing key, so no value of an
// earlier setup stays behind. With a null or empty name all settings take their defaults and no
// list entries are added.
void load_configuration(HDC hDC, const char* name) {
    char section[20];
    main_section(section);
    const char* f = name;
    // The size passed with each text must not exceed the array it fills, since read_text writes a
    // terminator at its last position.
    read_text(section, "Font_Name", "Courier New", Face_Name, 100, f);
    Font_Size = read_int(section, "Font_Size", 12, f);
    Font_Bold = read_int(section, "Font_Bold", 0, f);
    Contrast_Value = read_int(section, "Contrast_Value", 50, f);
    read_text(section, "Scroll_Font_Name", "Courier New", Scroll_Face_Name, 100, f);
    Scroll_Font_Size = read_int(section, "Scroll_Font_Size", 10, f);
    Scroll_Font_Bold = read_int(section, "Scroll_Font_Bold", 0, f);
    read_text(section, "Init_String", "at&f&c1&d2", Init_String, 100, f);
    read_text(section, "Dial_String", "atdt", Dial_String, 100, f);
    read_text(section, "Hangup_String", "ath", Hangup_String, 100, f);
    read_text(section, "Proxy_Addr", "", Proxy_Addr, 100, f);
    // The unsigned cast recovers ports above 32767: 50000 is saved as -15536 and turns back into
    // 50000 here.
    Proxy_Port = static_cast<std::uint16_t>(read_int(section, "Proxy_Port", 0, f));
    DefCommPort = read_int(section, "Default_Port", 0, f);
    Baud_Rate = read_int(section, "Baud_Rate", 19200, f);
    Stop_Bits = read_int(section, "Stop_Bits", 0, f);
    Parity = read_int(section, "Parity", 0, f);
    Bits_Per_Byte = read_int(section, "Bits_Per_Byte", 8, f);
    Color_Fore_R = read_int(section, "Color_Fore_R", -1, f);
    Color_Fore_G = read_int(section, "Color_Fore_G", -1, f);
    Color_Fore_B = read_int(section, "Color_Fore_B", -1, f);
    Color_Back_R = read_int(section, "Color_Back_R", -1, f);
    Color_Back_G = read_int(section, "Color_Back_G", -1, f);
    Color_Back_B = read_int(section, "Color_Back_B", -1, f);
    // The defaults decide what a file without these keys gets: DSR and software flow control off,
    // CTS on.
    Hardware_Flow_Control_DSR = read_flag_pm(section, "HW_Flow_Ctl_DSR", -1, f);
    Alias_ON = read_flag_10(section, "Anti_Alias", 0, f);
    Hardware_Flow_Control_CTS = read_flag_pm(section, "HW_Flow_Ctl_CTS", 1, f);
    Software_Flow_Control = read_flag_pm(section, "SW_Flow_Ctl", -1, f);
    Size_Y = read_int(section, "Screen_Size", 25, f);
    Adjust_Font_X = read_int(section, "Adjust_Font_X", 0, f);
    Adjust_Font_Y = read_int(section, "Adjust_Font_Y", 0, f);
    Default_Dial = read_int(section, "Default_Dial", 0, f);
    Origin.x = read_int(section, "Origin_X", 0, f);
    Origin.y = read_int(section, "Origin_Y", 0, f);
    Buffer_Origin.x = read_int(section, "Buffer_Origin_X", 0, f);
    Buffer_Origin.y = read_int(section, "Buffer_Origin_Y", 0, f);
    Buffer_Size.x = read_int(section, "Buffer_Size_X", 400, f);
    Buffer_Size.y = read_int(section, "Buffer_Size_Y", 300, f);
    Boarder_On = read_int(section, "Boarder_On", 0, f);
    // Read as a plain number, not through a flag helper, so the default of -1 stays -1 in memory.
    Bs_Is_Del = read_int(section, "Bs_Is_Del", -1, f);
    WINSOCK_DEBUG = read_flag_pm(section, "Winsock_Debug", -1, f);
    Return_With_NL = read_flag_pm(section, "Return_With_NL", -1, f);
    Max_Scroll_Lines = read_int(section, "Max_Scroll_Lines", 5, f);
    Display_Size_X = read_int(section, "Display_Size_X", 100, f);
    Display_Size_Y = read_int(section, "Display_Size_Y", 100, f);
    Display_Pos_X = read_int(section, "Display_Pos_X", 2, f);
    Display_Pos_Y = read_int(section, "Display_Pos_Y", 2, f);
    Font_Cache_Size = read_int(section, "Font_Cache_Size", 0, f);
    Fast_Text_Mode = read_int(section, "Fast_Text_Mode", 0, f);
    // This key holds the font width that was current at the last save, and create_fonts uses it as
    // lfWidth.
    Old_Size_X = read_int(section, "Old_Size_X", -1, f);
    // Must follow the last read and precede the font creation, which computes heights from
    // Font_Size and Scroll_Font_Size.
    limit_loaded_values();

    create_fonts(hDC);
    // Has to come after create_fonts, because it measures the new hFont.
    limit_cell_adjustment(hDC);
    load_lists(f);
}

// The counterpart of load_configuration: a key added to one needs the same name, section and
// number or flag form in the other. A null or empty name returns false before any write is
// started.
bool save_configuration(const char* name) {
    if (!name || !*name) return false;
    char section[20];
    main_section(section);
    const char* f = name;
    // Every key goes into the file in memory, and the file is replaced once at
    // the end: a save is whole or not at all, and long lists do not rewrite
    // the file for each key.
    BeginProfileWrites(f);
    // There is no return between here and EndProfileWrites. Any exit added in between must also
    // end the started writes.
    WritePrivateProfileString(section, "Font_Name", Face_Name, f);
    write_int(section, "Font_Size", Font_Size, f);
    write_int(section, "Font_Bold", Font_Bold, f);
    write_int(section, "Contrast_Value", Contrast_Value, f);
    WritePrivateProfileString(section, "Scroll_Font_Name", Scroll_Face_Name, f);
    write_int(section, "Scroll_Font_Size", Scroll_Font_Size, f);
    write_int(section, "Scroll_Font_Bold", Scroll_Font_Bold, f);
    WritePrivateProfileString(section, "Init_String", Init_String, f);
    WritePrivateProfileString(section, "Dial_String", Dial_String, f);
    WritePrivateProfileString(section, "Hangup_String", Hangup_String, f);
    WritePrivateProfileString(section, "Proxy_Addr", Proxy_Addr, f);
    write_int(section, "Proxy_Port", Proxy_Port, f);
    write_int(section, "Default_Port", DefCommPort, f);
    write_int(section, "Baud_Rate", Baud_Rate, f);
    write_int(section, "Stop_Bits", Stop_Bits, f);
    write_int(section, "Parity", Parity, f);
    write_int(section, "Bits_Per_Byte", Bits_Per_Byte, f);
    write_int(section, "Color_Fore_R", Color_Fore_R, f);
    write_int(section, "Color_Fore_G", Color_Fore_G, f);
    write_int(section, "Color_Fore_B", Color_Fore_B, f);
    write_int(section, "Color_Back_R", Color_Back_R, f);
    write_int(section, "Color_Back_G", Color_Back_G, f);
    write_int(section, "Color_Back_B", Color_Back_B, f);
    write_flag_pm(section, "HW_Flow_Ctl_DSR", Hardware_Flow_Control_DSR, f);
    write_flag_10(section, "Anti_Alias", Alias_ON, f);
    write_flag_pm(section, "HW_Flow_Ctl_CTS", Hardware_Flow_Control_CTS, f);
    write_flag_pm(section, "SW_Flow_Ctl", Software_Flow_Control, f);
    write_int(section, "Screen_Size", Size_Y, f);
    write_int(section, "Adjust_Font_X", Adjust_Font_X, f);
    write_int(section, "Adjust_Font_Y", Adjust_Font_Y, f);
    write_int(section, "Default_Dial", Default_Dial, f);
    write_int(section, "Origin_X", Origin.x, f);
    write_int(section, "Origin_Y", Origin.y, f);
    write_int(section, "Buffer_Origin_X", Buffer_Origin.x, f);
    write_int(section, "Buffer_Origin_Y", Buffer_Origin.y, f);
    write_int(section, "Buffer_Size_X", Buffer_Size.x, f);
    write_int(section, "Buffer_Size_Y", Buffer_Size.y, f);
    write_int(section, "Boarder_On", Boarder_On, f);
    write_int(section, "Bs_Is_Del", Bs_Is_Del, f);
    write_flag_pm(section, "Winsock_Debug", WINSOCK_DEBUG, f);
    write_flag_pm(section, "Return_With_NL", Return_With_NL, f);
    write_int(section, "Max_Scroll_Lines", Max_Scroll_Lines, f);
    write_int(section, "Display_Size_X", Display_Size_X, f);
    write_int(section, "Display_Size_Y", Display_Size_Y, f);
    write_int(section, "Display_Pos_X", Display_Pos_X, f);
    write_int(section, "Display_Pos_Y", Display_Pos_Y, f);
    write_int(section, "Font_Cache_Size", Font_Cache_Size, f);
    write_int(section, "Fast_Text_Mode", Fast_Text_Mode, f);
    // Stored from Size_Font_X, not from Old_Size_X, so the next load starts with the width in use
    // now.
    write_int(section, "Old_Size_X", Size_Font_X, f);

    char key[40];
    int i = 0;
    // Loading reads no further than this total, so keys with higher numbers from a longer list are
    // ignored if the file still has them.
    write_int(DIAL_SECTION, "Dial_Total", count_dialing_names(), f);
    for (DIAL_DIRECTORY* p = dial_list; p; p = p->next, ++i) {
        numbered_key(key, "Dial_Name_%d", i);
        WritePrivateProfileString(DIAL_SECTION, key, p->dial_name, f);
        numbered_key(key, "Dial_Number_%d", i);
        WritePrivateProfileString(DIAL_SECTION, key, p->dial_number, f);
        numbered_key(key, "Dial_Port_%d", i);
        write_int(DIAL_SECTION, key, p->dial_port, f);
    }
    int n = 0;
    // The entries are counted in a pass of their own because the total is written ahead of them.
    for (KEYBOARD_REDEFINE* p = keyboard_list; p; p = p->next) ++n;
    write_int(KEYBOARD_SECTION, "Keyboard_Total", n, f);
    i = 0;
    for (KEYBOARD_REDEFINE* p = keyboard_list; p; p = p->next, ++i) {
        numbered_key(key, "Keyboard_Character_%d", i);
        write_int(KEYBOARD_SECTION, key, p->keyboard_character, f);
        numbered_key(key, "Keyboard_Output_%d", i);
        WritePrivateProfileString(KEYBOARD_SECTION, key, p->keyboard_output, f);
    }
    n = 0;
    for (REACTIVE_ITEM* p = reactive_list; p; p = p->next) ++n;
    write_int(REACTIVE_SECTION, "Reactive_Total", n, f);
    i = 0;
    static char command[4000];
    for (REACTIVE_ITEM* p = reactive_list; p; p = p->next, ++i) {
        numbered_key(key, "Reactive_Name_%d", i);
        WritePrivateProfileString(REACTIVE_SECTION, key, p->name, f);
        numbered_key(key, "Reactive_Trigger_%d", i);
        WritePrivateProfileString(REACTIVE_SECTION, key, p->trigger, f);
        // The substitution works on a copy, since the list's own command must keep its real line
        // ends while the program runs.
        std::strncpy(command, p->command, sizeof command - 1);
        command[sizeof command - 1] = 0;
        for (char* c = command; *c; ++c) {
            // A profile value occupies a single line, so line ends inside a command are stored as
            // other bytes: a carriage return and line feed become 0x81 and 0x80.
            if (*c == 10) *c = static_cast<char>(0x80);
            else if (*c == 13) *c = static_cast<char>(0x81);
        }
        numbered_key(key, "Reactive_Command_%d", i);
        WritePrivateProfileString(REACTIVE_SECTION, key, command, f);
    }
    // The results of the single writes are not looked at; success or failure of the whole save is
    // taken from this call.
    return EndProfileWrites() != FALSE;
}

void read_default_config_name() {
    // The empty default leaves Config_Name empty when the entry is missing, and load_configuration
    // then uses its defaults for such a name.
    GetProfileString("Zentyl", "Default_Config", "", Config_Name, sizeof Config_Name);
    Config_Name[sizeof Config_Name - 1] = 0;
}

// The name must not be null. The entry is written from Config_Name after any cutting, so the
// program and the profile hold the same text.
void write_default_config_name(const char* name) {
    std::strncpy(Config_Name, name, sizeof Config_Name - 1);
    Config_Name[sizeof Config_Name - 1] = 0;
    WriteProfileString("Zentyl", "Default_Config", Config_Name);
}
