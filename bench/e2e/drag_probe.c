/* How far the overlay's drag frame trails the pointer: presses the left
 * button at <x> <y> through XTest, then moves the pointer <steps> times by
 * <step> pixels down and right; after each move reads the root in a tight
 * XGetImage loop until the frame's right edge (its colour, within 8 per
 * channel) shows at the pointer's column, and prints each wait in
 * milliseconds. Leaves the button down: the caller abandons the drag.
 *   drag_probe <x> <y> <steps> <step> [timeout_ms] */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static double now_ms(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

static int is_frame(Display* d, int x, int y) {
    XImage* img = XGetImage(d, DefaultRootWindow(d), x, y, 1, 1, AllPlanes, ZPixmap);
    unsigned long p = XGetPixel(img, 0, 0);
    XDestroyImage(img);
    const int r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
    return abs(r - 0xf7) <= 8 && abs(g - 0xb7) <= 8 && abs(b - 0x31) <= 8;
}

int main(int argc, char** argv) {
    if (argc < 5) return fprintf(stderr, "usage: drag_probe <x> <y> <steps> <step> [timeout_ms]\n"), 2;
    const int x = atoi(argv[1]), y = atoi(argv[2]), steps = atoi(argv[3]), step = atoi(argv[4]);
    const double timeout = argc > 5 ? atof(argv[5]) : 2000;
    Display* d = XOpenDisplay(NULL);
    if (!d) return fprintf(stderr, "drag_probe: no display\n"), 2;
    XTestFakeMotionEvent(d, -1, x, y, CurrentTime);
    XTestFakeButtonEvent(d, 1, True, CurrentTime);
    XFlush(d);
    /* The first move starts the drag on the page; not counted. */
    int tx = x + 200, ty = y + 150;   /* clear of the size label at the frame's corner */
    XTestFakeMotionEvent(d, -1, tx, ty, CurrentTime);
    XFlush(d);
    double t0 = now_ms();
    while (!is_frame(d, tx - 1, (y + ty) / 2))
        if (now_ms() - t0 > 10 * timeout) return printf("timeout\n"), 1;
    for (int i = 0; i < steps; ++i) {
        tx += step;
        ty += step / 2;
        XTestFakeMotionEvent(d, -1, tx, ty, CurrentTime);
        XFlush(d);
        t0 = now_ms();
        int seen = 1;
        while (!is_frame(d, tx - 1, (y + ty) / 2))
            if (now_ms() - t0 > timeout) {
                seen = 0;
                break;
            }
        if (seen)
            printf("%.1f\n", now_ms() - t0);
        else
            printf("timeout\n");
        fflush(stdout);
    }
    XCloseDisplay(d);
    return 0;
}
