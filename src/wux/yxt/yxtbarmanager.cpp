// The two managers' lists of bars per parent, and the arrangement of one
// row or column by offset, wrapping it into lines in a wrapping parent and
// shortening bars from the last backwards, with one layout at a time.
#include "wux/yxt/yxtbarmanager.h"

#include <vector>

#include "base/xom/events.h"
#include "wux/events.h"
#include "wux/parent.h"
#include "wux/yxt/yxtbutconbar.h"

namespace {

// One layout at a time for both managers: the moves of a layout send
// Geometry events of their own.
bool gArranging = false;

}  // namespace

// An orientation of 2 makes Arrange lay out columns; other values give rows.
YXTButconBarGeometryManager::YXTButconBarGeometryManager(int orientation) : orientation(orientation) {}

// Runs at exit, when the parents may be gone: their registrations are not
// touched.
YXTButconBarGeometryManager::~YXTButconBarGeometryManager() {
  // The manager owns the row indexes but not the bars listed in them.
  for (auto& entry : parents) delete entry.second;
}

// Bars with the same key share a row, and rows are laid out in key order. An earlier entry of the
// bar is not looked for, so a bar changing rows has to be removed first.
void YXTButconBarGeometryManager::insert(WUXParent* parent, YXTButconBar* bar, int key) {
  if (!parent || !bar) return;
  auto found = parents.find(parent);
  if (found == parents.end()) {
    found = parents.emplace(parent, new RowIndex).first;
    // A wrapping parent is watched already.
    if (!IsWrapping(parent))
      parent->AddCallback(WObjectDestroyEvent::Code, ParentDestroyedCB, EvImmediate, nullptr, this);
    parent->AddCallback(WUXGeometryEvent::Code, ChangeGeometryCB, EvUrgent, nullptr, this);
  }
  found->second->emplace(key, bar);
}

// A null bar removes all of the parent's bars. The emptied index stays in place together with its
// callbacks, so a later insert does not register them twice.
void YXTButconBarGeometryManager::remove(WUXParent* parent, YXTButconBar* bar) {
  auto found = parents.find(parent);
  if (found == parents.end()) return;
  RowIndex* index = found->second;
  for (auto it = index->begin(); it != index->end();) it = !bar || it->second == bar ? index->erase(it) : std::next(it);
}

// Hidden bars count too, unlike in ShownBars.
int YXTButconBarGeometryManager::CountBars(WUXParent* parent) const {
  auto found = parents.find(parent);
  return found == parents.end() ? 0 : static_cast<int>(found->second->size());
}

void YXTButconBarGeometryManager::ArrangeHorizontal(WUXParent* parent) { ArrangeAll(parent, true); }

void YXTButconBarGeometryManager::ArrangeVertical(WUXParent* parent) { ArrangeAll(parent, false); }

// Stacks the rows by passing each one the position where the last ended: rows 30 and 24 thick
// start at 0 and 30. In a wrapping parent a key may take several such lines, and a key with no
// visible bars takes none.
void YXTButconBarGeometryManager::ArrangeAll(WUXParent* parent, bool horizontal) {
  auto found = parents.find(parent);
  if (found == parents.end()) return;
  // Keys first: a row's layout may not change the index, but copying them
  // keeps the walk safe if it does.
  std::vector<int> keys;
  for (const auto& entry : *found->second)
    if (keys.empty() || keys.back() != entry.first) keys.push_back(entry.first);
  int position = 0;
  for (int key : keys) {
    if (!IsWrapping(parent)) {
      position = ArrangeByOffset(parent, key, position, horizontal);
      continue;
    }
    const std::vector<YXTButconBar*> bars = ShownBars(parent, key);
    std::vector<int> lengths;
    for (YXTButconBar* bar : bars) {
      int w = 0, h = 0;
      // Measured with the extras, as ArrangeBars does for its sum. Both must agree, or a line that
      // was found to fit here would be shortened there.
      bar->CalculateNeededSize(&w, &h, nullptr, nullptr, 1, 1);
      lengths.push_back(horizontal ? w : h);
    }
    const std::vector<size_t> starts =
        LineStarts(lengths, horizontal ? parent->GetClientXSize() : parent->GetClientYSize());
    for (size_t line = 0; line < starts.size(); ++line) {
      const size_t end = line + 1 < starts.size() ? starts[line + 1] : bars.size();
      position = ArrangeBars(parent, std::vector<YXTButconBar*>(bars.begin() + starts[line], bars.begin() + end),
                             position, horizontal);
    }
  }
}

