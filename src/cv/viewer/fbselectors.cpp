// The file utilities' shared widgets: layer entry lines and lists, the
// dual-list layer selector, the output format control and the source and
// destination file selector.
#include "cv/viewer/fbselectors.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/formatcaps.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/gdbtransfer.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/debug.h"
#include "base/low/fptable.h"
#include "base/low/imptrapcall.h"
#include "base/low/nls.h"
#include "base/proj/projinfo.h"
#include "cv/viewer/fileselect.h"
#include "cv/viewer/legacycontext.h"
#include "gearkit/sfselector.h"
#include "gearkit/wpref.h"
#include "gearkit/wuevents.h"
#include "wux/button.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/parent.h"
#include "wux/yxt/yxthelp.h"

namespace {

// Upper bound of the format numbers probed with GDBGetFormatInfo. Numbers in 0..199 without a
// format are skipped by the null check on its result; a format numbered 200 or more would be
// neither listed nor matched.
constexpr int kFormats = 200;

// Copies the strings of a null-terminated list, so the result stays usable after the widget's list
// is replaced. A null list gives an empty vector.
std::vector<std::string> ToVector(StringList list) {
  std::vector<std::string> out;
  for (int i = 0; list && list[i]; ++i) out.emplace_back(list[i]);
  return out;
}

// Builds a list the caller must release with DestroyStringList. No entries give a null list, which
// is also what ClearChosen and ClearAvailable pass to empty a widget.
StringList ToList(const std::vector<std::string>& entries) {
  StringList list = nullptr;
  for (const std::string& e : entries) list = AddStringToList(list, e.c_str());
  return list;
}

// Returns the selected positions that fall inside the current list. The widget hands over an array
// ended by a negative value, which is freed here; positions at or past the entry count are dropped
// so that callers can index with the rest.
std::vector<int> Selected(WUXList* list) {
  std::vector<int> out;
  int* selections = nullptr;
  list->GetSelection(&selections);
  const int count = int(ToVector(list->GetList()).size());
  for (int i = 0; selections && selections[i] >= 0; ++i)
    if (selections[i] < count) out.push_back(selections[i]);
  std::free(selections);
  return out;
}

// Selects the one entry, clearing any other selection of the list.
void SelectOnly(WUXList* list, int position) {
  // The -1 ends the array, the same convention that Selected reads back.
  const int only[] = {position, -1};
  list->SetMultiSelection(only, 1, 0);
  list->SetSelection(position, 0, 0);
}

// Accepts null because the owner's buttons of the dual list are optional.
void Sensitive(WUXElement* element, int on) {
  if (element) element->SetSensitive(on);
}

// Gives an empty string for a number with no format. Callers test for that before comparing.
std::string ShortCode(int format) {
  const GDBInfo_s* info = GDBGetFormatInfo(format);
  return info ? info->ShortName : "";
}

}  // namespace

// Codes 100, 200 and 300 are groups that ListLayerEntries treats specially; the others are
// compared directly with layer types. The row order is the menu order, and indices arrays refer to
// these rows, so moving a row changes what a menu position means. An index outside the table is
// clamped to the first or last row.
const FBViewKind& FBViewKindAt(int index) {
  static const FBViewKind kinds[kFBViewKindCount] = {{100, "@@All"},
                                                     {200, "@@Imagery"},
                                                     {300, "@AllSegments:All Segments"},
                                                     {101, "@BitSeg:BIT Segments"},
                                                     {116, "@VecSeg:VEC Segments"},
                                                     {121, "@SigSeg:SIG Segments"},
                                                     {140, "@TexSeg:TEX Segments"},
                                                     {150, "@GeoSeg:GEO Segment"},
                                                     {170, "@LUTSeg:LUT Segments"},
                                                     {171, "@PCTSeg:PCT Segments"},
                                                     {180, "@BinSeg:BIN Segments"},
                                                     {214, "@GCPSeg:GCP Segments"},
                                                     {160, "@ORBSeg:ORB Segments"}};
  return kinds[std::clamp(index, 0, kFBViewKindCount - 1)];
}

const char* FBOverviewResamplingLabels(bool withDisable) {
  static const char* const kWith =
      "@FBI-NearPO:Nearest Neighbor Downsampling|@FBI-AveragePO:Block Averaged Downsampling|"
      "@FBI-ModePO:Block Mode Downsampling|@FBI-NonePO:Disable Overview";
  // Cuts the label string at its last bar, which drops the "Disable Overview" choice and leaves
  // three. Being static, the string keeps the returned pointer valid after the call.
  static const std::string kWithout(kWith, std::strrchr(kWith, '|'));
  return withDisable ? kWith : kWithout.c_str();
}

// The keywords stand in the same order as the labels of FBOverviewResamplingLabels, so a menu
// position indexes them directly: position 2, Block Mode, gives MODE. Anything outside 0..3 gives
// NEAR. Change both lists together.
const char* FBOverviewResampling(int position) {
  static const char* const kKeywords[] = {"NEAR", "AVERAGE", "MODE", "OFF"};
  return position >= 0 && position < 4 ? kKeywords[position] : "NEAR";
}

