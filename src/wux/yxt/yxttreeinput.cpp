// What the user does to a tree: the selection, the keyboard with its
// type-ahead search, and the mouse state machine with drags, drops and
// rubber bands.
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "base/low/imptime.h"
#include "base/low/nls.h"
#include "base/low/textutil.h"
#include "base/xom/dispatcher.h"
#include "wux/display.h"
#include "wux/drawcontext.h"
#include "wux/events.h"
#include "wux/menu.h"
#include "wux/pixmap.h"
#include "wux/pixmapeditor.h"
#include "wux/region.h"
#include "wux/scrollbar.h"
#include "wux/titlebar.h"
#include "wux/window.h"
#include "wux/yxt/yxtevents.h"
#include "wux/yxt/yxttree.h"

namespace {

// The same key typed again within this many seconds extends the search.
constexpr double kTypeAheadPause = 1.5;
// The length is tested before the new letter is added, so a search text can reach 301 characters;
// the key after that starts a new one.
constexpr size_t kTypeAheadLimit = 300;

// Both flags must hold. The selection, the keyboard and the hit test use this as their common
// measure of which items count as rows.
bool Shown(const YXTTreeItem* item) { return item->IsVisible() && item->IsDisplayable(); }

// A negative x position counts as no place on the page and matches nothing. The borders belong to
// the item on both sides: at x 10 with width 50, both 10 and 60 are inside.
bool Contains(const YXTTreeItem* item, int x, int y) {
  return item->GetXPos() >= 0 && x >= item->GetXPos() && x <= item->GetXPos() + item->GetXSize() &&
         y >= item->GetYPos() && y <= item->GetYPos() + item->GetYSize();
}

// The clock comes as text. atof turns text without a leading number into 0, so the result is
// usable in the pause test either way.
double Now() { return std::atof(IMPTime(nullptr, 14)); }

}  // namespace

// --- selection ----------------------------------------------------------------------------

YXTTreeItem** YXTTree::GetSelection() {
  // The result is a null-terminated copy held by the tree, or null for an empty selection. It does
  // not follow later changes of the selection, and the next call on a non-empty selection
  // overwrites it.
  if (selection.empty()) return nullptr;
  terminated = selection;
  terminated.push_back(nullptr);
  return terminated.data();
}

// There is no test for an item that is already listed, so callers flush or check the selected flag
// first, or the item would be listed twice. The text is not repainted and no event goes out; both
// are left to the caller.
void YXTTree::AddToSelection(YXTTreeItem* item, YXTTIRelPosition position) {
  if (!item) return;
  selectionMade = 1;
  selection.push_back(item);
  current = item;
  item->SetSelected(1, position);
}

// An edit in progress is ended first, which selects the edited item again; the loop below then
// takes it out with the others. current is left alone, so the keyboard still has a row to move
// from after the selection is gone.
void YXTTree::FlushSelection(YXTTreeItem* except) {
  TerminateEdition();
  bool kept = false, any = false;
  // Each item leaves the list before its flag is changed and its text repainted, so the list is
  // already shortened when those calls run.
  while (!selection.empty()) {
    YXTTreeItem* item = selection.back();
    selection.pop_back();
    if (item == except) {
      kept = true;
      continue;
    }
    item->SetSelected(0, 1);
    item->UpdateText(1);
    any = true;
  }
  // except comes back only if it was in the list, and just once. It was not deselected, so it
  // needs neither a repaint nor an event.
  if (kept) selection.push_back(except);
  if (any) SendEvent(new YXTSelectEvent);
}

// The list is made anew from the selected flags, which puts it in tree order: selection[0] is then
// the topmost selected item and no longer the first one picked. The caller repaints the text.
void YXTTree::RemoveFromSelection(YXTTreeItem* item) {
  if (!item) return;
  item->SetSelected(0, 1);
  RebuildSelection();
  SendEvent(new YXTSelectEvent);
}

// The flags on the items are the source and the list follows them. current becomes the lowest
// selected row, or null if nothing is selected, and the rubber band marks are cleared on the way.
void YXTTree::RebuildSelection() {
  selection.clear();
  current = nullptr;
  for (YXTTreeItem* item : flat) {
    if (item->displayable && item->selected) {
      selection.push_back(item);
      current = item;
    }
    item->insideBox = 0;
  }
}

// Only the list changes: the item's flag, current and the other pointers stay as they are, and no
// event is sent.
void YXTTree::RemoveDeletedItemFromSelection(YXTTreeItem* item) {
  selection.erase(std::remove(selection.begin(), selection.end(), item), selection.end());
}

// An item that goes must leave no pointer to it behind in the tree.
void YXTTree::ForgetItem(YXTTreeItem* item) {
  for (YXTTreeItem** p : {&current, &dropTarget, &underPointer, &lineItem, &pressHandled})
    if (*p == item) *p = nullptr;
  // Without an item there is nothing to finish, so the edit mode ends here too. TerminateEdition
  // compares itemToEdit after its hook and relies on finding null when the item is gone.
  if (itemToEdit == item) {
    itemToEdit = nullptr;
    if (mode == YXTModeEdit) mode = YXTModeSafe;
  }
}

// A plain click selects one item, Shift takes a range and Control toggles. Another modifier value,
// such as Shift and Control together, just empties the selection. Ranges and toggles stay among
// the children of one parent, judged by the parent of selection[0].
void YXTTree::UpdateSelection(int modifier, YXTTreeItem* item) {
  if (!item) {
    FlushSelection(nullptr);
    return;
  }
  YXTTreeItem* p = item->parent;
  if (modifier == 0) {
    FlushSelection(nullptr);
    AddToSelection(item, 1);
    // An item that is not drawn has no place to repaint, so the page is scrolled to it and drawn
    // as a whole. Otherwise repainting its text is enough.
    if (!item->drawn) {
      VerifyIndex(item);
      Draw();
    } else {
      item->UpdateText(1);
    }
  } else if ((modifier == WUXModShift || modifier == WUXModControl) && selectPolicy != 1) {
    // One item at a time: ranges and toggles have no meaning.
  } else if (modifier == WUXModShift) {
    current = item;
    const int to = GetIndex(item);
    int from = -1;
    if (selection.empty()) {
      // With nothing selected, the range starts at the first row that has another parent, often
      // row 0. SelectFromTo passes over that row, so what gets selected is the siblings between it
      // and the item.
      for (size_t i = 0; i < flat.size() && from < 0; ++i)
        if (flat[i]->parent != p) from = static_cast<int>(i);
    } else if (selection.size() == 1 && selection[0]->parent == p) {
      from = GetIndex(selection[0]);
    } else if (selection[0]->parent == p) {
      // With several siblings selected, the topmost one is the fixed end. With rows 7, 4 and 5
      // selected, Shift on row 9 gives 4 to 9, and Shift on row 2 gives 2 to 4.
      for (YXTTreeItem* s : selection) {
        const int i = GetIndex(s);
        if (i >= 0 && (from < 0 || i < from)) from = i;
      }
    }
    if (from >= 0 && to >= 0) {
      // The range includes the row it starts from, which is still selected; without the flush it
      // would be listed twice.
      if (!selection.empty()) FlushSelection(nullptr);
      SelectFromTo(std::min(from, to), std::max(from, to), item);
    }
  } else if (modifier == WUXModControl) {
    // Adding needs an empty selection or the same parent as selection[0]; otherwise the toggle
    // changes nothing. Taking an item out has no such condition.
    if (item->selected)
      RemoveFromSelection(item);
    else if (selection.empty() || selection[0]->parent == p)
      AddToSelection(item, 1);
    item->UpdateText(1);
  } else {
    FlushSelection(nullptr);
  }
  SendEvent(new YXTSelectEvent);
}

