/* The same stream fed to libvterm's screen layer, 80 x 25, in reads of 2048
 * bytes, with damage callbacks (that only add up the damaged area, or with
 * --read-cells also fetch every damaged cell as a painter would) and a
 * scroll-back callback that copies each line pushed off the top: the
 * comparison for the engine benchmark.
 *
 *   vterm_engine [--read-cells] FILE    prints "vterm MB/s R" */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <vterm.h>

static VTermScreen* screen;
static unsigned long touched;
static VTermScreenCell scrollback[800][80];
static int sb_next;

static int read_cells;

static int damage(VTermRect rect, void* user) {
    (void)user;
    if (!read_cells) {
        touched += (unsigned long)((rect.end_row - rect.start_row) * (rect.end_col - rect.start_col));
        return 1;
    }
    VTermPos pos;
    VTermScreenCell cell;
    for (pos.row = rect.start_row; pos.row < rect.end_row; ++pos.row)
        for (pos.col = rect.start_col; pos.col < rect.end_col; ++pos.col) {
            vterm_screen_get_cell(screen, pos, &cell);
            touched += cell.chars[0] + cell.fg.type;
        }
    return 1;
}

static int pushline(int cols, const VTermScreenCell* cells, void* user) {
    (void)user;
    if (cols > 80) cols = 80;
    memcpy(scrollback[sb_next], cells, sizeof(VTermScreenCell) * (size_t)cols);
    sb_next = (sb_next + 1) % 800;
    return 1;
}

static double now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

int main(int argc, char** argv) {
    int arg = 1;
    if (argc > 1 && strcmp(argv[1], "--read-cells") == 0) read_cells = 1, arg = 2;
    if (argc <= arg) {
        fprintf(stderr, "usage: vterm_engine [--read-cells] FILE\n");
        return 2;
    }
    FILE* f = fopen(argv[arg], "rb");
    struct stat st;
    if (!f || fstat(fileno(f), &st) != 0) {
        perror(argv[arg]);
        return 1;
    }
    size_t size = (size_t)st.st_size;
    char* data = malloc(size);
    if (!data || fread(data, 1, size, f) != size) return 1;
    fclose(f);

    VTerm* vt = vterm_new(25, 80);
    vterm_set_utf8(vt, 0);
    screen = vterm_obtain_screen(vt);
    static VTermScreenCallbacks callbacks;
    callbacks.damage = damage;
    callbacks.sb_pushline = pushline;
    vterm_screen_set_callbacks(screen, &callbacks, NULL);
    vterm_screen_set_damage_merge(screen, VTERM_DAMAGE_SCROLL);
    vterm_screen_reset(screen, 1);

    double t = now();
    for (size_t at = 0; at < size; at += 2048) {
        size_t n = size - at < 2048 ? size - at : 2048;
        vterm_input_write(vt, data + at, n);
        vterm_screen_flush_damage(screen);
    }
    double s = now() - t;
    printf("vterm MB/s %.2f (cells read %lu)\n", (double)size / s / (1024 * 1024), touched % 1000);
    vterm_free(vt);
    free(data);
    return 0;
}
