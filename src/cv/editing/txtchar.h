// One displayed character of the text being edited: its bytes, its place
// on the paper, its advance and its frame, hit tests and highlighting.
#pragma once

#include <cstdint>

#include "base/gdb/vector/gdbvertex.h"
#include "cv/mapmodel/boundingbox.h"
#include "platform/export/zyqapi.h"

class Mat3D;
class TextDrawContext;

class ZYQ_API TXTChar {
 public:
  TXTChar() = default;
  ~TXTChar() { Reset(); }
  TXTChar(const TXTChar&) = delete;
  TXTChar& operator=(const TXTChar&) = delete;

  void Init(TextDrawContext* context, const char* text, const GDBVertex& origin);
  void InitAlong(const GDBVertex& origin, const GDBVertex& direction);
  void Reset();
  void AppendBytes(const char* text);
  void DropFirstByte();
  void DropLastByte();
  double Advance() const;
  void RemeasureWidth();
  void AddSpacing(double dx);
  void MoveTo(double x, double y);
  void MoveBy(double dx, double dy);
  void Transform(const Mat3D* matrix);
  void Rotate(double angle, const GDBVertex& centre);
  // Puts the caret before the character when the point's x is at or left
  // of its middle, else after it (and counts one column); answers 1 when
  // the point lies in the box.
  int CaretFromPoint(GDBVertex& point, int* column) const;
  void Highlight();
  void Unhighlight() {
    if (highlighted) Highlight();
  }
  void HighlightRange(double x1, double y1, double x2, double y2, int oneLine);

  const char* Bytes() const { return bytes ? bytes : ""; }
  int32_t ByteCount() const { return byteCount; }
  int IsHighlighted() const { return highlighted; }
  const BoundingBox& Box() const { return box; }
  const GDBVertex& Origin() const { return origin; }
  const GDBVertex& Corner() const { return corner; }
  double Left() const { return box.GetCorner(0).x; }
  double Right() const { return box.GetCorner(1).x; }
  double Bottom() const { return box.GetCorner(0).y; }
  double Top() const { return box.GetCorner(2).y; }

 private:
  void SetBox(double left, double bottom, double right, double top);

  char* bytes = nullptr;
  int32_t byteCount = 0;
  int32_t highlighted = 0;
  int32_t reserved = 0;
  GDBVertex origin{0, 0, 0};
  GDBVertex corner{0, 0, 0};
  TextDrawContext* context = nullptr;
  BoundingBox box;
  BoundingBox frame;
};
