// The application object's lists of models and canvases, its editor
// windows and control panels, its exit, and the ways the workbench starts
// the editor: for a layer, with the algorithm librarian, or on one model.
#include "modelgui/modelapp.h"

#include <strings.h>
#include <initializer_list>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "base/low/debug.h"
#include "base/low/environment.h"
#include "base/low/imperror.h"
#include "base/low/impinfo.h"
#include "base/low/imptrapcall.h"
#include "base/low/prmfile.h"
#include "base/xom/dispatcher.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/project.h"
#include "gearkit/modeleroptions.h"
#include "model/m_model.h"
#include "model/m_staticmodule.h"
#include "model/m_staticport.h"
#include "modelgui/mcanvas.h"
#include "modelgui/mcontrolpanel.h"
#include "modelgui/mdrawprims.h"
#include "modelgui/mimagecontainer.h"
#include "modelgui/mlibrarypanel.h"
#include "modelgui/mlogger.h"
#include "modelgui/mparamtabs.h"
#include "modelgui/mpopupfilesel.h"
#include "modelgui/mportview.h"
#include "modelgui/mviewerpf.h"
#include "wux/display.h"
#include "wux/label.h"
#include "wux/window.h"

namespace {

// The constructor sets this and the destructor clears it, so null means that no application object
// exists. The start functions further down test it to tell a first start from a later one.
ModelApp* gInstance = nullptr;
// Both links are kept as bare pointers and not copied, so the structure a caller installs must
// stay alive for as long as it is installed.
const ModelAppCanvasLink* gCanvasLink = nullptr;
const ModelAppPanelLink* gPanelLink = nullptr;

// With no link installed this returns an empty one, so callers need no null check on the link
// itself and test just the function they are about to call.
const ModelAppCanvasLink& CanvasLink() {
  static const ModelAppCanvasLink none{};
  return gCanvasLink ? *gCanvasLink : none;
}

// Without a getId function every canvas counts as id 0, and GetNewCanvasId then gives 1 for any
// list that is not empty.
int CanvasId(XOMEvObject* canvas) { return CanvasLink().getId ? CanvasLink().getId(canvas) : 0; }

const char* ApplicationName() { return IMPGetInfo()->taskName; }

// One more than the largest id in the list, 0 for an empty list: ids free
// again once the holder of the largest one goes.
int NextId(const XOMArray& list, int (*idOf)(XOMObject*)) {
  if (!list.GetCount()) return 0;
  int largest = idOf(list[0]);
  // Ids 0, 3 and 5 give 6. Once the holder of 5 has left the list the answer is 4, while the gap
  // at 1 and 2 is not filled.
  for (int i = 1; i < list.GetCount(); ++i) largest = std::max(largest, idOf(list[i]));
  return largest + 1;
}

}  // namespace

// Returns the link that was in force, so a caller can put it back later. Null is accepted and
// turns the canvas operations into no-ops.
const ModelAppCanvasLink* ModelAppSetCanvasLink(const ModelAppCanvasLink* link) {
  const ModelAppCanvasLink* before = gCanvasLink;
  gCanvasLink = link;
  return before;
}

// Never creates the object, unlike GetModelApp, so it suits callers that must cope with there
// being none.
ModelApp* FindModelApp() { return gInstance; }

ModelApp* GetModelApp() {
  // The result of new is not needed here because the constructor stores itself in gInstance.
  if (!gInstance) new ModelApp();
  return gInstance;
}

ModelApp::ModelApp() {
  DebugOver(0, "<ModelApp::ModelApp>\n");
  // Set before anything else is built, so that code called during construction finds this object;
  // GetModelApp would otherwise start a second one.
  gInstance = this;
  ChooseParameterFile();
  standalone_ = strcasecmp(ApplicationName(), "modeller") == 0;
  // The viewer modules' definitions name these functions: they must be
  // there when the library is read.
  RegisterViewerProcessFunctions();
  LoadStaticModules();
  auto* container = new MImageContainer();
  MSetImageContainer(container);
  // The fixed light grey serves when there is no display to ask for its control colour.
  XOMColor control(212, 208, 200);
  if (display_) control = display_->GetCtrlColor(0);
  RegisterParameterStatusImages(container, control);
  LoadPortFont();
  MCreatePortBitmaps();
  LoadRecentPopupMenuFiles();
  logger_ = new MLogger();
}

