// The transfer layers panel: the source and destination layer lists, the
// pending entries (new layers, or layers that overwrite one existing layer
// of the same kind), and the one transfer request that carries them out
// after the new channels were added where the destination's layout puts
// them.
#include "cv/viewer/fbtransfer.h"

#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/gdbtransfer.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/imptrapcall.h"
#include "base/low/nls.h"
#include "base/low/paths.h"
#include "base/low/vocabulary.h"
#include "cv/viewer/fbadd.h"
#include "cv/viewer/fbexport.h"
#include "cv/viewer/fileselect.h"
#include "cv/viewer/legacycontext.h"
#include "cv/viewer/legacycounter.h"
#include "gearkit/compat.h"
#include "gearkit/sfselector.h"
#include "gearkit/textformat.h"
#include "gearkit/wuevents.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/htmlhelp.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/monitor.h"
#include "wux/parent.h"
#include "wux/window.h"
#include "wux/yxt/yxthelp.h"

namespace {

// The single shared panel. OpenTransferLayersPanel makes it when there is none, and closing the
// window leaves the object in place, so the next open reuses it with its window built anew. The
// destructor clears this pointer only when it still names the object being deleted.
FBTransferLayersPanel* gPanel = nullptr;

// Names the context that TransferLayersFileUtility binds for this panel. Close compares a
// context's name with it to decide whether the context must be destroyed along with the window, so
// both uses have to keep the same string.
const char kOwnContext[] = "FTransferContext";

// Segment types in the order the lists show them.
const int kSegmentTypes[] = {101, 116, 121, 140, 170, 172, 171, 173, 180, 214, 160};

// One entry of the view menu. The second type serves the views that join two segment types, such
// as 170 with 172; 0 there means that the view has a single type.
struct View {
  const char* label;
  int first, second;  // layer types shown; 0: none, -1: every channel, -2: every segment, -3: all
};
// The position in this table is the view's identity: viewMap stores these indices, InView takes
// them, and NewSource leaves out index 7 by number. Inserting or moving an entry means changing
// that test and the loop bound of 13 as well.
const View kViews[13] = {{"@@All", -3, 0},
                         {"@@Imagery", -1, 0},
                         {"@AllSegments:All Segments", -2, 0},
                         {"@BitSeg:BIT Segments", 101, 0},
                         {"@VecSeg:VEC Segments", 116, 0},
                         {"@SigSeg:SIG Segments", 121, 0},
                         {"@TexSeg:TEX Segments", 140, 0},
                         {"@GeoSeg:GEO Segment", 150, 0},
                         {"@LUTSeg:LUT Segments", 170, 172},
                         {"@PCTSeg:PCT Segments", 171, 173},
                         {"@BinSeg:BIN Segments", 180, 0},
                         {"@GCPSeg:GCP Segments", 214, 0},
                         {"@ORBSeg:ORB Segments", 160, 0}};

// Layer type 2 is an image channel and every other type counts as a segment, so -1 and -2 split
// the layers between them without overlap. The test on v.second keeps an unused 0 from being
// compared as a type.
bool InView(int view, const FBTLLayer& layer) {
  const View& v = kViews[view];
  if (v.first == -3) return true;
  if (v.first == -1) return layer.layerType == 2;
  if (v.first == -2) return layer.layerType != 2;
  return layer.layerType == v.first || (v.second && layer.layerType == v.second);
}

// These codes travel as callback user data. They start at 1 because the two layer lists register
// with a null pointer, which arrives in ButtonCB as 0 and falls to its default case, where only
// the button states are refreshed.
enum {
  kSourceBrowse = 1,
  kDestBrowse,
  kSourceSelectAll,
  kDestRemove,
  kDestSelectAll,
  kAdd,
  kOverwrite,
  kClose,
  kTransfer,
  kHelp,
  kView
};

// This tests a channel's data type, not its layer type. Callers replace a value outside 1 to 4 by
// 1, which keeps the lookups in kTypeTags and in the five-element count arrays of Transfer within
// bounds.
bool IsChannelType(int type) { return type >= 1 && type <= 4; }

// The tags of the channel data types 1 to 4.
const char* const kTypeTags[5] = {"8u", "8u", "16s", "16u", "32r"};

// Every layer of the file: channels first, then the segments by type.
std::vector<std::unique_ptr<FBTLLayer>> ReadLayers(FILE* file, int existing) {
  // The layers are held by pointer because shown, destList and the overwrites/overwrittenBy links
  // keep raw addresses of them. Moving the vector leaves those addresses valid, but replacing its
  // contents does not, so whoever assigns a new result must rebuild or clear those lists.
  std::vector<std::unique_ptr<FBTLLayer>> layers;
  if (!file) return layers;
  const bool native = fp2type(file) == GDB_FORMAT_NATIVE;
  // Builds one layer and appends it. The text starts out empty and each library call is trapped on
  // its own, so a layer whose description cannot be read still gets its row instead of ending the
  // whole listing.
  auto make = [&](int type, int number) {
    auto layer = std::make_unique<FBTLLayer>();
    layer->file = file;
    layer->layerType = type;
    layer->number = number;
    layer->existing = existing;
    char text[GDB_DESCRIPTION_SIZE + 1] = "";
    if (type == 2) {
      layer->dataType = GDBChanType(file, number);
      layer->tag = GKFormat("[%s]", kTypeTags[IsChannelType(layer->dataType) ? layer->dataType : 1]);
      IMPTrapCallHere([&] { GDBChanDescIO(file, 0, number, text); });
      // Locks are looked up only for channels of native files; the mark then shows as an L after
      // the number and makes MayOverwrite refuse the channel.
      if (native) IMPTrapCallHere([&] { layer->locked = IDBLockCheck(file, 1, &number, nullptr) == 1; });
    } else {
      const char* shortName = GDBLayerTypeToShortName(type);
      layer->tag = GKFormat("[%s]", shortName ? shortName : "");
      IMPTrapCallHere([&] { GDBSegDescIO(file, 0, type, number, text); });
    }
    IMPSetErrno(0);
    layer->description = text;
    layers.push_back(std::move(layer));
  };
  const int channels = GDBChanNum(file);
  for (int c = 1; c <= channels; ++c) make(2, c);
  for (int type : kSegmentTypes) {
    int segment = 0;
    IMPTrapCallHere([&] { segment = GDBSegNext(file, type, 0); });
    while (segment > 0) {
      make(type, segment);
      const int previous = segment;
      // The number is reset before the trapped call because a call that fails would leave the old
      // value in place, and the loop would then ask for the same segment forever. With 0 the loop
      // ends and the next type is tried.
      segment = 0;
      IMPTrapCallHere([&] { segment = GDBSegNext(file, type, previous); });
    }
    IMPSetErrno(0);
  }
  return layers;
}

// A layer may take another's place only as the same kind, and never that
// of a write-locked channel.
bool MayOverwrite(const FBTLLayer& layer, const FBTLLayer& existing) {
  return layer.layerType == existing.layerType && !(existing.layerType == 2 && existing.locked);
}

// Formats one list row in fixed columns: the mark padded to four characters, then the number
// right-aligned in five. With the mark "Ovr", a locked 8-bit channel 3 described as "Red" gives
// "Ovr    3L [8u] Red".
std::string Row(const char* mark, const FBTLLayer& layer) {
  const std::string number = GKFormat(layer.layerType == 2 && layer.locked ? "%dL" : "%d", layer.number);
  return GKFormat("%-4s%5s %s %s", mark, number.c_str(), layer.tag.c_str(), layer.description.c_str());
}

// The list hands out an allocated array of row numbers ended by a negative value, which is freed
// here. A null array gives an empty result.
std::vector<int> Highlighted(WUXList* list) {
  std::vector<int> rows;
  int* selections = nullptr;
  list->GetSelection(&selections);
  for (int i = 0; selections && selections[i] >= 0; ++i) rows.push_back(selections[i]);
  std::free(selections);
  return rows;
}

// An empty name matches nothing, not even another empty one, so a panel without a source is not
// taken to have the same file on both sides. The cheap comparison without regard to case comes
// first, and IMPFilenameCompare decides only when it fails.
bool SameFileName(const std::string& a, const std::string& b) {
  return !a.empty() && !b.empty() &&
         (strcasecmp(a.c_str(), b.c_str()) == 0 || IMPFilenameCompare(a.c_str(), b.c_str()));
}

}  // namespace

