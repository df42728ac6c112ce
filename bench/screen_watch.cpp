// What a start looks like on screen, for the start-up benchmark: starts a program, finds its
// top-level window by title on the X server in DISPLAY and reads the window's interior (below its
// caption) every few milliseconds with XShm, until the picture has stayed unchanged for the
// settle time or the time-out passes. Prints one line:
//   mapped <ms> first <ms> settled <ms> layout <ms> black <pictures> blank <pictures> changes <n>
// "first" is the first picture with content: more than one colour, or the one colour named by
// --bg (the themed background) when that is not black. "settled" is the picture after which
// nothing changed for --settle ms; "layout" the last picture before it that changed more than a
// strip a few pixels wide (scroll bars fading out). "black" counts pictures that were entirely
// black once the window was mapped, "blank" those of any other single colour that is not --bg.
// Times are from just before the program starts; "-" when it never happened. With --dump DIR each
// distinct picture is written there as a PPM named by its time, to look at; --log FILE keeps the
// program's output (else it is dropped). With --splash yes the first picture with content is a
// splash, and the settled picture is a later one.
//   screen_watch --title Vesk [--caption 64] [--margin 16] [--bg 000000] [--settle 1500] [--timeout
//   60000]
//                [--dump DIR] [--log FILE] [--splash yes] -- program args...
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/ipc.h>
#include <sys/prctl.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

struct Options {
  std::string title;
  int caption = 0;             // rows of caption at the window's top, left out of the interior
  int margin = 0;              // columns and rows left out on the other three sides (frame)
  std::optional<uint32_t> bg;  // the themed background, 0xRRGGBB
  int settle_ms = 1500;
  bool splash = false;  // the first picture with content is a splash: settled comes after it
  int timeout_ms = 60000;
  int interval_ms = 20;
  std::string dump;
  std::string log = "/dev/null";
  std::vector<char*> command;
};

using Clock = std::chrono::steady_clock;

std::optional<Options> parse(int argc, char** argv) {
  Options o;
  int i = 1;
  for (; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--") {
      ++i;
      break;
    }
    if (i + 1 >= argc) return std::nullopt;
    const char* value = argv[++i];
    if (arg == "--title")
      o.title = value;
    else if (arg == "--caption")
      o.caption = std::atoi(value);
    else if (arg == "--margin")
      o.margin = std::atoi(value);
    else if (arg == "--bg")
      o.bg = static_cast<uint32_t>(std::strtoul(value, nullptr, 16));
    else if (arg == "--settle")
      o.settle_ms = std::atoi(value);
    else if (arg == "--timeout")
      o.timeout_ms = std::atoi(value);
    else if (arg == "--interval")
      o.interval_ms = std::atoi(value);
    else if (arg == "--dump")
      o.dump = value;
    else if (arg == "--log")
      o.log = value;
    else if (arg == "--splash")
      o.splash = std::string_view(value) == "yes";
    else
      return std::nullopt;
  }
  for (; i < argc; ++i) o.command.push_back(argv[i]);
  if (o.title.empty() || o.command.empty()) return std::nullopt;
  o.command.push_back(nullptr);
  return o;
}

// A mapped top-level window (a child of the root: the benchmark runs without a window manager)
// whose name is exactly `title`.
Window find_window(Display* display, const std::string& title) {
  Window root_return, parent, *children = nullptr;
  unsigned count = 0;
  Window found = 0;
  if (!XQueryTree(display, DefaultRootWindow(display), &root_return, &parent, &children, &count))
    return 0;
  for (unsigned i = 0; i < count && !found; ++i) {
    XWindowAttributes attrs;
    if (!XGetWindowAttributes(display, children[i], &attrs) || attrs.map_state != IsViewable)
      continue;
    char* name = nullptr;
    if (XFetchName(display, children[i], &name) && name) {
      if (title == name) found = children[i];
      XFree(name);
    }
  }
  if (children) XFree(children);
  return found;
}

