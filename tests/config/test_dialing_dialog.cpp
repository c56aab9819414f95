// The dialing directory dialog: the list and fields, Add, Delete, the
// start-up flag and Connect on the modem and the network.
#include "dialog_fixture.h"
#include "link/serial_settings.h"

namespace {
// Control ids of the "Dialing" template; they must match the ids given there.
constexpr int LIST = 201, ADD = 202, DEL = 203, NUMBER = 204, NAME = 205, STARTUP = 206, PORT = 207;
// Reaches the main window when a connection can start. It lies above WM_USER, so RECORDINGPROC
// keeps it.
constexpr UINT ADDRESS_READY = WM_USER + 1;

struct DialingDialogTest : DialogTest {
    void SetUp() override {
        DialogTest::SetUp();
        // The prefix that the modem test expects in front of the number.
        std::strcpy(Dial_String, "atdt");
    }
    // Fills the three fields as a user would and presses Add. Empty strings are typed too, so a
    // number left in the field by the previous selection is replaced instead of being added again.
    void add(HWND d, const char* name, const char* number, const char* port = "") {
        SimulateDlgTyping(d, NAME, name);
        SimulateDlgTyping(d, NUMBER, number);
        SimulateDlgTyping(d, PORT, port);
        SimulateDlgClick(d, ADD);
    }
    std::string title() const {
        char t[200] = "";
        GetWindowText(main_window, t, sizeof t);
        return t;
    }
};
}  // namespace

// Default_Dial is a position counted from 1 in the whole sorted list, unnamed entries included,
// and a negative sign means dial on start-up. The drop-down leaves out the unnamed entry, so its
// index differs: gamma is position 4 but item 2. Choosing item 1, Beta, must therefore give
// position 3, stored as -3.
TEST_F(DialingDialogTest, ShowsNamedEntriesInOrderAndTheSelectedOnesFields) {
    add_dialing_name("gamma", "gamma.example", 23);
    add_dialing_name("", "hidden", 0);
    add_dialing_name("Beta", "10.0.0.2", 4000);
    add_dialing_name("alpha", "555-1234", 0);
    Default_Dial = -4;  // positions: "" 1, alpha 2, Beta 3, gamma 4
    run("Dialing", DIALINGPROC, [&](HWND d) {
        EXPECT_EQ(list_items(d, LIST), (std::vector<std::string>{"alpha", "Beta", "gamma"}));
        EXPECT_EQ(selection(d, LIST), 2);
        EXPECT_EQ(text_of(d, NAME), "gamma");
        EXPECT_EQ(text_of(d, NUMBER), "gamma.example");
        EXPECT_EQ(text_of(d, PORT), "23");
        EXPECT_EQ(IsDlgButtonChecked(d, STARTUP), BST_CHECKED);
        EXPECT_EQ(GetFocus(), GetDlgItem(d, LIST));
        // Choosing a name selects its entry's position, keeping the sign.
        SimulateDlgSelect(d, LIST, 1);
        EXPECT_EQ(Default_Dial, -3);
        EXPECT_EQ(text_of(d, NUMBER), "10.0.0.2");
        EXPECT_EQ(text_of(d, PORT), "4000");
        SimulateDlgClick(d, 2);
    });
    // Cancel does not bring back the earlier selection; a choice in the list counts at once.
    EXPECT_EQ(Default_Dial, -3);
}

// With a com port chosen, the entry's port 77 stays out of the field although it is stored.
TEST_F(DialingDialogTest, SerialConnectionsDoNotShowThePort) {
    DefCommPort = 2;
    add_dialing_name("bbs", "555-1234", 77);
    Default_Dial = 1;
    run("Dialing", DIALINGPROC, [&](HWND d) {
        EXPECT_EQ(text_of(d, NUMBER), "555-1234");
        EXPECT_EQ(text_of(d, PORT), "");
        EXPECT_EQ(IsDlgButtonChecked(d, STARTUP), BST_UNCHECKED);
        SimulateDlgClick(d, 2);
    });
}

