/* The flood stream: deterministic MUD-like output, lines of 20 to 79
 * characters of words, a colour change (and its reset) on every third line,
 * CR LF line ends. The same generator as the engine benchmark's. */
#ifndef FLOOD_STREAM_H
#define FLOOD_STREAM_H
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static char* flood_stream(size_t bytes) {
    static const char* words[] = {"the",   "dark", "forest", "path", "leads", "north", "you",  "see",
                                  "an",    "old",  "troll",  "gold", "coins", "lie",   "here", "sword",
                                  "shiny", "a",    "bridge", "over", "river", "tells", "you:", "hello"};
    const unsigned nwords = sizeof words / sizeof *words;
    char* s = malloc(bytes + 256);
    size_t n = 0;
    unsigned seed = 12345;
    if (!s) return NULL;
#define NEXT() ((seed = seed * 1103515245u + 12345u) >> 16)
    for (int line = 0; n < bytes; ++line) {
        int length = 20 + (int)(NEXT() % 60);
        size_t start;
        if (line % 3 == 0) {
            int bold = (int)(NEXT() % 2);
            int fg = 30 + (int)(NEXT() % 8);
            n += (size_t)sprintf(s + n, "\033[%d;%dm", bold, fg);
        }
        start = n;
        while ((int)(n - start) < length) {
            const char* w = words[NEXT() % nwords];
            size_t wl = strlen(w);
            memcpy(s + n, w, wl);
            n += wl;
            s[n++] = ' ';
        }
        n = start + (size_t)length;
        if (line % 3 == 0) {
            memcpy(s + n, "\033[0m", 4);
            n += 4;
        }
        s[n++] = '\r';
        s[n++] = '\n';
    }
#undef NEXT
    return s; /* the first `bytes` bytes are the stream */
}
#endif
