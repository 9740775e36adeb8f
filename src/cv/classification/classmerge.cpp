// The merge panel's window with its two class tables, the preselection of the chosen classes, the merge of
// each source into the destination, and the opener it installs.
#include "cv/classification/classmerge.h"

#include <algorithm>

#include "base/low/debug.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/xom/containers.h"
#include "base/xom/events.h"
#include "cv/classification/classinfo.h"
#include "cv/classification/classlist.h"
#include "cv/classification/classlisttable.h"
#include "cv/classification/trainp.h"
#include "gearkit/wuevents.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/parent.h"
#include "wux/window.h"

namespace {

// Runs the merge panel from opening to destruction, with this pointer naming the one that is open.
// Open makes the panel or points it at another list, stores the chosen classes and sends the popup
// event, which shows the window and marks those classes in the tables. Merging ends with the
// popdown event and cancelling with the destroy event; both lead to Close, as do a closed window
// and a destroyed list. Close lets go of the list, the tables and the callbacks before it destroys
// the window and then the panel.
JMSClassMerge* gOpenPanel = nullptr;

// The help viewer is not part of the program yet: the button names the
// page it will show.
const char kHelpTopic[] = "Vezide_Rozezi|Merge_Classes_Panel";
const int kButtonRowHeight = 32;

JMSClassMerge* PanelOf(XOMEvent* event) { return static_cast<JMSClassMerge*>(event->GetUserData()); }

void HelpCB(XOMEvent*) { DebugOver(2, "help topic %s\n", kHelpTopic); }

}  // namespace

JMSClassMerge* JMSClassMerge::GetOpenPanel() { return gOpenPanel; }

void JMSClassMerge::Open(TYRNClassInfoList* list, XOMArray* classes) {
  if (gOpenPanel) {
    gOpenPanel->SetList(list);
  } else {
    gOpenPanel = new JMSClassMerge(list);
  }
  JMSClassMerge* panel = gOpenPanel;
  if (!panel || panel->closing) {
    gOpenPanel = nullptr;
    // The caller gave the array up on calling, so it is deleted here when no panel takes it.
    // Emptying it first means that the delete finds no classes in it; they stay in use by the
    // list.
    if (classes) {
      classes->Empty();
      delete classes;
    }
    return;
  }
  if (classes) {
    if (panel->preselection) {
      panel->preselection->Empty();
      delete panel->preselection;
    }
    panel->preselection = classes;
  }
  // Preselect runs in answer to this event, so the new choice has to be stored before it is sent.
  panel->SendEvent(new WPopupEvent(panel));
}

JMSClassMerge::JMSClassMerge(TYRNClassInfoList* list) : TYRNObject(nullptr, "JMSClassMerge") {
  mcRegisterTYRNClass("JMSClassMerge", "TYRNObject", nullptr);
  AddCallback(WPopupEvent::Code, EventCB, EvNormal, nullptr, this);
  AddCallback(WPopdownEvent::Code, EventCB, EvNormal, nullptr, this);
  AddCallback(WObjectDestroyEvent::Code, EventCB, EvImmediate, nullptr, this);
  BuildWindow();
  // Without a screen to show it on, or a list to merge in, the panel goes.
  if (!list || !window) {
    SendEvent(new WObjectDestroyEvent(this));
    return;
  }
  SetList(list);
  window->Popup(0, static_cast<const WUXArray*>(nullptr));
  // The client size at the first showing becomes the smallest that LayoutCB allows. Until then
  // both fields are 0 and the test there lets every size pass.
  minimumWidth = window->GetClientXSize();
  minimumHeight = window->GetClientYSize();
}

// After Close the open-panel pointer, the list and the window are already cleared and only the
// preselection is left to free. The other steps serve a panel destroyed without Close.
JMSClassMerge::~JMSClassMerge() {
  if (gOpenPanel == this) gOpenPanel = nullptr;
  if (preselection) {
    preselection->Empty();
    delete preselection;
  }
  if (classList) classList->RemoveCallback(-1, nullptr, EvAny, nullptr, this);
  if (WUXWindow* former = window) {
    // The callbacks come off and the pointers are cleared before Destroy, so that the window's end
    // cannot call back into a panel that is itself being destroyed.
    former->RemoveCallback(-1, nullptr, EvAny, nullptr, this);
    window = nullptr;
    sourceTable = destinationTable = nullptr;
    former->Destroy();
  }
}

