// Lays out the tool-button bars that share a parent: horizontal bars in
// rows from the parent's top, vertical bars in columns from its left edge.
// A row longer than the parent is shortened from its last bar backwards,
// each bar down to its minimal length at most.
#pragma once

#include <map>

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

 private:
  typedef std::multimap<int, YXTButconBar*> RowIndex;
  static void ChangeGeometryCB(XOMEvent* event);
  static void ParentDestroyedCB(XOMEvent* event);
  void ArrangeAll(WUXParent* parent, bool horizontal);
  int ArrangeByOffset(WUXParent* parent, int key, int position, bool horizontal);

  int orientation;
  std::map<WUXParent*, RowIndex*> parents;
};