// Showing the panel is driven by an event: OpenTransferLayersPanel sends a WPopupEvent to the
// object, and PopupCB builds or raises the window. Constructing the object alone shows nothing.
FBTransferLayersPanel::FBTransferLayersPanel() { AddCallback(WPopupEvent::Code, PopupCB, EvNormal, this, nullptr); }

FBTransferLayersPanel::~FBTransferLayersPanel() {
  Close();
  if (gPanel == this) gPanel = nullptr;
}

// Registers or removes the panel's three callbacks on the current context, and does nothing
// without one. Both branches must list the same codes, functions and modes, and a removal has to
// run before the context member is changed, since it works on that member.
void FBTransferLayersPanel::ContextCallbacks(int add) {
  if (!context) return;
  if (add) {
    context->AddCallback(WFileChangeEvent::Code, ContextFileCB, EvNormal, this, nullptr);
    context->AddCallback(WDataMappingEvent::Code, ContextMappingCB, EvNormal, this, nullptr);
    context->AddCallback(WObjectDestroyEvent::Code, ContextGoneCB, EvImmediate, this, nullptr);
  } else {
    context->RemoveCallback(WFileChangeEvent::Code, ContextFileCB, EvNormal, this, nullptr);
    context->RemoveCallback(WDataMappingEvent::Code, ContextMappingCB, EvNormal, this, nullptr);
    context->RemoveCallback(WObjectDestroyEvent::Code, ContextGoneCB, EvImmediate, this, nullptr);
  }
}

// Detaches from the old context before switching. Without a window only the pointer is stored,
// because BuildWindow registers the callbacks and reads the source itself. With a window the new
// context's file is loaded at once, which drops the pending entries; a null context empties the
// source side.
void FBTransferLayersPanel::SetContext(Context_t* next) {
  if (next == context) return;
  ContextCallbacks(0);
  context = next;
  if (window) {
    ContextCallbacks(1);
    NewSource(context ? context->file : nullptr);
  }
}

// Returns null without a window, for a null name and for an unknown one. The name is tested before
// the lookup, so the map is not searched with a null string.
WUXButton* FBTransferLayersPanel::GetButton(const char* name) const {
  const auto found = window && name ? buttons.find(name) : buttons.end();
  return found == buttons.end() ? nullptr : found->second;
}

