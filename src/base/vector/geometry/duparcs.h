// The stretches of line work that shapes of one layer share: runs of
// successive vertices of one shape's ring that coincide, vertex for vertex,
// with a run of another shape's ring, either way round; and the cutting of
// the lines at the ends of those stretches so that each exists once.
#pragma once

#include <map>
#include <vector>

#include "base/gdb/core/layerdef.h"
#include "base/low/progress.h"
#include "platform/export/zyqapi.h"

struct GDBLayer_t;

// One shared stretch of the current shape X with another shape Y. The Y
// indexes rise from start to end; the X ones rise for a stretch in the
// same direction and fall for one in the opposite direction.
struct ZYQ_API DupSegInfo_t {
  int ring;
  int start;
  int end;
  int otherShape;
  int otherRing;
  int otherStart;
  int otherEnd;
};

struct ZYQ_API VertexExtents_t {
  int shapeId;
  double maxY;
  double minX;
  double maxX;
};

struct ZYQ_API DupArcEntry {
  int shapeId;
  std::vector<DupSegInfo_t> stretches;
};

class ZYQ_API CheckDupArcs {
 public:
  CheckDupArcs();
  // A copy takes the layer, the settings and the result; set its cursors
  // with GetFirstShapeId and GoToFirstDupSegment before reading it.
  CheckDupArcs(const CheckDupArcs&) = default;
  CheckDupArcs& operator=(const CheckDupArcs&) = default;
  ~CheckDupArcs();
  void SetLayer(const LayerDef& layer);
  // Nonzero: only the layer's selected shapes.
  void SetSelection(int selectedOnly);
  // A null callback never cancels.
  void SetProgress(IMPProgressFunc progress, void* data);
  // 1 done, 0 cancelled (what was found stays). A second run appends.
  int FindDupArcs();

  // One entry per shape that shares stretches with shapes examined after
  // it, in the order examined.
  const std::vector<DupArcEntry>& GetResult() const { return result_; }
  // The cursors of the truncation into the result and the current entry.
  size_t ResultCursor = 0;
  size_t StretchCursor = 0;

  // Reading the result through the cursors: the number of shapes with
  // stretches; the first or next shape's id (-1 when there is none or past
  // the last); the first or next stretch of the current shape (1 on one,
  // -1 when there is none or past the last), and its fields.
  int GetSize() const { return static_cast<int>(result_.size()); }
  int GetFirstShapeId();
  int GetNextShapeId();
  int GoToFirstDupSegment();
  int GoToNextDupSegment();
  int GetSecondShapeId() const { return GetCurrDupSegment().otherShape; }
  int GetFirstRingIndex() const { return GetCurrDupSegment().ring; }
  int GetSecondRingIndex() const { return GetCurrDupSegment().otherRing; }
  int GetFirstStartIndex() const { return GetCurrDupSegment().start; }
  int GetSecondStartIndex() const { return GetCurrDupSegment().otherStart; }
  int GetFirstEndIndex() const { return GetCurrDupSegment().end; }
  int GetSecondEndIndex() const { return GetCurrDupSegment().otherEnd; }
  // The stretches of the current shape and the one under the cursor; off
  // the result they are an empty list and a record of -1s.
  const std::vector<DupSegInfo_t>& GetDupSegments() const;
  const DupSegInfo_t& GetCurrDupSegment() const;

 private:
  // The single-precision key of a segment, from converted coordinates.
  void Key(const GDBVertex& a, const GDBVertex& b, float key[4]) const;
  bool Agree(const GDBVertex& a, const GDBVertex& b) const;

  LayerDef layer_;
  std::vector<DupArcEntry> result_;
  std::multimap<double, VertexExtents_t> ranges_;
  int selectedOnly_ = 0;
  int projection_ = 0;
  double xFactor_ = 1.0;
  double yFactor_ = 1.0;
  IMPProgressFunc progress_ = nullptr;
  void* data_ = nullptr;
};

// Cuts the lines of the layer at the ends of the finder's stretches. With
// output the layer itself the shapes are cut down or deleted in place;
// otherwise every stretch and every remaining piece becomes a line of the
// output, and shapes without stretches are copied ring by ring. The flag
// is carried for the callers and changes nothing. 1 done, 0 cancelled.
ZYQ_API int GDBTruncateDupArcs(CheckDupArcs* finder, GDBLayer_t* layer, GDBLayer_t* output, int selectedOnly, int flag,
                               IMPProgressFunc progress, void* data);

// Sets info's start and other start from the smallest key of m and its
// value, its end and other end from the largest.
ZYQ_API int BuildDupData(const std::map<int, int>& m, DupSegInfo_t& info);
