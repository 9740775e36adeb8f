// The field entries that draw a colour, an RGB triple, a colour text or an
// image; the list's field and arrow button, its adding and selection of
// entries, the pop-up grid it opens, and the keys that cycle the choice.
#include "wux/yxt/yxtgraphiclist.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "base/low/debug.h"
#include "base/low/nls.h"
#include "wux/display.h"
#include "wux/drawcontext.h"
#include "wux/events.h"
#include "wux/image.h"
#include "wux/pixmap.h"
#include "wux/pixmapbutton.h"
#include "wux/window.h"
#include "wux/yxt/yxtlayout.h"

// --- field entries ---------------------------------------------------------------------

bool GraphicInfo::Clear(WUXElement* cell, WUXDrawContext* context) {
  // Draw in each kind of entry starts with this call and goes on only when it returns true, so it
  // also serves as their null check. An entry that has nothing to paint leaves the cell blank, not
  // showing the previous choice.
  if (!cell || !context) return false;
  context->ClearArea(0, 0, cell->GetXSize(), cell->GetYSize());
  return true;
}

void GraphicInfo::Fill(WUXElement* cell, WUXDrawContext* context, const XOMColor& color) {
  // The draw context is handed the address of a colour that isn't const, so it gets a local copy,
  // which lives until the rectangle is filled. Cell and context must not be null here; Clear has
  // tested them.
  XOMColor paint = color;
  context->Change(wuxDrawFunction, 0, wuxDrawColor, &paint, wuxEnd);
  context->FillRectangle(0, 0, cell->GetXSize(), cell->GetYSize());
}

// Keeps a copy of its own, so the caller's colour may go away after the call. A null colour is
// stored as null and draws as a blank cell.
XOMColorGI::XOMColorGI(const XOMColor* color) : color(color ? new XOMColor(*color) : nullptr) {
  DebugOver(2, "<XOMColorGI::XOMColorGI>\n");
}
XOMColorGI::~XOMColorGI() {
  DebugOver(2, "<XOMColorGI::~XOMColorGI>\n");
  delete color;
}
void XOMColorGI::Draw(WUXElement* cell, WUXDrawContext* context) {
  DebugOver(2, "<XOMColorGI::Draw>\n");
  if (Clear(cell, context) && color) Fill(cell, context, *color);
}

RGBColorGI::RGBColorGI(unsigned char r, unsigned char g, unsigned char b) : red(r), green(g), blue(b) {
  DebugOver(2, "<RGBColorGI::RGBColorGI>\n");
}
void RGBColorGI::Draw(WUXElement* cell, WUXDrawContext* context) {
  DebugOver(2, "<RGBColorGI::Draw>\n");
  if (Clear(cell, context)) Fill(cell, context, XOMColor(red, green, blue));
}

CharColorGI::CharColorGI(const char* text) : text(text ? strdup(text) : nullptr) {
  DebugOver(2, "<CharColorGI::CharColorGI>\n");
}
CharColorGI::~CharColorGI() {
  DebugOver(2, "<CharColorGI::~CharColorGI>\n");
  // The text comes from strdup, so it must go back through free and not delete.
  free(text);
}
void CharColorGI::Draw(WUXElement* cell, WUXDrawContext* context) {
  DebugOver(2, "<CharColorGI::Draw>\n");
  XOMColor color;
  // The text is parsed on each drawing and not when the entry is made, so a text that is no colour
  // is still accepted as an entry and shows as a blank cell.
  if (Clear(cell, context) && YXTParseColorText(text, &color)) Fill(cell, context, color);
}

// Copied like the colour in XOMColorGI, and deleted with the entry.
ImageGI::ImageGI(const WUXImage* image) : image(image ? new WUXImage(*image) : nullptr) {
  DebugOver(2, "<ImageGI::ImageGI>\n");
}
ImageGI::~ImageGI() {
  DebugOver(2, "<ImageGI::~ImageGI>\n");
  delete image;
}
void ImageGI::Draw(WUXElement* cell, WUXDrawContext* context) {
  DebugOver(2, "<ImageGI::Draw>\n");
  if (Clear(cell, context) && image) context->DrawImage(image, 0, 0, 0, 0, cell->GetXSize(), cell->GetYSize());
}

// --- the list --------------------------------------------------------------------------