// A window that is already up is only raised and its buttons refreshed; its layers are not read
// again, so the pending entries survive a repeated open.
void FBTransferLayersPanel::PopupCB(XOMEvent* event) {
  auto* self = static_cast<FBTransferLayersPanel*>(event->GetTarget());
  if (!self) return;
  if (self->window) {
    self->window->Popup(0, static_cast<const WUXArray*>(nullptr));
    self->UpdateButtonStates();
    return;
  }
  self->BuildWindow();
}

void FBTransferLayersPanel::BuildWindow() {
  window = new WUXWindow(WUXDisplay::GetDefaultDisplay(), "FBTLPanelW", wuxTitle, "@TransLayers:Transfer Layers",
                         wuxResizable, 3, wuxEnd);
  // Makes a button, places it right of and below the given elements where there are any, and ties
  // its code to ButtonCB. The name is also the key under which GetButton and UpdateButtonStates
  // find it, so renaming a button means changing it there too.
  auto button = [this](WUXParent* parent, const char* name, const char* text, int which, WUXElement* after,
                       WUXElement* below) {
    auto* made = new WUXButton(parent, name, wuxText, text, wuxEnd);
    if (after) made->Place(wuxLeftAttach, after, wuxEnd);
    if (below) made->Place(wuxTopAttach, below, wuxEnd);
    made->AddCallback(WUXSelectEvent::Code, ButtonCB, EvNormal, this, reinterpret_cast<void*>(intptr_t{which}));
    buttons[name] = made;
    return made;
  };
  auto* files = new WUXArea(window, "FileA", wuxEnd);
  WUXElement* sourceBrowse = button(files, "SourceFileB", "@@Browse...", kSourceBrowse, nullptr, nullptr);
  auto* sourceCaption = new WUXLabel(files, "SourceFileL", wuxText, "@FBTL-SourceFileL:Source File: ", wuxLeftAttach,
                                     sourceBrowse, wuxEnd);
  sourceLabel = new WUXLabel(files, "SourceFilenameL", wuxText, "@NoneSelected:None selected", wuxMaxChars, 40,
                             wuxLeftAttach, sourceCaption, wuxEnd);
  WUXElement* destBrowse = button(files, "DestFileB", "@@Browse...", kDestBrowse, nullptr, sourceBrowse);
  auto* destCaption = new WUXLabel(files, "DestFileL", wuxText, "@FBTL-DestFileL:Destination File: ", wuxLeftAttach,
                                   destBrowse, wuxTopAttach, sourceBrowse, wuxEnd);
  destLabel = new WUXLabel(files, "DestFilenameL", wuxText, "@NoneSelected:None selected", wuxMaxChars, 40,
                           wuxLeftAttach, destCaption, wuxTopAttach, sourceBrowse, wuxEnd);

  auto* sourceArea = new WUXArea(window, "SourceLayersA", wuxFrameStyle, 4, wuxTopAttach, files, wuxEnd);
  auto* sourceTitle = new WUXLabel(sourceArea, "SourceLayersL", wuxText, "@SourceLayers:Source Layers", wuxEnd);
  WUXElement* selectAll =
      button(sourceArea, "SourceSelectAllB", "@SelectAll:Select All", kSourceSelectAll, nullptr, sourceTitle);
  auto* viewLabel = new WUXLabel(sourceArea, "SourceViewL", wuxText, "@@View", wuxLeftAttach, selectAll, wuxTopAttach,
                                 sourceTitle, wuxEnd);
  // The menu starts with the label of every view; NewSource, at the end of this method, replaces
  // the list by the views the source has layers for.
  std::string labels;
  for (const View& v : kViews) labels += (labels.empty() ? "" : "|") + std::string(v.label);
  viewMenu = new WUXOptionMenu(sourceArea, "SourceViewOM", wuxTokenString, labels.c_str(), wuxLeftAttach, viewLabel,
                               wuxTopAttach, sourceTitle, wuxEnd);
  for (int code : {int(WUXValueChangedEvent::Code), int(WUXSelectEvent::Code)})
    viewMenu->AddCallback(code, ButtonCB, EvNormal, this, reinterpret_cast<void*>(intptr_t{kView}));
  sourceTable = new WUXList(sourceArea, "SourceLayersT", wuxWidthInChars, 40, wuxHeightInChars, 12, wuxListStyle,
                            WUXLSMulti, wuxTopAttach, selectAll, wuxEnd);
  for (int code : {int(WUXValueChangedEvent::Code), int(WUXSelectEvent::Code)})
    sourceTable->AddCallback(code, ButtonCB, EvNormal, this, nullptr);

  auto* addArea = new WUXArea(window, "AddA", wuxTopAttach, files, wuxLeftAttach, sourceArea, wuxEnd);
  WUXElement* add = button(addArea, "AddB", "@Add_Arrow:> Add >", kAdd, nullptr, nullptr);
  button(addArea, "OverwriteB", "@@Overwrite", kOverwrite, nullptr, add);

  auto* destArea =
      new WUXArea(window, "DestLayersA", wuxFrameStyle, 4, wuxTopAttach, files, wuxLeftAttach, addArea, wuxEnd);
  auto* destTitle = new WUXLabel(destArea, "DestLayersL", wuxText, "@DestLayers:Destination Layers", wuxEnd);
  WUXElement* remove = button(destArea, "DestRemoveB", "@@Remove", kDestRemove, nullptr, destTitle);
  button(destArea, "DestSelectAllB", "@FBTL-DestSelectAll:Select Transferred", kDestSelectAll, remove, destTitle);
  destTable = new WUXList(destArea, "DestLayersT", wuxWidthInChars, 40, wuxHeightInChars, 12, wuxListStyle, WUXLSMulti,
                          wuxTopAttach, remove, wuxEnd);
  for (int code : {int(WUXValueChangedEvent::Code), int(WUXSelectEvent::Code)})
    destTable->AddCallback(code, ButtonCB, EvNormal, this, nullptr);

  auto* actions = new WUXArea(window, "ActionA", wuxTopAttach, sourceArea, wuxEnd);
  WUXElement* close = button(actions, "CloseB", "@@Close", kClose, nullptr, nullptr);
  WUXElement* transfer = button(actions, "TransferLayersB", "@TransLayers:Transfer Layers", kTransfer, close, nullptr);
  button(actions, "HelpB", "@@Help", kHelp, transfer, nullptr);
  // Closing through the window's frame takes the same route as the Close button, so the context
  // and the destination file are released in both cases.
  window->AddCallback(WUXCloseRequestEvent::Code, ButtonCB, EvNormal, this, reinterpret_cast<void*>(intptr_t{kClose}));
  window->Popup(0, static_cast<const WUXArray*>(nullptr));
  // This comes last because NewSource fills the label, the menu and the lists, and skips those
  // that do not exist yet.
  ContextCallbacks(1);
  NewSource(context ? context->file : nullptr);
}

