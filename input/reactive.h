// Reactive commands: the feed of received lines from the terminal engine.
#pragma once

void add_to_outstring_buffer(unsigned char txt);
