/* Latency of the terminal window under an X server, as a host on 127.0.0.1
 * that also watches the window:
 *   - host to screen: a byte is sent while the program is idle, and the
 *     time runs until the X server reports damage to the window (the frame
 *     with the byte has reached the server);
 *   - key to socket: a key press is made with the XTest extension, and the
 *     time runs until its byte arrives on the socket.
 *
 *   latency_probe PORTFILE WINDOWFILE [SAMPLES]
 *
 * Writes the listening port to PORTFILE, waits for the program to connect
 * and for its X window number to appear in WINDOWFILE (the benchmark script
 * writes it), then prints "screen median M max X ms" and "key median M max
 * X ms" lines and closes the connection. */
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

static double now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec * 1000.0 + (double)t.tv_nsec / 1e6;
}

static Display* dpy;
static int damage_event;

/* Waits up to `ms` for damage to the window; returns the time it came, or 0. */
static double wait_damage(Damage damage, double ms) {
    double end = now() + ms;
    for (;;) {
        while (XPending(dpy)) {
            XEvent e;
            XNextEvent(dpy, &e);
            if (e.type == damage_event + XDamageNotify) {
                double t = now();
                XDamageSubtract(dpy, damage, None, None);
                XFlush(dpy);
                return t;
            }
        }
        double left = end - now();
        if (left <= 0) return 0;
        struct pollfd p = {ConnectionNumber(dpy), POLLIN, 0};
        poll(&p, 1, left < 1 ? 1 : (int)left);
    }
}

static void drain_damage(Damage damage) {
    while (wait_damage(damage, 0) != 0) {
    }
}

static int cmp(const void* a, const void* b) {
    double x = *(const double*)a, y = *(const double*)b;
    return x < y ? -1 : x > y;
}

static void report(const char* what, double* v, int n) {
    if (n == 0) {
        printf("%s no samples\n", what);
        return;
    }
    qsort(v, (size_t)n, sizeof *v, cmp);
    printf("%s median %.2f max %.2f ms (%d samples)\n", what, v[n / 2], v[n - 1], n);
}

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: latency_probe PORTFILE WINDOWFILE [SAMPLES]\n");
        return 2;
    }
    int samples = argc > 3 ? atoi(argv[3]) : 30;
    if (samples > 200) samples = 200;
    int ls = socket(AF_INET, SOCK_STREAM, 0);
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
        return 1;
    }
    FILE* pf = fopen(argv[1], "w");
    if (!pf) return 1;
    fprintf(pf, "%d\n", ntohs(a.sin_port));
    fclose(pf);
    struct pollfd lp = {ls, POLLIN, 0};
    if (poll(&lp, 1, 30000) <= 0) {
        fprintf(stderr, "latency_probe: nobody connected\n");
        return 1;
    }
    int c = accept(ls, NULL, NULL);
    int one = 1;
    setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);

    Window win = 0;
    for (int i = 0; i < 300 && !win; ++i) {
        FILE* wf = fopen(argv[2], "r");
        unsigned long id = 0;
        if (wf) {
            if (fscanf(wf, "%lu", &id) == 1) win = (Window)id;
            fclose(wf);
        }
        if (!win) usleep(100000);
    }
    dpy = XOpenDisplay(NULL);
    int damage_error, ev, er, major, minor;
    if (!win || !dpy || !XDamageQueryExtension(dpy, &damage_event, &damage_error) ||
        !XTestQueryExtension(dpy, &ev, &er, &major, &minor)) {
        fprintf(stderr, "latency_probe: no window, display, damage or test extension\n");
        return 1;
    }
    Damage damage = XDamageCreate(dpy, win, XDamageReportNonEmpty);
    XFlush(dpy);
    usleep(500000);
    drain_damage(damage);

    /* Host to screen: right after a quiet spell, so that a cursor blink does
     * not pass for the byte's frame; each byte on a new line. */
    double screen[200];
    int ns = 0;
    for (int i = 0; i < samples; ++i) {
        wait_damage(damage, 400); /* a blink, or a quiet 400 ms */
        usleep(30000);
        drain_damage(damage);
        const char* text = (i % 2) ? "\r\nx" : "\r\ny";
        double t0 = now();
        if (send(c, text, strlen(text), 0) < 0) break;
        double t1 = wait_damage(damage, 1000);
        if (t1 > 0) screen[ns++] = t1 - t0;
    }
    report("screen", screen, ns);

    /* Key to socket. */
    XWindowAttributes wa;
    XGetWindowAttributes(dpy, win, &wa);
    XRaiseWindow(dpy, win);
    XSetInputFocus(dpy, win, RevertToParent, CurrentTime);
    XWarpPointer(dpy, None, win, 0, 0, 0, 0, wa.width / 2, wa.height / 2);
    XSync(dpy, False);
    usleep(200000);
    fcntl(c, F_SETFL, fcntl(c, F_GETFL) | O_NONBLOCK);
    char junk[4096];
    while (recv(c, junk, sizeof junk, 0) > 0) {
    }
    KeyCode key = XKeysymToKeycode(dpy, XK_a);
    double keys[200];
    int nk = 0;
    for (int i = 0; i < samples; ++i) {
        usleep(40000);
        XTestFakeKeyEvent(dpy, key, True, CurrentTime);
        XFlush(dpy);
        double t0 = now();
        double t1 = 0;
        while (now() - t0 < 1000) {
            struct pollfd p = {c, POLLIN, 0};
            poll(&p, 1, 50);
            ssize_t n = recv(c, junk, sizeof junk, 0);
            if (n > 0 && memchr(junk, 'a', (size_t)n)) {
                t1 = now();
                break;
            }
        }
        XTestFakeKeyEvent(dpy, key, False, CurrentTime);
        XFlush(dpy);
        if (t1 > 0) keys[nk++] = t1 - t0;
    }
    report("key", keys, nk);
    XCloseDisplay(dpy);
    close(c);
    return 0;
}