void FBTransferLayersPanel::ButtonCB(XOMEvent* event) {
  auto* self = static_cast<FBTransferLayersPanel*>(event->GetTarget());
  if (!self) return;
  switch (static_cast<int>(reinterpret_cast<intptr_t>(event->GetUserData()))) {
    case kSourceBrowse:
      if (self->context) OpenContextDatabaseSelector(self->context, 0);
      break;
    case kDestBrowse: {
      char* mask = GDBListFileMask(1, 1, 0, nullptr, 0);
      SFSelector::Open(0, mask, DestinationPickedCB, self,
                       WUXIsHtmlHelpEnabled() ? "COMMONUTILS_FILESELECTION" : "FileSelection", 1, 1,
                       self->destinationName.c_str());
      std::free(mask);
      break;
    }
    case kSourceSelectAll:
      self->SelectAllSource();
      break;
    case kDestRemove:
      self->Remove();
      break;
    case kDestSelectAll:
      self->SelectTransferred();
      break;
    case kAdd:
      self->Add();
      break;
    case kOverwrite:
      self->Overwrite();
      break;
    case kClose:
      self->Close();
      break;
    case kTransfer:
      self->Transfer();
      break;
    case kHelp:
      YXTShowHelp(WUXIsHtmlHelpEnabled() ? "COMMONUTILS_FILEUTILITY_TRANSFER"
                                         : "GEAR|File Browser|Menu Bar|Transfer Layers");
      break;
    case kView:
      self->ApplyView();
      self->UpdateButtonStates();
      break;
    default:
      self->UpdateButtonStates();
      break;
  }
}

void FBTransferLayersPanel::DestinationPickedCB(const char* path, XOMEvObject* data) {
  if (auto* self = dynamic_cast<FBTransferLayersPanel*>(data)) self->ChooseDestination(path);
}

void FBTransferLayersPanel::ContextFileCB(XOMEvent* event) {
  auto* self = static_cast<FBTransferLayersPanel*>(event->GetTarget());
  if (self && self->context) self->NewSource(self->context->file);
}

// A changed mapping matters only while the panel shows that very file. The source is then read
// again as if newly chosen, which also discards the pending entries.
void FBTransferLayersPanel::ContextMappingCB(XOMEvent* event) {
  auto* self = static_cast<FBTransferLayersPanel*>(event->GetTarget());
  if (self && self->context && self->context->file && self->context->file == self->source)
    self->NewSource(self->source);
}

// The context is forgotten before Close runs. Close would otherwise find it, and for a context
// bearing the panel's own name it would send a second destroy event to an object already being
// destroyed.
void FBTransferLayersPanel::ContextGoneCB(XOMEvent* event) {
  auto* self = static_cast<FBTransferLayersPanel*>(event->GetTarget());
  if (!self) return;
  self->ContextCallbacks(0);
  self->context = nullptr;
  self->Close();
}

// Returns to the state with nothing pending: destList holds just the destination's own layers in
// file order. Between calls the rule is that s->overwrites == d goes with d->overwrittenBy == s,
// and that such an s stands once in destList, right after d. A layer added as new has no link and
// may stand there several times.
void FBTransferLayersPanel::ClearPending() {
  for (auto& layer : sourceLayers) {
    layer->transfer = 0;
    layer->overwrites = nullptr;
  }
  for (auto& layer : destLayers) layer->overwrittenBy = nullptr;
  destList.clear();
  for (auto& layer : destLayers) destList.push_back(layer.get());
}