// Adding "Foo" replaces "foo", so the count stays at 3. The new entry takes position 2 and becomes
// the selection, and the negative sign of the old -1 carries over, which gives -2.
TEST_F(DialingDialogTest, AddReplacesByNameWithoutRegardToCaseAndSelectsIt) {
    add_dialing_name("alpha", "a", 0);
    add_dialing_name("foo", "old", 1);
    add_dialing_name("zed", "z", 0);
    Default_Dial = -1;
    run("Dialing", DIALINGPROC, [&](HWND d) {
        add(d, "Foo", "new.example", "4000");
        EXPECT_EQ(list_items(d, LIST), (std::vector<std::string>{"alpha", "Foo", "zed"}));
        EXPECT_EQ(selection(d, LIST), 1);
        add(d, "beta", "");  // no number: nothing happens
        add(d, "", "x");     // no name: nothing happens
        EXPECT_EQ(list_items(d, LIST).size(), 3u);
        SimulateDlgClick(d, 2);  // Cancel keeps what Add did
    });
    EXPECT_EQ(count_dialing_names(), 3);
    EXPECT_EQ(Default_Dial, -2);
    // dial_entry_at counts from 0, so index 1 is the entry at position 2.
    DIAL_DIRECTORY* e = dial_entry_at(1);
    EXPECT_STREQ(e->dial_name, "Foo");
    EXPECT_STREQ(e->dial_number, "new.example");
    EXPECT_EQ(e->dial_port, 4000);
}

// The check box flips the sign of Default_Dial. With no selection the value is 0, which has no
// sign to flip, so the first click leaves the box unchecked. After item 2 is chosen the value goes
// from 3 to -3 and back.
TEST_F(DialingDialogTest, DialOnStartupFollowsTheSelection) {
    for (const char* n : {"a", "b", "c"}) add_dialing_name(n, "1", 0);
    run("Dialing", DIALINGPROC, [&](HWND d) {
        SimulateDlgClick(d, STARTUP);
        EXPECT_EQ(Default_Dial, 0);
        EXPECT_EQ(IsDlgButtonChecked(d, STARTUP), BST_UNCHECKED);
        SimulateDlgSelect(d, LIST, 2);
        EXPECT_EQ(Default_Dial, 3);
        SimulateDlgClick(d, STARTUP);
        EXPECT_EQ(Default_Dial, -3);
        EXPECT_EQ(IsDlgButtonChecked(d, STARTUP), BST_CHECKED);
        SimulateDlgClick(d, STARTUP);
        EXPECT_EQ(Default_Dial, 3);
        EXPECT_EQ(IsDlgButtonChecked(d, STARTUP), BST_UNCHECKED);
        SimulateDlgClick(d, 2);
    });
}

// The positions are unnamed 1, a 2 and b 3, so -3 selects b. Deleting it resets the position to 1
// and keeps the sign, giving -1. That is the unnamed entry, which the drop-down does not show, so
// the script has to choose "a" before it can delete that one.
TEST_F(DialingDialogTest, DeleteSelectsTheFirstAndKeepsTheFlagTheLastLeavesNone) {
    add_dialing_name("", "hidden", 0);
    add_dialing_name("a", "1", 0);
    add_dialing_name("b", "2", 0);
    Default_Dial = -3;
    run("Dialing", DIALINGPROC, [&](HWND d) {
        EXPECT_EQ(selection(d, LIST), 1);
        SimulateDlgClick(d, DEL);  // deletes "b", the entry shown as item 1
        EXPECT_EQ(Default_Dial, -1);
        EXPECT_EQ(list_items(d, LIST), (std::vector<std::string>{"a"}));
        SimulateDlgSelect(d, LIST, 0);
        EXPECT_EQ(Default_Dial, -2);
        SimulateDlgClick(d, DEL);
        EXPECT_EQ(list_items(d, LIST).size(), 0u);
        EXPECT_EQ(count_dialing_names(), 1);  // the unnamed entry stays
        SimulateDlgClick(d, 2);
    });
    // The second half starts over with a single entry. Deleting it leaves no position to select,
    // so Default_Dial must become 0.
    remove_all_dialing_names();
    add_dialing_name("only", "1", 0);
    Default_Dial = 1;
    run("Dialing", DIALINGPROC, [&](HWND d) {
        SimulateDlgClick(d, DEL);
        SimulateDlgClick(d, 2);
    });
    EXPECT_EQ(dial_list, nullptr);
    EXPECT_EQ(Default_Dial, 0);
}