void ModelApp::ChooseParameterFile() {
  const IMPInfo_t* info = IMPGetInfo();
  const char* chosen = nullptr;
  // The loop stops one short of the end because the option needs a value after it. With three
  // arguments "x", "-prmprm", "A.PRM" the match is at index 1 and the value at index 2. There is
  // no break, so the last of several such options wins.
  for (int i = 0; info->args && i + 1 < info->argc; ++i) {
    if (!info->args[i] || !info->args[i + 1] || strcasecmp(info->args[i], "-prmprm") != 0) continue;
    chosen = info->args[i + 1];
    DebugOver(2, "IMPOpen: Override with -prmprm `%s'\n", chosen);
  }
  if (!chosen) chosen = strcasecmp(ApplicationName(), "centrix") == 0 ? "CENTRIX.PRM" : "MODELLER.PRM";
  // A name the environment already gives wins over the command line.
  if (!IMPGetEnv("ZYQ_PRMPRM")) IMPSetEnv("ZYQ_PRMPRM", chosen);
  const char* inForce = IMPGetPRMFilename();
  // Asked for only after the environment variable is settled, so the answer can reflect it. The
  // copy belongs to this object and is freed in the destructor.
  prmName_ = strdup(inForce ? inForce : chosen);
  if (IMPOpen(1) != 0) {
    IMPAcquirePRMFile(prmName_, 0);
  } else {
    IMPOpen(0);
  }
  IMPGetInfo()->prmOpen = IMPOpen(-1) == 0;
}

// Windows and panels go first, then canvases, then models, and last the images and font they
// share. gInstance is cleared at the very end, so destroy callbacks that run in between can still
// find the application object.
ModelApp::~ModelApp() {
  DebugOver(0, "<ModelApp::~ModelApp>\n");
  auto destroy = [](MEditorWindow& w) {
    if (w.object) w.object->DestroyNow();
    // Resetting the whole entry also drops its function pointers, so a later open or close on it
    // does nothing.
    w = MEditorWindow();
  };
  destroy(openModel_);
  if (logger_) logger_->DestroyNow();
  logger_ = nullptr;
  for (MEditorWindow* w :
       {&openModelFromText_, &saveModelAs_, &mainPreference_, &modelProfile_, &batchDriver_, &wizard_, &librarian_})
    destroy(*w);
  std::free(previousName_);
  previousName_ = nullptr;
  // Panels are kept by module pointer, so they are destroyed before the models, and no panel is
  // left pointing at a module that went with its model.
  CloseModuleControlPanels();
  while (canvases_.GetCount()) {
    auto* canvas = static_cast<XOMEvObject*>(canvases_[canvases_.GetCount() - 1]);
    // The callback is taken off before the canvas is destroyed. Otherwise the destruction would
    // come back through CanvasDestroyCB and change the list that this loop is already emptying.
    canvas->RemoveCallback(6, CanvasDestroyCB, EvAny, nullptr, this);
    canvases_.Remove(canvas);
    canvases_.Pack();
    canvas->DestroyNow();
  }
  currentCanvas_ = nullptr;
  while (models_.GetCount()) {
    auto* model = static_cast<MModel*>(models_[models_.GetCount() - 1]);
    // The same order as for the canvases: unhook, take out of the list, then destroy.
    model->RemoveCallback(6, ModelDestroyCB, EvAny, nullptr, this);
    models_.Remove(model);
    models_.Pack();
    model->DestroyNow();
  }
  // These point at models destroyed by the loop above, so they are only cleared and not destroyed
  // again.
  current_ = copyBuffer_ = single_ = nullptr;
  // The definitions belong to the module library, which outlives us.
  staticModules_ = nullptr;
  delete MGetImageContainer();
  MSetImageContainer(nullptr);
  MDestroyPortBitmaps();
  UnloadPortFont();
  std::free(prmName_);
  gInstance = nullptr;
}

WUXDisplay* ModelApp::GetDisplay() const {
  DebugOver(2, "<ModelApp::GetDisplay>\n");
  return display_;
}