void FBTransferLayersPanel::NewSource(FILE* file) {
  source = file;
  sourceName = file && fp2filename(file) ? fp2filename(file) : "";
  if (sourceLabel) sourceLabel->SetText(file ? sourceName.c_str() : NLSLookup("@NoneSelected:None selected"), 0);
  // The pending entries in destList point into sourceLayers, so the list is emptied before those
  // layers are replaced. ClearPending then nulls the overwrittenBy links, which still hold old
  // addresses, and puts the destination's layers back.
  destList.clear();
  sourceLayers = ReadLayers(file, 0);
  ClearPending();
  // Only views that would show something are offered, with "All" always among them. viewMap turns
  // a menu position back into an index of kViews: a source with channels and type 170 segments
  // alone gives {0, 1, 2, 8}, so menu position 3 means view 8.
  viewMap.clear();
  std::string labels;
  for (int v = 0; v < 13; ++v) {
    bool offered = v == 0;
    for (const auto& layer : sourceLayers) offered = offered || (v != 7 && InView(v, *layer));
    if (!offered) continue;
    viewMap.push_back(v);
    labels += (labels.empty() ? "" : "|") + std::string(kViews[v].label);
  }
  if (viewMenu) {
    viewMenu->SetList(0, wuxTokenString, labels.c_str(), wuxEnd);
    viewMenu->SetSelection(0, 0, 0);
  }
  ApplyView();
  // The new source may be the very file open as destination, which is not allowed, so that
  // destination is closed. Otherwise its list is redrawn, because its pending entries are gone.
  if (destination) {
    if (SameFileName(destinationName, sourceName))
      CloseDestination();
    else
      FillDestination();
  }
  UpdateButtonStates();
}

// Rebuilds shown, which maps rows of the source table to layers, and redraws the table from it. A
// menu position outside viewMap falls back to view 0, so everything is shown.
void FBTransferLayersPanel::ApplyView() {
  const int position = viewMenu ? viewMenu->GetSelection() : 0;
  const int view = position >= 0 && position < int(viewMap.size()) ? viewMap[position] : 0;
  shown.clear();
  for (const auto& layer : sourceLayers)
    if (InView(view, *layer)) shown.push_back(layer.get());
  FillSource();
}

void FBTransferLayersPanel::FillSource() {
  if (!sourceTable) return;
  // Setting the list anew would lose the highlighting, so the row numbers are read first and set
  // again afterwards. Rows past the end of the new list are dropped, and -1 ends the array.
  const std::vector<int> keep = Highlighted(sourceTable);
  StringList rows = nullptr;
  for (const FBTLLayer* layer : shown)
    rows =
        AddStringToList(rows, Row(layer->transfer ? NLSLookup("@FBTL-SourceTransferredMark:T") : "", *layer).c_str());
  sourceTable->SetList(0, wuxStringList, rows, wuxEnd);
  DestroyStringList(rows);
  std::vector<int> again;
  for (int row : keep)
    if (row < int(shown.size())) again.push_back(row);
  again.push_back(-1);
  sourceTable->SetMultiSelection(again.data(), 1, 0);
}

// Draws destList row for row, so a row number is directly an index into it. A source layer is
// marked as new even when it overwrites something; the overwrite mark goes on the existing layer
// above it. The highlighting is cleared, since rows may have shifted.
void FBTransferLayersPanel::FillDestination() {
  if (!destTable) return;
  StringList rows = nullptr;
  for (const FBTLLayer* layer : destList) {
    const char* mark = !layer->existing       ? NLSLookup("@@New")
                       : layer->overwrittenBy ? NLSLookup("@FBTL-DestOverwriteMark:Ovr")
                                              : "";
    rows = AddStringToList(rows, Row(mark, *layer).c_str());
  }
  destTable->SetList(0, wuxStringList, rows, wuxEnd);
  DestroyStringList(rows);
  const int none[] = {-1};
  destTable->SetMultiSelection(none, 1, 0);
}

// Replacing destLayers invalidates the old addresses in destList and in the overwrites links of
// the source layers. ClearPending resets both and must follow directly.
void FBTransferLayersPanel::ReadDestination() {
  destLayers = ReadLayers(destination, 1);
  ClearPending();
}

// Also serves without an open destination, and then just resets the lists and the label.
// destLayers goes first and ClearPending after it, which leaves destList empty and takes the
// transfer marks off the source layers.
void FBTransferLayersPanel::CloseDestination() {
  if (destination) {
    FILE* closing = destination;
    IMPTrapCallHere([&] { GDBClose(closing); });
    IMPSetErrno(0);
  }
  destination = nullptr;
  destinationName.clear();
  destLayers.clear();
  ClearPending();
  if (destLabel) destLabel->SetText(NLSLookup("@NoneSelected:None selected"), 0);
  FillSource();
  FillDestination();
}

// Returns 1 when the file became the destination. The checks and the opening for update all come
// before CloseDestination, so a refused or failed choice leaves the former destination and its
// pending entries as they were.
int FBTransferLayersPanel::ChooseDestination(const char* name) {
  const std::string chosen = name ? name : "";
  if (chosen.empty() || !DKCheck(chosen.c_str())) {
    PopupWarning(NLSLookup("@FBTL-InvalidDestFile:A Layer can only be transferred to an existing file. Please select "
                           "a file that already exists."),
                 nullptr);
    return 0;
  }
  // Another spelling of the source (a link, "./") is the same file.
  if (SameFileName(chosen, sourceName)) {
    PopupWarning(NLSLookup("@FBTL-SameFilename:Source and destination files must be different."), nullptr);
    return 0;
  }
  FILE* opened = nullptr;
  IMPTrapCallHere([&] { opened = GDBOpen(chosen.c_str(), "r+"); });
  IMPSetErrno(0);
  if (!opened) {
    PopupWarning(GKFormat(NLSLookup("@CannotOpenForUpdate:Unable to open %s\nfor update."), chosen.c_str()).c_str(),
                 nullptr);
    return 0;
  }
  CloseDestination();
  destination = opened;
  destinationName = chosen;
  if (destLabel) destLabel->SetText(chosen.c_str(), 0);
  ReadDestination();
  FillSource();
  FillDestination();
  UpdateButtonStates();
  return 1;
}

