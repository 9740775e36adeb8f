// Characters of the text model.
#include "cv/editing/txtchar.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/gdb/vector/mat3d.h"
#include "cv/editing/txtdraw.h"

namespace {
// Holds one glyph's bytes together with a four-cornered box and drives its measuring, moving, hit
// testing and highlighting. Corners run lower left, lower right, upper right, upper left, and each
// change of the geometry ends with box and frame equal. Widths come from the drawing context, so
// without one the advance is 0. Changing the bytes leaves the box alone; RemeasureWidth brings its
// width up to date.
const double kTolerance = 1e-9;
}

void TXTChar::SetBox(double left, double bottom, double right, double top) {
  box.Set(left, bottom, right, top);
  frame = box;
}

void TXTChar::Init(TextDrawContext* ctx, const char* text, const GDBVertex& at) {
  std::free(bytes);
  size_t n = text ? std::strlen(text) : 0;
  bytes = static_cast<char*>(std::malloc(n + 1));
  if (bytes) {
    if (n) std::memcpy(bytes, text, n);
    bytes[n] = 0;
  }
  byteCount = bytes ? static_cast<int32_t>(n) : 0;
  highlighted = 0;
  origin = at;
  context = ctx;
  if (!context) return;
  double w = Advance();
  corner.x = origin.x + w;
  corner.y = origin.y + w;
  SetBox(origin.x, origin.y, origin.x + w, origin.y + context->GetSize());
}

void TXTChar::InitAlong(const GDBVertex& at, const GDBVertex& direction) {
  origin = at;
  corner = direction;
  double dx = direction.x - at.x, dy = direction.y - at.y;
  double l = std::hypot(dx, dy);
  double t = 1, r = 1;
  if (l >= kTolerance) t = dx / l, r = dy / l;
  double h = Advance();
  double d = context ? context->GetSize() : 0;
  // The lower right corner lies one advance along the direction, the upper right one a text size
  // further along the left normal (-r, t). From (0, 0) towards (0, 1), with advance 2 and size 3,
  // they are (0, 2) and (-3, 2).
  double lrx = at.x + h * t, lry = at.y + h * r;
  double urx = lrx - d * r, ury = lry + d * t;
  frame = BoundingBox(at.x, at.y, lrx, lry, urx, ury, urx - h * t, ury - h * r);
  corner = {urx, ury, corner.z};
  box = frame;
}

void TXTChar::Reset() {
  std::free(bytes);
  bytes = nullptr;
  byteCount = 0;
  context = nullptr;
}

void TXTChar::AppendBytes(const char* text) {
  if (!text || !*text) return;
  size_t n = std::strlen(text);
  // After Reset the realloc of a null pointer allocates afresh; if it fails, the old bytes and
  // count stay valid.
  auto* grown = static_cast<char*>(std::realloc(bytes, static_cast<size_t>(byteCount) + n + 1));
  if (!grown) return;
  bytes = grown;
  std::memcpy(bytes + byteCount, text, n + 1);
  byteCount += static_cast<int32_t>(n);
}

void TXTChar::DropFirstByte() {
  if (byteCount < 2) return;
  // Moving byteCount bytes takes the terminating zero along.
  std::memmove(bytes, bytes + 1, static_cast<size_t>(byteCount));
  --byteCount;
}

void TXTChar::DropLastByte() {
  if (byteCount < 2) return;
  bytes[--byteCount] = 0;
}

double TXTChar::Advance() const {
  if (!context || !bytes) return 0;
  // The cast keeps bytes above 127 from reaching the width lookup as negative numbers.
  return byteCount == 1 ? context->GetCharWidth(static_cast<unsigned char>(bytes[0])) : context->GetStringWidth(bytes);
}

void TXTChar::RemeasureWidth() {
  double right = Left() + Advance();
  box.SetCorner(1, right, box.GetCorner(1).y);
  box.SetCorner(2, right, box.GetCorner(2).y);
  frame = box;
}

void TXTChar::AddSpacing(double dx) {
  box.SetCorner(1, box.GetCorner(1).x + dx, box.GetCorner(1).y);
  box.SetCorner(2, box.GetCorner(2).x + dx, box.GetCorner(2).y);
  frame = box;
}

void TXTChar::MoveTo(double x, double y) { MoveBy(x - Left(), y - Bottom()); }

void TXTChar::MoveBy(double dx, double dy) {
  for (int i = 0; i < 4; ++i) box.SetCorner(i, box.GetCorner(i).x + dx, box.GetCorner(i).y + dy);
  origin.x += dx;
  origin.y += dy;
  frame = box;
}

void TXTChar::Transform(const Mat3D* m) {
  if (!m) return;
  origin = origin * *m;
  corner = corner * *m;
  for (int i = 0; i < 4; ++i) {
    GDBVertex p{frame.GetCorner(i).x, frame.GetCorner(i).y, 0};
    p = p * *m;
    frame.SetCorner(i, p.x, p.y);
  }
  box = frame;
}

void TXTChar::Rotate(double angle, const GDBVertex& centre) {
  Mat3D m;
  m.SetRotation(angle, centre, 0, 0, 1);
  Transform(&m);
}

int TXTChar::CaretFromPoint(GDBVertex& point, int* column) const {
  if (!box.ContainsPoint(point.x, point.y, 1)) return 0;
  // With Left 10 and Right 16 the middle is 13: x = 13 snaps to 10, x = 14 snaps to 16 and adds a
  // column.
  double middle = Left() + (Right() - Left()) * 0.5;
  if (middle >= point.x) {
    point.x = Left();
  } else {
    point.x = Right();
    if (column) ++*column;
  }
  point.y = Bottom();
  return 1;
}

void TXTChar::Highlight() {
  if (context) {
    GDBVertex q[4];
    for (int i = 0; i < 4; ++i) q[i] = {box.GetCorner(i).x, box.GetCorner(i).y, 0};
    context->DrawSelectionBand(q);
  }
  // Drawing the inverted band a second time removes it, so each call flips the flag to match the
  // screen.
  highlighted = !highlighted;
}

void TXTChar::HighlightRange(double x1, double y1, double x2, double y2, int oneLine) {
  double m = Left() + (Right() - Left()) * 0.5, b = Bottom(), t = Top();
  int want;
  if (oneLine) {
    want = (x1 < m - kTolerance && m < x2 - kTolerance) || (x2 < m - kTolerance && m < x1 - kTolerance);
  } else if (b <= y1 + kTolerance && y1 < t) {
    want = x1 < m;
  } else if (b <= y2 + kTolerance && y2 < t) {
    want = m < x2;
  } else {
    // Lines between the two ends are taken whole; y1 belongs to the upper end, y2 to the lower.
    // With bottom 20 and top 30, y1 = 50 and y2 = 0 select the character.
    want = y2 < b - kTolerance && !(y1 < t - kTolerance);
  }
  if (want != highlighted) Highlight();
}
