// The finder, which keys each segment by its end points (in metres on geographic layers) to find coinciding runs, and
// the truncation that cuts each shape's rings at its own stretches and at those left for it by earlier shapes.
#include "base/vector/geometry/duparcs.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <tuple>

#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layerselection.h"
#include "base/gdb/vector/rings.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/specialfields.h"
#include "base/low/utilities.h"
#include "base/proj/geosys.h"
#include "base/proj/projinfo.h"
#include "base/vector/geometry/pixelcache.h"

namespace {

// Finds runs of segments that two shapes share, then rewrites the shapes so that a shared run is
// kept once. FindDupArcs fills a list with one entry per shape that has stretches, and two cursors
// step through it. GDBTruncateDupArcs takes the entries in order: the shape that owns an entry
// keeps the stretch as a line, while the other shape's side waits until that shape is cut in turn.
// When layer and output are the same, changes to existing shapes are planned first and carried out
// at the end.
constexpr int kLongLat = 3;

// Frees its shape at the end of the scope, on early exits too; a copy would free it a second time.
struct ShapeOwner {
  GDBLayer_t* layer;
  GDBShape* shape;
  ~ShapeOwner() {
    if (shape) GDBShapeFree(layer, shape);
  }
};

// The shape ids a walk visits: every shape, or the selected ones in the
// selection's order.
std::vector<int> ShapeIds(GDBLayer_t* layer, bool selectedOnly) {
  std::vector<int> ids;
  if (selectedOnly) {
    const int* selected = GDBGetLayerSelectionRef(layer);
    const int n = GDBGetLayerSelectionCount(layer);
    if (selected && n > 0) ids.assign(selected, selected + n);
  } else {
    for (int id = GDBGetFirst(layer); id != -1; id = GDBGetNext(layer, id)) ids.push_back(id);
  }
  return ids;
}

}  // namespace

CheckDupArcs::CheckDupArcs() = default;
CheckDupArcs::~CheckDupArcs() = default;

int CheckDupArcs::GetFirstShapeId() {
  ResultCursor = 0;
  StretchCursor = 0;
  return result_.empty() ? -1 : result_[0].shapeId;
}

// The cursor stops one past the last entry, so further calls go on answering -1, and the stretch
// cursor starts over for each shape.
int CheckDupArcs::GetNextShapeId() {
  if (ResultCursor < result_.size()) ++ResultCursor;
  StretchCursor = 0;
  return ResultCursor < result_.size() ? result_[ResultCursor].shapeId : -1;
}

int CheckDupArcs::GoToFirstDupSegment() {
  StretchCursor = 0;
  return GetDupSegments().empty() ? -1 : 1;
}

int CheckDupArcs::GoToNextDupSegment() {
  const size_t count = GetDupSegments().size();
  if (StretchCursor < count) ++StretchCursor;
  return StretchCursor < count ? 1 : -1;
}

const std::vector<DupSegInfo_t>& CheckDupArcs::GetDupSegments() const {
  static const std::vector<DupSegInfo_t> none;
  return ResultCursor < result_.size() ? result_[ResultCursor].stretches : none;
}

const DupSegInfo_t& CheckDupArcs::GetCurrDupSegment() const {
  static const DupSegInfo_t off = {-1, -1, -1, -1, -1, -1, -1};
  const std::vector<DupSegInfo_t>& stretches = GetDupSegments();
  return StretchCursor < stretches.size() ? stretches[StretchCursor] : off;
}

void CheckDupArcs::SetLayer(const LayerDef& layer) {
  layer_.Set(&layer);
  layer_.GetAttDefs() = layer.GetAttDefs();
}

void CheckDupArcs::SetSelection(int selectedOnly) { selectedOnly_ = selectedOnly; }

void CheckDupArcs::SetProgress(IMPProgressFunc progress, void* data) {
  progress_ = progress ? progress : IMPDummyProgress;
  data_ = data;
}

void CheckDupArcs::Key(const GDBVertex& a, const GDBVertex& b, float key[4]) const {
  const double values[4] = {a.x * xFactor_, a.y * yFactor_, b.x * xFactor_, b.y * yFactor_};
  for (int i = 0; i < 4; ++i) key[i] = static_cast<float>(values[i] * 0.0001 * 10000);
}