// Both ends are indices into flat and belong to the range. Rows with another parent, such as the
// children of an expanded sibling, are skipped. current ends on the last row added.
void YXTTree::SelectFromTo(int first, int last, YXTTreeItem* item) {
  for (int i = first; i <= last && i < static_cast<int>(flat.size()); ++i) {
    YXTTreeItem* entry = flat[i];
    if (entry->parent != item->parent) continue;
    // The position tells an item its place in the range: -1 for the first row, 0 between, 1 for
    // the last. A range of one row gets -1.
    AddToSelection(entry, i == first ? -1 : i == last ? 1 : 0);
    entry->UpdateText(1);
  }
}

// The corners may come in either order. Only drawn rows are tested, and the selected items share
// one parent: dropTarget, which has no drop to serve during a band, holds it from the first item
// caught.
void YXTTree::HighlightItemsInBBox(int x0, int y0, int x1, int y1, int modifier) {
  if (flat.empty()) return;
  if (x0 > x1) std::swap(x0, x1);
  if (y0 > y1) std::swap(y0, y1);
  bool changed = false;
  auto toggle = [&](YXTTreeItem* item) {
    if (item->selected) {
      RemoveFromSelection(item);
    } else {
      AddToSelection(item, 1);
      changed = true;
    }
    item->UpdateText(1);
  };
  const int last = std::min<int>(lastDrawn, static_cast<int>(flat.size()) - 1);
  for (int i = std::max(0, firstRow); i <= last; ++i) {
    if (selectPolicy == 0 && !selection.empty()) break;
    YXTTreeItem* item = flat[i];
    if (!Shown(item) || !item->drawn) continue;
    const XOMRect& b = item->bbox;
    // Borders that only touch do not overlap: a band from 10 to 20 misses an item starting at 20.
    // A band of no width still catches the item it lies in, as with 10 and 10 against 5 to 15.
    const bool inside = b.x < x1 && x0 < b.x + b.width && b.y < y1 && y0 < b.y + b.height;
    if (inside) {
      if (modifier == WUXModShift) {
        // The band is tested again at each motion. insideBox marks an item already dealt with, so
        // that it is passed over while the mark stands; RebuildSelection clears the marks.
        if (item->insideBox) continue;
        item->insideBox = 1;
      }
      if (modifier == 0 || modifier == WUXModShift) {
        if (!dropTarget) dropTarget = item->parent;
        if (!item->selected && item->parent == dropTarget) {
          AddToSelection(item, 1);
          item->UpdateText(1);
          changed = true;
        }
      } else if (modifier == WUXModControl) {
        if (item->insideBox) continue;
        item->insideBox = 1;
        if (!dropTarget && !item->selected) dropTarget = item->parent;
        if (item->parent != dropTarget) continue;
        toggle(item);
      }
    } else if (modifier == 0 || modifier == WUXModShift) {
      if (modifier == WUXModShift) {
        if (!item->insideBox) continue;
        item->insideBox = 0;
      }
      // Without a modifier, whatever is selected outside the band is dropped. With Shift this is
      // reached only by an item that carried the mark, so one selected before the band began is
      // left alone until the band has touched it.
      if (item->selected) toggle(item);
    } else if (modifier == WUXModControl) {
      if (!item->insideBox) continue;
      item->insideBox = 0;
      if (!dropTarget && !item->selected) dropTarget = item->parent;
      if (dropTarget && dropTarget->IsValidParent(item)) {
        toggle(item);
      }
    }
  }
  // Only additions are reported here, since RemoveFromSelection has sent its own event for each
  // item taken out.
  if (changed) SendEvent(new YXTSelectEvent);
}

// Selecting by program plays a press and a release through the mouse code, so both ways follow the
// same rules. The rows must be up to date first, as the selection works with indices. On a tree
// that is not visible, MouseEventCB drops both halves and nothing is selected.
void YXTTree::SelectAndHighligth(YXTTreeItem* item, int modifier) {
  if (!item) return;
  if (!stable) RemakeTree();
  MouseEventCB(WUXButtonPressEvent::Code, 0, 0, 0, modifier, item);
  MouseEventCB(WUXButtonReleaseEvent::Code, 0, 0, 0, modifier, item);
}

// An item under a collapsed parent is brought out first. If it is still not visible after that,
// the call has no effect.
void YXTTreeItem::SelectAndHighligth(int modifier) {
  if (!tree) return;
  if (!Visible()) ExpandParents();
  if (!Visible()) return;
  tree->SelectAndHighligth(this, modifier);
}

void YXTTree::SetAlternateSelectionLook(int on) {
  if (mode == YXTModeDrag || mode == YXTModeEdit) return;
  for (YXTTreeItem* item : selection) {
    // An item off the page keeps its dormant flag as it was, even though dormantLook changes for
    // the tree.
    if (!item->drawn) continue;
    if ((on == 1 && !item->dormant) || (on == 0 && item->dormant)) {
      item->dormant = on;
      item->UpdateText(1);
    }
  }
  dormantLook = on;
}

void YXTTree::FocusCB(XOMEvent* event) {
  auto* self = static_cast<YXTTree*>(event->GetTarget());
  const bool lost = event->GetCode() == WUXLoseFocusEvent::Code;
  if (self->dormantUnfocused) {
    // On losing the focus each item repaints its own text; on gaining it the flags are just
    // cleared and one Draw after the loop shows the result.
    for (YXTTreeItem* item : self->flat) {
      item->dormant = lost;
      if (lost) item->UpdateText(1);
    }
    if (!lost) self->Draw();
  }
  if (lost)
    self->SendEvent(new WUXLoseFocusEvent);
  else
    self->SendEvent(new WUXGainFocusEvent);
}

// Scrolls so that the item gets a row on the page.
void YXTTree::VerifyIndex(YXTTreeItem* item) {
  // Only firstRow changes here, so the caller has to draw afterwards. An item that is hidden
  // leaves the page where it is.
  if (!item || !Shown(item)) return;
  int v = 0;
  for (YXTTreeItem* entry : flat) {
    if (entry == item) break;
    if (Shown(entry)) ++v;
  }
  // Row r at the top (1-based) shows the visible items from r - 1.
  const int top = firstRow <= 1 ? 0 : firstRow - 1;
  // The page moves just far enough. With 10 rows and top 0, item 12 gives firstRow 12 - 10 + 2 =
  // 4, which shows items 3 to 12 with the wanted one last. With top 8, item 5 gives firstRow 6 and
  // stands first.
  if (v < top)
    firstRow = v == 0 ? 0 : v + 1;
  else if (v >= top + rowsPerPage)
    firstRow = v - rowsPerPage + 2;
}

// --- keyboard -------------------------------------------------------------------------------

