// Profile (INI) files: sections of "key=value" lines. Names match without
// regard to case, the first of duplicate keys wins, values run to the end of
// the line without surrounding blanks, and bytes pass unchanged. A write
// replaces a value in place, keeps every other line and comment, and goes
// through a temporary file and a rename, so a crash never leaves half a file.
#pragma once
#include "platform/types.h"

// Copies the value (or `defaultValue` when the key or file is missing) into
// `out`, at most size - 1 bytes and a NUL; returns the bytes copied.
int GetPrivateProfileString(const char* section, const char* key, const char* defaultValue, char* out, int size,
                            const char* fileName);
// The value as a signed 16-bit number: an optional minus sign and digits;
// text that is not a number gives 0, a missing key `defaultValue`.
int GetPrivateProfileInt(const char* section, const char* key, int defaultValue, const char* fileName);
// Sets a value, creating the section and the file when needed. A null value
// removes the key, a null key the whole section. FALSE when the file cannot
// be written; the old file is then left as it was.
BOOL WritePrivateProfileString(const char* section, const char* key, const char* value, const char* fileName);

// The same on the user profile, whose path the program sets once at start
// (its directory is created on the first write).
void SetUserProfilePath(const char* path);
const char* UserProfilePath();
int GetProfileString(const char* section, const char* key, const char* defaultValue, char* out, int size);
int GetProfileInt(const char* section, const char* key, int defaultValue);
BOOL WriteProfileString(const char* section, const char* key, const char* value);