namespace {

WUXResList* gDefaults = nullptr;

// Setting the pointer back to null lets ClassDefaults build the list anew if it is asked for after
// the cleanup.
void CleanupDefaults() {
  delete gDefaults;
  gDefaults = nullptr;
}

const WUXResList* ClassDefaults() {
  if (!gDefaults) gDefaults = WUXMakeClassDefaults(CleanupDefaults, wuxMargin, 2, wuxFrame, 0);
  return gDefaults;
}

// The pop-up's buttons fill the field's width: columns of 0 or less count
// as one, so the width is never divided by them.
int CellWidth(int width, int margin, int columns) {
  // There is a margin on both sides of every column, hence one more margin than columns. A width
  // of 100 with margin 2 and 4 columns gives (100 - 10) / 4, which is 22 in whole pixels.
  columns = std::max(1, columns);
  return (width - margin * (columns + 1)) / columns;
}

}  // namespace

// The base class is given an empty resource list. The caller's resources are applied further down
// by SetupResources, which reads and changes the pop-up and so can't run before that exists.
YXTGraphicList::YXTGraphicList(WUXParent* parent, const char* name, const WUXResList& resources)
    : WUXArea(parent, name, WUXResList()) {
  DebugOver(2, "<YXTGraphicList::YXTGraphicList>\n");
  YXTRegisterResources();
  // No user data is passed, because RealizeCB finds the list as the event's target.
  AddCallback(WUXRealizeEvent::Code, RealizeCB, EvLow, nullptr, nullptr);
  mainArea = new WUXArea(this, "YXTGraphicList_MainArea", wuxResizable, 3, wuxFrameStyle, 2, wuxMargin, 1, wuxLeftFlush,
                         1, wuxTopFlush, 1, wuxEnd);
  mainPixmap = new WUXPixmap(mainArea, "YXTGraphicList_MainPixmap", wuxBackingStore, 1, wuxXSize, 14, wuxYSize, 10,
                             wuxResizable, 3, wuxLeftFlush, 1, wuxTopFlush, 1, wuxEnd);
  mainPixmap->AddCallback(WUXKeyPressEvent::Code, KeyCB, EvUrgent, nullptr, this);
  buttonPixmap = new WUXPixmap(this, "YXTGraphicList_ButtonPixmap", wuxXSize, 12, wuxYSize,
                               std::max(1, mainArea->GetClientYSize()), wuxResizable, 3, wuxBackingStore, 1, wuxEnd);
  pixmapButton = new WUXPixmapButton(buttonPixmap, "YXTGraphicList_PixmapButton", wuxButtonStyle, 1, wuxXSize, 12,
                                     wuxYSize, buttonPixmap->GetYSize(), wuxEnd);
  pixmapButton->AddCallback(WUXButtonPressEvent::Code, ArrowCB, EvNormal, nullptr, this);
  context = new WUXDrawContext(mainPixmap, wuxEnd);
  // Rows, columns, margin and cell height come from the caller, or default to 20, 1, 2 and 10. The
  // cell width of 10 lasts only until ChangeGeometry below works it out from the width of the
  // field.
  const WUXResList& given = resources;
  popup = new YXTPopupGraphicList(this, "YXTGraphicList_DropList", YXTGLBothButtons, YXTResRows,
                                  given.GetInt(YXTResRows, 20), YXTResColumns, given.GetInt(YXTResColumns, 1),
                                  wuxMargin, given.GetInt(wuxMargin, 2), YXTResCellHeight,
                                  given.GetInt(YXTResCellHeight, 10), YXTResCellWidth, 10, wuxEnd);
  popup->AddCallback(WUXSelectEvent::Code, SelectCB, EvUrgent, nullptr, this);
  popup->AddCallback(WUXPopdownEvent::Code, PopdownCB, EvUrgent, nullptr, this);
  if (!resources.IsEmpty())
    SetupResources(resources);
  else
    popup->Change(wuxMargin, 3, wuxEnd);
  ChangeGeometry();
  SetSelection(0, 0);
}

YXTGraphicList::~YXTGraphicList() {
  // Empty also clears the field and empties the pop-up, so it has to run while these child
  // elements still exist. The 0 keeps it from sending an event from a list that is being
  // destroyed.
  Empty(0);
  entries.DestroyContents();
}

void YXTGraphicList::SetupResources(const WUXResList& resources) {
  WUXResList own(resources);
  own.AttachResList(ClassDefaults());
  WUXArea::SetResources(own);
  // Rows, columns and cell height fall back to what the pop-up has now, so a list of resources
  // that names only some of them leaves the others as they were.
  const int columns = own.GetInt(YXTResColumns, popup->GetNumColumns());
  const int margin = own.GetInt(wuxMargin, 2);
  popup->Change(wuxMargin, margin, YXTResRows, own.GetInt(YXTResRows, popup->GetNumRows()), YXTResColumns, columns,
                YXTResCellHeight, own.GetInt(YXTResCellHeight, popup->GetDefaultHeight()), YXTResCellWidth,
                CellWidth(GetClientXSize(), margin, columns), wuxEnd);
}