// The preference holds an option's text, not its position, so it survives a reordering of the
// menu. With no stored value, or one the menu does not have, the present selection stays.
void FBRestoreChoice(WUXOptionMenu* menu, const char* key) {
  if (const char* stored = WPrefFetch(key)) {
    const int position = menu->GetOptionItemIndex(stored);
    if (position >= 0) menu->SetSelection(position, 0, 0);
  }
}

// Joins the labels with bars, the token form that the view menu takes through wuxTokenString.
std::string FBViewKindLabels() {
  std::string joined;
  for (int i = 0; i < kFBViewKindCount; ++i) joined += (i ? "|" : "") + std::string(FBViewKindAt(i).label);
  return joined;
}

// Formats one line of a layer list. The line is also the layer's identity: FBParseLayerEntry later
// recovers the number and tag from it, so the leading number and the bracketed tag must keep their
// places. An unlocked 8-bit channel 3 reads "  3 [ 8u]: " and then its description, padded or cut
// to 50 characters.
std::string FBLayerEntry(FILE* fp, int layerType, int number) {
  char line[160];
  if (layerType == 2) {
    const int type = GDBChanType(fp, number);
    const char* tag = type == 2 ? "16s" : type == 3 ? "16u" : type == 4 ? "32r" : " 8u";
    // Starts empty so that the line still has valid text if the trapped read below does not fill
    // it.
    char description[GDB_DESCRIPTION_SIZE + 1] = "";
    IMPTrapCallHere([&] { GDBChanDescIO(fp, 0, number, description); });
    int locked = 0;
    // Locks are looked up for native files alone. The "L" takes the place of the blank after the
    // number, so the columns stay aligned, and the parser still reads 3 from "3L" because atoi
    // stops at the letter.
    if (fp2type(fp) == 3) IMPTrapCallHere([&] { locked = IDBLockCheck(fp, 1, &number, nullptr) == 1; });
    std::snprintf(line, sizeof line, "%3d%s[%s]: %-50.50s", number, locked ? "L" : " ", tag, description);
    return line;
  }
  // A file that is not native has a single georeferencing line, numbered 1 whatever number was
  // passed.
  if (layerType == 150 && fp2type(fp) != 3) {
    std::snprintf(line, sizeof line, "%3d [GEO]: Georeference segment", 1);
    return line;
  }
  const char* shortName = GDBLayerTypeToShortName(layerType);
  char description[GDB_DESCRIPTION_SIZE + 1] = "";
  IMPTrapCallHere([&] { GDBSegDescIO(fp, 0, layerType, number, description); });
  if (fp2type(fp) == 3) {
    char state[4] = "", name[16] = "";
    int type = 0, start = 0, size = 0;
    IMPTrapCallHere([&] { IDBSegInfo(fp, number, state, &type, name, &start, &size); });
    // Name and description take 8 + 1 + 41 = 50 characters, the same width as the lone description
    // in the other branch, so lines from both kinds of file are equally long.
    std::snprintf(line, sizeof line, "%3d [%s]: %-8.8s:%-41.41s", number, shortName ? shortName : "", name,
                  description);
  } else {
    std::snprintf(line, sizeof line, "%3d [%s]: %-50.50s", number, shortName ? shortName : "", description);
  }
  return line;
}

// Splits the line at brackets, slashes and blanks and takes the first two pieces as number and
// tag: "  3L[ 8u]: Red" splits into "3L", "8u", ":" and "Red", giving 3 and "8u". Runs of
// separators make no empty pieces, which is why the padding in " 8u" does no harm. With a null
// line or fewer than two pieces it returns 0 and leaves both outputs untouched.
int FBParseLayerEntry(const char* entry, int* number, std::string* tag) {
  if (!entry) return 0;
  std::vector<std::string> pieces;
  std::string piece;
  for (const char* c = entry; *c; ++c) {
    if (std::strchr("[/] ", *c)) {
      if (!piece.empty()) pieces.push_back(piece);
      piece.clear();
    } else {
      piece += *c;
    }
  }
  if (!piece.empty()) pieces.push_back(piece);
  if (pieces.size() < 2) return 0;
  *number = std::atoi(pieces[0].c_str());
  *tag = pieces[1];
  return 1;
}

