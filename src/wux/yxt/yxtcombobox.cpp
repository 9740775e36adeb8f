// The combo box's entries and drop list, its text and selection, hover
// colours, keys that cycle the choice, editing through the pixmap editor,
// and the filter variant that splits each entry into text and pattern.
#include "wux/yxt/yxtcombobox.h"

#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/low/debug.h"
#include "base/low/nls.h"
#include "base/low/stringlist.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/drawcontext.h"
#include "wux/events.h"
#include "wux/fileselector.h"
#include "wux/pixmap.h"
#include "wux/pixmapbutton.h"
#include "wux/pixmapeditor.h"
#include "wux/window.h"
#include "wux/yxt/yxtevents.h"
#include "wux/yxt/yxtlayout.h"
#include "wux/yxt/yxtpopuplist.h"

namespace {

// Builds a text pixmap and an arrow button inside a frame, plus a separate drop list, and routes
// their events to the combo through static callbacks that carry it as user data. Mouse, key and
// list choices end in SetText, the one place that replaces the shown text; it redraws and works
// out the selection again from the entries. Callers that know the exact index therefore set
// selection after calling it. In an editable box the pixmap editor takes over the pixmap until it
// reports back, and the typed text is then matched against the entries. The filter variant gives
// the base only descriptions and translates the shown one back to its pattern.
XOMColor Named(const char* name) {
  XOMColor color;
  color.SetByName(name);
  return color;
}

// What shows around the combo: the nearest background a parent was given,
// else the display's, in which plain areas and windows are drawn (they
// know no colour of their own).
XOMColor Surroundings(const WUXElement* combo) {
  for (const WUXElement* p = combo->GetParent(); p; p = p->GetParent())
    if (const XOMColor* back = p->_GetBackColor()) return *back;
  WUXDisplay* display = combo->GetDisplay();
  return display ? display->GetBackground() : Named("White");
}

// The height of one line in the normal font plus 4 pixels of room, so a 13 pixel font gives rows
// of 17.
int ItemHeight(WUXElement* element) {
  int h = 0;
  WUXStringSize(element, "W", nullptr, &h, WUXFNormal);
  return h + 4;
}

// Shared by the combo boxes: made by the first SetupResources, and set back to null on cleanup so
// that a later call would build it afresh.
WUXResList* gComboDefaults = nullptr;

void CleanupComboDefaults() {
  delete gComboDefaults;
  gComboDefaults = nullptr;
}

}  // namespace

// The children must exist before SetupResources runs, since it may call SetList, which uses the
// button and the drop list. That virtual call still reaches the base version here, even when a
// derived box is being built.
YXTComboBox::YXTComboBox(WUXParent* parent, const char* name, const WUXResList& resources)
    : WUXArea(parent, name, wuxFrame, 0, wuxMargin, 0, wuxEnd) {
  DebugOver(2, "<YXTComboBox::YXTComboBox>\n");
  YXTRegisterResources();
  const XOMColor white = Named("White");
  frameArea = new WUXArea(this, "ComboA", wuxResizable, 3, wuxFrameStyle, 2, wuxMargin, 0, wuxEnd);
  dropButton = new WUXButton(frameArea, "ComboDownB", wuxArrow, 1, wuxXSize, 16, wuxYSize, 16, wuxEnd);
  textPixmap = new WUXPixmap(frameArea, "ComboP", wuxLeftFlush, 1, wuxXSize, 100, wuxYSize, 16, wuxResizable, 3,
                             wuxBackground, &white, wuxBackingStore, 1, wuxEnd);
  context = new WUXDrawContext(textPixmap, wuxEnd);
  // The client width may still be 0 at this point, hence the floor of 1; BuildPopupMenu sets the
  // real cell size and row count.
  dropList = new YXTPopupGraphicList(this, "YXTComboBox_DropList", YXTGLNoButtons, YXTResColumns, 1, YXTResRows, 10,
                                     YXTResCellWidth, std::max(1, GetClientXSize()), YXTResCellHeight, ItemHeight(this),
                                     wuxBackground, &white, wuxEnd);
  dropButton->AddCallback(WUXSelectEvent::Code, DropCB, EvUrgent, nullptr, this);
  textPixmap->AddCallback(WUXKeyPressEvent::Code, KeyCB, EvUrgent, nullptr, this);
  textPixmap->AddCallback(WUXButtonReleaseEvent::Code, MouseCB, EvUrgent, nullptr, this);
  dropList->AddCallback(WUXSelectEvent::Code, ChosenCB, EvUrgent, nullptr, this);
  dropList->AddCallback(WUXValueChangedEvent::Code, HoverCB, EvUrgent, nullptr, this);
  dropList->AddCallback(WUXPopdownEvent::Code, PopdownCB, EvUrgent, nullptr, this);
  AddCallback(WUXRealizeEvent::Code, RealizeCB, EvUrgent, nullptr, nullptr);
  // There is nothing to drop down until SetList has stored at least one entry.
  dropButton->SetSensitive(0);
  SetupResources(resources);
  Resize(GetXSize(), GetYSize());
}