void YXTTree::SelectTheCorrectItem(int key, int modifier) {
  // While a text is edited the keys belong to the editor. Return, Left and Right act on
  // selection[0], while the moves by rows start from current.
  if (flat.empty() || mode == YXTModeEdit) return;
  switch (key) {
    case WUXKeyReturn:
      if (!selection.empty()) selection[0]->ActionWhenEnterKey();
      return;
    case WUXKeyEscape:
      FlushSelection(nullptr);
      return;
    case WUXKeyLeft:
      OpenParentOrMove(0);
      return;
    case WUXKeyRight:
      OpenParentOrMove(1);
      return;
    case WUXKeyUp:
    case 0x1001F:
      SelectItem(1, modifier, 1);
      return;
    case WUXKeyDown:
    case 0x1001E:
      SelectItem(0, modifier, 1);
      return;
    case WUXKeyPageDown:
      // A page move goes one row less than a page, so one row of the old page stays in view. On a
      // page of one row the count is 0, which SelectItem raises to 1.
      SelectItem(0, modifier, rowsPerPage - 1);
      return;
    case WUXKeyPageUp:
      SelectItem(1, modifier, rowsPerPage - 1);
      return;
    case WUXKeyDelete: {
      // A hook may destroy items: each is asked only while still selected.
      const std::vector<YXTTreeItem*> items(selection.rbegin(), selection.rend());
      for (YXTTreeItem* item : items)
        if (std::find(selection.begin(), selection.end(), item) != selection.end()) item->ActionWhenDeleteKey();
      return;
    }
    case WUXKeyF2:
      if (current && current->editable && editing) current->EditText();
      return;
    case WUXKeyF1 + 9:
      if (modifier & WUXModShift) KeyboardPopupMenu();
      return;
    case WUXKeyMenu:
      KeyboardPopupMenu();
      return;
    case 0x1000E:  // F5
      Draw();
      return;
    case WUXKeyHome:
      SelectFirstItem(1, modifier);
      return;
    case WUXKeyEnd:
      SelectFirstItem(0, modifier);
      return;
    default:
      // The range test comes before isalnum, which is defined only for unsigned char values and
      // EOF; key codes such as the function keys lie far above.
      if (modifier != WUXModControl && key >= 0 && key < 128 && std::isalnum(key)) TypeAhead(static_cast<char>(key));
      return;
  }
}

// Moves over count shown rows from current; hidden rows are passed without being counted. Row 0 is
// not a stop: reaching it, like running off the end, selects the first or last shown item. From
// row 4 of 6, a move of 9 down ends on the last one.
void YXTTree::SelectItem(int up, int modifier, int count) {
  if (flat.empty()) return;
  const int i = current ? GetIndex(current) : -1;
  if (i < 0) {
    SelectFirstItem(up, 0);
    return;
  }
  const int size = static_cast<int>(flat.size());
  // Already at the end in that direction: the key does nothing, so no event is sent and Shift or
  // Control is not applied again.
  if ((up && i == 1) || (!up && i == size - 1)) return;
  count = std::max(1, count);
  int j = i, passed = 0;
  while (passed < count) {
    j += up ? -1 : 1;
    if (j <= 0 || j >= size) {
      SelectFirstItem(up, modifier);
      return;
    }
    if (Shown(flat[j])) ++passed;
  }
  flat[j]->SelectAndHighligth(modifier);
}

void YXTTree::SelectFirstItem(int first, int modifier) {
  YXTTreeItem* found = nullptr;
  if (first) {
    for (size_t i = 1; i < flat.size() && !found; ++i)
      if (Shown(flat[i])) found = flat[i];
  } else {
    // The test lowers the index before the body uses it, so the rows run from size - 1 down to 0
    // and the unsigned index is not used after it wraps.
    for (size_t i = flat.size(); i-- > 0 && !found;)
      if (Shown(flat[i])) found = flat[i];
  }
  // A plain move to an item that is already selected is dropped. With a modifier it goes on,
  // because that can still change the range or toggle the item.
  if (!found || (found->selected && modifier == 0)) return;
  found->SelectAndHighligth(modifier);
}

// Right enters an expanded item at its first child, or runs the box handler of a collapsed one.
// Left runs the box handler of an expanded item and otherwise goes up to the parent, unless that
// is the root. If nothing was ever selected, row 1 is selected first and the same key then acts on
// it.
void YXTTree::OpenParentOrMove(int right) {
  if (!selectionMade && flat.size() > 1) flat[1]->SelectAndHighligth(0);
  if (selection.empty()) return;
  YXTTreeItem* s = selection[0];
  if (!s->children.empty() && s->state == YXTExpanded) {
    if (right)
      s->children[0]->SelectAndHighligth(0);
    else
      s->BoxRegionCB();
  } else if (right) {
    if (!s->children.empty()) s->BoxRegionCB();
  } else if (s->parent && !s->parent->root) {
    s->parent->SelectAndHighligth(0);
  }
  if (pixmap) pixmap->SetFocus();
}

// Keys typed in quick succession build one search text: "b" and then "e" look for "be", while an
// "e" after the pause looks for "e" alone. typed is a malloc'ed string owned by the tree, so it
// must be released with free.
void YXTTree::TypeAhead(char c) {
  if (typed && strlen(typed) > kTypeAheadLimit) {
    free(typed);
    typed = nullptr;
  }
  const double now = Now();
  if (!typed || now - lastKeyTime >= kTypeAheadPause) {
    free(typed);
    typed = static_cast<char*>(malloc(2));
    typed[0] = c;
    typed[1] = '\0';
  } else {
    const size_t n = strlen(typed);
    // n + 2 leaves room for the new letter and the closing zero.
    typed = static_cast<char*>(realloc(typed, n + 2));
    typed[n] = c;
    typed[n + 1] = '\0';
  }
  lastKeyTime = now;
  YXTTreeItem* found = FindItemWithFirstLetter(c);
  if (found && (selection.empty() || selection[0] != found)) found->SelectAndHighligth(0);
}

// Rows are searched downwards from the current one and then from the top, first for the whole
// typed text. If that fails and the text is one letter repeated, the search goes on for that
// letter alone.
YXTTreeItem* YXTTree::FindItemWithFirstLetter(char c) {
  if (flat.empty() || visibleRows == 0 || !typed) return nullptr;
  const int size = static_cast<int>(flat.size());
  const size_t length = strlen(typed);
  int here = 1;
  if (selectionMade) {
    if (!current) return nullptr;
    here = GetIndex(current);
    if (here < 0) return nullptr;
  }
  // A single letter starts below the current row, so typing it again later moves on to the next
  // match. A longer text starts at the current row itself, which may match the grown text as well
  // and then stays selected.
  const int start = here + (length == 1 ? 1 : 0);
  auto matches = [&](const YXTTreeItem* item) {
    if (!Shown(item) || !item->text) return false;
    // Case is ignored and only the shorter of the two lengths is compared: typed "be" finds
    // "Beta", and an item "be" also matches typed "bet".
    return strncasecmp(item->text, typed, std::min(length, strlen(item->text))) == 0;
  };
  for (int i = start; i < size; ++i)
    if (matches(flat[i])) return flat[i];
  for (int i = 1; i <= here && i < size; ++i)
    if (matches(flat[i])) return flat[i];
  // Only a repeated letter goes further. With "beta" and "bravo", a quick "bb" matches neither
  // name, but both letters equal c, so the search steps from "beta" to "bravo".
  for (size_t k = 0; k < length; ++k)
    if (std::tolower(static_cast<unsigned char>(typed[k])) != std::tolower(static_cast<unsigned char>(c)))
      return nullptr;
  const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  auto begins = [&](const YXTTreeItem* item) {
    return Shown(item) && item->text && (item->text[0] == lower || item->text[0] == upper);
  };
  for (int i = here + 1; i < size; ++i)
    if (begins(flat[i])) return flat[i];
  for (int i = 1; i <= here && i < size; ++i)
    if (begins(flat[i])) return flat[i];
  return nullptr;
}

// --- the mouse --------------------------------------------------------------------------------

void YXTTree::PixmapMouseCB(XOMEvent* event) {
  auto* self = static_cast<YXTTree*>(event->GetTarget());
  const auto* button = static_cast<const WUXButtonEvent*>(event);
  const int code = event->GetCode();
  // A motion event is not asked for a button. It passes 0, which does no harm, because rightButton
  // is set by the press and lasts until the release.
  const int right = code != WUXButtonMotionEvent::Code && button->GetButton() == 3;
  self->MouseEventCB(code, right, button->GetXPos(), button->GetYPos(), button->GetModifier(), nullptr);
}

void YXTTree::PixmapKeyCB(XOMEvent* event) {
  auto* self = static_cast<YXTTree*>(event->GetTarget());
  const auto* key = static_cast<const WUXKeyPressEvent*>(event);
  // The key code travels in the x argument; MouseEventCB hands it on from there.
  self->MouseEventCB(WUXKeyPressEvent::Code, 0, key->GetKey(), 0, key->GetModifier(), nullptr);
}

