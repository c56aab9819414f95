// Arbitrary bytes as a setup file: loaded, saved into a second file and that
// one loaded again. Every text field must stay terminated inside its array,
// the lists bounded, and the saved file must give back the same lists.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "config/dialing.h"
#include "config/settings.h"
#include "config/setup_file.h"
#include "input/keyboard.h"
#include "input/reactive.h"
#include "link/network.h"
#include "link/serial_settings.h"
#include "platform/application.h"
#include "platform/profile.h"
#include "terminal/screen_model.h"

namespace {

// The directory and the two file names are set once at start-up and shared by every later input,
// so inputs must run one after another.
std::string dir;
std::string loaded;
std::string saved;

// Ends in abort, which the fuzzer records as a failed input.
void fail(const char* what) {
    std::fprintf(stderr, "setup file: %s\n", what);
    std::abort();
}

// The search is bounded by size, so a field without a NUL is reported, not read past its end. It
// has to run before canon, which reads up to the NUL.
void terminated(const char* field, std::size_t size, const char* what) {
    if (!std::memchr(field, 0, size)) fail(what);
}

// A value as a setup file can hold it: a line break inside becomes a blank
// when it is written, and blanks around a value are not kept.
std::string canon(const char* field) {
    std::string v(field);
    for (char& c : v)
        if (c == '\r' || c == '\n') c = ' ';
    // For example " a\nb " first becomes " a b " and then "a b"; a field of blanks alone finds no
    // first character and gives an empty string.
    std::size_t a = v.find_first_not_of(" \t"), b = v.find_last_not_of(" \t");
    return a == std::string::npos ? std::string() : v.substr(a, b - a + 1);
}

// Flattens the three lists into one string in list order, so a lost, changed or reordered record
// shows up as a plain string difference. n counts on through all three loops.
std::string lists() {
    std::string s;
    int n = 0;
    for (const DIAL_DIRECTORY* d = dial_list; d; d = d->next, ++n) {
        terminated(d->dial_name, sizeof d->dial_name, "dialing name");
        terminated(d->dial_number, sizeof d->dial_number, "dialing number");
        s += "D" + canon(d->dial_name) + "|" + canon(d->dial_number) + "|" + std::to_string(d->dial_port) + "\n";
    }
    for (const KEYBOARD_REDEFINE* k = keyboard_list; k; k = k->next, ++n) {
        terminated(k->keyboard_output, sizeof k->keyboard_output, "key output");
        s += "K" + std::to_string(k->keyboard_character) + "|" + canon(k->keyboard_output) + "\n";
    }
    for (const REACTIVE_ITEM* r = reactive_list; r; r = r->next, ++n) {
        terminated(r->name, sizeof r->name, "reactive name");
        terminated(r->trigger, sizeof r->trigger, "reactive trigger");
        terminated(r->command, sizeof r->command, "reactive command");
        // The command goes in without canon, so even its line breaks and outer blanks must come
        // through the save and reload unchanged.
        s += "R" + canon(r->name) + "|" + canon(r->trigger) + "|" + r->command + "\n";
    }
    // The limit is for the three lists together: 98301 records.
    if (n > 3 * 32767) fail("list length");
    return s;
}

void check_settings() {
    terminated(Face_Name, 100, "font name");
    terminated(Scroll_Face_Name, 100, "scroll font name");
    terminated(Init_String, 100, "init string");
    terminated(Dial_String, 100, "dial string");
    terminated(Hangup_String, 100, "hang-up string");
    terminated(Proxy_Addr, 100, "proxy address");
    if (Size_Y < 1 || Size_Y > 80) fail("screen rows");
}

// The lists are globals that outlive a load, so they are emptied before each one; otherwise
// records of the earlier load could hide a loss.
void clear_lists() {
    remove_all_dialing_names();
    remove_all_keyboard_redefines();
    remove_all_reactive_commands();
}

void write_file(const std::string& path, const std::uint8_t* data, std::size_t size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) fail("cannot write the input file");
    // An empty input still leaves an empty file, because opening with "wb" has already cut off the
    // previous contents.
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // Qt reads this variable when its application starts, so it is set before PlatformInit.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    PlatformInit(*argc, *argv);
    // mkdtemp writes the chosen name over the X characters, so the pattern has to be a writable
    // array; dir then keeps a copy.
    char pattern[] = "/tmp/zentyl-fuzz-setup.XXXXXX";
    const char* made = mkdtemp(pattern);
    if (!made) fail("no temporary directory");
    dir = made;
    loaded = dir + "/in.zty";
    saved = dir + "/out.zty";
    SetUserProfilePath((dir + "/zentyl.ini").c_str());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    clear_lists();
    write_file(loaded, data, size);
    load_configuration(nullptr, loaded.c_str());
    check_settings();
    // Taken while the first load's lists are still in memory; the save below needs them too, so
    // clearing comes only after it.
    std::string first = lists();

    // Without this, a save that wrote nothing would leave the previous input's file to be loaded.
    std::remove(saved.c_str());
    save_configuration(saved.c_str());
    clear_lists();
    load_configuration(nullptr, saved.c_str());
    check_settings();
    if (lists() != first) fail("the saved file gives other lists than the one it was saved from");
    clear_lists();
    return 0;
}
