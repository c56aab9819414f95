// The setup file dialog: its request, the kept name, cancel and failure.
#include <gtest/gtest.h>
#include <cstring>
#include "config/settings.h"
#include "config/setup_file.h"
#include "platform/common_dialogs.h"
#include "platform/msgbox.h"

namespace {
// Switches dialogs and message boxes to automatic answers, so that no test waits for a user, and
// clears their records, so that index 0 is the test's own first request. The global
// file_name_returned outlives a test and has to be emptied too, or a name picked in one test would
// be offered as the initial name in the next.
struct SetupFileDialogTest : ::testing::Test {
    void SetUp() override {
        CommonDialogsAnswer(true);
        CommonDialogsClear();
        MessageBoxAutoAnswer(true);
        MessageBoxClearRecords();
        file_name_returned[0] = 0;
    }
    void TearDown() override {
        CommonDialogsAnswer(false);
        MessageBoxAutoAnswer(false);
    }
};
// With ok false, an error of 0 stands for a cancel and any other code for a failed dialog.
CommonDialogAnswer answer(bool ok, const char* path, DWORD error = 0) {
    CommonDialogAnswer a;
    a.ok = ok;
    a.path = path;
    a.error = error;
    return a;
}
}  // namespace

TEST_F(SetupFileDialogTest, AsksForZtyFilesAndKeepsTheNameForTheNextDialog) {
    CommonDialogsQueueAnswer(answer(true, "/tmp/a.zty"));
    EXPECT_STREQ(SetupFileOpen(nullptr), "/tmp/a.zty");
    ASSERT_EQ(CommonDialogRequestCount(), 1);
    const CommonDialogRequest* r = CommonDialogRequestAt(0);
    EXPECT_EQ(r->title, "OPENFILENAME");
    EXPECT_EQ(r->filter, "Text Files (*.zty)|*.zty");
    EXPECT_EQ(r->flags, OFN_HIDEREADONLY);
    EXPECT_EQ(r->defaultExtension, "*");
    EXPECT_EQ(r->initialName, "");
    CommonDialogsQueueAnswer(answer(true, "/tmp/b.zty"));
    SetupFileOpen(nullptr);
    EXPECT_EQ(CommonDialogRequestAt(1)->initialName, "/tmp/a.zty");
}

TEST_F(SetupFileDialogTest, CancelGivesAnEmptyNameWithoutAMessage) {
    std::strcpy(file_name_returned, "/tmp/old.zty");
    CommonDialogsQueueAnswer(answer(false, ""));
    // A cancel also wipes the older name, so the second dialog starts empty.
    EXPECT_STREQ(SetupFileOpen(nullptr), "");
    EXPECT_EQ(MessageBoxCount(), 0);
    CommonDialogsQueueAnswer(answer(false, ""));
    SetupFileOpen(nullptr);
    EXPECT_EQ(CommonDialogRequestAt(1)->initialName, "");
}

TEST_F(SetupFileDialogTest, FailureIsReportedWithItsCode) {
    CommonDialogsQueueAnswer(answer(false, "", FNERR_BUFFERTOOSMALL));
    EXPECT_STREQ(SetupFileOpen(nullptr), "");
    ASSERT_EQ(MessageBoxCount(), 1);
    // FNERR_BUFFERTOOSMALL is 0x3003, which is 12291 in decimal.
    EXPECT_STREQ(MessageBoxAt(0)->text, "GetOpenFileName returned Error #12291");
    EXPECT_STREQ(MessageBoxAt(0)->caption, "WARNING");
    EXPECT_EQ(MessageBoxAt(0)->type, MB_ICONHAND);
}