// Returns the first drawn row that holds the point. A hit is also stored in underPointer, while a
// miss leaves the last one there, and a drop beside the rows relies on that. The walk ends after
// visibleRows + 1 drawn rows.
YXTTreeItem* YXTTree::IsMouseInsideItem(int x, int y) {
  inItem = 0;
  int seen = 0;
  for (size_t i = static_cast<size_t>(std::max(0, firstRow - 1)); i < flat.size() && seen <= visibleRows; ++i) {
    YXTTreeItem* item = flat[i];
    if (!item->drawn || !Shown(item)) continue;
    ++seen;
    if (Contains(item, x, y)) {
      inItem = 1;
      underPointer = item;
      return item;
    }
  }
  return nullptr;
}

// item is set only for a selection made by program; for the real mouse it is null and the handlers
// look up the row at the point. Keys count only in the two idle modes, so they do nothing during a
// drag, a band or an edit.
void YXTTree::MouseEventCB(int code, int rightPress, int x, int y, int modifier, YXTTreeItem* item) {
  if (!IsVisible()) return;
  switch (code) {
    case WUXButtonPressEvent::Code:
      rightButton = rightPress;
      Press(x, y, modifier, item);
      // The place of the press is the origin from which Motion measures whether the pointer has
      // really moved.
      lastX = x;
      lastY = y;
      return;
    case WUXButtonMotionEvent::Code:
      Motion(x, y, modifier);
      return;
    case WUXButtonReleaseEvent::Code:
      Release(x, y, modifier, item);
      rightButton = 0;
      pressHandled = nullptr;
      return;
    case WUXDoubleButtonPressEvent::Code:
      DoublePress(x, y, modifier);
      return;
    case WUXKeyPressEvent::Code:
      if (mode == YXTModeSafe || mode == YXTModeSelect) SelectTheCorrectItem(x, modifier);
      return;
    default:
      return;
  }
}

void YXTTree::Press(int x, int y, int modifier, YXTTreeItem* item) {
  switch (mode) {
    case YXTModeSafe: {
      SetItemToEdit(nullptr);
      mode = YXTModeSelect;
      if (item) {
        // A selection made by program: the release of the pair adds nothing.
        underPointer = item;
        // A Control toggle shows the need: the press takes a selected item out, and without this
        // mark the release would see it differ from current and put it back.
        pressHandled = item;
        UpdateSelection(modifier, item);
        return;
      }
      YXTTreeItem* hit = IsMouseInsideItem(x, y);
      // The mode stays YXTModeSelect after a miss, so that a following motion can start a rubber
      // band.
      if (!hit) return;
      if (modifier) {
        // A right press with a modifier leaves the selection as it is; the menu that opens on
        // release then works on the items already chosen.
        if (rightButton)
          SetItemToEdit(hit);
        else
          UpdateSelection(modifier, hit);
      } else if (hit->selected) {
        // Pressing a selected item changes nothing yet. The release may start editing it, and if
        // the pointer moves instead, the whole selection is still there to be dragged.
        SetItemToEdit(hit);
      } else {
        UpdateSelection(0, hit);
      }
      return;
    }
    case YXTModeEdit: {
      // A click inside the open editor belongs to the editor and must not end the edit.
      if (!item && itemToEdit && itemToEdit->MouseInEditRegion(x, y)) return;
      YXTTreeItem* hit = item ? item : IsMouseInsideItem(x, y);
      if (hit) {
        // The flush inside UpdateSelection stores the edited text and puts the mode back to
        // YXTModeSafe, so a plain press like this cannot grow into a drag.
        UpdateSelection(modifier, hit);
      } else {
        TerminateEdition();
        mode = YXTModeSelect;
      }
      return;
    }
    case YXTModeSelect: {
      YXTTreeItem* hit = item ? item : IsMouseInsideItem(x, y);
      if (!hit) {
        mode = YXTModeDragSelect;
      } else if (modifier || !hit->selected) {
        UpdateSelection(modifier, hit);
        SetItemToEdit(nullptr);
      } else {
        SetItemToEdit(hit);
      }
      return;
    }
    default:
      return;
  }
}

void YXTTree::Motion(int x, int y, int modifier) {
  switch (mode) {
    case YXTModeSelect: {
      YXTTreeItem* hit = IsMouseInsideItem(x, y);
      // With this dragMode nothing is dragged; moving off the items only gives up the click.
      if (dragMode == 2) {
        if (!hit) mode = YXTModeSafe;
        return;
      }
      const int dx = lastX - x, dy = lastY - y;
      // Up to two pixels in each direction still count as a click: (2, -2) does nothing, (3, 0)
      // starts a drag or a band.
      if (dx >= -2 && dx <= 2 && dy >= -2 && dy <= 2) return;
      if (hit && current) {
        // The mode has to change first, because EnterItem shows a drop target only while dragging,
        // and the offsets must be computed before the outlines are drawn with them.
        mode = YXTModeDrag;
        PrepareDragging(x, y);
        DrawSelectionBBox(x, y);
        hovered = hit;
        if (dragMode != -1)
          DrawDropLine(current, y, 1);
        else
          EnterItem(hit);
        return;
      }
      // Without a modifier the band starts from nothing. With one it adds to what is selected, so
      // the parent of the present selection decides which items it may take.
      if (!modifier)
        FlushSelection(nullptr), dropTarget = nullptr;
      else
        dropTarget = selection.empty() ? nullptr : selection[0]->parent;
      bandX = lastX = x;
      bandY = lastY = y;
      mode = YXTModeDragSelect;
      // The first band has no size yet, but it must be drawn: the next motion begins by drawing
      // the same band again to take it away.
      if (selectPolicy == 1) DrawDraggingBBox(x, y);
      return;
    }
    case YXTModeDrag: {
      if (dragMode != 2) {
        MoveSelection(x, y);
        // The hovered item follows the pointer: what the drop would do is
        // shown as it moves.
        YXTTreeItem* hit = IsMouseInsideItem(x, y);
        if (hit != hovered) {
          // LeaveItem sets underPointer to the item left behind and EnterItem replaces it, so
          // leaving has to come first. Over empty ground the item left behind remains as the place
          // of a drop.
          if (hovered) LeaveItem(hovered);
          hovered = hit;
          if (hit) EnterItem(hit);
          if (hit) underPointer = hit;
        }
        if (dragMode != -1 && hit) DrawDropLine(hit, y, 0);
      }
      lastX = x;
      lastY = y;
      return;
    }
    case YXTModeDragSelect:
      if (selectPolicy != 1) return;
      // The old band is removed before any text is repainted. Drawn the second time over changed
      // pixels, it would leave traces instead of restoring them.
      DrawDraggingBBox(lastX, lastY);
      HighlightItemsInBBox(bandX, bandY, x, y, modifier);
      DrawDraggingBBox(x, y);
      lastX = x;
      lastY = y;
      return;
    default:
      return;
  }
}