// Much tighter than the keys, this check on the scaled differences decides whether vertices
// coincide.
bool CheckDupArcs::Agree(const GDBVertex& a, const GDBVertex& b) const {
  return std::fabs((a.x - b.x) * xFactor_) <= 1e-8 && std::fabs((a.y - b.y) * yFactor_) <= 1e-8;
}

int CheckDupArcs::FindDupArcs() {
  GDBLayer_t* layer = layer_.GetGDBLayer();
  if (!layer) return 1;
  IMPProgressFunc progress = progress_ ? progress_ : IMPDummyProgress;

  // Geographic layers compare in metres near the layer's middle latitude.
  ProjInfo_t projection{};
  projection_ = GDBGetProjectionInfo(layer, &projection) ? DecodeGeosys(projection.geosys, nullptr) : 0;
  xFactor_ = yFactor_ = 1.0;
  GDBVertex low{}, high{};
  // Other projections, or a layer without extents, keep factors of 1 and compare in the layer's
  // own units.
  if (projection_ == kLongLat && GDBGetExtents(layer, &low, &high)) {
    xFactor_ = 1.0 / std::fabs(std::cos(((low.y + high.y) * 0.017453292519943295) * 0.5) * 9.00900900900901e-6);
    yFactor_ = 111000.0;
  }

  ranges_.clear();
  for (int id : ShapeIds(layer, selectedOnly_ != 0)) {
    int n = 0;
    const GDBVertex* v = GDBGetVerticesRef(layer, id, &n);
    if (!v || n < 1) continue;
    GDBVertex lo{}, hi{};
    GDBFindExtents(v, n, &lo, &hi);
    ranges_.emplace(lo.y, VertexExtents_t{id, hi.y, lo.x, hi.x});
  }
  const int total = static_cast<int>(ranges_.size());
  int k = 0;
  for (auto e = ranges_.begin(); e != ranges_.end(); ++e) {
    ++k;
    if (!progress(static_cast<double>(k) / total, MkName("Find duplicated shapes: %i/%i", k, total), data_)) {
      ranges_.clear();
      return 0;
    }
    const VertexExtents_t& x = e->second;
    std::vector<DupSegInfo_t> found;
    ShapeOwner shape{layer, GDBGetShape(layer, x.shapeId)};
    if (!shape.shape) continue;
    const int rings = GDBGetRingCount(layer, shape.shape, nullptr);
    for (int i = 0; i < rings; ++i) {
      ShapeOwner ring{layer, GDBGetRing(layer, shape.shape, i, nullptr)};
      if (!ring.shape || ring.shape->nVertices < 2) continue;
      const GDBVertex* xv = ring.shape->pasVertices;
      const int nx = ring.shape->nVertices;
      // One cache per ring maps a segment's key to its index s, stored as a float, which is exact
      // up to 16777216.
      pixelCache cache;
      cache.Initialize(PIXELKEY_FLOAT, 4, 4 * static_cast<int64_t>(nx));
      float key[4];
      for (int s = 0; s + 1 < nx; ++s) {
        Key(xv[s], xv[s + 1], key);
        const float value = static_cast<float>(s);
        cache.Hash(key);
        cache.Set(key, &value);
      }
      // Only shapes later in the order of lowest y are compared, so a pair is met once and filed
      // under the earlier one. The order also ends the search: for y from 0 to 10, a shape
      // starting at 11 stops it.
      for (auto f = std::next(e); f != ranges_.end() && f->first <= x.maxY; ++f) {
        const VertexExtents_t& y = f->second;
        if (x.maxX < y.minX || x.minX > y.maxX) continue;
        const GDBShape* other = GDBGetShapeRef(layer, y.shapeId);
        if (!other) continue;
        const int otherRings = GDBGetRingCount(layer, other, nullptr);
        for (int r = 0; r < otherRings; ++r) {
          int first = 0, last = -1;
          if (!GDBGetRingInfo(layer, other, r, &first, &last, nullptr)) continue;
          const GDBVertex* yv = other->pasVertices + first;
          const int ny = last - first + 1;
          for (int j = 0; j + 1 < ny;) {
            int u = 0, step = 0;
            Key(yv[j], yv[j + 1], key);
            double at = cache.Find(key);
            if (at != pixelCache::kNotFound) {
              u = static_cast<int>(at);
              step = 1;
            } else {
              // The same segment walked the other way. If it is segment 4 of the first ring, yv[j]
              // lies on vertex 5, so the run starts at u = 5 and steps down.
              Key(yv[j + 1], yv[j], key);
              at = cache.Find(key);
              if (at != pixelCache::kNotFound) {
                u = static_cast<int>(at) + 1;
                step = -1;
              }
            }
            if (step == 0) {
              ++j;
              continue;
            }
            int grown = 0;
            // Follows both rings while their vertices agree. With u 5, step -1 and j 2 it compares
            // 4 with 3, then 3 with 4, and stops at the end of either ring.
            for (int e2 = 1;; ++e2) {
              const int xi = u + e2 * step, yi = j + e2;
              if (xi < 0 || xi >= nx || yi >= ny || !Agree(xv[xi], yv[yi])) break;
              grown = e2;
            }
            // Keys equal but the far vertices apart: the segment is no
            // stretch, and the scan moves past it.
            if (grown == 0) {
              ++j;
              continue;
            }
            // Own numbers may run down while the other's rise: growing by 3 from u 5 and j 2 gives
            // 5 to 2 here and 2 to 5 there.
            found.push_back(DupSegInfo_t{i, u, u + grown * step, y.shapeId, r, j, j + grown});
            j += grown;
          }
        }
      }
    }
    if (!found.empty()) result_.push_back(DupArcEntry{x.shapeId, std::move(found)});
  }
  ranges_.clear();
  return 1;
}

