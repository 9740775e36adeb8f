// The colour, grey, colour-table, bitmap-colour and style pop-up grids of the drawing tool bar, and the table
// through which the viewer's colour and style buttons open them.
#include "cv/editing/pvdpopups.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "base/gdb/core/stylepools.h"
#include "base/low/environment.h"
#include "base/low/nls.h"
#include "base/omxrst/artstyle.h"
#include "base/render/objects/tyrnpct.h"
#include "base/render/renderers/tyrncolor.h"
#include "cv/editing/selectionstyles.h"
#include "cv/mapmodel/drawstyleset.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/rst.h"
#include "cv/mapmodel/rstmgr.h"
#include "cv/mapmodel/rstpreview.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/panels/fieldlist.h"
#include "cv/viewer/viewwindowcommands.h"
#include "wux/drawcontext.h"
#include "wux/events.h"
#include "wux/image.h"
#include "wux/parent.h"
#include "wux/pixmap.h"
#include "wux/pixmapbutton.h"
#include "wux/window.h"

namespace {

// The pitch of the colour grids in pixels and the height of the buttons. A 14-pixel swatch plus
// the 2 pixels AddCellButton adds fills one cell exactly, so the swatch widths below depend on
// this value.
constexpr int kCell = 16;
const XOMColor kNoneColour(190, 190, 190);

// The palette by rows, as three planes: all reds, all greens, all blues.
const unsigned char kPalette[3][49] = {
    {255, 255, 255, 255, 153, 204, 255, 225, 255, 255, 255, 102, 102, 255, 192, 255, 255,
     255, 51,  51,  204, 153, 204, 255, 255, 0,   51,  204, 102, 153, 204, 153, 0,   51,
     153, 51,  102, 153, 102, 0,   0,   102, 0,   51,  102, 51,  0,   0,   51},
    {255, 204, 204, 255, 255, 255, 204, 225, 102, 204, 255, 255, 255, 153, 192, 0,   153,
     255, 255, 204, 102, 153, 0,   102, 204, 204, 102, 51,  102, 0,   102, 153, 153, 51,
     51,  51,  0,   51,  102, 102, 0,   51,  0,   0,   51,  51,  51,  0,   0},
    {255, 204, 153, 204, 153, 255, 255, 225, 102, 51, 153, 153, 255, 255, 192, 0,   0, 0, 51, 255, 204, 153, 0, 0, 0, 0,
     255, 204, 102, 0,   0,   0,   0,   255, 102, 51, 0,   0,   0,   0,   153, 102, 0, 0, 0,  0,   0,   102, 51}};

// Only the three channels decide. The grids use this to find the cell to show pressed; where a
// colour occurs twice, the first cell wins.
bool SameRGB(const XOMColor& a, const XOMColor& b) {
  return a.GetRed() == b.GetRed() && a.GetGreen() == b.GetGreen() && a.GetBlue() == b.GetBlue();
}

}  // namespace

// ================================================================= base

PVDPopupWindow::PVDPopupWindow(WUXParent* parentOf, const char* name, int x, int y) : parent(parentOf) {
  const std::string own = name ? name : "PVDPopupWindow";
  window = new WUXWindow(parent, own.c_str(), wuxWindowStyle, 3, wuxEnd);
  // The position given is relative to the parent, so the parent's offset and its window's offset
  // are both added. Without a parent the window is not moved and x and y have no effect.
  if (parent) window->Move(parent->GetXOff() + parent->GetWinXOff() + x, parent->GetYOff() + parent->GetWinYOff() + y);
  frame = new WUXArea(window, (own + "|FrameA").c_str(), wuxFrame, 1, wuxEnd);
  // This starting width matters later: ButtonWidth never goes below the area's present width, and
  // the single-column layouts take their cell width from it, such as 90 - 2 = 88.
  area = new WUXPixmap(frame, (own + "|PVDPopupP").c_str(), wuxXSize, 90, wuxYSize, 72, wuxEnd);
}

// The callbacks carry this object as their target, so they are taken off before the window is
// popped down and destroyed; otherwise an event raised on the way could reach a half-destroyed
// popup. The images go last because the buttons show them until the window is gone.
PVDPopupWindow::~PVDPopupWindow() {
  if (window) {
    window->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    if (area) area->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    for (WUXPixmapButton* button : buttons) button->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    window->Popdown();
    window->DestroyNow();
  }
  // The popup owns both sets of pictures. Entries of the second may be null, as in the style grid,
  // which delete accepts.
  for (WUXImage* image : swatches) delete image;
  for (WUXImage* image : buttonPictures) delete image;
}

