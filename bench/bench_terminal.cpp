// Throughput of the receive path with the real painter into an offscreen
// terminal window, and the time of a full repaint.
//
//   bench_terminal [megabytes]    (default 10)
//   bench_terminal FILE           the stream read from FILE (the flood host's)
//
// The stream is deterministic MUD-like output: lines of 20 to 79 characters,
// a colour change on every third line, CR LF. It is fed in reads of 2048
// bytes with the waiting paint messages handled between reads, as the
// program receives it.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/startup.h"
#include "app/termwndproc.h"
#include "config/settings_dialogs.h"
#include "platform/application.h"
#include "platform/gdi.h"
#include "platform/message_queue.h"
#include "platform/window.h"
#include "render/glyph_cache.h"
#include "render/paint.h"
#include "scrollback/store.h"
#include "terminal/interpreter.h"
#include "terminal/screen_model.h"
#include "link/send.h"

namespace {

using Clock = std::chrono::steady_clock;

// Handles painting only and leaves every other message to the default procedure, so no key, mouse
// or timer handling of the terminal's own runs during a measurement.
LRESULT BENCHTERMPROC(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        reset_colors();
        Paint_Screen(hWnd);
        return 0;
    }
    return DefWindowProc(hWnd, message, wParam, lParam);
}

// The fixed seed makes every run produce the same bytes for a given size. The last line can
// overshoot the requested size by about a hundred characters, which the 128 spare bytes take
// without a reallocation.
std::string mud_stream(std::size_t bytes) {
    static const char* words[] = {"the",   "dark", "forest", "path", "leads", "north", "you",  "see",
                                  "an",    "old",  "troll",  "gold", "coins", "lie",   "here", "sword",
                                  "shiny", "a",    "bridge", "over", "river", "tells", "you:", "hello"};
    std::string s;
    s.reserve(bytes + 128);
    unsigned seed = 12345;
    // Unsigned arithmetic wraps, as the generator needs. The shift drops the low bits, which
    // repeat after short periods in this kind of generator.
    auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    for (int line = 0; s.size() < bytes; ++line) {
        int length = 20 + static_cast<int>(next() % 60);
        if (line % 3 == 0) {
            char colour[16];
            std::snprintf(colour, sizeof colour, "\033[%d;%dm", static_cast<int>(next() % 2), 30 + static_cast<int>(next() % 8));
            s += colour;
        }
        std::size_t start = s.size();
        // Whole words are added until the line is long enough, then the excess is cut. For a
        // length of 20, "the dark forest path " makes 21 characters and loses its last space.
        // Counting from start keeps the colour sequence out of the length.
        while (static_cast<int>(s.size() - start) < length) {
            s += words[next() % (sizeof words / sizeof *words)];
            s += ' ';
        }
        s.resize(start + static_cast<std::size_t>(length));
        if (line % 3 == 0) s += "\033[0m";
        s += "\r\n";
    }
    // Cuts to the exact size asked for, so the stream may end inside a line or an escape sequence.
    s.resize(bytes);
    return s;
}

double seconds_since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// Clearing and repainting come before the clock starts, so each mode begins from the same empty
// screen at no cost to its time. Returns seconds.
double run_stream(const std::string& data) {
    clear_current_screen();
    Repaint_Screen(Main_hWnd);
    auto t = Clock::now();
    for (std::size_t at = 0; at < data.size(); at += 2048) {
        std::size_t end = at + 2048 < data.size() ? at + 2048 : data.size();
        // The last read may be short: 5000 bytes go in as 2048, 2048 and 904. The cast keeps bytes
        // above 127 from a file from turning negative.
        for (std::size_t i = at; i < end; ++i) IO_Stream(Main_hWnd, static_cast<unsigned char>(data[i]));
        PumpPendingMessages();
    }
    GdiFlush();  // the drawing still waiting to be shown counts too
    return seconds_since(t);
}

void fill_mixed_screen() {
    for (int r = 0; r < 25; ++r)
        for (int k = 0; k < 80; ++k) {
            current_char[r][k] = static_cast<std::uint8_t>(33 + (r * 80 + k) % 90);
            // Three patterns with different periods share one byte: bits 0 to 2 change every 5
            // columns, bits 5 to 7 every 10, and bit 3 every 3, so runs of equal colour stay
            // short. Row 1, column 15 gives 2, 2 << 5 and 8, together 74.
            current_color[r][k] = static_cast<std::uint8_t>(((r * 7 + k / 5) % 8) | (((r + k / 10) % 8) << 5) | ((k / 3) % 2) * 8);
            current_status[r][k] = 0;
        }
}

// Returns the mean seconds per repaint, so count must be above zero. One repaint before the clock
// starts keeps first-time work out of the mean.
double run_repaints(int count) {
    fill_mixed_screen();
    Repaint_Screen(Main_hWnd);
    auto t = Clock::now();
    for (int i = 0; i < count; ++i) {
        Repaint_Screen(Main_hWnd);
        GdiFlush();  // each repaint's pixels are made, as for showing it
    }
    return seconds_since(t) / count;
}

}  // namespace

