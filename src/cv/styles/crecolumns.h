// The columns of a style table view: their headings, their widths (fixed
// pixels, or shares of the width left over) and which of them are shown.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/export/zyqapi.h"

class ZYQ_API CREColumnSet {
 public:
  // (name, width) per column: a negative width is that many fixed pixels,
  // a positive one a share of the free width.
  explicit CREColumnSet(std::vector<std::pair<const char*, int>> columns);

  int GetCount() const { return static_cast<int>(names.size()); }
  // Null out of range.
  const char* GetName(int column) const;
  void SetName(int column, const char* name);
  void SetVisible(int column, int visible);
  // The row-heading column (-1) counts as shown; other columns out of range
  // as hidden.
  int IsVisible(int column) const;
  int GetVisibleCount() const;
  int GetWidth(int column) const;
  // The pixel width of every column (0 for hidden ones), given the free
  // width (the client width less the fixed widths, row headings and scroll
  // bar) and the client width; without free width the visible columns
  // share the client width evenly.
  std::vector<int> LayOut(int freeWidth, int clientWidth) const;
  // The sum of the fixed widths of the visible columns.
  int GetFixedWidth() const;

 private:
  std::vector<std::string> names;
  std::vector<int> widths;
  std::vector<int> visible;
};