void PVDPopupWindow::Popup() {
  if (!window) return;
  // A popup can be shown more than once, and registering again would make each closing event
  // arrive several times.
  if (!registered) {
    window->AddCallback(WUXLoseFocusEvent::Code, CloseCB, EvNormal, this, nullptr);
    window->AddCallback(WUXCloseRequestEvent::Code, CloseCB, EvNormal, this, nullptr);
    registered = 1;
  }
  shown = 1;
  window->Popup(0, static_cast<const WUXArray*>(nullptr));
}

void PVDPopupWindow::Popdown() {
  // Closing once: the focus leaving and a click may both ask, and callers
  // destroy the popup on the event.
  if (!shown) return;
  // Cleared before the window goes down, so that a loss of focus caused by closing it finds the
  // popup already closed and sends no second event.
  shown = 0;
  if (window) window->Popdown();
  // This has to stay the last statement: a listener may destroy the popup here, and no member may
  // be touched afterwards.
  SendEvent(new WUXPopdownEvent(this));
}

void PVDPopupWindow::CloseCB(XOMEvent* event) {
  auto* popup = static_cast<PVDPopupWindow*>(event->GetTarget());
  // Focus moving among the grid's own buttons keeps it up.
  if (popup && WUXWindow::GetActiveWindow() != popup->window) popup->Popdown();
}

// The label's width plus 8 pixels of margin, but at least the area's present width, so that a None
// or More button spans the grid. The area must therefore have its size before such a button is
// added.
int PVDPopupWindow::ButtonWidth(const char* label) const {
  int width = 0, height = 0;
  WUXStringSize(area, NLSLookup(label), &width, &height, 0);
  return std::max(width + 8, area->GetXSize());
}

WUXPixmapButton* PVDPopupWindow::AddNoneButton(int x, int y, const char* label) {
  const char* text = label ? label : "@@None";
  noneButton = new WUXPixmapButton(area, "Color0", wuxText, NLSLookup(text), wuxEnd);
  noneButton->Resize(ButtonWidth(text), kCell);
  noneButton->Move(x, y);
  noneButton->AddCallback(WUXSelectEvent::Code, ButtonCB, EvImmediate, this, nullptr);
  // None goes to the front whenever it is added, which makes it button 0 and moves the cells up by
  // one. The grids rely on this when they turn a cell number into a button index.
  buttons.insert(buttons.begin(), noneButton);
  return noneButton;
}

// The button is kept out of the button list, so it has no index, and Choose recognises it by its
// pointer.
WUXPixmapButton* PVDPopupWindow::AddMoreButton(int x, int y, const char* label) {
  const char* text = label ? label : "@@More";
  const std::string name = std::string(text) + "PB";
  const int width = ButtonWidth(text);
  moreButton = new WUXPixmapButton(area, name.c_str(), wuxText, NLSLookup(text), wuxEnd);
  moreButton->Resize(width, kCell);
  moreButton->Move(x, y);
  // ButtonWidth returns no less than the area's width, so the area grows by at least 2 pixels
  // here: a grid 114 wide becomes 116, and a longer label widens it further.
  if (area->GetXSize() < width + 2) SizeArea(width + 2, area->GetYSize());
  moreButton->AddCallback(WUXSelectEvent::Code, ButtonCB, EvImmediate, this, nullptr);
  return moreButton;
}

// The button's index in the list is the order of the calls, so cells must be added in the order of
// their entries. The picture stays the popup's; it has to be in the swatch list as well to be
// deleted.
WUXPixmapButton* PVDPopupWindow::AddCellButton(int x, int y, WUXImage* picture) {
  auto* button = new WUXPixmapButton(area, "Button", wuxImage, picture, wuxEnd);
  const int width = picture ? picture->GetXSize() + 2 : kCell;
  button->Resize(std::max(width, kCell), kCell);
  button->Move(x, y);
  button->AddCallback(WUXSelectEvent::Code, ButtonCB, EvImmediate, this, nullptr);
  buttons.push_back(button);
  return button;
}

