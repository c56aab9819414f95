// Profile files against the INI behaviours the program relies on.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/profile.h"

namespace {

struct TempFile {
    std::string path;
    explicit TempFile(const std::string& content) {
        char name[] = "/tmp/zentyl-profile-XXXXXX";
        int fd = mkstemp(name);
        close(fd);
        path = name;
        std::ofstream(path, std::ios::binary) << content;
    }
    ~TempFile() { std::remove(path.c_str()); }
    std::string read() const {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

std::string get(const TempFile& f, const char* section, const char* key, const char* def = "none") {
    char out[200];
    GetPrivateProfileString(section, key, def, out, sizeof out, f.path.c_str());
    return out;
}

TEST(Profile, ReadsFollowWindowsIniRules) {
    TempFile f(
        "; a comment\n"
        "[Zentyl1]\n"
        "Font_Name =  Courier New  \n"
        "proxy_addr=a=b\n"
        "Font_Size=12\n"
        "font_size=14\n"
        "Bytes=\x80x\x81\n"
        "Negative=-25536\n"
        "Wrapped=40000\n"
        "Word=abc\n"
        "Leading=12abc\n"
        "[Other]\n"
        "Font_Size=99\n");
    struct Row {
        const char *section, *key, *expected;
    } rows[] = {
        {"zentyl1", "FONT_NAME", "Courier New"},  // names without regard to case; blanks trimmed
        {"Zentyl1", "Proxy_Addr", "a=b"},         // a value with "=" inside
        {"Zentyl1", "Font_Size", "12"},           // the first of duplicate keys wins
        {"Zentyl1", "Bytes", "\x80x\x81"},        // bytes pass unchanged
        {"Other", "Font_Size", "99"},
        {"Zentyl1", "Missing", "none"},
        {"Nowhere", "Font_Size", "none"},
    };
    for (const Row& r : rows) EXPECT_EQ(get(f, r.section, r.key), r.expected) << r.section << "/" << r.key;
    EXPECT_EQ(GetPrivateProfileInt("Zentyl1", "Font_Size", 0, f.path.c_str()), 12);
    EXPECT_EQ(GetPrivateProfileInt("Zentyl1", "Negative", 0, f.path.c_str()), -25536);
    EXPECT_EQ(GetPrivateProfileInt("Zentyl1", "Wrapped", 0, f.path.c_str()), -25536);  // signed 16 bits
    EXPECT_EQ(GetPrivateProfileInt("Zentyl1", "Word", 7, f.path.c_str()), 0);           // not a number
    EXPECT_EQ(GetPrivateProfileInt("Zentyl1", "Leading", 7, f.path.c_str()), 12);
    EXPECT_EQ(GetPrivateProfileInt("Zentyl1", "Missing", 7, f.path.c_str()), 7);
    EXPECT_EQ(GetPrivateProfileInt("Zentyl1", "Font_Size", 7, "/nonexistent/zentyl.ini"), 7);
}

TEST(Profile, ReadsAreBoundedByTheBuffer) {
    TempFile f("[S]\nK=0123456789\n");
    char out[5];
    EXPECT_EQ(GetPrivateProfileString("S", "K", "", out, sizeof out, f.path.c_str()), 4);
    EXPECT_STREQ(out, "0123");
}

TEST(Profile, WritesReplaceInPlaceAndKeepEverythingElse) {
    TempFile f("; keep me\n[Zentyl1]\nFont_Size=12\nUnknown_Key=1\n\n[Dialing_Directory]\nDial_Total=0\n");
    ASSERT_TRUE(WritePrivateProfileString("ZENTYL1", "font_size", "14", f.path.c_str()));
    ASSERT_TRUE(WritePrivateProfileString("Zentyl1", "New_Key", "x y", f.path.c_str()));
    ASSERT_TRUE(WritePrivateProfileString("Reactive_Commands", "Reactive_Total", "0", f.path.c_str()));
    EXPECT_EQ(f.read(),
              "; keep me\n[Zentyl1]\nfont_size=14\nUnknown_Key=1\nNew_Key=x y\n\n[Dialing_Directory]\nDial_Total=0\n"
              "\n[Reactive_Commands]\nReactive_Total=0\n");
    EXPECT_EQ(get(f, "Zentyl1", "Font_Size"), "14");
    ASSERT_TRUE(WritePrivateProfileString("Zentyl1", "Unknown_Key", nullptr, f.path.c_str()));
    EXPECT_EQ(get(f, "Zentyl1", "Unknown_Key"), "none");
}

TEST(Profile, AMissingFileIsCreated) {
    std::string path = "/tmp/zentyl-profile-new-" + std::to_string(getpid()) + ".zty";
    std::remove(path.c_str());
    ASSERT_TRUE(WritePrivateProfileString("Zentyl1", "Default_Port", "-1", path.c_str()));
    char out[20];
    GetPrivateProfileString("Zentyl1", "Default_Port", "", out, sizeof out, path.c_str());
    EXPECT_STREQ(out, "-1");
    std::remove(path.c_str());
}

TEST(Profile, AnUnwritableFileIsLeftAsItWas) {
    char dir[] = "/tmp/zentyl-ro-XXXXXX";
    ASSERT_TRUE(mkdtemp(dir));
    std::string path = std::string(dir) + "/setup.zty";
    std::ofstream(path) << "[Zentyl1]\nFont_Size=12\n";
    chmod(dir, 0500);  // no new files (the temporary one) in the directory
    bool root = geteuid() == 0;
    BOOL ok = WritePrivateProfileString("Zentyl1", "Font_Size", "14", path.c_str());
    if (!root) {
        EXPECT_FALSE(ok);
    }
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    if (!root) {
        EXPECT_EQ(s.str(), "[Zentyl1]\nFont_Size=12\n");
    }
    chmod(dir, 0700);
    std::remove(path.c_str());
    rmdir(dir);
}

TEST(Profile, AWriteInterruptedBeforeTheRenameLeavesTheOldFile) {
    // The new contents go to a temporary file beside the old one; until the
    // rename the old file is whole. A temporary file left behind by a crash
    // changes nothing.
    TempFile f("[Zentyl1]\nFont_Size=12\n");
    std::ofstream(f.path + ".tmp-crashed") << "[Zentyl1]\nFont_Size=";
    EXPECT_EQ(get(f, "Zentyl1", "Font_Size"), "12");
    ASSERT_TRUE(WritePrivateProfileString("Zentyl1", "Font_Size", "16", f.path.c_str()));
    EXPECT_EQ(get(f, "Zentyl1", "Font_Size"), "16");
    std::remove((f.path + ".tmp-crashed").c_str());
}

TEST(Profile, TheUserProfileCreatesItsDirectory) {
    std::string dir = "/tmp/zentyl-user-" + std::to_string(getpid());
    std::string path = dir + "/zentyl/zentyl.ini";
    SetUserProfilePath(path.c_str());
    ASSERT_TRUE(WriteProfileString("Zentyl", "Default_Config", "/home/me/mud.zty"));
    char out[100];
    GetProfileString("Zentyl", "default_config", "", out, sizeof out);
    EXPECT_STREQ(out, "/home/me/mud.zty");
    std::remove(path.c_str());
    rmdir((dir + "/zentyl").c_str());
    rmdir(dir.c_str());
    SetUserProfilePath("");
}

}  // namespace
