// The model editor's single application object: its open models and model
// windows with their ids, the copy buffer, the module definitions, the
// editor's windows, and the parameter file the process uses while the
// editor runs.
#pragma once

#include <vector>

#include "base/low/stringlist.h"
#include "base/xom/containers.h"
#include "base/xom/events.h"
#include "model/m_event.h"

class MModel;
class MModule;
class MPort;
class MRModelerOptions;
class WUXDisplay;

// The editor's own events: its model list changed, a canvas must redraw.
class MBufferChangedEvent : public MPlainEvent<2222> {
 public:
  using MPlainEvent::MPlainEvent;
  const char* GetClassName() const override { return "MBufferChangedEvent"; }
  XOMEvent* Duplicate() const override { return new MBufferChangedEvent(*this); }
};
class MCanvasChangedEvent : public MPlainEvent<2218> {
 public:
  using MPlainEvent::MPlainEvent;
  const char* GetClassName() const override { return "MCanvasChangedEvent"; }
  XOMEvent* Duplicate() const override { return new MCanvasChangedEvent(*this); }
};

class ModelApp;

// What the application object asks of the model window, which the canvas
// fills when it is built; until then there is no canvas and every entry
// may be null.
struct ModelAppCanvasLink {
  // A new canvas for the application; it takes its id from GetNewCanvasId
  // and makes itself current.
  XOMEvObject* (*create)(ModelApp* app);
  int (*getId)(XOMEvObject* canvas);
  void (*openWindow)(XOMEvObject* canvas);
  void (*showModel)(XOMEvObject* canvas, MModel* model);
  void (*redraw)(XOMEvObject* canvas);
  // The exit question for a modified model: 1 to go on closing.
  int (*askExit)(XOMEvObject* canvas, MModel* model);
  void (*newModel)(XOMEvObject* canvas, const char* name);
};
const ModelAppCanvasLink* ModelAppSetCanvasLink(const ModelAppCanvasLink* link);

// The algorithm librarian panel opened for a layer of the viewer, which
// later work supplies; none until then.
typedef XOMEvObject* (*MLibrarianPanelFactory)(ModelApp* app, MRModelerOptions* options, const char* helpKey);
MLibrarianPanelFactory ModelAppSetLibrarianPanelFactory(MLibrarianPanelFactory factory);
// The panel opened last for a layer, null when none or gone.
XOMEvObject* ModelAppGetLibrarianPanel();

// The module control panels, which later work supplies: made for a module,
// and their windows opened.
struct ModelAppPanelLink {
  XOMEvObject* (*create)(ModelApp* app, MModule* module);
  void (*openWindow)(XOMEvObject* panel);
};
const ModelAppPanelLink* ModelAppSetPanelLink(const ModelAppPanelLink* link);

// The windows of later parts of the editor: each a window object with an
// open state; a null entry is a window the editor does not have yet.
struct MEditorWindow {
  XOMEvObject* object = nullptr;
  void (*open)(XOMEvObject* object) = nullptr;
  void (*close)(XOMEvObject* object) = nullptr;
  int (*isOpen)(XOMEvObject* object) = nullptr;
};

class ModelApp : public XOMEvObject {
 public:
  ModelApp();
  ~ModelApp() override;
  const char* GetClassName() const override { return "ModelApp"; }

  WUXDisplay* GetDisplay() const;
  void SetDisplay(WUXDisplay* display) { display_ = display; }

  // Models.
  MModel* GetModel(int index) const;
  int GetModelCount() const { return models_.GetCount(); }
  MModel* GetCurrentModel() const;
  const char* GetCurrentFile() const;
  MModel* GetModelViaName(const char* name) const;
  MModel* GetModelViaFullModelName(const char* name) const;
  void AddModel(MModel* model);
  void AddModelToEnd(MModel* model);
  void SetCurrentModel(MModel* model);
  void RemoveModel(MModel* model);
  int GetNewModelId() const;
  // The number of the next "Untitled%d.mod", counted from 1.
  int TakeUntitledNumber() { return untitled_++; }
  void SetPreviousModel(const char* name);
  const char* GetPreviousModel() const { return previousName_; }
  XOMArray* GetCopiedBuffer() const;
  int GetNumCopiedModules() const;
  void SetCopyBufferModel(MModel* model) { copyBuffer_ = model; }
  MModel* GetCopyBufferModel() const { return copyBuffer_; }
  MModel* GetSingleModel() const { return single_; }

  // Canvases.
  XOMEvObject* GetCanvas(int index) const;
  int GetCanvasCount() const { return canvases_.GetCount(); }
  XOMEvObject* GetCurrentCanvas() const;
  int GetNewCanvasId() const;
  void AddCanvas(XOMEvObject* canvas);
  void AddCanvasToEnd(XOMEvObject* canvas);
  void SetCurrentCanvas(XOMEvObject* canvas) { AddCanvasToEnd(canvas); }
  void RemoveCanvas(XOMEvObject* canvas);
  XOMEvObject* OpenCanvas();