// The map leads from the other ring's vertices to this ring's. {3:10, 4:9, 5:8} gives 10 to 8 here
// and 3 to 5 there. An empty map leaves info as it was.
int BuildDupData(const std::map<int, int>& m, DupSegInfo_t& info) {
  if (m.empty()) return 1;
  info.start = m.begin()->second;
  info.otherStart = m.begin()->first;
  info.end = m.rbegin()->second;
  info.otherEnd = m.rbegin()->first;
  return 1;
}

namespace {

struct Stretch {
  int ring, start, end;
};
// What in-place work will do to an existing shape: cut it to the vertices start to end of the
// ring, or delete it whole when remove is set.
struct Edit {
  int ring, start, end, remove;
};

// Holds the state that one truncation shares between shapes: stretches waiting for other shapes,
// planned edits and the ids already done. Stretches are vertex numbers in the unedited rings, so
// ApplyEdits must come last.
class Truncation {
 public:
  Truncation(GDBLayer_t* layer, GDBLayer_t* output) : layer_(layer), output_(output), inPlace_(layer == output) {}

  // Cuts one shape's rings at its own stretches (first pass) and at those
  // stored for it by shapes processed before it.
  void Process(int id, const std::vector<DupSegInfo_t>* own) {
    ShapeOwner shape{layer_, GDBGetShape(layer_, id)};
    if (!shape.shape) return;
    const int rings = GDBGetRingCount(layer_, shape.shape, nullptr);
    auto storedRange = stored_.equal_range(id);
    for (int r = 0; r < rings; ++r) {
      int first = 0, last = -1;
      if (!GDBGetRingInfo(layer_, shape.shape, r, &first, &last, nullptr)) continue;
      const int n = last - first + 1;
      const GDBVertex* v = shape.shape->pasVertices + first;
      std::vector<char> covered(static_cast<size_t>(n), 0);
      std::vector<std::pair<int, int>> pieces, ranges;
      // Accepts ends in either order and limits them to the ring: 5 to 2 marks vertices 2 to 5.
      auto mark = [&](int a, int b) {
        const int lo = std::max(0, std::min(a, b)), hi = std::min(n - 1, std::max(a, b));
        for (int k = lo; k <= hi; ++k) covered[static_cast<size_t>(k)] = 1;
        ranges.emplace_back(lo, hi);
      };
      if (own)
        for (const DupSegInfo_t& s : *own) {
          if (s.ring != r) continue;
          // The own stretch stays as a piece, in its own direction, so the shared run survives
          // here; for the other shape the same run is only marked, which drops it.
          pieces.emplace_back(s.start, s.end);
          mark(s.start, s.end);
          stored_.emplace(s.otherShape, Stretch{s.otherRing, s.otherStart, s.otherEnd});
        }
      for (auto at = storedRange.first; at != storedRange.second; ++at)
        if (at->second.ring == r) mark(at->second.start, at->second.end);
      for (int a = 0; a < n;) {
        if (covered[static_cast<size_t>(a)]) {
          ++a;
          continue;
        }
        int b = a;
        while (b + 1 < n && !covered[static_cast<size_t>(b + 1)]) ++b;
        // The uncovered run is widened by a vertex on each side so that it stays joined to the
        // stretches. With 10 vertices and 3 to 6 covered, the pieces are 0 to 3 and 6 to 9.
        const int from = a > 0 ? a - 1 : a, to = b + 1 < n ? b + 1 : n - 1;
        pieces.emplace_back(from, to);
        ranges.emplace_back(from, to);
        a = b + 1;
      }
      std::stable_sort(ranges.begin(), ranges.end(), [](const auto& p, const auto& q) { return p.first < q.first; });
      ranges.erase(
          std::unique(ranges.begin(), ranges.end(), [](const auto& p, const auto& q) { return p.first == q.first; }),
          ranges.end());
      // Stretches 0 to 3 and 4 to 7 cover each vertex, yet the segment from 3 to 4 belongs to
      // neither; this adds it as a piece.
      for (size_t k = 1; k < ranges.size(); ++k)
        if (ranges[k - 1].second < ranges[k].first) pieces.emplace_back(ranges[k - 1].second, ranges[k].first);
      std::stable_sort(pieces.begin(), pieces.end(), [](const auto& p, const auto& q) { return p.first < q.first; });
      bool any = false;
      for (const auto& piece : pieces) {
        if (piece.first == piece.second) continue;
        // In place, the first piece of ring 0 goes to the existing shape, which so keeps its id;
        // later pieces become new shapes.
        if (inPlace_ && r == 0 && !any) {
          Plan(id, Edit{r, piece.first, piece.second, 0});
          any = true;
          continue;
        }
        if (inPlace_ && Planned(id, r, piece.first, piece.second)) continue;
        WritePiece(v, piece.first, piece.second);
        any = true;
      }
      if (!any && inPlace_) Plan(id, Edit{r, 0, 0, 1});
    }
    // What waited for this shape is used up, so StoredIds names only shapes still to be cut.
    stored_.erase(id);
    processed_.insert(id);
  }

