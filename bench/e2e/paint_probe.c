/* What the user waits after Print: presses Print through XTest, then reads
 * two pixels of the root in a tight XGetImage loop and prints, in
 * milliseconds from the press, when each of these first showed:
 *   changed  the screen pixel left the desktop's colour (by more than 8 in a channel)
 *   dimmed   the screen pixel shows our overlay's dim over the desktop (within 4)
 *   help     the help pixel shows the help box (see <help>)
 * as "before=R,G,B changed=<ms> dimmed=<ms> help=<ms>", "-" for what never
 * showed. It stops once the help box and the change (for ours, the dim) have
 * shown, or at the timeout (exit 1 when the help box never showed).
 *   paint_probe measure <x> <y> <hx> <hy> <help> [timeout_ms]
 * <help> is "ours" (the page's help box over its dim) or "R,G,B,tol", a
 * peer's help box colour.
 *   paint_probe escape <x> <y> <R,G,B> [timeout_ms]
 * presses Escape and prints the milliseconds until the pixel is the desktop's
 * colour again (exit 1 on timeout). */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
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

static int near(const int a[3], const int b[3], int tol) {
    return abs(a[0] - b[0]) <= tol && abs(a[1] - b[1]) <= tol && abs(a[2] - b[2]) <= tol;
}

/* `rgb` under layers of colour over alpha (0-255), bottom first. */
static void blend(const int rgb[3], const double layers[][4], int count, int out[3]) {
    for (int c = 0; c < 3; ++c) {
        double v = rgb[c];
        for (int l = 0; l < count; ++l) v = v * (1 - layers[l][3] / 255) + layers[l][c] * layers[l][3] / 255;
        out[c] = (int)(v + 0.5);
    }
}

/* The page's root background (alpha 3) and dim (alpha 0x5c), then the help box's background. */
static const double kPage[3][4] = {{0x14, 0x10, 0x0a, 3}, {0x14, 0x10, 0x0a, 0x5c}, {0x3d, 0x2c, 0x1d, 0xe5}};

static void press(Display* d, KeySym sym) {
    KeyCode code = XKeysymToKeycode(d, sym);
    XTestFakeKeyEvent(d, code, True, CurrentTime);
    XTestFakeKeyEvent(d, code, False, CurrentTime);
    XFlush(d);
}

static void put(const char* name, double t) {
    if (t < 0) printf(" %s=-", name);
    else printf(" %s=%.1f", name, t);
}

static int measure(Display* d, char** argv, int argc) {
    const int x = atoi(argv[2]), y = atoi(argv[3]), hx = atoi(argv[4]), hy = atoi(argv[5]);
    const int ours = strcmp(argv[6], "ours") == 0;
    const double timeout = argc > 7 ? atof(argv[7]) : 15000;
    int before[3], help_before[3], dim[3], help[3], help_tol = 4, now[3];
    pixel(d, x, y, before);
    pixel(d, hx, hy, help_before);
    blend(before, kPage, 2, dim);
    if (ours) {
        blend(help_before, kPage, 3, help);
    } else if (sscanf(argv[6], "%d,%d,%d,%d", &help[0], &help[1], &help[2], &help_tol) != 4) {
        return fprintf(stderr, "paint_probe: bad help colour %s\n", argv[6]), 2;
    }
    if (near(help_before, help, help_tol))
        return fprintf(stderr, "paint_probe: the desktop at %d,%d already has the help box's colour\n", hx, hy), 2;
    double changed = -1, dimmed = -1, shown = -1;
    const double t0 = now_ms();
    press(d, XK_Print);
    for (;;) {
        pixel(d, x, y, now);
        const double t = now_ms() - t0;
        if (changed < 0 && !near(now, before, 8)) changed = t;
        if (ours && dimmed < 0 && near(now, dim, 4)) dimmed = t;
        if (shown < 0) {
            pixel(d, hx, hy, now);
            if (near(now, help, help_tol)) shown = now_ms() - t0;
        }
        if (shown >= 0 && (ours ? dimmed >= 0 : changed >= 0)) break;
        if (t > timeout) break;
    }
    printf("before=%d,%d,%d", before[0], before[1], before[2]);
    put("changed", changed);
    put("dimmed", dimmed);
    put("help", shown);
    printf("\n");
    return shown >= 0 ? 0 : 1;
}

static int escape(Display* d, char** argv, int argc) {
    const int x = atoi(argv[2]), y = atoi(argv[3]);
    int desktop[3], now[3];
    if (sscanf(argv[4], "%d,%d,%d", &desktop[0], &desktop[1], &desktop[2]) != 3)
        return fprintf(stderr, "paint_probe: bad colour %s\n", argv[4]), 2;
    const double timeout = argc > 5 ? atof(argv[5]) : 5000;
    const double t0 = now_ms();
    press(d, XK_Escape);
    for (;;) {
        pixel(d, x, y, now);
        if (near(now, desktop, 2)) break;
        if (now_ms() - t0 > timeout) return printf("timeout\n"), 1;
    }
    printf("%.1f\n", now_ms() - t0);
    return 0;
}

int main(int argc, char** argv) {
    const int is_measure = argc >= 7 && strcmp(argv[1], "measure") == 0;
    const int is_escape = argc >= 5 && strcmp(argv[1], "escape") == 0;
    if (!is_measure && !is_escape)
        return fprintf(stderr, "usage: paint_probe measure <x> <y> <hx> <hy> ours|R,G,B,tol [timeout_ms]\n"
                               "       paint_probe escape <x> <y> <R,G,B> [timeout_ms]\n"), 2;
    Display* d = XOpenDisplay(NULL);
    if (!d) return fprintf(stderr, "paint_probe: no display\n"), 2;
    const int status = is_measure ? measure(d, argv, argc) : escape(d, argv, argc);
    XCloseDisplay(d);
    return status;
}
