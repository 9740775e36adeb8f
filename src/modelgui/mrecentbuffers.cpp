// The open models' name list and the "All Open Models" window: switching
// by double click, arrows or closing with a choice, batch runs that an
// Abort press stops between models, and model list files.
#include "modelgui/mrecentbuffers.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>

#include "base/low/diskfile.h"
#include "base/low/nls.h"
#include "base/xom/dispatcher.h"
#include "gearkit/compat.h"
#include "model/m_model.h"
#include "model/m_module.h"
#include "modelgui/mcanvas.h"
#include "modelgui/modelapp.h"
#include "modelgui/mrecentfiles.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/fileselector.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/window.h"

namespace {

// A model whose file name equals this string exactly is left out of the name list and of the
// window; a name with a directory in front would not match the comparison and would be listed.
const char kSingleBuffer[] = "__single.mod";

bool IsSingleBuffer(MModel* model) { return model && std::strcmp(model->GetFileName(), kSingleBuffer) == 0; }

// Null when there is no app, when its current canvas is absent or not an MCanvas, or when that
// canvas has no list window object, so callers test the result once.
RBLShowList* ShowListOf(ModelApp* app) {
  auto* canvas = app ? dynamic_cast<MCanvas*>(app->GetCurrentCanvas()) : nullptr;
  return canvas ? canvas->GetBufferList() : nullptr;
}

}  // namespace

// ------------------------------------------------------------ the name list

RBLManager::RBLManager(ModelApp* app) : app_(app), names_(kSize) {
  // Without an app nothing is registered and the kSize name slots simply stay empty.
  if (!app_) return;
  // The manager is passed both as target and as user data: the callbacks recover it from the user
  // data, and the destructor names the same pair when it unregisters.
  app_->AddCallback(MBufferChangedEvent::Code, BufferOpenedCB, EvNormal, this, this);
  app_->AddCallback(6, DestroyRequestCB, EvImmediate, this, this);
}

RBLManager::~RBLManager() {
  // app_ is already null when DestroyRequestCB started the destruction, so the app is left alone
  // on that path.
  if (app_) app_->RemoveCallback(-1, nullptr, EvAny, this, this);
}

RBLManager* AddRecentBufferList(WUXParent* /*menu*/, ModelApp* app) {
  auto* manager = new RBLManager(app);
  // Models already open before the manager existed sent it no event, so the names are filled once
  // by hand before the menu is built from them.
  manager->BufferChanged();
  manager->UpdateMenuList();
  return manager;
}

// Copies the open models' names into the fixed slots, packed from the front: models A,
// __single.mod, B give "A", "B", "". Models() filters the same way and in the same order, so a row
// number means the same model in both, up to kSize rows.
void RBLManager::BufferChanged() {
  size_t next = 0;
  for (int i = 0; app_ && i < app_->GetModelCount() && next < names_.size(); ++i) {
    MModel* model = app_->GetModel(i);
    if (model && !IsSingleBuffer(model)) names_[next++] = model->GetFileName();
  }
  // Clears what a longer earlier list left behind. Since names are packed, the first slot already
  // empty ends the work: going from A, B, C to A clears slots 1 and 2 and stops at 3.
  for (; next < names_.size() && !names_[next].empty(); ++next) names_[next].clear();
  // Comes last because UpdateList reads the names back through the canvas's manager.
  if (RBLShowList* shown = ShowListOf(app_)) shown->UpdateList();
}

// The first empty slot marks the end; a full table has none and ends with the vector.
std::vector<std::string> RBLManager::GetNames() const {
  std::vector<std::string> out;
  for (const std::string& name : names_) {
    if (name.empty()) break;
    out.push_back(name);
  }
  return out;
}

void RBLManager::BufferOpenedCB(XOMEvent* event) { static_cast<RBLManager*>(event->GetUserData())->BufferChanged(); }

void RBLManager::DestroyRequestCB(XOMEvent* event) {
  auto* self = static_cast<RBLManager*>(event->GetUserData());
  // Dropping the pointer first keeps the destructor from calling back into the app. Nothing may
  // touch the manager after DestroyNow.
  self->app_ = nullptr;
  self->DestroyNow();
}