void JMSClassMerge::BuildWindow() {
  WUXDisplay* display = WUXDisplay::GetDefaultDisplay();
  // Without a display the window stays null, which the constructor takes as the sign to send the
  // destroy event.
  if (!display) return;
  window =
      new WUXWindow(display, "MergeW", wuxTitle, "@MergeClasses:Merge Classes", wuxXSize, 420, wuxYSize, 420, wuxEnd);
  window->AddCallback(WUXGeometryEvent::Code, LayoutCB, EvImmediate, nullptr, this);
  window->AddCallback(WObjectDestroyEvent::Code, WindowDestroyCB, EvImmediate, nullptr, this);
  window->AddCallback(WUXPopdownEvent::Code, EventCB, EvLow, nullptr, this);
  window->AddCallback(WUXCloseRequestEvent::Code, EventCB, EvLow, nullptr, this);
  sourceArea = new WUXArea(window, "SrcArea", wuxTitle, "@ms_merge-dest:Select Source Classes", wuxEnd);
  destinationArea = new WUXArea(window, "DestArea", wuxTitle, "@ms_merge-src:Select Destinatation Class", wuxEnd);
  sourceTable = new TYRNYXTClassListTable(sourceArea, "MergeTable", wuxXSize, 400, wuxYSize, 180);
  destinationTable = new TYRNYXTClassListTable(destinationArea, "DestTable", wuxXSize, 400, wuxYSize, 180);
  // The tables serve for picking only: no editing, no threshold, bias or imported columns, and no
  // rows for reserved classes.
  for (TYRNYXTClassListTable* table : {sourceTable, destinationTable}) {
    table->SetEditable(0);
    table->SetSignatureColumns(0);
    table->SetShowReserved(0);
  }
  struct Action {
    const char* name;
    const char* text;
    XOMEventCallback callback;
  } actions[] = {{"MergeB", "@@Merge", MergeCB}, {"CancelB", "@@Cancel", CancelCB}, {"HelpB", "@@Help", HelpCB}};
  for (const Action& a : actions) {
    auto* button = new WUXButton(window, a.name, wuxText, a.text, wuxEnd);
    button->AddCallback(WUXSelectEvent::Code, a.callback, EvImmediate, nullptr, this);
  }
  // Makes LayoutCB place the areas and tables once without waiting for the user to resize the
  // window.
  window->SendEvent(new WUXGeometryEvent(window));
}

// Moves the destroy callback from the former list to the new one; null just lets go. Setting the
// same list again still leaves one callback, because the old one is removed first.
void JMSClassMerge::Watch(TYRNClassInfoList* list) {
  if (classList) classList->RemoveCallback(WObjectDestroyEvent::Code, EventCB, EvImmediate, nullptr, this);
  classList = list;
  if (classList) classList->AddCallback(WObjectDestroyEvent::Code, EventCB, EvImmediate, nullptr, this);
}

void JMSClassMerge::SetList(TYRNClassInfoList* list) {
  if (!list) {
    SendEvent(new WObjectDestroyEvent(this));
    return;
  }
  Watch(list);
  // The tables take the multiple selection on with a list; the
  // destination holds one class.
  if (sourceTable) sourceTable->SetClassList(list);
  if (destinationTable) {
    destinationTable->SetClassList(list);
    destinationTable->SetMultiSelect(0);
  }
}

void JMSClassMerge::Preselect() {
  if (!preselection || !sourceTable || !destinationTable) return;
  preselection->Pack();
  // The select argument is 1 for the first class and 0 for the later ones, so three classes are
  // passed 1, 0, 0.
  for (int i = 0; i < preselection->GetCount(); ++i)
    sourceTable->HighlightClass(static_cast<TYRNClassInfo*>((*preselection)[i]), i == 0, 1);
  // The first class is offered as the destination although it is marked as a source too; Merge
  // skips it there. With A, B and C selected above and A below, B and C merge into A.
  if (preselection->GetCount() > 0)
    destinationTable->HighlightClass(static_cast<TYRNClassInfo*>((*preselection)[0]), 1, 1);
}

void JMSClassMerge::Merge() {
  if (!sourceTable || !destinationTable || closing) return;
  TYRNClassInfo* destination = destinationTable->GetFirstSelectedClass();
  // Without a destination nothing is merged, yet the panel still closes through the event at the
  // end.
  if (destination) {
    XOMArray sources;
    sourceTable->GetSelectedClasses(&sources);
    // Each merge destroys its source, which takes its row out of both
    // tables: the sources were collected first.
    for (int i = 0; i < sources.GetCount(); ++i) {
      auto* source = static_cast<TYRNClassInfo*>(sources[i]);
      if (source != destination) destination->MergeInto(source);
    }
    // The entries may now name classes that the merges destroyed, so they are dropped before the
    // array goes out of scope.
    sources.Empty();
  }
  SendEvent(new WPopdownEvent(this));
}