MModel* ModelApp::GetModel(int index) const {
  DebugOver(2, "<ModelApp::GetModel>\n");
  return index >= 0 && index < models_.GetCount() ? static_cast<MModel*>(models_[index]) : nullptr;
}

MModel* ModelApp::GetCurrentModel() const {
  DebugOver(2, "<ModelApp::GetCurrentModel>\n");
  return current_;
}

const char* ModelApp::GetCurrentFile() const {
  DebugOver(2, "<ModelApp::GetCurrentFile>\n");
  return current_ ? current_->GetFileName() : nullptr;
}

// Names are compared without regard to case, and the first match in list order wins. A null name
// skips the loop and gives null.
MModel* ModelApp::GetModelViaName(const char* name) const {
  DebugOver(2, "<ModelApp::GetModelViaName>\n");
  for (int i = 0; name && i < models_.GetCount(); ++i) {
    auto* model = static_cast<MModel*>(models_[i]);
    if (strcasecmp(model->GetFileName(), name) == 0) return model;
  }
  return nullptr;
}

MModel* ModelApp::GetModelViaFullModelName(const char* name) const {
  DebugOver(2, "<ModelApp::GetModelViaFullModelName>\n");
  return name ? GetModelViaName(name) : nullptr;
}

void ModelApp::AddModel(MModel* model) {
  DebugOver(2, "<ModelApp::AddModel>\n");
  if (!model) return;
  // No check for a model that is already listed; AddModelToEnd makes that check before it comes
  // here.
  models_.Add(model);
  // Lets a model be destroyed by anyone: the callback takes it out of the list, with this object
  // passed along as user data.
  model->AddCallback(6, ModelDestroyCB, EvImmediate, nullptr, this);
}

void ModelApp::AddModelToEnd(MModel* model) {
  DebugOver(2, "<ModelApp::AddModelToEnd>\n");
  if (!model) return;
  // A model already in the list keeps its place and merely becomes the current one, whereas
  // AddCanvasToEnd does move a listed canvas.
  if (!models_.IsMember(model)) AddModel(model);
  current_ = model;
}

void ModelApp::SetCurrentModel(MModel* model) {
  DebugOver(2, "<ModelApp::SetCurrentModel>\n");
  if (!model) return;
  AddModelToEnd(model);
  // current_ is already changed at this point, so listeners to either event that ask for the
  // current model get the new one. The application announces the switch first, then the model
  // itself.
  SendEvent(new MBufferChangedEvent(this));
  model->SendEvent(new MModelChangedEvent(model));
}

void ModelApp::RemoveModel(MModel* model) {
  DebugOver(0, "<ModelApp::RemoveModel>\n");
  if (!model) return;
  models_.Remove(model);
  // Remove is followed by Pack so that no gap is left for the loops that index the list up to
  // GetCount.
  models_.Pack();
  if (model == single_) single_ = nullptr;
  if (model == current_) {
    current_ = nullptr;
    if (model == copyBuffer_) copyBuffer_ = nullptr;
  }
}

// Runs while the model is on its way out, so it only drops the application's pointers to it and
// must not destroy it again.
void ModelApp::ModelDestroyCB(XOMEvent* event) {
  auto* app = static_cast<ModelApp*>(event->GetUserData());
  auto* model = static_cast<MModel*>(event->GetSource());
  DebugOver(2, "<ModelApp::ModelDestroyCB[%s]>\n", model->GetFileName());
  model->RemoveCallback(6, ModelDestroyCB, EvAny, nullptr, app);
  app->RemoveModel(model);
}

int ModelApp::GetNewModelId() const {
  DebugOver(2, "<ModelApp::GetNewModelId>\n");
  return NextId(models_, [](XOMObject* model) { return static_cast<MModel*>(model)->GetModelId(); });
}

void ModelApp::SetPreviousModel(const char* name) {
  DebugOver(2, "<ModelApp::SetPreviousModel>\n");
  std::free(previousName_);
  // The name is copied, so the caller keeps its own string. Null forgets the previous model.
  previousName_ = name ? strdup(name) : nullptr;
}

