// The window layer's drawing against what a user would compare it with:
// an image put into a window and presented against copying its bytes,
// short lines against Cairo without antialiasing, and a list box and a
// multi-line edit filled and painted against Cairo drawing the lines they
// show.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/nw/nw.h"
#include "platform/nw/nwgdi.h"
#include "platform/nw/nwtest.h"

namespace nw_bench {

namespace {

// The side of the test image and also of the screen that Window sets up, so the image benchmark's
// window covers the whole screen and no part of the copy is clipped away.
const int kSide = 2048;
const int kLines = 100000;

NWLRESULT Proc(NWHWND h, uint32_t m, NWWPARAM w, NWLPARAM l) { return NWDefWindowProc(h, m, w, l); }

// Each window benchmark calls this first. The screen is reset before the class is registered and
// the window made, so a run does not draw on what an earlier benchmark left.
NWHWND Window(int w, int h) {
  NWTestReset(kSide, kSide, 24);
  NWWndClass wc{};
  wc.lpfnWndProc = Proc;
  wc.hInstance = NWGetModuleHandle();
  wc.lpszClassName = "Bench";
  NWRegisterClass(&wc);
  NWHWND win = NWCreateWindowEx(0, "Bench", "", NW_WS_POPUP | NW_WS_VISIBLE, 0, 0, w, h, nullptr, nullptr,
                                NWGetModuleHandle(), nullptr);
  // The messages that come from creating and showing the window are handled here, so they do not
  // fall into the caller's timed loop.
  NWTestPumpUntilIdle(100);
  return win;
}

// A 24-bit bottom-up image through a bitmap into a window, then presented.
void BM_SetDIBitsBitBltPresent(benchmark::State& state) {
  NWHWND win = Window(kSide, kSide);
  // DIB rows are padded to a multiple of four bytes. Here 2048 * 3 = 6144 already is one, so the
  // image is 6144 * 2048 = 12,582,912 bytes.
  int stride = (kSide * 3 + 3) & ~3;
  std::vector<uint8_t> bits((size_t)stride * kSide);
  for (size_t i = 0; i < bits.size(); ++i) bits[i] = (uint8_t)(i * 7);
  NWBitmapInfo info{};
  // The positive height is what makes the rows bottom-up; a negative one would mean top-down.
  info.bmiHeader = NWBitmapInfoHeader{sizeof(NWBitmapInfoHeader), kSide, kSide, 1, 24, NW_BI_RGB, 0, 0, 0, 0, 0};
  NWHDC dc = NWGetDC(win);
  NWHDC mem = NWCreateCompatibleDC(dc);
  for (auto _ : state) {
    // The bitmap is made to suit the window's context, not mem, so that the copy below runs
    // between matching formats. Making and deleting it is part of the measured time.
    NWHBITMAP bmp = NWCreateCompatibleBitmap(dc, kSide, kSide);
    // The bits go in while the bitmap is not yet selected into a context, the order the Win32 call
    // of the same name asks for.
    NWSetDIBits(mem, bmp, 0, kSide, bits.data(), &info, NW_DIB_RGB_COLORS);
    NWHGDIOBJ old = NWSelectObject(mem, bmp);
    NWBitBlt(dc, 0, 0, kSide, kSide, mem, 0, 0, NW_SRCCOPY);
    // The old bitmap goes back first, because a bitmap should not be deleted while a context still
    // holds it.
    NWSelectObject(mem, old);
    NWDeleteObject(bmp);
    // The flush keeps drawing that may have been batched inside the iteration that asked for it.
    NWGdiFlush();
  }
  NWDeleteDC(mem);
  NWReleaseDC(win, dc);
  // This counts the image's bytes once, however often they are moved on the way, so the rate
  // compares directly with BM_MemcpyImage.
  state.SetBytesProcessed(state.iterations() * (int64_t)bits.size());
}
BENCHMARK(BM_SetDIBitsBitBltPresent)->Unit(benchmark::kMillisecond);

// The reference: copying the image's bytes once.
void BM_MemcpyImage(benchmark::State& state) {
  int stride = (kSide * 3 + 3) & ~3;
  // Both buffers are written before the loop, so the first copy does not also pay for touching
  // fresh memory.
  std::vector<uint8_t> a((size_t)stride * kSide, 1), b(a.size());
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), a.size());
    // Without this and the clobber below, the compiler could drop a copy whose result nobody
    // reads.
    benchmark::DoNotOptimize(b.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * (int64_t)a.size());
}
BENCHMARK(BM_MemcpyImage)->Unit(benchmark::kMillisecond);

