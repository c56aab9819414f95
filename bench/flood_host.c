/* A flood host on 127.0.0.1: accepts one connection, sends a stream file
 * followed by ESC [ 6 n, and waits for the cursor position report. The time
 * runs from the first byte sent to the report received.
 *
 *   flood_host --make FILE MEGABYTES    writes the flood stream to FILE
 *   flood_host FILE PORTFILE [SECONDS]  serves FILE once on a free port,
 *                                       written to PORTFILE; gives up after
 *                                       SECONDS (default 300)
 *   flood_host --idle SECONDS PORTFILE  accepts one connection, sends
 *                                       nothing for SECONDS, then closes
 *
 * Prints "bytes B seconds S MB/s R" on standard output. */
#define _GNU_SOURCE
#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "flood_stream.h"

static double now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

static int listen_loopback(const char* portfile) {
    int ls = socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    setsockopt(ls, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    struct sockaddr_in a;
    memset(&a, 0, sizeof a);
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    /* Below 32768: the terminal reads a command-line port as a signed 16-bit number. */
    int bound = 0;
    for (int i = 0, base = 20000 + (int)(getpid() % 10000); i < 2000 && !bound; ++i) {
        a.sin_port = htons((unsigned short)(20000 + (base - 20000 + i * 7) % 12000));
        bound = bind(ls, (struct sockaddr*)&a, sizeof a) == 0;
    }
    if (!bound || listen(ls, 1) != 0) {
        perror("listen");
        return -1;
    }
    FILE* pf = fopen(portfile, "w");
    if (!pf) {
        perror(portfile);
        return -1;
    }
    fprintf(pf, "%d\n", ntohs(a.sin_port));
    fclose(pf);
    return ls;
}

static int idle(double seconds, const char* portfile) {
    int ls = listen_loopback(portfile);
    if (ls < 0) return 1;
    struct pollfd lp = {ls, POLLIN, 0};
    if (poll(&lp, 1, 30000) <= 0) return 1;
    int c = accept(ls, NULL, NULL);
    double end = now() + seconds;
    char buf[256];
    while (now() < end) {
        struct pollfd p = {c, POLLIN, 0};
        if (poll(&p, 1, 100) > 0 && recv(c, buf, sizeof buf, 0) <= 0) break;
    }
    close(c);
    return 0;
}

static int make(const char* path, double megabytes) {
    size_t bytes = (size_t)(megabytes * 1024 * 1024);
    char* s = flood_stream(bytes);
    FILE* f = fopen(path, "wb");
    if (!s || !f || fwrite(s, 1, bytes, f) != bytes || fclose(f) != 0) {
        perror(path);
        return 1;
    }
    free(s);
    return 0;
}

static char* read_file(const char* path, size_t* size) {
    FILE* f = fopen(path, "rb");
    struct stat st;
    char* data;
    if (!f || fstat(fileno(f), &st) != 0) return NULL;
    data = malloc((size_t)st.st_size + 8);
    if (!data || fread(data, 1, (size_t)st.st_size, f) != (size_t)st.st_size) return NULL;
    fclose(f);
    *size = (size_t)st.st_size;
    return data;
}

/* A cursor position report ESC [ digits ; digits R in what was received. */
static int has_report(const char* r, size_t n) {
    for (size_t i = 0; i + 1 < n; ++i) {
        if (r[i] != 27 || r[i + 1] != '[') continue;
        size_t j = i + 2;
        while (j < n && ((r[j] >= '0' && r[j] <= '9') || r[j] == ';')) ++j;
        if (j < n && r[j] == 'R' && j > i + 2) return 1;
    }
    return 0;
}

int main(int argc, char** argv) {
    if (argc >= 4 && strcmp(argv[1], "--make") == 0) return make(argv[2], atof(argv[3]));
    if (argc >= 4 && strcmp(argv[1], "--idle") == 0) return idle(atof(argv[2]), argv[3]);
    if (argc < 3) {
        fprintf(stderr, "usage: flood_host --make FILE MB | flood_host FILE PORTFILE [SECONDS]\n");
        return 2;
    }
    double limit = argc > 3 ? atof(argv[3]) : 300;
    size_t size = 0;
    char* data = read_file(argv[1], &size);
    if (!data) {
        perror(argv[1]);
        return 1;
    }
    memcpy(data + size, "\033[6n", 4);
    size += 4;
    signal(SIGPIPE, SIG_IGN);

    int ls = listen_loopback(argv[2]);
    if (ls < 0) return 1;

    double deadline = now() + limit;
    struct pollfd lp = {ls, POLLIN, 0};
    if (poll(&lp, 1, (int)(limit * 1000)) <= 0) {
        fprintf(stderr, "flood_host: nobody connected\n");
        return 1;
    }
    int c = accept(ls, NULL, NULL);
    close(ls);
    fcntl(c, F_SETFL, fcntl(c, F_GETFL) | O_NONBLOCK);

    size_t sent = 0, got = 0;
    char received[4096];
    double start = 0, end = 0;
    while (now() < deadline) {
        struct pollfd p = {c, (short)(POLLIN | (sent < size ? POLLOUT : 0)), 0};
        if (poll(&p, 1, 100) < 0 && errno != EINTR) break;
        if (p.revents & POLLOUT) {
            ssize_t w = send(c, data + sent, size - sent, 0);
            if (w > 0) {
                if (sent == 0) start = now();
                sent += (size_t)w;
            }
        }
        if (p.revents & (POLLIN | POLLHUP | POLLERR)) {
            ssize_t r = recv(c, received + got, sizeof received - 1 - got, 0);
            if (r <= 0) break;
            got += (size_t)r;
            if (sent == size && has_report(received, got)) {
                end = now();
                break;
            }
            if (got > sizeof received / 2) { /* keep the tail only */
                memmove(received, received + got - 64, 64);
                got = 64;
            }
        }
    }
    if (end == 0) {
        fprintf(stderr, "flood_host: no status answer (sent %zu of %zu bytes)\n", sent, size);
        close(c);
        return 1;
    }
    double s = end - start;
    printf("bytes %zu seconds %.3f MB/s %.2f\n", size, s, (double)size / s / (1024 * 1024));
    shutdown(c, SHUT_RDWR);
    close(c);
    return 0;
}
