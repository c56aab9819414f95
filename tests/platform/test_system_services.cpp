// Starting programs, the clipboard, the help window and the common dialogs.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QColorDialog>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFontDialog>
#include <QGuiApplication>
#include <QClipboard>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "platform/clipboard.h"
#include "platform/common_dialogs.h"
#include "platform/exec.h"
#include "platform/help.h"
#include "platform/message_queue.h"
#include "platform/msgbox.h"

namespace {

// Exercises desktop services through their public calls: starting programs, the clipboard, memory
// blocks, the help window and the common dialogs. Programs are small shell scripts in a temporary
// directory placed first on PATH, and clipboard text is checked both through the Windows-style
// calls and through Qt. Dialogs run in two ways: scripted, where queued answers stand in for the
// widgets and requests are recorded, or real, where a hook operates the Qt dialog once it is
// shown. These settings last beyond a test, so the fixtures reset them. Whoever calls this
// function has to remove the directory it returns.
std::string makeTempDir() {
    char tmpl[] = "/tmp/zentyl-services-XXXXXX";
    return mkdtemp(tmpl);
}

// Looks every 10 ms until the time is up. It reports only that the file exists, not that its
// content is complete.
bool waitForFile(const std::string& path, int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        if (access(path.c_str(), F_OK) == 0) return true;
        usleep(10000);
    }
    return false;
}

class ExecTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = makeTempDir();
        const char* p = std::getenv("PATH");
        oldPath_ = p ? p : "";
        // Putting the directory first makes the scripts win over installed programs of the same
        // name.
        setenv("PATH", (dir_ + ":" + oldPath_).c_str(), 1);
    }
    void TearDown() override {
        setenv("PATH", oldPath_.c_str(), 1);
        std::string cmd = "rm -rf '" + dir_ + "'";
        ASSERT_EQ(system(cmd.c_str()), 0);
    }
    // The mode is a parameter so that a test can also make a file that is found but may not be
    // run.
    void script(const std::string& name, const std::string& body, mode_t mode) {
        std::string path = dir_ + "/" + name;
        std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
        chmod(path.c_str(), mode);
    }
    std::string dir_, oldPath_;
};

TEST_F(ExecTest, StartsAProgramFoundOnPathWithItsArguments) {
    // The script writes to the file named by its third argument. The bar between the first two
    // shows where one ends, so it proves that the quoted words arrive as one argument without
    // their quotes.
    script("zentyl-companion-test", "echo \"$1|$2\" > \"$3\"", 0755);
    std::string marker = dir_ + "/marker";
    std::string line = "zentyl-companion-test one \"two words\" " + marker;
    // Results of 32 and above mean the program was started; the call does not wait for it to
    // finish.
    EXPECT_GE(WinExec(line.c_str(), SW_SHOW), 32u);
    ASSERT_TRUE(waitForFile(marker, 5000));
    // The shell creates the marker when it opens the redirection, before echo has written, so the
    // text gets a moment to arrive.
    usleep(50000);
    std::ifstream f(marker);
    std::string got;
    std::getline(f, got);
    EXPECT_EQ(got, "one|two words");
}

TEST_F(ExecTest, ExeEndingIsAlsoTriedWithout) {
    std::string marker = dir_ + "/ran";
    script("zentyl-companion-test2", "touch '" + marker + "'", 0755);
    // No file with the ending exists, so the script is found only once the ending has been
    // dropped.
    EXPECT_GE(WinExec("zentyl-companion-test2.exe", SW_SHOW), 32u);
    EXPECT_TRUE(waitForFile(marker, 5000));
}

// The codes tell the causes apart: 2 when the program is not found, 3 when a directory in its path
// is missing, and 5 when the file exists but is not executable.
TEST_F(ExecTest, FailuresGiveErrorCodesBelow32) {
    script("not-executable", "true", 0644);
    struct Case {
        std::string line;
        UINT want;
    } cases[] = {
        {"zentyl-no-such-program-anywhere.exe", 2},
        {"", 2},
        {"   ", 2},
        {"not-executable", 5},
        {dir_ + "/missing-dir/prog", 3},
        {dir_ + "/prog-missing", 2},
        {"; rm -rf /", 2},  // no shell: the line is a program name, not a command
    };
    for (const auto& c : cases) EXPECT_EQ(WinExec(c.line.c_str(), SW_SHOW), c.want) << c.line;
    EXPECT_EQ(WinExec(nullptr, SW_SHOW), 2u);
}

