// The window layer's drawing against what a user would compare it with:
// an image put into a window and presented against copying its bytes,
// and short lines against Cairo without antialiasing.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cstring>
#include <vector>

#include "platform/nw/nw.h"
#include "platform/nw/nwgdi.h"
#include "platform/nw/nwtest.h"

namespace {

const int kSide = 2048;
const int kLines = 100000;

NWLRESULT Proc(NWHWND h, uint32_t m, NWWPARAM w, NWLPARAM l) { return NWDefWindowProc(h, m, w, l); }

NWHWND Window(int w, int h) {
  NWTestReset(kSide, kSide, 24);
  NWWndClass wc{};
  wc.lpfnWndProc = Proc;
  wc.hInstance = NWGetModuleHandle();
  wc.lpszClassName = "Bench";
  NWRegisterClass(&wc);
  NWHWND win = NWCreateWindowEx(0, "Bench", "", NW_WS_POPUP | NW_WS_VISIBLE, 0, 0, w, h, nullptr, nullptr,
                                NWGetModuleHandle(), nullptr);
  NWTestPumpUntilIdle(100);
  return win;
}

// A 24-bit bottom-up image through a bitmap into a window, then presented.
void BM_SetDIBitsBitBltPresent(benchmark::State& state) {
  NWHWND win = Window(kSide, kSide);
  int stride = (kSide * 3 + 3) & ~3;
  std::vector<uint8_t> bits((size_t)stride * kSide);
  for (size_t i = 0; i < bits.size(); ++i) bits[i] = (uint8_t)(i * 7);
  NWBitmapInfo info{};
  info.bmiHeader = NWBitmapInfoHeader{sizeof(NWBitmapInfoHeader), kSide, kSide, 1, 24, NW_BI_RGB, 0, 0, 0, 0, 0};
  NWHDC dc = NWGetDC(win);
  NWHDC mem = NWCreateCompatibleDC(dc);
  for (auto _ : state) {
    NWHBITMAP bmp = NWCreateCompatibleBitmap(dc, kSide, kSide);
    NWSetDIBits(mem, bmp, 0, kSide, bits.data(), &info, NW_DIB_RGB_COLORS);
    NWHGDIOBJ old = NWSelectObject(mem, bmp);
    NWBitBlt(dc, 0, 0, kSide, kSide, mem, 0, 0, NW_SRCCOPY);
    NWSelectObject(mem, old);
    NWDeleteObject(bmp);
    NWGdiFlush();
  }
  NWDeleteDC(mem);
  NWReleaseDC(win, dc);
  state.SetBytesProcessed(state.iterations() * (int64_t)bits.size());
}
BENCHMARK(BM_SetDIBitsBitBltPresent)->Unit(benchmark::kMillisecond);

// The reference: copying the image's bytes once.
void BM_MemcpyImage(benchmark::State& state) {
  int stride = (kSide * 3 + 3) & ~3;
  std::vector<uint8_t> a((size_t)stride * kSide, 1), b(a.size());
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), a.size());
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
      int x = (i * 37) & 1023, y = (i * 91) & 1023;
      NWMoveToEx(dc, x, y, nullptr);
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
      cairo_move_to(cr, x, y + 0.5);
      cairo_line_to(cr, x + 1, y + 0.5);
      cairo_stroke(cr);
    }
  }
  cairo_destroy(cr);
  cairo_surface_destroy(s);
  state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_CairoOnePixelLines)->Unit(benchmark::kMillisecond);

}  // namespace
