// Key events to key codes, modifier history, redefinitions and the bytes
// that the terminal window sends for each key.
#include <cstring>

#include "input_fixture.h"
#include "terminal/interpreter.h"

using namespace input_test;

namespace {

// Checks the way from a key press to the bytes sent to the host. Interp_Scan turns a virtual key
// and the modifier bits in Keyboard_Mode into a key code, the redefinition list may replace what
// that code sends, and the terminal window's key handler passes the result on. The table tests set
// Keyboard_Mode directly through scan_with, while the sending tests use press, which builds the
// modifier state from key events. Keyboard_Mode and the redefinition list are globals that carry
// over from step to step, so the order of rows and calls matters wherever a test does not reset
// them.
constexpr std::uint16_t NONE = 0, SH = KM_LEFT_SHIFT, RSH = KM_RIGHT_SHIFT, CT = KM_CTRL, CT2 = KM_CTRL2,
                        CAPS = KM_CAPS;

struct ScanCase {
    std::uint16_t mode;
    int vk;
    int expected;
};

// Overwrites the whole modifier state, so cases do not depend on each other. The scan code is 0
// because the keys tested this way are told apart by their virtual key alone.
std::int16_t scan_with(std::uint16_t mode, int vk) {
    Keyboard_Mode = mode;
    return Interp_Scan(static_cast<WPARAM>(vk), key_data(0));
}

}  // namespace

// A result of -1 means that the key has no translation, which differs from the 0 that a modifier
// key returns. Page Up and Page Down give 2 and 6, the same codes as Ctrl+B and Ctrl+F, so later
// stages cannot tell them apart.
TEST_F(Input, FixedTableOfKeyCodes) {
    const ScanCase cases[] = {
        // Tab, whatever the modifiers.
        {NONE, 0x09, 9}, {SH | CT, 0x09, 9},
        // Cursor and editing keys are not changed by modifiers.
        {NONE, 0x26, 244}, {SH, 0x28, 245}, {CT, 0x25, 246}, {SH | CT, 0x27, 247}, {NONE, 0x2D, 248},
        {CT, 0x2E, 249}, {SH, 0x24, 250}, {NONE, 0x23, 251}, {CT, 0x21, 2}, {SH, 0x22, 6},
        // Escape, Backspace (BS by default), Return, Space.
        {NONE, 0x1B, 27}, {CT, 0x1B, 27}, {NONE, 0x08, 8}, {SH, 0x08, 8}, {NONE, 0x0D, 13}, {CT, 0x20, 32},
        // Ctrl with the other keys.
        {CT, 0x36, 30}, {CT, 0xBD, 31}, {CT, 0xDC, 28}, {CT, 0xDD, 29}, {CT2, 0x36, 30}, {CT, 0x32, -1},
        {CT, 0xDB, -1}, {CT, 0x30, -1}, {CT | SH, 0xBA, -1},
        // Shifted characters of the US layout.
        {SH, 0x30, ')'}, {SH, 0x31, '!'}, {SH, 0x32, '@'}, {SH, 0x33, '#'}, {SH, 0x34, '$'}, {SH, 0x35, '%'},
        {RSH, 0x36, '^'}, {SH, 0x37, '&'}, {SH, 0x38, '*'}, {SH, 0x39, '('}, {SH, 0xBA, ':'}, {SH, 0xBB, '+'},
        {SH, 0xBC, '<'}, {SH, 0xBD, '_'}, {SH, 0xBE, '>'}, {SH, 0xBF, '?'}, {SH, 0xC0, '~'}, {SH, 0xDB, '{'},
        {SH, 0xDC, '|'}, {SH, 0xDD, '}'}, {SH, 0xDE, '"'},
        // Unshifted digits and punctuation; Caps Lock does not change them.
        {NONE, 0x30, '0'}, {NONE, 0x35, '5'}, {CAPS, 0x39, '9'}, {NONE, 0xBA, ';'}, {NONE, 0xBB, '='},
        {NONE, 0xBC, ','}, {NONE, 0xBD, '-'}, {NONE, 0xBE, '.'}, {NONE, 0xBF, '/'}, {NONE, 0xC0, '`'},
        {NONE, 0xDB, '['}, {NONE, 0xDC, '\\'}, {NONE, 0xDD, ']'}, {CAPS, 0xDE, '\''},
        // Keys without a translation.
        {NONE, 0x13, -1}, {NONE, 0x90, -1}, {SH, 0x13, -1}, {CT, 0x13, -1}, {NONE, 0x2C, -1}, {NONE, 0x12, -1},
    };
    for (const ScanCase& c : cases)
        EXPECT_EQ(scan_with(c.mode, c.vk), c.expected) << "mode " << c.mode << " key 0x" << std::hex << c.vk;
}

