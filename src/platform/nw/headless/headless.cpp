// The headless back end: the screen is the composite of the windows'
// retained images in z-order, made when it is presented or read.
#include <png.h>
#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/nw/nwint.h"
#include "platform/nw/nwtest.h"

namespace nw {
namespace {

// One image shared by the flush, the pixel test and the PNG writer. It is allocated on first use
// and never deleted, so no destructor runs on it at exit.
Image& Screen() {
  static Image* screen = new Image;
  return *screen;
}

// Copies the window and, above it, its children, clipped to clip (image
// coordinates of out).
void Compose(Image& out, const NWWindow* w, int ox, int oy, NWRect clip) {
  const Image& img = w->image;
  // Keeps the copy inside both the window's image and the clip. With ox 10 and a clip starting at
  // 20, column 20 of out is read from column 10 of the image.
  NWRect r = Intersect(NWRect{ox, oy, ox + img.w, oy + img.h}, clip);
  for (int y = r.top; y < r.bottom; ++y)
    std::memcpy(out.row(y) + r.left, img.row(y - oy) + (r.left - ox), (size_t)(r.right - r.left) * 4);
  NWRect in = ClientInsets(w);
  // Children are held to this client area and, through clip, to those of the windows above it.
  // They are drawn in list order, so a later child covers an earlier one.
  NWRect client = Intersect(NWRect{ox + in.left, oy + in.top, ox + img.w - in.right, oy + img.h - in.bottom}, clip);
  for (const NWWindow* c : w->children)
    if (c->style & NW_WS_VISIBLE) Compose(out, c, ox + in.left + c->rect.left, oy + in.top + c->rect.top, client);
}

// Releases whatever had been set up when WritePng returns, at any stage. The PNG structures go
// before the file they write to.
struct PngFile {
  FILE* f = nullptr;
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~PngFile() {
    if (png) png_destroy_write_struct(&png, info ? &info : nullptr);
    if (f) fclose(f);
  }
};

bool WritePng(const Image& img, const char* path) {
  if (!path || img.w <= 0 || img.h <= 0) return false;
  PngFile p;
  p.f = fopen(path, "wb");
  if (!p.f) return false;
  p.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!p.png) return false;
  p.info = png_create_info_struct(p.png);
  if (!p.info) return false;
  // Made before setjmp, so that an error jump back there does not skip its construction or
  // destruction.
  std::vector<uint8_t> row((size_t)img.w * 3);
  // An error in the libpng calls below jumps back here with a non-zero value, and p cleans up on
  // the return.
  if (setjmp(png_jmpbuf(p.png))) return false;
  png_init_io(p.png, p.f);
  png_set_IHDR(p.png, p.info, (png_uint_32)img.w, (png_uint_32)img.h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(p.png, p.info);
  for (int y = 0; y < img.h; ++y) {
    const uint32_t* s = img.row(y);
    for (int x = 0; x < img.w; ++x) {
      // Pixels are 0xRRGGBB and PNG wants red first: 0x123456 is stored as 12, 34, 56 (hex). The
      // top byte is dropped.
      row[(size_t)x * 3] = (uint8_t)(s[x] >> 16);
      row[(size_t)x * 3 + 1] = (uint8_t)(s[x] >> 8);
      row[(size_t)x * 3 + 2] = (uint8_t)s[x];
    }
    png_write_row(p.png, row.data());
  }
  png_write_end(p.png, nullptr);
  // Buffered data may fail to reach the disk only now, so the results of both the flush and the
  // close decide success.
  if (fflush(p.f) != 0) return false;
  int rc = fclose(p.f);
  // Cleared even when the close failed, as the destructor would otherwise close the file a second
  // time.
  p.f = nullptr;
  return rc == 0;
}

}  // namespace

void ComposeWindow(Image& out, const NWWindow* w, int ox, int oy) {
  Compose(out, w, ox, oy, NWRect{0, 0, out.w, out.h});
}

// Puts the window's own corner at 0,0 of out and leaves the pixels outside clip as they were.
void ComposeWindowClip(Image& out, const NWWindow* w, NWRect clip) {
  Compose(out, w, 0, 0, Intersect(clip, NWRect{0, 0, out.w, out.h}));
}

void ComposeScreen(Image& out) {
  State& s = S();
  if (out.w != s.screenW || out.h != s.screenH) out = Image{}, out.resize(s.screenW, s.screenH);
  // The whole image is repainted each time, so nothing remains of windows since moved or hidden.
  std::fill(out.px.begin(), out.px.end(), ToPixel(NWGetSysColor(NW_COLOR_BACKGROUND)));
  for (const NWWindow* w : s.topLevels)
    if ((w->style & NW_WS_VISIBLE) && !w->iconic) ComposeWindow(out, w, w->rect.left, w->rect.top);
}

// Null stands for the headless screen, and callers test for it before using a back end.
static Backend*& Current() {
  static Backend* backend = nullptr;
  return backend;
}

Backend* TheBackend() { return Current(); }

// ZYQ_NW_BACKEND chooses; without it a program shows its windows on the
// X display when DISPLAY names one. A display that was asked for and
// cannot be opened ends the program: running on unseen would leave the
// user with nothing on the screen and no way to close it.
void BackendInit() {
  const char* want = getenv("ZYQ_NW_BACKEND");
  const char* display = getenv("DISPLAY");
  bool x11;
  // An empty variable counts as unset. A set one wins over DISPLAY: an unknown name gives the
  // headless screen even when a display is named.
  if (want && *want) {
    x11 = strcasecmp(want, "x11") == 0;
    if (!x11 && strcasecmp(want, "headless") != 0)
      fprintf(stderr, "nw: unknown ZYQ_NW_BACKEND \"%s\" (x11 or headless); using the headless screen\n", want);
  } else {
    x11 = display && *display;
  }
  if (!x11) return;
  std::string why;
  Current() = OpenX11Backend(nullptr, &why);
  if (!Current()) {
    fprintf(stderr, "nw: %s\n", why.c_str());
    exit(1);
  }
}

}  // namespace nw