// ------------------------------------------------------------ the window

RBLShowList::RBLShowList(MCanvas* canvas, ModelApp* app) : canvas_(canvas), app_(app) {}

RBLShowList::~RBLShowList() { CloseWindow(); }

// Built afresh on each call, so it reflects models opened or closed since the last one. Unlike the
// name list it has no kSize limit, so its size can exceed shown_.
std::vector<MModel*> RBLShowList::Models() const {
  std::vector<MModel*> models;
  for (int i = 0; app_ && i < app_->GetModelCount(); ++i)
    if (MModel* model = app_->GetModel(i); model && !IsSingleBuffer(model)) models.push_back(model);
  return models;
}

WUXElement* RBLShowList::GetElement(const char* name) const {
  // With no window the lookup yields null whatever the name, so callers can ask for a control
  // without checking the window first.
  const auto found = window_ && name ? elements_.find(name) : elements_.end();
  return found == elements_.end() ? nullptr : found->second;
}

void RBLShowList::OpenWindow() {
  // An existing window is brought up again and refreshed instead of being built twice.
  if (window_) {
    window_->Popup(0, static_cast<const WUXArray*>(nullptr));
    UpdateList();
    return;
  }
  WUXDisplay* display = app_ ? app_->GetDisplay() : nullptr;
  if (!display) return;
  if (canvas_) canvas_->SetStatusHint("List All Buffers");
  window_ = new WUXWindow(display, "ListAllBuffersW", wuxTitle, "All Open Models", wuxEnd);
  window_->AddCallback(WUXCloseRequestEvent::Code, CloseWindowCB, EvNormal, this, this);
  // Covers a window destroyed by something other than CloseWindow, which unregisters this callback
  // before it destroys the window itself.
  window_->AddCallback(6, WindowGoneCB, EvImmediate, this, this);
  loadSelector_ = new WUXFileSelector(window_, "LoadFS", wuxTitle, "Load Project File", wuxEnd);
  loadSelector_->AddCallback(WUXSelectEvent::Code, LoadCB, EvNormal, this, this);
  saveSelector_ = new WUXFileSelector(window_, "SaveFS", wuxTitle, "Save Project File", wuxFileSelectorType,
                                      int(WUXFileSelectorSave), wuxEnd);
  saveSelector_->AddCallback(WUXSelectEvent::Code, SaveCB, EvNormal, this, this);
  // Multiple selection is needed for batch runs; the handlers that act on one model take the first
  // chosen row.
  list_ = new WUXList(window_, "ShowList", wuxWidthInChars, 48, wuxHeightInChars, 12, wuxListStyle, WUXLSMulti, wuxEnd);
  list_->AddCallback(WUXDoubleButtonPressEvent::Code, ListDoubleClickCB, EvNormal, this, this);
  list_->AddCallback(WUXSelectEvent::Code, ListSelectCB, EvNormal, this, this);
  list_->AddCallback(WUXValueChangedEvent::Code, ListSelectCB, EvNormal, this, this);
  // Static because the buttons keep these pointers as user data long after this function returns.
  // The direction takes the place of the usual object pointer, so NextPreviousBufferCB finds the
  // object through the event's target.
  static char up[] = "Up", down[] = "Down";
  auto* upButton = new WUXButton(window_, "UpB", wuxArrow, 0, wuxXSize, 24, wuxYSize, 24, wuxLeftAttach, list_, wuxEnd);
  auto* downButton = new WUXButton(window_, "DownB", wuxArrow, 1, wuxXSize, 24, wuxYSize, 24, wuxLeftAttach, list_,
                                   wuxTopAttach, upButton, wuxEnd);
  elements_["UpB"] = upButton;
  elements_["DownB"] = downButton;
  upButton->AddCallback(WUXSelectEvent::Code, NextPreviousBufferCB, EvNormal, this, up);
  downButton->AddCallback(WUXSelectEvent::Code, NextPreviousBufferCB, EvNormal, this, down);
  auto* attributes =
      new WUXArea(window_, "AttributesA", wuxTitle, "Model Execution Attributes", wuxTopAttach, list_, wuxEnd);
  auto* clear = new WUXCheckBox(attributes, "ClearCacheCB", wuxXSize, 16, wuxEnd);
  clear->AddCallback(WUXSelectEvent::Code, ClearCacheCB, EvNormal, this, this);
  elements_["ClearCacheCB"] = clear;
  auto* clearLabel = new WUXLabel(attributes, "ClearL", wuxText, "Clear Caches", wuxLeftAttach, clear, wuxEnd);
  auto* viewers = new WUXCheckBox(attributes, "DeleteViewersCB", wuxLeftAttach, clearLabel, wuxEnd);
  viewers->AddCallback(WUXSelectEvent::Code, DeleteViewersCB, EvNormal, this, this);
  elements_["DeleteViewersCB"] = viewers;
  new WUXLabel(attributes, "DeleteL", wuxText, "Delete Viewers", wuxLeftAttach, viewers, wuxEnd);
  // Static for the same reason: the Help button holds the pointer for as long as it exists.
  static char topic[] = "MODELLER|All Open Models";
  struct Action {
    const char* name;
    const char* text;
    void (*callback)(XOMEvent*);
  };
  // Cancel shares its handler with the window's close request, so both switch to the chosen model
  // before closing.
  for (const Action& a :
       {Action{"RunB", "@@Run", RunCB}, Action{"LoadB", "@@Load", PopupLoadCB}, Action{"SaveB", "@@Save", PopupSaveCB},
        Action{"CancelB", "@@Cancel", CloseWindowCB}, Action{"SelectAllB", "@SelectAll:Select All", SelectAllCB}})
    elements_[a.name] = window_->AddActionButton(a.name, wuxText, a.text, wuxCallbackCode, WUXSelectEvent::Code,
                                                 wuxCallbackFunction, a.callback, wuxCallbackData, this, wuxEnd);
  elements_["HelpB"] = window_->AddActionButton("HelpB", wuxText, "@@Help", wuxCallbackCode, WUXSelectEvent::Code,
                                                wuxCallbackFunction, WUHelpTopicCB, wuxCallbackData, topic, wuxEnd);
  window_->Popup(0, static_cast<const WUXArray*>(nullptr));
  UpdateList();
}

