// Line-mode editing: key sequences to the line, cursor, offset, selection,
// history and the texts sent.
#include <cstring>

#include "input_fixture.h"
#include "render/cursor.h"

using namespace input_test;

namespace {

// Each key string is one KEY_ code and a terminating 0, so type() can take a key the same way as
// text. Brace initialisation refuses a constant that does not fit in char, hence the casts. The
// tables below write such codes as escapes, for example \xf6 for left and \xf7 for right.
const char LEFT[] = {static_cast<char>(KEY_LEFT), 0};
const char RIGHT[] = {static_cast<char>(KEY_RIGHT), 0};
const char HOME[] = {static_cast<char>(KEY_HOME), 0};
const char END[] = {static_cast<char>(KEY_END), 0};
const char DEL[] = {static_cast<char>(KEY_DELETE), 0};
const char UP[] = {static_cast<char>(KEY_UP), 0};
const char DOWN[] = {static_cast<char>(KEY_DOWN), 0};

// The expected state of the active line. start is the anchor where a selection began and end
// follows the cursor, so start may be the larger: three shift-lefts from 5 give start 5, end 2.
// Both are -1 when nothing is selected.
struct LineState {
    const char* text;
    int cursor, offset, start, end;
};

// Starts each test with line mode on and an empty line. Tests type keys through the fixture,
// compare the active buffer with expect(), and read what was transmitted from sent.
class LineEditor : public Input {
protected:
    void SetUp() override {
        Input::SetUp();
        start_line_mode();
        ASSERT_TRUE(Line_Mode);
    }
    void expect(const LineState& s, const char* label) {
        const LINE_MODE_BUFFER* b = active_line_buffer;
        // A failed ASSERT leaves this helper at once, so the comparisons below do not dereference
        // a null buffer. The label identifies the table row in the failure output.
        ASSERT_NE(b, nullptr) << label;
        EXPECT_STREQ(b->text, s.text) << label;
        EXPECT_EQ(b->cursor, s.cursor) << label;
        EXPECT_EQ(b->offset, s.offset) << label;
        EXPECT_EQ(b->start_highlight, s.start) << label;
        EXPECT_EQ(b->end_highlight, s.end) << label;
    }
};

}  // namespace

TEST_F(LineEditor, EditingSequences) {
    struct Step {
        const char* label;
        const char* keys;     // typed without modifiers
        const char* shifted;  // then these keys with Shift held
        const char* keys_after;
        LineState state;
    };
    // First row traced: "helo" puts the cursor at 4, left moves it to 3, and l goes in there,
    // giving "hello" with the cursor at 4. The one-character selection rows differ by key: delete
    // removes just f, while backspace removes f and then e, leaving "abcd". Backspace at cursor 0
    // leaves even a selected line alone.
    const Step steps[] = {
        {"insert in the middle", "helo", "", "\xf6l", {"hello", 4, 0, -1, -1}},
        {"backspace at 0 is ignored", "ab\xfa\b", "", "", {"ab", 0, 0, -1, -1}},
        {"backspace", "abc\b", "", "", {"ab", 2, 0, -1, -1}},
        {"DEL byte does nothing", "ab\x7f", "", "", {"ab", 2, 0, -1, -1}},
        {"delete at the cursor", "abc\xfa\xf9", "", "", {"bc", 0, 0, -1, -1}},
        {"delete at the end is ignored", "abc\xf9", "", "", {"abc", 3, 0, -1, -1}},
        {"left at 0 stays", "a\xf6\xf6\xf6", "", "", {"a", 0, 0, -1, -1}},
        {"right at the end stays", "ab\xf7\xf7", "", "", {"ab", 2, 0, -1, -1}},
        {"home and end", "abcd\xfa\xf7\xfb", "", "", {"abcd", 4, 0, -1, -1}},
        {"shift-left three times", "abcdef\xf6", "\xf6\xf6\xf6", "", {"abcdef", 2, 0, 5, 2}},
        {"then right clears", "abcdef\xf6", "\xf6\xf6\xf6", "\xf7", {"abcdef", 3, 0, -1, -1}},
        {"one selected, delete", "abcdef", "\xf6", "\xf9", {"abcde", 5, 0, -1, -1}},
        {"one selected, typed over", "abcdef", "\xf6", "X", {"abcdeX", 6, 0, -1, -1}},
        {"one selected, backspace", "abcdef", "\xf6", "\b", {"abcd", 4, 0, -1, -1}},
        {"selection from 0, backspace", "abc\xfa", "\xf7\xf7", "\b", {"c", 0, 0, -1, -1}},
        {"backspace with the cursor at 0 is ignored", "abc", "\xf6\xf6\xf6", "\b", {"abc", 0, 0, 3, 0}},
        {"tab, escape, function keys ignored", "a\t\x1b\x80\x02\x06\x01", "", "", {"a", 1, 0, -1, -1}},
    };
    for (const Step& s : steps) {
        // Restarting discards the previous row's line and selection, so the rows do not depend on
        // each other.
        start_line_mode();
        type(s.keys);
        // Shift is a global state here, not part of the typed string, so it must be set before the
        // middle keys and cleared before the last ones. Left set, it would turn later cursor keys
        // into selections.
        Keyboard_Mode = KM_LEFT_SHIFT;
        type(s.shifted);
        Keyboard_Mode = 0;
        type(s.keys_after);
        expect(s.state, s.label);
        // Editing is local to the line: until a return or control byte is typed, nothing may go
        // out.
        EXPECT_TRUE(sent.empty()) << s.label;
    }
}

