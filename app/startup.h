// Start-up: the entry point, the instance number and the command line.
#pragma once
#include <cstdint>
#include "platform/types.h"

typedef struct setupdata {
    std::int16_t instance_num;
} SETUPDATA;

extern HINSTANCE hInst;
extern HINSTANCE Prev_hInst;
extern SETUPDATA SetUpData;
extern char* Command_Line_String;
extern HWND Main_hWnd;

int WINMAIN(HINSTANCE hInstance, HINSTANCE hPrevInstance, const char* lpCmdLine, int nCmdShow);
int TermInit(int nCmdShow);
int OverlayTermInit(int nCmdShow);
int is_frame_thick(const char* name);
// Creates the terminal window with the style its setup file asks for.
HWND create_terminal_window(int nCmdShow);
// The idle title: "Zentyl", or "Zentyl %d" for later copies.
void set_idle_title(HWND hWnd);