std::vector<FBTLLayer*> FBTransferLayersPanel::HighlightedSource() const {
  std::vector<FBTLLayer*> layers;
  if (!sourceTable) return layers;
  for (int row : Highlighted(sourceTable))
    if (row < int(shown.size())) layers.push_back(shown[row]);
  return layers;
}

std::vector<int> FBTransferLayersPanel::HighlightedDestination() const {
  std::vector<int> rows;
  if (!destTable) return rows;
  for (int row : Highlighted(destTable))
    if (row < int(destList.size())) rows.push_back(row);
  return rows;
}

bool FBTransferLayersPanel::InDestinationList(const FBTLLayer* layer) const {
  return std::find(destList.begin(), destList.end(), layer) != destList.end();
}

// Every pending entry of the layer leaves the list.
void FBTransferLayersPanel::TakeOut(FBTLLayer* layer) {
  destList.erase(std::remove(destList.begin(), destList.end(), layer), destList.end());
}

// Queues the highlighted source layers as new ones, after the last highlighted destination row or
// at the end when none is highlighted. A layer that was to overwrite another loses that link
// first; one already queued as new is queued once more.
void FBTransferLayersPanel::Add() {
  const std::vector<FBTLLayer*> taken = HighlightedSource();
  if (taken.empty() || !destination) return;
  const std::vector<int> rows = HighlightedDestination();
  // The insertion point counts in the list before paired entries leave it.
  FBTLLayer* after = rows.empty() ? nullptr : destList[rows.back()];
  for (FBTLLayer* layer : taken) {
    layer->transfer = 1;
    if (FBTLLayer* paired = layer->overwrites) {
      // The insertion point may itself be an entry about to leave the list, so it moves to the
      // layer that entry was to overwrite. With the list C1, S, C2, where S overwrites C1 and is
      // highlighted on both sides, the point becomes C1 and S returns behind it, now as a new
      // layer.
      if (after == layer) after = paired;
      TakeOut(layer);
      paired->overwrittenBy = nullptr;
      layer->overwrites = nullptr;
    }
  }
  auto at = after ? std::find(destList.begin(), destList.end(), after) : destList.end();
  if (at != destList.end()) ++at;
  destList.insert(at, taken.begin(), taken.end());
  FillSource();
  FillDestination();
  UpdateButtonStates();
}

// Pairs one source layer with one existing destination layer. Both sides may already be paired
// elsewhere, so the old links are undone before the new one is made, which keeps every link
// mutual.
void FBTransferLayersPanel::Overwrite() {
  const std::vector<FBTLLayer*> sources = HighlightedSource();
  const std::vector<int> rows = HighlightedDestination();
  if (sources.size() != 1 || rows.size() != 1) return;
  FBTLLayer* s = sources[0];
  FBTLLayer* d = destList[rows[0]];
  if (s->SameLayer(*d)) {
    PopupWarning(NLSLookup("@FBTL-OverwriteSourceAndDestLayerEqual:Cannot overwrite when source and destination "
                           "layers are the same layer."),
                 nullptr);
    return;
  }
  if (!d->existing || s->overwrites == d || !MayOverwrite(*s, *d)) return;
  if (FBTLLayer* former = s->overwrites) {
    former->overwrittenBy = nullptr;
    s->overwrites = nullptr;
  }
  // Entries queued as new go too: a layer set to overwrite stands in the list only once.
  TakeOut(s);
  // The layer that was to overwrite d gives way altogether and loses its transfer mark. If A was
  // to overwrite C1 and B is now chosen for it, the list goes from C1, A to C1, B.
  if (FBTLLayer* former = d->overwrittenBy) {
    former->overwrites = nullptr;
    d->overwrittenBy = nullptr;
    TakeOut(former);
    former->transfer = 0;
  }
  s->overwrites = d;
  s->transfer = 1;
  d->overwrittenBy = s;
  // d is an existing layer, and those never leave destList while pending entries are edited, so
  // the search finds it and the position after it is valid.
  destList.insert(std::find(destList.begin(), destList.end(), d) + 1, s);
  FillSource();
  FillDestination();
  UpdateButtonStates();
}

void FBTransferLayersPanel::Remove() {
  std::vector<FBTLLayer*> removed;
  std::vector<int> rows = HighlightedDestination();
  // Rows are erased from the highest down so the remaining numbers stay right: with rows 2 and 4,
  // erasing 4 first leaves row 2 where it was. The destination's own layers are skipped.
  std::sort(rows.rbegin(), rows.rend());
  for (int row : rows) {
    FBTLLayer* layer = destList[row];
    if (layer->existing) continue;
    destList.erase(destList.begin() + row);
    removed.push_back(layer);
  }
  for (FBTLLayer* layer : removed) {
    // A layer queued several times keeps its mark while one of its entries is left. Only when the
    // last is gone are the mark and the overwrite link cleared.
    if (InDestinationList(layer)) continue;
    if (layer->overwrites) layer->overwrites->overwrittenBy = nullptr;
    layer->overwrites = nullptr;
    layer->transfer = 0;
  }
  FillSource();
  FillDestination();
  UpdateButtonStates();
}

void FBTransferLayersPanel::SelectAllSource() {
  if (!sourceTable) return;
  std::vector<int> rows;
  for (int i = 0; i < int(shown.size()); ++i) rows.push_back(i);
  rows.push_back(-1);
  sourceTable->SetMultiSelection(rows.data(), 1, 0);
  UpdateButtonStates();
}

