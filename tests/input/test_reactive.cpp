// Reactive commands: received streams to the commands sent, typed aliases,
// expansion and the name-ordered list.
#include <cstring>

#include "input_fixture.h"
#include "terminal/interpreter.h"

using namespace input_test;

namespace {

// receive() feeds bytes straight to the line collector, while tests that call IO_String go through
// the terminal interpreter first. Line mode must be on, since reactive commands do nothing without
// it.
class Reactive : public Input {
protected:
    void SetUp() override {
        Input::SetUp();
        start_line_mode();
    }
    // Iterating over a std::string passes embedded NULs through, and unsigned char keeps bytes
    // above 127 from turning negative.
    void receive(const std::string& bytes) {
        for (unsigned char c : bytes) add_to_outstring_buffer(c);
    }
    // Each name is followed by a comma, so an empty name still shows, as a comma with nothing
    // before it.
    std::string names() const {
        std::string s;
        for (REACTIVE_ITEM* r = reactive_list; r; r = r->next) s += std::string(r->name) + ",";
        return s;
    }
};

}  // namespace

TEST_F(Reactive, ReceivedLinesFireTheFirstCommandByName) {
    struct StreamCase {
        const char* label;
        std::vector<const char*> commands;  // name, trigger, command, ...
        std::string received;
        std::vector<std::string> sent;
    };
    // A line is searched at its CR or LF, and one command fires per line, the first match in name
    // order. In "$2$$ $T" with "The orc hits you.", $2 gives orc, $$ gives one dollar and $T the
    // whole line: "kill orc$ The orc hits you.". A missing word such as $5 becomes empty, while
    // $0, $x and a final $ stay as written.
    const StreamCase cases[] = {
        {"name order, once at the CR", {"Beta", "HUNGRY", "beta", "alpha", "hungry", "alpha"},
         "You are hungry.\r\n", {"alpha\n"}},
        {"case of the line", {"a", "hungry", "eat"}, "You are HUNGRY\n", {"eat\n"}},
        {"words, dollar, whole line", {"a", "orc", "kill $2$$ $T"}, "The orc hits you.\r\n",
         {"kill orc$ The orc hits you.\n"}},
        {"unknown and final dollars", {"a", "x", "$0 $x $5 $"}, "one x three\r", {"$0 $x  $\n"}},
        {"word nine and lower t", {"a", "9", "$9|$t"}, "1 2 3 4 5 6 7 8 9\r", {"9|1 2 3 4 5 6 7 8 9\n"}},
        {"two-line command", {"a", "door", "n\r\ne"}, "a door\r", {"n\r\ne\n"}},
        {"alias trigger never matches host text", {"a", "[k", "kill"}, "[k orc\r\n", {}},
        {"empty trigger never fires", {"a", "", "never"}, "anything\r\n", {}},
        {"trigger longer than the line", {"a", "hungry and thirsty", "x"}, "hungry\r", {}},
        {"no line end, no search", {"a", "prompt", "x"}, "prompt> ", {}},
        {"prompt searched with what follows", {"a", "> ok", "x"}, "prompt> ok\n", {"x\n"}},
        {"two lines, two commands", {"a", "one", "1", "b", "two", "2"}, "one\r\ntwo\r\n", {"1\n", "2\n"}},
        {"NUL bytes are not part of the line", {"a", "ab", "$T"}, std::string("a\0b\r", 4), {"ab\n"}},
        {"tab, vt and ff stored as blanks", {"a", "a b c d", "$2"}, "a\tb\vc\fd\r", {"b\n"}},
    };
    for (const StreamCase& c : cases) {
        remove_all_reactive_commands();
        // The byte 255 empties the collector. The row without a line end leaves "prompt> " behind,
        // which would otherwise run into the next row's line.
        add_to_outstring_buffer(255);
        // Takes three entries at a time: name, trigger, command. Testing i + 2 instead of
        // subtracting from size() avoids unsigned wrap-around.
        for (std::size_t i = 0; i + 2 < c.commands.size(); i += 3)
            add_reactive_command(c.commands[i], c.commands[i + 1], c.commands[i + 2]);
        sent.clear();
        receive(c.received);
        EXPECT_EQ(sent, c.sent) << c.label;
    }
}

TEST_F(Reactive, LongLinesKeepTheirFirst199Characters) {
    add_reactive_command("tail", "zz", "tail");
    add_reactive_command("word", "a", "$1|$2");
    // 198 a's and one z fill the 199 places. "zz" is therefore not in the line, and "word" fires
    // although "tail" comes first by name. The line is one long word, so $2 is empty.
    receive(std::string(198, 'a') + "zz");  // the second z is dropped
    EXPECT_EQ(reactive_output_buffer_length, 199);
    receive("\r");
    EXPECT_EQ(sent, std::vector<std::string>{std::string(198, 'a') + "z|\n"});
    EXPECT_EQ(reactive_output_buffer_length, 0);
    sent.clear();
    // Neither trigger occurs in this line. The collector must be emptied all the same, or the next
    // line would be added to it.
    receive(std::string(250, 'b') + "\n");
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(reactive_output_buffer_length, 0);
}