void YXTTree::Release(int x, int y, int modifier, YXTTreeItem* item) {
  switch (mode) {
    case YXTModeEdit:
      if (rightButton && IsMouseInsideItem(x, y)) {
        TerminateEdition();
        if (selection.size() == 1) selection[0]->PopupMenu(x, y, 0, 0);
        mode = YXTModeSafe;
      }
      return;
    case YXTModeDrag:
      // The mode changes before LeaveItem is called on purpose of the drop: outside YXTModeDrag
      // that method leaves dropTarget alone, and CopySelection still needs it.
      mode = YXTModeSafe;
      DrawSelectionBBox(lastX, lastY);
      if (hovered) LeaveItem(hovered);
      hovered = nullptr;
      // Called for its side effect: underPointer is brought up to the item at the point of
      // release.
      IsMouseInsideItem(x, y);
      if (rightButton) {
        // The right button moves nothing by itself. The drop line goes, a menu for the dragged
        // items opens, and the drawing afterwards cleans the page.
        ClearDropDisplay();
        if (selection.size() == 1)
          selection[0]->PopupMenu(x, y, 1, 0);
        else if (current && current->parent)
          current->parent->PopupMenu(x, y, 1, 1);
        Draw();
      } else {
        CopySelection();
      }
      return;
    case YXTModeDragSelect:
      mode = YXTModeSafe;
      if (selectPolicy == 1) {
        DrawDraggingBBox(lastX, lastY);
        // The list is brought into tree order and the insideBox marks are cleared for the next
        // band.
        RebuildSelection();
      }
      if (rightButton) RightRelease(x, y);
      return;
    case YXTModeSafe:
    case YXTModeSelect:
      break;
    default:
      return;
  }
  if (rightButton) {
    mode = YXTModeSafe;
    RightRelease(x, y);
    return;
  }
  YXTTreeItem* hit = item ? item : IsMouseInsideItem(x, y);
  if (item && item != current && item != pressHandled) {
    UpdateSelection(modifier, item);
  } else if (inBox || inCheckRegion) {
    // The click was on a box or a check region, so the release only resets the flags and the
    // selection stays.
    inBox = 0;
    inCheckRegion = 0;
  } else if (!hit) {
    FlushSelection(nullptr);
  } else if (itemToEdit && hit == itemToEdit) {
    if (itemToEdit->editable && editing) {
      YXTTreeItem* target = itemToEdit;
      target->EditText();
      // EditText has put the tree in edit mode, and the assignment at the end of this method would
      // undo that. If the editor could not start, the mode is no longer YXTModeEdit and the normal
      // end follows.
      if (mode == YXTModeEdit) return;
    }
  } else if (!current || current->drawn) {
    if (!hit->selected && !modifier) UpdateSelection(0, hit);
  } else {
    VerifyIndex(current);
    Draw();
    SendEvent(new YXTSelectEvent);
  }
  mode = YXTModeSafe;
}

// One selected item shows its own menu; for several, the parent of current shows the one for a
// multiple selection. Beside the items the selection is emptied and the tree's own menu opens.
void YXTTree::RightRelease(int x, int y) {
  YXTTreeItem* hit = IsMouseInsideItem(x, y);
  if (hit && !selection.empty()) {
    if (selection.size() == 1)
      selection[0]->PopupMenu(x, y, 0, 0);
    else if (current && current->parent)
      current->parent->PopupMenu(x, y, 0, 1);
  } else if (!hit) {
    FlushSelection(nullptr);
    PopupMenu(x, y);
  }
}

void YXTTree::KeyboardPopupMenu() {
  YXTTreeItem* item = selection.size() == 1 ? selection[0] : current;
  if (selection.empty() || !item) {
    PopupMenu(indent, spacing);
    return;
  }
  // The menu is placed by the item's rectangles, so the item must be drawn before they are read.
  if (!item->drawn) {
    VerifyIndex(item);
    Draw();
  }
  // The menu opens at the lower edge of the item, in line with its text, or with the whole item
  // when the text has no valid position.
  const int x = item->textRect.x >= 0 ? item->textRect.x : item->bbox.x;
  const int y = item->bbox.y + item->bbox.height;
  if (selection.size() == 1)
    item->PopupMenu(x, y, 0, 0);
  else if (item->parent)
    item->parent->PopupMenu(x, y, 0, 1);
}

void YXTTree::DoublePress(int x, int y, int modifier) {
  if (mode == YXTModeSafe || mode == YXTModeSelect) {
    YXTTreeItem* hit = IsMouseInsideItem(x, y);
    YXTTreeItem* item = current;
    // The hit only confirms that an item was struck; the action goes to current, which becomes the
    // only selected item first.
    if (hit && item) {
      FlushSelection(nullptr);
      AddToSelection(item, 1);
      item->UpdateText(1);
      if (modifier) UpdateSelection(modifier, item);
      item->ActionWhenDoubleClicked();
    }
  } else if (mode == YXTModeEdit) {
    TerminateEdition();
    // current is read after the edit has ended, since the hooks that run there may have destroyed
    // an item and cleared the pointer.
    if (current) current->ActionWhenDoubleClicked();
  }
  mode = YXTModeSafe;
}

// --- dragging ----------------------------------------------------------------------------------

void YXTTree::Invert(int on) {
  // Inverting the same pixels twice restores them. Outlines, bands and the drop line rely on this:
  // each is removed by drawing it again with the same coordinates. Copy mode must return at once,
  // or ordinary drawing would be inverted too.
  context->Change(wuxDrawFunction, on ? WUXDrawInvert : WUXDrawCopy, wuxLineWidth, 1, wuxEnd);
}

void YXTTree::PrepareDragging(int x, int y) {
  if (selection.empty()) return;
  bandX = lastX = x;
  bandY = lastY = y;
  if (!underPointer) return;
  current = underPointer;
  const int row = spacing + cellHeight;
  for (YXTTreeItem* s : selection) {
    s->relX = s->bbox.x - x;
    // The height comes from row numbers, so a selected item scrolled off the page gets an outline
    // as well. With rows of 20, current at y 100 and the pointer at 105, an item three rows below
    // gets 100 + 60 - 105 = 55.
    s->relY = current->bbox.y + (s->visibleIndex - current->visibleIndex) * row - y;
  }
}

void YXTTree::DrawSelectionBBox(int x, int y) {
  if (!IsVisible() || selection.empty() || !context) return;
  Invert(1);
  // An outline vanishes only if the second call has the same point, the same offsets and the same
  // selection as the first.
  for (YXTTreeItem* s : selection) context->DrawRectangle(x + s->relX, y + s->relY, s->bbox.width, s->bbox.height);
  Invert(0);
}

void YXTTree::MoveSelection(int x, int y) {
  DrawSelectionBBox(lastX, lastY);
  DrawSelectionBBox(x, y);
  // The hook may change the selection, so the loop runs over a copy.
  const std::vector<YXTTreeItem*> items(selection);
  for (YXTTreeItem* s : items) s->ActionWhenDragged();
}

void YXTTree::DrawDraggingBBox(int x, int y) {
  if (!context) return;
  Invert(1);
  // The band can be pulled in any direction from its origin, so the corner is the smaller of both
  // points and the size is the absolute distance.
  context->DrawRectangle(std::min<int>(bandX, x), std::min<int>(bandY, y), std::abs(x - bandX), std::abs(y - bandY));
  Invert(0);
}

// The valid-parent or valid-link look of a drop target, drawn over
// whatever the outlines show: they are taken away and put back.
void YXTTree::SetHighlight(YXTTreeItem* item, int parentOn, int linkOn) {
  if (!item || (item->validParent == parentOn && item->validLink == linkOn)) return;
  if (mode == YXTModeDrag) DrawSelectionBBox(lastX, lastY);
  item->validParent = parentOn;
  item->validLink = linkOn;
  item->UpdateText(1);
  if (mode == YXTModeDrag) DrawSelectionBBox(lastX, lastY);
}

void YXTTree::EnterItem(YXTTreeItem* item) {
  underPointer = item;
  if (mode != YXTModeDrag || selection.empty()) return;
  if (dragMode == -1) {
    // The first selected item stands for all of them while the target is shown; CopySelection asks
    // again for each item.
    YXTTreeItem* first = selection[0];
    const int parentOk = item->IsValidParent(first) ? 1 : 0;
    const int linkOk = item->IsValidLink(first) ? 1 : 0;
    if (!parentOk && !linkOk) return;
    SetHighlight(item, parentOk, linkOk);
    dropTarget = item;
  } else {
    dropTarget = nullptr;
    DrawDropLine(item, lastY, 1);
  }
}

