// Lays out the tool-button bars that share a parent: horizontal bars in
// rows from the parent's top, vertical bars in columns from its left edge.
// A row longer than the parent is shortened from its last bar backwards,
// each bar down to its minimal length at most; in a parent that wraps, the
// bars that do not fit go on to a line of their own first.
#pragma once

#include <cstddef>
#include <map>
#include <set>
#include <vector>

#include "wux/wuxapi.h"

class WUXParent;
class XOMEvent;
class YXTButconBar;

class WUX_API YXTButconBarGeometryManager {
 public:
  // 1 horizontal, 2 vertical.
  explicit YXTButconBarGeometryManager(int orientation);
  virtual ~YXTButconBarGeometryManager();
  YXTButconBarGeometryManager(const YXTButconBarGeometryManager&) = delete;
  YXTButconBarGeometryManager& operator=(const YXTButconBarGeometryManager&) = delete;

  // Bars of one key form one row, in the order they were entered.
  void insert(WUXParent* parent, YXTButconBar* bar, int key);
  // A null bar removes every bar of the parent.
  void remove(WUXParent* parent, YXTButconBar* bar);
  void ArrangeHorizontal(WUXParent* parent);
  void ArrangeVertical(WUXParent* parent);
  // One row at y (column at x); answers where the next one starts.
  int ArrangeHorizontalByOffset(WUXParent* parent, int key, int position);
  int ArrangeVerticalByOffset(WUXParent* parent, int key, int position);
  // All rows of the parent by the manager's orientation; nothing while a
  // layout of either manager runs.
  void Arrange(WUXParent* parent);
  static int IsArranging();
  int GetOrientation() const { return orientation; }
  // The number of bars entered for the parent.
  int CountBars(WUXParent* parent) const;
  // Whether the parent is entered.
  int HasParent(WUXParent* parent) const { return parents.count(parent) != 0; }
  // A wrapping parent breaks a row that is longer than the parent into
  // lines, each as long as fits, before any bar is shortened.
  void SetWrapping(WUXParent* parent, int on);
  int IsWrapping(WUXParent* parent) const { return wrapping.count(parent) != 0; }
  // Where each line of a wrapped row starts, for the lengths of its bars in
  // order: a line takes bars while they fit the room, and at least one.
  static std::vector<size_t> LineStarts(const std::vector<int>& lengths, int room);

 private:
  typedef std::multimap<int, YXTButconBar*> RowIndex;
  static void ChangeGeometryCB(XOMEvent* event);
  static void ParentDestroyedCB(XOMEvent* event);
  void ArrangeAll(WUXParent* parent, bool horizontal);
  int ArrangeByOffset(WUXParent* parent, int key, int position, bool horizontal);
  // The shown bars of one row, in the order they were entered.
  std::vector<YXTButconBar*> ShownBars(WUXParent* parent, int key) const;
  int ArrangeBars(WUXParent* parent, const std::vector<YXTButconBar*>& bars, int position, bool horizontal);

  int orientation;
  std::map<WUXParent*, RowIndex*> parents;
  std::set<WUXParent*> wrapping;
};