XOMArray* ModelApp::GetCopiedBuffer() const {
  DebugOver(2, "<ModelApp::GetCopiedBuffer>\n");
  // The array belongs to the model that holds the copied modules; the caller must not delete it or
  // keep it beyond that model.
  return copyBuffer_ ? &copyBuffer_->GetCopiedModules() : nullptr;
}

int ModelApp::GetNumCopiedModules() const {
  DebugOver(2, "<ModelApp::GetNumCopiedModules>\n");
  XOMArray* buffer = GetCopiedBuffer();
  return buffer ? buffer->GetCount() : 0;
}

XOMEvObject* ModelApp::GetCanvas(int index) const {
  DebugOver(2, "<ModelApp::GetCanvas>\n");
  return index >= 0 && index < canvases_.GetCount() ? static_cast<XOMEvObject*>(canvases_[index]) : nullptr;
}

XOMEvObject* ModelApp::GetCurrentCanvas() const {
  DebugOver(2, "<ModelApp::GetCurrentCanvas>\n");
  return currentCanvas_;
}

int ModelApp::GetNewCanvasId() const {
  DebugOver(2, "<ModelApp::GetNewCanvasId>\n");
  return NextId(canvases_, [](XOMObject* canvas) { return CanvasId(static_cast<XOMEvObject*>(canvas)); });
}

void ModelApp::AddCanvas(XOMEvObject* canvas) {
  DebugOver(2, "<ModelApp::AddCanvas>\n");
  if (!canvas) return;
  canvases_.Add(canvas);
  canvas->AddCallback(6, CanvasDestroyCB, EvImmediate, nullptr, this);
}

void ModelApp::AddCanvasToEnd(XOMEvObject* canvas) {
  DebugOver(2, "<ModelApp::AddCanvasToEnd>\n");
  if (!canvas) return;
  if (canvases_.IsMember(canvas)) {
    // AddCanvas hooks the destroy callback again, so the old one must come off first or the canvas
    // would carry two. Raising A in the list A, B, C leaves B, C, A.
    canvas->RemoveCallback(6, CanvasDestroyCB, EvAny, nullptr, this);
    canvases_.Remove(canvas);
    canvases_.Pack();
  }
  AddCanvas(canvas);
  currentCanvas_ = canvas;
}

void ModelApp::RemoveCanvas(XOMEvObject* canvas) {
  DebugOver(2, "<ModelApp::RemoveCanvas>\n");
  canvases_.Remove(canvas);
  canvases_.Pack();
  if (canvas == currentCanvas_) currentCanvas_ = nullptr;
}

void ModelApp::CanvasDestroyCB(XOMEvent* event) {
  auto* app = static_cast<ModelApp*>(event->GetUserData());
  auto* canvas = event->GetSource();
  DebugOver(2, "<ModelApp::CanvasDestroyCB[%d]>\n", CanvasId(canvas));
  canvas->RemoveCallback(6, CanvasDestroyCB, EvAny, nullptr, app);
  app->RemoveCanvas(canvas);
}

// Gives null when no create function is installed. This method neither lists the new canvas nor
// makes it current.
XOMEvObject* ModelApp::OpenCanvas() {
  DebugOver(2, "<ModelApp::OpenCanvas>\n");
  if (!CanvasLink().create) return nullptr;
  XOMEvObject* canvas = CanvasLink().create(this);
  if (canvas && CanvasLink().openWindow) CanvasLink().openWindow(canvas);
  return canvas;
}

// The text is used only in the trace. A window that was never created, or that has no open
// function, is passed over silently.
void ModelApp::OpenWindow(MEditorWindow& window, const char* what) {
  DebugOver(2, "<ModelApp::Open%sWindow>\n", what);
  if (window.object && window.open) window.open(window.object);
}

void ModelApp::CloseWindow(MEditorWindow& window, const char* what) {
  DebugOver(2, "<ModelApp::Close%sWindow>\n", what);
  if (window.object && window.close) window.close(window.object);
}

void ModelApp::OpenLibrarianWindow() {
  DebugOver(2, "<ModelApp::OpenLibrarianWindow>\n");
  MEditorWindow& w = librarian_;
  if (!w.object) return;
  // The same command shows and hides the librarian.
  if (w.isOpen && w.isOpen(w.object)) {
    if (w.close) w.close(w.object);
  } else if (w.open) {
    w.open(w.object);
  }
}

