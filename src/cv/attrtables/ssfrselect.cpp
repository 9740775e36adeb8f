// The find and replace dialog's tabs, option boxes and layout, and its buttons, which call the grid's find,
// replace and replace-all with what the user entered.
#include "cv/attrtables/ssfrselect.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>

#include "base/gdb/core/segments.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/low/debug.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/render/objects/tyrnundo.h"
#include "cv/app/mapevents.h"
#include "cv/attrtables/yxtgdbtabless.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "wux/button.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/parent.h"
#include "wux/window.h"
#include "wux/yxt/yxtevents.h"
#include "wux/yxt/yxttabcontrol.h"

namespace {

// Runs a two-tab find and replace dialog over a spreadsheet grid, which does the searching and
// writing itself. The constructor builds the window and takes the first tab states from the layer
// and the grid's highlights, and registers for their events last. After that EventCB receives the
// events of layer, grid, window, tabs and buttons, tells them apart by source and then by name,
// and calls FindNext, Replace, ReplaceAll or ResizeElements. Index 0 means Find and 1 means
// Replace in the paired arrays, and switching tabs copies the search text and options across. The
// layer, grid and window can go before the dialog does, so their pointers are cleared when they
// are destroyed.
struct OptionSpec {
  const char* findName;
  const char* replaceName;
  const char* text;
};

// The order must be that of kMatchCase to kLimitRecords, because Build stores each box under its
// row number here. The second row ticks for a whole-cell match although its box names say partial,
// so its state is inverted before it goes to the grid.
const OptionSpec kOptions[4] = {
    {"FACKMatchCase", "RACKMatchCase", "@MatchCase:Match case"},
    {"FACKPartialMatch", "RACKPartialMatch", "@MatchEntireCell:Match entire cell"},
    {"FACKLimitSearchToColumn", "RACKLimitSearchToColumn", "@LimitSearch:Limit search to selected field(s)"},
    {"FACKLimitSearchToSelection", "RACKLimitSearchToRecord", "@LimitSearchRec:Limit search to selected record(s)"},
};

}  // namespace

SSFRSelect::SSFRSelect(WUXParent* windowParent, TYRNMapVectorLayer* mapLayer, const char* mode, YXTGDBTableSS* table)
    : owner(windowParent), layer(mapLayer), grid(table) {
  GDBLayer_t* gdb = layer ? layer->GetGDBLayer() : nullptr;
  // The name is copied into a string for the title. Without a GDB layer or a file name it stays
  // empty.
  if (const char* name = gdb ? fp2filename(GDBLayer2fp(gdb)) : nullptr) fileName = name;
  Build();
  ResizeElements();
  if (window) window->Popup(0, static_cast<const WUXArray*>(nullptr));
  tabs->SetTabSensitive(layer && layer->IsWritable(), 1);
  pages[1]->SetSensitive(layer && layer->IsWritable());
  SetFindMode(!(mode && strcasecmp(mode, "REPLACE") == 0));
  for (int t = 0; t < 2; ++t) options[t][kMatchCase]->SetPressed(0, 0);
  // The grid's events tell only of later changes, so the highlights already there are read once
  // here.
  FollowHighlights();
  if (layer) {
    layer->AddCallback(WObjectDestroyEvent::Code, EventCB, EvImmediate, nullptr, this);
    layer->AddCallback(LYRPropertiesChangedEvent::Code, EventCB, EvUrgent, nullptr, this);
  }
  if (grid) {
    grid->AddCallback(WUXSelectEvent::Code, EventCB, EvImmediate, nullptr, this);
    grid->AddCallback(WObjectDestroyEvent::Code, EventCB, EvImmediate, nullptr, this);
  }
}

SSFRSelect::~SSFRSelect() {
  // The callbacks carry this object as their user data, so they must be gone before its memory is.
  if (grid) grid->RemoveCallback(-1, nullptr, EvAny, nullptr, this);
  if (layer) layer->RemoveCallback(-1, nullptr, EvAny, nullptr, this);
  if (window) {
    // Removed before DestroyNow, or the window's destroy event would come back to EventCB in the
    // middle of the destructor.
    window->RemoveCallback(-1, nullptr, EvAny, nullptr, this);
    window->DestroyNow();
  }
}

