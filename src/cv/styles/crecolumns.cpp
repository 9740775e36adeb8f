// The column set of the style table views and how it shares a width.
#include "cv/styles/crecolumns.h"

#include <cmath>

// Keeps headings, widths and shown flags in three parallel vectors indexed by column, and turns
// them into pixel widths. The sign of a stored width decides how LayOut treats it, so callers
// first take GetFixedWidth off their own width to get the free width they pass in.
CREColumnSet::CREColumnSet(std::vector<std::pair<const char*, int>> columns) {
  for (const auto& column : columns) {
    names.emplace_back(column.first ? column.first : "");
    widths.push_back(column.second);
    visible.push_back(1);
  }
}

const char* CREColumnSet::GetName(int column) const {
  return column >= 0 && column < GetCount() ? names[column].c_str() : nullptr;
}

void CREColumnSet::SetName(int column, const char* name) {
  if (column >= 0 && column < GetCount()) names[column] = name ? name : "";
}

void CREColumnSet::SetVisible(int column, int flag) {
  // Any nonzero flag is stored as 1, because GetVisibleCount adds the flags up to count columns.
  if (column >= 0 && column < GetCount()) visible[column] = flag ? 1 : 0;
}

int CREColumnSet::IsVisible(int column) const {
  if (column == -1) return 1;
  return column >= 0 && column < GetCount() ? visible[column] : 0;
}

int CREColumnSet::GetVisibleCount() const {
  int count = 0;
  for (int flag : visible) count += flag;
  return count;
}

int CREColumnSet::GetWidth(int column) const { return column >= 0 && column < GetCount() ? widths[column] : 0; }

// Fixed widths are stored negative, so subtracting them adds up: visible columns of -20 and -30
// give 50.
int CREColumnSet::GetFixedWidth() const {
  int fixed = 0;
  for (int i = 0; i < GetCount(); ++i)
    if (visible[i] && widths[i] < 0) fixed -= widths[i];
  return fixed;
}

std::vector<int> CREColumnSet::LayOut(int freeWidth, int clientWidth) const {
  std::vector<int> out(GetCount(), 0);
  const int shown = GetVisibleCount();
  // Fixed widths are ignored here too, and the division drops its remainder: 100 pixels over 3
  // columns give 33 each.
  if (freeWidth <= 0) {
    for (int i = 0; i < GetCount(); ++i)
      if (visible[i] && shown) out[i] = clientWidth / shown;
    return out;
  }
  int shares = 0;
  for (int i = 0; i < GetCount(); ++i)
    if (visible[i] && widths[i] > 0) shares += widths[i];
  for (int i = 0; i < GetCount(); ++i) {
    if (!visible[i]) continue;
    if (widths[i] < 0)
      out[i] = -widths[i];
    else
      out[i] = static_cast<int>(std::trunc(widths[i] * shares * 0.01 * freeWidth * 0.01 + 0.5));
  }
  return out;
}