TEST_F(Reactive, LineModeOffCollectsNothing) {
    add_reactive_command("a", "hungry", "eat");
    stop_line_mode();
    receive("You are hungry.\r\n");
    EXPECT_TRUE(sent.empty());
    // Text collected while on is emptied by anything fed while off.
    start_line_mode();
    receive("hungry");
    stop_line_mode();
    // The x is not stored, but feeding it while the mode is off drops the waiting "hungry". The CR
    // below then finds an empty line.
    add_to_outstring_buffer('x');
    start_line_mode();
    receive("\r");
    EXPECT_TRUE(sent.empty());
    // 255 empties the line.
    receive("hungry");
    add_to_outstring_buffer(255);
    receive("\r");
    EXPECT_TRUE(sent.empty());
}

TEST_F(Reactive, ReceivedThroughTheInterpreter) {
    clear_current_screen();
    Current_Pos_X = 0;
    Current_Pos_Y = 0;
    reset_scroll_region();
    add_reactive_command("a", "a b", "space");
    add_reactive_command("b", "ab", "[$2]");
    add_reactive_command("c", "green", "colour");
    // A tab moves the cursor but puts nothing into the line; colours are invisible.
    IO_String(nullptr, "a\tb\r\n");
    IO_String(nullptr, "\x1b[32mgr\x1b[0meen\r\n");
    // The first line reached the collector as "ab": had the tab been stored as a blank, command
    // "a" would have fired. "ab" is one word, so $2 is empty and the result is "[]". The colour
    // sequence inside "green" leaves no gap, so that trigger matches.
    EXPECT_EQ(sent, (std::vector<std::string>{"[]\n", "colour\n"}));
}

TEST_F(Reactive, TestModeDoesNotFireItself) {
    clear_current_screen();
    Current_Pos_X = 0;
    Current_Pos_Y = 0;
    reset_scroll_region();
    Input_Send_Capture = nullptr;  // the send path shows the text on the screen
    Test_Mode = 1;
    // The command contains its own trigger. If the text shown in test mode went back into the
    // collector, it would fire itself again and again.
    add_reactive_command("loop", "hungry", "still hungry\r\nhungry $T");
    IO_String(nullptr, "You are hungry.\r\n");
    int shown = 0;
    for (int r = 0; r < Size_Y; ++r)
        if (std::memcmp(current_char[r], "still hungry", 12) == 0) ++shown;
    EXPECT_EQ(shown, 1);
    // Neither the received line nor the command's own output may be left in the collector, or it
    // would be joined to the next line.
    EXPECT_EQ(reactive_output_buffer_length, 0);
    // Lines received afterwards fire again.
    IO_String(nullptr, "\r\nhungry\r\n");
    shown = 0;
    for (int r = 0; r < Size_Y; ++r)
        if (std::memcmp(current_char[r], "still hungry", 12) == 0) ++shown;
    EXPECT_EQ(shown, 2);
    Test_Mode = 0;
}

TEST_F(Reactive, TypedAliases) {
    struct AliasCase {
        const char* typed;
        std::vector<std::string> sent;
    };
    add_reactive_command("kill", "[K", "kill $1");
    add_reactive_command("say", "[say", "say $T!");
    // A host trigger, present to show that typed text does not fire it: "orc [k" is sent as typed.
    add_reactive_command("orc", "orc", "flee");
    // An alias is matched on the first word, ignoring case, and its expansion goes out as one item
    // ending in LF. A plain line goes out as two. $1 and $T refer to what follows the alias word,
    // so "[SAY hello there" gives "say hello there!". With no argument $1 is empty and "kill "
    // keeps its blank.
    const AliasCase cases[] = {
        {"[k orc\r", {"kill orc\n"}},
        {"[k\r", {"kill \n"}},
        {"[K   two words\r", {"kill two\n"}},
        {"[SAY hello there\r", {"say hello there!\n"}},
        {"[kx orc\r", {"[kx orc", "\n"}},   // no alias of that word: sent as typed
        {"orc [k\r", {"orc [k", "\n"}},     // aliases only at the start
    };
    for (const AliasCase& c : cases) {
        sent.clear();
        type(c.typed);
        EXPECT_EQ(sent, c.sent) << c.typed;
    }
    // Without line mode an alias is plain text.
    stop_line_mode();
    sent.clear();
    // Presses [, K and Return as virtual keys. Without line mode each goes out directly, and
    // Return is sent as CR.
    press(0xDB);
    press(0x4B);
    press(0x0D);
    EXPECT_EQ(all_sent(), "[k\r");
}

