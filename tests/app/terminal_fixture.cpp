/*
 * Builds a throwaway profile and setup file in a temporary directory, fills the program's globals
 * and opens the real terminal window on them. Tests then drive it through pump() and tick() and
 * read the global screen arrays through row() and screen(). Those globals are shared, so fixtures
 * must live one after another, not side by side.
 */
#include "tests/app/terminal_fixture.h"

#include <unistd.h>

#include <QElapsedTimer>
#include <cstring>
#include <fstream>

#include "app/startup.h"
#include "app/termwndproc.h"
#include "platform/message_queue.h"
#include "platform/msgbox.h"
#include "platform/profile.h"
#include "platform/window.h"
#include "resources/resources.h"
#include "terminal/screen_model.h"
#include "tests/app/scripted_host.h"

namespace {
void registerTerminalClass() {
    static bool done = false;
    // The class outlives each fixture, so later ones in the same process skip registration.
    if (done) return;
    WNDCLASS wc;
    wc.lpfnWndProc = TERMWNDPROC;
    wc.hCursor = LoadCursor(0, IDC_UPARROW);
    wc.lpszClassName = "Zentyl";
    RegisterClass(&wc);
    done = true;
}
}  // namespace

TerminalFixture::TerminalFixture(const std::string& commandLine, const std::string& setup, bool noSetup,
                                 const std::string& profileExtra, HINSTANCE prevInstance) {
    char tmpl[] = "/tmp/zentyl-app-XXXXXX";
    // mkdtemp writes the final name over the X's, hence a writable array rather than a literal.
    dir = mkdtemp(tmpl);
    std::string profile = dir + "/zentyl.ini";
    std::string setupFile = dir + "/test.zty";
    if (!noSetup) {
        std::ofstream(setupFile) << "[Zentyl1]\n" << setup;
        std::ofstream(profile) << "[Zentyl]\nDefault_Config=" << setupFile << "\n" << profileExtra;
    } else if (!profileExtra.empty()) {
        std::ofstream(profile) << profileExtra;
    }
    SetUserProfilePath(profile.c_str());
    MessageBoxAutoAnswer(true, IDOK);
    MessageBoxClearRecords();
    Register_Resources();
    registerTerminalClass();
    Prev_hInst = prevInstance;
    SetUpData.instance_num = static_cast<std::int16_t>(prevInstance ? 2 : 1);
    Command_Line_String = new char[commandLine.size() + 1];
    // The extra byte carries the terminating NUL; an empty command line still gets a one-byte
    // buffer.
    std::memcpy(Command_Line_String, commandLine.c_str(), commandLine.size() + 1);
    w = create_terminal_window(SW_SHOW);
}

TerminalFixture::~TerminalFixture() {
    // A test or the program itself may already have destroyed the window.
    if (IsWindow(w)) DestroyWindow(w);
    PumpPendingMessages();
    // A quit message left queued would make the next fixture report ended() at once.
    TakeQuitMessage(nullptr);
    MessageBoxAutoAnswer(false);
    std::system(("rm -rf " + dir).c_str());
    SetUserProfilePath("");
}

std::string TerminalFixture::row(int r) const {
    std::string s(reinterpret_cast<const char*>(current_char[r]), SCREEN_COLUMNS);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

std::string TerminalFixture::screen() const {
    std::string s;
    for (int r = 0; r < Size_Y; ++r) s += row(r) + "\n";
    return s;
}

bool TerminalFixture::pump(const std::function<bool()>& until, int ms, ScriptedHost* host) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        if (host) host->poll();
        if (until()) return true;
        PumpMessagesFor(5);
        int code;
        if (TakeQuitMessage(&code)) quit = true;
    }
    // One last poll and check catch what arrived during the final round, so `until` runs even when
    // ms is 0.
    if (host) host->poll();
    return until();
}

void TerminalFixture::tick(int n) {
    // SendMessage bypasses the queue, so all n ticks are handled before this returns.
    for (int i = 0; i < n; ++i) SendMessage(w, WM_TIMER, TERMINAL_TIMER, 0);
}

bool TerminalFixture::ended() {
    int code;
    // pump() may have taken the message earlier, so the answer comes from the latched flag.
    if (TakeQuitMessage(&code)) quit = true;
    return quit;
}