void YXTGraphicList::UpdatePopupWidth() {
  // Margin and columns are read back from the pop-up, so this can be called after either of them
  // or the field's width has changed.
  popup->Change(YXTResCellWidth, CellWidth(GetClientXSize(), popup->GetInsideMargin(), popup->GetNumColumns()), wuxEnd);
}

void YXTGraphicList::ChangeGeometry() {
  const int w = GetClientXSize(), h = GetClientYSize();
  const int bw = buttonPixmap->GetXSize();
  // The order matters: the inner pixmap takes its size from the area placed here, and the button
  // starts 2 pixels after the area's new right edge. With a client width of 100 and a button of
  // 12, the area gets 86.
  YXTPutAt(mainArea, mainArea->GetXOff(), mainArea->GetYOff(), w - bw - 2, h);
  YXTPutAt(mainPixmap, mainPixmap->GetXOff(), mainPixmap->GetYOff(), mainArea->GetClientXSize(),
           mainArea->GetClientYSize());
  YXTPutAt(buttonPixmap, mainArea->GetXOff() + mainArea->GetXSize() + 2, mainArea->GetYOff(), bw, h);
  YXTPutAt(pixmapButton, 0, 0, bw, h);
  UpdatePopupWidth();
  // The constructor calls this before the element is realized, and then only the layout is done.
  // RealizeCB calls it again for the painting.
  if (IsRealized()) {
    WUXArea::ChangeGeometry();
    PaintSelection();
    PaintButton();
  }
}

void YXTGraphicList::RealizeCB(XOMEvent* event) {
  auto* list = static_cast<YXTGraphicList*>(event->GetTarget());
  if (list) list->ChangeGeometry();
}

// A black triangle pointing down on the control face, burnt into an image
// of the button's size.
void YXTGraphicList::PaintButton() {
  const int a = pixmapButton->GetXSize(), b = pixmapButton->GetYSize();
  if (a <= 0 || b <= 0) return;
  WUXDisplay* display = GetDisplay() ? GetDisplay() : WUXDisplay::GetDefaultDisplay();
  const XOMColor face = display ? display->GetCtrlColor(0) : XOMColor(192, 192, 192);
  WUXImage image(a, b, face);
  unsigned char* planes[3] = {image.GetRedData(), image.GetGreenData(), image.GetBlueData()};
  int x = a / 4, width = a / 2;
  for (int y = (b - a / 2) / 2; width > 0; ++y, ++x, width -= 2) {
    // A button wider than it is tall can put rows above or below the image. They are skipped, but
    // the loop still steps on, so the visible rows keep their shape.
    if (y < 0 || y >= b) continue;
    for (int i = x; i < x + width && i < a; ++i)
      for (unsigned char* plane : planes)
        if (plane) plane[int64_t(y) * a + i] = 0;
  }
  pixmapButton->SetImage(&image, 0, 1);
}

// --- adding ----------------------------------------------------------------------------

void YXTGraphicList::Notify(int notify) {
  // Tells that the entries changed. A change of the choice is sent by SetSelection as a
  // WUXSelectEvent instead.
  if (notify) SendEvent(new WUXValueChangedEvent);
}

// The list owns the entry from here on, and DestroyContents in Empty or in the destructor deletes
// it.
void YXTGraphicList::AddEntry(GraphicInfo* entry) { entries.Add(entry); }

// Each single Add puts the entry into this list and into the pop-up. The two must keep the same
// order, because SelectCB uses the pop-up's index for this list's entries.
void YXTGraphicList::Add(unsigned char r, unsigned char g, unsigned char b, int notify) {
  AddEntry(new RGBColorGI(r, g, b));
  popup->Add(r, g, b);
  Notify(notify);
}

void YXTGraphicList::Add(const unsigned char* planes, int count, int notify) {
  const int n = planes ? YXTColorPlaneCount(count) : 0;
  // The planes follow each other: for two colours the bytes are r0 r1 g0 g1 b0 b1. Each colour is
  // added without an event, and one event is sent for the whole batch.
  for (int i = 0; i < n; ++i) Add(planes[i], planes[n + i], planes[2 * n + i], 0);
  if (n > 0) Notify(notify);
}

void YXTGraphicList::Add(const XOMColor* color, int notify) {
  if (!color) return;
  AddEntry(new XOMColorGI(color));
  popup->Add(color);
  Notify(notify);
}