using namespace nw;

int NWGdiFlush() {
  FlushDibSections();
  if (Backend* b = TheBackend())
    b->Sync();
  else
    ComposeScreen(Screen());
  return 1;
}

// Composes afresh on each call, so no flush is needed first. A point off the screen answers 0, the
// same as a black pixel.
uint32_t NWTestScreenPixel(int x, int y) {
  ComposeScreen(Screen());
  const Image& s = Screen();
  if (x < 0 || y < 0 || x >= s.w || y >= s.h) return 0;
  return s.row(y)[x];
}

// The composite's pixel at a point of the window's image: the topmost
// shown child's whose client area holds it, else the window's own.
static uint32_t CompositePixel(const NWWindow* w, int x, int y) {
  NWRect in = ClientInsets(w);
  int cx = x - in.left, cy = y - in.top;
  bool inClient = cx >= 0 && cy >= 0 && x < w->image.w - in.right && y < w->image.h - in.bottom;
  if (inClient)
    for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) {
      // Walks backwards because Compose draws later children on top. With a left inset of 2 and a
      // child at 10, x 15 is client column 13 and the child's column 3; the recursion repeats this
      // from the child's own image.
      const NWWindow* c = *it;
      if ((c->style & NW_WS_VISIBLE) && cx >= c->rect.left && cy >= c->rect.top && cx - c->rect.left < c->image.w &&
          cy - c->rect.top < c->image.h)
        return CompositePixel(c, cx - c->rect.left, cy - c->rect.top);
    }
  return w->image.row(y)[x];
}

// Takes client coordinates, but negative ones can reach the window's edge: with a left inset of 2,
// x -1 reads image column 1.
uint32_t NWTestWindowPixel(NWHWND hwnd, int x, int y) {
  if (!IsLive(hwnd)) return 0;
  NWRect in = ClientInsets(hwnd);
  x += in.left;
  y += in.top;
  if (x < 0 || y < 0 || x >= hwnd->image.w || y >= hwnd->image.h) return 0;
  return CompositePixel(hwnd, x, y);
}

int NWTestWritePNG(NWHWND hwnd, const char* path) {
  if (!hwnd) {
    ComposeScreen(Screen());
    return WritePng(Screen(), path) ? 1 : 0;
  }
  if (!IsLive(hwnd)) return 0;
  Image img;
  Backend* b = TheBackend();
  // Only a top-level window is read back from the back end. For a child, with no back end, or when
  // the read fails, the image is started anew and composed from the retained images.
  if (!b || !IsTopLevel(hwnd) || !b->ReadBack(hwnd, &img)) {
    img = Image{};
    img.resize(hwnd->image.w, hwnd->image.h);
    ComposeWindow(img, hwnd, 0, 0);
  }
  return WritePng(img, path) ? 1 : 0;
}

void* NWTestNativeDisplay() { return TheBackend() ? TheBackend()->NativeDisplay() : nullptr; }

// Answers 0 on the headless screen and for a child or a dead window.
unsigned long NWTestNativeWindow(NWHWND hwnd) {
  Backend* b = TheBackend();
  return b && IsLive(hwnd) && IsTopLevel(hwnd) ? b->NativeId(hwnd) : 0;
}

// Searches depth first, testing a window before its children, and does not ask whether it is
// visible. Null names, an id of -1 and a null owner match anything; any other id matches child
// windows only. For a child, owner may also be its parent.
static NWHWND FindIn(const std::vector<NWWindow*>& v, const char* cls, const char* text, int id, NWHWND owner) {
  for (NWWindow* w : v) {
    bool ok = (!cls || NameEquals(w->cls->name, cls)) && (!text || w->text == text) &&
              (id == -1 || (!IsTopLevel(w) && w->id == id)) &&
              (!owner || w->owner == owner || (!IsTopLevel(w) && w->parent == owner));
    if (ok) return w;
    if (NWHWND c = FindIn(w->children, cls, text, id, owner)) return c;
  }
  return nullptr;
}

NWHWND NWTestFindWindow(const char* className, const char* text, int id, NWHWND owner) {
  return FindIn(S().topLevels, className, text, id, owner);
}
