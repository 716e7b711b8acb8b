// Records what the screen shows in a rectangle, as fast as XGetImage allows:
// each frame that differs from the one before is written as raw 32-bit
// pixels (the server's BGRX order) to <dir>/<n>.raw, until stdin closes.
//   record_screen <x> <y> <width> <height> <dir>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc != 6) return 2;
  const int x = atoi(argv[1]), y = atoi(argv[2]), w = atoi(argv[3]), h = atoi(argv[4]);
  Display* display = XOpenDisplay(NULL);
  if (!display) return 1;
  const Window root = DefaultRootWindow(display);
  unsigned char* last = NULL;
  size_t size = 0;
  int kept = 0;
  for (;;) {
    struct pollfd in = {0, POLLIN, 0};
    if (poll(&in, 1, 0) > 0) break;   // stdin readable: closed, or told to stop
    XImage* image = XGetImage(display, root, x, y, w, h, AllPlanes, ZPixmap);
    if (!image || image->bits_per_pixel != 32) return 1;
    size = (size_t)image->bytes_per_line * h;
    if (!last || memcmp(last, image->data, size) != 0) {
      char path[4096];
      snprintf(path, sizeof path, "%s/%04d.raw", argv[5], kept++);
      FILE* out = fopen(path, "wb");
      if (!out) return 1;
      for (int row = 0; row < h; row++) fwrite(image->data + (size_t)row * image->bytes_per_line, 4, w, out);
      fclose(out);
      free(last);
      last = malloc(size);
      memcpy(last, image->data, size);
    }
    XDestroyImage(image);
  }
  printf("%d\n", kept);
  return 0;
}