class ClipboardTest : public ::testing::Test {
protected:
    void TearDown() override {
        ClipboardFailOpen(false);
        // Closes a clipboard that a failed assertion left open, since the next test could not open
        // it otherwise.
        CloseClipboard();
    }
    // Returns nothing because the fatal assertions leave the function with a plain return; a
    // caller carries on after such a failure.
    static void putText(const char* text) {
        ASSERT_TRUE(OpenClipboard(nullptr));
        ASSERT_TRUE(EmptyClipboard());
        // The extra byte is for the terminator that strcpy writes.
        HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, static_cast<DWORD>(std::strlen(text) + 1));
        ASSERT_NE(h, nullptr);
        std::strcpy(static_cast<char*>(GlobalLock(h)), text);
        GlobalUnlock(h);
        // Once this succeeds the clipboard owns the block, so it is not freed here.
        ASSERT_NE(SetClipboardData(CF_TEXT, h), nullptr);
        ASSERT_TRUE(CloseClipboard());
    }
    // The text is copied while the block is locked and the clipboard open, because the handle
    // belongs to the clipboard. The marker string keeps a clipboard without text apart from one
    // with empty text. The size is filled in only when there is text.
    static std::string getText(DWORD* size = nullptr) {
        EXPECT_TRUE(OpenClipboard(nullptr));
        HGLOBAL h = GetClipboardData(CF_TEXT);
        std::string s;
        if (h) {
            s = static_cast<const char*>(GlobalLock(h));
            if (size) *size = GlobalSize(h);
            GlobalUnlock(h);
        }
        CloseClipboard();
        return h ? s : "<none>";
    }
};

TEST_F(ClipboardTest, RoundTripsTextWithLineEndsAndHighBytes) {
    putText("line one  \r\nline two\r\n\x80uro \xe9t\xe9");
    // Other programs see Unicode text with plain line feeds: byte 0x80 becomes the euro sign and
    // 0xE9 becomes é. Reading it back has to restore the original bytes and line ends.
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "line one  \nline two\n\u20acuro \u00e9t\u00e9");
    EXPECT_EQ(getText(), "line one  \r\nline two\r\n\x80uro \xe9t\xe9");
}

TEST_F(ClipboardTest, TextFromOtherProgramsGetsCrLfAndASizedBlock) {
    QGuiApplication::clipboard()->setText(QString::fromUtf8("a\nb\r\nc \u4e2d"));
    DWORD size = 0;
    // The lone line feed gains a carriage return, the existing pair is not doubled, and a
    // character outside the code page becomes a question mark.
    EXPECT_EQ(getText(&size), "a\r\nb\r\nc ?");
    // Nine characters, counting both CR LF pairs, and the terminator make 10.
    EXPECT_EQ(size, 10u);
}

TEST_F(ClipboardTest, EmptyClipboardHasNoText) {
    ASSERT_TRUE(OpenClipboard(nullptr));
    ASSERT_TRUE(EmptyClipboard());
    CloseClipboard();
    EXPECT_EQ(getText(), "<none>");
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
}

TEST_F(ClipboardTest, OpenIsExclusiveAndCanFail) {
    ASSERT_TRUE(OpenClipboard(nullptr));
    // The second open is refused even though it comes from the same program.
    EXPECT_FALSE(OpenClipboard(nullptr));
    EXPECT_TRUE(CloseClipboard());
    EXPECT_FALSE(CloseClipboard());
    ClipboardFailOpen(true);
    EXPECT_FALSE(OpenClipboard(nullptr));
    ClipboardFailOpen(false);
    // Without an open clipboard nothing is read or written.
    EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr);
    EXPECT_FALSE(EmptyClipboard());
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 4);
    // A refused block still belongs to the caller, who has to free it; a null result from
    // GlobalFree means success.
    EXPECT_EQ(SetClipboardData(CF_TEXT, h), nullptr);
    EXPECT_EQ(GlobalFree(h), nullptr);
}

TEST(GlobalMemory, BlocksLockAndFree) {
    HGLOBAL h = GlobalAlloc(GHND, 32000);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GlobalSize(h), 32000u);
    auto* p = static_cast<char*>(GlobalLock(h));
    ASSERT_NE(p, nullptr);
    // GHND asks for zeroed memory, so the last byte must read 0 without having been written.
    EXPECT_EQ(p[31999], 0);
    // False is the normal result here: it says that the last lock is gone.
    EXPECT_FALSE(GlobalUnlock(h));
    EXPECT_EQ(GlobalFree(h), nullptr);
    // A freed handle has to be recognised, giving null and size 0 instead of the old block.
    EXPECT_EQ(GlobalLock(h), nullptr);
    EXPECT_EQ(GlobalSize(h), 0u);
}