  // Windows of the editor.
  void OpenLibrarianWindow();
  void CloseLibrarianWindow();
  void OpenMainPreferenceWindow();
  void CloseMainPreferenceWindow();
  void OpenBatchDriverWindow();
  void CloseBatchDriverWindow();
  void OpenModelProfileWindow();
  void CloseModelProfileWindow();
  // The panel held for the module, else a new one; its window is opened.
  // Null while the editor has no panels.
  XOMEvObject* OpenModuleControlPanel(MModule* module);
  XOMEvObject* GetModuleControlPanel(MModule* module) const;
  void RemoveModuleControlPanel(MModule* module);
  void CloseModuleControlPanels();
  MEditorWindow& Librarian() { return librarian_; }
  MEditorWindow& MainPreference() { return mainPreference_; }
  MEditorWindow& BatchDriver() { return batchDriver_; }
  MEditorWindow& ModelProfile() { return modelProfile_; }
  // The model file dialogs and the script wizard panel.
  MEditorWindow& OpenModelDialog() { return openModel_; }
  MEditorWindow& OpenModelFromTextDialog() { return openModelFromText_; }
  MEditorWindow& SaveModelAsDialog() { return saveModelAs_; }
  MEditorWindow& Wizard() { return wizard_; }
  XOMEvObject* GetLogger() const { return logger_; }
  void SetLogger(XOMEvObject* logger) { logger_ = logger; }

  void EnableGlobalParams(int flag);
  int AreGlobalParamsEnabled() const { return globalParams_; }
  void SetCacheWindowSize(int width, int height);
  // Shows the port's layer at the index, or all its layers for -1.
  void ViewPortCache(MPort* port, int index);
  int GetCacheWindowWidth() const { return cacheWidth_; }
  int GetCacheWindowHeight() const { return cacheHeight_; }
  void LoadStaticModules();
  XOMArray* GetStaticModules() const { return staticModules_; }

  void SetSingleModule(int flag) { singleModule_ = flag; }
  int IsSingleModule() const { return singleModule_; }
  int IsHostApplication() const { return hostApplication_; }
  void SetHostApplication(int flag) { hostApplication_ = flag; }
  int IsStandalone() const { return standalone_; }
  int IsClosing() const { return closing_; }
  // The parameter file chosen when the object was made.
  const char* GetParameterFileName() const { return prmName_; }

  // 1 when every model closed, 0 when the user kept one.
  int CloseAllModels();
  // The canvas's exit: closes the models and then asks the program to
  // end, the way its own exit does.
  static void ExitCB(XOMEvent* event);
  void Exit();

 private:
  static void ModelDestroyCB(XOMEvent* event);
  static void CanvasDestroyCB(XOMEvent* event);
  void ChooseParameterFile();
  void CloseWindow(MEditorWindow& window, const char* what);
  void OpenWindow(MEditorWindow& window, const char* what);

  WUXDisplay* display_ = nullptr;
  XOMEvObject* logger_ = nullptr;
  XOMArray canvases_;
  XOMArray models_;
  XOMArray panels_;
  // The module of each panel, at the panel's index.
  std::vector<MModule*> panelModules_;
  MModel* current_ = nullptr;
  MModel* copyBuffer_ = nullptr;
  MModel* single_ = nullptr;
  XOMEvObject* currentCanvas_ = nullptr;
  char* previousName_ = nullptr;
  int cacheWidth_ = 256;
  int cacheHeight_ = 256;
  XOMArray* staticModules_ = nullptr;
  MEditorWindow librarian_, mainPreference_, modelProfile_, batchDriver_;
  MEditorWindow openModel_, openModelFromText_, saveModelAs_, wizard_;
  int globalParams_ = 0;
  int singleModule_ = 0;
  int hostApplication_ = 0;
  int standalone_ = 0;
  int closing_ = 0;
  int untitled_ = 1;
  char* prmName_ = nullptr;

  friend MModel* PrepareSingleModel(ModelApp* app);
};

// The instance, made on first use.
ModelApp* GetModelApp();
// The instance when there is one; never makes it.
ModelApp* FindModelApp();
void StartModelEditor(void* unused);
// The script intrinsics "LaunchModeller" and "LaunchModeler", which start
// the editor; the first call registers them, later ones do nothing.
void RegisterModellerIntrinsics();
// The wait window "TempW" shows, on the given display, while a first
// instance is made; null shows none.
void PrepareModelAppForLayer(MRModelerOptions* options, int showWaitWindow);
void PrepareModelAppForLayer(MRModelerOptions* options, int showWaitWindow, WUXDisplay* display);
void OpenAlgorithmLibrarianForLayer(MRModelerOptions* options, const char* helpKey);
// "%s : %s" of every module's name and comment under the categories'
// "All" lists; null when there is none. The caller destroys it.
StringList GetAlgorithmList();