void SSFRSelect::Build() {
  DebugOver(2, "<SSFRSelect::BuildSSFRDialog()>\n");
  if (!owner) return;
  GDBLayer_t* gdb = layer ? layer->GetGDBLayer() : nullptr;
  // Starts empty, so that the title still has a valid string when there is no GDB layer to read a
  // description from.
  char description[GDB_DESCRIPTION_SIZE + 1] = "";
  const int segment = gdb ? gdb->nSegment : 0;
  if (gdb) IMPWithoutFatal([&] { return GDBSegDescIO(GDBLayer2fp(gdb), 0, 116, segment, description); });
  // Cuts the path at the last separator of either kind: "maps/roads.x" gives "roads.x", and a name
  // without a separator is used whole.
  const size_t slash = fileName.find_last_of("/\\");
  const std::string base = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
  char title[512];
  std::snprintf(title, sizeof title, "%s %s %s: %d[VEC] %s", NLSLookup("@FindAndReplace:Find and Replace"),
                NLSLookup("@Find_On:on"), base.c_str(), segment, description);
  window = new WUXWindow(owner, "SSFRDialog", wuxTitle, title, wuxResizable, 3, wuxEnd);
  // Closing only pops the dialog down: the window keeps it for its next
  // command.
  window->AddCallback(WUXCloseRequestEvent::Code, EventCB, EvImmediate, nullptr, this);
  window->AddCallback(WObjectDestroyEvent::Code, EventCB, EvImmediate, nullptr, this);
  // The casts give the braced list a single element type. Popup sets the minimum size the first
  // time, and geometry changes lead to ResizeElements.
  for (int code : {static_cast<int>(WUXPopupEvent::Code), static_cast<int>(WUXGeometryEvent::Code)})
    window->AddCallback(code, EventCB, EvUrgent, nullptr, this);
  tabs = new YXTTabControl(window, "SSFRTabCon", wuxEnd);
  tabs->AddCallback(YXTTabSelectEvent::Code, EventCB, EvImmediate, nullptr, this);
  // Every control shares EventCB, which recognises the fields and buttons by their names. A name
  // changed here must be changed there too, or the control goes dead.
  auto listen = [this](XOMEvObject* e, int code) { e->AddCallback(code, EventCB, EvImmediate, nullptr, this); };
  auto makeOptions = [&](WUXParent* area, int tab) {
    for (int o = 0; o < 4; ++o)
      options[tab][o] = new WUXCheckBox(area, tab ? kOptions[o].replaceName : kOptions[o].findName, wuxText,
                                        kOptions[o].text, wuxEnd);
    WUXArrangeGrid(WUXOHorizontal, 2, 0, 0, wuxElement, options[tab][0], wuxElement, options[tab][1], wuxElement,
                   options[tab][2], wuxElement, options[tab][3], wuxEnd);
  };

  // Find is made before Replace, and the rest of the class counts on them being tabs 0 and 1.
  pages[0] = new WUXArea(tabs, "TabFindArea", wuxText, "@@Find", wuxEnd);
  auto* findLabel = new WUXLabel(pages[0], "FAFindwhatLabel", wuxText, "@FindWhat:Find what:", wuxEnd);
  search[0] = new WUXTextField(pages[0], "FAFindStringTextField", wuxWidthInChars, 100, wuxResizable, 1, wuxEnd);
  optionArea[0] = new WUXArea(pages[0], "FSearchParamA", wuxEnd);
  makeOptions(optionArea[0], 0);
  // An empty label that fills the cell below "Find what:", so that the options come under the text
  // field.
  auto* findDummy = new WUXLabel(pages[0], "FDummyL", wuxText, "", wuxEnd);
  auto* findNext = new WUXButton(pages[0], "FAFindNext", wuxText, "@FindNext:Find next", wuxEnd);
  WUXArrangeGrid(WUXOHorizontal, 2, 0, 0, wuxElement, findLabel, wuxElement, search[0], wuxElement, findDummy,
                 wuxElement, optionArea[0], wuxElement, findNext, wuxEnd);
  listen(search[0], WUXValueChangedEvent::Code);
  listen(findNext, WUXSelectEvent::Code);

  pages[1] = new WUXArea(tabs, "TabReplaceArea", wuxText, "@@Replace", wuxEnd);
  replaceMain = new WUXArea(pages[1], "FMainA", wuxResizable, 1, wuxEnd);
  auto* replaceFindLabel = new WUXLabel(replaceMain, "RAFindwhatLabel", wuxText, "@FindWhat:Find what:", wuxEnd);
  search[1] = new WUXTextField(replaceMain, "RAFindStringTF", wuxWidthInChars, 60, wuxResizable, 1, wuxEnd);
  optionArea[1] = new WUXArea(replaceMain, "RSearchParam", wuxResizable, 1, wuxEnd);
  makeOptions(optionArea[1], 1);
  auto* withLabel = new WUXLabel(replaceMain, "RAReplaceWithLabel", wuxText, "@ReplaceWith:Replace with:", wuxEnd);
  replacement = new WUXTextField(replaceMain, "RAReplaceStringTF", wuxWidthInChars, 60, wuxResizable, 1, wuxEnd);
  auto* replaceDummy = new WUXLabel(replaceMain, "RDummyL", wuxText, "", wuxEnd);
  WUXArrangeGrid(WUXOHorizontal, 2, 0, 0, wuxElement, replaceFindLabel, wuxElement, search[1], wuxElement, replaceDummy,
                 wuxElement, optionArea[1], wuxElement, withLabel, wuxElement, replacement, wuxEnd);
  auto* buttons = new WUXArea(pages[1], "RButtonA", wuxEnd);
  auto* replaceFind = new WUXButton(buttons, "RAFindNext", wuxText, "@FindNext:Find next", wuxEnd);
  auto* replaceOne = new WUXButton(buttons, "RAReplace", wuxText, "@@Replace", wuxEnd);
  auto* replaceAll = new WUXButton(buttons, "RAReplaceAll", wuxText, "@ReplaceAll:Replace all", wuxEnd);
  // Kept so that FindNext can turn Replace on or off with the outcome of a search.
  replaceButton = replaceOne;
  WUXArrangeGrid(WUXOHorizontal, 1, 0, 0, wuxElement, replaceFind, wuxElement, replaceOne, wuxElement, replaceAll,
                 wuxEnd);
  WUXArrangeGrid(WUXOHorizontal, 2, 0, 0, wuxElement, replaceMain, wuxElement, buttons, wuxEnd);
  for (WUXElement* b : {static_cast<WUXElement*>(replaceFind), static_cast<WUXElement*>(replaceOne),
                        static_cast<WUXElement*>(replaceAll)})
    listen(b, WUXSelectEvent::Code);

  auto* cancel = new WUXButton(window, "FRCancelB", wuxText, "@@Cancel", wuxEnd);
  auto* help = new WUXButton(window, "FRHelpB", wuxText, "@@Help", wuxEnd);
  listen(cancel, WUXSelectEvent::Code);
  WUXArrangeGrid(WUXOHorizontal, 2, 0, 0, wuxElement, cancel, wuxElement, help, wuxEnd);
}

