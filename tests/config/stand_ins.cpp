// Stand-ins for pieces of other subsystems that the configuration tests link
// against until those subsystems provide them: the key redefinition and
// reactive-command lists, the map window's place and the proxy settings.
#include <cstdlib>
#include <cstring>
#include "input/keyboard.h"
#include "input/reactive.h"
#include "link/network.h"
#include "terminal/map_window.h"

// Keeps two singly linked lists, each owned through a global head pointer, beside plain settings
// with starting values. Adding allocates a zeroed node and links it in, key redefinitions at the
// tail and reactive commands in name order. Removing unlinks the node and frees it, so a pointer
// to it is dead afterwards.
KEYBOARD_REDEFINE* keyboard_list = nullptr;
std::int16_t Bs_Is_Del = -1;
std::int16_t Return_With_NL = 0;
REACTIVE_ITEM* reactive_list = nullptr;
std::int16_t Display_Pos_X = 2, Display_Pos_Y = 2, Display_Size_X = 100, Display_Size_Y = 100;
char Proxy_Addr[100] = "";
std::uint16_t Proxy_Port = 0;

// p holds the address of the link that leads to the node, so removing the head needs no case of
// its own.
void remove_keyboard_redefine(KEYBOARD_REDEFINE* old_define) {
    KEYBOARD_REDEFINE** p = &keyboard_list;
    while (*p && *p != old_define) p = &(*p)->next;
    if (*p) *p = old_define->next;
    std::free(old_define);
}

void add_keyboard_redefine(std::uint8_t key_char, const char* out_string) {
    for (KEYBOARD_REDEFINE* p = keyboard_list; p; p = p->next)
        if (p->keyboard_character == key_char) {
            // Keeps one entry per key. The loop must stop here because p has been freed and its
            // next link can no longer be read. The new entry goes to the tail, so redefining a key
            // also moves it there.
            remove_keyboard_redefine(p);
            break;
        }
    auto* r = static_cast<KEYBOARD_REDEFINE*>(std::calloc(1, sizeof(KEYBOARD_REDEFINE)));
    r->keyboard_character = key_char;
    // strncpy adds no terminator when it cuts at 99 characters; the zeroed node supplies it.
    std::strncpy(r->keyboard_output, out_string, 99);
    KEYBOARD_REDEFINE** p = &keyboard_list;
    while (*p) p = &(*p)->next;
    *p = r;
}

void remove_all_keyboard_redefines() {
    while (keyboard_list) remove_keyboard_redefine(keyboard_list);
}

// Returns -1, 0 or 1 after folding a to z into capitals. Bytes are compared unsigned, so those
// above 127 sort after ASCII.
int reactive_name_compare(const char* a, const char* b) {
    for (;; ++a, ++b) {
        unsigned char x = static_cast<unsigned char>(*a), y = static_cast<unsigned char>(*b);
        if (x >= 'a' && x <= 'z') x -= 32;
        if (y >= 'a' && y <= 'z') y -= 32;
        if (x != y) return x < y ? -1 : 1;
        if (!x) return 0;
    }
}

void add_reactive_command(const char* name, const char* trigger, const char* command) {
    auto* r = static_cast<REACTIVE_ITEM*>(std::calloc(1, sizeof(REACTIVE_ITEM)));
    std::strncpy(r->name, name, 99);
    std::strncpy(r->trigger, trigger, 99);
    std::strncpy(r->command, command, 3999);
    // The walk also passes equal names, so a new command lands behind earlier ones of the same
    // name.
    REACTIVE_ITEM** p = &reactive_list;
    while (*p && reactive_name_compare((*p)->name, r->name) <= 0) p = &(*p)->next;
    r->next = *p;
    *p = r;
}

void remove_reactive_command(REACTIVE_ITEM* old_react) {
    REACTIVE_ITEM** p = &reactive_list;
    while (*p && *p != old_react) p = &(*p)->next;
    if (*p) *p = old_react->next;
    std::free(old_react);
}

void remove_all_reactive_commands() {
    while (reactive_list) remove_reactive_command(reactive_list);
}