struct Grabber {
  Display* display = nullptr;
  XShmSegmentInfo shm{};
  XImage* image = nullptr;
  int x = 0, y = 0, width = 0, height = 0;

  bool open(Display* d, int gx, int gy, int w, int h) {
    display = d;
    x = gx, y = gy, width = w, height = h;
    const int screen = DefaultScreen(display);
    image = XShmCreateImage(display, DefaultVisual(display, screen), DefaultDepth(display, screen),
                            ZPixmap, nullptr, &shm, width, height);
    if (!image) return false;
    shm.shmid =
        shmget(IPC_PRIVATE, static_cast<size_t>(image->bytes_per_line) * height, IPC_CREAT | 0600);
    if (shm.shmid < 0) return false;
    shm.shmaddr = image->data = static_cast<char*>(shmat(shm.shmid, nullptr, 0));
    shm.readOnly = False;
    const bool attached = XShmAttach(display, &shm);
    XSync(display, False);
    shmctl(shm.shmid, IPC_RMID, nullptr);  // gone once both sides detach
    return attached;
  }
  ~Grabber() {
    if (!image) return;
    XShmDetach(display, &shm);
    XDestroyImage(image);
    shmdt(shm.shmaddr);
  }
  bool grab() { return XShmGetImage(display, DefaultRootWindow(display), image, x, y, AllPlanes); }
  uint32_t pixel(int px, int py) const {
    return *reinterpret_cast<const uint32_t*>(image->data + py * image->bytes_per_line + px * 4) &
           0xffffff;
  }
  size_t bytes() const { return static_cast<size_t>(image->bytes_per_line) * height; }
};

// The one colour of the picture, or nullopt when it has more than one.
std::optional<uint32_t> single_colour(const Grabber& g) {
  const uint32_t first = g.pixel(0, 0);
  for (int py = 0; py < g.height; ++py)
    for (int px = 0; px < g.width; ++px)
      if (g.pixel(px, py) != first) return std::nullopt;
  return first;
}

void dump_ppm(const Grabber& g, const std::string& dir, long ms) {
  const std::string path = dir + "/" + std::to_string(ms) + ".ppm";
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return;
  std::fprintf(f, "P6\n%d %d\n255\n", g.width, g.height);
  std::vector<unsigned char> row(static_cast<size_t>(g.width) * 3);
  for (int py = 0; py < g.height; ++py) {
    for (int px = 0; px < g.width; ++px) {
      const uint32_t p = g.pixel(px, py);
      row[px * 3] = p >> 16 & 0xff, row[px * 3 + 1] = p >> 8 & 0xff, row[px * 3 + 2] = p & 0xff;
    }
    std::fwrite(row.data(), 1, row.size(), f);
  }
  std::fclose(f);
}

// An overlay scroll bar fading out changes a strip a few pixels wide for a second or more after
// the page is complete; "layout" is the last change wider than that.
constexpr int kStripWidth = 8;

// The widest run of adjacent columns where the picture differs from `previous` (same size):
// two scroll bars fading at once are two narrow runs, not one wide change.
int changed_width(const Grabber& g, const std::vector<char>& previous) {
  std::vector<char> changed(g.width, 0);
  for (int py = 0; py < g.height; ++py) {
    const auto* now =
        reinterpret_cast<const uint32_t*>(g.image->data + py * g.image->bytes_per_line);
    const auto* before =
        reinterpret_cast<const uint32_t*>(previous.data() + py * g.image->bytes_per_line);
    for (int px = 0; px < g.width; ++px)
      if ((now[px] ^ before[px]) & 0xffffff) changed[px] = 1;
  }
  int widest = 0, run = 0;
  for (char c : changed) widest = std::max(widest, run = c ? run + 1 : 0);
  return widest;
}

// A window that goes away or moves half off screen between two requests gives an X error; the
// next poll looks again, so errors are counted, never fatal.
int ignore_x_error(Display*, XErrorEvent*) { return 0; }

std::string ms_or_dash(long ms) { return ms < 0 ? "-" : std::to_string(ms); }

}  // namespace

