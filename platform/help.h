// Help: a help window showing a help file (HTML or plain text).
#pragma once
#include <string>
#include "platform/types.h"

constexpr UINT HELP_CONTEXT = 0x0001;
constexpr UINT HELP_QUIT = 0x0002;
constexpr UINT HELP_CONTENTS = 0x0003;
constexpr UINT HELP_INDEX = 0x0003;

// Opens the help window on `helpFile` at its contents (HELP_CONTENTS,
// HELP_CONTEXT and other commands alike), or closes it (HELP_QUIT). A name
// without a directory is looked for beside the executable, then among the
// help files compiled into the program (resource folder ":/help").
// A file that cannot be found gives a message box and FALSE.
BOOL WinHelp(HWND owner, const char* helpFile, UINT command, DWORD data);

// For tests: whether the help window is shown, its title and its text.
bool HelpWindowShown();
std::string HelpWindowTitle();
std::string HelpWindowText();