// Returns the index of the first bar of each line. Lengths 40, 50 and 30 in a room of 100 give 0
// and 2, since 90 fits and 120 does not. An exact fit stays on the line, and a bar longer than the
// room still gets a line, which ArrangeBars then shortens.
std::vector<size_t> YXTButconBarGeometryManager::LineStarts(const std::vector<int>& lengths, int room) {
  std::vector<size_t> starts;
  int used = 0;
  for (size_t i = 0; i < lengths.size(); ++i) {
    if (starts.empty() || used + lengths[i] > room) {
      starts.push_back(i);
      used = 0;
    }
    used += lengths[i];
  }
  return starts;
}

void YXTButconBarGeometryManager::SetWrapping(WUXParent* parent, int on) {
  if (!parent || (on != 0) == (IsWrapping(parent) != 0)) return;
  // One destroy callback serves both reasons for watching, so it is added or removed only when the
  // combined state changes. Turning wrapping on for a parent that already has bars leaves it
  // alone.
  const bool watched = HasParent(parent) || IsWrapping(parent);
  if (on)
    wrapping.insert(parent);
  else
    wrapping.erase(parent);
  // Watched while entered or wrapping, so that a later parent at the same
  // address starts afresh.
  const bool watch = HasParent(parent) || IsWrapping(parent);
  if (watch && !watched)
    parent->AddCallback(WObjectDestroyEvent::Code, ParentDestroyedCB, EvImmediate, nullptr, this);
  else if (!watch && watched)
    parent->RemoveCallback(WObjectDestroyEvent::Code, ParentDestroyedCB, EvAny, nullptr, this);
}

int YXTButconBarGeometryManager::ArrangeHorizontalByOffset(WUXParent* parent, int key, int position) {
  return ArrangeByOffset(parent, key, position, true);
}

int YXTButconBarGeometryManager::ArrangeVerticalByOffset(WUXParent* parent, int key, int position) {
  return ArrangeByOffset(parent, key, position, false);
}

std::vector<YXTButconBar*> YXTButconBarGeometryManager::ShownBars(WUXParent* parent, int key) const {
  std::vector<YXTButconBar*> bars;
  auto found = parents.find(parent);
  if (found == parents.end()) return bars;
  auto range = found->second->equal_range(key);
  for (auto it = range.first; it != range.second; ++it)
    if (it->second->IsVisible()) bars.push_back(it->second);
  return bars;
}

// A parent without an index takes no space, so the position comes back unchanged.
int YXTButconBarGeometryManager::ArrangeByOffset(WUXParent* parent, int key, int position, bool horizontal) {
  if (parents.find(parent) == parents.end()) return position;
  return ArrangeBars(parent, ShownBars(parent, key), position, horizontal);
}

