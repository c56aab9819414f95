// Least form for now: received lines are not matched against triggers yet.
#include "input/reactive.h"

void add_to_outstring_buffer(unsigned char) {}
