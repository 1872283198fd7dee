/* lines.c - Bresenham lines and midpoint circles on a character grid
 * VORA #1, by arcturus.   build: gcc -O2 -Wall -o lines lines.c
 * run: ./lines       draws the picture
 *      ./lines -t    traces one line step by step
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define W 38                        /* pixels across; each prints 2 wide */
#define H 24                        /* pixels down */

static char grid[H][W];

static void plot(int x, int y, char c)
{
    if (x >= 0 && x < W && y >= 0 && y < H)     /* clip, never crash */
        grid[y][x] = c;
}

/* first octant only (x0 < x1, 0 <= slope <= 1), with a trace */
static void line_octant0(int x0, int y0, int x1, int y1)
{
    int dx = x1 - x0, dy = y1 - y0;
    int d = 2 * dy - dx;            /* decision value, times 2dx */
    int y = y0;

    printf("  x  y   d   next\n");
    for (int x = x0; x <= x1; x++) {
        printf("%3d%3d%4d   %s\n", x, y, d, d > 0 ? "up" : "level");
        if (d > 0) {
            y++;
            d -= 2 * dx;
        }
        d += 2 * dy;
    }
}

/* every direction: the error form of Bresenham's algorithm */
static void line(int x0, int y0, int x1, int y1, char c)
{
    int dx = abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    int dy = -abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;

    for (;;) {
        plot(x0, y0, c);
        if (x0 == x1 && y0 == y1)
            break;
        int e2 = 2 * err;
        if (e2 >= dy) {             /* step in x */
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {             /* step in y */
            err += dx;
            y0 += sy;
        }
    }
}

/* midpoint circle: one octant computed, eight plotted */
static void circle(int cx, int cy, int r, char c)
{
    int x = r, y = 0;
    int d = 1 - r;

    while (x >= y) {
        plot(cx + x, cy + y, c); plot(cx - x, cy + y, c);
        plot(cx + x, cy - y, c); plot(cx - x, cy - y, c);
        plot(cx + y, cy + x, c); plot(cx - y, cy + x, c);
        plot(cx + y, cy - x, c); plot(cx - y, cy - x, c);
        y++;
        if (d < 0) {
            d += 2 * y + 1;         /* midpoint inside: keep x */
        } else {
            x--;
            d += 2 * (y - x) + 1;   /* midpoint outside: step in */
        }
    }
}

int main(int argc, char **argv)
{
    if (argc > 1 && strcmp(argv[1], "-t") == 0) {
        line_octant0(0, 0, 10, 4);
        return 0;
    }
    memset(grid, '.', sizeof grid);
    circle(19, 11, 10, 'o');
    circle(19, 11, 4, 'o');
    line(2, 22, 19, 1, '#');        /* a triangle around it all */
    line(19, 1, 36, 22, '#');
    line(36, 22, 2, 22, '#');
    line(0, 11, 37, 11, '=');       /* and a horizon through the middle */

    for (int y = 0; y < H; y++) {
        for (int x = 0; x < W; x++) {
            putchar(grid[y][x]);
            putchar(grid[y][x] == '.' ? ' ' : grid[y][x]);
        }
        putchar('\n');
    }
    return 0;
}