TEST_F(Input, FunctionKeysKeypadAndLetters) {
    // F5 is 0x74, so n is 4: it gives 132 alone, 204 with Shift, 216 with Ctrl and 132 again with
    // both.
    for (int n = 0; n < 12; ++n) {
        EXPECT_EQ(scan_with(NONE, 0x70 + n), 128 + n) << n;
        EXPECT_EQ(scan_with(SH, 0x70 + n), 200 + n) << n;
        EXPECT_EQ(scan_with(RSH, 0x70 + n), 200 + n) << n;
        EXPECT_EQ(scan_with(CT, 0x70 + n), 212 + n) << n;
        EXPECT_EQ(scan_with(SH | CT, 0x70 + n), 128 + n) << n;  // both held count as none
    }
    // The keypad block maps straight to 224 to 239 whatever the modifiers, so keypad 5 (0x65) is
    // 229 and can be redefined apart from the digit 5 of the main row.
    for (int k = 0x60; k <= 0x6F; ++k) {
        EXPECT_EQ(scan_with(NONE, k), 224 + k - 0x60);
        EXPECT_EQ(scan_with(SH | CT | CAPS, k), 224 + k - 0x60);
    }
    // Caps Lock and Shift cancel each other, and Ctrl overrides both. For 'A', which is 65, the
    // results are 97 plain, 65 with either Shift or Caps Lock, 97 with the two together and 1 with
    // Ctrl.
    for (int k = 'A'; k <= 'Z'; ++k) {
        EXPECT_EQ(scan_with(NONE, k), k + 32);
        EXPECT_EQ(scan_with(SH, k), k);
        EXPECT_EQ(scan_with(CT, k), k - 64);
        EXPECT_EQ(scan_with(CT | SH, k), k - 64);
        EXPECT_EQ(scan_with(CAPS, k), k);
        EXPECT_EQ(scan_with(CAPS | SH, k), k + 32);
        EXPECT_EQ(scan_with(CAPS | CT, k), k - 64);
    }
    // Zero makes Backspace send 127; 1 gives 8, as does the fixture's start value of -1.
    Bs_Is_Del = 0;
    EXPECT_EQ(scan_with(NONE, 0x08), 127);
    Bs_Is_Del = 1;
    EXPECT_EQ(scan_with(NONE, 0x08), 8);
}

TEST_F(Input, ModifierStateFollowsScanCodes) {
    struct Event {
        bool up;
        int vk, scan;
        int code;              // what Interp_Scan returns on a key-down
        std::uint16_t after;   // Keyboard_Mode afterwards
    };
    // The rows form one continuous history, each starting from the mode that the row before left,
    // so they cannot be reordered freely. Each Shift and Ctrl key has its own bit, so releasing
    // one leaves its partner held. Caps Lock flips on the key-down, and its release changes
    // nothing.
    const Event history[] = {
        {false, 0x10, LSHIFT, 0, SH},         {false, 0x10, RSHIFT, 0, SH | RSH},
        {true, 0x10, LSHIFT, 0, RSH},         {true, 0x10, LSHIFT, 0, RSH},  // a second release changes nothing
        {true, 0x10, RSHIFT, 0, NONE},        {false, 0x11, LCTRL, 0, CT},
        {false, 0x11, CTRL2, 0, CT | CT2},    {true, 0x11, LCTRL, 0, CT2},
        {true, 0x11, CTRL2, 0, NONE},         {false, 0x14, 0x3A, 0, CAPS},
        {true, 0x14, 0x3A, 0, CAPS},          {false, 0x14, 0x3A, 0, NONE},
        {false, 0x10, 0x2B, -1, NONE},        {false, 0x11, 0x38, -1, NONE},  // other scan codes: no bit
        {false, 0x41, 0x1E, 'a', NONE},       {true, 0x41, 0x1E, 0, NONE},
    };
    for (const Event& e : history) {
        // Releases are checked by their effect on the mode alone; the code column is not read for
        // them.
        if (e.up) Keyup_Scan(static_cast<WPARAM>(e.vk), key_data(e.scan, true));
        else EXPECT_EQ(Interp_Scan(static_cast<WPARAM>(e.vk), key_data(e.scan)), e.code);
        EXPECT_EQ(Keyboard_Mode, e.after) << "vk 0x" << std::hex << e.vk << " scan 0x" << e.scan;
    }
}