TEST_F(Reactive, ExpansionLimits) {
    // A word is cut at 199 characters; the expansion at 7999 bytes, LF kept.
    std::string line = std::string(250, 'w') + " end";
    add_reactive_command("a", "[w", "$1|$2");
    sent.clear();
    // Looks the item up by its trigger and passes the line directly, which allows a word longer
    // than the collector would hold. The cut shortens the first word to 199 but does not shift the
    // count: $2 is still "end".
    process_reactive(get_reactive_output("[w"), line.c_str());
    EXPECT_EQ(sent, std::vector<std::string>{std::string(199, 'w') + "|end\n"});
    // Built by hand and not added to the list, with all fields zeroed first. The loop below stops
    // early enough to leave room for the terminating NUL copied with it.
    REACTIVE_ITEM big{};
    std::string command;
    while (command.size() + 4 < sizeof big.command) command += "$T$T";
    std::memcpy(big.command, command.c_str(), command.size() + 1);
    // Each $T grows to 199 bytes: 40 of them make 7960, so the 41st crosses the 7999 limit and is
    // cut part way.
    std::string text(199, 't');
    sent.clear();
    process_reactive(&big, text.c_str());
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].size(), 8000u);
    EXPECT_EQ(sent[0].back(), '\n');
    // Bytes 0 to 7998 are all t and the LF stands at 7999, so the line end is added after the cut
    // and is not lost to it.
    EXPECT_EQ(sent[0].find_first_not_of('t'), 7999u);
    // Nothing at all without line mode.
    stop_line_mode();
    sent.clear();
    process_reactive(&big, "x");
    EXPECT_TRUE(sent.empty());
}

TEST_F(Reactive, Words) {
    struct WordCase {
        const char* text;
        int cnt;
        const char* word;
    };
    // Words are counted from 1 and separated by blanks, tabs, CR or LF, with leading ones skipped.
    // Count 0, a count past the last word, and count 10 give an empty string, the last even though
    // a tenth word exists.
    const WordCase cases[] = {
        {"  The orc\thits\r\nyou. ", 1, "The"}, {"  The orc\thits\r\nyou. ", 3, "hits"},
        {"  The orc\thits\r\nyou. ", 4, "you."}, {"  The orc\thits\r\nyou. ", 5, ""},
        {"a b", 0, ""}, {"a b c d e f g h i j", 10, ""}, {"", 1, ""}, {"   ", 1, ""},
    };
    for (const WordCase& c : cases) {
        char out[REACTIVE_LINE_SIZE];
        // Filling the buffer with X shows that an empty result is really written: without a NUL at
        // the start the comparison would fail.
        std::memset(out, 'X', sizeof out);
        get_word_string(out, c.text, c.cnt);
        EXPECT_STREQ(out, c.word) << c.text << " #" << c.cnt;
    }
}

TEST_F(Reactive, SubstringTest) {
    struct Case {
        const char* test;
        const char* check;
        int found;
    };
    // The first string is looked for inside the second. Case is ignored for the plain letters, but
    // \xe9 and \xc9 remain different bytes.
    const Case cases[] = {
        {"hungry", "You are HUNGRY", 1}, {"HuNgRy", "hungry", 1}, {"ry", "hungry", 1}, {"hungry!", "hungry", 0},
        {"x", "", 0},                    {"\xe9", "\xc9", 0},     {"a b", "ab", 0},   {"[k", "[K", 1},
    };
    for (const Case& c : cases) EXPECT_EQ(istrstri(c.test, c.check), c.found) << c.test << " in " << c.check;
}

TEST_F(Reactive, ListOrderAndRemoval) {
    add_reactive_command("delta", "t", "c");
    add_reactive_command("Bravo", "t", "c");
    add_reactive_command("alpha", "t", "c");
    add_reactive_command("bravo", "t", "second");  // after the equal name
    add_reactive_command("_under", "t", "c");      // '_' sorts after the letters
    add_reactive_command("", "t", "c");
    // Names compare without regard to case, and an equal name goes after those already there. '_'
    // has a code above Z but below a, so its place after the letters holds when case is folded
    // upwards and would change if it were folded downwards.
    EXPECT_EQ(names(), ",alpha,Bravo,bravo,delta,_under,");
    remove_reactive_command(reactive_list);
    // With the head gone, the third node is the second "bravo". Together with the removal of the
    // last node below, this covers the head, the middle and the tail of the list.
    remove_reactive_command(reactive_list->next->next);
    REACTIVE_ITEM* last = reactive_list;
    while (last->next) last = last->next;
    remove_reactive_command(last);
    EXPECT_EQ(names(), "alpha,Bravo,delta,");
    // Long texts are cut to their fields.
    add_reactive_command(std::string(150, 'n').c_str(), std::string(150, 't').c_str(), std::string(5000, 'c').c_str());
    // The name made of n's sorts after "delta", so the new item is the fourth node.
    REACTIVE_ITEM* r = reactive_list->next->next->next;
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(std::strlen(r->name), 99u);
    EXPECT_EQ(std::strlen(r->trigger), 99u);
    EXPECT_EQ(std::strlen(r->command), 3999u);
    remove_all_reactive_commands();
    EXPECT_EQ(reactive_list, nullptr);
}