void ModelApp::CloseLibrarianWindow() { CloseWindow(librarian_, "Librarian"); }
void ModelApp::OpenMainPreferenceWindow() { OpenWindow(mainPreference_, "MainPreference"); }
void ModelApp::CloseMainPreferenceWindow() { CloseWindow(mainPreference_, "MainPreference"); }
void ModelApp::OpenBatchDriverWindow() { OpenWindow(batchDriver_, "BatchDriver"); }
void ModelApp::CloseBatchDriverWindow() { CloseWindow(batchDriver_, "BatchDriver"); }
void ModelApp::OpenModelProfileWindow() { OpenWindow(modelProfile_, "ModelProfile"); }
void ModelApp::CloseModelProfileWindow() { CloseWindow(modelProfile_, "ModelProfile"); }

const ModelAppPanelLink* ModelAppSetPanelLink(const ModelAppPanelLink* link) {
  const ModelAppPanelLink* before = gPanelLink;
  gPanelLink = link;
  return before;
}

XOMEvObject* ModelApp::GetModuleControlPanel(MModule* module) const {
  DebugOver(2, "<ModelApp::GetModuleControlPanel>\n");
  // panelModules_ and panels_ run in parallel: entry i of one belongs to entry i of the other.
  // Every change must be made to both.
  for (size_t i = 0; i < panelModules_.size(); ++i)
    if (panelModules_[i] == module) return static_cast<XOMEvObject*>(panels_[static_cast<int>(i)]);
  return nullptr;
}

XOMEvObject* ModelApp::OpenModuleControlPanel(MModule* module) {
  DebugOver(2, "<ModelApp::OpenModuleControlPanel>\n");
  if (!module) return nullptr;
  XOMEvObject* panel = GetModuleControlPanel(module);
  // A module has at most one panel: an existing one is reused and merely opened. If create gives
  // null, both lists stay as they were and null is returned.
  if (!panel && gPanelLink && gPanelLink->create) {
    panel = gPanelLink->create(this, module);
    if (panel) {
      panels_.Add(panel);
      panelModules_.push_back(module);
    }
  }
  if (panel && gPanelLink && gPanelLink->openWindow) gPanelLink->openWindow(panel);
  return panel;
}

void ModelApp::RemoveModuleControlPanel(MModule* module) {
  DebugOver(2, "<ModelApp::RemoveModuleControlPanel>\n");
  XOMEvObject* panel = GetModuleControlPanel(module);
  if (!panel) return;
  // The position has to be read before the panel leaves the list, since it also finds the module's
  // entry. Removing B from panels A, B, C gives index 1, and the second module is erased with it.
  const int index = panels_.GetIndex(panel);
  panels_.Remove(panel);
  panels_.Pack();
  panelModules_.erase(panelModules_.begin() + index);
  // Destroyed last, when neither list mentions it any more, so a lookup made during the
  // destruction does not find it.
  panel->DestroyNow();
}

// Each pass erases one entry from panelModules_, which is what ends the loop.
void ModelApp::CloseModuleControlPanels() {
  DebugOver(2, "<ModelApp::CloseModuleControlPanels>\n");
  while (!panelModules_.empty()) RemoveModuleControlPanel(panelModules_.back());
}

void ModelApp::EnableGlobalParams(int flag) {
  DebugOver(2, "<ModelApp::EnableGlobalParams>\n");
  globalParams_ = flag ? 1 : 0;
  // The flag affects what canvases show, so each one is told of a change, even when the value is
  // the same as before.
  for (int i = 0; i < canvases_.GetCount(); ++i) {
    auto* canvas = static_cast<XOMEvObject*>(canvases_[i]);
    canvas->SendEvent(new MCanvasChangedEvent(canvas));
  }
}

void ModelApp::SetCacheWindowSize(int width, int height) {
  DebugOver(2, "<ModelApp::SetCacheWindowSize>\n");
  cacheWidth_ = width;
  cacheHeight_ = height;
}