void PVDPopupWindow::SetSeparator(int x, int y) {
  separatorX = x;
  separatorY = y;
  // The line can't be drawn before the area is realized, so the drawing waits for that event. A
  // negative coordinate means no separator.
  if (x >= 0 && y >= 0) area->AddCallback(WUXRealizeEvent::Code, RealizeCB, EvNormal, this, nullptr);
}

void PVDPopupWindow::RealizeCB(XOMEvent* event) {
  if (auto* popup = static_cast<PVDPopupWindow*>(event->GetTarget())) popup->DrawSeparator();
}

void PVDPopupWindow::DrawSeparator() {
  if (separatorX < 0 || separatorY < 0 || !area->IsRealized()) return;
  const XOMColor black(0, 0, 0);
  WUXDrawContext context(area, wuxForeground, &black, wuxEnd);
  // A band of 4 pixels around the line is cleared first. Both ends keep the distance separatorX
  // from the edges, hence twice that value off the width.
  context.ClearArea(separatorX, separatorY - 2, area->GetXSize() - 2 * separatorX, 4);
  context.DrawLine(separatorX, separatorY, area->GetXSize() - separatorX, separatorY);
}

// The window, its frame and the drawing area are nested and must keep one size, so resize them
// through here and not one by one.
void PVDPopupWindow::SizeArea(int width, int height) {
  area->Resize(width, height);
  frame->Resize(width, height);
  window->Resize(width, height);
}

// Takes ownership of both pictures. They are stored under the same index, so a call is needed for
// each entry even when there is no button picture, which is then passed as null.
void PVDPopupWindow::AddEntryPictures(WUXImage* swatch, WUXImage* buttonPicture) {
  swatches.push_back(swatch);
  buttonPictures.push_back(buttonPicture);
}

// An index outside the list is ignored, so a grid that ended up without cells can still ask for
// its default one.
void PVDPopupWindow::PressButton(int index) {
  if (index >= 0 && index < static_cast<int>(buttons.size())) buttons[index]->SetPressed(1);
}

WUXPixmapButton* PVDPopupWindow::GetPressedButton() const {
  for (WUXPixmapButton* button : buttons)
    if (button->GetPressed()) return button;
  return nullptr;
}

// Sets the result to 1 for More, -1 for None and 0 for a cell. Only a cell sets the index and the
// picture; after More or None they keep their earlier values, so a reader must test the result
// first.
void PVDPopupWindow::Choose(WUXPixmapButton* button) {
  if (button == moreButton) {
    result = 1;
  } else if (button == noneButton) {
    result = -1;
  } else {
    const auto found = std::find(buttons.begin(), buttons.end(), button);
    if (found == buttons.end()) return;
    result = 0;
    chosenIndex = static_cast<int>(found - buttons.begin());
    // The style grid has no picture entry for its None button, so its last cell lies one past the
    // pictures: with 25 styles the last button has index 25 and the list ends at 24. The bound
    // gives null there.
    chosenPicture = chosenIndex < static_cast<int>(buttonPictures.size()) ? buttonPictures[chosenIndex] : nullptr;
  }
  // The choice is announced while the popup is still up, and Popdown uses the object afterwards. A
  // listener must not destroy the popup on this event but wait for the popdown event.
  SendEvent(new WUXSelectEvent(this));
  Popdown();
}

void PVDPopupWindow::ButtonCB(XOMEvent* event) {
  auto* popup = static_cast<PVDPopupWindow*>(event->GetTarget());
  if (popup) popup->Choose(dynamic_cast<WUXPixmapButton*>(event->GetSource()));
}

// ================================================================= colours

PVDColorPopupWindow::PVDColorPopupWindow(WUXParent* parent, const char* name, int x, int y, int kindOf)
    : PVDPopupWindow(parent, name, x, y), kind(kindOf) {}

