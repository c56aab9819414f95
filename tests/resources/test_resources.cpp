// The program's resources: the menu "MainMenu", the dialog templates with
// their controls, the help file, the icon and the desktop entry.
#include <gtest/gtest.h>

#include <QApplication>
#include <QIcon>
#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/dialog.h"
#include "platform/help.h"
#include "platform/menu.h"
#include "platform/window.h"
#include "resources/resources.h"

namespace {

// One type serves both sides of the comparison: the expected table fills `text`, while entries
// read back from the menu leave it null and keep their texts in a separate vector of strings.
struct Entry {
    int depth;  // 0: top level, 1: inside a menu
    const char* text;
    UINT id;    // 0 for a menu
};
// The table is flat and in display order: a top-level entry is followed directly by the items of
// its own menu. An id of 0 at depth 0 means a menu that opens, so "&Dialing" (105) and "&Buffer"
// (109) are commands sitting in the bar itself, with no items after them. The help test walks the
// same table, so an item added here must also be named in the help text.
const Entry kMainMenu[] = {
    {0, "&File", 0},           {1, "&Open Setup", 106},         {1, "&Save Setup", 107},
    {1, "&Default Setup", 108}, {1, "Spawn &Child", 119},        {1, "E&xit", 101},
    {0, "&Edit", 0},           {1, "&Reset Terminal", 110},     {1, "&Unix Rows Set", 111},
    {1, "Dump &Clipboard", 120}, {1, "&Disconnect", 115},        {1, "&Line Mode", 123},
    {0, "&Options", 0},        {1, "&Config", 102},             {1, "Fo&nt Config", 121},
    {1, "C&omm Config", 122},  {1, "Terminal &Font", 104},      {1, "&Buffer Font", 113},
    {1, "Con&trast", 116},     {1, "&Keyboard", 117},           {1, "&Reactive Commands", 124},
    {0, "&Dialing", 105},      {0, "&Buffer", 109},             {0, "&Help", 0},
    {1, "&Contents", 114},     {1, "&Winsock Status", 118},     {1, "&About Zentyl", 100},
};

// Flattens the loaded menu into the same depth-first order as the table, then compares the two
// index by index. One inserted or missing item therefore fails the count check before any texts
// are compared.
TEST(Resources, MainMenuHasEveryItemInOrder) {
    Register_Resources();
    HMENU menu = LoadMenu(1, "MainMenu");
    ASSERT_NE(menu, nullptr);
    std::vector<Entry> got;
    std::vector<std::string> names;
    char text[64];
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        GetMenuString(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
        HMENU sub = GetSubMenu(menu, i);
        // `text` is overwritten by the next item, so the string has to be copied here; a pointer
        // to the buffer stored in the entry would show the last item's text for all of them.
        names.emplace_back(text);
        // A top-level item with a submenu gets id 0 to match the table's convention; only a direct
        // command is asked for its id.
        got.push_back({0, nullptr, sub ? 0 : GetMenuItemID(menu, i)});
        // `sub` is tested before the count, so a direct command such as "&Dialing" adds its
        // top-level entry and no others.
        for (int k = 0; sub && k < GetMenuItemCount(sub); ++k) {
            GetMenuString(sub, static_cast<UINT>(k), text, sizeof text, MF_BYPOSITION);
            names.emplace_back(text);
            got.push_back({1, nullptr, GetMenuItemID(sub, k)});
        }
    }
    // This has to stop the test on a mismatch, because the loop below runs over `got` and would
    // index past the end of the table if the menu had more items.
    ASSERT_EQ(got.size(), sizeof kMainMenu / sizeof kMainMenu[0]);
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].depth, kMainMenu[i].depth) << i;
        EXPECT_EQ(names[i], kMainMenu[i].text) << i;
        EXPECT_EQ(got[i].id, kMainMenu[i].id) << kMainMenu[i].text;
    }
    DestroyMenu(menu);
}

// A null text skips only the text comparison; the control with this id must still exist in the
// dialog.
struct ControlSpec {
    int id;
    const char* text;  // nullptr: not checked (fields, lists)
};
// Labels are looked up by text among all the controls because no id is listed for them, while
// `controls` are looked up by id.
struct DialogSpec {
    const char* name;
    const char* caption;
    std::vector<ControlSpec> controls;
    std::vector<const char*> labels;  // static texts beside the fields
};

