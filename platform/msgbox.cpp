// Message boxes (modal, with the program's messages flowing meanwhile) and the bell.
#include "platform/msgbox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/message_queue.h"
#include "platform/cp1252.h"
#include "platform/window_internal.h"

namespace {
bool autoAnswer = false;
int autoAnswerValue = IDOK;
// Filled by each MessageBox call, shown or auto-answered, so a test can check the wording either
// way.
std::vector<MessageBoxRecord> records;
int bells = 0;
}  // namespace

void MessageBoxAutoAnswer(bool on, int answer) {
    autoAnswer = on;
    autoAnswerValue = answer;
}
int MessageBoxCount() { return static_cast<int>(records.size()); }
// The pointer leads into the vector: a later MessageBox call may move or drop the record, and
// clearing ends it.
const MessageBoxRecord* MessageBoxAt(int index) {
    if (index < 0 || index >= static_cast<int>(records.size())) return nullptr;
    return &records[index];
}
void MessageBoxClearRecords() { records.clear(); }

int MessageBox(HWND owner, const char* text, const char* caption, UINT type) {
    MessageBoxRecord rec{};
    rec.owner = owner;
    // rec starts zeroed and its last byte is never written, so a longer text is cut to 511 bytes
    // and still ends in a NUL. The box itself gets the full text.
    std::strncpy(rec.text, text ? text : "", sizeof rec.text - 1);
    std::strncpy(rec.caption, caption ? caption : "Error", sizeof rec.caption - 1);
    rec.type = type;
    records.push_back(rec);
    // Past 1000 records the oldest goes, and the index of each remaining one falls by one.
    if (records.size() > 1000) records.erase(records.begin());
    if (autoAnswer) return autoAnswerValue;

    PlatformWindow* w = LiveWindow(owner);
    QMessageBox box(w && w->widget ? w->widget : nullptr);
    box.setWindowTitle(TextFromBytes(caption ? caption : "Error"));
    box.setText(TextFromBytes(text ? text : ""));
    switch (type & 0xF0) {
        case MB_ICONSTOP: box.setIcon(QMessageBox::Critical); break;
        case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
        case MB_ICONEXCLAMATION: box.setIcon(QMessageBox::Warning); break;
        case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
        default: box.setIcon(QMessageBox::NoIcon); break;
    }
    // Button sets other than these two are shown with OK alone.
    switch (type & 0x0F) {
        case MB_OKCANCEL: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
        case MB_YESNO: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
        default: box.setStandardButtons(QMessageBox::Ok); break;
    }
    box.setWindowModality(Qt::ApplicationModal);
    bool done = false;
    int result = IDOK;
    QObject::connect(&box, &QMessageBox::finished, [&](int r) {
        switch (r) {
            case QMessageBox::Cancel: result = IDCANCEL; break;
            case QMessageBox::Yes: result = IDYES; break;
            case QMessageBox::No: result = IDNO; break;
            // For the remaining codes, an OK/Cancel box takes anything but Ok as Cancel; other
            // boxes answer IDOK.
            default: result = (type & 0x0F) == MB_OKCANCEL && r != QMessageBox::Ok ? IDCANCEL : IDOK; break;
        }
        done = true;
    });
    // open() returns at once, so the nested loop does the waiting. If WM_QUIT ends that loop
    // before a button is pressed, result still holds its initial IDOK.
    box.open();
    RunModalLoop(&done);
    return result;
}

BOOL sndPlaySound(const char* soundName, UINT) {
    if (!soundName) return TRUE;  // no name: stop what is playing; nothing plays for long here
    ++bells;
    QApplication::beep();
    return TRUE;
}

// Shares its counter with sndPlaySound, so BellCount gives the sum of both.
BOOL MessageBeep(UINT) {
    ++bells;
    QApplication::beep();
    return TRUE;
}

int BellCount() { return bells; }