PVDColorPopupWindow::PVDColorPopupWindow(WUXParent* parent, const char* name, int x, int y, int kindOf,
                                         const XOMColor* colour, int rowsOf, int columnsOf, int withNone, int withMore)
    : PVDPopupWindow(parent, name, x, y), kind(kindOf) {
  rows = rowsOf == -1 ? 7 : rowsOf;
  columns = columnsOf == -1 ? 7 : columnsOf;
  // The palette holds 49 colours, so a grid asking for more, or for no rows or columns, becomes 7
  // by 7: 4 by 12 stays as asked, 5 by 10 does not.
  if (rows < 1 || columns < 1 || rows * columns >= 50) rows = columns = 7;
  AddNoneEntry();
  for (int i = 0; i < rows * columns; ++i) AddEntry(XOMColor(kPalette[0][i], kPalette[1][i], kPalette[2][i]), 14, kind);
  LayOutGrid(withNone, withMore, colour);
}

// Adds only the entry, not the button. The grids call it before their colours so that it takes
// index 0, matching the place AddNoneButton gives its button.
void PVDColorPopupWindow::AddNoneEntry() {
  colours.push_back(kNoneColour);
  AddEntryPictures(new WUXImage(14, 14, kNoneColour),
                   GetColourButtonImage(area, 2, kNoneColour.GetRed(), kNoneColour.GetGreen(), kNoneColour.GetBlue()));
}

// The colour, its swatch and its button picture are added together, so one index serves all three
// lists. The lower bound on the width guards against narrow cells, since callers pass the cell
// width less 2.
void PVDColorPopupWindow::AddEntry(const XOMColor& colour, int swatchWidth, int pictureKind) {
  colours.push_back(colour);
  AddEntryPictures(new WUXImage(std::max(1, swatchWidth), 14, colour),
                   GetColourButtonImage(area, pictureKind, colour.GetRed(), colour.GetGreen(), colour.GetBlue()));
}

void PVDColorPopupWindow::LayOutGrid(int withNone, int withMore, const XOMColor* colour) {
  const int none = withNone ? 1 : 0;
  // The 39 pixels cover the None row (16), the separator with the More button (21) and a margin of
  // 2, and the parts not wanted are taken off again. Seven rows with both give 151; with neither,
  // 114.
  SizeArea(columns * kCell + 2, rows * kCell - (withMore ? 0 : 21) - (withNone ? 0 : 16) + 39);
  if (withNone) AddNoneButton(0, 0, nullptr);
  // Without None the cells start with the grey entry.
  const int first = none;
  // The colour list holds one entry more than the palette cells. With None, entry 0 is set aside;
  // without it the grey takes the first cell and, in a full 7 by 7 grid, the last colour drops
  // out.
  const int cells = std::min(rows * columns, static_cast<int>(colours.size()) - first);
  for (int i = 0; i < cells; ++i)
    AddCellButton((i % columns) * kCell, (i / columns + none) * kCell, swatches[first + i]);
  if (withMore) {
    SetSeparator(0, (rows + none) * kCell + 2);
    AddMoreButton(0, (rows + none) * kCell + 5, "@MoreColours:More Colors...");
  }
  // The first cell is pressed when no colour is given or none matches. Cell i is button none + i,
  // as None comes first in the list.
  int pressed = none;
  if (colour)
    for (int i = 0; i < cells; ++i)
      if (SameRGB(colours[first + i], *colour)) {
        pressed = none + i;
        break;
      }
  PressButton(pressed);
}

// Null after More or None. The pointer leads into the popup's own list, so it must not be used
// once the popup is destroyed.
const XOMColor* PVDColorPopupWindow::GetChosenColor() const {
  if (result != 0 || chosenIndex < 0 || chosenIndex >= static_cast<int>(colours.size())) return nullptr;
  return &colours[chosenIndex];
}

// A popup with a single colour cell across its full width, under None where that is wanted.
PVDColorBitmapPopupWindow::PVDColorBitmapPopupWindow(WUXParent* parent, const char* name, int x, int y, int kind,
                                                     const XOMColor* colour, int withNone)
    : PVDColorPopupWindow(parent, name, x, y, kind) {
  rows = columns = 1;
  int width = area->GetXSize();
  if (withNone) {
    AddNoneEntry();
    // Measured before the area is resized, and 2 pixels wider for the cell's border. A short label
    // gives 90 + 2 = 92, and the height of 32 holds the two 16-pixel rows.
    width = ButtonWidth("@@None") + 2;
    SizeArea(width, 32);
    AddNoneButton(0, 0, nullptr);
  }
  AddEntry(colour ? *colour : XOMColor(255, 0, 0), width - 2, kind);
  AddCellButton(0, withNone ? kCell : 0, swatches.back());
  // The colour's cell was added last, so this presses it with or without None before it.
  PressButton(static_cast<int>(buttons.size()) - 1);
}