void YXTGraphicList::Add(XOMColor** colors, int count, int notify) {
  if (!colors || count <= 0) return;
  // A null among the colours is skipped by the single Add and leaves no gap, so the colour after
  // it takes its index. The event is sent even if nothing was added.
  for (int i = 0; i < count; ++i) Add(colors[i], 0);
  Notify(notify);
}

void YXTGraphicList::Add(const WUXImage* image, int notify) {
  if (!image) return;
  AddEntry(new ImageGI(image));
  popup->Add(image);
  Notify(notify);
}

void YXTGraphicList::Add(WUXImage** images, int count, int notify) {
  if (!images || count <= 0) return;
  for (int i = 0; i < count; ++i) Add(images[i], 0);
  Notify(notify);
}

void YXTGraphicList::Add(const char* colorText, int notify) {
  if (!colorText) return;
  AddEntry(new CharColorGI(colorText));
  popup->Add(colorText);
  Notify(notify);
}

void YXTGraphicList::Add(char** colorTexts, int count, int notify) {
  if (!colorTexts || count <= 0) return;
  // YXTColorTextCount decides how many of the texts are used; count is only what the caller
  // offers.
  const int n = YXTColorTextCount(colorTexts, count);
  for (int i = 0; i < n; ++i) Add(colorTexts[i], 0);
  Notify(notify);
}

void YXTGraphicList::Empty(int notify) {
  // A list that is already empty sends no event, even when notify is set.
  if (!entries.GetCount()) return;
  entries.DestroyContents();
  // The choice has to be dropped together with the entries, or its index would refer to one that
  // is gone.
  ClearSelection();
  popup->Empty();
  Notify(notify);
}

GraphicInfo* YXTGraphicList::GetEntry(int index) const {
  // The special choices -1, -2 and -3 also end up here as null, so callers must test the result.
  if (index < 0 || index >= entries.GetCount()) return nullptr;
  return static_cast<GraphicInfo*>(entries[index]);
}

// --- selection -------------------------------------------------------------------------

void YXTGraphicList::SetSelection(int index, int notify) {
  // Only the upper end is checked: -1 for "more", -2 for "none" and -3 for nothing are valid
  // choices. Choosing what is already chosen neither repaints nor sends an event, and on an empty
  // list 0 is refused.
  if (index >= entries.GetCount() || index == chosen) return;
  // Set before the event goes out, so that a handler asking for the selection gets the new one.
  chosen = index;
  PaintSelection();
  if (notify) SendEvent(new WUXSelectEvent);
}

void YXTGraphicList::ClearSelection() {
  chosen = -3;
  if (context && mainPixmap) context->ClearArea(0, 0, mainPixmap->GetXSize(), mainPixmap->GetYSize());
}

void YXTGraphicList::PaintSelection() {
  if (!context || !mainPixmap) return;
  if (chosen == -3) {
    context->ClearArea(0, 0, mainPixmap->GetXSize(), mainPixmap->GetYSize());
  } else if (chosen == -2 || chosen == -1) {
    DrawTextSelection(chosen == -2 ? popup->GetNoneText() : popup->GetMoreText());
  } else if (GraphicInfo* entry = GetEntry(chosen)) {
    // The field is painted by the same entry classes that hold the list's colours and images, with
    // the field's pixmap as the cell.
    entry->Draw(mainPixmap, context);
  }
}

void YXTGraphicList::DrawTextSelection(const char* text) {
  if (!context || !mainPixmap || !text) return;
  const char* shown = NLSLookup(text);
  int th = 0;
  WUXStringSize(mainPixmap, shown, nullptr, &th, WUXFNormal);
  const int h = mainPixmap->GetYSize();
  context->ClearArea(0, 0, mainPixmap->GetXSize(), h);
  XOMColor black(0, 0, 0);
  context->Change(wuxDrawFunction, 0, wuxDrawColor, &black, wuxEnd);
  // The height passed is the lower edge of the text when centred: a field 20 high with text 12
  // high gives 20 - 4, so 16.
  context->DrawText(2, h - (h - th) / 2, shown);
}

void YXTGraphicList::DrawSelection(const XOMColor* color) {
  if (!context || !mainPixmap || !color) return;
  // A temporary entry does the drawing. Neither the entries nor the chosen index change, so the
  // next PaintSelection shows the real choice again.
  XOMColorGI(color).Draw(mainPixmap, context);
}

void YXTGraphicList::DrawSelection(unsigned char r, unsigned char g, unsigned char b) {
  if (context && mainPixmap) RGBColorGI(r, g, b).Draw(mainPixmap, context);
}

