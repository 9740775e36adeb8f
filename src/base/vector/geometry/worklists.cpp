// The containers' members: the segment walker, crossings sorted along a shape and looked up by segment pair, the two
// side lists closed into rings, the ring bag, and the pseudo-line and ring-source bookkeeping.
#include "base/vector/geometry/worklists.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "base/gdb/vector/gdblayer.h"

#include "base/vector/geometry/linefilters.h"
#include "base/vector/geometry/segments.h"

SegmentWalker::SegmentWalker(const GDBVertex* vertices, int count, double tolerance) : tolerance_(tolerance) {
  // The empty copy makes NextSegment return 0 at once.
  if (!vertices || count <= 0) return;
  // A simplification that makes the line cross itself would change what
  // the outline encloses: retry finer, down to 1/256 of the tolerance.
  for (int divisor = 1; divisor <= 256; divisor *= 2) {
    // Each try starts again from the given vertices, because the simplification overwrites the
    // copy. A tolerance of 8 is tried as 8, 4, 2 and so on to 0.03125, and the last result stands
    // even if it still crosses itself.
    vertices_.assign(vertices, vertices + count);
    if (!(tolerance > 0)) break;
    int kept = VCTDouglasVertexArray(vertices_.data(), count, tolerance / divisor);
    vertices_.resize(static_cast<size_t>(kept));
    if (!IsPolylineSelfCrossing(vertices_.data(), kept)) break;
  }
}

int SegmentWalker::NextSegment(double* x1, double* y1, double* x2, double* y2) {
  if (vertices_.empty() || cursor_ + 1 >= vertices_.size()) return 0;
  const GDBVertex& start = vertices_[cursor_];
  // Both x and y must be within the full tolerance, not the divided one, for a vertex to be
  // skipped. With tolerance 1 and x at 0, 0.4, 0.8 and 5 on a level line, the one segment is 0 to
  // 5. The last vertex is never skipped, so the walk reaches the line's end.
  size_t next = cursor_ + 1;
  while (next + 1 < vertices_.size() && std::fabs(vertices_[next].x - start.x) < tolerance_ &&
         std::fabs(vertices_[next].y - start.y) < tolerance_)
    ++next;
  *x1 = start.x, *y1 = start.y;
  *x2 = vertices_[next].x, *y2 = vertices_[next].y;
  // The end becomes the next start, so segments join without gaps.
  cursor_ = next;
  return 1;
}

void IntersectionList::Append(const CrossingRecord& r) {
  // Fixed steps of growth, as the outline builders size their work.
  if (records_.size() == records_.capacity()) records_.reserve(records_.capacity() + kStep);
  records_.push_back(r);
}

void IntersectionList::AddIntersection(int segment, int otherSegment, double x, double y) {
  Append(CrossingRecord{segment, otherSegment, x, y, 0, 0});
}

void IntersectionList::AddTaggedIntersection(int segment, int otherSegment, double x, double y, int tag) {
  Append(CrossingRecord{segment, otherSegment, x, y, tag, 0});
}

void IntersectionList::Swap(int a, int b) {
  std::swap(records_[static_cast<size_t>(a)], records_[static_cast<size_t>(b)]);
}

void IntersectionList::SortAlongShape(const GDBShape* shape, double t) {
  size_t n = records_.size();
  if (n < 2) return;
  // Selection sorts keep records of equal key in the order they came.
  auto select = [&](size_t from, size_t to, auto key) {
    for (size_t i = from; i < to; ++i) {
      size_t best = i;
      for (size_t j = i + 1; j < to; ++j)
        if (key(records_[j]) < key(records_[best])) best = j;
      if (best != i) {
        CrossingRecord moved = records_[best];
        records_.erase(records_.begin() + static_cast<long>(best));
        records_.insert(records_.begin() + static_cast<long>(i), moved);
      }
    }
  };
  select(0, n, [](const CrossingRecord& r) { return static_cast<double>(r.segment); });
  for (size_t a = 0; a < n;) {
    size_t b = a;
    while (b < n && records_[b].segment == records_[a].segment) ++b;
    int k = records_[a].segment;
    double sx = 0, sy = 0;
    // Without a usable start vertex the distances are measured from the origin.
    if (shape && k >= 0 && k < shape->nVertices) sx = shape->pasVertices[k].x, sy = shape->pasVertices[k].y;
    select(a, b, [sx, sy](const CrossingRecord& r) { return (r.x - sx) * (r.x - sx) + (r.y - sy) * (r.y - sy); });
    a = b;
  }
  auto same = [t](const CrossingRecord& p, const CrossingRecord& q) {
    return std::fabs(p.x - q.x) < t && std::fabs(p.y - q.y) < t;
  };
  // A crossing at vertex 3 can be recorded at the end of segment 2 and at the start of segment 3;
  // the later record goes. After an erase i stays, since the next record has moved into its place.
  for (size_t i = 1; i < records_.size();) {
    if (records_[i].segment - records_[i - 1].segment < 2 && same(records_[i], records_[i - 1]))
      records_.erase(records_.begin() + static_cast<long>(i));
    else
      ++i;
  }
  // The same doubling occurs where the ring closes: a square stored with five vertices has
  // segments 0 to 3, and a crossing at its first corner can stand at both ends of the list.
  if (records_.size() > 1 && shape && same(records_.back(), records_.front()) && records_.front().segment == 0 &&
      records_.back().segment == shape->nVertices - 2)
    records_.pop_back();
}

