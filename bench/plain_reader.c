/* The plain reader: connects to HOST PORT, sets 1000-byte receive and send
 * buffers (as the terminal does) unless --default-buffers is given, reads
 * 2048 bytes at a time, and answers the first ESC [ 6 n with a cursor
 * position report, then reads until the host closes. */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

int main(int argc, char** argv) {
    int small = 1, arg = 1;
    if (argc > 1 && strcmp(argv[1], "--default-buffers") == 0) small = 0, arg = 2;
    if (argc < arg + 2) {
        fprintf(stderr, "usage: plain_reader [--default-buffers] HOST PORT\n");
        return 2;
    }
    int s = socket(AF_INET, SOCK_STREAM, 0);
    if (small) {
        int size = 1000;
        setsockopt(s, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
        setsockopt(s, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
    }
    struct sockaddr_in a;
    memset(&a, 0, sizeof a);
    a.sin_family = AF_INET;
    a.sin_port = htons((unsigned short)atoi(argv[arg + 1]));
    inet_pton(AF_INET, argv[arg], &a.sin_addr);
    if (connect(s, (struct sockaddr*)&a, sizeof a) != 0) {
        perror("connect");
        return 1;
    }
    char buf[2048];
    int state = 0, answered = 0; /* how much of ESC [ 6 n has been seen */
    for (;;) {
        ssize_t n = recv(s, buf, sizeof buf, 0);
        if (n <= 0) break;
        for (ssize_t i = 0; i < n && !answered; ++i) {
            char c = buf[i];
            if (c == 27) state = 1;
            else if (state == 1 && c == '[') state = 2;
            else if (state == 2 && c == '6') state = 3;
            else if (state == 3 && c == 'n') {
                const char* report = "\033[25;1R";
                if (send(s, report, strlen(report), 0) < 0) return 1;
                answered = 1;
            } else state = 0;
        }
    }
    close(s);
    return answered ? 0 : 1;
}
