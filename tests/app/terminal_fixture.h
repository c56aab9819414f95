// A terminal window made the way the program makes it, offscreen, with a
// setup file and a command line of the test's choosing.
#pragma once
#include <functional>
#include <string>
#include "platform/types.h"

class ScriptedHost;

struct TerminalFixture {
    HWND w = nullptr;
    std::string dir;
    // `setup` is the main section's lines (without the header); an empty
    // string with `noSetup` gives a first run without a setup file.
    // `profileExtra` is added to the user profile (for example a "Ports" section).
    TerminalFixture(const std::string& commandLine, const std::string& setup, bool noSetup = false,
                    const std::string& profileExtra = "", HINSTANCE prevInstance = 0);
    ~TerminalFixture();
    std::string row(int r) const;  // the row's characters without trailing blanks
    std::string screen() const;    // the shown rows joined by '\n'
    // Pumps messages (polling the host) until `until` holds or `ms` pass.
    bool pump(const std::function<bool()>& until, int ms = 3000, ScriptedHost* host = nullptr);
    void tick(int n = 1);  // timer 104 ticks, sent at once
    bool ended();          // the terminal window posted its quit message
    bool quit = false;
};