void BM_OnePixelLineTo(benchmark::State& state) {
  NWHWND win = Window(1024, 1024);
  NWHDC dc = NWGetDC(win);
  for (auto _ : state) {
    for (int i = 0; i < kLines; ++i) {
      // The mask keeps the points within 0 to 1023 and the odd factors scatter them: i = 1 gives
      // (37, 91), i = 28 gives (12, 500). The pattern repeats after 1024 lines. The Cairo
      // benchmark uses the same formula, so both draw at the same places.
      int x = (i * 37) & 1023, y = (i * 91) & 1023;
      NWMoveToEx(dc, x, y, nullptr);
      // By the GDI rule the end point is not drawn, so a line from x to x + 1 sets the single
      // pixel at x, which stays inside the window even for x = 1023.
      NWLineTo(dc, x + 1, y);
    }
  }
  NWReleaseDC(win, dc);
  state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_OnePixelLineTo)->Unit(benchmark::kMillisecond);

// The reference: the same lines stroked by Cairo without antialiasing.
void BM_CairoOnePixelLines(benchmark::State& state) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1024, 1024);
  cairo_t* cr = cairo_create(s);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_set_line_width(cr, 1.0);
  cairo_set_source_rgb(cr, 0, 0, 0);
  for (auto _ : state) {
    for (int i = 0; i < kLines; ++i) {
      int x = (i * 37) & 1023, y = (i * 91) & 1023;
      // Cairo centres a stroke on its path. For y = 91 the line runs at 91.5 and, being 1 wide,
      // covers exactly row 91; at a whole y it would straddle two rows.
      cairo_move_to(cr, x, y + 0.5);
      cairo_line_to(cr, x + 1, y + 0.5);
      // Stroking inside the loop also clears the path, so each line is a drawing call of its own,
      // as on the other side.
      cairo_stroke(cr);
    }
  }
  cairo_destroy(cr);
  cairo_surface_destroy(s);
  state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_CairoOnePixelLines)->Unit(benchmark::kMillisecond);

const int kEntries = 100000;
const int kBoxW = 300, kBoxH = 400;

// Cairo drawing the lines a box of kBoxH shows, one text each.
void CairoVisibleLines(benchmark::State& state, const std::vector<std::string>& lines) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kBoxW, kBoxH);
  cairo_t* cr = cairo_create(s);
  cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, 11);
  cairo_font_extents_t fe;
  cairo_font_extents(cr, &fe);
  // The division is cut to whole rows: if the font's height were 13, 400 / 13 would give 30 rows
  // and the partial one at the bottom would be left out.
  int rows = (int)(kBoxH / fe.height);
  for (auto _ : state) {
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    for (int i = 0; i < rows && i < (int)lines.size(); ++i) {
      // Cairo places text by its baseline, so the descent is taken off the row's bottom edge. With
      // height 13 and descent 3, row 0 has its baseline at 10.
      cairo_move_to(cr, 2, (i + 1) * fe.height - fe.descent);
      cairo_show_text(cr, lines[(size_t)i].c_str());
    }
    cairo_surface_flush(s);
  }
  cairo_destroy(cr);
  cairo_surface_destroy(s);
}

