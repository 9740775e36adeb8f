/*
 * Runs dialog panels and a file selection panel over window-system widgets, and keeps a table of
 * help topics. Panels tell their listeners what happens through events: popup, popdown, apply, and
 * terminate after Ok. The file panel takes its selector from the installed widget factories, so
 * these must be in place before it is constructed; without a selector it still sends its events
 * but yields no file. A choice runs from the selector's callback through Ok to Apply, where the
 * typed path is completed, checked and kept as the chosen file.
 */
#include "cv/cvbase/panel.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "base/low/diskfile.h"
#include "base/low/heap.h"
#include "base/low/nls.h"
#include "base/low/paths.h"
#include "base/low/vocabulary.h"
#include "base/render/tyrnregistry.h"
#include "cv/cvbase/filemanager.h"
#include "cv/cvbase/project.h"
#include "cv/tkvapp.h"
#include "wux/display.h"
#include "wux/element.h"
#include "wux/parent.h"
#include "wux/resources.h"
#include "wux/window.h"

namespace {

// Only the pointer is kept, so the installed structure must stay alive as long as panels may use
// it.
const PANWidgetFactories* gFactories = nullptr;

const int kHelpCode = 207;
const int kSelectCode = 213;
const int kCloseRequestCode = 215;
const WUXDialogType kQuestionDialog = 2;
const WUXDialogType kWarningDialog = 3;

// The help viewer is not part of the program yet: asking for help on a
// topic shows nothing for now.
void OpenHelpTopicCB(XOMEvent*) {}

// A missing parent or a parent without a display leads to the default display. The result can
// still be null, which is why CheckPath tests it before each dialog.
WUXDisplay* DisplayOf(WUXParent* parent) {
  WUXDisplay* display = parent ? parent->GetDisplay() : nullptr;
  return display ? display : WUXDisplay::GetDefaultDisplay();
}

// 1 when the current project's file manager has the file open.
int OpenInProject(const char* path) {
  // Each link of the chain may be missing; the first null one makes the answer 0, as if the file
  // were not open.
  TKVApp* app = GetTKVApp();
  TYRNProject* project = app ? app->GetProject(0) : nullptr;
  FMFileManager* manager = project ? project->GetFileManager() : nullptr;
  return manager && manager->FindByName(path) ? 1 : 0;
}

}  // namespace

// Answers the former table so that a caller can put it back later.
const PANWidgetFactories* PANSetWidgetFactories(const PANWidgetFactories* factories) {
  const PANWidgetFactories* former = gFactories;
  gFactories = factories;
  return former;
}

const PANWidgetFactories* PANGetWidgetFactories() { return gFactories; }

// ---------------------------------------------------------------- Panel

Panel::Panel(WUXParent* parentElement, int modal)
    : TYRNObject(nullptr, "Panel"), pParentElement(parentElement), bModal(modal) {
  mcRegisterTYRNClass("Panel", "TYRNObject", nullptr);
}

// Without this the window could still call CloseRequestCB with a destroyed panel as its target.
Panel::~Panel() { ForgetWindow(); }

// Unhooks the callback and lets go of the window; the window itself is not destroyed here.
void Panel::ForgetWindow() {
  if (pWindow) pWindow->RemoveCallback(kCloseRequestCode, CloseRequestCB, EvAny, this, nullptr);
  pWindow = nullptr;
}

void Panel::Cancel() { Popdown(); }

// The flag is read after Apply, so an Apply that clears bCloseOnOk keeps the panel open. The
// refusal lasts for one Ok only: the flag is set again here, and the next Ok ends the panel unless
// Apply clears it once more.
void Panel::Ok() {
  Apply();
  if (bCloseOnOk)
    SendEvent(new PANTerminateEvent(this));
  else
    bCloseOnOk = 1;
}

// The close callback is hooked before the window shows, so that no close request is missed. The
// popup event is sent even when there is no window.
void Panel::Popup() {
  if (pWindow) {
    pWindow->AddCallback(kCloseRequestCode, CloseRequestCB, EvImmediate, this, nullptr);
    pWindow->Popup(bModal, static_cast<const WUXArray*>(nullptr));
  }
  SendEvent(new WUXPopupEvent(this));
}

// Listeners get the popdown event even when the window was not showing or does not exist.
void Panel::Popdown() {
  if (pWindow && pWindow->IsShowing()) pWindow->Popdown();
  SendEvent(new WUXPopdownEvent(this));
}

