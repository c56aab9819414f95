// The compact protocol: each received byte passes here before Telnet handling
// and the escape-sequence interpreter. Commands are expanded into the VT100
// sequences they stand for and fed back to the interpreter through IO_String
// while Inside_VTZL is 1, so that the converter does not see them again.
#include "terminal/vtzl.h"
#include <cstdio>
#include <cstring>
#include "input/line_editor.h"
#include "link/send.h"
#include "platform/message_queue.h"
#include "terminal/interpreter.h"
#include "terminal/map_window.h"
#include "terminal/screen_model.h"

std::uint8_t VTZL_Mode = VTZL_ARMED;
std::int16_t Inside_VTZL = 0;
std::uint8_t VTZL_last_char = 32;
std::uint8_t VTZL_Param[VTZL_PARAM_SIZE];
std::int16_t VTZL_Count = 0;
std::int16_t Display_Count = -1;
std::uint8_t Display_Buffer[DISPLAY_BUFFER_SIZE];

namespace {

constexpr unsigned char SO = 14, SI = 15, DLE = 16, DC2 = 18, DC4 = 20, CAN = 24, EM = 25, GS = 29, RS = 30, US = 31;

struct BufferStart {
    BufferStart() { Display_Buffer_Reset(); }
} buffer_start;

void send_text(const char* text) { Output_String(text, static_cast<int>(std::strlen(text))); }

// The sequence for a colour byte (after SO). Bytes outside the table give
// SO and the byte themselves, which the interpreter shows as a diagnostic.
void colour_byte(HWND hWnd, unsigned char b) {
    char text[24];
    if (b >= 40 && b <= 104) {
        int v = b - 40;
        std::snprintf(text, sizeof text, "\033[%d;%dm", 30 + v % 8, 40 + (v / 8) % 8);
    } else if (b >= 128) {
        int v = b - 128;
        std::snprintf(text, sizeof text, "\033[%d;%d;%dm", (v & 64) ? 1 : 0, 30 + v % 8, 40 + (v / 8) % 8);
    } else if (b == 32) {
        std::snprintf(text, sizeof text, "\033[0m");
    } else if (b == 33) {
        std::snprintf(text, sizeof text, "\033[1m");
    } else {
        text[0] = static_cast<char>(SO);
        text[1] = static_cast<char>(b);
        text[2] = 0;
    }
    IO_String(hWnd, text);
}

// The second byte of an SO pair; false when b does not form one.
bool so_pair(HWND hWnd, unsigned char b) {
    char text[40];
    switch (b) {
    case CAN:
        send_text("\nterm on\n");
        VTZL_Mode = VTZL_ROW_COUNT;
        start_line_mode();
        return true;
    case EM:
        VTZL_Mode = VTZL_ARMED;
        stop_line_mode();
        return true;
    case US:
        reset_scroll_region();
        std::snprintf(text, sizeof text, "\nstty rows %d\n", Size_Y);
        send_text(text);
        VTZL_Mode = VTZL_ARMED;
        return true;
    case SO:
        if (Display_Count >= 0) return false;
        Open_Display_Window(hWnd);
        Display_Count = DISPLAY_PIXELS;
        VTZL_Mode = VTZL_ARMED;
        return true;
    default:
        return false;
    }
}

int parameters_needed(std::uint8_t mode) { return mode == VTZL_ONE ? 1 : mode == VTZL_TWO ? 2 : 3; }

void final_with_parameters(HWND hWnd, unsigned char b) {
    char text[40];
    const std::uint8_t* p = VTZL_Param;
    char final = static_cast<char>(b);
    if (VTZL_Mode == VTZL_ONE) std::snprintf(text, sizeof text, "\033[%u%c", p[0], final);
    else if (VTZL_Mode == VTZL_TWO) std::snprintf(text, sizeof text, "\033[%u;%u%c", p[0], p[1], final);
    else std::snprintf(text, sizeof text, "\033[%u;%u;%u%c", p[0], p[1], p[2], final);
    IO_String(hWnd, text);
}

// One byte in the current state; true when it was consumed.
bool by_mode(HWND hWnd, unsigned char b) {
    char text[40];
    switch (VTZL_Mode) {
    case VTZL_ROW_COUNT: {
        int n = b - 32;
        if (n != Size_Y) {
            std::snprintf(text, sizeof text, "\nvt102 %d %d\n", Size_Y, n);
            send_text(text);
        }
        VTZL_Mode = VTZL_ARMED;
        return true;
    }
    case VTZL_COLOUR:
        colour_byte(hWnd, b);
        VTZL_Mode = VTZL_ARMED;
        return true;
    case VTZL_FINAL:
        text[0] = 27;
        text[1] = '[';
        text[2] = static_cast<char>(b);
        text[3] = 0;
        IO_String(hWnd, text);
        VTZL_Mode = VTZL_ARMED;
        return true;
    case VTZL_ONE:
    case VTZL_TWO:
    case VTZL_THREE:
        if (VTZL_Count < parameters_needed(VTZL_Mode)) {
            VTZL_Param[VTZL_Count++] = static_cast<std::uint8_t>(b - 32);
        } else {
            final_with_parameters(hWnd, b);
            VTZL_Mode = VTZL_ARMED;
        }
        return true;
    case VTZL_BLOCK:
        if (b == GS) VTZL_Mode = VTZL_ARMED;
        else if (VTZL_Count < VTZL_PARAM_SIZE) VTZL_Param[VTZL_Count++] = b;
        return true;
    default:  // armed
        VTZL_Mode = VTZL_ARMED;
        if (b == SO || b == SI || b == DLE || b == DC2 || b == DC4 || b == RS) {
            VTZL_Count = 0;
            VTZL_Mode = b;
            return true;
        }
        return false;
    }
}

}  // namespace

int VTZL_To_VT100(HWND hWnd, unsigned char cin) {
    if (Inside_VTZL == 1) return 0;
    Inside_VTZL = 1;
    bool consumed;
    if (VTZL_last_char == SO && so_pair(hWnd, cin)) {
        consumed = true;  // VTZL_last_char stays SO
    } else {
        VTZL_last_char = cin;
        consumed = by_mode(hWnd, cin);
    }
    Inside_VTZL = 0;
    return consumed ? -1 : 0;
}

void Display_Capture(unsigned char cin) {
    int d = cin - 48;
    int i = DISPLAY_PIXELS - Display_Count;
    // Values outside 0..9 (bytes below 48 or above 127) are kept as they
    // come; the window draws them black.
    if (i >= 0 && i + 1 < DISPLAY_BUFFER_SIZE) {
        Display_Buffer[i] = static_cast<std::uint8_t>(d % 8);
        Display_Buffer[i + 1] = static_cast<std::uint8_t>(d / 8);
    }
    Display_Count = static_cast<std::int16_t>(Display_Count - 2);
    if (Display_Count <= 0) {
        if (Display_Active && Display_hWnd) PostMessage(Display_hWnd, WM_DISPLAY_PICTURE, 0, 0);
        Display_Count = -1;
    }
}

void Display_Buffer_Reset() {
    std::memset(Display_Buffer, 2, DISPLAY_PIXELS);
    std::memset(Display_Buffer + DISPLAY_PIXELS, 0, DISPLAY_BUFFER_SIZE - DISPLAY_PIXELS);
}

void VTZL_Reset() {
    VTZL_Mode = VTZL_ARMED;
    Inside_VTZL = 0;
    VTZL_last_char = 32;
    VTZL_Count = 0;
    Display_Count = -1;
}