// Use_Cmd_Line starts at 1 so that Connect's reset to 0 can be seen. The text sent is the dial
// prefix, a space, the number and the line end, and the title gains the entry's name.
TEST_F(DialingDialogTest, ConnectOnTheModemSendsTheDialCommandAndTitlesTheWindow) {
    DefCommPort = 1;
    add_dialing_name("Home BBS", "555-1234", 0);
    Default_Dial = 1;
    Use_Cmd_Line = 1;
    int result = run("Dialing", DIALINGPROC, [&](HWND d) { SimulateDlgClick(d, 1); });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(sent, (std::vector<std::string>{"atdt 555-1234\n\r"}));
    EXPECT_EQ(title(), "Zentyl:  Home BBS");
    EXPECT_EQ(Use_Cmd_Line, 0);
}

// A dotted address needs no name lookup, so the ready message is already recorded when the dialog
// has closed. No modem text may be sent on this path.
TEST_F(DialingDialogTest, ConnectToADottedAddressStartsAtOnceWithoutATitle) {
    add_dialing_name("lan", "127.0.0.1", 4000);
    Default_Dial = 1;
    Use_Cmd_Line = 1;
    int result = run("Dialing", DIALINGPROC, [&](HWND d) { SimulateDlgClick(d, 1); });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(count_messages(ADDRESS_READY, 0), 1);
    EXPECT_EQ(numerical_address, 1);
    EXPECT_EQ(Use_Cmd_Line, 0);
    EXPECT_EQ(title(), "Zentyl");
    EXPECT_TRUE(sent.empty());
}

// The target is a host name but the proxy is dotted, and the ready message is still expected
// without waiting. It is the proxy's address that is prepared here, not the target's.
TEST_F(DialingDialogTest, ConnectThroughADottedProxy) {
    std::strcpy(Proxy_Addr, "10.1.2.3");
    add_dialing_name("far", "far.example", 23);
    Default_Dial = 1;
    run("Dialing", DIALINGPROC, [&](HWND d) { SimulateDlgClick(d, 1); });
    EXPECT_EQ(count_messages(ADDRESS_READY, 0), 1);
    EXPECT_EQ(title(), "Zentyl");
}

TEST_F(DialingDialogTest, ConnectWhileConnectedIsRefusedAndTheDialogStays) {
    add_dialing_name("lan", "127.0.0.1", 4000);
    Default_Dial = 1;
    // Any value other than INVALID_SOCKET stands for an open connection here; 5 is arbitrary.
    Sock = 5;
    bool still_open = false;
    run("Dialing", DIALINGPROC, [&](HWND d) {
        SimulateDlgClick(d, 1);
        // Asked inside the script because the dialog is gone once run() returns.
        still_open = ActiveDialog() == d;
        SimulateDlgClick(d, 2);
    });
    EXPECT_TRUE(still_open);
    ASSERT_EQ(MessageBoxCount(), 1);
    EXPECT_STREQ(MessageBoxAt(0)->text, "You may not Dial while connected");
    EXPECT_STREQ(MessageBoxAt(0)->caption, "Error");
    EXPECT_EQ(count_messages(ADDRESS_READY, 0), 0);
    // Put back by hand, since TearDown does not reset Sock and tests on other fixtures share it.
    Sock = INVALID_SOCKET;
}

// With one entry in the list, 0 means no selection, and 5 and -7 lie beyond the end with and
// without the start-up sign. Connect still closes with result 1 and clears Use_Cmd_Line, but
// starts nothing. The last run has a valid selection and fails to start for another reason: port 0
// means no connection type.
TEST_F(DialingDialogTest, ConnectWithoutASelectionOrBeyondTheEndOnlyCloses) {
    add_dialing_name("lan", "127.0.0.1", 4000);
    for (int dd : {0, 5, -7}) {
        Default_Dial = static_cast<std::int16_t>(dd);
        Use_Cmd_Line = 1;
        int result = run("Dialing", DIALINGPROC, [&](HWND d) {
            EXPECT_EQ(selection(d, LIST), -1);
            SimulateDlgClick(d, 1);
        });
        EXPECT_EQ(result, 1) << dd;
        EXPECT_EQ(Use_Cmd_Line, 0);
    }
    EXPECT_EQ(count_messages(ADDRESS_READY, 0), 0);
    DefCommPort = 0;  // no connection type chosen
    Default_Dial = 1;
    run("Dialing", DIALINGPROC, [&](HWND d) { SimulateDlgClick(d, 1); });
    EXPECT_EQ(count_messages(ADDRESS_READY, 0), 0);
    EXPECT_TRUE(sent.empty());
}
