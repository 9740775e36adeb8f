// The panel base (OK, Cancel, pop-up, closing), the file selection panel that checks the typed path, the table of
// help topics, and the properties panels.
#include "cv/mapmodel/panel.h"

#include <strings.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/low/diskfile.h"
#include "base/low/heap.h"
#include "base/low/nls.h"
#include "base/low/paths.h"
#include "base/low/vocabulary.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/xom/dispatcher.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/project.h"
#include "wux/display.h"
#include "wux/element.h"
#include "wux/htmlhelp.h"
#include "wux/parent.h"
#include "wux/resources.h"
#include "wux/window.h"
#include "wux/yxt/yxttabcontrol.h"

namespace {

// Null until the widget layer installs a table, and null again if PANSetWidgetFactories is given
// null. Code here tests both this pointer and the entry it needs before each call, so a missing
// factory means a missing widget, not a crash.
const PANWidgetFactories* gFactories = nullptr;

const int kHelpCode = 207;
const int kSelectCode = 213;
const int kCloseRequestCode = 215;
const WUXDialogType kQuestionDialog = 2;
const WUXDialogType kWarningDialog = 3;

// The user data is the topic the help viewer shows.
void OpenHelpTopicCB(XOMEvent* event) { WUXHelpSetTopic(static_cast<const char*>(event->GetUserData()), nullptr); }

// May still answer null when there is neither a parent display nor a default one, so callers test
// the result before they open a dialog on it.
WUXDisplay* DisplayOf(WUXParent* parent) {
  WUXDisplay* display = parent ? parent->GetDisplay() : nullptr;
  return display ? display : WUXDisplay::GetDefaultDisplay();
}

// 1 when the current project's file manager has the file open.
int OpenInProject(const char* path) {
  TKVApp* app = GetTKVApp();
  TYRNProject* project = app ? app->GetProject(0) : nullptr;
  FMFileManager* manager = project ? project->GetFileManager() : nullptr;
  return manager && manager->FindByName(path) ? 1 : 0;
}

}  // namespace

// Keeps the pointer and makes no copy, so the table must outlive its installation. A caller that
// swaps factories for a while can pass the answered pointer back to restore the former state.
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

// Just detaches the callback; the window is not destroyed here. A subclass that creates its window
// has to arrange for its end, as PropertiesPanel::DestroyRespond does.
Panel::~Panel() { ForgetWindow(); }

void Panel::ForgetWindow() {
  // EvAny takes the callback off whatever priority it was added with. Without this the window
  // could call CloseRequestCB with a panel that no longer exists.
  if (pWindow) pWindow->RemoveCallback(kCloseRequestCode, CloseRequestCB, EvAny, this, nullptr);
  pWindow = nullptr;
}

void Panel::Cancel() { Popdown(); }

void Panel::Ok() {
  // Apply has to run before the flag is tested, because the apply work may clear it. Say it calls
  // SetCloseOnOk(0): this Ok sends no PANTerminateEvent and sets the flag back to 1, so the next
  // Ok closes unless the flag is cleared again.
  Apply();
  if (bCloseOnOk)
    SendEvent(new PANTerminateEvent(this));
  else
    bCloseOnOk = 1;
}

void Panel::Popup() {
  // A panel without a window still sends its popup event, so listeners hear of the pop-up either
  // way.
  if (pWindow) {
    pWindow->AddCallback(kCloseRequestCode, CloseRequestCB, EvImmediate, this, nullptr);
    pWindow->Popup(bModal, static_cast<const WUXArray*>(nullptr));
  }
  SendEvent(new WUXPopupEvent(this));
}

void Panel::Popdown() {
  // The IsShowing test keeps a window that is already down from being popped down again. That
  // matters for PropertiesPanel, whose window popdown callback leads back here through Cancel.
  if (pWindow && pWindow->IsShowing()) pWindow->Popdown();
  SendEvent(new WUXPopdownEvent(this));
}

// The target is the panel given as this to AddCallback. Going through the virtual Popdown lets a
// subclass's closing run for the window's close request too.
void Panel::CloseRequestCB(XOMEvent* event) { static_cast<Panel*>(event->GetTarget())->Popdown(); }

// ------------------------------------------------------ SelectFilePanel

