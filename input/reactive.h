// Reactive commands: triggers matched against received lines, typed aliases,
// and the expansion of a command text with words of the line.
#pragma once
#include <cstdint>

typedef struct reactive_command {
    char name[100];       // shown in the dialog's list; the sort key
    char trigger[100];    // text looked for in received lines, or "[alias"
    char command[4000];   // the command text; lines separated by CR LF
    struct reactive_command* next;
} REACTIVE_ITEM;

constexpr int REACTIVE_LINE_SIZE = 200;
constexpr int REACTIVE_EXPAND_SIZE = 8000;

extern REACTIVE_ITEM* reactive_list;
extern char reactive_output_buffer[REACTIVE_LINE_SIZE];
extern std::int16_t reactive_output_buffer_length;
extern std::int16_t Default_Reactive;
extern std::int16_t Reactive_Started;

// The feed from the terminal engine: characters placed on the screen, CR and
// LF line ends, and 255 to empty the line.
void add_to_outstring_buffer(unsigned char txt);
REACTIVE_ITEM* get_reactive_input(const char* txt);
REACTIVE_ITEM* get_reactive_output(const char* txt);
void process_reactive(const REACTIVE_ITEM* react, const char* txt);
void get_word_string(char* outb, const char* intxt, int cnt);
int istrstri(const char* test, const char* check);
// Compares names as the list is sorted: a-z fold to A-Z, other bytes by value.
int reactive_name_compare(const char* a, const char* b);
void add_reactive_command(const char* name, const char* trigger, const char* command);
void remove_reactive_command(REACTIVE_ITEM* old_react);
// Removes every record, head first (terminal window destruction).
void remove_all_reactive_commands();