YXTComboBox::~YXTComboBox() {
  DestroyStringList(entries);
  free(shown);
  delete editor;
}

void YXTComboBox::SetupResources(const WUXResList& resources) {
  if (!gComboDefaults)
    gComboDefaults = WUXMakeClassDefaults(CleanupComboDefaults, wuxMargin, 0, wuxFrame, 0, wuxResizable, 1);
  WUXResList own(resources);
  own.AttachResList(gComboDefaults);
  WUXArea::SetResources(own);
  if (resources.Exist(wuxStringList) || resources.Exist(wuxTokenString)) SetList(0, resources);
  // The present values serve as defaults, so a later call without these keys changes nothing.
  // Adding typed text is looked up only for an editable box.
  editableText = resources.GetInt(YXTResEditable, editableText);
  if (editableText) addTypedText = resources.GetInt(YXTResAddTypedText, addTypedText);
  if (const auto* back = static_cast<const XOMColor*>(resources.GetPtr(wuxBackground, nullptr))) {
    textPixmap->SetColor(nullptr, back);
    dropList->Change(wuxBackground, back, wuxEnd);
  }
}

// --- entries ---------------------------------------------------------------------------

int YXTComboBox::IndexOf(const char* text) const {
  // A null text or a missing list ends the loop at once and gives -1. Letter case is ignored, and
  // among equal entries the first one wins.
  for (int i = 0; text && entries && entries[i]; ++i)
    if (!strcasecmp(entries[i], text)) return i;
  return -1;
}

const char* YXTComboBox::GetOptionFromList(int index) const {
  return index >= 0 && index < GetListSize() ? entries[index] : nullptr;
}

int YXTComboBox::GetListSize() const { return entries ? CountStringList(entries) : 0; }
// The base accepts every text. An override that returns 0 for an entry makes BuildPopupMenu show
// that entry insensitive.
int YXTComboBox::Validate(WUXElement*, const char*) { return 1; }
// Works as the least width of the drop list, not as a limit: wider entries still widen it.
int YXTComboBox::GetMaxPopupSize() const { return GetClientXSize(); }

void YXTComboBox::SetList(int notify, const WUXResList& resources) {
  DebugOver(2, "<YXTComboBox::SetList>\n");
  // Fetched before the old entries are freed, in case the resources refer to them. The combo takes
  // over the fetched list and frees it on the next call or in the destructor.
  char** fresh = resources.GetList();
  DestroyStringList(entries);
  // An empty list is stored as null, so entries is either null or holds at least one string.
  entries = fresh && fresh[0] ? fresh : nullptr;
  if (!entries) {
    DestroyStringList(fresh);
    dropButton->SetSensitive(0);
  } else {
    BuildPopupMenu();
    selection = -1;
    SetSelection(0, notify, 0);
    dropButton->SetSensitive(IsSensitive());
  }
  // Sent even when SetText found the text unchanged and stayed silent; a text that did change has
  // already sent its own event.
  if (notify) SendEvent(new WUXValueChangedEvent);
}

// A text already listed in whatever letter case is only selected. Otherwise the list is rebuilt
// from a grown copy, and no event is sent either way.
void YXTComboBox::InsertString(const char* text) {
  if (!text) return;
  int index = IndexOf(text);
  if (index < 0) {
    char** grown = AddStringToList(DuplicateStringList(entries), text);
    SetList(0, WUXResList(wuxStringList, grown, wuxEnd));
    DestroyStringList(grown);
    // The new text stands last: added to three entries, it gets index 3. SetList has just chosen
    // entry 0, so the selection still has to be moved.
    index = GetListSize() - 1;
  }
  SetSelection(index, 0, 0);
}