// The caller sets used; nothing here does. The pointer goes into the vector, so adding or sorting
// records can make it stale.
CrossingRecord* IntersectionList::GetFirstUnused() {
  for (auto& r : records_)
    if (!r.used) return &r;
  return nullptr;
}

int IntersectionList::Find(int segment, int otherSegment) const {
  for (size_t i = 0; i < records_.size(); ++i)
    if (records_[i].segment == segment && records_[i].otherSegment == otherSegment) return static_cast<int>(i);
  return -1;
}

// Only the first record of the pair is looked at: once it is used the answer is null, even if
// another with the same pair follows.
CrossingRecord* IntersectionList::FindUnused(int segment, int otherSegment) {
  int i = Find(segment, otherSegment);
  return i < 0 || records_[static_cast<size_t>(i)].used ? nullptr : &records_[static_cast<size_t>(i)];
}

// Following means next in the list, which is next along the shape only after SortAlongShape; the
// last record has no follower, as the search does not wrap round.
CrossingRecord* IntersectionList::FindFollowing(int segment, int otherSegment) {
  int i = Find(segment, otherSegment);
  return i < 0 || i + 1 >= GetCount() ? nullptr : &records_[static_cast<size_t>(i) + 1];
}

void SideVertexList::Append(std::vector<GDBVertex>& side, const GDBVertex* v, int n, bool reversed) {
  if (!v || n <= 0) return;
  if (reversed)
    for (int i = n - 1; i >= 0; --i) side.push_back(v[i]);
  else
    side.insert(side.end(), v, v + n);
}

// With no vertex the outputs are left untouched, so callers should set them beforehand; Previous
// does the same below two vertices.
void SideVertexList::GetLastLeft(double* x, double* y) const {
  if (left_.empty()) return;
  *x = left_.back().x, *y = left_.back().y;
}

void SideVertexList::Previous(const std::vector<GDBVertex>& side, double* x, double* y) {
  if (side.size() < 2) return;
  *x = side[side.size() - 2].x, *y = side[side.size() - 2].y;
}

namespace {

// An empty ring gets one zero vertex first, so that there is a front to repeat. The array comes
// from calloc to suit the caller's free.
GDBVertex* Closed(std::vector<GDBVertex> ring) {
  if (ring.empty()) ring.push_back(GDBVertex{0, 0, 0});
  ring.push_back(ring.front());
  auto* out = static_cast<GDBVertex*>(std::calloc(ring.size(), sizeof(GDBVertex)));
  std::copy(ring.begin(), ring.end(), out);
  return out;
}

}  // namespace

// Up the left side and back down the right one, so the two sides form a single loop.
GDBVertex* SideVertexList::MakeRing() const {
  std::vector<GDBVertex> ring(left_);
  ring.insert(ring.end(), right_.rbegin(), right_.rend());
  return Closed(ring);
}

GDBVertex* SideVertexList::MakeLeftRing() const { return Closed(left_); }

GDBVertex* SideVertexList::MakeRightRing() const {
  return Closed(std::vector<GDBVertex>(right_.rbegin(), right_.rend()));
}

int RingBag::Add(int count, GDBVertex* vertices) {
  if (count == 0 || !vertices) return -1;
  counts_.push_back(count);
  arrays_.push_back(vertices);
  return static_cast<int>(counts_.size()) - 1;
}

// A taken slot is emptied, not erased, so the numbers of the others stay valid; taking it again
// gives null and 0.
int RingBag::TakeAt(int slot, GDBVertex** vertices) {
  if (slot < 0 || slot >= static_cast<int>(counts_.size())) {
    *vertices = nullptr;
    return 0;
  }
  size_t s = static_cast<size_t>(slot);
  *vertices = arrays_[s];
  int count = counts_[s];
  arrays_[s] = nullptr;
  counts_[s] = 0;
  return count;
}

// An empty bag also returns 0, the number of a real slot, so the count or the pointer must be
// checked.
int RingBag::TakeFirstWithSlot(GDBVertex** vertices, int* count) {
  for (size_t s = 0; s < counts_.size(); ++s)
    if (counts_[s] && arrays_[s]) {
      *count = TakeAt(static_cast<int>(s), vertices);
      return static_cast<int>(s);
    }
  *vertices = nullptr;
  *count = 0;
  return 0;
}

int RingBag::TakeFirst(GDBVertex** vertices) {
  int count = 0;
  TakeFirstWithSlot(vertices, &count);
  return count;
}

// Contains sees codes only after this call. With three vertices on each side lastIndex is 6; right
// index 0, stored as -2, becomes position 4. That is right vertex 1, from which the reversed side
// runs on to vertex 0.
void PseudoLineList::BuildIndex(int lastIndex) {
  index_.clear();
  index_.reserve(codes_.size());
  for (int c : codes_) index_.insert(c <= 0 ? c + lastIndex : c);
}

// The flags get their size from ClearRemovals, so it has to follow the last Add; marks for rings
// beyond that size are ignored, and IsRemoved reports 0 for them.
void RingSourceList::MarkRemoved(int ring) {
  if (ring >= 0 && static_cast<size_t>(ring) < removed_.size()) removed_[static_cast<size_t>(ring)] = 1;
}

int RingSourceList::IsRemoved(int ring) const {
  return ring >= 0 && static_cast<size_t>(ring) < removed_.size() && removed_[static_cast<size_t>(ring)] ? 1 : 0;
}