SelectFilePanel::SelectFilePanel(WUXParent* parent, const char* title, const char* helpTopicText, const char* mask,
                                 const char* selection, const char* defaultExtension, int checkFlags, int keepAsTyped,
                                 int option)
    : Panel(parent, 0),
      pszDefaultExtension(IMPCopyText(defaultExtension)),
      nCheckFlags(checkFlags),
      bKeepAsTyped(keepAsTyped) {
  mcRegisterTYRNClass("SelectFilePanel", "Panel", nullptr);
  // Without a file selector factory the panel exists but pSelector stays null. The other methods
  // allow for that: TypedPath answers an empty string, and Popup and Popdown just send their
  // events.
  if (!gFactories || !gFactories->fileSelector) return;
  WUXResList resources(wuxTitle, title ? title : "", wuxFileMask, mask ? mask : "", wuxFileSelectorType,
                       keepAsTyped ? 0 : 1, wuxShowDir, option, wuxShowOth, option, wuxEnd);
  // The help callback's data is the panel's own copy of the topic, not the caller's text. The copy
  // must therefore live as long as the selector, and the destructor frees it after the selector is
  // destroyed.
  if (helpTopicText) {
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

SelectFilePanel::~SelectFilePanel() {
  // Callbacks come off first, with code -1 and a null function standing for all of this panel's.
  // Otherwise events sent while the selector is destroyed could run CancelCB on a panel that is
  // half gone.
  if (pSelector) {
    pSelector->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    pSelector->DestroyNow();
  }
  std::free(pszChosenFile);
  std::free(pszDefaultExtension);
  std::free(helpTopic);
}

// Undoes the three registrations made in Popup. The codes and functions must stay in step with
// those there, or a selector that has been dismissed keeps calling the panel.
void SelectFilePanel::StopListening() {
  if (!pSelector) return;
  // The help callback stays: it was set up with the selector, not at pop-up.
  pSelector->RemoveCallback(kCloseRequestCode, CancelCB, EvAny, this, nullptr);
  pSelector->RemoveCallback(kSelectCode, OkCB, EvAny, this, nullptr);
  pSelector->RemoveCallback(WUXPopdownEvent::Code, CancelCB, EvAny, this, nullptr);
}

std::string SelectFilePanel::TypedPath() const {
  const char* typed = pSelector ? pSelector->GetText() : nullptr;
  if (!typed || !*typed) return std::string();
  // A choice made through the selector's "other" entry is returned untouched, without path parsing
  // or a default extension.
  if (gFactories && gFactories->usedOther && gFactories->usedOther(pSelector)) return typed;
  GlobPtr glob(IMPFile2Glob(typed, IMP_PATH_PARSE));
  if (!glob) return typed;
  // The default extension is added just when the typed name has none and bKeepAsTyped is 0: "site"
  // receives it, while "site.txt" keeps its own. The empty extension is heap text owned by the
  // glob, so it is freed before being replaced.
  if (!bKeepAsTyped && pszDefaultExtension && !*glob->extension) {
    std::free(glob->extension);
    glob->extension = IMPCopyText(pszDefaultExtension);
  }
  // Joining the parts again turns the name into a host path even when no extension was added. If
  // joining fails, the text is used as typed.
  HeapText joined(IMPGlob2File(glob.get(), IMP_PATH_HOST));
  return joined ? joined.get() : typed;
}

// The flags are tested in a fixed order and the first refusal ends the check. With flags 9
// (PANFileMustBeNew and PANFileAskOverwrite) an existing file is refused at once and the overwrite
// question is never asked. With flags 0 any path passes. Without a display the refusals still
// hold, but silently.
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
    // A file the current project has open is refused before the question is put, so the user
    // cannot agree to delete a file in use.
    if (OpenInProject(path)) {
      if (display)
        display->PopupDialog(kWarningDialog, "@FileInUseW:File in Use", "@FileInUse:File already in use.", "@@OK", 0);
      return 0;
    }
    std::snprintf(text, sizeof text, "%s '%s'?", NLSLookup("@FileOverwrite:OverWrite"), path);
    // With no display there is nobody to ask, and the answer counts as no: the file is kept and
    // the path refused.
    const int yes = display && display->PopupDialog(kQuestionDialog, "@FileOverwriteW:Warning: File exists!", text,
                                                    "@@Yes|@@No", 0);
    if (!yes) return 0;
    // Creators refuse existing paths, so the old file has to go now.
    DKDelete(path);
  }
  return 1;
}