TEST_F(LineEditor, ShiftSelectionEnds) {
    type("abcdef");
    // The right Shift key is used here and the left one further down; both have to select.
    Keyboard_Mode = KM_RIGHT_SHIFT;
    type(HOME);
    expect({"abcdef", 0, 0, 6, 0}, "shift-home");
    type(END);  // back to the anchor: no selection
    expect({"abcdef", 6, 0, -1, -1}, "shift-end to the anchor");
    type(LEFT);
    type(RIGHT);  // back to the anchor again
    expect({"abcdef", 6, 0, -1, -1}, "shift-left, shift-right");
    Keyboard_Mode = 0;
    // Without Shift, HOME just moves the cursor to 0. The next shifted move then takes 0 as its
    // anchor, which makes start smaller than end this time.
    type(HOME);
    Keyboard_Mode = KM_LEFT_SHIFT;
    type(RIGHT);
    type(RIGHT);
    Keyboard_Mode = 0;
    expect({"abcdef", 2, 0, 0, 2}, "shift-right twice from 0");
    // Removes characters 0 and 1, and the cursor ends where the selection began.
    type(DEL);
    expect({"cdef", 0, 0, -1, -1}, "delete of the selection");
}

TEST_F(LineEditor, LongLinesScroll) {
    // The row scrolls once the cursor passes column 77.
    for (int i = 0; i < 77; ++i) type("x");
    // The temporary string lives until the end of the full expression, so the pointer inside
    // LineState stays valid throughout expect().
    expect({std::string(77, 'x').c_str(), 77, 0, -1, -1}, "77");
    // The cursor becomes 78, one past the limit, so the offset becomes 78 - 77 = 1.
    type("x");
    EXPECT_EQ(active_line_buffer->offset, 1);
    for (int i = 0; i < 22; ++i) type("y");
    EXPECT_EQ(active_line_buffer->cursor, 100);
    // 78 + 22 characters put the cursor at 100, and typing keeps it 77 past the offset: 100 - 77 =
    // 23.
    EXPECT_EQ(active_line_buffer->offset, 23);
    int column = 0, row = 0;
    Cursor_Cell(&column, &row);
    // The cursor is 77 characters past the offset yet shows in column 78, so the text is drawn one
    // column to the right of its index.
    EXPECT_EQ(column, 78);
    EXPECT_EQ(row, Size_Y - 1);
    type(HOME);
    EXPECT_EQ(active_line_buffer->offset, 0);
    type(END);
    // END from offset 0 scrolls one less than typing did: 100 - 22 = 78, not 77. Both offsets are
    // valid for the same cursor, so the offset depends on how the cursor got there.
    EXPECT_EQ(active_line_buffer->offset, 22);
    EXPECT_EQ(active_line_buffer->cursor, 100);
    // Left back to the first shown character moves the offset with it.
    for (int i = 0; i < 78; ++i) type(LEFT);
    // 100 - 78 = 22 is exactly the offset, so the row has not scrolled yet. The next left passes
    // the edge and takes the offset down to 21.
    EXPECT_EQ(active_line_buffer->cursor, 22);
    EXPECT_EQ(active_line_buffer->offset, 22);
    type(LEFT);
    EXPECT_EQ(active_line_buffer->offset, 21);
    type(END);
    type(HOME);
    // Fifty steps from 0 stay below column 77, so the offset must not move.
    for (int i = 0; i < 50; ++i) type(RIGHT);
    EXPECT_EQ(active_line_buffer->offset, 0);
}

