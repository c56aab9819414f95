// The dialing directory: named hosts and telephone numbers in name order,
// the selected entry with its start-up flag, and the dialog that edits them.
#pragma once
#include <cstdint>
#include "platform/types.h"

typedef struct dial_directory {
    char dial_name[100];
    char dial_number[100];
    std::int16_t dial_port;
    struct dial_directory* next;
} DIAL_DIRECTORY;

extern DIAL_DIRECTORY* dial_list;
// 0 none; k or -k the entry at position k (from 1, over every entry);
// negative: connect to it at start-up.
extern std::int16_t Default_Dial;
extern std::int16_t Dial_Started;

// Names compare without regard to case: a-z fold to A-Z, bytes compare as
// unsigned values, a prefix sorts first. <0, 0, >0 like strcmp.
int compare_dial_names(const char* a, const char* b);
void add_dialing_name(const char* name, const char* number, int port);
void remove_dialing_name(DIAL_DIRECTORY* old_dial);
// Removes every entry (the terminal window's teardown).
void remove_all_dialing_names();
// The entry at 0-based position `pos` over every entry, or nullptr.
DIAL_DIRECTORY* dial_entry_at(int pos);
// The entry at position |Default_Dial| (counted from 1 over every entry), or
// nullptr when Default_Dial is 0 or names a position past the end.
DIAL_DIRECTORY* selected_dial_entry();
// Number of entries.
int count_dialing_names();

BOOL DIALINGPROC(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