void FBTransferLayersPanel::SelectTransferred() {
  if (!destTable) return;
  std::vector<int> rows;
  for (int i = 0; i < int(destList.size()); ++i)
    if (!destList[i]->existing) rows.push_back(i);
  rows.push_back(-1);
  destTable->SetMultiSelection(rows.data(), 1, 0);
  UpdateButtonStates();
}

// Called after each change of files, entries or highlighting. It repeats the conditions that Add,
// Overwrite, Remove and Transfer test for themselves, so a rule changed in one of them has to be
// changed here as well.
void FBTransferLayersPanel::UpdateButtonStates() {
  if (!window) return;
  const std::vector<FBTLLayer*> sources = HighlightedSource();
  const std::vector<int> rows = HighlightedDestination();
  int pending = 0, pendingHighlighted = 0;
  for (const FBTLLayer* layer : destList) pending += !layer->existing;
  for (int row : rows) pendingHighlighted += !destList[row]->existing;
  auto set = [this](const char* name, bool on) {
    WUXElement* element = GetButton(name);
    // The two layer areas are not in the button map, so their names are looked up in the window
    // instead.
    if (!element) element = window->FindElement(name);
    if (element) element->SetSensitive(on ? 1 : 0);
  };
  set("SourceLayersA", source != nullptr);
  set("DestLayersA", destination != nullptr);
  set("AddB", !sources.empty() && destination);
  bool overwrite = source && destination && sources.size() == 1 && rows.size() == 1;
  if (overwrite) {
    const FBTLLayer* d = destList[rows[0]];
    overwrite = d->existing && d->overwrittenBy != sources[0] && MayOverwrite(*sources[0], *d);
  }
  set("OverwriteB", overwrite);
  set("DestRemoveB", pendingHighlighted > 0);
  set("DestSelectAllB", pending > 0);
  set("TransferLayersB", source && destination && pending > 0);
}

// Returns 1 when the transfer ran and succeeded, 0 otherwise, also when nothing is pending. New
// channels are added first, then numbers are worked out for the enlarged file, and one request
// copies everything. Whatever the outcome after that, the destination is read again, since its
// channels may have changed.
int FBTransferLayersPanel::Transfer() {
  int pending = 0;
  for (const FBTLLayer* layer : destList) pending += !layer->existing;
  if (!source || !destination || !pending) return 0;
  auto* monitor = new WUXMonitor(WUXDisplay::GetDefaultDisplay(), "FBTLTransferLayersMonitor", wuxText,
                                 "@FBTL-TransferLayersMonitor:Transferring layers...", wuxEnd);
  GDBTransferInfo* request = GDBCreateTransfer();
  request->fpDst = destination;
  request->pfnProgress = WUXMonitorProgress;
  request->pProgressData = monitor;
  request->nFlags = GDB_TRANSFER_DEFAULT_FLAGS & ~GDB_TRANSFER_GEOREF;
  // Each way out after this point has to call it once. The destination is taken out of the request
  // before that is destroyed, because the panel goes on using the open file.
  auto finish = [&] {
    request->fpDst = nullptr;
    GDBDestroyTransfer(request);
    monitor->Popdown();
    monitor->RequestDeferredDelete();
  };
  // Counted before any channel is added. The numbering below relies on these old counts together
  // with those in added; index 1 to 4 is the data type.
  int existing[5];
  CountChannelsByType(destination, existing);
  int added[5] = {0, 0, 0, 0, 0};
  const GDBInfo_s* info = GDBGetFormatInfo(fp2type(destination));
  for (const FBTLLayer* layer : destList) {
    if (layer->existing || layer->layerType != 2 || layer->overwrites) continue;
    const int type = IsChannelType(layer->dataType) ? layer->dataType : 1;
    int done = 0;
    // A format without a ChanAdd function leaves done at 0 and ends in the warning below, as does
    // a call that traps or sets an error.
    if (info && info->ChanAdd) {
      Counter_t* counter = CreateCounter(nullptr, NLSLookup("@FBTL-AddChanCounter:Adding new image channel..."));
      SetCurrentCounter(counter);
      CounterSetValue(0);
      IMPSetErrno(0);
      done = IMPTrapCallHere([&] { GDBChanAdd(destination, type, 1, CounterProgress); }) && IMPErrno() == 0;
      IMPSetErrno(0);
      CounterSetValue(1.0);
      if (counter) counter->SendEvent(new WObjectDestroyEvent(counter));
      SetCurrentCounter(nullptr);
      IMPTrapCallHere([&] { GDBSync(destination); });
      IMPSetErrno(0);
    }
    if (!done) {
      PopupWarning(
          GKFormat(NLSLookup("@FBTL-AddChan:Unable to add new image channel to file,\n%s."), destinationName.c_str())
              .c_str(),
          nullptr);
      finish();
      // Channels added before the failure are in the file, so the layers are read anew. This also
      // drops the pending entries.
      ReadDestination();
      FillSource();
      FillDestination();
      UpdateButtonStates();
      return 0;
    }
    ++added[type];
  }
  // A native file of the grouped layout keeps its channels in the order
  // 8U, 16S, 16U, 32R: the added ones push the later types along.
  const bool grouped = fp2type(destination) == GDB_FORMAT_NATIVE && GDBHint(destination) == 0;
  if (grouped)
    for (FBTLLayer* layer : destList) {
      if (!layer->existing || layer->layerType != 2) continue;
      // The comparisons use the old number, as layer->number changes along the way. With old
      // counts of 2, 1, 0 and 1 and one 8U and one 16U added, the 16S channel 3 becomes 4 and the
      // 32R channel 4 becomes 6. The shifted numbers last only until ReadDestination.
      const int n = layer->number;
      if (n > existing[1]) layer->number += added[1];
      if (n > existing[1] + existing[2]) layer->number += added[2];
      if (n > existing[1] + existing[2] + existing[3]) layer->number += added[3];
    }
  // Overwriting entries are aimed at the existing layer's number, so this must follow the shift
  // above; otherwise the data would land in a neighbouring channel.
  for (const FBTLLayer* layer : destList) {
    const FBTLLayer* by = layer->existing ? layer->overwrittenBy : nullptr;
    if (!by || by->layerType == 150 || by->layerType == 182) continue;
    GDBAddTransferLayer(request, by->file, by->layerType, by->number, nullptr, layer->number);
  }
  int handled[5] = {0, 0, 0, 0, 0};
  // Outside the grouped layout new channels follow the old ones in the order they were added. This
  // loop and the adding loop walk destList with the same conditions for channels, so with 4 old
  // channels the first new one is 5 and the next 6.
  int next = existing[1] + existing[2] + existing[3] + existing[4];
  for (const FBTLLayer* layer : destList) {
    if (layer->existing || layer->overwrites || layer->layerType == 150 || layer->layerType == 182) continue;
    if (layer->layerType != 2) {
      // A new segment names no destination number; it is passed as 0.
      GDBAddTransferLayer(request, layer->file, layer->layerType, layer->number, nullptr, 0);
      continue;
    }
    int number = ++next;
    if (grouped) {
      const int type = IsChannelType(layer->dataType) ? layer->dataType : 1;
      number = 0;
      // In the grouped layout a new channel comes after all channels of the lower types, old and
      // added, and after the old ones of its own type. With counts of 2, 1, 0 and 1 and one 8U and
      // one 16U added, the 8U gets 0 + 2 + 1 = 3 and the 16U gets 3 + 1 + 0 + 1 = 5.
      for (int t = 1; t < type; ++t) number += existing[t] + added[t];
      number += existing[type] + ++handled[type];
    }
    GDBAddTransferLayer(request, layer->file, 2, layer->number, nullptr, number);
  }
  monitor->Popup(0, static_cast<const WUXArray*>(nullptr));
  int result = 0;
  IMPSetErrno(0);
  const int ran = IMPTrapCallHere([&] { result = GDBTransferLayers(request); });
  // The message is copied before the error state is cleared, because the warning is shown only
  // after the request and the monitor are gone.
  const std::string error = IMPErrString() ? IMPErrString() : "";
  IMPSetErrno(0);
  finish();
  if (!ran || !result)
    PopupWarning(GKFormat(NLSLookup("@FBTL-PerformTransfer:Transfer failed. %s\n"), error.c_str()).c_str(), nullptr);
  IMPTrapCallHere([&] { GDBSync(destination); });
  IMPSetErrno(0);
  ReadDestination();
  FillSource();
  FillDestination();
  UpdateButtonStates();
  return ran && result;
}