TEST(Help, ShowsAHelpFileAndCloses) {
    std::string dir = makeTempDir();
    std::string file = dir + "/t.hlp";
    std::ofstream(file) << "<html><head><title>Test Help</title></head><body><h1>Contents</h1>"
                           "<p>Every command.</p></body></html>";
    EXPECT_TRUE(WinHelp(nullptr, file.c_str(), HELP_CONTENTS, 0));
    EXPECT_TRUE(HelpWindowShown());
    EXPECT_EQ(HelpWindowTitle(), "Test Help");
    EXPECT_NE(HelpWindowText().find("Every command."), std::string::npos);
    EXPECT_TRUE(WinHelp(nullptr, file.c_str(), HELP_QUIT, 0));
    // Pending events run before the check, so the window may finish closing after the call has
    // returned.
    PumpPendingMessages();
    EXPECT_FALSE(HelpWindowShown());
    std::string cmd = "rm -rf '" + dir + "'";
    ASSERT_EQ(system(cmd.c_str()), 0);
}

TEST(Help, MissingFileIsReported) {
    // Without an automatic answer the error box would wait for a user and block the run.
    MessageBoxAutoAnswer(true);
    MessageBoxClearRecords();
    EXPECT_FALSE(WinHelp(nullptr, "/nonexistent/zentyl-none.hlp", HELP_CONTENTS, 0));
    ASSERT_EQ(MessageBoxCount(), 1);
    EXPECT_NE(std::string(MessageBoxAt(0)->text).find("zentyl-none.hlp"), std::string::npos);
    MessageBoxAutoAnswer(false);
    MessageBoxClearRecords();
}

// ---- common dialogs: the scripted form ----

class CommonDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        CommonDialogsClear();
        CommonDialogsAnswer(true);
    }
    void TearDown() override {
        CommonDialogsAnswer(false);
        CommonDialogsClear();
        CommonDialogsShownHook(nullptr);
    }
    // The buffer holds the name proposed on the way in and the chosen path on the way out. The
    // structure keeps only a pointer to it, so it must live as long as the structure is in use.
    static OPENFILENAME setupDialog(char* buffer, DWORD size) {
        OPENFILENAME ofn;
        ofn.lStructSize = sizeof ofn;
        // Each description and its pattern end in a NUL, and the list ends with one more, which
        // the literal's own terminator supplies.
        ofn.lpstrFilter = "Text Files (*.zty)\0*.zty\0";
        ofn.nFilterIndex = 1;
        ofn.lpstrFile = buffer;
        ofn.nMaxFile = size;
        ofn.lpstrTitle = "OPENFILENAME";
        ofn.Flags = OFN_HIDEREADONLY;
        ofn.lpstrDefExt = "*";
        return ofn;
    }
};

TEST_F(CommonDialogTest, OpenFileRecordsTheRequestAndReturnsTheFullPath) {
    char name[100] = "/home/u/old.zty";
    OPENFILENAME ofn = setupDialog(name, sizeof name);
    CommonDialogAnswer a;
    a.ok = true;
    a.path = "/home/u/new.zty";
    CommonDialogsQueueAnswer(a);
    EXPECT_TRUE(GetOpenFileName(&ofn));
    EXPECT_STREQ(name, "/home/u/new.zty");
    // The offset is where the file name starts: "/home/u/" has 8 characters, so the name begins at
    // index 8.
    EXPECT_EQ(ofn.nFileOffset, 8);
    ASSERT_EQ(CommonDialogRequestCount(), 1);
    const CommonDialogRequest* r = CommonDialogRequestAt(0);
    EXPECT_EQ(r->title, "OPENFILENAME");
    // The record shows the NUL between description and pattern as a bar and leaves out the closing
    // ones.
    EXPECT_EQ(r->filter, "Text Files (*.zty)|*.zty");
    EXPECT_EQ(r->initialName, "/home/u/old.zty");
    EXPECT_EQ(r->flags, OFN_HIDEREADONLY);
}

