// Any line rate, through the kernel's termios2 (kept apart: its header
// clashes with <termios.h>).
#pragma once

bool Termios2SetRate(int fd, unsigned rate);
bool Termios2GetRate(int fd, unsigned* rate);