// Closes the window and lets go of both files but keeps the panel object. Running it again does no
// harm, which the destructor relies on when the user has already closed the window.
void FBTransferLayersPanel::Close() {
  if (context) {
    // The callbacks and the context pointer go before the destroy event is sent, so the event does
    // not lead back into this panel.
    ContextCallbacks(0);
    Context_t* own = context;
    context = nullptr;
    // A context made for this panel goes with it.
    if (own->name && strcasecmp(own->name, kOwnContext) == 0) own->SendEvent(new WObjectDestroyEvent(own));
  }
  if (window) {
    // Close may run inside a callback of one of the window's own buttons, so the callbacks are
    // removed at once while the deletion is deferred. With the element pointers nulled, the fill
    // methods called further down return without drawing.
    window->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    window->Popdown();
    window->RequestDeferredDelete();
    window = nullptr;
    sourceTable = destTable = nullptr;
    viewMenu = nullptr;
    sourceLabel = destLabel = nullptr;
    buttons.clear();
  }
  shown.clear();
  source = nullptr;
  sourceName.clear();
  sourceLayers.clear();
  // Comes last because it empties destList, which may still hold addresses of the source layers
  // just released.
  CloseDestination();
}

FBTransferLayersPanel* OpenTransferLayersPanel(Context_t* context) {
  if (!gPanel) gPanel = new FBTransferLayersPanel;
  // The context is set before the popup event, so a window that has yet to be built reads its
  // source from the right one.
  gPanel->SetContext(context);
  gPanel->SendEvent(new WPopupEvent(gPanel));
  return gPanel;
}

FBTransferLayersPanel* GetTransferLayersPanel() { return gPanel; }

void DestroyTransferLayersPanel() {
  FBTransferLayersPanel* panel = gPanel;
  gPanel = nullptr;
  // The context stays with whoever destroys the panel: its own context is
  // destroyed by the caller when the project goes, not twice.
  if (panel) panel->SetContext(nullptr);
  delete panel;
}

// Opens the panel for a file through a context bearing the panel's own name, which Close later
// destroys. Nothing is opened when no context could be bound.
void TransferLayersFileUtility(FILE* file) {
  if (Context_t* context = BindUtilityContext(kOwnContext, file)) OpenTransferLayersPanel(context);
}