void RBLShowList::UpdateList() {
  if (!window_ || !list_) return;
  RBLManager* names = canvas_ ? canvas_->GetRecentBuffers() : nullptr;
  const std::vector<std::string> entries = names ? names->GetNames() : std::vector<std::string>();
  std::vector<std::string> shown;
  for (const std::string& entry : entries) shown.push_back(AbbreviatedModelPath(entry));
  // The row pointers are taken only once shown is complete; growing it afterwards could move the
  // strings and leave the pointers dangling. A null pointer ends the array.
  std::vector<char*> rows;
  for (std::string& text : shown) rows.push_back(&text[0]);
  rows.push_back(nullptr);
  list_->SetList(0, wuxStringList, rows.data(), wuxEnd);
  // Number of rows now in the list; Chosen, NextPrevious and SelectAll take their bounds from it.
  shown_ = static_cast<int>(entries.size());
  // A selection is an array of row numbers ended by -1, so this one clears it. It stays cleared
  // when the current model is not among the rows.
  const int none[] = {-1};
  list_->SetMultiSelection(none, 1, 0);
  MModel* current = app_ ? app_->GetCurrentModel() : nullptr;
  const std::vector<MModel*> models = Models();
  // Row i and models[i] match because both lists use one order and filter; the shown_ bound stops
  // at the last row when more models are open than there are name slots.
  for (size_t i = 0; i < models.size() && static_cast<int>(i) < shown_; ++i)
    if (models[i] == current) {
      const int chosen[] = {static_cast<int>(i), -1};
      list_->SetMultiSelection(chosen, 1, 0);
    }
}

void RBLShowList::CloseWindow() {
  if (!window_) return;
  WUXWindow* going = window_;
  // The order matters: callbacks go first so that destroying the window does not run WindowGoneCB,
  // and the members are cleared before DestroyNow so that code running during the destruction
  // already finds no window.
  window_->RemoveCallback(-1, nullptr, EvAny, this, this);
  window_ = nullptr;
  list_ = nullptr;
  loadSelector_ = saveSelector_ = nullptr;
  elements_.clear();
  going->DestroyNow();
}