void SelectFilePanel::Apply() {
  // The former choice is dropped first, so a refused or empty name leaves null and not the path of
  // an earlier OK. PANApplyEvent is sent in either case, and its receivers must test GetChosenFile
  // for null.
  std::free(pszChosenFile);
  pszChosenFile = nullptr;
  const std::string path = TypedPath();
  if (!path.empty() && CheckPath(path.c_str())) pszChosenFile = IMPCopyText(path.c_str());
  SendEvent(new PANApplyEvent(this));
}

void SelectFilePanel::Cancel() { Popdown(); }

void SelectFilePanel::Popup() {
  // Listening starts at pop-up and ends in Popdown. A close request and a popdown of the selector
  // both count as Cancel, and a selection counts as OK.
  if (pSelector) {
    pSelector->AddCallback(kCloseRequestCode, CancelCB, EvImmediate, this, nullptr);
    pSelector->AddCallback(kSelectCode, OkCB, EvImmediate, this, nullptr);
    pSelector->AddCallback(WUXPopdownEvent::Code, CancelCB, EvImmediate, this, nullptr);
    if (gFactories && gFactories->popupSelector) gFactories->popupSelector(pSelector, 1);
  }
  SendEvent(new WUXPopupEvent(this));
}

void SelectFilePanel::Popdown() {
  // The callbacks go before the event is sent, so a popdown that the selector reports afterwards
  // does not cancel the panel a second time.
  StopListening();
  SendEvent(new WUXPopdownEvent(this));
}

void SelectFilePanel::OkCB(XOMEvent* event) { static_cast<SelectFilePanel*>(event->GetTarget())->Ok(); }

void SelectFilePanel::CancelCB(XOMEvent* event) { static_cast<SelectFilePanel*>(event->GetTarget())->Cancel(); }

// ------------------------------------------------------- HelpTopicTable

HelpTopicTable::~HelpTopicTable() {
  // The tab label is left alone because the row just points to catalogue text; the page name and
  // topic are copies made in Add.
  for (int i = 0; i < count; ++i) {
    std::free(rows[i].pageName);
    std::free(rows[i].topic);
  }
  std::free(rows);
}

int HelpTopicTable::Add(const char* pageName, const char* tabLabel, const char* topic) {
  // Room grows by 32 rows at a time: the first row makes the capacity 32, the 33rd makes it 64. If
  // memory runs out, the old rows stay valid and the unchanged count is answered, which is how a
  // caller can tell that nothing was added.
  if (count == capacity) {
    const int grown = capacity + 32;
    auto* grownRows = static_cast<Row*>(std::realloc(rows, sizeof(Row) * static_cast<size_t>(grown)));
    if (!grownRows) return count;
    rows = grownRows;
    capacity = grown;
  }
  rows[count].pageName = IMPCopyText(pageName ? pageName : "Generic");
  // The pointer is kept, not the text, so the label must outlive the table. A null label is stored
  // too, but Find skips such rows.
  rows[count].tabLabel = tabLabel;
  rows[count].topic = IMPCopyText(topic ? topic : "");
  return ++count;
}

const char* HelpTopicTable::Find(const char* pageName, const char* tabLabel) const {
  const char* page = pageName ? pageName : "Generic";
  const char* label = tabLabel ? tabLabel : "";
  for (int i = 0; i < count; ++i) {
    // Rows are tried in the order they were added, so of two rows with the same names the earlier
    // one wins. A null label is searched as "", which matches a row with an empty label but not
    // one with a null label.
    if (!strcasecmp(rows[i].pageName, page) && rows[i].tabLabel && !strcasecmp(rows[i].tabLabel, label))
      return rows[i].topic;
  }
  return nullptr;
}

std::string HelpTopicTable::Lookup(const char* pageName, const char* tabLabel) const {
  // A topic that was registered as null is stored as "" and comes back as an empty string. Only a
  // missing row gives the diagnostic.
  if (const char* topic = Find(pageName, tabLabel)) return topic;
  const char* page = pageName ? pageName : "Generic";
  const char* label = tabLabel ? tabLabel : "";
  char text[1200];
  std::snprintf(text, sizeof text, "Cannot find registered help for tab name: %s\n tab control %s\n", page, label);
  return text;
}