void YXTGraphicList::DrawSelection(const char* colorText) {
  if (context && mainPixmap) CharColorGI(colorText).Draw(mainPixmap, context);
}

void YXTGraphicList::DrawSelection(WUXImage* image) {
  if (context && mainPixmap) ImageGI(image).Draw(mainPixmap, context);
}

int YXTGraphicList::GetSelectionXSize() const { return mainPixmap ? mainPixmap->GetXSize() : -1; }
int YXTGraphicList::GetSelectionYSize() const { return mainPixmap ? mainPixmap->GetYSize() : -1; }

void YXTGraphicList::SetStyle(YXTGLButtonStyle style) { popup->SetStyle(style); }
void YXTGraphicList::SetNoneText(const char* text) { popup->SetNoneText(text); }
const char* YXTGraphicList::GetNoneText() const { return popup ? popup->GetNoneText() : nullptr; }
void YXTGraphicList::SetMoreText(const char* text) { popup->SetMoreText(text); }
const char* YXTGraphicList::GetMoreText() const { return popup ? popup->GetMoreText() : nullptr; }

// --- the pop-up and the keys -----------------------------------------------------------

void YXTGraphicList::PopupList() {
  // The arrow stays pressed while the pop-up is open, and PopdownCB releases it.
  pixmapButton->SetPressed(1);
  WUXWindow* window = GetWindow();
  // Starts just under the field, in this element's coordinates. These are converted to the
  // window's, and the window's own offset is added to place the pop-up.
  int x = mainArea->GetXOff(), y = mainArea->GetYOff() + mainArea->GetYSize() + GetMargin();
  if (window) {
    x = WUXConvertXOff(this, window, x) + window->GetXOff();
    y = WUXConvertYOff(this, window, y) + window->GetYOff();
  }
  // Any entry chosen now, even the one shown, is a change to report.
  chosen = -3;
  UpdatePopupWidth();
  popup->Popup(x, y, -3);
}

void YXTGraphicList::ArrowCB(XOMEvent* event) { static_cast<YXTGraphicList*>(event->GetUserData())->PopupList(); }

void YXTGraphicList::SelectCB(XOMEvent* event) {
  auto* list = static_cast<YXTGraphicList*>(event->GetUserData());
  // Turns the pop-up's choice into the list's own: the field is repainted, and the list sends its
  // own select event to its users.
  list->SetSelection(list->popup->GetPopupSelection(), 1);
}

void YXTGraphicList::PopdownCB(XOMEvent* event) {
  static_cast<YXTGraphicList*>(event->GetUserData())->pixmapButton->SetPressed(0);
}

void YXTGraphicList::CycleSelection(int forward) {
  const int count = entries.GetCount();
  if (!count) return;
  const int start = chosen;
  // With 3 entries, going forward runs 0, 1, 2 and back to 0, and from -3 it passes -2 and -1
  // before 0. Going back, 0, -2 and -3 all lead to 2, while -1 leads to -2.
  auto step = [&](int c) {
    if (forward) return c >= count - 1 ? 0 : c + 1;
    if (c == 0 || c - 1 < -2) return count - 1;
    return c - 1;
  };
  int candidate = step(start);
  // Bounded: from "nothing" the round never comes back to its start.
  for (int guard = 0; guard < count + 3 && candidate != start && !popup->IsEntrySensitive(candidate); ++guard)
    candidate = step(candidate);
  // The "more" entry at -1 is not chosen by the keys. The last test is needed because the loop may
  // also end on its guard, with a candidate that can't be chosen.
  if (candidate == -1 || candidate == start || !popup->IsEntrySensitive(candidate)) return;
  SetSelection(candidate, 0);
}

void YXTGraphicList::HandleKey(int key, int modifier) {
  // Alt with Down must be tested before plain Down, or it would only move the choice and not open
  // the pop-up. With Up the modifiers make no difference.
  if (key == WUXKeyUp)
    CycleSelection(0);
  else if (key == WUXKeyDown && (modifier & WUXModAlt))
    PopupList();
  else if (key == WUXKeyDown)
    CycleSelection(1);
}

void YXTGraphicList::KeyCB(XOMEvent* event) {
  // The cast holds because this callback is registered only for WUXKeyPressEvent, on the field's
  // pixmap.
  const auto* key = static_cast<const WUXKeyEvent*>(event);
  static_cast<YXTGraphicList*>(event->GetUserData())->HandleKey(key->GetKey(), key->GetModifier());
}