TEST_F(CommonDialogTest, OpenFileCancelFailureAndTooLongPath) {
    char name[100] = "";
    OPENFILENAME ofn = setupDialog(name, sizeof name);
    EXPECT_FALSE(GetOpenFileName(&ofn));  // nothing queued: a cancel
    // Both a cancel and a failure return false; the error code tells them apart, and 0 means a
    // cancel.
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    CommonDialogAnswer fail;
    fail.error = CDERR_INITIALIZATION;
    CommonDialogsQueueAnswer(fail);
    EXPECT_FALSE(GetOpenFileName(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), CDERR_INITIALIZATION);
    CommonDialogAnswer longPath;
    longPath.ok = true;
    // 1 + 120 + 4 = 125 characters do not fit the 100-byte buffer, so the call fails even though
    // the answer was an acceptance.
    longPath.path = "/" + std::string(120, 'x') + ".zty";
    CommonDialogsQueueAnswer(longPath);
    EXPECT_FALSE(GetOpenFileName(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), FNERR_BUFFERTOOSMALL);
    // A path that does not fit is not written in part; the buffer keeps its earlier content.
    EXPECT_EQ(std::strlen(name), 0u);
}

TEST_F(CommonDialogTest, FontDialogStartsFromTheDescriptionAndReturnsTheChoice) {
    LOGFONT lf;
    lf.lfHeight = 16;
    lf.lfWeight = 0;
    std::strcpy(lf.lfFaceName, "Courier New");
    CHOOSEFONT cf;
    cf.lStructSize = 46;
    cf.lpLogFont = &lf;
    cf.iPointSize = 120;
    cf.Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | CF_FIXEDPITCHONLY;
    CommonDialogAnswer a;
    a.ok = true;
    a.font.lfHeight = -19;
    a.font.lfWeight = FW_BOLD;
    std::strcpy(a.font.lfFaceName, "Liberation Mono");
    a.pointSize10 = 140;
    CommonDialogsQueueAnswer(a);
    EXPECT_TRUE(ChooseFont(&cf));
    EXPECT_STREQ(lf.lfFaceName, "Liberation Mono");
    EXPECT_EQ(cf.iPointSize, 140);
    EXPECT_EQ(lf.lfWeight, FW_BOLD);
    // The font type carries a bold bit that agrees with the weight returned.
    EXPECT_EQ(cf.nFontType, SCREEN_FONTTYPE | BOLD_FONTTYPE);
    const CommonDialogRequest* r = CommonDialogRequestAt(0);
    ASSERT_NE(r, nullptr);
    // The request holds a copy made before the answer was applied: the caller's structure already
    // has the new face name, the record still the old one.
    EXPECT_STREQ(r->font.lfFaceName, "Courier New");
    EXPECT_EQ(r->font.lfHeight, 16);
    EXPECT_EQ(r->flags & CF_FIXEDPITCHONLY, CF_FIXEDPITCHONLY);
    LOGFONT before = lf;
    EXPECT_FALSE(ChooseFont(&cf));  // cancel changes nothing
    EXPECT_STREQ(lf.lfFaceName, before.lfFaceName);
}

TEST_F(CommonDialogTest, ColorDialogGetsStartAndCustomColours) {
    COLORREF custom[16];
    for (int i = 0; i < 16; ++i) custom[i] = RGB(i, 2 * i, 3 * i);
    CHOOSECOLOR cc;
    cc.rgbResult = RGB(255, 255, 255);
    cc.lpCustColors = custom;
    cc.Flags = CC_RGBINIT;
    CommonDialogAnswer a;
    a.ok = true;
    a.color = RGB(10, 20, 30);
    CommonDialogsQueueAnswer(a);
    EXPECT_TRUE(ChooseColor(&cc));
    EXPECT_EQ(cc.rgbResult, RGB(10, 20, 30));
    const CommonDialogRequest* r = CommonDialogRequestAt(0);
    EXPECT_EQ(r->color, RGB(255, 255, 255));
    EXPECT_EQ(r->custom[15], RGB(15, 30, 45));
    cc.rgbResult = RGB(1, 1, 1);
    // The single queued answer is used up, so this call counts as a cancel and must leave the
    // colour alone.
    EXPECT_FALSE(ChooseColor(&cc));
    EXPECT_EQ(cc.rgbResult, RGB(1, 1, 1));
}

// ---- common dialogs: the real widgets, answered through the hook ----

std::string hookDir;
void fileHook(QDialog* d) {
    auto* fd = qobject_cast<QFileDialog*>(d);
    ASSERT_NE(fd, nullptr);
    EXPECT_EQ(fd->windowTitle().toStdString(), "OPENFILENAME");
    EXPECT_EQ(fd->selectedNameFilter().toStdString(), "Text Files (*.zty)");
    fd->setDirectory(QString::fromStdString(hookDir));
    fd->selectFile("brand-new.zty");
    // QFileDialog declares accept as protected while QDialog has it public, so the call goes
    // through the base class. It is virtual, so the file dialog's own version still runs.
    static_cast<QDialog*>(fd)->accept();
}

