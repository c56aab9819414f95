// The serial modem link: opening and configuring the port, the modem's
// initialisation string, polling for received bytes with their line errors,
// the serial side of the send path, the automatic dial and the hang-up.
// The settings and the port's state are in link/serial_settings.h.
#pragma once
#include <cstdint>
#include <string>
#include "link/serial_settings.h"
#include "platform/types.h"

constexpr int COMM_QUEUE_SIZE = 8096;
constexpr int COMM_READ_SIZE = 1024;   // at most per tick
constexpr int HANGUP_TICKS = 60;       // the hang-up string follows at the 61st tick

// Opens and configures port cp (1..4); sets idComDev.
void Init_Comm(int cp);
// The error hook of Init_Comm: a message box naming the port, the step and
// the reason (caption "Error").
void ShowError(int val, const char* string);
// The text for a driver error word; empty unless the word is one of the table's.
const char* Error2String(int err);

// The serial branch of Output_String: the bytes go to the open port; with no
// open port they are dropped.
void Output_Comm(const char* strout, int len);
// The serial branch of is_send_wait: 1 while bytes wait in the transmit queue
// or ahead of it. Shows a pending line error.
int is_comm_send_wait();

// Window creation: open the port of DefCommPort and send Init_String.
void Open_Comm_Link(HWND hWnd);
// Timer step: read up to 1024 bytes and show them, or show the line error.
// Gives the number of bytes read (for the cursor blink).
int Poll_Comm(HWND hWnd);
// Timer step at the 31st tick: dial the start-up entry of the dialing
// directory; `instance` numbers the title as the window's does.
void Auto_Dial(HWND hWnd, int instance);
// Disconnect in a serial connection: the escape, then the hang-up timer runs.
void Start_Hangup(HWND hWnd);
// Timer step: counts the hang-up delay and finishes it at the 61st tick.
void Hangup_Tick(HWND hWnd);
// Sends the hang-up string and ends the disconnecting state.
void Finish_Hangup(HWND hWnd);
// Window destruction: the escape-and-hang-up text unless the settings
// changed in this run, then the port is closed.
void Close_Comm_Link();

// The device behind COMn: section "Ports", key "COMn" of the user profile
// (empty: the layer's default).
std::string Comm_Port_Device(int portNumber);