  bool HasStored(int id) const { return stored_.count(id) != 0; }
  std::set<int> StoredIds() const {
    std::set<int> ids;
    for (const auto& s : stored_) ids.insert(s.first);
    return ids;
  }
  bool Processed(int id) const { return processed_.count(id) != 0; }

  void ApplyEdits() {
    for (const auto& planned : edits_) {
      const int id = planned.first;
      const Edit& e = planned.second;
      if (e.remove) {
        GDBDeleteShape(layer_, id);
        continue;
      }
      ShapeOwner shape{layer_, GDBGetShape(layer_, id)};
      if (!shape.shape) continue;
      const int lo = std::min(e.start, e.end), hi = std::max(e.start, e.end);
      int first = 0, last = -1;
      if (!GDBGetRingInfo(layer_, shape.shape, e.ring, &first, &last, nullptr)) continue;
      if (first + lo == 0 && first + hi == shape.shape->nVertices - 1) continue;
      std::vector<GDBVertex> kept(shape.shape->pasVertices + first + lo, shape.shape->pasVertices + first + hi + 1);
      // The ring start list, where there is one, describes the old vertices; the cut shape is a
      // single ring that begins at 0.
      if (int32_t* list = _GDBGetRingStartList(layer_, shape.shape)) list[0] = 0;
      // Borrows the vertices and the record, so kept and shape must outlive the GDBSetShape call.
      GDBShape cut{kept.data(), static_cast<int32_t>(kept.size()), shape.shape->pasRecord};
      GDBSetShape(layer_, id, &cut);
    }
  }

