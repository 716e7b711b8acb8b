// Records what the screen shows in a rectangle, as fast as the server hands
// it over (MIT-SHM where the server offers it, XGetImage otherwise): each
// frame that differs from the one before is written as raw 32-bit pixels (the
// server's BGRX order) to <dir>/<n>.raw, until stdin closes. "first" on
// stdout says the first frame is on disk, so that the caller acts only once
// the screen as it was has been caught; the count follows at the end.
//   record_screen <x> <y> <width> <height> <dir>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <fcntl.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc != 6) return 2;
  const int x = atoi(argv[1]), y = atoi(argv[2]), w = atoi(argv[3]), h = atoi(argv[4]);
  Display* display = XOpenDisplay(NULL);
  if (!display) return 1;
  const Window root = DefaultRootWindow(display);
  const int screen = DefaultScreen(display);

  // One shared image, read again for every frame.
  XShmSegmentInfo shm = {0};
  XImage* shared = NULL;
  if (XShmQueryExtension(display)) {
    shared = XShmCreateImage(display, DefaultVisual(display, screen), DefaultDepth(display, screen), ZPixmap, NULL,
                             &shm, w, h);
    if (shared) {
      shm.shmid = shmget(IPC_PRIVATE, (size_t)shared->bytes_per_line * h, IPC_CREAT | 0600);
      shm.shmaddr = shared->data = shm.shmid >= 0 ? shmat(shm.shmid, NULL, 0) : (char*)-1;
      if (shm.shmid >= 0) shmctl(shm.shmid, IPC_RMID, NULL);
      if (shm.shmaddr == (char*)-1 || !XShmAttach(display, &shm)) {
        shared->data = NULL;
        XDestroyImage(shared);
        shared = NULL;
      }
    }
  }

  unsigned char* last = NULL;
  size_t size = 0;
  int kept = 0;
  for (;;) {
    struct pollfd in = {0, POLLIN, 0};
    if (poll(&in, 1, 0) > 0) break;   // stdin readable: closed, or told to stop
    XImage* image = shared;
    if (shared) {
      if (!XShmGetImage(display, root, shared, x, y, AllPlanes)) return 1;
    } else {
      image = XGetImage(display, root, x, y, w, h, AllPlanes, ZPixmap);
    }
    if (!image || image->bits_per_pixel != 32) return 1;
    size = (size_t)image->bytes_per_line * h;
    if (!last || memcmp(last, image->data, size) != 0) {
      char path[4096];
      snprintf(path, sizeof path, "%s/%04d.raw", argv[5], kept++);
      FILE* out = fopen(path, "wb");
      if (!out) return 1;
      for (int row = 0; row < h; row++)
        if (fwrite(image->data + (size_t)row * image->bytes_per_line, 4, w, out) != (size_t)w) return 1;
      if (fclose(out) != 0) return 1;
      if (kept == 1) {
        printf("first\n");
        fflush(stdout);
      }
      if (!last) last = malloc(size);
      memcpy(last, image->data, size);
    }
    if (!shared) XDestroyImage(image);
  }
  printf("%d\n", kept);
  return 0;
}