PVDGreyPopupWindow::PVDGreyPopupWindow(WUXParent* parent, const char* name, int x, int y, int kind,
                                       const XOMColor* colour, int withNone, int withMore)
    : PVDColorPopupWindow(parent, name, x, y, kind) {
  rows = columns = 7;
  AddNoneEntry();
  for (int i = 0; i < 49; ++i) {
    // The integer division gives steps of 5, so the levels run from 0 to 48 * 5 = 240 and the grid
    // stops short of full white.
    const int level = i * (256 / 49);
    AddEntry(XOMColor(level, level, level), 14, kind);
  }
  LayOutGrid(withNone, withMore, colour);
}

// The child may be the colour table itself or a layer that refers to one, so both are tried. A
// null layer, or a child of another type, gives null, which the grid treats as a table of size 0.
TYRNPCT* PVDPCTPopupWindow::LayerPCT(TYRNObject* layer) {
  TYRNObject* child = layer ? layer->GetNamedChild("PCT") : nullptr;
  if (auto* pct = dynamic_cast<TYRNPCT*>(child)) return pct;
  if (auto* pctLayer = dynamic_cast<TYRNPCTLayer*>(child)) return pctLayer->GetPCTRef();
  return nullptr;
}

PVDPCTPopupWindow::PVDPCTPopupWindow(WUXParent* parent, const char* name, int x, int y, int kind, TYRNObject* layerOf,
                                     const XOMColor* colour, int withNone, int)
    : PVDColorPopupWindow(parent, name, x, y, kind), layer(layerOf), pct(LayerPCT(layerOf)) {
  const int size = pct ? pct->GetSize() : 0;
  const int none = withNone ? 1 : 0;
  // Looks for the largest square, from 7 by 7 down to 3 by 3, that the table can fill. With 20
  // entries, 49, 36 and 25 are too many and n stops at 4, which shows 16 entries and leaves 4 for
  // More. Below 9 entries n ends at 2 and the column is used.
  int n = 7;
  while (n >= 3 && n * n > size) --n;
  int cellWidth = kCell;
  if (n >= 3) {
    rows = columns = n;
  } else {
    // Too few entries for a square: one column of them.
    rows = size;
    columns = 1;
    cellWidth = area->GetXSize() - 2;
  }
  const int cells = std::min(size, rows * columns);
  // Only a square can leave entries over, since the single column has a row for each one.
  const bool more = size > cells;
  if (more) {
    int textWidth = 0, textHeight = 0;
    WUXStringSize(area, NLSLookup("@MoreColours:More Colors..."), &textWidth, &textHeight, 0);
    const int width = std::max(textWidth, columns * cellWidth) + 2;
    SizeArea(width, (rows + none) * kCell + 23);
    // The cells are stretched to share the width the label needs. For a label of 100 pixels over 4
    // columns the width is 102 and each cell gets 25 instead of 16.
    cellWidth = (width - 2) / columns;
  } else {
    SizeArea(columns * cellWidth + 2, (rows + none) * kCell + 2);
  }
  AddNoneEntry();
  for (int i = 0; i < cells; ++i) {
    // The table is read only inside this loop, which doesn't run when there is no table because
    // cells is then 0.
    const TYRNPCTEntry* entry = pct->GetEntryRef(i);
    AddEntry(XOMColor(entry->red, entry->green, entry->blue), cellWidth - 2, 2);
  }
  if (withNone) AddNoneButton(0, 0, nullptr);
  for (int i = 0; i < cells; ++i)
    AddCellButton((i % columns) * cellWidth, (i / columns + none) * kCell, swatches[1 + i]);
  if (more) {
    SetSeparator(0, (rows + none) * kCell);
    AddMoreButton(0, (rows + none) * kCell + 5, "@MoreColours:More Colors...");
  }
  // Unlike LayOutGrid, this leaves the cells unpressed when no entry shown has the colour, as when
  // it lies beyond the cells on show.
  if (colour)
    for (int i = 0; i < cells; ++i)
      if (SameRGB(colours[1 + i], *colour)) {
        PressButton(none + i);
        break;
      }
}

