/* fbfire.c - gradient and fire on the Linux framebuffer, VORA #1
 * build: gcc -O2 -Wall -o fbfire fbfire.c
 * run:   ./fbfire            gradient, then fire until Ctrl-C
 *        ./fbfire -t 16 g.ppm f.ppm   no hardware: render into memory
 *        ./fbfire -t 32 g.ppm f.ppm   as RGB565 or XRGB8888 and save the
 *                                     gradient and a fire frame
 * needs: read/write access to /dev/fb0 (group video)
 */
#include <fcntl.h>
#include <linux/fb.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

static struct fb_var_screeninfo var;    /* resolution, depth, layout */
static uint8_t *fb;                     /* the mapped pixels */
static uint32_t stride;                 /* bytes per line */
static volatile sig_atomic_t stop;

static void on_signal(int sig) { (void)sig; stop = 1; }

/* pack 8-bit r, g, b into the pixel format the driver reported */
static uint32_t pack(unsigned r, unsigned g, unsigned b)
{
    return (r >> (8 - var.red.length)) << var.red.offset
         | (g >> (8 - var.green.length)) << var.green.offset
         | (b >> (8 - var.blue.length)) << var.blue.offset;
}

static void put(int x, int y, uint32_t px)
{
    uint8_t *p = fb + (size_t)y * stride
                    + (size_t)x * (var.bits_per_pixel / 8);
    if (var.bits_per_pixel == 16)
        *(uint16_t *)p = (uint16_t)px;
    else
        *(uint32_t *)p = px;
}

static void gradient(void)
{
    for (unsigned y = 0; y < var.yres; y++)
        for (unsigned x = 0; x < var.xres; x++)
            put(x, y, pack(x * 255 / var.xres, y * 255 / var.yres, 128));
}

/* the fire of the fire tutorial, heat 0..255, one cell = S x S pixels */
#define S 4
static uint8_t *heat;
static uint32_t pal[256];

static void fire_init(void)
{
    for (int i = 0; i < 256; i++) {     /* black-red-yellow-white */
        int r = i * 3, g = i * 3 - 255, b = i * 3 - 510;
        pal[i] = pack(r > 255 ? 255 : r, g < 0 ? 0 : g > 255 ? 255 : g,
                      b < 0 ? 0 : b);
    }
    heat = calloc((var.xres / S) * (var.yres / S + 2), 1);
}

static void fire_frame(void)
{
    int w = var.xres / S, h = var.yres / S;
    int cool = 2 + 800 / h;             /* flames about half the height */

    for (int x = 0; x < w; x++)         /* feed */
        heat[h * w + x] = heat[(h + 1) * w + x] = (rand() % 3) ? 255 : 0;
    for (int y = 0; y < h; y++)         /* rise and cool */
        for (int x = 0; x < w; x++) {
            int l = x > 0 ? x - 1 : x, r = x < w - 1 ? x + 1 : x;
            int v = (heat[(y + 1) * w + l] + heat[(y + 1) * w + x]
                   + heat[(y + 1) * w + r] + heat[(y + 2) * w + x]) / 4
                   - rand() % cool;
            heat[y * w + x] = v < 0 ? 0 : v;
        }
    for (int y = 0; y < h * S; y++)     /* draw, each cell S x S */
        for (int x = 0; x < w * S; x++)
            put(x, y, pal[heat[(y / S) * w + x / S]]);
}

static int save_ppm(const char *name)  /* read the pixels back, unpacked */
{
    FILE *f = fopen(name, "wb");
    if (!f)
        return 1;
    fprintf(f, "P6\n%u %u\n255\n", var.xres, var.yres);
    for (unsigned y = 0; y < var.yres; y++)
        for (unsigned x = 0; x < var.xres; x++) {
            uint8_t *p = fb + y * stride + x * (var.bits_per_pixel / 8);
            uint32_t v = var.bits_per_pixel == 16 ? *(uint16_t *)p
                                                  : *(uint32_t *)p;
            struct fb_bitfield *c[3] = { &var.red, &var.green, &var.blue };
            for (int i = 0; i < 3; i++) {
                uint32_t m = (1u << c[i]->length) - 1;
                fputc(((v >> c[i]->offset) & m) * 255 / m, f);
            }
        }
    return fclose(f) != 0;
}

int main(int argc, char **argv)
{
    if (argc == 5 && strcmp(argv[1], "-t") == 0) {  /* test without fb */
        int bpp = atoi(argv[2]);
        var.xres = 320; var.yres = 200; var.bits_per_pixel = bpp;
        if (bpp == 16) {                /* RGB565 */
            var.red   = (struct fb_bitfield){ 11, 5, 0 };
            var.green = (struct fb_bitfield){ 5, 6, 0 };
            var.blue  = (struct fb_bitfield){ 0, 5, 0 };
        } else {                        /* XRGB8888 */
            var.red   = (struct fb_bitfield){ 16, 8, 0 };
            var.green = (struct fb_bitfield){ 8, 8, 0 };
            var.blue  = (struct fb_bitfield){ 0, 8, 0 };
        }
        stride = var.xres * bpp / 8;
        fb = calloc(stride, var.yres);
        gradient();
        if (save_ppm(argv[3]))
            return 1;
        fire_init();
        srand(1);
        for (int i = 0; i < 80; i++)
            fire_frame();
        return save_ppm(argv[4]);
    }

    int fd = open("/dev/fb0", O_RDWR);
    if (fd < 0) {
        perror("/dev/fb0");             /* not in group video? */
        return 1;
    }
    struct fb_fix_screeninfo fix;
    if (ioctl(fd, FBIOGET_VSCREENINFO, &var) < 0
        || ioctl(fd, FBIOGET_FSCREENINFO, &fix) < 0) {
        perror("FBIOGET");
        return 1;
    }
    if (var.bits_per_pixel != 16 && var.bits_per_pixel != 32) {
        fprintf(stderr, "%u bits per pixel: not handled\n",
                var.bits_per_pixel);
        return 1;
    }
    printf("%ux%u, %u bpp, %u bytes per line, red %u:%u green %u:%u "
           "blue %u:%u\n", var.xres, var.yres, var.bits_per_pixel,
           fix.line_length, var.red.offset, var.red.length,
           var.green.offset, var.green.length, var.blue.offset,
           var.blue.length);
    stride = fix.line_length;
    fb = mmap(NULL, fix.smem_len, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (fb == MAP_FAILED) {
        perror("mmap");
        return 1;
    }
    fb += (size_t)var.yoffset * stride;         /* the visible page */

    signal(SIGINT, on_signal);
    gradient();
    sleep(2);
    fire_init();
    while (!stop) {
        fire_frame();
        usleep(16000);
    }
    memset(fb, 0, (size_t)var.yres * stride);   /* leave it black */
    munmap(fb - (size_t)var.yoffset * stride, fix.smem_len);
    close(fd);
    return 0;
}