TEST_F(Input, KeysSendTheirBytes) {
    struct KeyCase {
        int vk;
        std::initializer_list<int> held;
        const char* bytes;
        int length;
    };
    // Codes without a special meaning go out as the single byte of their value, such as 0xf8 for
    // Insert (248). The cursor keys become escape sequences, and Home and End become whole
    // commands ending in a carriage return.
    const KeyCase cases[] = {
        {0x41, {}, "a", 1},           {0x41, {LSHIFT}, "A", 1},      {0x41, {LCTRL}, "\x01", 1},
        {0x74, {LSHIFT, LCTRL}, "\x84", 1}, {0x74, {RSHIFT}, "\xcc", 1}, {0x74, {LCTRL}, "\xd8", 1},
        {0x70, {}, "\x80", 1},        {0x7B, {}, "\x8b", 1},         {0x70, {LSHIFT}, "\xc8", 1},
        {0x7B, {LSHIFT}, "\xd3", 1},  {0x70, {LCTRL}, "\xd4", 1},    {0x7B, {LCTRL}, "\xdf", 1},
        {0x21, {}, "\x02", 1},        {0x22, {}, "\x06", 1},         {0x2D, {}, "\xf8", 1},
        {0x2E, {}, "\xf9", 1},        {0x26, {}, "\33[A", 3},        {0x28, {}, "\33[B", 3},
        {0x27, {}, "\33[C", 3},       {0x25, {}, "\33[D", 3},        {0x24, {}, ":0\r", 3},
        {0x23, {}, ":$\r", 3},        {0x0D, {}, "\r", 1},           {0x08, {}, "\b", 1},
        {0x32, {LCTRL}, "", 0},       {0xDB, {LCTRL}, "", 0},        {0x36, {LCTRL}, "\x1e", 1},
        {0xBD, {LCTRL}, "\x1f", 1},   {0x10, {}, "", 0},             {0x65, {}, "5", 1},
        {0x6C, {}, "\xec", 1},        {0x6A, {}, "*", 1},            {0x1B, {}, "\33", 1},
    };
    // With the defaults loaded keypad 5 sends its text "5". Keypad Separator (0x6C) has no
    // default, so its code 236 goes out as the byte 0xec.
    add_keypad_redefines();
    for (const KeyCase& c : cases) {
        sent.clear();
        press(c.vk, c.held);
        EXPECT_EQ(all_sent(), std::string(c.bytes, static_cast<std::size_t>(c.length))) << "key 0x" << std::hex << c.vk;
        // The whole text of a key must leave in one send call, or in none when the key sends
        // nothing.
        EXPECT_LE(sent.size(), 1u);
        // press releases what it held, so a bit left here would mean that a key-up was not matched
        // to its key-down.
        EXPECT_EQ(Keyboard_Mode, 0);
    }
}

TEST_F(Input, CapsLockAndCursorKeyMode) {
    // One full press leaves Caps Lock on, since the key-down alone toggles it. The letters that
    // follow then show 'A' plain, 'a' with Shift and 0x01 with Ctrl.
    press(0x14);
    sent.clear();
    press(0x41);
    press(0x41, {LSHIFT});
    press(0x41, {LCTRL});
    EXPECT_EQ(all_sent(), "Aa\x01");
    // Zero switches the four arrows from ESC [ to ESC O sequences; Home and End keep their
    // commands.
    ANSICursorKeys = 0;
    sent.clear();
    for (int vk : {0x26, 0x28, 0x27, 0x25, 0x24, 0x23}) press(vk);
    EXPECT_EQ(all_sent(), "\33OA\33OB\33OC\33OD:0\r:$\r");
}

TEST_F(Input, ReturnAndLocalEcho) {
    struct ReturnCase {
        int echo, with_nl;
        const char* redefinition;  // null: none
        const char* bytes;
    };
    // In these rows either flag makes Return send CR and LF, even when the key is redefined. The
    // redefinition counts when both flags are off: "ok^m" then sends "ok" and CR.
    const ReturnCase cases[] = {
        {0, 0, nullptr, "\r"},   {1, 0, nullptr, "\r\n"}, {0, 1, nullptr, "\r\n"},
        {0, 0, "ok^m", "ok\r"},  {0, 1, "ok^m", "\r\n"},  {1, 0, "", "\r\n"},
        {0, 0, "", ""},
    };
    for (const ReturnCase& c : cases) {
        // The list outlives a row, so it is emptied first; otherwise a row without a redefinition
        // would still see the one before.
        remove_all_keyboard_redefines();
        // Null leaves the key at its default, while an empty text is a real redefinition that
        // silences it.
        if (c.redefinition) add_keyboard_redefine(13, c.redefinition);
        Local_Echo = static_cast<std::int16_t>(c.echo);
        Return_With_NL = static_cast<std::int16_t>(c.with_nl);
        sent.clear();
        press(0x0D);
        EXPECT_EQ(all_sent(), c.bytes) << c.echo << c.with_nl << (c.redefinition ? c.redefinition : "-");
    }
}

