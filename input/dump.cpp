/*
 * Keeps the unsent text in one allocated block, with Dump_Index at the next byte to go.
 * Dump_String builds a new block from the unsent rest and the new text, and Dump_Send_Step moves
 * the index on until the block is used up and freed.
 */
#include "input/dump.h"
#include <cstdlib>
#include <cstring>
#include "input/send_capture.h"
#include "link/send.h"
#include "link/telnet.h"
#include "terminal/interpreter.h"

std::int16_t Dump_Flag = 0;
char* Dump_Buffer = nullptr;
char* Dump_Index = nullptr;
std::int16_t Dump_Size = 0;

void Dump_Reset() {
    std::free(Dump_Buffer);
    Dump_Flag = 0;
    Dump_Buffer = nullptr;
    Dump_Index = nullptr;
    Dump_Size = 0;
}

int Dump_String(const char* pt, std::int32_t leng) {
    const long remaining = Dump_Buffer ? Dump_Size - (Dump_Index - Dump_Buffer) : 0;
    // The length is tested before filtering: with 31000 bytes unsent, 999 more are taken and 1000
    // refused. The limit also keeps Dump_Size within 16 bits.
    if (!pt || leng < 0 || remaining + static_cast<long>(leng) + 1 > DUMP_LIMIT) return 0;
    char* buffer = static_cast<char*>(std::malloc(static_cast<std::size_t>(remaining + leng + 1)));
    if (!buffer) return 0;  // no memory: refused like an oversized text
    if (remaining > 0) std::memcpy(buffer, Dump_Index, static_cast<std::size_t>(remaining));
    long kept = remaining;
    for (std::int32_t i = 0; i < leng; ++i) {
        const unsigned char c = static_cast<unsigned char>(pt[i]);
        // Line feeds are dropped and Returns kept, so "a\r\nb" is queued as "a\rb".
        if ((c >= 32 && c <= 126) || c == 13 || c == 9) buffer[kept++] = static_cast<char>(c);
    }
    buffer[kept] = 0;
    std::free(Dump_Buffer);
    Dump_Buffer = buffer;
    Dump_Index = buffer;
    Dump_Size = static_cast<std::int16_t>(kept);
    Dump_Flag = 1;
    return 1;
}

void Dump_Send_Step(HWND hWnd) {
    if (!Dump_Flag || is_send_wait() || DefCommPort == 0 || !Dump_Buffer) return;
    char piece[DUMP_PIECE + 1];
    int count = 0;
    char* end = Dump_Buffer + Dump_Size;
    while (count < DUMP_PIECE && Dump_Index < end) piece[count++] = *Dump_Index++;
    piece[count] = 0;
    if (count > 0) {
        input_output_string(piece, count);
        if (Local_Echo) IO_String(hWnd, piece);
    }
    // An empty queued text ends here too, with nothing sent.
    if (Dump_Index >= end) Dump_Reset();
}