std::vector<std::string> Entries() {
  std::vector<std::string> v;
  for (int i = 0; i < kEntries; ++i) v.push_back("entry number " + std::to_string(i));
  return v;
}

// 10^5 entries added with redrawing off, then one paint.
void BM_ListBoxAddStringsOnePaint(benchmark::State& state) {
  NWHWND win = Window(kBoxW, kBoxH);
  NWHWND list =
      NWCreateWindowEx(0, "ListBox", "", NW_WS_CHILD | NW_WS_VISIBLE | NW_WS_VSCROLL | NW_LBS_NOINTEGRALHEIGHT, 0, 0,
                       kBoxW, kBoxH, win, (NWHMENU)(intptr_t)1, 0, nullptr);
  std::vector<std::string> entries = Entries();
  for (auto _ : state) {
    NWSendMessage(list, NW_WM_SETREDRAW, 0, 0);
    // The list box lives through all iterations, so it is emptied first; otherwise it would grow
    // by 100,000 entries each time.
    NWSendMessage(list, NW_LB_RESETCONTENT, 0, 0);
    for (const std::string& e : entries) NWSendMessage(list, NW_LB_ADDSTRING, 0, (NWLPARAM)e.c_str());
    // Redrawing must be on again before the update below, so that the one paint falls inside the
    // timed iteration.
    NWSendMessage(list, NW_WM_SETREDRAW, 1, 0);
    NWUpdateWindow(list);
  }
  state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_ListBoxAddStringsOnePaint)->Unit(benchmark::kMillisecond);

void BM_CairoListBoxLines(benchmark::State& state) { CairoVisibleLines(state, Entries()); }
BENCHMARK(BM_CairoListBoxLines)->Unit(benchmark::kMillisecond);

std::string Megabyte() {
  std::string t;
  while (t.size() < (1u << 20)) t += "0123456789 abcdefghij 0123456789 klmnop\r\n";
  // The loop overshoots: 25,576 lines of 41 bytes make 1,048,616, cut here to 1,048,576. The last
  // line is therefore a lone "0" with no line break.
  t.resize(1u << 20);
  return t;
}

// A megabyte into a multi-line edit, then one paint.
void BM_EditSetTextMegabyteOnePaint(benchmark::State& state) {
  NWHWND win = Window(kBoxW, kBoxH);
  NWHWND edit = NWCreateWindowEx(0, "Edit", "",
                                 NW_WS_CHILD | NW_WS_VISIBLE | NW_ES_MULTILINE | NW_ES_AUTOVSCROLL | NW_ES_AUTOHSCROLL |
                                     NW_WS_VSCROLL | NW_WS_HSCROLL,
                                 0, 0, kBoxW, kBoxH, win, (NWHMENU)(intptr_t)1, 0, nullptr);
  std::string text = Megabyte();
  for (auto _ : state) {
    NWSendMessage(edit, NW_WM_SETTEXT, 0, (NWLPARAM)text.c_str());
    NWUpdateWindow(edit);
  }
  state.SetBytesProcessed(state.iterations() * (int64_t)text.size());
}
BENCHMARK(BM_EditSetTextMegabyteOnePaint)->Unit(benchmark::kMillisecond);

void BM_CairoEditLines(benchmark::State& state) {
  std::string text = Megabyte();
  std::vector<std::string> lines;
  // A hundred lines are enough, since a box 400 pixels high could show that many only if each were
  // 4 pixels high or less.
  for (size_t at = 0; at < text.size() && lines.size() < 100;) {
    size_t end = text.find("\r\n", at);
    // For a last line without a break, end is npos; the count is then still past the text's end,
    // so substr takes the rest and the next statement ends the loop.
    lines.push_back(text.substr(at, end - at));
    at = end == std::string::npos ? text.size() : end + 2;
  }
  CairoVisibleLines(state, lines);
}
BENCHMARK(BM_CairoEditLines)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace nw_bench