void YXTComboBox::BuildPopupMenu() {
  // The remembered item belongs to the contents about to be emptied, and HoverCB must not recolour
  // it afterwards.
  hovered = nullptr;
  dropList->Empty();
  dropList->SetList(wuxStringList, entries, wuxEnd);
  const char* more = NLSLookup("@More_SuspensionPoints:More...");
  int widest = 0;
  const int count = GetListSize();
  for (int i = 0; i < count; ++i) {
    // The "More..." entry stays selectable without being put to Validate.
    if (strcasecmp(entries[i], more) && !Validate(this, entries[i])) dropList->SetSensitive(i, 0);
    int w = 0;
    WUXStringSize(this, entries[i], &w, nullptr, WUXFNormal);
    widest = std::max(widest, w + 4);
  }
  // Up to ten rows show at once: 3 entries give 3 rows, 25 give 10. With a longest text of 96
  // pixels the cell is 100 wide, or 150 if the field is that wide.
  dropList->Change(YXTResColumns, 1, YXTResRows, std::min(count, 10), YXTResCellWidth,
                   std::max(widest, GetMaxPopupSize()), YXTResCellHeight, ItemHeight(this), wuxEnd);
  dropList->SetHighligthItem(nullptr, 0);
}

void YXTComboBox::SetEntrySensitive(int sensitive, int index) { dropList->SetSensitive(index, sensitive); }

// --- text and selection ----------------------------------------------------------------

void YXTComboBox::SetText(const char* text, int notify) {
  if (!text) text = "";
  // The comparison ignores letter case, so "abc" over "ABC" changes nothing, redraws nothing and
  // sends no event.
  if (!strcasecmp(GetText(), text)) return;
  // Copied before the old text is freed, because the argument may be the pointer that GetText
  // returned.
  char* copy = strdup(text);
  free(shown);
  shown = copy;
  DrawText();
  // Text that matches no entry leaves the selection at -1.
  selection = IndexOf(shown);
  if (!notify) return;
  auto* entered = new YXTNewTextEnteredEvent;
  entered->SetText(shown);
  SendEvent(entered);
  SendEvent(new WUXValueChangedEvent);
}

void YXTComboBox::SetSelection(int index, int notify, int) {
  if (index < 0 || index >= GetListSize()) {
    SetText("", notify);
    // Needed even after SetText, which returns early if the field was already empty and would
    // otherwise match an empty entry.
    selection = -1;
    return;
  }
  SetText(entries[index], notify);
  // SetText picks the first equal entry. With "a", "b", "a" and index 2 it would leave 0, so the
  // wanted index is restored.
  selection = index;
}

int YXTComboBox::GetSelection(int**) { return selection; }

// Leaves text and selection alone when nothing matches, so that TextChanged can decide what to do
// with the typed text.
int YXTComboBox::SetSelection(const char* text) {
  const int index = IndexOf(text);
  if (index < 0) return 0;
  SetSelection(index, 1, 0);
  return 1;
}

// Brings the field up to date after a choice made while the text was not following the selection;
// it sends no event.
void YXTComboBox::SetTextFromSelection() {
  if (const char* text = GetOptionFromList(selection)) SetText(text, 0);
}

void YXTComboBox::DrawText() {
  if (!context || !textPixmap) return;
  const int w = textPixmap->GetXSize(), h = textPixmap->GetYSize();
  context->ClearArea(0, 0, w, h);
  if (!shown || !*shown) return;
  int th = 0;
  WUXStringSize(textPixmap, shown, nullptr, &th, WUXFNormal);
  XOMColor ink = Named(IsSensitive() ? "Black" : "Grey");
  context->Change(wuxDrawFunction, 0, wuxDrawColor, &ink, wuxEnd);
  // The y value is the lower edge of the centred text: a 14 pixel text in a 20 pixel field gives
  // 20 - 3 = 17. A text taller than the field sits at the bottom.
  context->DrawText(0, h - std::max(0, h - th) / 2, shown);
}

void YXTComboBox::NTVSetSensitive() {
  // An insensitive field takes the colour around it and so blends into its parent. The colour is
  // set before the text is drawn again over it.
  const XOMColor back = IsSensitive() ? Named("White") : Surroundings(this);
  textPixmap->SetColor(nullptr, &back);
  DrawText();
  WUXArea::NTVSetSensitive();
}

void YXTComboBox::ChangeGeometry() {
  WUXArea::ChangeGeometry();
  const int top = GetFieldYOffset();
  const int w = GetFieldXSize(), h = GetClientYSize() - top;
  if (w <= 0) return;
  YXTPutAt(frameArea, 0, top, w, h);
  // The button keeps its width and the pixmap gets the rest: with 200 pixels inside the frame and
  // a 16 pixel button, the pixmap is 184 wide and the button starts at 184.
  const int fw = frameArea->GetClientXSize(), fh = frameArea->GetClientYSize();
  const int bw = dropButton->GetXSize();
  YXTPutAt(textPixmap, 0, 0, fw - bw, fh);
  YXTPutAt(dropButton, fw - bw, 0, bw, fh);
  DrawText();
}