// Built on the first call and kept for the whole run, so the returned reference stays valid. The
// layout test and the help test both read it, which makes a changed caption count in both places.
const std::vector<DialogSpec>& dialogs() {
    static const std::vector<DialogSpec> d = {
        {"AboutBox", "About Zentyl", {{1001, "OK"}}, {"Zentyl", "Version 1.3"}},
        {"Config",
         "Config",
         {{301, nullptr},        {316, nullptr},        {303, "Com Port 1"},    {304, "Com Port 2"},
          {306, "Com Port 3"},   {307, "Com Port 4"},   {309, "Win Sock"},      {313, "WS Debug"},
          {310, "Boarder"},      {312, "BS is DEL"},    {314, "Return w/NL"},   {315, "Fast Text"},
          {305, nullptr},        {308, nullptr},        {311, nullptr},         {302, "ReInitialize"},
          {1, "OK"}},
         {"Lines in Terminal", "Max Scroll Lines", "Init String", "Dial String", "Hangup"}},
        {"Comm_Cfg",
         "Communications Configuration",
         {{108, nullptr},
          {102, nullptr},
          {103, nullptr},
          {104, nullptr},
          {105, "CTS Hardware Flow Control"},
          {107, "DTR Hardware Flow Control"},
          {106, "Software Flow Control"},
          {109, nullptr},
          {110, nullptr},
          {1, "OK"},
          {2, "Cancel"}},
         {"Baud Rate", "Bits", "Parity", "Stop Bits", "Proxy", "Port"}},
        {"Font_Config",
         "Font Configuration",
         {{314, nullptr},
          {102, nullptr},
          {103, nullptr},
          {104, "ForeGnd"},
          {105, "BackGnd"},
          {106, "Smooth"},
          {332, "Hits"},
          {331, "Size"},
          {1, "OK"},
          {2, "Cancel"}},
         {"Font Caches", "Hori Adjust", "Vert Adjust", "Def Color"}},
        {"Contrast", "Contrast", {{101, nullptr}, {1, "OK"}, {2, "Cancel"}}, {}},
        {"Dialing",
         "Dialing Directory",
         {{201, nullptr},
          {206, "Dial on Startup"},
          {207, nullptr},
          {205, nullptr},
          {204, nullptr},
          {1, "Connect"},
          {202, "Add"},
          {203, "Delete"},
          {2, "Cancel"}},
         {"Internet Port", "Name", "Number / Address"}},
        {"Keyboard",
         "Keyboard Redefinitions",
         {{504, "Select"}, {505, "Redefine"}, {506, "Restore"}, {508, "OK"}, {2, "Cancel"}, {503, nullptr}, {507, nullptr}},
         {"Scan Code:"}},
        {"Reactive_Commands",
         "Reactive Command Set",
         {{602, nullptr}, {603, nullptr}, {604, nullptr}, {605, nullptr}, {1, "OK"}, {600, "Add"}, {601, "Delete"}},
         {"List", "Name", "Trigger", "Code"}},
    };
    return d;
}