void YXTTree::LeaveItem(YXTTreeItem* item) {
  if (mode == YXTModeDrag) {
    if (dragMode != -1) ClearDropDisplay();
    SetHighlight(item, 0, 0);
    underPointer = item;
    dropTarget = nullptr;
  }
  inItem = 0;
}

// Takes away the drop line or the onto-highlight that the drop line
// logic shows.
void YXTTree::ClearDropDisplay() {
  // The line is inverted, so drawing it again removes it; lineY of -1 means no line is shown.
  // dropPosition keeps its value and can still be read after this.
  if (lineY >= 0 && context && pixmap) {
    Invert(1);
    context->DrawLine(0, lineY, pixmap->GetXSize(), lineY);
    Invert(0);
  }
  lineY = -1;
  if (lineItem && dropPosition == 0) {
    SetHighlight(lineItem, 0, 0);
    if (dropTarget == lineItem) dropTarget = nullptr;
  }
  lineItem = nullptr;
}

void YXTTree::DrawDropLine(YXTTreeItem* item, int y, int force) {
  (void)force;
  if (!item || item->bbox.x < 0 || !IsVisible() || selection.empty() || !context) return;
  YXTTreeItem* first = selection[0];
  const int t = item->bbox.y, h = cellHeight;
  const bool accepts = item->IsValidParent(first) || item->IsValidLink(first);
  int position = -1;
  if (dragMode == 0 || dragMode == 1) {
    // An item that accepts the drop is split in thirds: with top 100 and height 18, up to 106
    // means above, up to 112 onto it, and beyond that below. One that does not accept is split in
    // halves at 109.
    if (accepts)
      position = y <= t + h / 3 ? -1 : y > t + 2 * h / 3 ? 1 : 0;
    else
      position = y > t + h / 2 ? 1 : -1;
  }
  if (item == lineItem && position == dropPosition) return;
  // This has to run before lineItem and dropPosition change, since it uses the old values to know
  // what to remove.
  ClearDropDisplay();
  if (position == 0) {
    SetHighlight(item, item->IsValidParent(first) ? 1 : 0, item->IsValidLink(first) ? 1 : 0);
    dropTarget = item;
  } else {
    // Between siblings only when their parent takes the dragged items.
    YXTTreeItem* p = item->parent;
    if (p && (p->IsValidParent(first) || p->IsValidLink(first)) && pixmap) {
      lineY = position < 0 ? t : t + h;
      Invert(1);
      context->DrawLine(0, lineY, pixmap->GetXSize(), lineY);
      Invert(0);
    }
  }
  lineItem = item;
  dropPosition = position;
}

// A drop onto an item makes the dragged ones its children or links; a drop on a line puts them
// between two siblings. Each item is asked for separately, so some may move while others are
// linked or stay.
void YXTTree::CopySelection() {
  if (selection.empty()) return;
  YXTTreeItem* first = selection[0];
  YXTTreeItem* target = dropTarget ? dropTarget : underPointer ? underPointer->parent : nullptr;
  // Onto a dragged item or into its own subtree: nothing can move.
  YXTTreeItem* up = target;
  while (up && up->level > first->level) up = up->parent;
  // The climb has brought up to the level of the first dragged item. If that ancestor is selected,
  // the target lies inside the dragged part, and a move would hang a parent below its own child.
  if (up && up->selected) {
    ClearDropDisplay();
    if (dropTarget) SetHighlight(dropTarget, 0, 0);
    dropTarget = nullptr;
    FlushSelection(nullptr);
    return;
  }
  // The selection may change while items are moved and hooks run, so the work is done on a copy.
  const std::vector<YXTTreeItem*> items(selection);
  bool moved = false;
  auto place = [](YXTTreeItem* x, YXTTreeItem* into, int index) {
    if (x->parent) x->parent->Remove(x);
    into->Add(x, index);
    // Under a collapsed or hidden parent the item takes no row.
    const int show = into->visible && into->state == YXTExpanded ? 1 : 0;
    if (x->visible != show) x->SetVisible(show);
  };
  if (dragMode == -1 || ((dragMode == 0 || dragMode == 1) && dropTarget)) {
    if (YXTTreeItem* q = dropTarget) {
      for (YXTTreeItem* x : items) {
        if (q->IsValidParent(x)) {
          place(x, q, -1);
          x->ActionWhenDropped(q);
          moved = true;
        } else if (q->IsValidLink(x)) {
          q->validLink = 0;
          x->ActionWhenLinked(q);
        }
      }
    }
  } else if (dragMode == 0 || dragMode == 1) {
    // The gap is found from the item last under the pointer. When that is the first dragged item
    // itself, P is null and nothing moves.
    YXTTreeItem* p = underPointer;
    YXTTreeItem* P = p && p != first ? p->parent : nullptr;
    int i = P ? P->GetIndex(p) : -1;
    if (P && i >= 0) {
      if (dropPosition == 1) ++i;
      // The neighbours are fetched before any item is taken out, while i still fits the list.
      YXTTreeItem* before = P->GetItem(i - 1);
      YXTTreeItem* after = P->GetItem(i);
      // Items taken out of P before the gap shift it: they land between
      // the two neighbours in the order they were selected.
      int at = i;
      // With children A B C D E, A and C dropped below D give i = 4. Both stand before the gap, so
      // at becomes 2; without them the list is B D E, and the result is B D A C E.
      for (YXTTreeItem* x : items)
        if (x->parent == P && P->GetIndex(x) < i && P->IsValidParent(x)) --at;
      std::vector<YXTTreeItem*> accepted;
      for (YXTTreeItem* x : items)
        if (P->IsValidParent(x)) {
          accepted.push_back(x);
          // The accepted items are all taken out before the first goes in; removing them one by
          // one during the insertion would shift the places counted in at.
          if (x->parent) x->parent->Remove(x);
        }
      for (YXTTreeItem* x : items) {
        if (std::find(accepted.begin(), accepted.end(), x) != accepted.end()) {
          place(x, P, at++);
          x->ActionWhenDroppedInBetween(before, after);
          moved = true;
        } else if (P->IsValidLink(x)) {
          P->validLink = 0;
          x->ActionWhenLinked(P);
        }
        // The item just handled is the left neighbour of the next: in the example A is told D and
        // E, and C is told A and E.
        before = x;
      }
    }
  }
  ClearDropDisplay();
  FlushSelection(nullptr);
  // Moved items change the rows, so the tree is remade before the final drawing; links alone do
  // not need it.
  if (moved) RemakeTree();
  if (dropTarget) SetHighlight(dropTarget, 0, 0);
  dropTarget = nullptr;
  Draw();
}

// --- in-place editing --------------------------------------------------------------------------

void YXTTree::SetItemToEdit(YXTTreeItem* item) { itemToEdit = item; }

// The flush comes first because it finishes an earlier edit while itemToEdit still names that
// item. The mode comes last, or the flush would end the new edit at once.
void YXTTree::PrepareToEdit(YXTTreeItem* item) {
  if (!item) return;
  FlushSelection(nullptr);
  AddToSelection(item, 1);
  SetItemToEdit(item);
  mode = YXTModeEdit;
}

void YXTTree::TerminateEdition() {
  if (!itemToEdit || mode != YXTModeEdit) return;
  // The mode is reset before anything else: the calls below lead back here through FlushSelection
  // and must then find no edit to finish.
  mode = YXTModeSafe;
  YXTTreeItem* item = itemToEdit;
  item->EditTextChangeCB();
  // The hook may have destroyed the item: it then forgot itself here.
  if (itemToEdit == item) {
    UpdateSelection(0, item);
    SetItemToEdit(nullptr);
  }
}

