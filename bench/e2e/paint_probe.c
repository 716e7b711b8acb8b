/* What the user waits after Print: presses Print through XTest, then reads
 * one pixel of the root in a tight XGetImage loop until it shows the
 * overlay's dim over what was there (within 3 per channel), and prints the
 * milliseconds in between.
 *   paint_probe <x> <y> [timeout_ms]   (exit 1 on timeout) */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static double now_ms(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

static void pixel(Display* d, int x, int y, int rgb[3]) {
    XImage* img = XGetImage(d, DefaultRootWindow(d), x, y, 1, 1, AllPlanes, ZPixmap);
    unsigned long p = XGetPixel(img, 0, 0);
    rgb[0] = (p >> 16) & 255, rgb[1] = (p >> 8) & 255, rgb[2] = p & 255;
    XDestroyImage(img);
}

int main(int argc, char** argv) {
    if (argc < 3) return fprintf(stderr, "usage: paint_probe <x> <y> [timeout_ms]\n"), 2;
    int x = atoi(argv[1]), y = atoi(argv[2]);
    double timeout = argc > 3 ? atof(argv[3]) : 10000;
    Display* d = XOpenDisplay(NULL);
    if (!d) return fprintf(stderr, "paint_probe: no display\n"), 2;
    int before[3], want[3], now[3];
    pixel(d, x, y, before);
    /* The page's root background (alpha 3) and dim (alpha 0x5c) over it. */
    const double layers[2][4] = {{0x14, 0x10, 0x0a, 3}, {0x14, 0x10, 0x0a, 0x5c}};
    for (int c = 0; c < 3; ++c) {
        double v = before[c];
        for (int l = 0; l < 2; ++l) v = v * (1 - layers[l][3] / 255) + layers[l][c] * layers[l][3] / 255;
        want[c] = (int)(v + 0.5);
    }
    KeyCode print = XKeysymToKeycode(d, XK_Print);
    double t0 = now_ms();
    XTestFakeKeyEvent(d, print, True, CurrentTime);
    XTestFakeKeyEvent(d, print, False, CurrentTime);
    XFlush(d);
    for (;;) {
        pixel(d, x, y, now);
        if (abs(now[0] - want[0]) <= 3 && abs(now[1] - want[1]) <= 3 && abs(now[2] - want[2]) <= 3) break;
        if (now_ms() - t0 > timeout) return printf("timeout\n"), 1;
    }
    printf("%.1f\n", now_ms() - t0);
    XCloseDisplay(d);
    return 0;
}