// Anything but tab 1, including no tab control at all, counts as Find, so the result can index the
// paired arrays directly.
int SSFRSelect::SelectedTab() const { return tabs && tabs->GetSelectedTabIndex() == 1 ? 1 : 0; }

// Two double quotes stand for the empty text.
std::string SSFRSelect::FieldText(WUXTextField* field) {
  // A null or empty field gives the empty text as well, so it reaches the grid just as a typed
  // pair of quotes does.
  const char* text = field && field->GetText() ? field->GetText() : "";
  return strcasecmp(text, "\"\"") == 0 ? std::string() : std::string(text);
}

void SSFRSelect::FollowHighlights() {
  if (!grid) return;
  int columns = 0, rows = 0;
  // Only the counts matter here. The arrays returned belong to the caller and are freed at once.
  free(grid->GetHighlightedColumns(&columns));
  free(grid->GetHighlightedRows(&rows));
  for (int t = 0; t < 2; ++t)
    for (int o : {kLimitFields, kLimitRecords}) {
      const int on = o == kLimitFields ? columns > 0 : rows > 0;
      options[t][o]->SetSensitive(on);
      // A limit that can't apply is also unticked, or a greyed box would still restrict the next
      // search. It isn't ticked again when a highlight returns.
      if (!on) options[t][o]->SetPressed(0, 0);
    }
}

