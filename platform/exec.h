// Starting another program, without a shell.
#pragma once
#include "platform/types.h"

// Starts the program named by the first word of `commandLine` with the
// other words (blank-separated; double quotes group) as its arguments.
// A bare name is looked up beside the running executable, then on PATH;
// a name ending in ".exe" is also tried without that ending. Returns a
// value above 31 when the program was started; otherwise an error code:
// 2 not found, 3 the named directory is missing, 5 not executable, 11 not a
// program that can be run, 0 the system could not start it.
UINT WinExec(const char* commandLine, UINT show);
