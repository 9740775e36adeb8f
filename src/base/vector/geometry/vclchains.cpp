// Monotonic cutting, breaking at points and end-to-end joining of point
// chains.
#include "base/vector/geometry/vclchains.h"

#include <algorithm>
#include <cfloat>
#include <iterator>
#include <map>

namespace {

using ChainIndex = std::multimap<CVCLPoint, size_t, VCLPointLess>;

// Linear scan with the point's own equality, where the index groups ends by VCLPointLess.
bool InJunctions(const VCLPointList& junctions, const CVCLPoint& p) {
  return std::any_of(junctions.begin(), junctions.end(), [&](const CVCLPoint& j) { return (j == p) != 0; });
}

// Follows chains from the entry's end to end, adding their points to the
// new chain at its back (append) or front, until an end that is no plain
// meeting of two.
void VCLConcatWalk(ChainIndex::iterator entry, ChainIndex& index, const VCLChainList& chains, VCLDEChain& out,
                   VCLPointList& junctions, bool append) {
  size_t c = entry->second;
  CVCLPoint p = entry->first;
  index.erase(entry);
  for (;;) {
    const VCLPointList& chain = chains[c];
    const bool entersAtFront = (p == chain.front()) != 0;
    const CVCLPoint f = entersAtFront ? chain.back() : chain.front();
    // Pieces of one line all run one way and go in as stored; a chain met
    // at the wrong end (two lines drawn towards each other) is turned, or
    // the joined line would double back on itself.
    if (append && entersAtFront)
      out.insert(out.end(), chain.begin(), chain.end());
    else if (append)
      out.insert(out.end(), chain.rbegin(), chain.rend());
    else if (!(p == chain.back()))
      out.insert(out.begin(), chain.rbegin(), chain.rend());
    else
      out.insert(out.begin(), chain.begin(), chain.end());
    // The count includes this chain's own far end, so 2 means one other chain to go on with and 3
    // or more means a junction.
    const auto range = index.equal_range(f);
    const auto count = std::distance(range.first, range.second);
    auto other = index.end();
    auto own = index.end();
    for (auto it = range.first; it != range.second; ++it) {
      if (it->second != c)
        other = it;
      else if (own == index.end())
        own = it;
    }
    bool stop = false;
    // Asked before the count, because chains already taken have left the index: a meeting of three
    // may show just two ends when a later walk arrives.
    if (InJunctions(junctions, f)) {
      stop = true;
    } else if (count > 2) {
      junctions.push_back(f);
      stop = true;
    } else if (other == index.end() || !(other->first == f)) {
      stop = true;
    }
    // This end goes even when the walk stops, or VCLConcatChains would start from the same chain
    // again; ends of other chains stay for a later walk.
    if (own != index.end()) index.erase(own);
    if (stop) return;
    c = other->second;
    p = other->first;
    index.erase(other);
  }
}

// The four ways a chain joins onto an existing one, in order of preference.
template <typename Existing, typename Chain>
bool JoinOnto(Existing& e, const Chain& chain) {
  // The shared point is skipped on the chain's side so that it is stored once: 1 2 joined by 2 3
  // or by 3 2 gives 1 2 3, and 2 3 joined by 1 2 or by 2 1 gives the same.
  if (e.empty() || chain.empty()) return false;
  if (e.back() == chain.front()) {
    e.insert(e.end(), std::next(chain.begin()), chain.end());
  } else if (e.back() == chain.back()) {
    e.insert(e.end(), std::next(chain.rbegin()), chain.rend());
  } else if (e.front() == chain.back()) {
    e.insert(e.begin(), chain.begin(), std::prev(chain.end()));
  } else if (e.front() == chain.front()) {
    e.insert(e.begin(), chain.rbegin(), std::prev(chain.rend()));
  } else {
    return false;
  }
  return true;
}

// The search ends at the first chain that accepts, so a chain bridging two others is joined to one
// of them and the other stays separate until Compact runs.
template <typename It, typename Chain>
int InsertIntoRange(const Chain& chain, It first, It last) {
  for (It e = first; e != last; ++e)
    if (JoinOnto(*e, chain)) return 1;
  return 0;
}

// A join keeps the outer ends of two old chains and makes no new end, so a chain that fitted
// nowhere cannot fit later and one pass is enough. With three chains k runs 2, 1; with one or none
// the loop is not entered.
template <typename List>
int Compact(List& list) {
  for (size_t k = list.size(); k-- > 1;) {
    if (InsertIntoRange(list[k], list.begin(), list.begin() + static_cast<std::ptrdiff_t>(k)))
      list.erase(list.begin() + static_cast<std::ptrdiff_t>(k));
  }
  return 1;
}

}  // namespace