int main(int argc, char** argv) {
  const auto options = parse(argc, argv);
  if (!options) {
    std::fprintf(
        stderr,
        "usage: screen_watch --title T [--caption PX] [--margin PX] [--bg RRGGBB] [--settle MS] "
        "[--timeout MS] [--interval MS] [--dump DIR] [--log FILE] [--splash yes] -- program "
        "args...\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display || !XShmQueryExtension(display)) {
    std::fprintf(stderr, "screen_watch: no X display with XShm\n");
    return 2;
  }
  XSetErrorHandler(ignore_x_error);
  const auto t0 = Clock::now();
  const pid_t child = fork();
  if (child == 0) {
    // The program goes with the watcher, and its output never holds the benchmark's pipe open.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    const int out = open(options->log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out >= 0) dup2(out, STDOUT_FILENO), dup2(out, STDERR_FILENO);
    execvp(options->command[0], options->command.data());
    _exit(127);
  }
  const auto elapsed = [&] {
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0).count());
  };
  long mapped = -1, first = -1, settled = -1, last_change = -1, layout_settled = -1,
       last_layout_change = -1;
  int black = 0, blank = 0, changes = 0;
  std::optional<Grabber> grabber;
  std::vector<char> previous;
  while (elapsed() < options->timeout_ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(options->interval_ms));
    // Looked up every time: the window may move or grow its frame once it is on screen.
    const Window window = find_window(display, options->title);
    XWindowAttributes attrs;
    Window unused;
    int wx = 0, wy = 0;
    if (!window || !XGetWindowAttributes(display, window, &attrs) ||
        !XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &wx, &wy,
                               &unused))
      continue;
    const int gx = wx + options->margin, gy = wy + options->caption;
    const int gw = attrs.width - 2 * options->margin,
              gh = attrs.height - options->caption - options->margin;
    if (gw <= 0 || gh <= 0) continue;
    if (!grabber || grabber->x != gx || grabber->y != gy || grabber->width != gw ||
        grabber->height != gh) {
      grabber.reset();
      grabber.emplace();
      if (!grabber->open(display, gx, gy, gw, gh)) {
        std::fprintf(stderr, "screen_watch: cannot read the screen\n");
        break;
      }
      if (mapped < 0) mapped = elapsed();
    }
    if (!grabber->grab()) continue;  // the window went partly off screen
    const long now = elapsed();
    const bool same = previous.size() == grabber->bytes() &&
                      std::memcmp(previous.data(), grabber->image->data, previous.size()) == 0;
    if (!same) {
      if (previous.size() != grabber->bytes() || changed_width(*grabber, previous) > kStripWidth)
        last_layout_change = now;
      previous.assign(grabber->image->data, grabber->image->data + grabber->bytes());
      ++changes;
      last_change = now;
      if (!options->dump.empty()) dump_ppm(*grabber, options->dump, now);
      const auto colour = single_colour(*grabber);
      const bool themed = colour && options->bg && *colour == *options->bg && *colour != 0;
      if (first < 0 && (!colour || themed)) first = now;
      if (colour && *colour == 0)
        ++black;
      else if (colour && !themed)
        ++blank;
    }
    // A splash that stands still is not the settled picture: that one replaces it.
    const bool past_splash = !options->splash || last_change > first;
    if (first >= 0 && past_splash && now - last_change >= options->settle_ms) {
      settled = last_change;
      layout_settled = last_layout_change;
      break;
    }
  }
  grabber.reset();  // detaches the shared memory while the display is open
  kill(child, SIGTERM);
  waitpid(child, nullptr, 0);
  std::printf("mapped %s first %s settled %s layout %s black %d blank %d changes %d\n",
              ms_or_dash(mapped).c_str(), ms_or_dash(first).c_str(), ms_or_dash(settled).c_str(),
              ms_or_dash(layout_settled).c_str(), black, blank, changes);
  XCloseDisplay(display);
  return 0;
}