// Takes effect once: closing is set before anything else, so an event raised by the later steps
// returns early in EventCB. The panel itself is destroyed last, as the steps before still use its
// members.
void JMSClassMerge::Close() {
  if (closing) return;
  closing = 1;
  if (gOpenPanel == this) gOpenPanel = nullptr;
  RemoveCallback(-1, EventCB, EvAny, nullptr, this);
  Watch(nullptr);
  if (sourceTable) sourceTable->SetClassList(nullptr);
  if (destinationTable) destinationTable->SetClassList(nullptr);
  if (WUXWindow* former = window) {
    former->RemoveCallback(-1, nullptr, EvAny, nullptr, this);
    window = nullptr;
    sourceTable = destinationTable = nullptr;
    former->Popdown();
    former->Destroy();
  }
  Destroy();
}

// Answers the panel's own events as well as those of the window and the list. Only the popup event
// shows the panel; every other code registered with this callback means that it has to leave.
void JMSClassMerge::EventCB(XOMEvent* event) {
  JMSClassMerge* self = PanelOf(event);
  if (self->closing) return;
  const int code = event->GetCode();
  if (code == WPopupEvent::Code) {
    if (self->window) self->window->Popup(0, static_cast<const WUXArray*>(nullptr));
    self->Preselect();
    return;
  }
  self->Close();
}

void JMSClassMerge::MergeCB(XOMEvent* event) { PanelOf(event)->Merge(); }

void JMSClassMerge::CancelCB(XOMEvent* event) {
  JMSClassMerge* self = PanelOf(event);
  self->SendEvent(new WObjectDestroyEvent(self));
}

void JMSClassMerge::LayoutCB(XOMEvent* event) {
  JMSClassMerge* self = PanelOf(event);
  WUXWindow* window = self->window;
  if (!window || !self->sourceArea || !self->destinationArea) return;
  int width = window->GetClientXSize();
  int height = window->GetClientYSize();
  // Below the minimum the window is enlarged. The difference between window and client size is
  // added back: with a minimum width of 400, a window 310 wide with a client width of 300 is
  // resized to 400 + 10 = 410. The layout then goes on with the corrected client size.
  if (self->minimumWidth > 0 && (width < self->minimumWidth || height < self->minimumHeight)) {
    width = std::max(width, self->minimumWidth);
    height = std::max(height, self->minimumHeight);
    window->Resize(width + window->GetXSize() - window->GetClientXSize(),
                   height + window->GetYSize() - window->GetClientYSize());
  }
  // The areas share what the button row leaves: a height of 432 gives (432 - 32) / 2 = 200 each,
  // the lower one starting at 200. The lower bound of 1 keeps a very low window from giving zero
  // or negative heights.
  const int half = std::max(1, (height - kButtonRowHeight) / 2);
  self->sourceArea->Move(0, 0);
  self->sourceArea->Resize(width, half);
  self->destinationArea->Move(0, half);
  self->destinationArea->Resize(width, half);
  for (TYRNYXTClassListTable* table : {self->sourceTable, self->destinationTable}) {
    if (!table) continue;
    table->Move(0, 0);
    WUXParent* area = table->GetParent();
    table->Resize(std::max(1, area->GetClientXSize()), std::max(1, area->GetClientYSize()));
  }
}

// Reached when the window goes by another way than Close or the destructor, which both remove this
// callback first. The areas and tables go with their window, so their pointers are cleared too and
// the other methods skip them.
void JMSClassMerge::WindowDestroyCB(XOMEvent* event) {
  JMSClassMerge* self = PanelOf(event);
  self->window = nullptr;
  self->sourceArea = self->destinationArea = nullptr;
  self->sourceTable = self->destinationTable = nullptr;
}

void TYRNInstallClassMergeOpener() {
  // The opener goes through the training panel's own table, so the merge panel gets that table's
  // list and selection. Without a panel or a table nothing opens.
  RegisterTrainingPanelOpener("ClassMerge", [](ClassChoice* panel) {
    if (TYRNYXTClassListTable* table = panel ? panel->GetTable() : nullptr) table->MergeSelected();
  });
}