int main(int argc, char** argv) {
    const char* arg = argc > 1 ? argv[1] : "10";
    char* number_end = nullptr;
    double megabytes = std::strtod(arg, &number_end);
    // Text left over after the number makes the argument a file name: "10" is a size, while
    // "flood.bin" and "10mb" are files.
    const bool from_file = *number_end != 0;
    int only = argc > 2 ? std::atoi(argv[2]) : -1;  // one drawing mode (0..2), or 3 the model alone, for profiling
    // Must come before PlatformInit, so that it is in place when Qt starts. The 0 keeps a value
    // already in the environment, which allows a run on another platform plugin.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    PlatformInit(argc, argv);
    WNDCLASS wc;
    wc.lpfnWndProc = BENCHTERMPROC;
    wc.lpszClassName = "Zentyl";
    RegisterClass(&wc);
    LOGFONT lf;
    lf.lfHeight = -16;
    lf.lfPitchAndFamily = FIXED_PITCH;
    std::strcpy(lf.lfFaceName, "Courier New");
    hFont = CreateFontIndirect(&lf);
    lf.lfUnderline = 1;
    uFont = CreateFontIndirect(&lf);
    HDC dc = CreateCompatibleDC(nullptr);
    SelectObject(dc, hFont);
    // The adjustments enter the cell size, so they are zeroed first. The font must already be
    // selected, and the window sizing below needs the result.
    Adjust_Font_X = Adjust_Font_Y = 0;
    compute_cell_size(dc);  // the program's own cell rule
    DeleteDC(dc);
    // A window of 80 x 25 cells, as the program's default.
    Main_hWnd = CreateWindow("Zentyl", "Zentyl", WS_OVERLAPPED | WS_CAPTION | WS_BORDER, 0, 0, 300, 200, nullptr,
                             nullptr, 0, nullptr);
    {
        RECT client, outer;
        GetClientRect(Main_hWnd, &client);
        GetWindowRect(Main_hWnd, &outer);
        // The frame's share of the size, added back so that the client area holds exactly 80 x 25
        // cells. An outer width of 300 with a client width of 290 gives 10 extra.
        int extra_x = (outer.right - outer.left) - client.right, extra_y = (outer.bottom - outer.top) - client.bottom;
        MoveWindow(Main_hWnd, 0, 0, 80 * Size_Font_X + extra_x, 25 * Size_Font_Y + extra_y, TRUE);
    }
    ShowWindow(Main_hWnd, SW_SHOW);
    create_scroll_store();
    DefCommPort = -1;
    reset_colors();
    setup_character_map(hFont);

    std::string data;
    if (from_file) {
        std::ifstream in(arg, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "bench_terminal: cannot read %s\n", arg);
            return 1;
        }
        std::stringstream text;
        text << in.rdbuf();
        data = text.str();
    } else {
        data = mud_stream(static_cast<std::size_t>(megabytes * 1024 * 1024));
    }
    const double mb = static_cast<double>(data.size()) / (1024 * 1024);
    std::printf("stream: %.1f MB of MUD-like output, reads of 2048 bytes, %dx%d cells\n", mb, Size_Font_X, Size_Font_Y);

    struct Mode {
        const char* name;
        int fast_text, cache;
    };
    const Mode modes[] = {{"glyph bitmaps, no cache", 0, 0}, {"glyph bitmaps, cache of 4", 0, 4}, {"text output", 1, 0}};
    for (const Mode& m : modes) {
        // Modes are matched by address, so m has to stay a reference. With 3 the address is one
        // past the last mode, which skips all three here and in the repaint loop.
        if (only >= 0 && &m != &modes[only]) continue;
        Fast_Text_Mode = static_cast<std::int16_t>(m.fast_text);
        Font_Cache_Size = static_cast<std::int16_t>(m.cache);
        // The cache is rebuilt after the settings change, so no mode starts with glyphs cached by
        // the one before.
        remove_font_cache();
        create_font_cache(m.cache);
        double s = run_stream(data);
        std::printf("  %-28s %8.1f MB/s\n", m.name, mb / s);
    }
    if (only < 0 || only == 3) {
        // The interpreter, screen model and scroll-back store alone, with no window to paint.
        HWND window = Main_hWnd;
        // Cleared for this run only; the repaints and DestroyWindow below need the handle back.
        Main_hWnd = nullptr;
        auto t = Clock::now();
        for (unsigned char c : data) IO_Stream(nullptr, c);
        std::printf("  %-28s %8.1f MB/s\n", "model only, no window", mb / seconds_since(t));
        Main_hWnd = window;
    }
    std::printf("full repaint of 80 x 25 mixed colours:\n");
    for (const Mode& m : modes) {
        if (only >= 0 && &m != &modes[only]) continue;
        Fast_Text_Mode = static_cast<std::int16_t>(m.fast_text);
        Font_Cache_Size = static_cast<std::int16_t>(m.cache);
        remove_font_cache();
        create_font_cache(m.cache);
        double s = run_repaints(200);
        std::printf("  %-28s %8.3f ms\n", m.name, s * 1000);
    }
    remove_font_cache();
    remove_character_map();
    DestroyWindow(Main_hWnd);
    PlatformShutdown();
    return 0;
}
