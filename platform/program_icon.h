// The icon of the program's windows.
#pragma once
#include "platform/types.h"

// Uses the image file (a path or a ":/..." resource) as the icon of every
// window and dialog; FALSE when it cannot be read.
BOOL SetProgramIcon(const char* imageFile);
