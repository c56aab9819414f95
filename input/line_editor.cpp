// Least form for now: the editor's state only; the editing itself comes later.
#include "input/line_editor.h"

LINE_MODE_BUFFER* line_mode_list = nullptr;
LINE_MODE_BUFFER* active_line_buffer = nullptr;
std::int16_t Line_Mode = 0;
