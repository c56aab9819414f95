// Profile files against the INI behaviours the program relies on.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/profile.h"

namespace {

// Checks the reading and writing of INI files against real files, with a fresh temporary directory
// for each test. Tests put raw bytes in place, go through the profile functions, and often compare
// the raw file afterwards, so that comments, order and line ends are checked along with values.
// Later tests cover batches, whose writes are held back until the end call, as well as failed
// writes, links and the user's own profile. The simulated failure before the rename is a global
// switch, so TearDown turns it off even when a test stops early.
class ProfileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X characters in place, so this must be a writable array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/zentyl-profile-XXXXXX";
        dir_ = mkdtemp(tmpl);
        path_ = dir_ + "/setup.zty";
    }
    void TearDown() override {
        ProfileFailBeforeRename(false);
        // One test takes away write permission on the directory; without this the removal below
        // could not delete the file in it.
        chmod(dir_.c_str(), 0700);
        std::string cmd = "rm -rf '" + dir_ + "'";
        ASSERT_EQ(system(cmd.c_str()), 0);
    }
    // Replaces the whole file. Binary mode keeps carriage returns and NUL bytes exactly as given.
    void put(const std::string& text) {
        std::ofstream f(path_, std::ios::binary);
        f << text;
    }
    std::string contents() {
        std::ifstream f(path_, std::ios::binary);
        std::stringstream ss;
        ss << f.rdbuf();
        return ss.str();
    }
    // The size passed in must not exceed the 400 bytes of the buffer. The returned length is
    // checked against the string on each call, so this helper does not suit name lists, which hold
    // NUL bytes inside.
    std::string get(const char* section, const char* key, const char* def = "DEF", int size = 200) {
        char buf[400];
        int n = GetPrivateProfileString(section, key, def, buf, size, path_.c_str());
        EXPECT_EQ(n, static_cast<int>(std::string(buf).size()));
        return buf;
    }
    std::string dir_, path_;
};

TEST_F(ProfileTest, ReadsValuesAsWindowsIniFilesDo) {
    // The text is joined from pieces because a plain literal would be cut at its first NUL byte,
    // and the junk behind it would never reach the file.
    put(std::string("; a comment\n"
                    "[Zentyl1]\n"
                    "Nul=Courier New \r") +
        '\0' + '\0' + "junk\n"
        "Font_Name = Courier New  \n"
        "Cr=a\rb\n"
        "font_size=12\n"
        "Init_String=at&f=1&c1\n"
        "Font_Size=99\n"
        "Empty=\n"
        "NoEquals line\n"
        "\t Padded\t=\tx y \t\n"
        "High=\x80\x81z\n"
        "[Other]\n"
        "Font_Name=Other\n"
        "[ZENTYL1]\n"
        "Late=1\n");
    struct Case {
        const char* section;
        const char* key;
        const char* want;
    } cases[] = {
        {"Zentyl1", "Font_Name", "Courier New"},  // blanks around the value are not kept
        {"zentyl1", "FONT_NAME", "Courier New"},  // names match without regard to case
        {"Zentyl1", "Init_String", "at&f=1&c1"},  // "=" inside a value
        {"Zentyl1", "Font_Size", "12"},           // duplicate keys: the first wins
        {"Zentyl1", "Empty", ""},                 // present but empty: not the default
        {"Zentyl1", "Padded", "x y"},
        {"Zentyl1", "Nul", "Courier New"},  // a value ends at a NUL byte, without the blanks before it
        {"Zentyl1", "Cr", "a b"},           // a carriage return inside reads as the blank a write makes of it
        {"Zentyl1", "High", "\x80\x81z"},  // bytes pass unchanged
        {"Zentyl1", "Missing", "DEF"},
        {"Zentyl1", "NoEquals line", "DEF"},
        {"Other", "Font_Name", "Other"},
        {"Nowhere", "Font_Name", "DEF"},
        {"Zentyl1", "Late", "DEF"},  // only the first of two equal sections is read
    };
    // All cases read the same file, so the section and key are printed to show which one failed.
    for (const auto& c : cases) EXPECT_EQ(get(c.section, c.key), c.want) << c.section << "/" << c.key;
}

