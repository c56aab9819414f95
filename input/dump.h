// The clipboard dump: a text queued and sent to the host in pieces of at
// most 50 bytes, one piece per timer tick while the connection is idle.
#pragma once
#include <cstdint>
#include "platform/types.h"

constexpr int DUMP_LIMIT = 32000;  // the queued text with its NUL
constexpr int DUMP_PIECE = 50;

extern std::int16_t Dump_Flag;
extern char* Dump_Buffer;
extern char* Dump_Index;
extern std::int16_t Dump_Size;

// Queues a copy of the text after what an earlier dump has not sent yet;
// 1 if queued, 0 if refused (too long, or no memory).
int Dump_String(const char* pt, std::int32_t leng);
// The timer tick's step: sends the next piece when the line is free.
void Dump_Send_Step(HWND hWnd);
// Frees the queue and makes it idle.
void Dump_Reset();
