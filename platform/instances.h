// Running copies of a program: each registers in a directory under a file
// lock and learns its number, the previous running copy's number plus one
// (1 when none runs). A copy's registration ends with the process.
#pragma once

// Registers this process in `directory` (created if missing). Returns the
// copy's number; *othersRunning tells whether another copy was running.
int RegisterRunningCopy(const char* directory, bool* othersRunning);
// Ends this process's registration early (tests).
void UnregisterRunningCopy();