TEST_F(ProfileTest, ReadingIsBoundedByTheBuffer) {
    put("[S]\nK=0123456789\n");
    // The size counts the terminator: 5 bytes hold four characters, and 1 byte holds only the
    // terminator.
    EXPECT_EQ(get("S", "K", "", 5), "0123");
    EXPECT_EQ(get("S", "K", "", 1), "");
    // A default is cut in the same way as a value found in the file.
    EXPECT_EQ(get("S", "Missing", "abcdefgh", 4), "abc");
    char untouched = 'x';
    // With size 0 there is no room even for a terminator, so the buffer must not be touched.
    EXPECT_EQ(GetPrivateProfileString("S", "K", "", &untouched, 0, path_.c_str()), 0);
    EXPECT_EQ(untouched, 'x');
}

TEST_F(ProfileTest, MissingFileGivesDefaults) {
    EXPECT_EQ(get("S", "K", "dflt"), "dflt");
    EXPECT_EQ(GetPrivateProfileInt("S", "K", 19200, path_.c_str()), 19200);
    char buf[20];
    EXPECT_EQ(GetPrivateProfileString("S", "K", "d", buf, sizeof buf, ""), 1);
    EXPECT_STREQ(buf, "d");
    // A null path acts like a missing file and gives the default.
    EXPECT_EQ(GetPrivateProfileInt("S", "K", -1, nullptr), -1);
}

// Digits count up to the first other character, and the result wraps to 16 bits: 12abc gives 12,
// 40000 gives 40000 - 65536 = -25536, and 65536 gives 0. A key that is present without a number
// gives 0; only the missing key gives the default 5.
TEST_F(ProfileTest, IntegersAreSigned16Bit) {
    put("[S]\nA=42\nB=-1\nC=abc\nD=12abc\nE=-25536\nF=40000\nG=\nH= 7 \nI=--3\nJ=65536\n");
    struct Case {
        const char* key;
        int want;
    } cases[] = {{"A", 42}, {"B", -1}, {"C", 0}, {"D", 12}, {"E", -25536}, {"F", -25536},
                 {"G", 0},  {"H", 7},  {"I", 0}, {"J", 0},  {"Missing", 5}};
    for (const auto& c : cases) EXPECT_EQ(GetPrivateProfileInt("S", c.key, 5, path_.c_str()), c.want) << c.key;
}

TEST_F(ProfileTest, WriteReplacesInPlaceAndKeepsEverythingElse) {
    put("; header comment\n"
        "[Zentyl1]\n"
        "Font_Name=Courier New\n"
        "; keep me\n"
        "Unknown_Key=stays\n"
        "Font_Size=12\n"
        "Font_Size=13\n"
        "\n"
        "[Dialing_Directory]\n"
        "Dial_Total=1\n");
    // The section and key are matched without regard to case, and the file keeps its own spelling.
    // Only the first of the two equal keys changes, the one that reading returns.
    ASSERT_TRUE(WritePrivateProfileString("zentyl1", "FONT_SIZE", "14", path_.c_str()));
    // A new key goes after the last line of its section but before the blank line that closes it,
    // so the gap to the next section stays.
    ASSERT_TRUE(WritePrivateProfileString("Zentyl1", "New_Key", "v", path_.c_str()));
    // A section not yet in the file is added at the end, after a blank line.
    ASSERT_TRUE(WritePrivateProfileString("Reactive_Commands", "Reactive_Total", "0", path_.c_str()));
    EXPECT_EQ(contents(),
              "; header comment\n"
              "[Zentyl1]\n"
              "Font_Name=Courier New\n"
              "; keep me\n"
              "Unknown_Key=stays\n"
              "Font_Size=14\n"
              "Font_Size=13\n"
              "New_Key=v\n"
              "\n"
              "[Dialing_Directory]\n"
              "Dial_Total=1\n"
              "\n"
              "[Reactive_Commands]\n"
              "Reactive_Total=0\n");
    EXPECT_EQ(GetPrivateProfileInt("Zentyl1", "Font_Size", 0, path_.c_str()), 14);
}

TEST_F(ProfileTest, WriteCreatesTheFileAndKeepsHighBytes) {
    // The literal is split before the e because a hex escape takes every hex digit that follows,
    // and e is one.
    ASSERT_TRUE(WritePrivateProfileString("Reactive_Commands", "Reactive_Command_0", "n\x81\x80" "e", path_.c_str()));
    EXPECT_EQ(contents(), "[Reactive_Commands]\nReactive_Command_0=n\x81\x80" "e\n");
    EXPECT_EQ(get("reactive_commands", "reactive_command_0"), "n\x81\x80" "e");
}