TEST_F(Input, LocalEchoShowsWhatWasSent) {
    // A blank screen with the cursor at the top left puts the echoed characters at known cells of
    // row 0.
    clear_current_screen();
    Current_Pos_X = 0;
    Current_Pos_Y = 0;
    Local_Echo = 1;
    press(0x48, {LSHIFT});
    press(0x49);
    EXPECT_EQ(all_sent(), "Hi");
    EXPECT_EQ(current_char[0][0], 'H');
    EXPECT_EQ(current_char[0][1], 'i');
}

TEST_F(Input, RedefinitionTexts) {
    struct TranslateCase {
        const char* definition;
        int echo;
        const char* bytes;
    };
    // Only ^m and ^e, in either case, are replaced, by CR and ESC; other carets stay as typed. In
    // "^^m" the first caret finds no match and is copied, then ^m becomes CR. Local echo adds LF
    // after each CR.
    const TranslateCase cases[] = {
        {"go^mlook^M", 0, "go\rlook\r"}, {"go^mlook^M", 1, "go\r\nlook\r\n"}, {"^x", 0, "^x"},
        {"^e[A", 0, "\33[A"},            {"^E^e", 0, "\33\33"},              {"end^", 0, "end^"},
        {"^^m", 0, "^\r"},               {"", 0, ""},                        {"a^mb", 1, "a\r\nb"},
    };
    for (const TranslateCase& c : cases) {
        Local_Echo = static_cast<std::int16_t>(c.echo);
        add_keyboard_redefine(0x8A, c.definition);
        char buf[100];
        // Filled with a visible character, so a missing terminator shows up as trailing X's in the
        // comparison.
        std::memset(buf, 'X', sizeof buf);
        translate_keyboard(find_keyboard_redefine(0x8A), buf);
        EXPECT_STREQ(buf, c.bytes) << c.definition;
    }
    // The longest text of line ends still fits the record's size.
    KEYBOARD_REDEFINE r{};
    // The loop writes 49 pairs, 98 characters, and the zeroed record supplies the terminator. With
    // echo on, each two-character ^m turns into CR and LF, also two, so the result stays at 98 and
    // fits the 100-byte buffer.
    for (int i = 0; i + 1 < 99; i += 2) std::memcpy(r.keyboard_output + i, "^m", 2);
    Local_Echo = 1;
    char buf[100];
    translate_keyboard(&r, buf);
    EXPECT_EQ(std::strlen(buf), 98u);
}

TEST_F(Input, RedefinedKeysInTerminalMode) {
    add_keyboard_redefine(0x80, "go^mlook^M");   // F1
    add_keyboard_redefine(KEY_UP, "north");      // no effect in terminal mode
    add_keyboard_redefine('a', "");              // sends nothing
    add_keyboard_redefine(0x80, "score^m");      // replaces the first
    press(0x70);
    press(0x26);
    press(0x41);
    // Three keys were pressed, but the one with an empty definition makes no send call at all, not
    // even an empty one.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0], "score\r");
    EXPECT_EQ(sent[1], "\33[A");
}

TEST_F(Input, RedefinitionListOrder) {
    add_keypad_redefines();
    std::string codes;
    // The texts follow the key codes 224 to 239 in order, with 236 left out, so the joined string
    // shows both the order and the gap.
    for (KEYBOARD_REDEFINE* r = keyboard_list; r; r = r->next) codes += r->keyboard_output;
    EXPECT_EQ(codes, "0123456789*+-./");
    EXPECT_EQ(find_keyboard_redefine(236), nullptr);
    // Defining a key again moves it to the end.
    add_keyboard_redefine(225, "one");
    KEYBOARD_REDEFINE* last = keyboard_list;
    int count = 1;
    while (last->next) last = last->next, ++count;
    // The count is still 15, so the old record was removed and not left as a duplicate that a
    // search might find first.
    EXPECT_EQ(count, 15);
    EXPECT_EQ(last->keyboard_character, 225);
    EXPECT_STREQ(last->keyboard_output, "one");
    EXPECT_EQ(keyboard_list->keyboard_character, 224);
    EXPECT_EQ(keyboard_list->next->keyboard_character, 226);
    // Removing the head, a middle record and the tail.
    remove_keyboard_redefine(keyboard_list);
    // With the head (224) already gone, this takes "6" out of the middle, and the next call
    // removes the tail, "one". The digits 0, 1 and 6 are therefore missing from the joined text.
    remove_keyboard_redefine(find_keyboard_redefine(230));
    remove_keyboard_redefine(find_keyboard_redefine(225));
    codes.clear();
    for (KEYBOARD_REDEFINE* r = keyboard_list; r; r = r->next) codes += r->keyboard_output;
    EXPECT_EQ(codes, "2345789*+-./");
    // A text longer than the record is cut at 99 characters.
    add_keyboard_redefine(1, std::string(150, 'x').c_str());
    EXPECT_EQ(std::strlen(find_keyboard_redefine(1)->keyboard_output), 99u);
}