TEST_F(LineEditor, LineLimits) {
    std::string full(LINE_MODE_MAX_TEXT, 'a');
    type(full.c_str());
    type("b");
    // Typing stops at 3999 characters. The last one is still an a, so the extra b was dropped and
    // did not overwrite anything.
    EXPECT_EQ(std::strlen(active_line_buffer->text), 3999u);
    EXPECT_EQ(active_line_buffer->text[3998], 'a');
    // A paste stops at 3997 characters.
    type("\b\b\b\b\b");
    // Five backspaces leave 3994 characters. The paste limit of 3997 leaves room for three of
    // these ten, so "012" goes in and the rest is dropped.
    set_clipboard("0123456789");
    Keyboard_Mode = KM_LEFT_SHIFT;
    type("\xf8");
    Keyboard_Mode = 0;
    EXPECT_EQ(std::strlen(active_line_buffer->text), 3997u);
    EXPECT_EQ(std::string(active_line_buffer->text + 3994), "012");
    EXPECT_EQ(active_line_buffer->cursor, 3997);
    EXPECT_EQ(active_line_buffer->offset, 3999 - 77);  // as typing left it
}

// Return sends the text and the line end as two separate items, and an empty line sends just the
// line end. A control byte first sends pending text with its LF as one item, then itself; with no
// text it goes alone.
TEST_F(LineEditor, SendingLines) {
    struct SendCase {
        const char* label;
        const char* keys;
        std::vector<std::string> sent;
    };
    // The literals are split after each \x escape because a hex escape takes in as many hex digits
    // as follow: "\x04b" would be read as one value, not as 0x04 and then b.
    const SendCase cases[] = {
        {"look", "look\r", {"look", "\n"}},
        {"LF sends too", "look\n", {"look", "\n"}},
        {"empty line", "\r", {"\n"}},
        {"ctrl-c on kill", "kill\x03", {"kill\n", "\x03"}},
        {"ctrl-c on an empty line", "\x03", {"\x03"}},
        {"ctrl-d, x, z, ]", "a\x04" "b\x18" "c\x1a" "d\x1d", {"a\n", "\x04", "b\n", "\x18", "c\n", "\x1a", "d\n", "\x1d"}},
    };
    for (const SendCase& c : cases) {
        start_line_mode();
        sent.clear();
        type(c.keys);
        EXPECT_EQ(sent, c.sent) << c.label;
    }
    // A selection covering the whole line leaves nothing to send before the byte.
    start_line_mode();
    sent.clear();
    type("ab");
    Keyboard_Mode = KM_LEFT_SHIFT;
    type(HOME);
    Keyboard_Mode = 0;
    type("\x03");
    EXPECT_EQ(sent, std::vector<std::string>{"\x03"});
}

TEST_F(LineEditor, RedefinitionEndingInReturnWithLocalEcho) {
    add_keyboard_redefine(0x80, "look^m");
    Local_Echo = 1;
    press(0x70);
    // The ^m in the redefinition acts as return. The first two items are the usual text and line
    // end; with local echo on, this path sends one more "\n".
    EXPECT_EQ(sent, (std::vector<std::string>{"look", "\n", "\n"}));
    // Cursor keys reach the editor even when redefined; Backspace as DEL does nothing.
    sent.clear();
    add_keyboard_redefine(KEY_LEFT, "w");
    Bs_Is_Del = 0;
    // The virtual keys are A, Left and Backspace. Left types its redefinition w into the line, and
    // Backspace removes nothing, so "aw" remains.
    press(0x41);
    press(0x25);
    press(0x08);
    EXPECT_STREQ(active_line_buffer->text, "aw");
    EXPECT_TRUE(sent.empty());
}

// The history is a ring of LINE_MODE_HISTORY buffers that includes the line being typed. Of 25
// sent lines, 19 therefore remain, 7 to 25.
TEST_F(LineEditor, HistoryOfTwentyLines) {
    for (int i = 1; i <= 25; ++i) {
        type(("line " + std::to_string(i)).c_str());
        type("\r");
    }
    int count = 0;
    for (LINE_MODE_BUFFER* b = line_mode_list; b; b = b->next) ++count;
    EXPECT_EQ(count, LINE_MODE_HISTORY);
    // The pointer is kept because an empty text alone would not prove that the walk came back to
    // this same buffer.
    LINE_MODE_BUFFER* typing = active_line_buffer;
    EXPECT_STREQ(typing->text, "");
    // Up walks back through the 19 most recent lines, then comes round.
    for (int i = 25; i >= 7; --i) {
        type(UP);
        EXPECT_STREQ(active_line_buffer->text, ("line " + std::to_string(i)).c_str());
    }
    type(UP);
    EXPECT_EQ(active_line_buffer, typing);
    // Down from the line being typed goes to the oldest entry, the reverse of the last Up.
    type(DOWN);
    EXPECT_STREQ(active_line_buffer->text, "line 7");
    type(UP);
    EXPECT_EQ(active_line_buffer, typing);
    // A recalled line is edited in place and sent where it stands.
    type(UP);
    type("!");
    sent.clear();
    type("\r");
    EXPECT_EQ(sent, (std::vector<std::string>{"line 25!", "\n"}));
    type(UP);
    EXPECT_STREQ(active_line_buffer->text, "");  // the line being typed before
    // The age stamps stay small however many lines are sent.
    for (int i = 0; i < 200; ++i) type("z\r");
    // By now 226 lines have been sent, so a stamp that simply counted them would be well over 100.
    // The stamps have to be renumbered as buffers are reused.
    for (LINE_MODE_BUFFER* b = line_mode_list; b; b = b->next) EXPECT_LT(b->index, 100);
}

