// The line editor's switches as the compact protocol calls them. The line
// editor defines them; line_mode_fallback.cpp keeps the program linking
// (with the flag alone) while the editor has not got them yet.
#pragma once

void start_line_mode();
void stop_line_mode();
