// Weak stand-ins for the line editor's switches: the editor's own definitions
// take their place as soon as it has them.
#include "input/line_editor.h"
#include "terminal/line_mode_calls.h"

__attribute__((weak)) void start_line_mode() { Line_Mode = 1; }
__attribute__((weak)) void stop_line_mode() { Line_Mode = 0; }
