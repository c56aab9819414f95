// Least forms of what other subsystems provide to the terminal window until
// their own files replace them.
#pragma once
#include <cstdint>
#include "platform/types.h"

// Configuration store.
extern char Config_Name[100];
extern std::int16_t Origin_X, Origin_Y;
void GetProfileStringForConfig();
void load_configuration(HDC hDC, const char* name);
void recreate_terminal_font(HDC hDC, int cellHeight);
void delete_terminal_fonts(HDC hDC);
// Dialing directory.
extern std::int16_t Default_Dial;
extern std::int16_t Dial_Started;
struct DialTarget {
    const char* name;
    const char* number;
    int port;
};
bool dial_entry_at(int position, DialTarget* out);
void free_terminal_lists();
// Keyboard.
extern std::int32_t Keyboard_Mode;
extern std::int16_t Flasher_Mode;
void install_keypad_defaults();
void terminal_key_down(HWND hWnd, WPARAM wParam, LPARAM lParam);
void terminal_key_up(HWND hWnd, WPARAM wParam, LPARAM lParam);
void line_mode_interp(const char* txt);
// Clipboard dump.
void reset_clipboard_dump();
bool clipboard_dump_pending();
void clipboard_dump_step(HWND hWnd);
// Menu commands.
void Interp_Menu(HWND hWnd, WPARAM wParam, LPARAM lParam);
// Serial link.
extern std::int16_t Comm_Port_Switched;
void open_serial_connection();
int poll_serial_port(HWND hWnd);
void serial_auto_dial(HWND hWnd);
void serial_finish_hangup(HWND hWnd);
void close_serial_connection();
void serial_write(const char* bytes, int count);
int serial_send_wait();
// Map window and buffers.
extern std::int16_t Display_Active;
bool allocate_terminal_buffers();
void free_terminal_buffers();
void delete_display_bitmap();
int register_secondary_classes();