void RBLShowList::WindowGoneCB(XOMEvent* event) {
  auto* self = static_cast<RBLShowList*>(event->GetUserData());
  // The window is already on its way out, so its pointers are only forgotten here, not destroyed.
  self->window_ = nullptr;
  self->list_ = nullptr;
  self->loadSelector_ = self->saveSelector_ = nullptr;
  self->elements_.clear();
}

// Returns the selected rows in the order the list reports them. The array from GetSelection
// belongs to the caller and is freed here. Rows beyond the current list are dropped: with shown_
// 3, a selection of 0, 2, 5, -1 gives 0 and 2.
std::vector<int> RBLShowList::Chosen() const {
  std::vector<int> chosen;
  if (!list_) return chosen;
  int* selection = nullptr;
  list_->GetSelection(&selection);
  for (int i = 0; selection && selection[i] >= 0; ++i)
    if (selection[i] < shown_) chosen.push_back(selection[i]);
  std::free(selection);
  return chosen;
}

// Makes the model current in the app and then brings the canvas into line with it; without a
// canvas only the first step happens. The resize comes before the repaint so that drawing uses the
// final size.
void RBLShowList::ShowModel(MModel* model) {
  if (!model || !app_) return;
  app_->SetCurrentModel(model);
  if (!canvas_) return;
  canvas_->AttachModel(model);
  canvas_->SetTitleBar();
  if (canvas_->IsResizeToModelBounds()) canvas_->ResizeToModelBounds();
  canvas_->Repaint();
}

void RBLShowList::SwitchTo(int position) {
  const std::vector<MModel*> models = Models();
  // The models are fetched again at the moment of switching, so a row whose model has gone past
  // the end is ignored.
  if (position >= 0 && position < static_cast<int>(models.size())) ShowModel(models[position]);
}

// Moves from the first chosen row and stops at the ends without wrapping. With three rows, Down
// takes 0 to 1 and leaves 2 at 2; even then a multiple selection shrinks to that one row and its
// model is shown.
void RBLShowList::NextPrevious(bool down) {
  const std::vector<int> chosen = Chosen();
  if (chosen.empty()) return;
  int p = chosen.front();
  if (down && p < shown_ - 1)
    ++p;
  else if (!down && p > 0)
    --p;
  const int only[] = {p, -1};
  if (list_) list_->SetMultiSelection(only, 1, 1);
  SwitchTo(p);
}

void RBLShowList::SelectAll() {
  if (!list_) return;
  std::vector<int> all;
  // Three rows give 0, 1, 2, -1; an empty list gives just -1, which selects nothing.
  for (int i = 0; i < shown_; ++i) all.push_back(i);
  all.push_back(-1);
  list_->SetMultiSelection(all.data(), 1, 0);
}

void RBLShowList::SetBatchSensitive(int flag) {
  // RunB is deliberately absent: it stays live during a batch because it then serves as the Abort
  // button. Controls are looked up by name, so a window that has gone is simply skipped.
  for (const char* name : {"LoadB", "SaveB", "SelectAllB", "CancelB"})
    if (WUXElement* e = GetElement(name)) e->SetSensitive(flag);
  if (canvas_) canvas_->SetBatchRunning(!flag);
}

// One button both starts and stops a batch. A second call can arrive while the first is still
// inside RunSelected, because that function dispatches events between models; running_ tells the
// two apart.
void RBLShowList::Run() {
  const std::vector<int> chosen = Chosen();
  if (chosen.empty()) return;
  WUXElement* run = GetElement("RunB");
  if (running_) {
    // The press asks to stop: the model running now ends as its module
    // honours the request, the rest of the batch does not start.
    abort_ = 1;
    MModel* current = app_ ? app_->GetCurrentModel() : nullptr;
    if (MModule* module = current ? current->GetRunningModule() : nullptr) module->SetAbort(1);
    if (canvas_) canvas_->HandleStepCB();
    return;
  }
  // Remembered so the canvas can return to this model after the batch has shown others.
  MModel* before = app_ ? app_->GetCurrentModel() : nullptr;
  running_ = 1;
  if (run) run->SetText("Abort", 0);
  SetBatchSensitive(0);
  // The rows were copied before the start, so selecting other rows during the batch does not
  // change which positions it visits.
  RunSelected(chosen);
  // The window may have gone with a model's run.
  running_ = 0;
  SetBatchSensitive(1);
  // Looked up again instead of using run, which would dangle if the window was closed meanwhile.
  if (WUXElement* again = GetElement("RunB")) again->SetText(" Run ", 0);
  if (before && app_) {
    // The earlier model may have been closed during the batch, so its pointer is only compared
    // with the open models and used once found among them.
    for (MModel* model : Models())
      if (model == before) ShowModel(before);
  }
}