// Collects lines in a fixed order: channels, the georeferencing of a file that is not native, then
// segments in type table order. The caller releases the list; it is null when there is no file or
// nothing matches.
StringList ListLayerEntries(int kind, FILE* fp) {
  if (!fp) return nullptr;
  std::vector<std::string> entries;
  if (kind == 100 || kind == 200) {
    const int channels = GDBChanNum(fp);
    for (int c = 1; c <= channels; ++c) entries.push_back(FBLayerEntry(fp, 2, c));
  }
  // Imagery stops after the channels, and GDB_KIND_NONE arrives here with no entries and so yields
  // a null list.
  if (kind == 200 || kind == GDB_KIND_NONE) return ToList(entries);
  if (fp2type(fp) != 3 && (kind == 100 || kind == 150 || kind == 300)) {
    ProjInfo_t projection{};
    // The line is added on condition that the projection can be read, so a file without a readable
    // one shows no GEO entry.
    if (IMPTrapCallHere([&] { GDBProjectionIO(fp, 0, &projection); })) entries.push_back(FBLayerEntry(fp, 150, 1));
  }
  // Walks the segments of one type: starting from 0, each call gives the next number after the
  // last, and a result of 0 or less ends the walk.
  auto segments = [&](int type) {
    for (int s = GDBSegNext(fp, type, 0); s > 0; s = GDBSegNext(fp, type, s))
      entries.push_back(FBLayerEntry(fp, type, s));
  };
  for (const GDBLayerTypeEntry* t = GDBGetTypeTable(); t->type != -1; ++t) {
    // Type 182 is listed in debug modes above 2 and hidden otherwise, even in the views of all
    // layers.
    if (t->type == 182 && GetDebugMode() <= 2) continue;
    // A file that is not native lists its georeferencing as the entry above.
    if (t->type == 150 && fp2type(fp) != 3) continue;
    // These two types have no view of their own. They appear in their table position for the
    // all-layers and all-segments views, and are otherwise added next to types 170 and 171 below.
    // The continue keeps them from being listed twice.
    if (t->type == 172 || t->type == 173) {
      if (kind == 100 || kind == 300) segments(t->type);
      continue;
    }
    if (kind == t->type || kind == 100 || kind == 300) segments(t->type);
    // The LUT view shows type 172 after its own type 170, and the PCT view likewise shows 173
    // after 171.
    if (kind == 170 && t->type == 170) segments(172);
    if (kind == 171 && t->type == 171) segments(173);
  }
  return ToList(entries);
}

// Turns list lines back into layers of a transfer request. Lines that do not parse and those
// tagged GEO are skipped without an error, so the request may end up with fewer layers than there
// were entries.
void AddLayerEntriesToTransfer(GDBTransferInfo* request, FILE* source, FILE* destination, StringList entries) {
  (void)destination;  // the request names its destination
  for (int i = 0; entries && entries[i]; ++i) {
    int number = 0;
    std::string tag;
    if (!FBParseLayerEntry(entries[i], &number, &tag) || strcasecmp(tag.c_str(), "GEO") == 0) continue;
    // These are the four channel tags that FBLayerEntry writes, the blank before "8u" having been
    // removed by the parser. A new channel tag must be added in both places, or its line is looked
    // up as a segment name.
    const bool channel = tag == "8u" || tag == "16u" || tag == "16s" || tag == "32r";
    const int type = channel ? 2 : GDBShortNameToLayerType(tag.c_str());
    // A tag that maps to no positive layer type adds nothing.
    if (type > 0) GDBAddTransferLayer(request, source, type, number, nullptr, 0);
  }
}

// ---- the dual list ----

FBDualListSel::FBDualListSel(WUXParent* parent, int initialKind, const char* options, const char* viewLabel,
                             const char* leftTitle, const char* rightTitle, WUXElement* actionButton,
                             WUXElement* second, FBOutFormatControl* followed)
    : action(actionButton), secondAction(second), follow(followed), kind(initialKind) {
  container = new WUXArea(parent, "DualListA", wuxEnd);
  leftArea = new WUXArea(container, "LeftListA", wuxTitle, leftTitle, wuxFrameStyle, 4, wuxEnd);
  auto* label = new WUXLabel(leftArea, "OptionL", wuxText, viewLabel, wuxEnd);
  view = new WUXOptionMenu(leftArea, "FormatOM", wuxTokenString, options, wuxLeftAttach, label, wuxEnd);
  selectAll = new WUXButton(leftArea, "SelectAllB", wuxText, "@SelectAll:Select All", wuxLeftAttach, view, wuxEnd);
  left = new WUXList(leftArea, "LeftLST", wuxWidthInChars, 28, wuxHeightInChars, 8, wuxListStyle, WUXLSMulti,
                     wuxTopAttach, view, wuxEnd);
  add = new WUXButton(container, "AddB", wuxText, "@Add_Arrow:> Add >", wuxLeftAttach, leftArea, wuxEnd);
  rightArea = new WUXArea(container, "RightListA", wuxTitle, rightTitle, wuxFrameStyle, 4, wuxLeftAttach, add, wuxEnd);
  up = new WUXButton(rightArea, "UpB", wuxText, "^", wuxXSize, 24, wuxYSize, 24, wuxEnd);
  down = new WUXButton(rightArea, "DownB", wuxText, "v", wuxXSize, 24, wuxYSize, 24, wuxLeftAttach, up, wuxEnd);
  remove = new WUXButton(rightArea, "RemoveB", wuxText, "@@Remove", wuxLeftAttach, down, wuxEnd);
  selectAllRight =
      new WUXButton(rightArea, "SelectAllRightB", wuxText, "@SelectAll:Select All", wuxLeftAttach, remove, wuxEnd);
  right = new WUXList(rightArea, "RightLST", wuxWidthInChars, 28, wuxHeightInChars, 8, wuxListStyle, WUXLSMulti,
                      wuxTopAttach, up, wuxEnd);
  // One callback serves all the widgets and tells them apart by the event's source. Both events
  // are registered for each, and the handlers read the current state afresh, so handling both for
  // one action is harmless for selection changes.
  for (WUXElement* e :
       std::initializer_list<WUXElement*>{left, right, add, up, down, remove, selectAll, selectAllRight, view}) {
    e->AddCallback(WUXSelectEvent::Code, EventCB, EvNormal, this, nullptr);
    e->AddCallback(WUXValueChangedEvent::Code, EventCB, EvNormal, this, nullptr);
  }
  left->AddCallback(WUXDoubleButtonPressEvent::Code, EventCB, EvNormal, this, nullptr);
  right->AddCallback(WUXDoubleButtonPressEvent::Code, EventCB, EvNormal, this, nullptr);
  // A new format in the followed control rebuilds the view choices and the available list; the
  // destructor undoes this registration.
  if (follow) follow->AddCallback(XOMMessageEvent::Code, FormatChangedCB, EvNormal, this, nullptr);
  // Until a format is followed, menu position i means row i of the view kind table. FollowFormat
  // hands this array to ListSupportedLayerKinds to be refilled.
  for (int i = 0; i < kFBViewKindCount; ++i) indices[i] = i;
  Sensitive(add, 0);
  // Starts with the right side and the owner's buttons disabled, since nothing has been chosen
  // yet.
  ClearChosen();
}