// The comparisons are strict, so controls that merely touch do not overlap: with a.right = 50 and
// b.left = 50, b.left < a.right is false. Both the horizontal and the vertical spans must
// intersect.
bool overlap(const RECT& a, const RECT& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Answers TRUE to WM_INITDIALOG alone and handles no command, so a dialog under test is ended by
// its script calling EndDialog and not by this procedure.
BOOL QUIETPROC(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

// Each dialog is opened for real and examined from inside by a script. The script is installed
// before DialogBox, which has to run it before returning.
TEST(Resources, EveryDialogHasItsControlsLaidOutWithoutOverlap) {
    Register_Resources();
    for (const DialogSpec& expected : dialogs()) {
        SCOPED_TRACE(expected.name);
        bool ran = false;
        // The lambda holds references to locals of this loop pass, so it must run before the pass
        // ends; the DialogBox call below is in the same pass.
        SetNextDialogScript([&expected, &ran](HWND hDlg) {
            ran = true;
            char caption[80];
            GetWindowText(hDlg, caption, sizeof caption);
            EXPECT_STREQ(caption, expected.caption);
            for (const ControlSpec& c : expected.controls) {
                ASSERT_NE(GetDlgItem(hDlg, c.id), nullptr) << c.id;
                if (!c.text) continue;
                char text[80];
                GetDlgItemText(hDlg, c.id, text, sizeof text);
                EXPECT_STREQ(text, c.text) << c.id;
            }
            // The client size is the limit for each control's rectangle, which must lie wholly
            // inside it, from 0,0 up to and including w,h.
            int w = 0, h = 0;
            DialogClientSize(hDlg, &w, &h);
            std::vector<std::string> texts;
            std::vector<RECT> rects;
            std::vector<bool> frames;
            for (int i = 0; i < DialogControlCount(hDlg); ++i) {
                int id = 0, need = 0;
                RECT r;
                char text[200];
                ASSERT_TRUE(DialogControlAt(hDlg, i, &id, &r, text, sizeof text, &need));
                EXPECT_GE(r.left, 0) << text;
                EXPECT_GE(r.top, 0) << text;
                EXPECT_LE(r.right, w) << text;
                EXPECT_LE(r.bottom, h) << text;
                // `need` is compared with the control's width, so a longer caption or a wider font
                // fails here even if no two controls collide.
                EXPECT_LE(need, r.right - r.left) << "the text \"" << text << "\" fits its control";
                texts.push_back(text);
                rects.push_back(r);
                // The frame encloses other controls by design, so it is left out of the pairwise
                // test below. It still has to pass the bounds and text width checks above.
                bool frame = std::string(text) == "Connection";  // the group box frames its buttons
                frames.push_back(frame);
            }
            // Starting b at a + 1 compares each pair once and never a control with itself.
            for (size_t a = 0; a < rects.size(); ++a)
                for (size_t b = a + 1; b < rects.size(); ++b)
                    if (!frames[a] && !frames[b]) {
                        EXPECT_FALSE(overlap(rects[a], rects[b])) << "\"" << texts[a] << "\" and \"" << texts[b] << "\"";
                    }
            // The match is on the whole text, so "Port" is not satisfied by "Internet Port" or
            // "Com Port 1".
            for (const char* label : expected.labels)
                EXPECT_NE(std::find(texts.begin(), texts.end(), std::string(label)), texts.end()) << label;
            EndDialog(hDlg, 0);
        });
        // The result is the 0 the script gives to EndDialog.
        EXPECT_EQ(DialogBox(1, expected.name, nullptr, QUIETPROC), 0);
        // Without this flag a dialog whose script was never called could pass with none of its
        // controls looked at.
        EXPECT_TRUE(ran);
    }
}

// The phrase must stand within a single control: the texts are joined with line breaks, so words
// split over two controls would not be found. On failure the whole collected text is printed.
TEST(Resources, AboutBoxSaysWhatZentylIs) {
    Register_Resources();
    std::string all;
    SetNextDialogScript([&all](HWND hDlg) {
        for (int i = 0; i < DialogControlCount(hDlg); ++i) {
            char text[200];
            DialogControlAt(hDlg, i, nullptr, nullptr, text, sizeof text);
            all += std::string(text) + "\n";
        }
        EndDialog(hDlg, 0);
    });
    DialogBox(1, "AboutBox", nullptr, QUIETPROC);
    EXPECT_NE(all.find("terminal for text-based multi-user games"), std::string::npos) << all;
}

// Takes its expectations from the menu table and the dialog list, so the help has to keep up with
// both.
TEST(Resources, HelpCoversCommandsDialogsKeysTriggersAndFiles) {
    Register_Resources();
    ASSERT_TRUE(WinHelp(nullptr, "zentyl.hlp", HELP_CONTENTS, 0));
    EXPECT_EQ(HelpWindowTitle(), "Zentyl Help");
    std::string text = HelpWindowText();
    for (const Entry& e : kMainMenu) {
        std::string name = e.text;
        // Removes the mnemonic marks, since the help is searched for the name as the user reads
        // it: "E&xit" becomes "Exit" and "Fo&nt Config" becomes "Font Config".
        name.erase(std::remove(name.begin(), name.end(), '&'), name.end());
        // Menus that only open a list have id 0 and need no mention; "Dialing" and "Buffer" have
        // ids and do.
        if (e.id) {
            EXPECT_NE(text.find(name), std::string::npos) << name;
        }
    }
    for (const DialogSpec& d : dialogs()) EXPECT_NE(text.find(d.caption), std::string::npos) << d.caption;
    // These are plain substring searches, so "$1", "$$" and "[k" stand for themselves and are not
    // patterns.
    for (const char* topic : {"Shift+Insert", "Ctrl+Insert", "$1", "$T", "$$", "[k", "Default_Config", "zentyl.ini",
                              ".zty", "Reactive_Commands", "COM1"})
        EXPECT_NE(text.find(topic), std::string::npos) << topic;
    // Closes the help again so that its window does not stay open for the tests that follow.
    WinHelp(nullptr, "zentyl.hlp", HELP_QUIT, 0);
}

// The icon is read from the application object after registration, while the desktop entry is read
// from the source tree, whose path comes from a macro set by the build.
TEST(Resources, IconAndDesktopEntry) {
    Register_Resources();
    EXPECT_FALSE(QApplication::windowIcon().isNull());
    std::ifstream f(std::string(ZENTYL_SOURCE_DIR) + "/resources/zentyl.desktop");
    ASSERT_TRUE(f.good());
    std::stringstream ss;
    ss << f.rdbuf();
    std::string entry = ss.str();
    // Each piece may be part of a longer line, so "Exec=zentyl" would still be found if arguments
    // followed it.
    for (const char* line : {"[Desktop Entry]", "Type=Application", "Name=Zentyl", "Exec=zentyl", "Icon=zentyl"})
        EXPECT_NE(entry.find(line), std::string::npos) << line;
}

}  // namespace