TEST_F(LineEditor, UpAndDownKeepEachLineState) {
    type("first\r");
    type("second");
    type(LEFT);
    type(LEFT);
    type(UP);
    EXPECT_STREQ(active_line_buffer->text, "first");
    // The sent line keeps its cursor at the end, 5. The unsent one keeps 6 - 2 = 4 while another
    // line is active.
    EXPECT_EQ(active_line_buffer->cursor, 5);
    type(DOWN);
    EXPECT_STREQ(active_line_buffer->text, "second");
    EXPECT_EQ(active_line_buffer->cursor, 4);
    type(DOWN);  // from the last to the first
    EXPECT_STREQ(active_line_buffer->text, "first");
}

TEST_F(LineEditor, ClipboardCopyAndPaste) {
    type("hello world");
    Keyboard_Mode = KM_LEFT_SHIFT;
    for (int i = 0; i < 5; ++i) type(LEFT);
    // Ctrl replaces Shift here. The copy takes characters 6 to 11 and, unlike a plain cursor move,
    // leaves the selection in place.
    Keyboard_Mode = KM_CTRL;
    type("\xf8");  // Ctrl+Insert: copy
    Keyboard_Mode = 0;
    EXPECT_EQ(clipboard(), "world");
    EXPECT_EQ(active_line_buffer->start_highlight, 11);  // the selection stays
    // END without Shift clears the selection; otherwise the paste would replace "world" instead of
    // adding to it.
    type(END);
    Keyboard_Mode = KM_LEFT_SHIFT;
    type("\xf8");  // Shift+Insert: paste
    Keyboard_Mode = 0;
    EXPECT_STREQ(active_line_buffer->text, "hello worldworld");
    // Only the first line of a two-line clipboard is pasted, over the selection.
    set_clipboard("north\r\nsouth");
    Keyboard_Mode = KM_LEFT_SHIFT;
    // Selects 11 to 16, the second "world". The paste replaces it with "north" and leaves the
    // cursor after it, at 11 + 5 = 16.
    for (int i = 0; i < 5; ++i) type(LEFT);
    type("\xf8");
    Keyboard_Mode = 0;
    EXPECT_STREQ(active_line_buffer->text, "hello worldnorth");
    EXPECT_EQ(active_line_buffer->cursor, 16);
    // Insert alone does nothing; copy without a selection leaves the clipboard.
    type("\xf8");
    Keyboard_Mode = KM_CTRL;
    type("\xf8");
    Keyboard_Mode = 0;
    EXPECT_EQ(clipboard(), "north\r\nsouth");
    EXPECT_STREQ(active_line_buffer->text, "hello worldnorth");
    EXPECT_EQ(MessageBoxCount(), 0);
}

// A paste over a selection must get the clipboard open before it deletes anything. If opening
// fails, the text, the cursor and the selection from 3 to 2 all stay as they were.
TEST_F(LineEditor, ClipboardThatCannotBeOpened) {
    type("abc");
    Keyboard_Mode = KM_LEFT_SHIFT;
    type(LEFT);
    ClipboardFailOpen(true);
    type("\xf8");
    Keyboard_Mode = KM_CTRL;
    type("\xf8");
    Keyboard_Mode = 0;
    ClipboardFailOpen(false);
    ASSERT_EQ(MessageBoxCount(), 1);  // paste complains, copy is silent
    EXPECT_STREQ(MessageBoxAt(0)->text, "Cannot allocate clipboard.");
    EXPECT_STREQ(MessageBoxAt(0)->caption, "Zentyl v1.35");
    expect({"abc", 2, 0, 3, 2}, "selection kept");
}

TEST_F(LineEditor, StartAndStop) {
    type("abc\r");
    type("def");
    start_line_mode();  // again: the history is thrown away
    // The list holds one fresh buffer, so both the sent "abc" and the unsent "def" are gone.
    EXPECT_EQ(line_mode_list, active_line_buffer);
    EXPECT_EQ(line_mode_list->next, nullptr);
    expect({"", 0, 0, -1, -1}, "fresh");
    stop_line_mode();
    sent.clear();
    EXPECT_EQ(Line_Mode, 0);
    EXPECT_EQ(line_mode_list, nullptr);
    EXPECT_EQ(active_line_buffer, nullptr);
    // Both buffer pointers are null after the stop, so the interpreter has to cope with having no
    // active line.
    line_mode_interp("abc\r");  // nothing to edit
    EXPECT_TRUE(sent.empty());
}
