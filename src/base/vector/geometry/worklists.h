// Work containers of the outline builders.
#pragma once

#include <unordered_set>
#include <vector>

#include "base/gdb/vector/gdbvertex.h"

struct GDBShape;

// Walks a simplified copy of a line segment by segment, stepping over
// vertices that agree with the segment's start within the tolerance.
class SegmentWalker {
 public:
  SegmentWalker(const GDBVertex* vertices, int count, double tolerance);
  // 0 once the cursor has reached the last vertex.
  int NextSegment(double* x1, double* y1, double* x2, double* y2);

 private:
  std::vector<GDBVertex> vertices_;
  size_t cursor_ = 0;
  double tolerance_;
};

// One crossing: segment k runs from vertex k to k + 1 of this shape.
struct CrossingRecord {
  int segment;
  int otherSegment;
  double x, y;
  int tag;
  int used;
};

// The crossings of one shape with another or with itself, put in order
// along the shape by SortAlongShape.
class IntersectionList {
 public:
  IntersectionList() { records_.reserve(kStep); }
  void AddIntersection(int segment, int otherSegment, double x, double y);
  void AddTaggedIntersection(int segment, int otherSegment, double x, double y, int tag);
  void Swap(int a, int b);
  // By segment, then from the segment's start; a crossing met again on
  // the next segment within t, and at the ring's closing vertex, goes.
  void SortAlongShape(const GDBShape* shape, double t);
  CrossingRecord* GetFirstUnused();
  CrossingRecord* FindUnused(int segment, int otherSegment);
  CrossingRecord* FindFollowing(int segment, int otherSegment);
  CrossingRecord* GetLast() { return records_.empty() ? nullptr : &records_.back(); }
  int GetCount() const { return static_cast<int>(records_.size()); }
  CrossingRecord& operator[](int i) { return records_[static_cast<size_t>(i)]; }

 private:
  static constexpr size_t kStep = 100;
  void Append(const CrossingRecord& r);
  int Find(int segment, int otherSegment) const;
  std::vector<CrossingRecord> records_;
};

// The left and right sides of a buffer outline, closed into rings.
class SideVertexList {
 public:
  void AddLeft(double x, double y) { left_.push_back(GDBVertex{x, y, 0}); }
  void AddRight(double x, double y) { right_.push_back(GDBVertex{x, y, 0}); }
  void AppendLeft(const GDBVertex* v, int n) { Append(left_, v, n, false); }
  void AppendRight(const GDBVertex* v, int n) { Append(right_, v, n, false); }
  void AppendLeftReversed(const GDBVertex* v, int n) { Append(left_, v, n, true); }
  void AppendRightReversed(const GDBVertex* v, int n) { Append(right_, v, n, true); }
  void DropLastLeft() { Drop(left_); }
  void DropLastRight() { Drop(right_); }
  int GetLastLeftIndex() const { return static_cast<int>(left_.size()) - 1; }
  int GetLastRightIndex() const { return static_cast<int>(right_.size()) - 1; }
  void GetLastLeft(double* x, double* y) const;
  void GetPreviousLeft(double* x, double* y) const { Previous(left_, x, y); }
  void GetPreviousRight(double* x, double* y) const { Previous(right_, x, y); }
  // New arrays the caller frees with free.
  GDBVertex* MakeRing() const;
  GDBVertex* MakeLeftRing() const;
  GDBVertex* MakeRightRing() const;
  int RingSize() const { return static_cast<int>(left_.size() + right_.size()) + 1; }
  int LeftRingSize() const { return static_cast<int>(left_.size()) + 1; }
  int RightRingSize() const { return static_cast<int>(right_.size()) + 1; }
  void ClearLeft() { left_.clear(); }

 private:
  static void Append(std::vector<GDBVertex>& side, const GDBVertex* v, int n, bool reversed);
  static void Drop(std::vector<GDBVertex>& side) {
    if (!side.empty()) side.pop_back();
  }
  static void Previous(const std::vector<GDBVertex>& side, double* x, double* y);
  std::vector<GDBVertex> left_, right_;
};

// Finished rings waiting to be written. The bag never frees an array;
// whoever takes one does.
class RingBag {
 public:
  // The slot, or -1 for a count or array of zero.
  int Add(int count, GDBVertex* vertices);
  int TakeFirst(GDBVertex** vertices);
  int TakeFirstWithSlot(GDBVertex** vertices, int* count);
  int TakeAt(int slot, GDBVertex** vertices);

 private:
  std::vector<int> counts_;
  std::vector<GDBVertex*> arrays_;
};

// Where the connector segments of an outline start: c >= 1 a left index,
// c <= 0 the right index r as -r - 2.
class PseudoLineList {
 public:
  void Add(int code) { codes_.push_back(code); }
  // Turns right-side codes into positions in the closed ring that ends at
  // lastIndex.
  void BuildIndex(int lastIndex);
  int Contains(int position) const { return index_.count(position) ? 1 : 0; }

 private:
  std::vector<int> codes_;
  std::unordered_set<int> index_;
};

// For each ring of a buffer shape, the source ring it came from.
class RingSourceList {
 public:
  void Add(int source) { sources_.push_back(source); }
  int GetSource(int ring) const { return sources_[static_cast<size_t>(ring)]; }
  void ClearRemovals() { removed_.assign(sources_.size(), 0); }
  void MarkRemoved(int ring);
  int IsRemoved(int ring) const;
  int GetCount() const { return static_cast<int>(sources_.size()); }

 private:
  std::vector<int> sources_;
  std::vector<char> removed_;
};

// The buffer shapes of one level; their owner frees them.
class BufferShapeList {
 public:
  void Add(GDBShape* shape) { shapes_.push_back(shape); }
  int GetCount() const { return static_cast<int>(shapes_.size()); }
  void Rewind() { cursor_ = 0; }
  GDBShape* Next() { return cursor_ < shapes_.size() ? shapes_[cursor_++] : nullptr; }

 private:
  std::vector<GDBShape*> shapes_;
  size_t cursor_ = 0;
};