void RBLShowList::RunSelected(const std::vector<int>& positions) {
  RBLManager* names = canvas_ ? canvas_->GetRecentBuffers() : nullptr;
  for (int position : positions) {
    // The abort flag is tested before each model, not within one, so the model that was running
    // still gets its cache and viewer cleanup.
    if (abort_ || !names || !app_ || !canvas_) break;
    if (position < 0 || position >= RBLManager::kSize) continue;
    // Each position is turned into a name and then into a model only when its turn comes; a name
    // that no longer leads to an open model is skipped and the batch goes on.
    const std::string entry = names->GetEntry(position);
    MModel* model = app_->GetModelViaFullModelName(entry.c_str());
    if (!model) continue;
    ShowModel(model);
    // The status shows only the part after the last slash: /a/b/c.mod appears as c.mod, and a name
    // without a slash is shown whole.
    const char* slash = std::strrchr(entry.c_str(), '/');
    canvas_->SetStateText(slash ? slash + 1 : entry.c_str());
    canvas_->HandleRun();
    // Lets waiting events through before the next model starts, which is where an Abort press can
    // reach Run and set abort_.
    if (XOMDispatcher* d = XOMGetDispatcher()) d->DispatchLoop(EvAllButLowest);
    // Those events may have switched or closed the model, so it is compared with the canvas's
    // model before anything below uses it.
    if (canvas_->GetModel() != model) continue;
    if (clearCaches_) canvas_->ClearCache(nullptr);
    if (deleteViewers_) {
      // The viewers are copied first because RemoveWindow changes the list being read; removing
      // while indexing it would skip entries. Each is detached from the model before it is
      // destroyed.
      std::vector<XOMEvObject*> viewers;
      for (int i = 0; i < model->GetWindows().GetCount(); ++i)
        viewers.push_back(static_cast<XOMEvObject*>(model->GetWindows()[i]));
      for (XOMEvObject* viewer : viewers) {
        model->RemoveWindow(viewer);
        viewer->DestroyNow();
      }
    }
  }
  // Reset however the loop ended, so an abort does not carry over into the next batch.
  abort_ = 0;
}

void RBLShowList::Load(const char* path) {
  if (!path || !DKCheck(path)) return;
  WUXDisplay* display = app_ ? app_->GetDisplay() : nullptr;
  // The lambda captures nothing, and a static is what it can still reach. It is assigned
  // separately because a static's initializer runs only on the first call, while the display must
  // be the present one each time.
  static WUXDisplay* asking = nullptr;
  asking = display;
  auto ask = []() {
    const std::string text =
        std::string(NLSLookup("@MRBL-ModelListInvalid:The model list file does not start with\n")) + "MODEL LIST" +
        "\nIs it a valid file?";
    // Only the answer 1 lets reading go on; any other answer, or having no display to ask on,
    // refuses the file.
    return asking && asking->PopupDialog(2, "@MRBLList-Invalid:Warning - Model List Invalid!", text.c_str(),
                                         "@@Yes|@@No", 1) == 1
               ? 1
               : 0;
  };
  std::vector<std::string> files;
  if (!ReadModelListFile(path, ask, &files)) return;
  // A file that cannot be opened is reported by the open; the rest still open.
  for (const std::string& file : files)
    if (canvas_) canvas_->OpenModel(file.c_str());
  // Refreshes once after all the opens, also when some of them failed.
  UpdateList();
}