TEST_F(ProfileTest, WriteKeepsCrLfFilesAndAFileWithoutFinalBreak) {
    put("[S]\r\nA=1\r\nB=2");
    ASSERT_TRUE(WritePrivateProfileString("S", "B", "3", path_.c_str()));
    ASSERT_TRUE(WritePrivateProfileString("S", "C", "4", path_.c_str()));
    // The line end in use is carried over to new lines, and the last line, which had none, gets
    // one when it is rewritten.
    EXPECT_EQ(contents(), "[S]\r\nA=1\r\nB=3\r\nC=4\r\n");
    EXPECT_EQ(get("S", "A"), "1");
}

TEST_F(ProfileTest, DeletesKeysAndSections) {
    put("[A]\nx=1\ny=2\n[B]\nz=3\n");
    // A null value deletes the key, and a null key deletes the whole section.
    ASSERT_TRUE(WritePrivateProfileString("A", "x", nullptr, path_.c_str()));
    ASSERT_TRUE(WritePrivateProfileString("B", nullptr, nullptr, path_.c_str()));
    // Deleting from a section that is not there succeeds and does not create it.
    ASSERT_TRUE(WritePrivateProfileString("None", "k", nullptr, path_.c_str()));
    EXPECT_EQ(contents(), "[A]\ny=2\n");
}

TEST_F(ProfileTest, ValuesCannotBreakIntoNewLines) {
    ASSERT_TRUE(WritePrivateProfileString("S", "K", "a\nInjected=1\r\n[X]", path_.c_str()));
    EXPECT_EQ(get("S", "Injected"), "DEF");
    // Each line break character becomes one blank, so the CR LF pair leaves two before the
    // bracket.
    EXPECT_EQ(get("S", "K"), "a Injected=1  [X]");
    // Names are refused where values are altered: a changed name would no longer be found under
    // the one the caller used.
    EXPECT_FALSE(WritePrivateProfileString("S", "bad=key", "1", path_.c_str()));
    EXPECT_FALSE(WritePrivateProfileString("S", "bad\nkey", "1", path_.c_str()));
    EXPECT_FALSE(WritePrivateProfileString("S]", "k", "1", path_.c_str()));
    EXPECT_FALSE(WritePrivateProfileString("S", "", "1", path_.c_str()));
}

TEST_F(ProfileTest, EnumeratesSectionsAndKeys) {
    put("[A]\nx=1\n;c\ny=2\n[B]\n");
    char buf[64];
    int n = GetPrivateProfileString("A", nullptr, "", buf, sizeof buf, path_.c_str());
    // The names come back as a list, each closed by a NUL, with one more NUL at the end. The
    // returned length leaves out that last one: for x and y it is 4, so n + 1 covers all 5 bytes.
    EXPECT_EQ(std::string(buf, n + 1), std::string("x\0y\0\0", 5));
    n = GetPrivateProfileString(nullptr, nullptr, "", buf, sizeof buf, path_.c_str());
    EXPECT_EQ(std::string(buf, n + 1), std::string("A\0B\0\0", 5));
    // Three bytes hold only the first name and the two closing NULs, and the length returned is
    // then the size less 2.
    n = GetPrivateProfileString("A", nullptr, "", buf, 3, path_.c_str());
    EXPECT_EQ(n, 1);
    EXPECT_EQ(std::string(buf, 3), std::string("x\0\0", 3));
}

TEST_F(ProfileTest, UnwritableFileIsLeftAsItWas) {
    // Permission bits do not stop root, so this branch uses a path that leads through a plain
    // file, which fails for any user.
    if (geteuid() == 0) {
        // root may write anything; a directory that is not one stands in.
        std::string notDir = dir_ + "/plain";
        std::ofstream(notDir) << "x";
        EXPECT_FALSE(WritePrivateProfileString("S", "K", "v", (notDir + "/f.ini").c_str()));
        return;
    }
    put("[S]\nK=old\n");
    // The directory still allows a rename over the file, so the refusal has to come from the mode
    // of the file itself.
    chmod(path_.c_str(), 0444);
    EXPECT_FALSE(WritePrivateProfileString("S", "K", "new", path_.c_str()));
    EXPECT_EQ(contents(), "[S]\nK=old\n");
    // Now the other way round: the file is writable, but no new file can be created beside it.
    chmod(dir_.c_str(), 0500);
    chmod(path_.c_str(), 0644);
    EXPECT_FALSE(WritePrivateProfileString("S", "K", "new", path_.c_str()));
    EXPECT_EQ(contents(), "[S]\nK=old\n");
}