void SSFRSelect::SetFindMode(int find) {
  DebugOver(3, "<SFRSelect::SetFindMode>\n");
  GDBLayer_t* gdb = layer ? layer->GetGDBLayer() : nullptr;
  // Stricter than the layer's own answer: the GDB file must pass its flag test as well. Without a
  // GDB layer, Replace stays disabled.
  const int writable = gdb && fpTestFlag(GDBLayer2fp(gdb), 2) && layer->IsWritable();
  tabs->SetTabSensitive(writable, 1);
  pages[1]->SetSensitive(writable);
  tabs->SelectTab(find ? 0 : 1);
}

int SSFRSelect::FindNext() {
  if (!grid) return 0;
  const int t = SelectedTab();
  // The grid takes "ignore case" and "partial match", the opposite of the two boxes. With both
  // unticked it gets 1 and 1, so "oak" also matches within "Oakland".
  const int found = grid->Find(FieldText(search[t]).c_str(), !options[t][kMatchCase]->GetPressed(),
                               !options[t][kEntireCell]->GetPressed(), options[t][kLimitFields]->GetPressed(),
                               textChanged, options[t][kLimitRecords]->GetPressed(), 1);
  // The search has now used the edited mark. It stays 0 until the Find text changes again.
  textChanged = 0;
  if (replaceButton) replaceButton->SetSensitive(found);
  return found;
}

void SSFRSelect::Replace() {
  if (!grid || !layer) return;
  // Copies of both texts, and below them the options, are taken once so that the replacement and
  // the search after it use the same values.
  const std::string text = FieldText(search[1]), with = FieldText(replacement);
  const int ignoreCase = !options[1][kMatchCase]->GetPressed(), partial = !options[1][kEntireCell]->GetPressed();
  const int fields = options[1][kLimitFields]->GetPressed(), records = options[1][kLimitRecords]->GetPressed();
  // The undo step must be started before the grid writes. The two SetUndoStepOpen calls tell the
  // grid how long that step is open.
  TYRNUndoManager::Get()->StartNewUndoStep("Replace", layer);
  grid->SetUndoStepOpen(1);
  grid->Replace(text.c_str(), ignoreCase, partial, fields, records, with.c_str());
  grid->SetUndoStepOpen(0);
  // Searches again with the same settets after the replacement, once the undo step is closed.
  grid->Find(text.c_str(), ignoreCase, partial, fields, 0, records, 0);
}

void SSFRSelect::ReplaceAll() {
  if (!grid || !layer) return;
  const std::string text = FieldText(search[1]), with = FieldText(replacement);
  // One step is started for the whole call, so a single undo covers all its replacements. Unlike
  // Replace, no search follows.
  TYRNUndoManager::Get()->StartNewUndoStep("Replace All", layer);
  grid->SetUndoStepOpen(1);
  grid->ReplaceAll(text.c_str(), !options[1][kMatchCase]->GetPressed(), !options[1][kEntireCell]->GetPressed(),
                   options[1][kLimitFields]->GetPressed(), options[1][kLimitRecords]->GetPressed(), with.c_str());
  grid->SetUndoStepOpen(0);
}

void SSFRSelect::SetMinimumSize(int width, int height) {
  DebugOver(2, "Setting min size x : %d y : %d\n", width, height);
  // A negative value leaves that dimension alone. The width also becomes the base from which
  // ResizeElements measures the next change.
  if (width >= 0) minWidth = lastWidth = width;
  if (height >= 0) minHeight = height;
}

