// What the viewer shows of a file started with the program: its view's
// pixels, kept in a file for a fresh process's caller, and how two such
// pictures compare.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/viewer/viewercommands.h"
#include "cv/viewer/viewwindow.h"
#include "cv/viewer/wuxview.h"
#include "programstart.h"
#include "testsupport.h"
#include "wux/pixmap.h"
#include "wux/window.h"

// Last: it brings Xlib, whose macros clash with names of the program.
#include "screenperson.h"

namespace viewpixels {

using screenperson::Person;

// The pixels of the viewer's view as the screen shows them, once the layer
// of the file has been drawn, written to `out` (width, height, pixels).
inline void ShowAndKeep(const std::string& file, const std::string& out) {
  TempDir home;
  ASSERT_TRUE(programstart::StartLikeTheProgram(home, "", file));
  ASSERT_TRUE(programstart::PumpUntil([&] {
    TYRNMap* map = ViewerWindow() ? ViewerCurrentMap() : nullptr;
    auto* layer = map ? dynamic_cast<TYRNMapVectorLayer*>(map->GetCurrentLayer("TYRNMapVectorLayer")) : nullptr;
    return layer && ViewerWindow()->GetView() && ViewerWindow()->GetView()->GetPixmap() &&
           NWTestNativeWindow(static_cast<NWHWND>(ViewerWindow()->GetToolkitWindow()->GetNTVElement()));
  }));
  programstart::Settle();
  screenperson::WithPerson([&](const Person& p) {
    NWPoint at{};
    int width = 0, height = 0;
    ASSERT_TRUE(screenperson::OnProgramOr(
        [&] {
          WUXPixmap* pixmap = ViewerWindow()->GetView()->GetPixmap();
          width = pixmap->GetXSize();
          height = pixmap->GetYSize();
          return screenperson::ElementOnScreen(pixmap, 0, 0, &at);
        },
        false));
    ASSERT_GT(width, 0);
    // The drawing is done when two looks a moment apart agree.
    std::vector<uint32_t> seen, again = p.Pixels(at.x, at.y, width, height);
    Person::WaitUntil(
        [&] {
          seen = again;
          again = p.Pixels(at.x, at.y, width, height);
          return seen == again && !seen.empty();
        },
        std::chrono::seconds(5));
    std::ofstream keep(out, std::ios::binary);
    keep.write(reinterpret_cast<const char*>(&width), sizeof width);
    keep.write(reinterpret_cast<const char*>(&height), sizeof height);
    keep.write(reinterpret_cast<const char*>(again.data()), static_cast<std::streamsize>(again.size() * 4));
  });
}

// A picture kept by ShowAndKeep: its size and pixels.
struct Picture {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
};

inline Picture ReadPicture(const std::string& bytes) {
  Picture p;
  if (bytes.size() < 8) return p;
  std::memcpy(&p.width, bytes.data(), 4);
  std::memcpy(&p.height, bytes.data() + 4, 4);
  p.pixels.resize(bytes.size() / 4 - 2);
  std::memcpy(p.pixels.data(), bytes.data() + 8, p.pixels.size() * 4);
  return p;
}

// The pixels other than the paper's (the first pixel's colour).
inline size_t Painted(const Picture& p) {
  size_t painted = 0;
  for (uint32_t c : p.pixels) painted += c != p.pixels[0];
  return painted;
}

// The fewest pixels inside the border that differ with the second picture
// moved up to one pixel either way; `dx`, `dy` get that move.
inline size_t LeastDifference(const Picture& a, const Picture& b, int* dx = nullptr, int* dy = nullptr) {
  if (a.pixels.size() != b.pixels.size() || a.width != b.width) return a.pixels.size() + b.pixels.size();
  size_t best = a.pixels.size();
  for (int oy = -1; oy <= 1; ++oy)
    for (int ox = -1; ox <= 1; ++ox) {
      size_t differ = 0;
      for (int y = 1; y + 1 < a.height; ++y)
        for (int x = 1; x + 1 < a.width; ++x)
          differ += a.pixels[static_cast<size_t>(y) * a.width + x] !=
                    b.pixels[static_cast<size_t>(y + oy) * a.width + x + ox];
      if (differ < best) {
        best = differ;
        if (dx) *dx = ox;
        if (dy) *dy = oy;
      }
    }
  return best;
}

}  // namespace viewpixels
