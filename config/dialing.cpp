// The dialing directory's list: insertion in name order and removal.
#include "config/dialing.h"
#include <cstdlib>
#include <cstring>

DIAL_DIRECTORY* dial_list = nullptr;
std::int16_t Default_Dial = 0;
std::int16_t Dial_Started = 0;

namespace {
// The last entry, kept so that appending (a setup file's entries come in name
// order) does not walk the whole list; nullptr when not known.
DIAL_DIRECTORY* tail_hint = nullptr;
DIAL_DIRECTORY* tail_hint_head = nullptr;
// The entry added last: many entries of one name (a hand-edited file) go
// after it without a walk. nullptr after a removal.
DIAL_DIRECTORY* last_added = nullptr;

DIAL_DIRECTORY* list_tail() {
    if (!dial_list) return nullptr;
    if (!tail_hint || tail_hint_head != dial_list) {
        tail_hint = dial_list;
        while (tail_hint->next) tail_hint = tail_hint->next;
        tail_hint_head = dial_list;
    }
    return tail_hint;
}

unsigned char fold(unsigned char c) { return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 32) : c; }

void copy_field(char* dest, const char* src) {
    std::strncpy(dest, src ? src : "", 99);
    dest[99] = 0;
}
}  // namespace

int compare_dial_names(const char* a, const char* b) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(a);
    const unsigned char* q = reinterpret_cast<const unsigned char*>(b);
    for (;; ++p, ++q) {
        unsigned char x = fold(*p), y = fold(*q);
        if (x != y) return x < y ? -1 : 1;
        if (x == 0) return 0;
    }
}

void add_dialing_name(const char* name, const char* number, int port) {
    DIAL_DIRECTORY* entry = static_cast<DIAL_DIRECTORY*>(std::malloc(sizeof(DIAL_DIRECTORY)));
    if (!entry) return;  // no memory: the entry is not added
    copy_field(entry->dial_name, name);
    copy_field(entry->dial_number, number);
    entry->dial_port = static_cast<std::int16_t>(port);
    entry->next = nullptr;
    DIAL_DIRECTORY* tail = list_tail();
    if (tail && compare_dial_names(tail->dial_name, entry->dial_name) <= 0) {
        tail->next = entry;
        tail_hint = entry;
        last_added = entry;
        return;
    }
    // After the last entry whose name is not greater.
    if (last_added && compare_dial_names(last_added->dial_name, entry->dial_name) <= 0 &&
        compare_dial_names(last_added->next->dial_name, entry->dial_name) > 0) {
        entry->next = last_added->next;
        last_added->next = entry;
        last_added = entry;
        return;
    }
    DIAL_DIRECTORY* prev = nullptr;
    DIAL_DIRECTORY* cur = dial_list;
    while (cur && compare_dial_names(cur->dial_name, entry->dial_name) <= 0) {
        prev = cur;
        cur = cur->next;
    }
    entry->next = cur;
    if (prev)
        prev->next = entry;
    else
        dial_list = entry;
    last_added = entry;
}

void remove_dialing_name(DIAL_DIRECTORY* old_dial) {
    if (!old_dial) return;
    tail_hint = nullptr;
    last_added = nullptr;
    if (dial_list == old_dial) {
        dial_list = old_dial->next;
    } else {
        DIAL_DIRECTORY* p = dial_list;
        while (p && p->next != old_dial) p = p->next;
        if (!p) return;  // not in the list: leave it alone
        p->next = old_dial->next;
    }
    std::free(old_dial);
}

void remove_all_dialing_names() {
    while (dial_list) remove_dialing_name(dial_list);
}

DIAL_DIRECTORY* selected_dial_entry() {
    if (Default_Dial == 0) return nullptr;
    return dial_entry_at((Default_Dial < 0 ? -static_cast<int>(Default_Dial) : Default_Dial) - 1);
}

DIAL_DIRECTORY* dial_entry_at(int pos) {
    if (pos < 0) return nullptr;
    DIAL_DIRECTORY* p = dial_list;
    while (p && pos > 0) {
        p = p->next;
        --pos;
    }
    return p;
}

int count_dialing_names() {
    int n = 0;
    for (DIAL_DIRECTORY* p = dial_list; p; p = p->next) ++n;
    return n;
}
