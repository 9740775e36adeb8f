// The seeding-layer chooser: its window, the list of the file's channels
// and bitmap segments, the running summary, and the accepted choice it
// hands to the seed panel.
#include "cv/classification/seedchooser.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "base/gdb/core/segments.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/xom/events.h"
#include "cv/classification/classinitpanel.h"
#include "cv/classification/polygonseed.h"
#include "wux/button.h"
#include "wux/events.h"
#include "wux/htmlhelp.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/parent.h"
#include "wux/window.h"

namespace {

// Lets a user pick seeding layers from a window that lists a file's channels first and its bitmap
// segments after them. FillList builds the text lines, and a position in the list widget is an
// index into those lines, which is how GetLine and SelectionCB turn a selection into the summary
// text. AcceptCB keeps the selected positions, tells the owner to reload its inputs and closes the
// window. The callbacks get the panel as their user data. SetFile only stores the pointer, so
// FillList has to run after it to show the new file.
constexpr int kBitmapSegment = 101;

SeedChooseLayerPanel* ChooserOf(XOMEvent* event) { return static_cast<SeedChooseLayerPanel*>(event->GetUserData()); }

}  // namespace

// Several lines are each cut at their first ']' and closed again with "],": "ab]c" and "d]e" give
// " ab], d],", with the leading blank and the last comma kept. A line without ']' goes in whole,
// since find then returns npos. No lines give an empty text.
std::string SeedLayerSummary(const std::vector<std::string>& lines) {
  if (lines.size() == 1) return lines[0];
  std::string out;
  for (const std::string& line : lines) out += " " + line.substr(0, line.find(']')) + "],";
  return out;
}

// Without a parent window no widgets are made; FillList then returns early and Popup, Popdown and
// GetSummary still work on the null members.
SeedChooseLayerPanel::SeedChooseLayerPanel(PolygonSeedPanel* owner, WUXWindow* parentWindow, FILE* file)
    : TYRNObject(owner, "SeedChooseLayerPanel"), owner(owner), parentWindow(parentWindow), file(file) {
  mcRegisterTYRNClass("SeedChooseLayerPanel", "TYRNObject", nullptr);
  if (parentWindow) {
    window = new WUXWindow(parentWindow, "PanelW", wuxTitle, "@SChooseLayer-Title:Select Seeding Layers", wuxEnd);
    window->AddCallback(WUXCloseRequestEvent::Code, CancelCB, EvImmediate, nullptr, this);
    window->AddCallback(WUXPopdownEvent::Code, CancelCB, EvImmediate, nullptr, this);
    list = new WUXList(window, "LayerDescLST", wuxWidthInChars, 55, wuxHeightInChars, 5, wuxHasScrollBar, 3,
                       wuxListStyle, WUXLSMulti, wuxEnd);
    list->AddCallback(WUXSelectEvent::Code, SelectionCB, EvImmediate, nullptr, this);
    // The data pointer is kept per button because the help callback takes a topic text where the
    // other two take the panel.
    struct Action {
      const char* name;
      const char* text;
      XOMEventCallback callback;
      void* data;
    } actions[] = {{"AcceptB", "@@Accept", AcceptCB, this},
                   {"CancelB", "@@Cancel", CancelCB, this},
                   {"HelpB", "@@Help", WUXHtmlHelpCB, const_cast<char*>("Vezide_Rozezi|Select_Classified_Image")}};
    for (const Action& a : actions) {
      if (WUXElement* button = window->AddActionButton(a.name, wuxText, a.text, wuxEnd))
        button->AddCallback(WUXSelectEvent::Code, a.callback, EvImmediate, nullptr, a.data);
    }
    clearButton = new WUXButton(window, "ClearB", wuxText, "@@Clear", wuxEnd);
    clearButton->AddCallback(WUXSelectEvent::Code, ClearCB, EvImmediate, nullptr, this);
    selectAllButton = new WUXButton(window, "SelectAllB", wuxText, "@SelectAll:Select All", wuxEnd);
    selectAllButton->AddCallback(WUXSelectEvent::Code, SelectAllCB, EvImmediate, nullptr, this);
    summaryCaption =
        new WUXLabel(window, "SelectedLayersL", wuxText, "@SChooseLayer-SelLayersL:Selected Layers: ", wuxEnd);
    summary = new WUXLabel(window, "SelLayerListL", wuxText, "", wuxWidthInChars, 30, wuxEnd);
    // The clear button stands in both arrangements: it ends the column under the list and starts
    // the row of the remaining elements, which ties that row to the list.
    WUXArrangeGrid(WUXOVertical, 1, 0, 0, wuxElement, list, wuxElement, clearButton, wuxEnd);
    WUXArrangeGrid(WUXOHorizontal, 2, 0, 0, wuxElement, clearButton, wuxElement, selectAllButton, wuxElement,
                   summaryCaption, wuxElement, summary, wuxEnd);
  }
  FillList();
}

