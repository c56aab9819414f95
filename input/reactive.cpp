/*
 * Gathers the characters placed on the screen into a line, looks for a command whose trigger
 * occurs in it, and sends that command's expanded text. The feed enters at
 * add_to_outstring_buffer, which hands a finished line to get_reactive_input and the record found
 * to process_reactive; get_reactive_output looks up aliases by their first word instead. All
 * lookups walk one linked list kept in name order, so that order decides which of several matching
 * commands fires. The feed and the expansion both work only while Line_Mode is set.
 */
#include "input/reactive.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "input/line_editor.h"
#include "input/send_capture.h"

// Head of the list that owns the records: add_reactive_command allocates them and
// remove_reactive_command frees them, so a pointer from a lookup is good only until its record is
// removed.
REACTIVE_ITEM* reactive_list = nullptr;
char reactive_output_buffer[REACTIVE_LINE_SIZE] = {0};
std::int16_t reactive_output_buffer_length = 0;
// Position of the command shown in the dialog, counted from 1 over all records; 0 means none.
std::int16_t Default_Reactive = 0;
std::int16_t Reactive_Started = 0;

namespace {

// Set while an expansion is being sent: with no host connected the send path
// shows the text on the screen, and that text must not fire commands again.
bool reactive_sending = false;

bool is_space(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Folds ASCII letters only and to upper case, which affects the order: '_' (95) sorts after 'B'
// (66), so "a_" comes after "ab".
unsigned char fold(unsigned char c) { return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 32) : c; }

void empty_line() {
    reactive_output_buffer_length = 0;
    reactive_output_buffer[0] = 0;
}

void copy_text(char* to, std::size_t size, const char* from) { std::snprintf(to, size, "%s", from ? from : ""); }

// Appends up to n bytes while the expansion has room (7999 bytes before its LF).
void append(char* out, int* used, const char* s, int n) {
    // One byte of the expansion size is held back here so that process_reactive can add its line
    // feed however long the text grew; what does not fit is dropped.
    const int room = REACTIVE_EXPAND_SIZE - 1 - *used;
    if (n > room) n = room;
    if (n <= 0) return;
    std::memcpy(out + *used, s, static_cast<std::size_t>(n));
    *used += n;
}

}  // namespace

void add_to_outstring_buffer(unsigned char txt) {
    if (reactive_sending) return;
    if (!Line_Mode || txt == 255) {
        empty_line();
        return;
    }
    // CR and LF each end a line. For a CR LF pair the CR handles the line and the LF finds an
    // empty buffer and does nothing.
    if (txt == 13 || txt == 10) {
        if (reactive_output_buffer_length == 0) return;
        char line[REACTIVE_LINE_SIZE];
        // The line is copied and the buffer emptied before the command runs, so the next line
        // starts from nothing whatever the send does.
        std::memcpy(line, reactive_output_buffer, sizeof line);
        empty_line();
        if (const REACTIVE_ITEM* react = get_reactive_input(line)) process_reactive(react, line);
        return;
    }
    if (txt == '\t' || txt == '\v' || txt == '\f') txt = ' ';
    if (txt == 0) return;  // the line is a C string: a NUL cannot be part of it
    // Characters past the 199th are dropped until the line ends, so a trigger can match only
    // within the first 199.
    if (reactive_output_buffer_length >= REACTIVE_LINE_SIZE - 1) return;
    reactive_output_buffer[reactive_output_buffer_length++] = static_cast<char>(txt);
    reactive_output_buffer[reactive_output_buffer_length] = 0;
}

// Returns 1 when test occurs in check, ignoring ASCII case; the text looked for comes first,
// unlike strstr. For "ogi" in "LOGIN" the starts 0 to 2 are tried and start 1 matches. An empty
// check gives 0 even for an empty test.
int istrstri(const char* test, const char* check) {
    const int lt = static_cast<int>(std::strlen(test));
    const int lc = static_cast<int>(std::strlen(check));
    for (int i = 0; check[i] && i <= lc - lt; ++i) {
        int j = 0;
        while (j < lt && fold(static_cast<unsigned char>(test[j])) == fold(static_cast<unsigned char>(check[i + j]))) ++j;
        if (j == lt) return 1;
    }
    return 0;
}

int reactive_name_compare(const char* a, const char* b) {
    for (;; ++a, ++b) {
        const unsigned char x = fold(static_cast<unsigned char>(*a)), y = fold(static_cast<unsigned char>(*b));
        if (x != y) return x < y ? -1 : 1;
        if (!x) return 0;
    }
}

// Returns the first record in name order whose trigger occurs anywhere in the line. Triggers
// starting with '[' are aliases and are left to get_reactive_output.
REACTIVE_ITEM* get_reactive_input(const char* txt) {
    if (!reactive_list || !txt || !txt[0]) return nullptr;
    for (REACTIVE_ITEM* r = reactive_list; r; r = r->next) {
        // An empty trigger would match every line; such a command never fires.
        if (r->trigger[0] == '[' || r->trigger[0] == 0) continue;
        if (istrstri(r->trigger, txt)) return r;
    }
    return nullptr;
}

// Compares the whole first word with the trigger, so "[who bob" finds "[who" but not "[wh". The
// word is cut at 99 characters, the longest a trigger can be.
REACTIVE_ITEM* get_reactive_output(const char* txt) {
    if (!reactive_list || !txt || txt[0] != '[') return nullptr;
    char word[100];
    int n = 0;
    while (n < 99 && txt[n] && !is_space(static_cast<unsigned char>(txt[n]))) {
        word[n] = txt[n];
        ++n;
    }
    word[n] = 0;
    for (REACTIVE_ITEM* r = reactive_list; r; r = r->next)
        if (reactive_name_compare(r->trigger, word) == 0) return r;
    return nullptr;
}