// ------------------------------------------------------ PropertiesPanel

PropertiesPanel::PropertiesPanel(WUXParent* parent, const char* title, int modal, const char* helpTopic, int withApply,
                                 TYRNObject* watched)
    : Panel(parent, modal) {
  mcRegisterTYRNClass("PropertiesPanel", "Panel", nullptr);
  pHelpTopics = new HelpTopicTable;
  if (helpTopic) SetHelpTopic(helpTopic);
  char name[300];
  // The window's name is the title followed by W, so a title of "Layer" gives "LayerW"; a null
  // title gives just "W".
  std::snprintf(name, sizeof name, "%sW", title ? title : "");
  auto* window = new WUXWindow(parent, name, wuxTitle, title ? title : "", wuxEnd);
  // The tab control starts without pages. BuildPages is pure virtual and belongs to the subclass,
  // which does not exist yet while this constructor runs, so the pages wait for the first Popup.
  pTabs = new YXTTabControl(window, "GeneralTC", wuxEnd);
  window->AddActionButton("PropOkB", wuxText, "@@OK", wuxCallbackCode, kSelectCode, wuxCallbackFunction, OkCB,
                          wuxCallbackTarget, this, wuxEnd);
  window->AddActionButton("PropCancelB", wuxText, "@@Cancel", wuxCallbackCode, kSelectCode, wuxCallbackFunction,
                          CancelCB, wuxCallbackTarget, this, wuxEnd);
  if (withApply)
    window->AddActionButton("PropApplyB", wuxText, "@@Apply", wuxCallbackCode, kSelectCode, wuxCallbackFunction,
                            ApplyCB, wuxCallbackTarget, this, wuxEnd);
  // The button's callback data is the address of szHelpTopic inside the panel. SetHelpTopic
  // rewrites that buffer in place, so the address stays good.
  pHelpButton =
      window->AddActionButton("PropHelpB", wuxText, "@@Help", wuxCallbackCode, kSelectCode, wuxCallbackFunction,
                              OpenHelpTopicCB, wuxCallbackTarget, this, wuxCallbackData, szHelpTopic, wuxEnd);
  SetWindow(window);
  if (watched) SetWatched(watched);
}

PropertiesPanel::~PropertiesPanel() { delete pHelpTopics; }

void PropertiesPanel::DestroyRespond() {
  WUXWindow* window = pWindow;
  // Detaching comes before the window's destruction, so that WindowDestroyCB is not called back
  // into a panel already being taken down. It also clears pWindow, which is why the pointer is
  // saved first.
  SetWindow(nullptr);
  // The panel is often closed from one of its own buttons: the window goes
  // through deferred deletion so that the button outlives its callback.
  if (window) window->Destroy();
  pTabs = nullptr;
  pHelpButton = nullptr;
  Unwatch();
  delete pHelpTopics;
  // Must be null afterwards, because the destructor deletes the table as well. AddHelpTopic and
  // ShowHelpForTab test for this null.
  pHelpTopics = nullptr;
  Panel::DestroyRespond();
}

void PropertiesPanel::Apply() { SendEvent(new PANApplyEvent(this)); }

void PropertiesPanel::Popup() {
  if (!bBuilt) {
    // Set before the call, so that a Popup reached from within BuildPages would not build the
    // pages twice.
    bBuilt = 1;
    BuildPages();
  }
  // A null event means a plain refresh before showing; changes of the watched object arrive with
  // their event. Each subclass's Update has to accept both.
  Update(nullptr);
  Panel::Popup();
}

void PropertiesPanel::SetWindow(WUXWindow* window) {
  // Takes off every callback this panel has on the old window, so setting a window twice does not
  // leave doubled callbacks. Passing null simply detaches.
  if (pWindow) pWindow->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  ForgetWindow();
  pWindow = window;
  if (!pWindow) return;
  pWindow->AddCallback(WUXPopupEvent::Code, WindowPopupCB, EvImmediate, this, nullptr);
  pWindow->AddCallback(WObjectDestroyEvent::Code, WindowDestroyCB, EvImmediate, this, nullptr);
  pWindow->AddCallback(WUXPopdownEvent::Code, WindowPopdownCB, EvImmediate, this, nullptr);
}

void PropertiesPanel::Unwatch() {
  if (pWatched) pWatched->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  pWatched = nullptr;
}

