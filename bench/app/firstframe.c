/* firstframe: starts a program and watches one rectangle of the X screen
 * until it shows its final picture; prints how long after the start that
 * picture first appeared.
 *
 *   firstframe X Y W H SETTLE_MS LIMIT_MS PERIOD_MS -- PROGRAM [ARGS...]
 *
 * The clock starts just before fork(). The rectangle is read from the root
 * window (XGetImage, a few hundred microseconds for a rectangle of text) every
 * PERIOD_MS; the picture is final once it holds more than one colour (text)
 * and has not changed for SETTLE_MS (or at LIMIT_MS). Prints one line:
 *   first_ms N step_ms S samples K colours C peak_rss_kb R
 * N: the first sample from which on the rectangle held its final picture;
 * S: the median time between two samples (N is late by up to S); C: distinct
 * pixel values of the final picture (1: an empty rectangle, no text);
 * R: the program's peak resident memory (VmHWM) at the end. The program is
 * then sent SIGTERM and waited for.
 * Build: cc -O2 -o firstframe firstframe.c -lX11 */
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double now_ms(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

static uint64_t fnv(const unsigned char* p, size_t n) {
  uint64_t h = 1469598103934665603ull;
  for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}

static int cmp_double(const void* a, const void* b) {
  double x = *(const double*)a, y = *(const double*)b;
  return (x > y) - (x < y);
}

static long peak_rss_kb(pid_t pid) {
  char path[64], line[256];
  long kb = 0;
  snprintf(path, sizeof path, "/proc/%d/status", (int)pid);
  FILE* f = fopen(path, "r");
  if (!f) return 0;
  while (fgets(line, sizeof line, f))
    if (strncmp(line, "VmHWM:", 6) == 0) kb = strtol(line + 6, NULL, 10);
  fclose(f);
  return kb;
}

int main(int argc, char** argv) {
  if (argc < 10 || strcmp(argv[8], "--") != 0) {
    fprintf(stderr, "usage: firstframe X Y W H SETTLE_MS LIMIT_MS PERIOD_MS -- PROGRAM [ARGS...]\n");
    return 2;
  }
  const int x = atoi(argv[1]), y = atoi(argv[2]), w = atoi(argv[3]), h = atoi(argv[4]);
  const double settle = atof(argv[5]), limit = atof(argv[6]), period = atof(argv[7]);
  Display* dpy = XOpenDisplay(NULL);
  if (!dpy) {
    fprintf(stderr, "firstframe: cannot open display\n");
    return 2;
  }
  const Window root = DefaultRootWindow(dpy);
  size_t cap = 4096, n = 0;
  double* times = malloc(cap * sizeof *times);
  uint64_t* sums = malloc(cap * sizeof *sums);
  uint64_t last = 0, final_colours = 0;

  const double t0 = now_ms();
  const pid_t pid = fork();
  if (pid < 0) return 2;
  if (pid == 0) {
    execvp(argv[9], argv + 9);
    _exit(127);
  }
  double last_change = 0;
  for (;;) {
    XImage* img = XGetImage(dpy, root, x, y, (unsigned)w, (unsigned)h, AllPlanes, ZPixmap);
    const double t = now_ms() - t0;
    uint64_t sum = 0;
    int blank = 1;
    if (img) {
      const size_t bytes = (size_t)img->bytes_per_line * (size_t)img->height;
      sum = fnv((const unsigned char*)img->data, bytes);
      /* A rectangle of one colour holds no text yet (a window still empty,
         a view waiting for its file): never the final picture. */
      const unsigned long p0 = XGetPixel(img, 0, 0);
      for (int yy = 0; yy < img->height && blank; ++yy)
        for (int xx = 0; xx < img->width; ++xx)
          if (XGetPixel(img, xx, yy) != p0) {
            blank = 0;
            break;
          }
      XDestroyImage(img);
    }
    if (n == cap) {
      cap *= 2;
      times = realloc(times, cap * sizeof *times);
      sums = realloc(sums, cap * sizeof *sums);
    }
    times[n] = t;
    sums[n] = sum;
    ++n;
    if (n == 1 || sum != last) {
      last = sum;
      last_change = t;
    }
    if ((!blank && t - last_change >= settle) || t >= limit) break;
    const double next = t0 + t + period;
    double left;
    while ((left = next - now_ms()) > 0) usleep((useconds_t)(left * 1000));
  }
  /* Distinct pixel values of the final picture (up to 64 counted). */
  {
    XImage* img = XGetImage(dpy, root, x, y, (unsigned)w, (unsigned)h, AllPlanes, ZPixmap);
    unsigned long seen[64];
    int k = 0;
    for (int yy = 0; img && yy < img->height && k < 64; ++yy)
      for (int xx = 0; xx < img->width && k < 64; ++xx) {
        const unsigned long p = XGetPixel(img, xx, yy);
        int j = 0;
        while (j < k && seen[j] != p) ++j;
        if (j == k) seen[k++] = p;
      }
    if (img) XDestroyImage(img);
    final_colours = (uint64_t)k;
  }
  size_t first = n - 1;
  while (first > 0 && sums[first - 1] == last) --first;
  double* steps = malloc((n > 1 ? n - 1 : 1) * sizeof *steps);
  for (size_t i = 1; i < n; ++i) steps[i - 1] = times[i] - times[i - 1];
  double step = 0;
  if (n > 1) {
    qsort(steps, n - 1, sizeof *steps, cmp_double);
    step = steps[(n - 1) / 2];
  }
  const long rss = peak_rss_kb(pid);
  kill(pid, SIGTERM);
  int status;
  for (int tries = 0; waitpid(pid, &status, WNOHANG) == 0; ++tries) {
    if (tries == 500) kill(pid, SIGKILL); /* 5 s */
    usleep(10000);
  }
  printf("first_ms %.1f step_ms %.1f samples %zu colours %llu peak_rss_kb %ld\n", times[first], step, n,
         (unsigned long long)final_colours, rss);
  free(steps);
  free(times);
  free(sums);
  XCloseDisplay(dpy);
  return 0;
}