// Unregisters from the followed control, which would otherwise call back into a destroyed object.
// The control must therefore still exist at this point.
FBDualListSel::~FBDualListSel() {
  if (follow) follow->RemoveCallback(XOMMessageEvent::Code, FormatChangedCB, EvNormal, this, nullptr);
}

void FBDualListSel::SetOwnerButtons(int on) {
  Sensitive(action, on);
  Sensitive(secondAction, on);
}

void FBDualListSel::SetViewChoices(StringList labels) {
  view->SetList(0, wuxStringList, labels, wuxEnd);
  view->SetSelection(0, 0, 0);
}

// Replaces the left list, then sets the Add button by whatever selection the widget reports
// afterwards. The entries remain the caller's to release.
void FBDualListSel::SetAvailableEntries(StringList entries) {
  left->SetList(0, wuxStringList, entries, wuxEnd);
  Sensitive(add, !Selected(left).empty());
}

// The owner's buttons follow the chosen list: on with at least one entry, off with none. Add,
// Remove and Move all store their result through here.
void FBDualListSel::SetChosenEntries(StringList entries) {
  right->SetList(0, wuxStringList, entries, wuxEnd);
  SetOwnerButtons(!IsChosenEmpty());
}

// Returns a fresh copy, which the caller releases; null when the list is empty.
StringList FBDualListSel::GetAvailableEntries() const { return ToList(ToVector(left->GetList())); }
StringList FBDualListSel::GetChosenEntries() const { return ToList(ToVector(right->GetList())); }
int FBDualListSel::IsChosenEmpty() const { return ToVector(right->GetList()).empty(); }

// Empties the right list and disables its whole area. Add has to enable the area again before
// entries can be worked on.
void FBDualListSel::ClearChosen() {
  right->SetList(0, wuxStringList, static_cast<StringList>(nullptr), wuxEnd);
  Sensitive(rightArea, 0);
  for (WUXElement* e : {up, down, remove, selectAllRight}) Sensitive(e, 0);
  SetOwnerButtons(0);
}

// Turns the owner's buttons off as well, although the right list keeps its entries.
void FBDualListSel::ClearAvailable() {
  left->SetList(0, wuxStringList, static_cast<StringList>(nullptr), wuxEnd);
  Sensitive(add, 0);
  SetOwnerButtons(0);
}

void FBDualListSel::Enable(int on) { container->SetSensitive(on); }
void FBDualListSel::EnableLeftArea() { leftArea->SetSensitive(1); }

// Adapts the selector to an output format. ListSupportedLayerKinds is given kind and indices to
// update along with the labels, so this must come before the available entries are listed by kind.
// The chosen layers are then cleared. A format without labels shows the single choice
// "Unsupported" and an empty left list.
void FBDualListSel::FollowFormat(int format) {
  StringList labels = ListSupportedLayerKinds(format, &kind, indices);
  if (labels) {
    SetViewChoices(labels);
    DestroyStringList(labels);
    if (source) {
      StringList entries = ListLayerEntries(kind, source);
      SetAvailableEntries(entries);
      DestroyStringList(entries);
    }
    ClearChosen();
  } else {
    StringList unsupported = AddStringToList(nullptr, "Unsupported");
    SetViewChoices(unsupported);
    DestroyStringList(unsupported);
    ClearAvailable();
  }
}