void YXTComboBox::RealizeCB(XOMEvent* event) {
  auto* combo = static_cast<YXTComboBox*>(event->GetTarget() ? event->GetTarget() : event->GetUserData());
  if (combo) combo->ChangeGeometry();
}

void YXTComboBox::ObjectDestroyCB(XOMEvent* event) {
  // Deferred, so the combo is not deleted in the middle of the callback.
  if (auto* combo = static_cast<YXTComboBox*>(event->GetUserData())) combo->RequestDeferredDelete();
}

// --- the drop list ---------------------------------------------------------------------

void YXTComboBox::ButtonPressed() {
  if (!GetListSize()) return;
  dropButton->SetPressed(1);
  // The field may have grown since the list was built.
  if (dropList->GetDefaultWidth() < GetMaxPopupSize()) dropList->Change(YXTResCellWidth, GetMaxPopupSize(), wuxEnd);
  WUXWindow* window = GetWindow();
  // The window's offset plus the combo's offset inside it, and for y also the combo's height. A
  // window at 100,200 with a 24 pixel high combo at 10,30 opens the list at 110,254.
  const int x = (window ? window->GetXOff() : 0) + GetWinXOff();
  const int y = (window ? window->GetYOff() : 0) + GetWinYOff() + GetYSize();
  dropList->Popup(x, y, selection);
}

void YXTComboBox::DropCB(XOMEvent* event) { static_cast<YXTComboBox*>(event->GetUserData())->ButtonPressed(); }

void YXTComboBox::PopdownCB(XOMEvent* event) {
  static_cast<YXTComboBox*>(event->GetUserData())->dropButton->SetPressed(0);
}

void YXTComboBox::ItemSelected(int index, int notify) {
  dropButton->SetPressed(0);
  // Choosing the current entry again sends no event.
  if (index == selection || index < 0 || index >= GetListSize()) return;
  selection = index;
  if (textFollows) SetText(entries[index], 0);
  // Set again because SetText may have moved it to an earlier entry with the same text.
  selection = index;
  if (notify) SendEvent(new WUXValueChangedEvent);
}

void YXTComboBox::ChosenCB(XOMEvent* event) {
  auto* combo = static_cast<YXTComboBox*>(event->GetUserData());
  combo->ItemSelected(combo->dropList->GetPopupSelection(), 1);
}

// The item under the pointer takes the hover colour; the one before gets
// the list's background back.
void YXTComboBox::HoverCB(XOMEvent* event) {
  auto* combo = static_cast<YXTComboBox*>(event->GetUserData());
  YXTGenGraphicItem* now = combo->dropList->GetHighligthItem();
  if (now == combo->hovered) return;
  const XOMColor back = combo->dropList->GetBackground();
  if (combo->hovered) combo->dropList->ChangeBackgroundColor(combo->hovered, &back);
  combo->hovered = now;
  WUXDisplay* display = combo->GetDisplay() ? combo->GetDisplay() : WUXDisplay::GetDefaultDisplay();
  if (now && display) {
    const XOMColor hover = display->GetCtrlColor(1);
    combo->dropList->ChangeBackgroundColor(now, &hover);
  }
}

// --- keys, mouse and editing -----------------------------------------------------------

void YXTComboBox::CycleSelection(int forward) {
  const int count = GetListSize();
  if (!count) return;
  // Without a selection, stepping starts at the first or last entry. Adding count - 1 steps back
  // without going negative: from 0 of 5 entries, (0 + 4) % 5 is 4.
  int candidate = selection < 0 ? (forward ? 0 : count - 1) : (selection + (forward ? 1 : count - 1)) % count;
  // Passes over insensitive entries. The count of tries ends the search when none is sensitive,
  // and the test below then keeps the old choice.
  for (int tries = 0; tries < count && !dropList->IsEntrySensitive(candidate); ++tries)
    candidate = (candidate + (forward ? 1 : count - 1)) % count;
  if (!dropList->IsEntrySensitive(candidate)) return;
  SetSelection(candidate, 1, 0);
  // Loads the new text into the editor and highlights it; in a box that is not editable this does
  // nothing.
  StartEditing();
}

void YXTComboBox::HandleKey(int key, int modifier) {
  // Tested first, since a plain Down would otherwise take the key and cycle instead of opening the
  // list.
  if (key == WUXKeyDown && (modifier & WUXModAlt))
    ButtonPressed();
  else if (key == WUXKeyUp || key == WUXKeyDown)
    CycleSelection(key == WUXKeyDown);
}