TEST_F(ProfileTest, WriteInterruptedBeforeRenameLeavesTheOldFile) {
    put("[S]\nK=old\n");
    // A less common mode, so that the check at the end can tell kept permissions from default
    // ones.
    chmod(path_.c_str(), 0640);
    EXPECT_EQ(get("S", "K"), "old");
    ProfileFailBeforeRename(true);
    EXPECT_FALSE(WritePrivateProfileString("S", "K", "new", path_.c_str()));
    ProfileFailBeforeRename(false);
    EXPECT_EQ(contents(), "[S]\nK=old\n");
    // Read through the profile functions as well as raw, because the failed value must not live on
    // in memory either.
    EXPECT_EQ(get("S", "K"), "old");
    // The listing includes hidden names, so a leftover temporary file would raise the count above
    // the one expected file.
    std::string cmd = "test $(ls -A '" + dir_ + "' | wc -l) -eq 1";
    EXPECT_EQ(system(cmd.c_str()), 0) << "no temporary file is left behind";
    ASSERT_TRUE(WritePrivateProfileString("S", "K", "new", path_.c_str()));
    struct stat st;
    ASSERT_EQ(stat(path_.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u) << "the file keeps its permissions";
}

TEST_F(ProfileTest, ABatchOfWritesReachesTheFileOnceAndWholeOrNotAtAll) {
    put("; kept\n[S]\nK=old\nDup=first\nDup=second\n");
    std::string other = dir_ + "/other.ini";
    BeginProfileWrites(path_.c_str());
    EXPECT_TRUE(WritePrivateProfileString("S", "K", "new", path_.c_str()));
    EXPECT_TRUE(WritePrivateProfileString("S", "Dup", "changed", path_.c_str()));
    EXPECT_TRUE(WritePrivateProfileString("T", "A", "1", path_.c_str()));
    EXPECT_TRUE(WritePrivateProfileString("S", "Added", "2", path_.c_str()));
    // A batch covers only the path it was begun with, so this write goes to its file right away.
    EXPECT_TRUE(WritePrivateProfileString("Other", "X", "at once", other.c_str()));
    // Reads see the batch; the file is not touched until it ends; other files are.
    EXPECT_EQ(get("S", "K"), "new");
    EXPECT_EQ(contents(), "; kept\n[S]\nK=old\nDup=first\nDup=second\n");
    // The get helper always reads the fixture's own file, so the other one is read directly.
    char value[20];
    GetPrivateProfileString("Other", "X", "", value, sizeof value, other.c_str());
    EXPECT_STREQ(value, "at once");
    EXPECT_TRUE(EndProfileWrites());
    // The same text as the writes one by one would give.
    EXPECT_EQ(contents(), "; kept\n[S]\nK=new\nDup=changed\nDup=second\nAdded=2\n\n[T]\nA=1\n");
    EXPECT_EQ(get("T", "A"), "1");

    // A batch whose file cannot be written leaves it as it was.
    BeginProfileWrites(path_.c_str());
    EXPECT_TRUE(WritePrivateProfileString("S", "K", "lost", path_.c_str()));
    ProfileFailBeforeRename(true);
    // The writes in the batch reported success, so a failure to save shows only in the result of
    // the end call.
    EXPECT_FALSE(EndProfileWrites());
    ProfileFailBeforeRename(false);
    // The failed batch is dropped, and reads go back to what the file holds.
    EXPECT_EQ(get("S", "K"), "new");
    EXPECT_EQ(contents(), "; kept\n[S]\nK=new\nDup=changed\nDup=second\nAdded=2\n\n[T]\nA=1\n");
    // A batch without writes, and an end without a batch, change nothing.
    BeginProfileWrites(path_.c_str());
    EXPECT_TRUE(EndProfileWrites());
    EXPECT_TRUE(EndProfileWrites());
}

TEST_F(ProfileTest, KeysAddedToEarlierSectionsLeaveLaterOnesFindable) {
    // The last section repeats the name of the first in another case. It must stay hidden from
    // reads and must not receive any writes.
    const std::string start = "; head\n[A]\nx=1\n\n[B]\ny=2\n[a]\nx=shadowed\n";
    // Both ways of writing have to give the same final text, so the same checks run for each.
    for (bool batched : {false, true}) {
        SCOPED_TRACE(batched ? "in a batch" : "one by one");
        put(start);
        if (batched) BeginProfileWrites(path_.c_str());
        const char* f = path_.c_str();
        // Writes alternate between two sections, so each key added to the first moves the second
        // further down. Reading from both after every pair shows whether a remembered position has
        // gone stale.
        for (int i = 0; i < 50; ++i) {
            std::string key = "k" + std::to_string(i), value = std::to_string(i * 7);
            ASSERT_TRUE(WritePrivateProfileString("A", key.c_str(), value.c_str(), f));
            ASSERT_TRUE(WritePrivateProfileString("b", key.c_str(), value.c_str(), f));
            ASSERT_EQ(get("A", key.c_str()), value);
            ASSERT_EQ(get("B", "y"), "2");
            ASSERT_EQ(get("B", key.c_str()), value);
        }
        ASSERT_TRUE(WritePrivateProfileString("A", "x", "changed", f));
        ASSERT_TRUE(WritePrivateProfileString("C", "new", "section", f));
        ASSERT_TRUE(WritePrivateProfileString("A", "k3", nullptr, f));  // a deleted key
        EXPECT_EQ(get("A", "x"), "changed");
        EXPECT_EQ(get("A", "k3"), "DEF");
        EXPECT_EQ(get("A", "k4"), "28");
        EXPECT_EQ(get("C", "new"), "section");
        if (batched) {
            EXPECT_TRUE(EndProfileWrites());
        }
        std::string text = contents();
        // Values are seven times the index, so k4 holds 28; k3 is gone from between its neighbours
        // after the delete.
        EXPECT_EQ(text.find("; head\n[A]\nx=changed\nk0=0\nk1=7\nk2=14\nk4=28\n"), 0u) << text;
        // The first section keeps its blank line after the last added key, 49 * 7 = 343. The
        // second had none, so there the next header follows directly.
        EXPECT_NE(text.find("k49=343\n\n[B]\ny=2\nk0=0\n"), std::string::npos) << text;
        EXPECT_NE(text.find("k49=343\n[a]\nx=shadowed\n\n[C]\nnew=section\n"), std::string::npos) << text;
    }
}

TEST_F(ProfileTest, SeesChangesMadeByOthers) {
    put("[S]\nK=one\n");
    EXPECT_EQ(get("S", "K"), "one");
    // The new text also differs in length, so the change can be seen even if both writes carry the
    // same time stamp.
    put("[S]\nK=a different length\n");
    EXPECT_EQ(get("S", "K"), "a different length");
}

TEST_F(ProfileTest, WritesThroughASymlinkToItsTarget) {
    put("[S]\nK=1\n");
    std::string link = dir_ + "/link.zty";
    ASSERT_EQ(symlink(path_.c_str(), link.c_str()), 0);
    ASSERT_TRUE(WritePrivateProfileString("S", "K", "2", link.c_str()));
    EXPECT_EQ(contents(), "[S]\nK=2\n");
    struct stat st;
    // lstat looks at the link itself. A rename onto the link's own path would have replaced it
    // with a plain file.
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
}

TEST_F(ProfileTest, UserProfileCreatesItsDirectory) {
    std::string profile = dir_ + "/config/zentyl/zentyl.ini";
    // Neither of the two directories in this path exists yet; the first write has to create them.
    SetUserProfilePath(profile.c_str());
    char buf[100];
    EXPECT_EQ(GetProfileString("Zentyl", "Default_Config", "", buf, sizeof buf), 0);
    ASSERT_TRUE(WriteProfileString("Zentyl", "Default_Config", "/home/u/a.zty"));
    // The result is the length without the terminator: the path has 13 characters.
    EXPECT_EQ(GetProfileString("zentyl", "default_config", "", buf, sizeof buf), 13);
    EXPECT_STREQ(buf, "/home/u/a.zty");
    EXPECT_STREQ(UserProfilePath(), profile.c_str());
    SetUserProfilePath("");
    EXPECT_FALSE(WriteProfileString("Zentyl", "Default_Config", "x"));
}

}  // namespace
