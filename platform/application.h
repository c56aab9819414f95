// Start and end of the window-system layer for a process.
#pragma once
#include "platform/types.h"

// Creates the toolkit's application object; call once before anything else.
void PlatformInit(int& argc, char** argv);
// True once PlatformInit ran.
bool PlatformReady();
// Destroys every window still open and the application object.
void PlatformShutdown();
// The directory the running executable lies in ("" when unknown).
const char* ExecutableDirectory();