void Panel::CloseRequestCB(XOMEvent* event) { static_cast<Panel*>(event->GetTarget())->Popdown(); }

// ------------------------------------------------------ SelectFilePanel

SelectFilePanel::SelectFilePanel(WUXParent* parent, const char* title, const char* helpTopicText,
                                 const char* mask, const char* selection, const char* defaultExtension,
                                 int checkFlags, int keepAsTyped, int option)
    : Panel(parent, 0),
      pszDefaultExtension(IMPCopyText(defaultExtension)),
      nCheckFlags(checkFlags),
      bKeepAsTyped(keepAsTyped) {
  mcRegisterTYRNClass("SelectFilePanel", "Panel", nullptr);
  // From here on a null pSelector is a normal state that the other methods test for.
  if (!gFactories || !gFactories->fileSelector) return;
  WUXResList resources(wuxTitle, title ? title : "", wuxFileMask, mask ? mask : "", wuxFileSelectorType,
                       keepAsTyped ? 0 : 1, wuxShowDir, option, wuxShowOth, option, wuxEnd);
  if (helpTopicText) {
    // The widget receives this copy as callback data, so it has to live as long as the selector
    // does.
    helpTopic = IMPCopyText(helpTopicText);
    resources.AddInt(wuxCallbackCode, kHelpCode);
    resources.AddPtr(wuxCallbackFunction, reinterpret_cast<void*>(OpenHelpTopicCB));
    resources.AddPtr(wuxCallbackTarget, this);
    resources.AddPtr(wuxCallbackData, helpTopic);
  }
  pSelector = gFactories->fileSelector(parent, "SelectFilePanelOpenFS", resources);
  if (!pSelector) return;
  if (selection) pSelector->SetText(selection, 0);
}

// The order matters: listening stops first, so that the selector's teardown cannot call back into
// a dying panel, and the help topic is freed only after the selector that points at it is gone.
SelectFilePanel::~SelectFilePanel() {
  if (pSelector) {
    StopListening();
    pSelector->DestroyNow();
  }
  std::free(pszChosenFile);
  std::free(pszDefaultExtension);
  std::free(helpTopic);
}

void SelectFilePanel::StopListening() {
  // Names no particular code or function, only this panel as the target, so that the registrations
  // made in Popup go together.
  if (pSelector) pSelector->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
}

// An empty result means that there is no selector or nothing was typed; Apply then keeps no file.
std::string SelectFilePanel::TypedPath() const {
  const char* typed = pSelector ? pSelector->GetText() : nullptr;
  if (!typed || !*typed) return std::string();
  if (gFactories && gFactories->usedOther && gFactories->usedOther(pSelector)) return typed;
  GlobPtr glob(IMPFile2Glob(typed, IMP_PATH_PARSE));
  if (!glob) return typed;
  // The default only fills an empty extension: with a default of "txt", a typed "roads" receives
  // it while "roads.dat" keeps its own. The glob owns its extension, so the old text is freed and
  // replaced by a heap copy.
  if (!bKeepAsTyped && pszDefaultExtension && !*glob->extension) {
    std::free(glob->extension);
    glob->extension = IMPCopyText(pszDefaultExtension);
  }
  HeapText joined(IMPGlob2File(glob.get(), IMP_PATH_HOST));
  return joined ? joined.get() : typed;
}

// The flags are tested in turn and the first refusal answers 0. Without a display a refusal is
// silent, and the overwrite question counts as answered with No, so nothing is deleted unasked.
int SelectFilePanel::CheckPath(const char* path) const {
  WUXDisplay* display = DisplayOf(pParentElement);
  const int exists = DKCheck(path);
  char text[1200];
  if ((nCheckFlags & PANFileMustExist) && !exists) {
    std::snprintf(text, sizeof text, "'%s' %s", path, NLSLookup("@FileNotExist:File does not exist:"));
    if (display) display->PopupDialog(kWarningDialog, "@FileNotExistW:File doesn't exist", text, "@@OK", 0);
    return 0;
  }
  if ((nCheckFlags & PANFileMustBeNew) && exists) {
    std::snprintf(text, sizeof text, "'%s' %s", path, NLSLookup("@FileExist:File already exist."));
    if (display) display->PopupDialog(kWarningDialog, "@FileExistW:File Exist", text, "@@OK", 0);
    return 0;
  }
  if ((nCheckFlags & PANFileAskOverwrite) && exists) {
    // This comes before the question because a Yes would delete a file that the project still has
    // open.
    if (OpenInProject(path)) {
      if (display)
        display->PopupDialog(kWarningDialog, "@FileInUseW:File in Use", "@FileInUse:File already in use.", "@@OK",
                             0);
      return 0;
    }
    std::snprintf(text, sizeof text, "%s '%s'?", NLSLookup("@FileOverwrite:OverWrite"), path);
    const int yes = display && display->PopupDialog(kQuestionDialog, "@FileOverwriteW:Warning: File exists!", text,
                                                    "@@Yes|@@No", 0);
    if (!yes) return 0;
    // Creators refuse existing paths, so the old file has to go now.
    DKDelete(path);
  }
  return 1;
}