void ModelApp::LoadStaticModules() {
  DebugOver(0, "<ModelApp::LoadStaticModules>\n");
  // A library that cannot be read leaves the editor without modules, not
  // without its application object.
  staticModules_ = nullptr;
  IMPTrapCallHere([&] { staticModules_ = MStaticModule::GetStaticModuleList(); });
  DebugOver(0, "<%d MStaticModules loaded.>\n", staticModules_ ? staticModules_->GetCount() : 0);
}

// Returns 1 once the list is empty and 0 if the user holds back. Models closed before that answer
// stay closed: with three models and a refusal at the second question, one is gone and two remain.
// closing_ is reset only on refusal.
int ModelApp::CloseAllModels() {
  DebugOver(2, "<ModelApp::CloseAllModels>\n");
  closing_ = 1;
  while (models_.GetCount()) {
    auto* model = static_cast<MModel*>(models_[models_.GetCount() - 1]);
    // Made current first, so that the canvas and the question below concern the model about to be
    // closed.
    SetCurrentModel(model);
    // In single-module mode nothing is shown or asked, and the models are closed directly.
    if (!singleModule_) {
      XOMEvObject* canvas = currentCanvas_;
      if (canvas && CanvasLink().showModel) CanvasLink().showModel(canvas, model);
      if (model->IsModified()) {
        if (canvas && CanvasLink().redraw) CanvasLink().redraw(canvas);
        // With no canvas or no askExit function there is nobody to ask, and the answer counts as
        // yes.
        const int goOn = canvas && CanvasLink().askExit ? CanvasLink().askExit(canvas, model) : 1;
        if (!goOn) {
          closing_ = 0;
          return 0;
        }
      }
    }
    model->SetBeingClosed(1);
    // The model being closed is still in the list here, so the event is sent only if at least one
    // other model remains.
    if (models_.GetCount() > 1) SendEvent(new MBufferChangedEvent(this));
    model->DestroyNow();
    // A model that outlived its destroy request must not stop the loop.
    if (models_.IsMember(model)) RemoveModel(model);
  }
  return 1;
}

void ModelApp::ExitCB(XOMEvent* event) {
  // Works with or without user data, and even with a null event, by falling back on the one
  // application object.
  ModelApp* app = event && event->GetUserData() ? static_cast<ModelApp*>(event->GetUserData()) : gInstance;
  if (app) app->Exit();
}

void ModelApp::Exit() {
  // A refusal in CloseAllModels calls off the exit as a whole. Otherwise, without a host,
  // DestroyNow ends this object, so nothing may use it after that call.
  if (!CloseAllModels()) return;
  // Inside the workbench the program ends the way its own exit ends it,
  // which asks about the open project first.
  if (TKVApp* host = GetTKVApp())
    host->AskSaveBeforeExit();
  else
    DestroyNow();
}

MModel* PrepareSingleModel(ModelApp* app) {
  auto* model = new MModel(app, "__single.mod");
  // The id is asked for before AddModel lists the model, so the search for the largest id runs
  // over the models already there.
  model->SetModelId(app->GetNewModelId());
  app->AddModel(model);
  app->single_ = model;
  app->SetCurrentModel(model);
  return model;
}

void StartModelEditor(void*) {
  // Defaults are installed only where no link is set, so links chosen by a caller beforehand stay
  // in force.
  if (!gCanvasLink) ModelAppSetCanvasLink(MCanvasLink());
  if (!gPanelLink) MInstallModuleControlPanels();
  // Must be read before GetModelApp, which creates the object and would make this false every
  // time.
  const bool fresh = !gInstance;
  ModelApp* app = GetModelApp();
  // The display is handed over before OpenCanvas, so it is there when the canvas is created.
  if (TKVApp* host = GetTKVApp()) app->SetDisplay(host->GetDisplay());
  app->OpenCanvas();
  // Only the first start creates models; a later one just opens another canvas. The first call
  // passes the single model's name, the second passes none.
  if (fresh && app->GetCurrentCanvas() && CanvasLink().newModel) {
    CanvasLink().newModel(app->GetCurrentCanvas(), "__single.mod");
    CanvasLink().newModel(app->GetCurrentCanvas(), nullptr);
  }
}

