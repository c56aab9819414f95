// Arbitrary setup files through load_configuration and save_configuration:
// the settings must stay inside their tables' limits, the lists well formed,
// and a saved file must load back to the same settings.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "config/dialing.h"
#include "config/settings.h"
#include "config/settings_dialogs.h"
#include "config/setup_file.h"
#include "input/keyboard.h"
#include "input/reactive.h"
#include "link/send.h"
#include "link/serial_settings.h"
#include "platform/application.h"
#include "platform/gdi.h"
#include "render/glyph_cache.h"
#include "terminal/screen_model.h"

namespace {
std::string file_path, saved_path;
HDC dc = nullptr;

void check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "broken: %s\n", what);
    std::abort();
}

void check_settings() {
    check(Size_Y >= 10 && Size_Y <= 80, "Size_Y");
    check(Bits_Per_Byte >= 6 && Bits_Per_Byte <= 8, "Bits_Per_Byte");
    check(Parity >= 0 && Parity <= 4, "Parity");
    check(Contrast_Value >= 0 && Contrast_Value <= 100, "Contrast_Value");
    check(Font_Size >= 4 && Font_Size <= 72, "Font_Size");
    check(Max_Scroll_Lines >= 1, "Max_Scroll_Lines");
    check(Font_Cache_Size >= 0 && Font_Cache_Size <= 10, "Font_Cache_Size");
    check(std::strlen(Face_Name) < 100 && std::strlen(Init_String) < 100, "texts");
    int n = 0;
    for (DIAL_DIRECTORY* p = dial_list; p; p = p->next) {
        check(std::strlen(p->dial_name) < 100 && std::strlen(p->dial_number) < 100, "dial fields");
        if (p->next) check(compare_dial_names(p->dial_name, p->next->dial_name) <= 0, "dial order");
        ++n;
    }
    check(n <= 32767, "dial count");
}

// A value as a setup file keeps it: a line break inside is written as a blank,
// and blanks at its ends (left there when a long value was cut) are not kept.
std::string as_written(const char* value) {
    std::string v(value);
    for (char& c : v)
        if (c == '\r' || c == '\n') c = ' ';
    std::size_t a = v.find_first_not_of(" \t"), b = v.find_last_not_of(" \t");
    return a == std::string::npos ? std::string() : v.substr(a, b - a + 1);
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    PlatformInit(*argc, *argv);
    char dir[] = "/tmp/zentyl-fuzz-setup-XXXXXX";
    std::string d = mkdtemp(dir);
    file_path = d + "/in.zty";
    saved_path = d + "/out.zty";
    dc = CreateCompatibleDC(nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 20000) return 0;
    FILE* f = std::fopen(file_path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    remove_all_dialing_names();
    remove_all_keyboard_redefines();
    while (reactive_list) remove_reactive_command(reactive_list);
    load_configuration(dc, file_path.c_str());
    check_settings();
    // Saved and loaded again, the settings and lists come back.
    std::remove(saved_path.c_str());
    std::int16_t rows = Size_Y, port = DefCommPort, dial = Default_Dial;
    int entries = count_dialing_names();
    std::string face = as_written(Face_Name);
    save_configuration(saved_path.c_str());
    remove_all_dialing_names();
    load_configuration(dc, saved_path.c_str());
    check_settings();
    check(Size_Y == rows && DefCommPort == port && Default_Dial == dial, "round trip numbers");
    check(face == as_written(Face_Name), "round trip face");
    check(count_dialing_names() == entries, "round trip dial count");
    return 0;
}