// Copies the selected left entries into the right list; the left list keeps them. Entries already
// chosen are skipped, compared without regard to case.
void FBDualListSel::Add() {
  const std::vector<int> chosen = Selected(left);
  if (chosen.empty()) return;
  Sensitive(rightArea, 1);
  std::vector<std::string> rightEntries = ToVector(right->GetList());
  const std::vector<std::string> leftEntries = ToVector(left->GetList());
  const std::vector<int> rightSelected = Selected(right);
  // New entries go after the last selected one on the right, or at the end when none is selected.
  // With A, B, C on the right and B selected, at is 2, and adding D gives A, B, D, C.
  const size_t at = rightSelected.empty() ? rightEntries.size() : size_t(rightSelected.back()) + 1;
  std::vector<std::string> added;
  auto present = [](const std::vector<std::string>& list, const std::string& e) {
    return std::any_of(list.begin(), list.end(),
                       [&](const std::string& x) { return strcasecmp(x.c_str(), e.c_str()) == 0; });
  };
  for (int i : chosen)
    if (i < int(leftEntries.size()) && !present(rightEntries, leftEntries[i]) && !present(added, leftEntries[i]))
      added.push_back(leftEntries[i]);
  rightEntries.insert(rightEntries.begin() + std::min(at, rightEntries.size()), added.begin(), added.end());
  StringList list = ToList(rightEntries);
  SetChosenEntries(list);
  DestroyStringList(list);
  Sensitive(selectAllRight, 1);
  // Replacing the list may have changed the selection, so the right side's buttons are worked out
  // again.
  RightSelectionChanged();
}

// Keeps the entries whose positions are not selected, then selects a neighbour so that repeated
// presses go on removing. When nothing is left, ClearChosen disables the right side.
void FBDualListSel::Remove() {
  const std::vector<int> chosen = Selected(right);
  if (chosen.empty()) return;
  std::vector<std::string> kept;
  const std::vector<std::string> entries = ToVector(right->GetList());
  for (int i = 0; i < int(entries.size()); ++i)
    if (std::find(chosen.begin(), chosen.end(), i) == chosen.end()) kept.push_back(entries[i]);
  StringList list = ToList(kept);
  SetChosenEntries(list);
  DestroyStringList(list);
  if (kept.empty()) {
    ClearChosen();
    return;
  }
  // Selects the entry before the first removed one, held within the shortened list. Removing
  // positions 1 and 2 of A, B, C, D leaves A, D with A selected; removing position 0 selects the
  // new first entry.
  SelectOnly(right, std::min(std::max(chosen.front() - 1, 0), int(kept.size()) - 1));
  RightSelectionChanged();
}

// Swaps the first selected entry with its neighbour. With A, B, C and B selected, moving towards
// the end gives A, C, B and p becomes 2, so the selection travels with the entry. At either end
// the order stays as it is.
void FBDualListSel::Move(int towardsEnd) {
  const std::vector<int> chosen = Selected(right);
  if (chosen.empty()) return;
  std::vector<std::string> entries = ToVector(right->GetList());
  int p = chosen.front();
  const int q = towardsEnd ? p + 1 : p - 1;
  if (q >= 0 && q < int(entries.size())) {
    std::swap(entries[p], entries[q]);
    p = q;
  }
  StringList list = ToList(entries);
  SetChosenEntries(list);
  DestroyStringList(list);
  SelectOnly(right, p);
  RightSelectionChanged();
}

void FBDualListSel::SelectAll(int inRight) {
  WUXList* list = inRight ? right : left;
  std::vector<int> all;
  for (int i = 0; i < int(ToVector(list->GetList()).size()); ++i) all.push_back(i);
  // The terminator also counts in size(), which is why the test for the Add button below is for
  // more than one element.
  all.push_back(-1);
  list->SetMultiSelection(all.data(), 1, 0);
  if (inRight)
    RightSelectionChanged();
  else
    Sensitive(add, all.size() > 1);
}

// Sets the buttons on the right to fit the selection. Moving needs a single entry with room to
// move, so a multiple selection or a one-entry list leaves Remove alone enabled.
void FBDualListSel::RightSelectionChanged() {
  const int n = int(ToVector(right->GetList()).size());
  if (n == 0) {
    Sensitive(rightArea, 0);
    return;
  }
  Sensitive(rightArea, 1);
  const std::vector<int> chosen = Selected(right);
  if (chosen.size() > 1 || n == 1) {
    Sensitive(up, 0);
    Sensitive(down, 0);
    Sensitive(remove, 1);
    return;
  }
  const int p = chosen.empty() ? -1 : chosen.front();
  Sensitive(remove, 1);
  // Up is off for the first entry and down for the last, position n - 1.
  Sensitive(up, p != 0);
  Sensitive(down, p != n - 1);
}