TEST_F(CommonDialogTest, RealFileDialogAcceptsAFileThatNeedNotExist) {
    // SetUp turned on scripted answers; they have to be off for the real widget to appear.
    CommonDialogsAnswer(false);
    hookDir = makeTempDir();
    // The hook is set beforehand because the call below does not return until the dialog has been
    // closed.
    CommonDialogsShownHook(fileHook);
    char name[100] = "";
    OPENFILENAME ofn = setupDialog(name, sizeof name);
    EXPECT_TRUE(GetOpenFileName(&ofn));
    EXPECT_EQ(std::string(name), hookDir + "/brand-new.zty");
    std::string cmd = "rm -rf '" + hookDir + "'";
    ASSERT_EQ(system(cmd.c_str()), 0);
}

void rejectHook(QDialog* d) { d->reject(); }

TEST_F(CommonDialogTest, RealDialogsCancel) {
    CommonDialogsAnswer(false);
    // One hook serves all three dialogs because it uses nothing beyond the common base class.
    CommonDialogsShownHook(rejectHook);
    char name[100] = "x.zty";
    OPENFILENAME ofn = setupDialog(name, sizeof name);
    EXPECT_FALSE(GetOpenFileName(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    LOGFONT lf;
    CHOOSEFONT cf;
    cf.lpLogFont = &lf;
    EXPECT_FALSE(ChooseFont(&cf));
    CHOOSECOLOR cc;
    EXPECT_FALSE(ChooseColor(&cc));
}

void fontHook(QDialog* d) {
    auto* fd = qobject_cast<QFontDialog*>(d);
    ASSERT_NE(fd, nullptr);
    EXPECT_TRUE(fd->testOption(QFontDialog::MonospacedFonts));
    // The starting height of 16 pixels corresponds to 16 * 72 / 96 = 12 points at 96 dots per
    // inch.
    EXPECT_EQ(fd->currentFont().pointSize(), 12);
    QFont f("Liberation Mono");
    f.setPointSize(14);
    f.setBold(true);
    fd->setCurrentFont(f);
    static_cast<QDialog*>(fd)->accept();
}

TEST_F(CommonDialogTest, RealFontDialogReturnsDescriptionPointSizeAndWeight) {
    CommonDialogsAnswer(false);
    CommonDialogsShownHook(fontHook);
    LOGFONT lf;
    lf.lfHeight = 16;
    std::strcpy(lf.lfFaceName, "Liberation Mono");
    CHOOSEFONT cf;
    cf.lpLogFont = &lf;
    cf.Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | CF_FIXEDPITCHONLY;
    ASSERT_TRUE(ChooseFont(&cf));
    EXPECT_STREQ(lf.lfFaceName, "Liberation Mono");
    // The size is given in tenths of a point, so 14 points read as 140.
    EXPECT_EQ(cf.iPointSize, 140);
    // 14 * 96 / 72 is about 18.67 and rounds to 19. The minus sign marks a character height rather
    // than a cell height.
    EXPECT_EQ(lf.lfHeight, -19);
    EXPECT_EQ(lf.lfWeight, FW_BOLD);
    EXPECT_EQ(lf.lfPitchAndFamily & FIXED_PITCH, FIXED_PITCH);
}

void colorHook(QDialog* d) {
    auto* cd = qobject_cast<QColorDialog*>(d);
    ASSERT_NE(cd, nullptr);
    EXPECT_EQ(cd->currentColor(), QColor(255, 255, 255));
    // Entry 2 was filled with (2, 4, 6), which shows that the caller's custom colours reached the
    // dialog in their places.
    EXPECT_EQ(QColorDialog::customColor(2), QColor(2, 4, 6));
    cd->setCurrentColor(QColor(10, 20, 30));
    cd->accept();
}

TEST_F(CommonDialogTest, RealColorDialogStartsFromTheColourAndCustomColours) {
    CommonDialogsAnswer(false);
    CommonDialogsShownHook(colorHook);
    COLORREF custom[16];
    for (int i = 0; i < 16; ++i) custom[i] = RGB(i, 2 * i, 3 * i);
    CHOOSECOLOR cc;
    cc.rgbResult = RGB(255, 255, 255);
    cc.lpCustColors = custom;
    cc.Flags = CC_RGBINIT;
    ASSERT_TRUE(ChooseColor(&cc));
    EXPECT_EQ(cc.rgbResult, RGB(10, 20, 30));
    // The hook edits no custom colour, so the caller's array must come back with the same values.
    EXPECT_EQ(custom[2], RGB(2, 4, 6));
}

}  // namespace