// Measures all bars first, shortens them if the row is too long, then resizes and places them.
// Returns the position for the next row; an empty row returns the one it was given.
int YXTButconBarGeometryManager::ArrangeBars(WUXParent* parent, const std::vector<YXTButconBar*>& bars, int position,
                                             bool horizontal) {
  struct Bar {
    YXTButconBar* bar;
    int along, across;        // needed, with extras
    int ownAlong, ownAcross;  // needed, without
    int minimal;              // minimal along the row, with extras
    int size;                 // the client size given along the row
  };
  std::vector<Bar> row;
  int sum = 0, thickest = 0;
  for (YXTButconBar* bar : bars) {
    Bar b{bar, 0, 0, 0, 0, 0, 0};
    int w = 0, h = 0, ow = 0, oh = 0, mw = 0, mh = 0;
    bar->CalculateNeededSize(&w, &h, nullptr, nullptr, 1, 1);
    bar->CalculateNeededSize(&ow, &oh, nullptr, nullptr, 0, 0);
    bar->CalculateMinimalSize(&mw, &mh);
    b.along = horizontal ? w : h;
    b.across = horizontal ? h : w;
    b.ownAlong = horizontal ? ow : oh;
    b.ownAcross = horizontal ? oh : ow;
    b.minimal = horizontal ? mw : mh;
    // The starting size leaves the extras out, while the sum that decides about shortening
    // includes them.
    b.size = b.ownAlong;
    sum += b.along;
    if (b.across > thickest) thickest = b.across;
    row.push_back(b);
  }
  const int room = horizontal ? parent->GetClientXSize() : parent->GetClientYSize();
  const bool shrink = room < sum;
  if (shrink) {
    int overflow = sum - room;
    // Takes the overflow from the last bar backwards. Take two bars needing 125 with extras and
    // 120 without, in a room of 200: the overflow is 50. With a minimum of 80 the last bar gives
    // 40 and stays at 80; the first gives the remaining 10 and gets 80 + 30 = 110. If all minimums
    // together are still too long, the row runs past the room.
    for (size_t i = row.size(); i-- > 0;) {
      Bar& b = row[i];
      overflow -= b.ownAlong - b.minimal;
      if (overflow > 0) {
        b.size = b.minimal;
      } else {
        b.size = b.minimal - overflow;
        break;
      }
    }
  }
  int along = 0;
  for (Bar& b : row) {
    // In a shortened row each bar keeps its present client size across the row instead of the
    // needed one.
    const int across = shrink ? (horizontal ? b.bar->GetClientYSize() : b.bar->GetClientXSize()) : b.ownAcross;
    if (horizontal) {
      b.bar->ResizeClientRegion(b.size, across);
      b.bar->Move(along, position);
      // Read back after the resize, so the next bar starts where this one really ends, whatever it
      // adds around its client area.
      along += b.bar->GetXSize();
    } else {
      b.bar->ResizeClientRegion(across, b.size);
      b.bar->Move(position, along);
      along += b.bar->GetYSize();
    }
  }
  // The thickness comes from the needed sizes with extras, not from the sizes the bars ended up
  // with.
  return position + thickest;
}

void YXTButconBarGeometryManager::Arrange(WUXParent* parent) {
  // A request that arrives during a layout is dropped, not queued. Without this, the Geometry
  // events of the moves would come back through ChangeGeometryCB and start the layout again.
  if (gArranging || !parent) return;
  gArranging = true;
  // Clears the flag on leaving, also when an exception unwinds; a flag left set would stop both
  // managers from arranging again.
  struct Reset {
    ~Reset() { gArranging = false; }
  } reset;
  ArrangeAll(parent, orientation != 2);
}

// Tells only of layouts started through Arrange; the other arranging methods do not set the flag.
int YXTButconBarGeometryManager::IsArranging() { return gArranging; }

void YXTButconBarGeometryManager::ChangeGeometryCB(XOMEvent* event) {
  auto* manager = static_cast<YXTButconBarGeometryManager*>(event->GetUserData());
  // A source that is not a WUXParent becomes null here, which Arrange ignores.
  if (manager) manager->Arrange(dynamic_cast<WUXParent*>(event->GetSource()));
}

void YXTButconBarGeometryManager::ParentDestroyedCB(XOMEvent* event) {
  auto* manager = static_cast<YXTButconBarGeometryManager*>(event->GetUserData());
  // The pointer serves only as a lookup key from here on; no method of the dying parent is called.
  auto* parent = static_cast<WUXParent*>(event->GetSource());
  if (!manager) return;
  // The parent goes too: a later parent at the same address starts afresh.
  manager->wrapping.erase(parent);
  auto found = manager->parents.find(parent);
  // A parent that was only wrapping has no index to delete.
  if (found == manager->parents.end()) return;
  delete found->second;
  manager->parents.erase(found);
}