void FBDualListSel::EventCB(XOMEvent* event) {
  auto* self = static_cast<FBDualListSel*>(event->GetTarget());
  XOMEvObject* source = event->GetSource();
  // A double press on a list acts as its button would: Add on the left, Remove on the right. Other
  // events from the lists merely update the buttons.
  const bool twice = event->GetCode() == WUXDoubleButtonPressEvent::Code;
  if (source == self->left) {
    if (twice)
      self->Add();
    else
      Sensitive(self->add, !Selected(self->left).empty());
  } else if (source == self->right) {
    if (twice)
      self->Remove();
    else
      self->RightSelectionChanged();
  } else if (source == self->add) {
    self->Add();
  } else if (source == self->remove) {
    self->Remove();
  } else if (source == self->up || source == self->down) {
    self->Move(source == self->down);
  } else if (source == self->selectAll || source == self->selectAllRight) {
    self->SelectAll(source == self->selectAllRight);
  } else if (source == self->view && self->source) {
    // The menu may show a subset of the kinds, so its position goes through indices to reach the
    // table row. Changing the view refills the left list and leaves the chosen layers alone, which
    // lets a user gather layers from several views.
    const int position = self->view->GetSelection();
    if (position < 0 || position >= kFBViewKindCount) return;
    self->kind = FBViewKindAt(self->indices[position]).code;
    StringList entries = ListLayerEntries(self->kind, self->source);
    self->SetAvailableEntries(entries);
    DestroyStringList(entries);
  }
}

void FBDualListSel::FormatChangedCB(XOMEvent* event) {
  auto* self = static_cast<FBDualListSel*>(event->GetTarget());
  if (self && self->follow) self->FollowFormat(self->follow->GetFormat());
}

// ---- the output format control ----

FBOutFormatControl::FBOutFormatControl(WUXParent* parent, const char* title, int initialFormat, const char* text)
    : format(initialFormat), initial(initialFormat) {
  std::vector<std::string> items;
  for (int f = 0; f < kFormats; ++f) {
    const GDBInfo_s* info = GDBGetFormatInfo(f);
    // Offers formats that can create files and are not marked to be kept off the list.
    if (!info || !info->Create || info->Caps.NoCreateList) continue;
    // Each item begins with the short name and a colon. MenuChanged and MatchFileName depend on
    // this to get from an item back to its format number.
    items.push_back(std::string(info->ShortName) + ":" + (info->Description ? info->Description : "") + ")");
  }
  // After sorting, a menu position says nothing about the format number, hence the lookups by
  // short name.
  std::sort(items.begin(), items.end());
  entries = ToList(items);
  int position = 0;
  const std::string code = ShortCode(initialFormat);
  // Compares the first three characters with the initial format's code. If no item matches, the
  // first one is selected.
  for (int i = 0; i < int(items.size()); ++i)
    if (!code.empty() && strncasecmp(items[i].c_str(), code.c_str(), 3) == 0) position = i;
  area = new WUXArea(parent, "OutFormatA", wuxTitle, title ? title : "@OutputFormat:Output Format", wuxFrameStyle, 4,
                     wuxEnd);
  menu = new WUXOptionMenu(area, "TypeOM", wuxStringList, entries, wuxEnd);
  menu->SetSelection(position, 0, 0);
  auto* label = new WUXLabel(area, "OptionsL", wuxText, "@OptionsL:Options:", wuxTopAttach, menu, wuxEnd);
  options = new WUXTextField(area, "OptionsTF", wuxText, text ? text : "", wuxWidthInChars, 30, wuxTopAttach, menu,
                             wuxLeftAttach, label, wuxEnd);
  auto* help = new WUXButton(area, "OptionHelpB", wuxText, "?...", wuxTopAttach, menu, wuxLeftAttach, options, wuxEnd);
  menu->AddCallback(WUXValueChangedEvent::Code, MenuCB, EvNormal, this, nullptr);
  menu->AddCallback(WUXSelectEvent::Code, MenuCB, EvNormal, this, nullptr);
  options->AddCallback(WUXValueChangedEvent::Code, OptionsCB, EvNormal, this, nullptr);
  help->AddCallback(WUXSelectEvent::Code, HelpCB, EvNormal, this, nullptr);
}

FBOutFormatControl::~FBOutFormatControl() { DestroyStringList(entries); }

const char* FBOutFormatControl::GetOptions() const { return options->GetText() ? options->GetText() : ""; }
void FBOutFormatControl::SetOptions(const char* text) { options->SetText(text ? text : "", 0); }

// Sends the message event on a real change of format and not otherwise, so a dual list following
// this control is not rebuilt, and its chosen layers not cleared, each time the same format is
// matched again.
void FBOutFormatControl::MakeCurrent(int number) {
  if (number == format) return;
  format = number;
  SendEvent(new XOMMessageEvent(this));
}

