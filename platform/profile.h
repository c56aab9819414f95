// Profile files in the INI format: [section] lines, key=value lines,
// comments and anything else kept as they stand.
//
// Section and key names match without regard to the case of ASCII letters.
// A value is the text after the first "=" up to the end of its line, without
// the blanks and tabs around it; bytes pass unchanged. The first of several
// equal keys (in the first of several equal sections) is the one read and
// written. A write replaces the value in place and keeps every other line;
// a missing key is added at the end of its section, a missing section at the
// end of the file, a missing file is created. The file is written to a
// temporary file beside it and renamed over it, so it is never left half
// written; a file that cannot be written is left as it was.
#pragma once
#include "platform/types.h"

// Copies the value (or `def` when the key is missing) into `out`, at most
// size - 1 bytes and a NUL; returns the number of bytes copied. With a null
// key: the names of the section's keys, each NUL-terminated, then one more
// NUL. With a null section: the names of the sections, the same way.
int GetPrivateProfileString(const char* section, const char* key, const char* def, char* out, int size,
                            const char* file);
// The value read as a signed 16-bit number: an optional "-" and decimal
// digits, up to the first other character (wrapping at 16 bits); a value
// that does not start so reads as 0; `def` when the key is missing.
int GetPrivateProfileInt(const char* section, const char* key, int def, const char* file);
// Sets key to value. A null value deletes the key; a null key deletes the
// whole section. Line breaks in a value become blanks. FALSE when the file
// cannot be written (it is then unchanged) or a name is unusable.
BOOL WritePrivateProfileString(const char* section, const char* key, const char* value, const char* file);

// Writes to `file` from BeginProfileWrites to EndProfileWrites are kept in
// memory (reads of the file see them) and reach the file in one replacement
// at the end; EndProfileWrites is FALSE when the file could not be written,
// which then stays as it was. Writes to other files go out at once. Batches
// do not nest.
void BeginProfileWrites(const char* file);
BOOL EndProfileWrites();

// The user profile: a profile file whose path the program sets at start.
// Writing it creates its directory when needed.
void SetUserProfilePath(const char* path);
const char* UserProfilePath();
int GetProfileString(const char* section, const char* key, const char* def, char* out, int size);
int GetProfileInt(const char* section, const char* key, int def);
BOOL WriteProfileString(const char* section, const char* key, const char* value);

// For tests: make the next writes stop after the temporary file is written
// and before it replaces the file, as a crash there would.
void ProfileFailBeforeRename(bool on);