// The former choice is dropped first, so a refused or empty path leaves pszChosenFile null. The
// apply event is sent in either case; a receiver has to look at the chosen file to know the
// outcome.
void SelectFilePanel::Apply() {
  std::free(pszChosenFile);
  pszChosenFile = nullptr;
  const std::string path = TypedPath();
  if (!path.empty() && CheckPath(path.c_str())) pszChosenFile = IMPCopyText(path.c_str());
  SendEvent(new PANApplyEvent(this));
}

void SelectFilePanel::Cancel() { Popdown(); }

void SelectFilePanel::Popup() {
  if (pSelector) {
    pSelector->AddCallback(kCloseRequestCode, CancelCB, EvImmediate, this, nullptr);
    pSelector->AddCallback(kSelectCode, OkCB, EvImmediate, this, nullptr);
    // The selector may also go down by itself, which counts as a cancel.
    pSelector->AddCallback(WUXPopdownEvent::Code, CancelCB, EvImmediate, this, nullptr);
    if (gFactories && gFactories->popupSelector) gFactories->popupSelector(pSelector, 1);
  }
  SendEvent(new WUXPopupEvent(this));
}

// Listening stops before the event goes out, so that a later popdown of the selector does not
// cancel a second time.
void SelectFilePanel::Popdown() {
  StopListening();
  SendEvent(new WUXPopdownEvent(this));
}

void SelectFilePanel::OkCB(XOMEvent* event) { static_cast<SelectFilePanel*>(event->GetTarget())->Ok(); }

void SelectFilePanel::CancelCB(XOMEvent* event) { static_cast<SelectFilePanel*>(event->GetTarget())->Cancel(); }

// ------------------------------------------------------- HelpTopicTable

HelpTopicTable::~HelpTopicTable() {
  // Page name and topic are copies owned by the table; the tab label belongs to the caller and is
  // not freed.
  for (int i = 0; i < count; ++i) {
    std::free(rows[i].pageName);
    std::free(rows[i].topic);
  }
  std::free(rows);
}

// Answers the new number of rows. Room grows by 32 rows at a time (0, 32, 64); when that fails,
// the row is not added and the count comes back unchanged.
int HelpTopicTable::Add(const char* pageName, const char* tabLabel, const char* topic) {
  if (count == capacity) {
    const int grown = capacity + 32;
    auto* grownRows = static_cast<Row*>(std::realloc(rows, sizeof(Row) * static_cast<size_t>(grown)));
    if (!grownRows) return count;
    rows = grownRows;
    capacity = grown;
  }
  rows[count].pageName = IMPCopyText(pageName ? pageName : "Generic");
  // Only the pointer is stored, so the label must outlive the table.
  rows[count].tabLabel = tabLabel;
  rows[count].topic = IMPCopyText(topic ? topic : "");
  return ++count;
}

// The first row that matches both names without regard to case wins, and a null page stands for
// "Generic" as in Add. Rows without a label are passed over. A miss gives a message naming what
// was asked for, not an empty text.
std::string HelpTopicTable::Lookup(const char* pageName, const char* tabLabel) const {
  const char* page = pageName ? pageName : "Generic";
  const char* label = tabLabel ? tabLabel : "";
  for (int i = 0; i < count; ++i) {
    if (!strcasecmp(rows[i].pageName, page) && rows[i].tabLabel && !strcasecmp(rows[i].tabLabel, label))
      return rows[i].topic;
  }
  char text[1200];
  std::snprintf(text, sizeof text, "Cannot find registered help for tab name: %s\n tab control %s\n", page, label);
  return text;
}
