// The creation-options window: its buttons, its size kept at least as first built with the editor filling it, its
// end with the project, and the hooks through which the format selectors open it.
#include "cv/viewer/optionseditorpanel.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "base/low/heap.h"
#include "cv/mapmodel/project.h"
#include "cv/panels/formatselect.h"
#include "cv/viewer/optionseditors.h"
#include "wux/events.h"
#include "wux/yxt/yxthelp.h"

// The editor is made before the three buttons, and the event callbacks come last, once the minimum
// size is known. The buttons and the window pass this panel as user data, which the static
// handlers cast back.
GDBOptionsEditorPanel::GDBOptionsEditorPanel(WUXParent* parent, int format)
    : WUXWindow(parent, "GDBOptionsEditorP", wuxTitle, "@GDBOptionsEditor:GDB Options Editor", wuxResizable, 3, wuxEnd),
      formatNumber(format),
      options(_HString("")) {
  editor = CreateGDBOptionsEditor(this, "GDBOptionsT", format, WUXResList(wuxEnd));
  AddActionButton("OkB", wuxText, "@@OK", wuxCallbackCode, WUXSelectEvent::Code, wuxCallbackFunction, OkCB,
                  wuxCallbackData, this, wuxEnd);
  AddActionButton("CancelB", wuxText, "@@Cancel", wuxCallbackCode, WUXSelectEvent::Code, wuxCallbackFunction, CancelCB,
                  wuxCallbackData, this, wuxEnd);
  AddActionButton("HelpB", wuxText, "@@Help", wuxCallbackCode, WUXSelectEvent::Code, wuxCallbackFunction, HelpCB,
                  wuxCallbackData, this, wuxEnd);
  // Measured once the editor and all the buttons exist, so the first full layout becomes the floor
  // that Fit() holds.
  minWidth = GetXSize();
  minHeight = GetYSize();
  AddCallback(WUXPopupEvent::Code, PopupCB, EvNormal, nullptr, this);
  AddCallback(WUXPopdownEvent::Code, PopdownCB, EvNormal, nullptr, this);
  AddCallback(WUXGeometryEvent::Code, GeometryCB, EvNormal, nullptr, this);
}

GDBOptionsEditorPanel::~GDBOptionsEditorPanel() {
  // Still set only when the panel ends by another way than PopdownCB or ProjectGoneCB, which both
  // clear it. Without this the project would later call into a deleted panel.
  if (watched) watched->RemoveCallback(-1, ProjectGoneCB, EvAny, nullptr, this);
  std::free(options);
}

void GDBOptionsEditorPanel::SetOptions(const char* text) {
  // Copied before the old buffer is freed, because text may be the pointer GetOptions() returned,
  // that is, the buffer itself. Null is stored as an empty string.
  char* copy = _HString(text ? text : "");
  std::free(options);
  options = copy;
  if (editor) editor->SetOptions(options);
}

// The editor's text is taken when OK is pressed: by the time the owner
// reads the result, the window's destruction has emptied its table.
const char* GDBOptionsEditorPanel::GetOptions() { return options; }

// The text must be stored before Popdown(), which leads to PopdownCB and the end of the panel.
void GDBOptionsEditorPanel::OkCB(XOMEvent* event) {
  auto* self = static_cast<GDBOptionsEditorPanel*>(event->GetUserData());
  self->accepted = 1;
  if (self->editor) {
    char* copy = _HString(self->editor->GetOptions().c_str());
    std::free(self->options);
    self->options = copy;
  }
  self->Popdown();
}

// Leaves options as SetOptions() last stored it, so the owner reads its own text back.
void GDBOptionsEditorPanel::CancelCB(XOMEvent* event) {
  static_cast<GDBOptionsEditorPanel*>(event->GetUserData())->Popdown();
}

void GDBOptionsEditorPanel::HelpCB(XOMEvent*) { YXTShowHelp("Vezide_Rozezi|GDB_Options_Editor_Panel"); }

void GDBOptionsEditorPanel::PopupCB(XOMEvent* event) {
  auto* self = static_cast<GDBOptionsEditorPanel*>(event->GetUserData());
  self->accepted = 0;
  TYRNProject* project = TYRNGetCurrentProject();
  // The same project is already watched; going on would only remove and add the same callback.
  if (project == self->watched) return;
  if (self->watched) self->watched->RemoveCallback(-1, ProjectGoneCB, EvAny, nullptr, self);
  self->watched = project;
  if (project) project->AddCallback(WObjectDestroyEvent::Code, ProjectGoneCB, EvImmediate, nullptr, self);
}

// The owner reads the result from the panel's destroy event.
void GDBOptionsEditorPanel::PopdownCB(XOMEvent* event) {
  auto* self = static_cast<GDBOptionsEditorPanel*>(event->GetUserData());
  if (self->watched) self->watched->RemoveCallback(-1, ProjectGoneCB, EvAny, nullptr, self);
  self->watched = nullptr;
  // Takes off the callbacks that carry this panel as user data, so that no handler is called for
  // it while DestroyNow() runs.
  self->RemoveCallback(-1, nullptr, EvAny, nullptr, self);
  self->DestroyNow();
}

// The project is itself going, so the pointer is only cleared and nothing is removed from it. The
// options stay as they were, as after Cancel.
void GDBOptionsEditorPanel::ProjectGoneCB(XOMEvent* event) {
  auto* self = static_cast<GDBOptionsEditorPanel*>(event->GetUserData());
  self->watched = nullptr;
  self->RemoveCallback(-1, nullptr, EvAny, nullptr, self);
  self->DestroyNow();
}

void GDBOptionsEditorPanel::GeometryCB(XOMEvent* event) {
  static_cast<GDBOptionsEditorPanel*>(event->GetUserData())->Fit();
}

// Raises each side to its minimum and keeps the other: with a minimum of 400 by 300, 350 by 500
// becomes 400 by 500, and 500 by 250 becomes 500 by 300.
void GDBOptionsEditorPanel::Fit() {
  if (GetXSize() < minWidth)
    Resize(minWidth, std::max(GetYSize(), minHeight));
  else if (GetYSize() < minHeight)
    Resize(GetXSize(), minHeight);
  if (editor) editor->Resize(GetClientXSize(), GetClientYSize());
}

namespace {

// Gives null for a window of another class, and the hooks then answer with an empty text or 0.
GDBOptionsEditorPanel* PanelOf(WUXWindow* window) { return dynamic_cast<GDBOptionsEditorPanel*>(window); }

// The entries are positional: make the window, set its text, read its text, tell its format.
const YXTFormatOptionsEditorHooks kEditorHooks{
    [](WUXParent* parent, int format) -> WUXWindow* { return new GDBOptionsEditorPanel(parent, format); },
    [](WUXWindow* window, const char* text) {
      if (GDBOptionsEditorPanel* panel = PanelOf(window)) panel->SetOptions(text);
    },
    [](WUXWindow* window) -> const char* {
      GDBOptionsEditorPanel* panel = PanelOf(window);
      return panel ? panel->GetOptions() : "";
    },
    [](WUXWindow* window) {
      GDBOptionsEditorPanel* panel = PanelOf(window);
      return panel ? panel->GetFormat() : 0;
    }};

}  // namespace

void GDBInstallOptionsEditorPanel() { YXTSetFormatOptionsEditorHooks(&kEditorHooks); }