void PrepareModelAppForLayer(MRModelerOptions* options, int showWaitWindow) {
  // Without a host the display is null, and the call below then shows no wait window whatever the
  // flag says.
  TKVApp* host = GetTKVApp();
  PrepareModelAppForLayer(options, showWaitWindow, host ? host->GetDisplay() : nullptr);
}

// May be called again and again: the application object and its single model are made the first
// time only, while the display and the mode flags are set on each call.
void PrepareModelAppForLayer(MRModelerOptions* options, int showWaitWindow, WUXDisplay* display) {
  const bool fresh = !gInstance;
  if (fresh) {
    WUXWindow* wait = nullptr;
    if (showWaitWindow && display) {
      const int cx = options ? options->screenX : 100, cy = options ? options->screenY : 100;
      // The window is placed up and left of the given point but never at negative coordinates. The
      // default point 100, 100 gives 0, 80, and a point at 60, 10 gives 0, 0.
      const int x = cx - 100 > 0 ? cx - 100 : 0, y = cy - 20 > 0 ? cy - 20 : 0;
      wait = new WUXWindow(display, "TempW", wuxXOff, x, wuxYOff, y, wuxEnd);
      new WUXLabel(wait, "TempL", wuxText, "@TempL:Initializing modeling core - please wait...", wuxEnd);
      wait->Popup(0, static_cast<const WUXArray*>(nullptr));
      // One round of the loop, so that the window shows before the slow part.
      XOMGetDispatcher()->DispatchLoop(EvLow);
    }
    new ModelApp();
    if (wait) wait->Destroy();
  }
  ModelApp* app = gInstance;
  TKVApp* host = GetTKVApp();
  // A null display leaves the one set earlier in place.
  if (display) app->SetDisplay(display);
  // This is the mode in which CloseAllModels does not ask about modified models.
  app->SetSingleModule(1);
  if (host) host->GetProject(0);
  app->SetHostApplication(host ? 1 : 0);
  if (fresh) PrepareSingleModel(app);
}

namespace {

MLibrarianPanelFactory gPanelFactory = nullptr;
XOMEvObject* gLibrarianPanel = nullptr;
// The host and project that carry our destroy callbacks, remembered so that each is hooked once
// and can be unhooked later.
XOMEvObject* gWatchedHost = nullptr;
XOMEvObject* gWatchedProject = nullptr;

void PanelGoneCB(XOMEvent* event) {
  // The source is compared so that the end of a former panel cannot clear the pointer to its
  // successor.
  if (event->GetSource() == gLibrarianPanel) gLibrarianPanel = nullptr;
}

void MRTKVAppDestroyedCB(XOMEvent*) {
  DebugOver(2, "<MRTKVAppDestroyedCB>\n");
  // Cleared before the application object is destroyed, because that runs MRModelAppDestroyedCB,
  // which would otherwise remove a callback from the host that is just going away.
  gWatchedHost = nullptr;
  if (gInstance) gInstance->DestroyNow();
}

// The application object outlives the project. The librarian panel and the module control panels
// are destroyed, while the editor windows are only closed and can be opened again.
void MRProjectDestroyedCB(XOMEvent*) {
  DebugOver(2, "<MRProjectDestroyedCB>\n");
  gWatchedProject = nullptr;
  if (gLibrarianPanel) gLibrarianPanel->DestroyNow();
  gLibrarianPanel = nullptr;
  if (ModelApp* app = gInstance) {
    app->CloseMainPreferenceWindow();
    app->CloseModelProfileWindow();
    app->CloseLibrarianWindow();
    app->CloseBatchDriverWindow();
    app->CloseModuleControlPanels();
  }
}

void MRModelAppDestroyedCB(XOMEvent*) {
  DebugOver(2, "<MRModelAppDestroyedCB>\n");
  // Unhooks from the host and project so that they do not call back for an application object that
  // is gone. The next OpenAlgorithmLibrarianForLayer can then hook them afresh.
  if (gWatchedHost) gWatchedHost->RemoveCallback(6, MRTKVAppDestroyedCB, EvAny, nullptr, nullptr);
  if (gWatchedProject) gWatchedProject->RemoveCallback(6, MRProjectDestroyedCB, EvAny, nullptr, nullptr);
  gWatchedHost = gWatchedProject = nullptr;
}

}  // namespace