// The member is nulled and the window's callbacks to this panel are removed before Destroy, so a
// popdown caused by the destruction does not reach CancelCB on a half-destroyed panel.
SeedChooseLayerPanel::~SeedChooseLayerPanel() {
  DestroyStringList(lines);
  if (WUXWindow* former = window) {
    window = nullptr;
    former->RemoveCallback(-1, nullptr, EvAny, nullptr, this);
    former->Destroy();
  }
}

// Channels are numbered from 1 and positions from 0. With 3 channels, positions 0 to 2 are
// channels 1 to 3 and position 3 is the first bitmap segment.
void SeedChooseLayerPanel::FillList() {
  DestroyStringList(lines);
  lines = nullptr;
  if (!file || !window) return;
  // The widget is emptied first because the last step sets a list only when there are lines; a
  // file without layers would otherwise still show the former ones.
  list->SetList(0, wuxStringList, static_cast<StringList>(nullptr), wuxEnd);
  channelCount = GDBChanNum(file);
  for (int c = 1; c <= channelCount; ++c) {
    // The extra zeroed byte keeps the text terminated when a description fills its whole size.
    char description[GDB_DESCRIPTION_SIZE + 1] = {0};
    GDBChanDescIO(file, 0, c, description);
    lines =
        AddStringToList(lines, ClassLayerLine(c, ClassShortChanType(GDBChanType(file, c), ""), description).c_str());
  }
  // Each call continues after the segment found last, starting from 0; a result that is not
  // positive ends the walk.
  for (int s = GDBSegNext(file, kBitmapSegment, 0); s > 0; s = GDBSegNext(file, kBitmapSegment, s)) {
    char description[GDB_DESCRIPTION_SIZE + 1] = {0};
    GDBSegDescIO(file, 0, kBitmapSegment, s, description);
    lines = AddStringToList(lines, ClassLayerLine(s, "Bit", description).c_str());
  }
  if (lines) list->SetList(0, wuxStringList, lines, wuxEnd);
}

// A copy is handed out because the next FillList frees the lines themselves.
char* SeedChooseLayerPanel::GetLine(int position) const {
  if (position < 0 || position >= CountStringList(lines)) return nullptr;
  return strdup(lines[position]);
}

void SeedChooseLayerPanel::Popup() {
  if (window) window->Popup(0, static_cast<const WUXArray*>(nullptr));
}

void SeedChooseLayerPanel::Popdown() {
  if (window) window->Popdown();
}

const char* SeedChooseLayerPanel::GetSummary() const { return summary ? summary->GetText() : ""; }

void SeedChooseLayerPanel::AcceptCB(XOMEvent* event) {
  SeedChooseLayerPanel* self = ChooserOf(event);
  if (!self->list) return;
  int* selected = nullptr;
  self->list->GetSelection(&selected);
  // A multiple selection reports its positions, not one value.
  const bool any = selected && selected[0] != -1;
  // An accept with nothing selected changes nothing: the former choice stays and the window
  // remains open.
  if (any) {
    self->accepted.clear();
    for (int i = 0; selected[i] != -1; ++i) self->accepted.push_back(selected[i]);
  }
  std::free(selected);
  if (!any) return;
  // The owner is called after the new positions are stored, so that it finds them through
  // GetAccepted.
  self->owner->ReloadInputs();
  self->Popdown();
}

void SeedChooseLayerPanel::CancelCB(XOMEvent* event) { ChooserOf(event)->Popdown(); }

void SeedChooseLayerPanel::ClearCB(XOMEvent* event) {
  SeedChooseLayerPanel* self = ChooserOf(event);
  // Selections are passed as positions ended by -1, so the terminator alone selects nothing.
  const int none[] = {-1};
  if (self->list) self->list->SetMultiSelection(none, 1, 1);
}

// Takes the channels only, not the bitmap segments: with 3 channels it passes 0, 1, 2, -1. A file
// without channels leaves the selection as it is.
void SeedChooseLayerPanel::SelectAllCB(XOMEvent* event) {
  SeedChooseLayerPanel* self = ChooserOf(event);
  if (!self->list || self->channelCount == 0) return;
  std::vector<int> all;
  for (int i = 0; i < self->channelCount; ++i) all.push_back(i);
  all.push_back(-1);
  self->list->SetMultiSelection(all.data(), 1, 1);
}

// Rebuilds the whole summary on each change of selection, so an emptied selection also empties the
// label.
void SeedChooseLayerPanel::SelectionCB(XOMEvent* event) {
  SeedChooseLayerPanel* self = ChooserOf(event);
  std::vector<std::string> chosen;
  int* selected = nullptr;
  if (self->list) self->list->GetSelection(&selected);
  for (int i = 0; selected && selected[i] != -1; ++i)
    if (char* line = self->GetLine(selected[i])) {
      chosen.push_back(line);
      std::free(line);
    }
  std::free(selected);
  if (self->summary) self->summary->SetText(SeedLayerSummary(chosen).c_str(), 0);
}