// ================================================================= styles

namespace {

// The preview on the parent's background in place of white.
WUXImage* StylePicture(RSTAbstract* table, int code, const XOMColor& background) {
  // Returns a new picture that the caller owns, or null if the preview yields no image. The
  // preview's image is copied and deleted here.
  RSTPreview preview(nullptr, 29, 29);
  preview.DrawStyle(table, 1.0, code, -1, nullptr, 0.0, "T", 0, 6);
  WUXImage* drawn = preview.GetImage();
  if (!drawn) return nullptr;
  auto* picture = new WUXImage(*drawn);
  delete drawn;
  unsigned char* planes[3] = {picture->GetRedData(), picture->GetGreenData(), picture->GetBlueData()};
  const unsigned char back[3] = {static_cast<unsigned char>(background.GetRed()),
                                 static_cast<unsigned char>(background.GetGreen()),
                                 static_cast<unsigned char>(background.GetBlue())};
  // Only pure white is replaced, and that includes white drawn by the style itself. Pictures in
  // another format, or lacking a plane, stay as they are.
  if (picture->GetFormat() == WUXImageRGB && planes[0] && planes[1] && planes[2]) {
    const int pixels = picture->GetXSize() * picture->GetYSize();
    for (int p = 0; p < pixels; ++p)
      if (planes[0][p] == 255 && planes[1][p] == 255 && planes[2][p] == 255)
        for (int c = 0; c < 3; ++c) planes[c][p] = back[c];
  }
  return picture;
}

}  // namespace

PVDStylePopupWindow::PVDStylePopupWindow(WUXParent* parent, const char* name, int x, int y, int kindOf,
                                         const ARTStyle_t*, RSTAbstract* given)
    : PVDPopupWindow(parent, name, x, y), table(given), kind(kindOf) {
  // Without a table from the caller the stock one is opened, and ownsTable makes the destructor
  // destroy it. A table passed in is left to the caller.
  if (!table) {
    const char* path = IMPMunge("$ZYQHOME/etc/%s", "zyq.rst");
    table = RSTMgr::GetIndirectRSTByName(path, 1);
    ownsTable = table != nullptr;
  }
  const int total = table ? table->GetNumREPStyles() : 0;
  rows = columns = 5;
  // Below 25 styles the columns shrink until they divide the count evenly: 12 styles give 4
  // columns and 3 rows, 7 give one column of 7. An empty table ends at one by one.
  if (total < rows * columns) {
    columns = 5;
    while (columns > 1 && (total == 0 || total % columns != 0)) --columns;
    rows = std::max(1, total / columns);
  }
  constexpr int kStyleCell = 32;
  // The 39 extra pixels hold None above the cells and the separator and More below. With 5 rows
  // the height is 199: cells from 16 to 176, the line at 178 and More from 181.
  SizeArea(columns * kStyleCell + 2, rows * kStyleCell + 39);
  AddNoneButton(0, 0, nullptr);
  // The style types follow the part kinds of the buttons.
  const int wanted = SelectionStyleKind(kind);
  const XOMColor background = parent ? static_cast<WUXElement*>(parent)->GetBackground() : XOMColor(192, 192, 192);
  for (ARTStyle_t* style = table ? table->GetFirstStyle() : nullptr;
       style && static_cast<int>(codes.size()) < rows * columns; style = table->GetNextStyle(style)) {
    if (ARTGetStyleType(style, 1) != wanted) continue;
    // A style the devices cannot draw still gets its cell.
    WUXImage* picture = StylePicture(table, style->id, background);
    if (!picture) picture = new WUXImage(29, 29, background);
    const int i = static_cast<int>(codes.size());
    // The id is kept instead of the pointer, and GetChosenStyle looks the style up again. The ids
    // and the cells must grow together, so a style skipped above adds neither.
    codes.push_back(style->id);
    AddEntryPictures(picture, nullptr);
    AddCellButton((i % columns) * kStyleCell, (i / columns) * kStyleCell + kCell, picture);
  }
  SetSeparator(0, rows * kStyleCell + 18);
  AddMoreButton(0, rows * kStyleCell + 21, "@MoreStyle:More Styles...");
}

PVDStylePopupWindow::~PVDStylePopupWindow() {
  if (ownsTable)
    if (auto* rst = dynamic_cast<RST*>(table)) rst->DestroyNow();
}