void YXTTreeItem::EditText() {
  if (!tree || !editable) return;
  tree->PrepareToEdit(this);
  StartEditor();
}

void YXTTreeItem::StartEditor() {
  if (!tree || !tree->pixmap || !tree->context) return;
  // Without a drawn row there is no place for the editor. editFlag is cleared first, so that
  // EditTextChangeCB, reached through TerminateEdition, returns without doing anything.
  if (!drawn || !editable) {
    editFlag = 0;
    tree->TerminateEdition();
    return;
  }
  WUXDrawContext* dc = tree->context;
  dc->ClearArea(textRect.x, textRect.y, textRect.width, textRect.height);
  // The editor gets at least 100 pixels for a short text: a width of 60 gives 100, a width of 140
  // gives 136.
  XOMRect r(textRect.x + 2, textRect.y + 2, textRect.width >= 100 ? textRect.width - 4 : 100, textRect.height - 4);
  const char* old = GetEditText();
  if (!old) return;
  const XOMColor& color = tree->GetTreeColor(YXTResEditColor);
  editor =
      new WUXPixmapEditor(tree->pixmap, wuxText, old, wuxJustify, 1, wuxClipRect, &r, wuxDrawColor, &color, wuxEnd);
  editFlag = 1;
  dc->Change(wuxDrawColor, &color, wuxEnd);
  // The edit color reaches one pixel beyond the editor on each side, which leaves a frame around
  // it. The context goes back to the foreground color afterwards, as the tree draws with the same
  // one.
  dc->FillRectangle(r.x - 1, r.y - 1, r.width + 2, r.height + 2);
  dc->Change(wuxDrawColor, &tree->foreground, wuxEnd);
  // Both a finished entry and a lost focus end the edit. If the two arrive one after the other,
  // the second finds the mode already changed and does nothing.
  editor->AddCallback(WUXValueChangedEvent::Code, EditorDoneCB, EvUrgent, this, nullptr);
  editor->AddCallback(WUXLoseFocusEvent::Code, EditorDoneCB, EvUrgent, this, nullptr);
  editor->Enable(1);
  editor->HighlightText();
}

void YXTTreeItem::EditorDoneCB(XOMEvent* event) {
  auto* self = static_cast<YXTTreeItem*>(event->GetTarget());
  if (self->tree) self->tree->TerminateEdition();
}

void YXTTreeItem::DropEditor() {
  if (!editor) return;
  editor->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  DestroyMatchingEvents(EvAny, -1, editor, this, nullptr, nullptr);
  editor->Enable(0);
  // The second round catches reports that disabling the editor may have caused; they would
  // otherwise reach the item after the editor is gone.
  editor->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  DestroyMatchingEvents(EvAny, -1, editor, this, nullptr, nullptr);
  // Never called from inside the editor: its reports reach the item queued.
  WUXPixmapEditor* gone = editor;
  // The member is cleared before the editor is destroyed, so code that runs during the destruction
  // sees an item without one.
  editor = nullptr;
  gone->DestroyNow();
}

void YXTTreeItem::EditTextChangeCB() {
  if (!tree || !tree->pixmap || !tree->context) return;
  if (!drawn || !editable || !editor) {
    if (editFlag) {
      editFlag = 0;
      tree->TerminateEdition();
    }
    return;
  }
  const char* old = GetEditText();
  // The text is copied because the editor that holds it is destroyed further down.
  char* fresh = strdup(editor->GetText() ? editor->GetText() : "");
  LSCEatWS(fresh);
  // An empty name is not accepted; the old text is put back and counts as unchanged. A name that
  // IsValidName refuses but leaves with some text in it is still used.
  if (!*fresh) {
    free(fresh);
    fresh = strdup(old ? old : "");
  } else if (!IsValidName(fresh) && (!fresh || !*fresh)) {
    // The hook refused the name and left nothing: the old text stays.
    free(fresh);
    fresh = strdup(old ? old : "");
  }
  if (!fresh) fresh = strdup(old ? old : "");
  // The comparison is made before SetText, as old may point to the text that call replaces.
  const bool changed = !old || strcmp(fresh, old) != 0;
  WUXDrawContext* dc = tree->context;
  int th = textRect.height;
  // The area is cleared as far as the right edge, because the editor can be wider than the text it
  // covered.
  dc->ClearArea(textRect.x + 2, textRect.y, tree->pixmap->GetXSize() - textRect.x - 2, th);
  DropEditor();
  editFlag = 0;
  if (changed)
    SetText(fresh, 0);
  else
    UpdateText(1);
  free(fresh);
  CreateSelectionRegion();
  if (bbox.x + bbox.width > tree->widest) tree->Draw();
  // The hook comes last, since it may destroy the item and nothing here touches the item after it.
  if (changed) ActionWhenNameChanged();
}

int YXTTreeItem::MouseInEditRegion(int x, int y) {
  return editFlag && editor && editor->IsEnabled() && editor->MouseToCharPosition(x, y, nullptr);
}

// --- menus ----------------------------------------------------------------------------------------

namespace {

// Shows the menu a hook built at (x, y) of the pixmap. A menu pops up only
// from its window, which the tree need not be a direct child of: the point
// is taken into the frame of the element the menu hangs on.
void PopupAt(WUXPopupItem* menu, const WUXPixmap* pixmap, int x, int y) {
  if (!menu) return;
  if (WUXParent* to = menu->GetParent()) {
    x = WUXConvertXOff(pixmap, to, x) + to->GetMargin();
    y = WUXConvertYOff(pixmap, to, y) + to->GetMargin();
  }
  menu->Popup(x, y, 1);
}

}  // namespace

void YXTTreeItem::PopupMenu(int x, int y, int dragging, int multiple) {
  if (!tree || !tree->pixmap) return;
  // popupMenu is cleared before the hook is called, so a hook that builds nothing leaves null and
  // PopupAt shows no menu instead of an old one.
  if (popupMenu) popupMenu->RequestDeferredDelete();
  popupMenu = nullptr;
  if (dragging && multiple)
    BuildMultiDraggingPopupMenu();
  else if (multiple)
    BuildMultiSelectionPopupMenu();
  else if (dragging)
    BuildDraggingPopupMenu();
  else
    BuildPopupMenu();
  PopupAt(popupMenu, tree->pixmap, x, y);
}

void YXTTree::PopupMenu(int x, int y) {
  if (!pixmap) return;
  if (popupMenu) popupMenu->DestroyNow();
  popupMenu = nullptr;
  BuildPopupMenu();
  PopupAt(popupMenu, pixmap, x, y);
}

// --- auto-scrolling ------------------------------------------------------------------------------

void YXTTree::FitEdgeRegions() {
  if (!pixmap) return;
  static const char* const kNames[4] = {"YXTTopRegion", "YXTBottomRegion", "YXTLeftRegion", "YXTRightRegion"};
  const int W = pixmap->GetXSize(), H = pixmap->GetYSize();
  // Strips of 8 pixels along the four edges, in the order top, bottom, left, right. For a pixmap
  // of 200 by 100 the bottom strip starts at y 92, and the side strips run from y 8 to the lower
  // edge.
  const XOMRect where[4] = {{0, 0, W, 8}, {0, H - 8, W, 8}, {0, 8, 8, H - 8}, {W - 8, 8, 8, H - 8}};
  for (int e = 0; e < 4; ++e) {
    const XOMRect& r = where[e];
    if (!edges[e]) {
      edges[e] =
          new WUXRegion(pixmap, kNames[e], wuxXOff, r.x, wuxYOff, r.y, wuxXSize, r.width, wuxYSize, r.height, wuxEnd);
      // The number of the edge itself is stored in the pointer; EdgeRegionCB turns it back, and
      // nothing is allocated for it.
      void* which = reinterpret_cast<void*>(static_cast<intptr_t>(e));
      edges[e]->AddCallback(WUXEnterEvent::Code, EdgeRegionCB, EvNormal, this, which);
      edges[e]->AddCallback(WUXLeaveEvent::Code, EdgeRegionCB, EvUrgent, this, which);
      continue;
    }
    if (edges[e]->GetXOff() != r.x || edges[e]->GetYOff() != r.y) edges[e]->Move(r.x, r.y);
    if (edges[e]->GetXSize() != r.width || edges[e]->GetYSize() != r.height) edges[e]->Resize(r.width, r.height);
  }
}