 private:
  void Plan(int id, const Edit& e) {
    if (!Planned(id, e.ring, e.start, e.end) || e.remove) edits_.emplace(id, e);
  }
  bool Planned(int id, int ring, int start, int end) const {
    auto range = edits_.equal_range(id);
    for (auto at = range.first; at != range.second; ++at)
      if (!at->second.remove && at->second.ring == ring && at->second.start == start && at->second.end == end)
        return true;
    return false;
  }
  // A falling range is copied backwards: 5 to 2 writes v[5], v[4], v[3], v[2].
  void WritePiece(const GDBVertex* v, int start, int end) {
    std::vector<GDBVertex> line;
    if (start < end)
      line.assign(v + start, v + end + 1);
    else
      for (int k = start; k >= end; --k) line.push_back(v[k]);
    WriteLine(line.data(), static_cast<int>(line.size()));
  }

 public:
  void WriteLine(const GDBVertex* v, int n) {
    const int id = GDBCreateShape(output_, -1);
    if (id == -1) return;
    GDBShape* shape = GDBShapeAlloc(output_);
    shape->pasVertices = GDBVertexCopy(v, n);
    shape->nVertices = n;
    GDBSetShape(output_, id, shape);
    GDBShapeFree(output_, shape);
  }

 private:
  GDBLayer_t* layer_;
  GDBLayer_t* output_;
  bool inPlace_;
  std::multimap<int, Stretch> stored_;
  std::multimap<int, Edit> edits_;
  std::set<int> processed_;
};

}  // namespace

// Answers 0 for a missing argument or a run stopped by the progress callback, otherwise 1. The
// finder must have searched this same layer, because its results are shape ids and vertex numbers
// of it.
int GDBTruncateDupArcs(CheckDupArcs* finder, GDBLayer_t* layer, GDBLayer_t* output, int selectedOnly, int /*flag*/,
                       IMPProgressFunc progress, void* data) {
  if (!finder || !layer || !output) return 0;
  if (!progress) progress = IMPDummyProgress;
  const int total = selectedOnly ? GDBGetLayerSelectionCount(layer) : GDBGetNumShapes(layer);
  if (selectedOnly && total <= 0) return 1;
  if (GDBGetLengthFieldIndex(output) < 0) {
    GDBField zero{};
    zero.d = 0.0;
    if (GDBAddField(output, "Length", GDB_FIELD_DOUBLE, &zero) >= 0) GDBSetLengthField(output, "Length");
  }
  Truncation work(layer, output);
  int handled = 0;
  auto step = [&] {
    return progress(static_cast<double>(++handled) / std::max(total, 1), "Remove Duplicated Arcs", data);
  };
  const auto& result = finder->GetResult();
  for (finder->ResultCursor = 0; finder->ResultCursor < result.size(); ++finder->ResultCursor) {
    if (!step()) return 0;
    const DupArcEntry& entry = result[finder->ResultCursor];
    finder->StretchCursor = 0;
    work.Process(entry.shapeId, &entry.stretches);
  }
  // Shapes that own no entry but share a stretch with an earlier shape are cut here.
  for (int id : work.StoredIds()) {
    if (work.Processed(id)) continue;
    if (!step()) return 0;
    work.Process(id, nullptr);
  }
  // Shapes without stretches are already where they belong, so only the planned edits are left.
  if (layer == output) {
    work.ApplyEdits();
    return 1;
  }
  // A separate output also needs the shapes that had no stretches; each of their rings becomes a
  // line shape of its own.
  for (int id : ShapeIds(layer, selectedOnly != 0)) {
    if (work.Processed(id)) continue;
    if (!step()) return 0;
    ShapeOwner shape{layer, GDBGetShape(layer, id)};
    if (!shape.shape) continue;
    const int rings = GDBGetRingCount(layer, shape.shape, nullptr);
    for (int r = 0; r < rings; ++r) {
      int first = 0, last = -1;
      if (GDBGetRingInfo(layer, shape.shape, r, &first, &last, nullptr) && last >= first)
        work.WriteLine(shape.shape->pasVertices + first, last - first + 1);
    }
  }
  return 1;
}