void PropertiesPanel::SetWatched(TYRNObject* object) {
  // Runs even if the same object is set again, so its events are not delivered twice.
  Unwatch();
  pWatched = object;
  if (!pWatched) return;
  // Code -1 brings every event, at low priority. Destruction and goodbye are also registered at
  // immediate priority below, so the panel lets go of the object before ordinary updates are
  // handled.
  pWatched->AddCallback(-1, WatchedEventCB, EvLow, this, nullptr);
  pWatched->AddCallback(WObjectDestroyEvent::Code, WatchedDestroyCB, EvImmediate, this, nullptr);
  // A goodbye comes just before the object goes, like its destruction.
  pWatched->AddCallback(XOMGoodbyeEvent::Code, WatchedDestroyCB, EvImmediate, this, nullptr);
}

void PropertiesPanel::SetHelpTopic(const char* text) {
  // Text beyond 255 characters is cut to fit the buffer. Null empties the topic, whereas a null
  // topic given to the constructor leaves the default text in place.
  std::snprintf(szHelpTopic, sizeof szHelpTopic, "%s", text ? text : "");
}

void PropertiesPanel::SetHelpCallback(XOMEventCallback function, XOMEvObject* data, void* userData) {
  if (!pHelpButton) return;
  // A null function and target match whoever registered, so the constructor's OpenHelpTopicCB goes
  // too and the button runs just the new function.
  pHelpButton->RemoveCallback(kSelectCode, nullptr, EvAny, nullptr, nullptr);
  pHelpButton->AddCallback(kSelectCode, function, EvImmediate, data, userData);
}

int PropertiesPanel::AddHelpTopic(const char* pageName, const char* tabLabelKey, const char* topic) {
  // The key is translated before it is stored, so ShowHelpForTab must be given the label as
  // displayed, not the catalogue key.
  return pHelpTopics ? pHelpTopics->Add(pageName, tabLabelKey ? NLSLookup(tabLabelKey) : nullptr, topic) : 0;
}

void PropertiesPanel::ShowHelpForTab(const char* pageName, const char* tabLabel) {
  if (!pHelpTopics) return;
  const std::string topic = pHelpTopics->Lookup(pageName, tabLabel);
  if (!topic.empty()) WUXHelpSetTopic(topic.c_str(), nullptr);
}

void PropertiesPanel::SelectTab(const char* tabName) {
  if (pTabs && tabName) pTabs->SelectTab(tabName);
}

void PropertiesPanel::OkCB(XOMEvent* event) { static_cast<PropertiesPanel*>(event->GetTarget())->Ok(); }

void PropertiesPanel::CancelCB(XOMEvent* event) { static_cast<PropertiesPanel*>(event->GetTarget())->Cancel(); }

void PropertiesPanel::ApplyCB(XOMEvent* event) { static_cast<PropertiesPanel*>(event->GetTarget())->Apply(); }

void PropertiesPanel::WindowPopupCB(XOMEvent* event) { static_cast<PropertiesPanel*>(event->GetTarget())->OnPopup(); }

void PropertiesPanel::WindowDestroyCB(XOMEvent* event) {
  auto* panel = static_cast<PropertiesPanel*>(event->GetTarget());
  // Cancel comes first because it still needs pWindow. After that the pointers to the window and
  // its children are dropped, since they end with it.
  panel->Cancel();
  panel->SetWindow(nullptr);
  panel->pTabs = nullptr;
  panel->pHelpButton = nullptr;
  panel->Unwatch();
}

void PropertiesPanel::WindowPopdownCB(XOMEvent* event) { static_cast<PropertiesPanel*>(event->GetTarget())->Cancel(); }

void PropertiesPanel::WatchedEventCB(XOMEvent* event) {
  auto* panel = static_cast<PropertiesPanel*>(event->GetTarget());
  // The callback for all events also receives these two codes. They must not reach Update, which
  // could then read an object on its way out; the panel's pending events are discarded for the
  // same reason.
  if (event->GetCode() == WObjectDestroyEvent::Code || event->GetCode() == XOMGoodbyeEvent::Code) {
    panel->Cancel();
    DestroyMatchingEvents(EvAny, -1, nullptr, panel, nullptr, nullptr);
    return;
  }
  panel->Update(event);
}