void YXTTree::EdgeRegionCB(XOMEvent* event) {
  auto* self = static_cast<YXTTree*>(event->GetTarget());
  self->EdgeScroll(static_cast<int>(reinterpret_cast<intptr_t>(event->GetUserData())), event->GetCode());
}

void YXTTree::EdgeScroll(int edge, int code) {
  // The strips react only while something is dragged or a band is open; otherwise the pointer
  // crosses them without effect.
  if (mode != YXTModeDrag && mode != YXTModeDragSelect) return;
  WUXRegion* region = edges[edge];
  const bool vertical = edge < 2;
  WUXScrollBar* bar = vertical ? vBar : hBar;
  int step = 0;
  if (code == WUXEnterEvent::Code && bar && bar->IsVisible()) {
    const int value = bar->GetValue();
    const int amount = vertical ? 1 : 5;
    // The step is cut to what is left of the range. Going right with value 58, view 40 and maximum
    // 100, only 2 of the usual 5 remain; going left from 3 with minimum 0 gives -3.
    if (edge == 0 || edge == 2)
      step = value > bar->GetMin() ? -std::min(amount, value - bar->GetMin()) : 0;
    else
      step = value + bar->GetViewLength() < bar->GetMax()
                 ? std::min(amount, bar->GetMax() - bar->GetViewLength() - value)
                 : 0;
  }
  const bool band = mode == YXTModeDragSelect && selectPolicy == 1;
  if (step) {
    if (vertical)
      firstRow = bar->GetValue() + step;
    else
      hOffset = bar->GetValue() + step;
    // The band's origin stays on the content it was put on.
    if (vertical)
      bandY -= step * (spacing + cellHeight);
    else
      bandX -= step;
    // Drawing the page wipes the inverted figures, so they are drawn once afterwards instead of
    // being removed first.
    Draw();
    if (band) {
      HighlightItemsInBBox(bandX, bandY, lastX, lastY, 0);
      DrawDraggingBBox(lastX, lastY);
    } else if (mode == YXTModeDrag) {
      DrawSelectionBBox(lastX, lastY);
    }
    // The region gets a new enter event after a short delay, which brings control back here and
    // scrolls on until the pointer leaves, the end is reached or the drag is over.
    if (region) region->SendDelayedEvent(new WUXEnterEvent, vertical ? 0.1 : 0.05);
    return;
  }
  Draw();
  // The pending repeat is thrown away, or it would scroll once more after the pointer has left.
  if (region) DestroyMatchingEvents(EvAny, -1, region, nullptr, nullptr, nullptr);
  if (band)
    DrawDraggingBBox(lastX, lastY);
  else if (mode == YXTModeDrag)
    DrawSelectionBBox(lastX, lastY);
}

// --- tool tips ----------------------------------------------------------------------------------

namespace {
// The item the tip was last prepared for, one for the whole program.
YXTTreeItem* gTipItem = nullptr;
}  // namespace

void YXTTree::ToolTipGoneCB(XOMEvent* event) {
  auto* self = static_cast<YXTTree*>(event->GetTarget());
  // With the pointer cleared, the tip callbacks of the items return early and do not reach for a
  // tip that is gone.
  self->toolTip = nullptr;
  gTipItem = nullptr;
}

void YXTTree::ToScreen(int* x, int* y) const {
  // The point is taken from the pixmap to its window and then to the screen. Given (0, 0), the
  // result is the screen position of the pixmap's origin.
  const WUXWindow* w = pixmap ? pixmap->GetWindow() : nullptr;
  *x = WUXConvertXOff(pixmap, nullptr, *x) + (w ? w->GetXOff() : 0);
  *y = WUXConvertYOff(pixmap, nullptr, *y) + (w ? w->GetYOff() : 0);
}

// Drops the pending tip of this item and, when it is the remembered one,
// hides the tip and forgets it.
void YXTTreeItem::HideToolTip(int dropEvents) {
  if (dropEvents || gTipItem == this) {
    DestroyMatchingEvents(EvAny, WUXPopupEvent::Code, this, nullptr, nullptr, nullptr);
    DestroyMatchingEvents(EvAny, WUXPopdownEvent::Code, this, nullptr, nullptr, nullptr);
  }
  if (gTipItem != this) return;
  gTipItem = nullptr;
  if (tree && tree->toolTip) tree->toolTip->SetVisible(0);
}

void YXTTreeItem::TextRegionCB(XOMEvent* event) {
  auto* self = static_cast<YXTTreeItem*>(event->GetTarget());
  YXTTree* tree = self->tree;
  if (!tree || !tree->toolTip || !tree->pixmap) return;
  WUXToolTip* tip = tree->toolTip;
  if (event->GetCode() == WUXEnterEvent::Code) {
    if (gTipItem == self) return;
    tip->SetVisible(0);
    tip->SetText(NLSLookup(self->text ? self->text : ""), 0);
    gTipItem = self;
    // The text is prepared now but shown only after a second, when ToolTipManagerCB gets this
    // event. Leaving the item before that drops it.
    self->SendDelayedEvent(new WUXPopupEvent, 1.0);
    return;
  }
  // Leaving the text region while still over the item (its icon) keeps
  // the tip.
  int x = 0, y = 0, ox = 0, oy = 0;
  if (WUXDisplay* display = tree->GetDisplay()) display->GetCursorPos(&x, &y);
  tree->ToScreen(&ox, &oy);
  // The cursor position is on the screen and the item is on the pixmap, so the origin is
  // subtracted: a cursor at (530, 340) with the origin at (500, 300) is tested as (30, 40).
  if (Contains(self, x - ox, y - oy)) return;
  self->HideToolTip(1);
  // HideToolTip clears the pointer only for its own item. If one is still remembered, it is
  // another item's, and that tip is hidden as well.
  if (gTipItem) {
    gTipItem = nullptr;
    tip->SetVisible(0);
  }
}

void YXTTreeItem::ToolTipManagerCB(XOMEvent* event) {
  auto* self = static_cast<YXTTreeItem*>(event->GetTarget());
  YXTTree* tree = self->tree;
  if (!tree || !tree->toolTip || !tree->pixmap) return;
  WUXToolTip* tip = tree->toolTip;
  if (event->GetCode() == WUXPopdownEvent::Code) {
    self->HideToolTip(1);
    return;
  }
  // A popdown still waiting from an earlier showing would close the new tip too soon.
  DestroyMatchingEvents(EvAny, WUXPopdownEvent::Code, self, nullptr, nullptr, nullptr);
  // Only a text cut off at the right edge needs its tip.
  if (self != gTipItem || self->bbox.x + self->bbox.width <= tree->pixmap->GetXSize()) return;
  int x = self->textRect.x, y = self->textRect.y;
  tree->ToScreen(&x, &y);
  // The tip takes its place from the pointer, so the text's corner stands in for it just while the
  // tip is shown, and the override is lifted right after.
  tip->OveridePointerPos(1, x - 1, y - 1);
  tip->SetVisible(1);
  tip->OveridePointerPos(0, -1, -1);
  // The tip closes by itself after five seconds, through the popdown branch above.
  self->SendDelayedEvent(new WUXPopdownEvent, 5.0);
}