// Picks the format from a file name's extension, falling back to the initial format. It moves the
// menu and updates the number but does not rewrite the file name.
void FBOutFormatControl::MatchFileName(const char* name) {
  std::string path = name ? name : "";
  const size_t slash = path.find_last_of("/\\");
  const size_t dot = path.rfind('.');
  // A dot counts when it comes after the last slash or backslash, so "run.2/scene" has no
  // extension.
  std::string extension =
      dot != std::string::npos && (slash == std::string::npos || dot > slash) ? path.substr(dot + 1) : "";
  std::string lower = extension, upper = extension;
  for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
  for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
  const std::vector<std::string> items = ToVector(entries);
  int position = -1;
  // The first item wins that contains the extension in the form "(.tif)" or the upper-case code
  // "TIF:"; "txt" also accepts the GAV item.
  if (!extension.empty())
    for (int i = 0; i < int(items.size()) && position < 0; ++i)
      if (items[i].find("(." + lower + ")") != std::string::npos || items[i].find(upper + ":") != std::string::npos ||
          (lower == "txt" && items[i].find("GAV:") != std::string::npos))
        position = i;
  const std::string code = ShortCode(initial);
  // Reached without a match, as with an unknown or absent extension: the format then goes back to
  // the initial one, not to the one last chosen in the menu.
  for (int i = 0; position < 0 && i < int(items.size()); ++i)
    if (!code.empty() && strncasecmp(items[i].c_str(), code.c_str(), 3) == 0) position = i;
  if (position < 0) return;
  menu->SetSelection(position, 0, 0);
  for (int f = 0; f < kFormats; ++f) {
    const std::string c = ShortCode(f);
    // Finds the number whose code is followed by the colon in the chosen item. The length check
    // must come before the indexing, since a code could be longer than the item.
    if (!c.empty() && strncasecmp(c.c_str(), items[position].c_str(), 3) == 0 && c.size() <= items[position].size() &&
        items[position][c.size()] == ':') {
      MakeCurrent(f);
      break;
    }
  }
}

// Handles a choice in the menu: updates the format, notifies listeners, then gives the destination
// name the extension of the new format.
void FBOutFormatControl::MenuChanged() {
  const int position = menu->GetSelection();
  const std::vector<std::string> items = ToVector(entries);
  if (position < 0 || position >= int(items.size())) return;
  const std::string& entry = items[position];
  for (int f = 0; f < kFormats; ++f) {
    const std::string c = ShortCode(f);
    // The colon right after the code makes the match exact: a code that is merely the beginning of
    // a longer one is not taken for it.
    if (c.size() > 1 && strncasecmp(entry.c_str(), c.c_str(), c.size()) == 0 && entry[c.size()] == ':') {
      MakeCurrent(f);
      break;
    }
  }
  // Sent even when the format number did not change, unlike the message event from MakeCurrent.
  SendEvent(new WValueChangeEvent(this));
  // Without a linked file selector there is no name to adjust, and for ORA items the name is left
  // as typed.
  if (!srcdst || strncasecmp(entry.c_str(), "ORA", 3) == 0) return;
  std::string name = srcdst->GetDestinationName();
  if (name.empty()) return;
  const GDBInfo_s* info = GDBGetFormatInfo(format);
  // When the format gives no extension, or one starting with a blank, the item's code in lower
  // case serves instead.
  std::string extension = info && info->Extension[0] && info->Extension[0] != ' ' ? info->Extension : "";
  if (extension.empty()) {
    extension = entry.substr(0, entry.find(':'));
    for (char& ch : extension) ch = char(std::tolower(static_cast<unsigned char>(ch)));
  }
  const size_t slash = name.find_last_of("/\\");
  const size_t dot = name.rfind('.');
  // Removes an old extension from the last path component alone: "run.2/scene.pix" becomes
  // "run.2/scene", while "run.2/scene" is kept whole.
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) name.erase(dot);
  // This goes back through MatchFileName, so the format is matched once more from the new
  // extension and a second value change event is sent.
  srcdst->SetDestinationName((name + "." + extension).c_str());
}

void FBOutFormatControl::MenuCB(XOMEvent* event) {
  if (auto* self = static_cast<FBOutFormatControl*>(event->GetTarget())) self->MenuChanged();
}

// An edit of the options is announced with the same event as a menu choice, so listeners need to
// watch for one event.
void FBOutFormatControl::OptionsCB(XOMEvent* event) {
  if (auto* self = static_cast<FBOutFormatControl*>(event->GetTarget())) self->SendEvent(new WValueChangeEvent(self));
}

void FBOutFormatControl::HelpCB(XOMEvent*) { YXTShowHelp("Vezide_Rozezi|FormatOptions"); }

// ---- the source and destination selector ----