void PropertiesPanel::WatchedDestroyCB(XOMEvent* event) {
  auto* panel = static_cast<PropertiesPanel*>(event->GetTarget());
  panel->Cancel();
  DestroyMatchingEvents(EvAny, -1, nullptr, panel, nullptr, nullptr);
  // Done after Cancel, so that listeners told of the closing can still ask GetWatched. From here
  // on the panel holds no pointer to the object.
  panel->Unwatch();
  panel->SetWindow(nullptr);
}

// --------------------------------------------------- TYRNPropertiesPanel

TYRNPropertiesPanel::TYRNPropertiesPanel(const char* title, const char* topic)
    : TYRNObject(nullptr, "Properties"), helpTopic(IMPCopyText(topic ? topic : "Properties Panel Help")) {
  mcRegisterTYRNClass("TYRNPropertiesPanel", "TYRNObject", nullptr);
  // The main viewer window is not part of the program yet; the window
  // stands on the primary display meanwhile.
  TKVApp* app = GetTKVApp();
  WUXDisplay* display = app && app->GetDisplay() ? app->GetDisplay() : WUXDisplay::GetDefaultDisplay();
  window = new WUXWindow(display, "PropW", wuxTitle, title ? title : "@@Properties", wuxMargin,
                         display ? display->GetIndent() : 6, wuxEnd);
  // The window can be destroyed from outside. This callback then clears the pointers, so the
  // destructor does not destroy it again.
  window->AddCallback(WObjectDestroyEvent::Code, WindowGoneCB, EvImmediate, this, nullptr);
  window->AddCallback(kCloseRequestCode, CancelCB, EvImmediate, this, nullptr);
  window->AddActionButton("OkB", wuxText, "@@OK", wuxCallbackCode, kSelectCode, wuxCallbackFunction, OkCB,
                          wuxCallbackTarget, this, wuxEnd);
  window->AddActionButton("CancelB", wuxText, "@@Cancel", wuxCallbackCode, kSelectCode, wuxCallbackFunction, CancelCB,
                          wuxCallbackTarget, this, wuxEnd);
  window->AddActionButton("ApplyB", wuxText, "@@Apply", wuxCallbackCode, kSelectCode, wuxCallbackFunction, ApplyCB,
                          wuxCallbackTarget, this, wuxEnd);
  helpButton = window->AddActionButton("HelpB", wuxText, "@@Help", wuxCallbackCode, kSelectCode, wuxCallbackFunction,
                                       OpenHelpTopicCB, wuxCallbackTarget, this, wuxCallbackData, helpTopic, wuxEnd);
}

TYRNPropertiesPanel::~TYRNPropertiesPanel() {
  WUXWindow* former = window;
  // Clears the member and removes the callbacks, so DestroyNow does not call WindowGoneCB on a
  // panel under destruction. The help topic is freed last because the Help button holds it as
  // callback data.
  ForgetWindow();
  if (former) former->DestroyNow();
  std::free(helpTopic);
}

void TYRNPropertiesPanel::ForgetWindow() {
  if (window) window->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  window = nullptr;
  helpButton = nullptr;
}

void TYRNPropertiesPanel::Close() {
  ChangeParent(nullptr);
  // Closing runs inside one of the window's buttons: the panel, and with
  // it the window, goes once that callback has returned.
  Destroy();
}

void TYRNPropertiesPanel::WindowGoneCB(XOMEvent* event) {
  static_cast<TYRNPropertiesPanel*>(event->GetTarget())->ForgetWindow();
}

void TYRNPropertiesPanel::OkCB(XOMEvent* event) {
  auto* panel = static_cast<TYRNPropertiesPanel*>(event->GetTarget());
  // Apply runs while the panel and its window are still whole; Close then schedules their end.
  // ApplyCB does the first half alone and leaves the window up.
  panel->Apply();
  panel->Close();
}

void TYRNPropertiesPanel::CancelCB(XOMEvent* event) {
  auto* panel = static_cast<TYRNPropertiesPanel*>(event->GetTarget());
  // The window's close request is registered with this callback as well, so closing the window
  // reverts changes just as the Cancel button does.
  panel->Revert();
  panel->Close();
}

void TYRNPropertiesPanel::ApplyCB(XOMEvent* event) { static_cast<TYRNPropertiesPanel*>(event->GetTarget())->Apply(); }
