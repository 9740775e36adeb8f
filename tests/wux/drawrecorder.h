// A native half for drawing contexts that records what reaches it, and a
// pixmap that counts as realised without a window, so that the toolkit's
// own drawing code can be checked call by call.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "wux/drawcontext.h"
#include "wux/image.h"
#include "wux/pixmap.h"

#include "recording.h"

struct DrawCall {
  std::string op;
  std::vector<int> args;
  std::vector<WUXPoint> points;
  std::string text;
  WUXDCAttrib attrib;
  WUXImage* image = nullptr;
};

inline std::vector<DrawCall>& DrawCalls() {
  static std::vector<DrawCall> calls;
  return calls;
}

inline int CountDraws(const std::string& op) {
  int n = 0;
  for (const DrawCall& c : DrawCalls()) n += c.op == op;
  return n;
}

namespace drawrec {
inline void Note(WUXDrawContext* c, const char* op, std::vector<int> args, const WUXPoint* points = nullptr,
                 int count = 0, const char* text = nullptr, WUXImage* image = nullptr) {
  DrawCall call;
  call.op = op;
  call.args = std::move(args);
  if (points) call.points.assign(points, points + count);
  if (text) call.text = text;
  call.attrib = *c->GetDCAttrib();
  call.image = image;
  DrawCalls().push_back(call);
}
inline void Change(WUXDrawContext* c) { Note(c, "Change", {}); }
inline void Point(WUXDrawContext* c, int x, int y) { Note(c, "Point", {x, y}); }
inline void Line(WUXDrawContext* c, int x1, int y1, int x2, int y2) { Note(c, "Line", {x1, y1, x2, y2}); }
inline void Lines(WUXDrawContext* c, const WUXPoint* p, int n) { Note(c, "Lines", {n}, p, n); }
inline void Rect(WUXDrawContext* c, int x, int y, int w, int h) { Note(c, "Rect", {x, y, w, h}); }
inline void Fill(WUXDrawContext* c, int x, int y, int w, int h) { Note(c, "Fill", {x, y, w, h}); }
inline void Polygon(WUXDrawContext* c, const WUXPoint* p, int n) { Note(c, "Polygon", {n}, p, n); }
inline void Clear(WUXDrawContext* c, int x, int y, int w, int h) { Note(c, "Clear", {x, y, w, h}); }
inline void Text(WUXDrawContext* c, int x, int y, const char* t) { Note(c, "Text", {x, y}, nullptr, 0, t); }
inline void Image(WUXDrawContext* c, WUXImage* i, int sx, int sy, int dx, int dy, int w, int h) {
  Note(c, "Image", {sx, sy, dx, dy, w, h}, nullptr, 0, nullptr, i);
}
}  // namespace drawrec

// Installs the recorder for the life of the object.
class ScopedDrawRecorder {
 public:
  ScopedDrawRecorder() {
    static const WUXDrawContextHooks kRecorder = {nullptr,          drawrec::Change, nullptr,       drawrec::Point,
                                                  drawrec::Line,    drawrec::Lines,  drawrec::Rect, drawrec::Fill,
                                                  drawrec::Polygon, drawrec::Clear,  drawrec::Text, drawrec::Image};
    former_ = WUXSetDrawContextHooks(&kRecorder);
    DrawCalls().clear();
  }
  ~ScopedDrawRecorder() {
    WUXSetDrawContextHooks(former_);
    DrawCalls().clear();
  }

 private:
  const WUXDrawContextHooks* former_;
};

// A pixmap realised without a native window.
class FakePixmap : public WUXPixmap {
 public:
  template <class... A>
  FakePixmap(WUXParent* parent, const char* name, A... args) : WUXPixmap(parent, name, args...) {}
  ~FakePixmap() override { SetNativeRecord(nullptr); }
  void Realize() {
    // A record of zeros, large enough for any native layer's reading.
    static void* token[16] = {};
    SetNativeRecord(token);
  }
  void Unrealize() { SetNativeRecord(nullptr); }
};

// Text measures 2 pixels a character by 10.
inline void MeasureTwoByTen(WUXElement*, const char* text, WUXFont, int* width, int* height) {
  *width = 2 * static_cast<int>(std::string(text ? text : "").size());
  *height = 10;
}

// A realised 200 x 100 pixmap in a recording area, text measured 2 by 10
// and every drawing call recorded: the common ground of the tests of
// drawing contexts and of what draws through them.
class RecordedPixmapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    former_ = WUXSetStringMeasurer(MeasureTwoByTen);
    parent_ = new RecArea(nullptr, "Parent", wuxEnd);
    pixmap_ = new FakePixmap(parent_, "P", wuxXSize, 200, wuxYSize, 100, wuxEnd);
    pixmap_->Realize();
  }
  void TearDown() override {
    parent_->DestroyNow();
    WUXSetStringMeasurer(former_);
  }

  ScopedDrawRecorder recorder_;
  WUXStringMeasurer former_ = nullptr;
  RecArea* parent_ = nullptr;
  FakePixmap* pixmap_ = nullptr;
};