ARTStyle_t* PVDStylePopupWindow::GetChosenStyle() const {
  // Button 0 is None and has no id, so the cell number is one less than the button index. The
  // style returned belongs to the table; when the popup opened that table itself, the style must
  // not be used after the popup is destroyed.
  const int cell = chosenIndex - 1;
  if (result != 0 || !table || cell < 0 || cell >= static_cast<int>(codes.size())) return nullptr;
  return table->GetStyleById(codes[cell]);
}

// ================================================================= the tool bar's pop-ups

namespace {

// Null without a current project, in which case the colour-table popup offers None alone.
TYRNObject* ActiveLayer() {
  TYRNProject* project = TYRNGetCurrentProject();
  return project ? project->GetActiveObject("MapActiveLayer") : nullptr;
}

// The name alone picks the type of grid, and an unknown or null one gives null. The start colour
// is red when none is given; it is a local, so the popups may use its address only while they are
// constructed.
XOMEvObject* CreateColourPopup(const char* name, WUXParent* parent, const TYRNColor* present) {
  if (!name) return nullptr;
  XOMColor colour(255, 0, 0);
  if (present) colour = present->GetXOMColor();
  const std::string which = name;
  if (which == "ColorBitmapPopup") return new PVDColorBitmapPopupWindow(parent, name, 0, 0, 2, &colour, 1);
  if (which == "ColorGreyPopup") return new PVDGreyPopupWindow(parent, name, 0, 0, 2, &colour, 1, 1);
  if (which == "ColorPCTPopup") return new PVDPCTPopupWindow(parent, name, 0, 0, 2, ActiveLayer(), &colour, 1, 1);
  // The order is that of the colour kinds, because the position in this list is passed on as the
  // kind: line, text, fill, pattern, symbol.
  static const char* const kGrids[] = {"ColorLinePopup", "ColorTextPopup", "ColorFillPopup", "ColorPatternPopup",
                                       "ColorSymbolPopup"};
  for (int kind = 0; kind < 5; ++kind)
    if (which == kGrids[kind]) return new PVDColorPopupWindow(parent, name, 0, 0, kind, &colour, 7, 7, 1, 1);
  return nullptr;
}

XOMEvObject* CreateStylePopup(int buttonType, WUXParent* parent, TYRNMap* map) {
  const int part = SelectionStyleKind(buttonType);
  const ARTStyle_t* current = map && part ? map->GetDrawingSettings().GetStyle(part) : nullptr;
  return new PVDStylePopupWindow(parent, "StylePopup", 0, 0, buttonType, current);
}

void Show(XOMEvObject* popup) {
  if (auto* window = dynamic_cast<PVDPopupWindow*>(popup)) window->Popup();
}

// An object that is not one of these popups gives the same answer as choosing None.
int Answer(XOMEvObject* popup) {
  auto* window = dynamic_cast<PVDPopupWindow*>(popup);
  return window ? window->GetResult() : -1;
}

// The caller reads the colour at once; one is kept for it.
const TYRNColor* ChosenColour(XOMEvObject* popup) {
  // The colour returned stays valid until the next call that finds one, which destroys it. A call
  // after None or More returns null and leaves it alone.
  static TYRNColor* chosen = nullptr;
  auto* window = dynamic_cast<PVDColorPopupWindow*>(popup);
  const XOMColor* colour = window ? window->GetChosenColor() : nullptr;
  if (!colour) return nullptr;
  if (chosen) chosen->DestroyNow();
  chosen = new TYRNColor(nullptr, "PVDChosenColor", colour);
  return chosen;
}

const ARTStyle_t* ChosenStyle(XOMEvObject* popup) {
  auto* window = dynamic_cast<PVDStylePopupWindow*>(popup);
  return window ? window->GetChosenStyle() : nullptr;
}

// The entries are matched by position, so their order must follow the members of the hook
// structure.
const TYRNStylePopupHooks kPopups{CreateColourPopup, CreateStylePopup, Show, Answer, ChosenColour, ChosenStyle};

}  // namespace

// The address of the table is handed over, which is why the table has static storage and not that
// of a local.
void PVDInstallPopups() { TYRNSetStylePopupHooks(&kPopups); }