void SSFRSelect::ResizeElements() {
  DebugOver(2, "SSFRSelect::ResizeElements\n");
  if (!window || !tabs) return;
  if (window->GetXSize() < minWidth || window->GetYSize() < minHeight) {
    DebugOver(2, "Resizing to min size x : %d y : %d", minWidth, minHeight);
    // Raises only the dimension that is too small: with a minimum of 600 by 400, a window of 500
    // by 450 becomes 600 by 450.
    window->Resize(std::max(window->GetXSize(), minWidth), std::max(window->GetYSize(), minHeight));
  }
  DebugOver(2, "Resizing to size x : %d y : %d\n", window->GetClientXSize(), window->GetClientYSize());
  tabs->Resize(window->GetClientXSize(), window->GetClientYSize());
  // The fields take the change in window width, not a share of it. From 600 to 650, each one
  // listed below grows by 50; when shrinking, none goes below 1.
  const int d = window->GetXSize() - lastWidth;
  // A lastWidth of 0 means that no width has been recorded yet, so the first call only stores one.
  if (lastWidth > 0 && d != 0) {
    for (WUXElement* e : {static_cast<WUXElement*>(search[0]), static_cast<WUXElement*>(replaceMain),
                          static_cast<WUXElement*>(optionArea[1]), static_cast<WUXElement*>(search[1]),
                          static_cast<WUXElement*>(replacement)})
      if (e) e->Resize(std::max(e->GetXSize() + d, 1), e->GetYSize());
  }
  lastWidth = window->GetXSize();
}

void SSFRSelect::EventCB(XOMEvent* event) {
  auto* self = static_cast<SSFRSelect*>(event->GetUserData());
  XOMEvObject* source = event->GetSource();
  const int code = event->GetCode();
  if (source == self->layer) {
    if (code == WObjectDestroyEvent::Code) {
      // Cleared so that neither the destructor nor a later command touches the destroyed layer.
      self->layer = nullptr;
      if (self->window) {
        self->window->RemoveCallback(-1, nullptr, EvAny, nullptr, self);
        // With no window pointer the destructor leaves the window alone, and ResizeElements and
        // Cancel do nothing.
        self->window = nullptr;
      }
    } else if (!self->tabs) {
      return;
    } else if (!self->layer->IsWritable()) {
      self->tabs->SetTabSensitive(0, 1);
      self->pages[1]->SetSensitive(0);
      // Goes back to Find, so that the user isn't left on the page just disabled.
      self->tabs->SelectTab(0);
    } else {
      self->tabs->SetTabSensitive(1, 1);
      self->pages[1]->SetSensitive(1);
    }
    return;
  }
  if (source == self->grid) {
    if (code == WObjectDestroyEvent::Code)
      self->grid = nullptr;
    else
      self->FollowHighlights();
    return;
  }
  if (source == self->window) {
    if (code == WObjectDestroyEvent::Code) {
      // The dialog went with the spreadsheet window.
      self->window = nullptr;
      // The tab control is a child of the window and goes with it. SelectedTab and ResizeElements
      // check for this null.
      self->tabs = nullptr;
    } else if (code == WUXCloseRequestEvent::Code) {
      self->window->Popdown();
    } else if (code == WUXPopupEvent::Code) {
      // Only the first popup sets the minimum, from the size the layout gave the window. Later
      // ones find minWidth already set.
      if (self->minWidth == 0) self->SetMinimumSize(self->window->GetXSize(), self->window->GetYSize());
    } else {
      self->ResizeElements();
    }
    return;
  }
  if (source == self->tabs) {
    // The tab entered takes what the user set on the tab left.
    const int to = self->SelectedTab(), from = 1 - to;
    self->search[to]->SetText(self->search[from]->GetText(), 0);
    for (int o = 0; o < 4; ++o) self->options[to][o]->SetPressed(self->options[from][o]->GetPressed(), 0);
    return;
  }
  auto* element = dynamic_cast<WUXElement*>(source);
  const char* name = element && element->GetName() ? element->GetName() : "";
  if (!strcasecmp(name, "FAFindStringTextField")) {
    self->textChanged = 1;
  } else if (!strcasecmp(name, "FAFindNext") || !strcasecmp(name, "RAFindNext")) {
    self->FindNext();
  } else if (!strcasecmp(name, "RAReplace")) {
    self->Replace();
  } else if (!strcasecmp(name, "RAReplaceAll")) {
    self->ReplaceAll();
  } else if (!strcasecmp(name, "FRCancelB") && self->window) {
    self->window->Popdown();
  }
}
