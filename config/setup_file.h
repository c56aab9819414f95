// The setup file: loading every setting, list and window position from it,
// saving them into it, and the file dialog that chooses one.
#pragma once
#include "platform/types.h"

void load_configuration(HDC hDC, const char* name);
// Writes every setting and list into the file; false when it could not be
// written, and then the file is as it was.
bool save_configuration(const char* name);
// The chosen path in file_name_returned, or the empty string.
char* SetupFileOpen(HWND hWnd);
// The user profile's entry naming the default setup file.
void read_default_config_name();
void write_default_config_name(const char* name);