void RBLShowList::Save(const char* path) {
  if (!path || !*path) return;
  const std::vector<MModel*> models = Models();
  std::vector<std::string> names;
  // Names are written last model first: models A, B, C are saved as C, B, A. Load opens them in
  // the order it reads them from the file.
  for (auto it = models.rbegin(); it != models.rend(); ++it) names.emplace_back((*it)->GetFileName());
  WriteModelListFile(path, names);
}

// ------------------------------------------------------------ callbacks

void RBLShowList::CloseWindowCB(XOMEvent* event) {
  auto* self = static_cast<RBLShowList*>(event->GetUserData());
  // The selection must be read before CloseWindow, which forgets the list. With nothing chosen the
  // window closes and the current model stays.
  const std::vector<int> chosen = self->Chosen();
  if (!chosen.empty()) self->SwitchTo(chosen.front());
  self->CloseWindow();
}

void RBLShowList::ListDoubleClickCB(XOMEvent* event) {
  auto* self = static_cast<RBLShowList*>(event->GetUserData());
  const std::vector<int> chosen = self->Chosen();
  if (!chosen.empty()) self->SwitchTo(chosen.front());
}

void RBLShowList::ListSelectCB(XOMEvent* event) {
  auto* self = static_cast<RBLShowList*>(event->GetUserData());
  if (!self->window_) return;
  WUXElement* up = self->GetElement("UpB");
  WUXElement* down = self->GetElement("DownB");
  // Both arrows are enabled first, then the one that cannot move is disabled, so no state lingers
  // from the previous selection. A single row disables both; no selection leaves both enabled.
  if (up) up->SetSensitive(1);
  if (down) down->SetSensitive(1);
  const std::vector<int> chosen = self->Chosen();
  if (chosen.empty()) return;
  if (up && chosen.front() == 0) up->SetSensitive(0);
  if (down && chosen.front() == self->shown_ - 1) down->SetSensitive(0);
}

void RBLShowList::NextPreviousBufferCB(XOMEvent* event) {
  // The user data holds the direction text here, so the object comes from the target given at
  // registration.
  auto* self = static_cast<RBLShowList*>(event->GetTarget());
  const char* which = static_cast<const char*>(event->GetUserData());
  self->NextPrevious(which && std::strcmp(which, "Down") == 0);
}

void RBLShowList::RunCB(XOMEvent* event) { static_cast<RBLShowList*>(event->GetUserData())->Run(); }

void RBLShowList::LoadCB(XOMEvent* event) {
  auto* self = static_cast<RBLShowList*>(event->GetUserData());
  if (self->loadSelector_) self->Load(self->loadSelector_->GetText());
}

void RBLShowList::SaveCB(XOMEvent* event) {
  auto* self = static_cast<RBLShowList*>(event->GetUserData());
  if (self->saveSelector_) self->Save(self->saveSelector_->GetText());
}

void RBLShowList::PopupLoadCB(XOMEvent* event) {
  auto* self = static_cast<RBLShowList*>(event->GetUserData());
  if (self->loadSelector_) self->loadSelector_->Popup(1, self->window_);
}

void RBLShowList::PopupSaveCB(XOMEvent* event) {
  auto* self = static_cast<RBLShowList*>(event->GetUserData());
  if (self->saveSelector_) self->saveSelector_->Popup(1, self->window_);
}

void RBLShowList::SelectAllCB(XOMEvent* event) { static_cast<RBLShowList*>(event->GetUserData())->SelectAll(); }

void RBLShowList::ClearCacheCB(XOMEvent* event) {
  auto* self = static_cast<RBLShowList*>(event->GetUserData());
  auto* box = dynamic_cast<WUXCheckBox*>(self->GetElement("ClearCacheCB"));
  // RunSelected reads this flag after each model's run, and the box stays usable during a batch,
  // so a change takes effect from the next model to finish.
  self->clearCaches_ = box && box->GetPressed() ? 1 : 0;
}

void RBLShowList::DeleteViewersCB(XOMEvent* event) {
  auto* self = static_cast<RBLShowList*>(event->GetUserData());
  auto* box = dynamic_cast<WUXCheckBox*>(self->GetElement("DeleteViewersCB"));
  self->deleteViewers_ = box && box->GetPressed() ? 1 : 0;
}
