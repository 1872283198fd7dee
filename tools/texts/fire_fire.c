/* fire.c - the classic fire effect in a terminal, VORA #1
 * build: gcc -O2 -Wall -o fire fire.c
 * run:   ./fire          (Ctrl-C to stop)
 *        ./fire 200      (200 frames, then stop)
 *        ./fire -a 60    (60 steps, then one frame as plain ASCII)
 */
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#define MAXW 400
#define MAXH 200
#define HOT  36                     /* hottest heat value */

/* heat 0..36 -> xterm 256-colour index: black, reds, orange, yellow, white */
static const unsigned char pal[HOT + 1] = {
     16,  52,  52,  88,  88, 124, 124, 160, 160, 196, 196, 202, 202,
    202, 208, 208, 208, 214, 214, 214, 220, 220, 220, 226, 226, 226,
    227, 227, 228, 228, 229, 229, 230, 230, 231, 231, 231
};

static unsigned char heat[MAXH + 2][MAXW];
static int W = 80, H = 48;          /* H is in pixels: 2 per text row */
static volatile sig_atomic_t stop;

static void on_signal(int sig) { (void)sig; stop = 1; }

/* one step of the fire */
static void step(void)
{
    /* 1. the bottom two rows: fresh random heat, so it flickers */
    for (int x = 0; x < W; x++) {
        heat[H][x] = (rand() % 3) ? HOT : 0;
        heat[H + 1][x] = heat[H][x];
    }
    /* 2. every pixel above: average of the pixels below it, minus cooling */
    for (int y = 0; y < H; y++) {
        for (int x = 0; x < W; x++) {
            int l = x > 0 ? x - 1 : x, r = x < W - 1 ? x + 1 : x;
            int sum = heat[y + 1][l] + heat[y + 1][x] + heat[y + 1][r]
                    + heat[y + 2][x];
            int v = sum / 4 - (rand() % 3 != 0);   /* 3. cooling */
            if (v < 0)
                v = 0;
            heat[y][x] = (unsigned char)v;
        }
    }
}

/* draw with upper half blocks: fg = the upper pixel, bg = the lower one */
static void draw(void)
{
    static char out[MAXW * MAXH * 24];
    char *p = out;
    int fg = -1, bg = -1;

    p += sprintf(p, "\x1b[H");
    for (int y = 0; y < H; y += 2) {
        for (int x = 0; x < W; x++) {
            int f = pal[heat[y][x]], b = pal[heat[y + 1][x]];
            if (f != fg) p += sprintf(p, "\x1b[38;5;%dm", fg = f);
            if (b != bg) p += sprintf(p, "\x1b[48;5;%dm", bg = b);
            memcpy(p, "\xe2\x96\x80", 3);   /* U+2580 upper half block */
            p += 3;
        }
        if (y + 2 < H) {
            p += sprintf(p, "\x1b[0m\r\n");
            fg = bg = -1;
        }
    }
    fwrite(out, 1, (size_t)(p - out), stdout);
    fflush(stdout);
}

static void ascii(void)
{
    const char *ramp = " .:-=+*#%@";
    for (int y = 0; y < H; y++) {
        for (int x = 0; x < W; x++)
            putchar(ramp[heat[y][x] * 9 / HOT]);
        putchar('\n');
    }
}

int main(int argc, char **argv)
{
    int as_ascii = argc > 1 && strcmp(argv[1], "-a") == 0;
    int frames = argc > 1 + as_ascii ? atoi(argv[1 + as_ascii]) : -1;
    struct winsize ws;

    if (as_ascii) {
        W = 76; H = 30;
        srand(1);                   /* the same picture every time */
        for (int i = 0; i < (frames < 0 ? 60 : frames); i++)
            step();
        ascii();
        return 0;
    }
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0) {
        W = ws.ws_col < MAXW ? ws.ws_col : MAXW;
        H = 2 * (ws.ws_row - 1 < MAXH / 2 ? ws.ws_row - 1 : MAXH / 2);
    }
    srand((unsigned)time(NULL));
    signal(SIGINT, on_signal);
    signal(SIGTERM, on_signal);
    printf("\x1b[?25l\x1b[2J");     /* hide the cursor, clear the screen */
    while (!stop && frames != 0) {
        step();
        draw();
        usleep(30000);              /* about 30 frames a second */
        if (frames > 0)
            frames--;
    }
    printf("\x1b[0m\x1b[?25h\n");   /* colours off, cursor back */
    return 0;
}