FBSrcDst::FBSrcDst(int optionFlags, Context_t* owner, WUXParent* parent, WUXElement* above, const char* fileMask,
                   FBOutFormatControl* formatControl)
    : flags(optionFlags), context(owner), mask(fileMask ? fileMask : ""), control(formatControl) {
  auto* srcBrowse = above ? new WUXButton(parent, "SrcFileSelectB", wuxText, "@@Browse...", wuxTopAttach, above, wuxEnd)
                          : new WUXButton(parent, "SrcFileSelectB", wuxText, "@@Browse...", wuxEnd);
  auto* srcLabel = new WUXLabel(parent, "SrcFileLabelL", wuxText, "@SourceFile:Source File:", wuxLeftAttach, srcBrowse,
                                wuxTopAttach, above, wuxEnd);
  // A single blank stands for "no file"; GetSourceName strips it to an empty string.
  sourceLabel = new WUXLabel(parent, "SrcFileL", wuxText, " ", wuxMaxChars, 60, wuxLeftAttach, srcLabel, wuxTopAttach,
                             above, wuxRightStretch, 1, wuxEnd);
  auto* dstBrowse = new WUXButton(parent, "DstFileSelectB", wuxText, "@@Browse...", wuxTopAttach, srcBrowse, wuxEnd);
  auto* dstLabel =
      new WUXLabel(parent, "DstFileLabelL", wuxText, "@FBSD-DstFileLabelL:Destination File:", wuxLeftAttach, dstBrowse,
                   wuxTopAttach, srcBrowse, wuxEnd);
  destination = new WUXTextField(parent, "DstFileTF", wuxWidthInChars, 40, wuxLeftAttach, dstLabel, wuxTopAttach,
                                 srcBrowse, wuxRightStretch, 1, wuxEnd);
  lowest = dstBrowse;
  // Shows a file that is already open; later changes arrive through ContextFileCB.
  if (context && context->file) sourceLabel->SetText(fp2name(context->file), 0);
  srcBrowse->AddCallback(WUXSelectEvent::Code, SourceBrowseCB, EvNormal, this, nullptr);
  dstBrowse->AddCallback(WUXSelectEvent::Code, DestinationBrowseCB, EvNormal, this, nullptr);
  destination->AddCallback(WUXValueChangedEvent::Code, DestinationCB, EvNormal, this, nullptr);
  if (context) context->AddCallback(WFileChangeEvent::Code, ContextFileCB, EvNormal, this, nullptr);
}

// The context must still exist here, since the callback is removed from it.
FBSrcDst::~FBSrcDst() {
  if (context) context->RemoveCallback(WFileChangeEvent::Code, ContextFileCB, EvNormal, this, nullptr);
}

std::string FBSrcDst::GetSourceName() const {
  const char* text = sourceLabel->GetText();
  std::string name = text ? text : "";
  while (!name.empty() && name.back() == ' ') name.pop_back();
  return name;
}

std::string FBSrcDst::GetDestinationName() const {
  const char* text = destination->GetText();
  return text ? text : "";
}

// Setting the name by code has the same effect on the format control as typing it: the format is
// matched to the extension and listeners are notified. A null name clears the field.
void FBSrcDst::SetDestinationName(const char* name) {
  destination->SetText(name ? name : "", 0);
  if (control) {
    control->MatchFileName(name);
    control->SendEvent(new WValueChangeEvent(control));
  }
}

// Follows the context's file and passes the change on under this selector's own name, so a panel
// can listen here instead of on the context.
void FBSrcDst::ContextFileCB(XOMEvent* event) {
  auto* self = static_cast<FBSrcDst*>(event->GetTarget());
  if (!self || !self->context) return;
  self->sourceLabel->SetText(self->context->file ? fp2name(self->context->file) : " ", 0);
  self->SendEvent(new WFileChangeEvent(self));
}

void FBSrcDst::DestinationCB(XOMEvent* event) {
  auto* self = static_cast<FBSrcDst*>(event->GetTarget());
  if (!self || !self->control) return;
  self->control->MatchFileName(self->GetDestinationName().c_str());
  self->control->SendEvent(new WValueChangeEvent(self->control));
}

// Opens the selector on the context and does not touch the label, which is updated when the
// context reports its file change.
void FBSrcDst::SourceBrowseCB(XOMEvent* event) {
  auto* self = static_cast<FBSrcDst*>(event->GetTarget());
  if (self && self->context) OpenContextDatabaseSelector(self->context, 0);
}

void FBSrcDst::DestinationBrowseCB(XOMEvent* event) {
  auto* self = static_cast<FBSrcDst*>(event->GetTarget());
  if (!self) return;
  char* fileMask = GDBListFileMask(1, 1, 0, nullptr, 0);
  // Bit 2 of flags turns off the overwrite confirmation and bit 4 asks for a save dialog. Flags of
  // 0 give confirmation alone, 6 gives SFS_SAVE alone.
  const int dialogFlags = ((self->flags & 2) ? 0 : SFS_CONFIRM_OVERWRITE) | ((self->flags & 4) ? SFS_SAVE : 0);
  SFSelector::Open(dialogFlags, fileMask, PickedCB, self, nullptr, 0, 0, self->GetDestinationName().c_str());
  std::free(fileMask);
}

// A null or empty path changes nothing. Otherwise the name is set first, so listeners to the event
// that follows already see the new name and the format matched to it. That event sets a picked
// name apart from a typed one.
void FBSrcDst::PickedCB(const char* path, XOMEvObject* data) {
  auto* self = static_cast<FBSrcDst*>(data);
  if (!self || !path || !*path) return;
  self->SetDestinationName(path);
  self->SendEvent(new WMiscChangeEvent(self));
}