void YXTComboBox::KeyCB(XOMEvent* event) {
  const auto* key = static_cast<const WUXKeyEvent*>(event);
  static_cast<YXTComboBox*>(event->GetUserData())->HandleKey(key->GetKey(), key->GetModifier());
}

void YXTComboBox::MouseCB(XOMEvent* event) {
  auto* combo = static_cast<YXTComboBox*>(event->GetUserData());
  if (combo->editing) return;
  if (combo->editableText)
    combo->StartEditing();
  else
    combo->ButtonPressed();
}

void YXTComboBox::StartEditing() {
  if (!editableText || !textPixmap || !context) return;
  // Made on the first edit and kept for later ones, so its callbacks are added only once.
  if (!editor) {
    editor = new WUXPixmapEditor(textPixmap, wuxJustify, 1, wuxEnd);
    editor->AddCallback(WUXValueChangedEvent::Code, EditedCB, EvUrgent, nullptr, this);
    editor->AddCallback(WUXLoseFocusEvent::Code, EditedCB, EvUrgent, nullptr, this);
  }
  // Set for each edit, as the pixmap may have been resized since the last one.
  XOMRect clip(0, 0, textPixmap->GetXSize(), textPixmap->GetYSize());
  editor->Change(wuxClipRect, &clip, wuxEnd);
  editor->SetText(GetText(), 0);
  editing = 1;
  editor->Enable(1);
  editor->HighlightText();
}

void YXTComboBox::EditedCB(XOMEvent* event) { static_cast<YXTComboBox*>(event->GetUserData())->TextChanged(); }

void YXTComboBox::TextChanged() {
  // The editor reports the end twice (its text and its focus): once is
  // enough.
  if (!editing || !editor) return;
  // Cleared before the editor is disabled, so that a focus report caused by that finds the edit
  // already over.
  editing = 0;
  // Copied, so the text no longer depends on the editor's buffer in the steps below.
  const std::string typed = editor->GetText() ? editor->GetText() : "";
  if (editor->IsEnabled()) editor->Enable(0);
  if (!SetSelection(typed.c_str())) {
    if (addTypedText) {
      InsertString(typed.c_str());
      // InsertString selects without notifying, so the change is announced here; the other two
      // paths notify through SetText.
      SendEvent(new WUXValueChangedEvent);
    } else {
      SetText(typed.c_str(), 1);
    }
  }
  // The editor has drawn on the pixmap, and SetText skips its own drawing when the text is
  // unchanged.
  DrawText();
}

// --- the filter variant ----------------------------------------------------------------

YXTFilterComboBox::YXTFilterComboBox(WUXParent* parent, const char* name, const WUXResList& resources)
    : YXTComboBox(parent, name, resources) {
  // The base took the entries as they stand; they are split here.
  if (resources.Exist(wuxStringList) || resources.Exist(wuxTokenString)) SetList(0, resources);
}

YXTFilterComboBox::~YXTFilterComboBox() {
  DestroyStringList(descriptions);
  DestroyStringList(patterns);
}

namespace {

// The caller owns the returned list and must destroy it.
char** SplitBars(const char* text) {
  WUXResList list(wuxTokenString, text ? text : "", wuxEnd);
  return list.GetList();
}

}  // namespace

// Joins the entries with "|" for WUXSplitFilter, which hands back patterns and descriptions as two
// texts. The lists split from them are read in parallel, so index i must mean the same filter in
// both.
void YXTFilterComboBox::SetList(int notify, const WUXResList& resources) {
  char** given = resources.GetList();
  std::string joined;
  for (int i = 0; given && given[i]; ++i) joined += (i ? "|" : "") + std::string(given[i]);
  DestroyStringList(given);
  char* patternText = nullptr;
  char* descriptionText = nullptr;
  WUXSplitFilter(joined.c_str(), &patternText, &descriptionText);
  DestroyStringList(descriptions);
  DestroyStringList(patterns);
  descriptions = SplitBars(descriptionText);
  patterns = SplitBars(patternText);
  free(patternText);
  free(descriptionText);
  // The base keeps a list of its own, which is why the destructors can each free theirs.
  YXTComboBox::SetList(notify, WUXResList(wuxStringList, descriptions, wuxEnd));
}

// Calls the base version for the shown text and returns the pattern at the index of the first
// equal description. Text that is no description comes back as it is.
const char* YXTFilterComboBox::GetText() const {
  const char* text = YXTComboBox::GetText();
  for (int i = 0; descriptions && descriptions[i] && patterns && patterns[i]; ++i)
    if (!strcasecmp(descriptions[i], text)) return patterns[i];
  return text;
}