// Copies word cnt, counted from 1, to outb, which must hold REACTIVE_LINE_SIZE bytes. For "say hi
// there" and 2 it gives "hi"; a number outside 1 to 9 or past the last word gives an empty text.
void get_word_string(char* outb, const char* intxt, int cnt) {
    outb[0] = 0;
    if (cnt < 1 || cnt > 9 || !intxt) return;
    const char* p = intxt;
    while (*p && is_space(static_cast<unsigned char>(*p))) ++p;
    for (int w = 1; w < cnt; ++w) {
        while (*p && !is_space(static_cast<unsigned char>(*p))) ++p;
        while (*p && is_space(static_cast<unsigned char>(*p))) ++p;
    }
    int n = 0;
    while (n < REACTIVE_LINE_SIZE - 1 && p[n] && !is_space(static_cast<unsigned char>(p[n]))) {
        outb[n] = p[n];
        ++n;
    }
    outb[n] = 0;
}

// Expands $1 to $9 to words of the line, $T to the whole line and $$ to one dollar sign. With the
// line "Bob arrives" the command "tell $2 $$5" becomes "tell arrives $5".
void process_reactive(const REACTIVE_ITEM* react, const char* txt) {
    if (!Line_Mode || !react) return;
    if (!txt) txt = "";
    static char out[REACTIVE_EXPAND_SIZE + 1];
    char word[REACTIVE_LINE_SIZE];
    int used = 0;
    const char* c = react->command;
    const char* end = react->command + strnlen(react->command, sizeof react->command);
    while (c < end) {
        // A '$' as the last character has no code after it and is copied as it stands.
        if (*c != '$' || c + 1 >= end) {
            append(out, &used, c, 1);
            ++c;
            continue;
        }
        const char code = c[1];
        if (code == '$') {
            append(out, &used, "$", 1);
        } else if (code >= '1' && code <= '9') {
            get_word_string(word, txt, code - '0');
            append(out, &used, word, static_cast<int>(std::strlen(word)));
        } else if (code == 'T' || code == 't') {
            append(out, &used, txt, static_cast<int>(std::strlen(txt)));
        } else {
            // An unknown code is kept, dollar sign included.
            append(out, &used, c, 2);
        }
        c += 2;
    }
    // append leaves used at 7999 at most, so the line feed lands at index 7999 or below and the
    // NUL at 8000, the last byte of out.
    out[used++] = '\n';
    out[used] = 0;
    reactive_sending = true;
    input_output_string(out, used);
    reactive_sending = false;
}

namespace {
// The last command, or nullptr when not known.
REACTIVE_ITEM* tail_hint = nullptr;
// The command added last: many commands of one name (a hand-edited file) go
// after it without a walk. nullptr after a removal.
REACTIVE_ITEM* last_added = nullptr;

REACTIVE_ITEM* list_tail() {
    if (!tail_hint) {
        tail_hint = reactive_list;
        while (tail_hint && tail_hint->next) tail_hint = tail_hint->next;
    }
    return tail_hint;
}
}  // namespace

// Inserts a copy of the texts, each cut to its field, after any records of the same name. If
// memory runs out, nothing is added.
void add_reactive_command(const char* name, const char* trigger, const char* command) {
    auto* rec = static_cast<REACTIVE_ITEM*>(std::malloc(sizeof(REACTIVE_ITEM)));
    if (!rec) return;
    rec->next = nullptr;
    copy_text(rec->name, sizeof rec->name, name);
    copy_text(rec->trigger, sizeof rec->trigger, trigger);
    copy_text(rec->command, sizeof rec->command, command);
    REACTIVE_ITEM* after = last_added;
    last_added = rec;
    if (!reactive_list) {
        reactive_list = rec;
        tail_hint = rec;
        return;
    }
    // A setup file's commands come in name order: they go at the end without
    // a walk through the list.
    REACTIVE_ITEM* tail = list_tail();
    if (reactive_name_compare(tail->name, rec->name) <= 0) {
        tail->next = rec;
        tail_hint = rec;
        return;
    }
    // After the last command whose name is not greater.
    if (after && reactive_name_compare(after->name, rec->name) <= 0 &&
        reactive_name_compare(after->next->name, rec->name) > 0) {
        // The tail sorts after the new name here and after does not, so after is not the tail and
        // its next exists.
        rec->next = after->next;
        after->next = rec;
        return;
    }
    REACTIVE_ITEM* prev = nullptr;
    for (REACTIVE_ITEM* r = reactive_list; r; prev = r, r = r->next) {
        if (reactive_name_compare(r->name, rec->name) > 0) {
            rec->next = r;
            if (prev) prev->next = rec;
            else reactive_list = rec;
            return;
        }
    }
    prev->next = rec;
}

void remove_reactive_command(REACTIVE_ITEM* old_react) {
    if (!old_react) return;
    // Either hint may point at the record about to be freed, so both are dropped first; list_tail
    // finds the end again when needed.
    tail_hint = nullptr;
    last_added = nullptr;
    if (reactive_list == old_react) {
        reactive_list = old_react->next;
    } else {
        REACTIVE_ITEM* prev = reactive_list;
        while (prev && prev->next != old_react) prev = prev->next;
        // A record that is not in the list is neither unlinked nor freed.
        if (!prev) return;
        prev->next = old_react->next;
    }
    std::free(old_react);
}

void remove_all_reactive_commands() {
    while (reactive_list) remove_reactive_command(reactive_list);
}