MLibrarianPanelFactory ModelAppSetLibrarianPanelFactory(MLibrarianPanelFactory factory) {
  MLibrarianPanelFactory before = gPanelFactory;
  gPanelFactory = factory;
  return before;
}

XOMEvObject* ModelAppGetLibrarianPanel() { return gLibrarianPanel; }

void OpenAlgorithmLibrarianForLayer(MRModelerOptions* options, const char* helpKey) {
  PrepareModelAppForLayer(options, 1);
  ModelApp* app = FindModelApp();
  if (!app) return;
  if (options) {
    if (options->projectName) DebugOver(2, "ProjectName: %s\n", options->projectName);
    if (options->fileName) DebugOver(2, "Filename: %s\n", options->fileName);
    DebugOver(2, "nLayerType: %d\n", options->layerType);
    DebugOver(2, "nLayerNum: %d\n", options->layerNumber);
  }
  // The standard factory is installed only if none was chosen before.
  if (!gPanelFactory) MInstallLibrarianPanel();
  if (gPanelFactory) {
    // The panel lasts the run with its recent algorithms and searches: a
    // factory that hands the same one back keeps it.
    XOMEvObject* panel = gPanelFactory(app, options, helpKey);
    // Only a different panel replaces the old one and gets the callback, so handing back the same
    // panel does not hook it twice. A null result destroys the old panel and leaves none.
    if (panel != gLibrarianPanel) {
      if (gLibrarianPanel) gLibrarianPanel->DestroyNow();
      gLibrarianPanel = panel;
      if (gLibrarianPanel) gLibrarianPanel->AddCallback(6, PanelGoneCB, EvImmediate, nullptr, nullptr);
    }
  }
  TKVApp* host = GetTKVApp();
  // Hooked once and skipped on later calls, until either the host or the application object goes
  // and clears gWatchedHost.
  if (host && !gWatchedHost) {
    gWatchedHost = host;
    host->AddCallback(6, MRTKVAppDestroyedCB, EvImmediate, nullptr, nullptr);
  }
  XOMEvObject* project = host ? host->GetProject(0) : nullptr;
  if (project && project != gWatchedProject) {
    // When another project has been opened, the callback moves over to it, so the end of the
    // former one no longer closes our windows.
    if (gWatchedProject) gWatchedProject->RemoveCallback(6, MRProjectDestroyedCB, EvAny, nullptr, nullptr);
    gWatchedProject = project;
    project->AddCallback(6, MRProjectDestroyedCB, EvImmediate, nullptr, nullptr);
  }
  app->AddCallback(6, MRModelAppDestroyedCB, EvImmediate, nullptr, nullptr);
}

// Gives one "short name : comment" text for each definition found two levels down, under a child
// category of a root. The list stays null if there are none.
StringList GetAlgorithmList() {
  // The modules are loaded by the application object's constructor, so it must exist before the
  // categories are read. It is prepared without options or a wait window.
  PrepareModelAppForLayer(nullptr, 0);
  StringList list = nullptr;
  XOMArray* roots = MCategory::GetCategoryList();
  for (int i = 0; roots && i < roots->GetCount(); ++i) {
    auto* category = dynamic_cast<MCategory*>((*roots)[i]);
    if (!category) continue;
    XOMArray& children = category->GetChildren();
    for (int j = 0; j < children.GetCount(); ++j) {
      auto* all = dynamic_cast<MCategory*>(children[j]);
      // Only a child named exactly "All" is read, upper and lower case included, so a module that
      // also sits under a sibling category is not listed again.
      if (!all || !all->GetName() || strcmp(all->GetName(), "All") != 0) continue;
      XOMArray& modules = all->GetChildren();
      for (int k = 0; k < modules.GetCount(); ++k) {
        auto* definition = dynamic_cast<MStaticModule*>(modules[k]);
        if (!definition) continue;
        char* text = HSPrintf("%s : %s", definition->GetShortName(), definition->GetComment());
        list = AddStringRefToList(list, text);
      }
    }
  }
  return list;
}