void VCLBreakMonotonic(VCLChainList& out, const VCLPointList& points) {
  // Emptied first, so the points must not be one of the result's own chains.
  out.clear();
  if (points.size() < 2) return;
  VCLPointList piece{points[0], points[1]};
  _Orientation_tp direction = VCLGetOrientation(points[0], points[1]);
  double reference = points[0].m_y;
  for (size_t k = 2; k < points.size(); ++k) {
    const _Orientation_tp c = VCLGetOrientation(points[k - 1], points[k]);
    // Rising and falling runs need no height check. Other runs are measured against their start,
    // as steps that are each within tolerance could add up to a slope.
    const bool vertical = direction == ORIENT_UP || direction == ORIENT_DOWN;
    if (c == direction && (vertical || VCLCompare13(reference, points[k].m_y) == 0)) {
      piece.push_back(points[k]);
      continue;
    }
    out.push_back(std::move(piece));
    // The cut point goes into both pieces: a change of direction at k = 3 ends one piece with
    // point 2 and starts the next with points 2 and 3.
    piece = VCLPointList{points[k - 1], points[k]};
    direction = c;
    reference = points[k - 1].m_y;
  }
  out.push_back(std::move(piece));
}

void VCLBreakMonotonic(VCLChainList& out, const GDBVertex* vertices, int count) {
  VCLPointList points;
  points.reserve(count > 0 ? static_cast<size_t>(count) : 0);
  for (int i = 0; i < count; ++i) points.emplace_back(vertices[i]);
  VCLBreakMonotonic(out, points);
}

// Sorting the breaks in among the vertices needs points that already run in VCLPointLess order, or
// the line would be reordered. A B C with a break X between A and B gives A X and X B C.
void VCLBreakAtPoints(VCLChainList& out, const VCLPointList& points, VCLPointList breaks) {
  out.clear();
  VCLPointList merged(points);
  merged.insert(merged.end(), breaks.begin(), breaks.end());
  std::stable_sort(merged.begin(), merged.end(), VCLPointLess());
  VCLUniqueVertex(merged);
  std::stable_sort(breaks.begin(), breaks.end(), VCLPointLess());
  VCLUniqueVertex(breaks);
  // Keeps breaks[d] a valid read after the last real break is used up.
  breaks.emplace_back(DBL_MAX, DBL_MAX, 0);
  VCLPointList chain;
  size_t d = 0;
  for (const CVCLPoint& m : merged) {
    if (VCLPointEquivalent(m, breaks[d])) {
      chain.push_back(breaks[d]);
      // A break on the first vertex leaves a single point here and writes nothing; one on the last
      // vertex leaves a single point for the check after the loop.
      if (chain.size() >= 2) out.push_back(chain);
      chain = VCLPointList{breaks[d]};
      ++d;
    } else {
      chain.push_back(m);
    }
  }
  if (chain.size() >= 2) out.push_back(std::move(chain));
}

// Each round builds one line from the smallest point left in the index. A walk removes at least
// the end it enters by, so the loop terminates.
VCLChainList VCLConcatChains(const VCLChainList& chains, VCLPointList& junctions) {
  ChainIndex index;
  for (size_t c = 0; c < chains.size(); ++c) {
    if (chains[c].empty()) continue;
    index.emplace(chains[c].front(), c);
    index.emplace(chains[c].back(), c);
  }
  VCLChainList result;
  while (!index.empty()) {
    const auto first = index.begin();
    // Copied, because the walk erases the entry it came from.
    const CVCLPoint s = first->first;
    bool two = index.size() >= 2 && std::next(first)->first == s;
    if (two && index.size() > 2 && std::next(first, 2)->first == s) {
      junctions.push_back(s);
      two = false;
    }
    VCLDEChain joined;
    // The first chain keeps its stored direction: starting at s it goes to the back, ending at s
    // to the front. A second walk fills the opposite side.
    const bool append = (chains[first->second].front() == s) != 0;
    VCLConcatWalk(first, index, chains, joined, junctions, append);
    // On a closed loop the first walk has come back and used up the second end, so the index must
    // be looked at again.
    if (two && !index.empty() && index.begin()->first == s)
      VCLConcatWalk(index.begin(), index, chains, joined, junctions, !append);
    VCLPointList chain(joined.begin(), joined.end());
    VCLUniqueVertex(chain);
    result.push_back(std::move(chain));
  }
  return result;
}

int InsertChainIntoChainList(const VCLDEChain& chain, VCLDEChainList::iterator first, VCLDEChainList::iterator last) {
  return InsertIntoRange(chain, first, last);
}

int InsertChainIntoChainList(const VCLDEChain& chain, VCLDEChainList& list) {
  const int joined = InsertIntoRange(chain, list.begin(), list.end());
  if (!joined) list.push_back(chain);
  return joined;
}

int CompactVectorChains(VCLDEChainList* list) { return list ? Compact(*list) : 1; }

// Answers 1 whether or not a chain in the range took it; nothing is appended.
int VCLInsertChainIntoChainList(const VCLPointList& chain, VCLChainList::iterator first, VCLChainList::iterator last) {
  InsertIntoRange(chain, first, last);
  return 1;
}

int VCLInsertChainIntoChainList(const VCLPointList& chain, VCLChainList& list) {
  if (!InsertIntoRange(chain, list.begin(), list.end())) list.push_back(chain);
  return 1;
}

int VCLCompactChains(VCLChainList& list) { return Compact(list); }
