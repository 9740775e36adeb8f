// The model editor's canvas: the window that shows the application's
// current model in an off-screen pixmap, zooms and scrolls over it,
// repaints once per burst of change notices, keeps the model's files and
// runs it with a progress report and a console.
#pragma once

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "base/xom/color.h"
#include "base/xom/events.h"
#include "model/m_bbox.h"
#include "model/m_event.h"
#include "model/m_point.h"

class MModel;
class MModule;
class RBLManager;
class RBLShowList;
class RMFLManager;
class MPipe;
class MPort;
class MModelView;
class ModelApp;
class MLogger;
class WUXDisplay;
class WUXDrawContext;
class WUXElement;
class WUXArea;
class WUXParent;
class WUXPixmap;
class WUXPopupItem;
class WUXScrollBar;
class WUXWindow;
class YXTButconBar;
class YXTMessageBar1;

// Partial repaint request: clear first, update the scroll bars.
class MPartialRepaintEvent : public MPlainEvent<2220> {
 public:
  using MPlainEvent::MPlainEvent;
  const char* GetClassName() const override { return "MPartialRepaintEvent"; }
  XOMEvent* Duplicate() const override { return new MPartialRepaintEvent(*this); }
  int32_t clear = 0;
  int32_t updateScrollBars = 0;
};

// The console's text changed.
class MConsoleEvent : public MPlainEvent<2227> {
 public:
  using MPlainEvent::MPlainEvent;
  const char* GetClassName() const override { return "MConsoleEvent"; }
  XOMEvent* Duplicate() const override { return new MConsoleEvent(*this); }
};

// The delayed check whether the pointer stayed long enough over a module
// or port for its name label.
class MHoverTimerEvent : public MPlainEvent<2228> {
 public:
  using MPlainEvent::MPlainEvent;
  const char* GetClassName() const override { return "MHoverTimerEvent"; }
  XOMEvent* Duplicate() const override { return new MHoverTimerEvent(*this); }
};

class MCanvas;

// The question window the canvas asks through; tests put their own.
typedef int (*MCanvasQuestion)(const char* title, const char* message, const char* labels);
MCanvasQuestion MCanvasSetQuestion(MCanvasQuestion question);

// The canvas's view of the application's log; its window is later work,
// the text it would show is the log's.
class MConsole : public XOMEvObject {
 public:
  explicit MConsole(MCanvas* canvas);
  ~MConsole() override;
  const char* GetClassName() const override { return "MConsole"; }
  // Builds the window "MainW" on first use and pops it up.
  void Show();
  void Write(const char* text);
  void Clear();
  const char* GetText() const;
  // Puts the log's text into the window's text block.
  void RefreshText();
  static void ShowModuleLog(XOMEvent* event);
  WUXWindow* GetWindow() const { return window_; }
  WUXElement* GetTextBlock() const { return textBlock_; }
  int IsUp() const { return up_; }

 private:
  static void RefreshCB(XOMEvent* event);
  static void ClearCB(XOMEvent* event);
  static void CloseCB(XOMEvent* event);
  static void GeometryCB(XOMEvent* event);
  MLogger* Logger() const;
  MCanvas* canvas_;
  WUXWindow* window_ = nullptr;
  WUXElement* textBlock_ = nullptr;
  int up_ = 0;
  int minWidth_ = 0, minHeight_ = 0;
};

class MCanvas : public XOMEvObject {
 public:
  explicit MCanvas(ModelApp* app);
  ~MCanvas() override;
  const char* GetClassName() const override { return "MCanvas"; }

  // Window and layout.
  void OpenWindow();
  WUXWindow* GetWindow() const { return window_; }
  enum { kMinWidth = 356, kMinHeight = 256 };
  // Keeps the client area at least the least size and lays it out.
  void Geometry();
  void Resize(int width, int height);
  void ResizeToModelBounds();
  void SetTitleBar();
  const char* GetTitle() const { return title_.c_str(); }
  void SetStatusHint(const char* text);
  const char* GetStatusHint() const { return hint_.c_str(); }
  void SetStateText(const char* text);
  const char* GetStateText() const { return state_.c_str(); }
  int GetCanvasId() const { return canvasId_; }
  WUXDisplay* GetDisplay() const;
  // The pointer shape over the canvas, remembered; and the mouse mode.
  void SetCursor(int cursor);
  int GetCursor() const { return cursor_; }
  int GetMode() const { return mode_; }

  // Mouse modes: each has its cursor and its name in the state area.
  enum { kNormalMode = 0, kPlacementMode = 1, kSelectionMode = 2, kDraggingMode = 3, kResizeMode = 6 };
  enum { kArrowCursor = 0, kMoveCursor = 4, kCrossCursor = 7, kResizeCursor = 15 };
  // Leaves the current mode (placing, selecting or resizing as it ends)
  // and enters the given one.
  void SetMode(int mode);
  void SetModeCursor(int mode);
  static void EnterPixmapCB(XOMEvent* event);
  static void LeavePixmapCB(XOMEvent* event);
  static void ButtonMotionCB(XOMEvent* event);
  static void ButtonPressCB(XOMEvent* event);
  static void ButtonReleaseCB(XOMEvent* event);
  void HandleLeftButtonPress(int x, int y, int modifier, int doublePress);
  // Button 3: selects the module under the pointer (Shift: the port or
  // pipe for a connection).
  void HandleMiddleButtonPress(int x, int y, int modifier);
  // Button 2: zoom out with Control, else the module's control panel.
  void HandleRightButtonPress(int x, int y, int modifier);
  void HandleButtonMotionResize(const MPoint& model, const MPoint& view);
  void HandleButtonMotionPlaceNewModule(const MPoint& view);
  // A new top-left (view) for the box (view) that puts the model's snap
  // reference point of the box on the nearest grid line.
  MPoint SnapToGrid(const MBBox& box, const MPoint& topLeft) const;
  void StartPlacingModule(const char* name);
  // The popup's common modules: the callback's datum is the module's name.
  static void HandleAddMergeModuleCB(XOMEvent* event);
  void DuplicateSelectedModuleCB();
  void EndPlacingModuleMode(int place);
  void ErasePlaceModuleRect();
  MModule* GetModuleToPlace() const { return toPlace_; }
  // Takes the module as the one to place, destroying the former one.
  void SetModuleToPlace(MModule* module);
  const MBBox& GetPlaceModuleRect() const { return placeRect_; }
  void SelectConnectionPort(MPort* port);
  void SelectPipeSourcePort(MPipe* pipe);
  void ConnectToPort(MPort* port);
  void ConnectToPipe(MPipe* pipe);
  void HandleArrowPortDisplay(MPort* port);
  MPort* GetHighlightedPort() const { return highlightedPort_; }
  // The name label of a module or port the pointer rests on for two
  // seconds; null ends the hover, erasing a label shown.
  void HandleModuleNameDisplay(MModule* module);
  void HandlePortInfoDisplay(MPort* port);
  static void HoverTimerCB(XOMEvent* event);
  MModule* GetHoveredModule() const { return hoveredModule_; }
  MPort* GetHoveredPort() const { return hoveredPort_; }

  // Bars and menus, built once with the window; the canvas keeps the
  // entries whose state it changes.
  void CreateMenuBar();
  // The File menu's recent model files, made with the menu bar.
  RMFLManager* GetRecentFiles() const { return recentFiles_; }
  RBLManager* GetRecentBuffers() const { return recentBuffers_; }
  // The "All Open Models" window's object, made on its first opening.
  RBLShowList* GetBufferList() const { return bufferList_; }
  void HandleListAllBuffersCB();
  // While a batch of models runs, the Run entries stay insensitive.
  void SetBatchRunning(int flag);
  void CreatePopupMenu();
  // The tool buttons "ModellerButtonBarBCB" at the top of the window.
  void CreateButtonBar();
  YXTButconBar* GetButtonBar() const { return buttonBar_; }
  WUXPopupItem* GetPopupMenu() const { return popup_; }
  void SetPopupMenuState();
  // Sensitivities and check states from the model's and canvas's state.
  static void UpdateMenuBarCB(XOMEvent* event);
  void SetMenuBar();
  void SetMenuBarItems();
  void SetButtonBarItems();
  void SetPopupMenuItems();
  void UpdateZoomMenuItemSensitivities();
  // A menu, popup or bar entry by its element name, or null.
  WUXElement* FindEntry(const char* name) const;
  static void HandleTolvStyleCB(XOMEvent* event);
  int IsRetainPreviousParameters() const { return retainPrevious_; }
  void SetRetainPreviousParameters(int flag) { retainPrevious_ = flag ? 1 : 0; }

  // Commands.
  void HandleCopyCB();
  void HandlePasteCB();
  void HandleSelectAllCB();
  void HandleRefreshCB();
  void HandleHideGridCB();
  void HandleSnapGridCB();
  void HandleCompactModeCB();
  void HandleIconVisibilityModeCB();
  void HandleDeleteCB() { Delete(); }
  void Delete();
  void HandleBreakConnectionCB();
  void HandleRotateCB();
  void OpenSelectedMCPCB();
  void HandleDestroyMCPanelsCB();
  void HandleDestroyModelViewersCB();
  void HandleLibrarianCB();
  void HandleMainPreferenceCB();
  void HandleModelProfileCB();
  void ModuleHelp();
  void HandleHelpCB() { ModuleHelp(); }
  void HandleActivateCB();
  // Fills the popup's "View Pipe Contents" submenu with the cached layers
  // of the selected pipe (or pipe cache).
  void CreatePipeContentsPopupMenu(WUXParent* parent);
  int GetPipeContentsItemCount() const { return static_cast<int>(pipeItems_.size()); }
  WUXElement* GetPipeContentsItem(int i) const { return pipeItems_[i]; }
  static void HandleShowLayerCB(XOMEvent* event);

  // The viewers of a pipe's cache: index -1 is the whole cache.
  void ViewCache(MPipe* pipe, int index);
  void HandleViewCacheCB();
  void ViewRasterLayer(MPipe* pipe, int red, int green, int blue, int index);
  void ViewRasterLayer(FILE* fp, MPipe* pipe, int red, int green, int blue);
  void ViewBitmapLayer(MPipe* pipe, int index);
  void ViewVectorLayer(MPipe* pipe, int index);
  void ViewSegmentLayer(MPipe* pipe, int index, int type);
  // One pipe's cache, or with none every pipe's of the model.
  void ClearCache(MPipe* pipe);
  void HandleClearCacheCB();
  static void KeyPressCB(XOMEvent* event);
  void HandleKey(int key, int modifier);
  int GetHiddenStep() const { return hiddenStep_; }
  int IsSlideShowRunning() const { return slideStep_ >= 0; }

  // Drawing.
  WUXPixmap* GetPixmap() const { return pixmap_; }
  WUXDrawContext* GetDrawContext() const { return dc_; }
  MViewTransform* GetViewTransform() { return &transform_; }
  MModelView* GetModelView() const { return view_; }
  const MBBox& GetPixmapBBox() const { return pixmapBox_; }
  const XOMColor& GetBackgroundColour() const { return background_; }
  const XOMColor& GetGridColour() const { return grid_; }
  void Draw(int updateScrollBars, int clear);
  void ClearPixmap();
  void Repaint();
  // The view state to the trace.
  void DumpState();
  // An outline on the window only, inverting what lies under it: drawn
  // twice it is gone. The context is left copying into the pixmap.
  void DrawXorRectangle(const MBBox& rect, int lineStyle);

  // Colours: palette indices by name and back, the canvas's settings.
  static int ColourIndexOfName(const char* name);
  static const char* ColourNameOfIndex(int index);
  int GetModuleColourIndex() const { return moduleColour_; }
  void SetModuleColourIndex(int index);
  int GetModuleSelectionColourIndex() const { return moduleSelection_; }
  void SetModuleSelectionColourIndex(int index);
  int GetPipeSelectionColourIndex() const { return pipeSelection_; }
  void SetPipeSelectionColourIndex(int index);
  int GetPipeColourIndex(int layerType) const;
  void SetPipeColourIndex(int layerType, int index);
  const char* GetBackgroundColourName() const { return backgroundName_.c_str(); }
  void SetBackgroundColourName(const char* name);
  const char* GetGridColourName() const { return gridName_.c_str(); }
  void SetGridColourName(const char* name);
  double GetDoubleClickTime() const { return doubleClick_; }
  void SetDoubleClickTime(double seconds) { doubleClick_ = seconds; }
  static int IsOn(const char* text);
  static const char* OnOff(int value);
  void LoadPreferenceFile();
  void HandleSavePreferenceCB();
  // From the colour option menus of the preference panels (the menu is
  // the event's source, the canvas its data): the module colour and the
  // background by the chosen name, the selection colours and the pipe
  // colours by the chosen position.
  static void HandleModuleColourCB(XOMEvent* event);
  static void HandleModuleSelectionColourCB(XOMEvent* event);
  static void HandlePipeSelectionColourCB(XOMEvent* event);
  static void HandleCanvasBackgroundCB(XOMEvent* event);
  static void HandleGridCB(XOMEvent* event);
  static void HandleChangePipeColourCB(XOMEvent* event);

  // Window parts.
  WUXScrollBar* GetHorizontalBar() const { return hBar_; }
  WUXScrollBar* GetVerticalBar() const { return vBar_; }
  YXTMessageBar1* GetStatusBar() const { return status_; }
  WUXArea* GetDrawingArea() const { return drawingArea_; }
  void UpdatePixmapScrollBars();
  void EnablePixmapScrollBars(int on);
  void ScrollXViewTransform();
  void ScrollYViewTransform();
  int IsStatusAreaShown() const { return statusShown_; }
  int IsButtonBarShown() const { return buttonBarShown_; }
  int IsResizeToModelBounds() const { return resizeToModelBounds_; }
  void HandleShowButtonBarCB();
  void HandleShowStatusAreaCB();
  void HandleResizeBndsCB();
  int IsShowGrid() const { return showGrid_; }
  int IsSnapToGrid() const { return snapToGrid_; }

  // View.
  void ZoomAboutPoint(double factor, const MPoint& point);
  void ZoomIn();
  void ZoomOut();
  void HandleOverviewCB();
  int IsZoomInSensitive() const;
  int IsZoomOutSensitive() const;

  // Models.
  MModel* GetModel() const { return model_; }
  ModelApp* GetApp() const { return app_; }
  void AttachModel(MModel* model);
  void DetachModel();
  int CreateNewModel(const char* name);
  void FileNewModel(const char* name);
  void HandleNewCB();
  int OpenModel(const char* path);
  int SaveModel(const char* path);
  int FileSaveModel(int ask);
  void FileOpenModel();
  int FileCloseModel();
  void HandleCloseCanvasCB();
  void HandleRevertCB();
  void HandleReadWriteCB();
  void RevertToLastModel();
  int AskSaveChanges();
  int AskSaveOnExit();

  // Running.
  void HandleRun();
  void HandleStepCB();
  int IsRunning() const { return running_; }
  static int ProgressCB(double fraction, const char* message, void* canvas);
  int GetProgressShown() const { return progressShown_; }
  MConsole* GetConsole() const { return console_; }
  void HandleConsolePopup() { console_->Show(); }
  // A close asked for while the model ran, done once the run returned.
  void HandleCloseRequest();
  // Closing the canvas's window ends the editor and the program, once every
  // model was offered for saving; during a run, once the run returned.
  void HandleExitRequest();

 private:
  static void GeometryCB(XOMEvent* event);
  void RegisterPixmapCallbacks();
  static void CommandCB(XOMEvent* event);
  void RunCommand(int command);
  void AddMenuEntries(WUXParent* menu, const struct MCanvasMenuEntry* entries, int count);
  void SetSensitive(const char* name, int flag);
  void SetPressed(const char* name, int flag);
  void StartSlideShow();
  static void SlideShowCB(XOMEvent* event);
  void SlideShowStep();
  void PressOnModule(MModule* module, const MPoint& model, const MPoint& view, int modifier);
  void PressOnPipe(MPipe* pipe, const MPoint& model);
  void DrawRubberBand();
  void EndRubberBand();
  void EndResize();
  void MoveDragOutlines(const MPoint& view);
  void TakeDragOutlines();
  void HoverStep(const MPoint& model);
  void ShowWritableState();
  void DestroyModuleToPlace();
  static void HighlightedPortDestroyCB(XOMEvent* event);
  static void HorScrollBarValueChangedCB(XOMEvent* event);
  static void VerScrollBarValueChangedCB(XOMEvent* event);
  static void ScrollBarChanged(XOMEvent* event, int horizontal);
  static void ModelBBoxChangedCB(XOMEvent* event);
  // The size of a bar across its length, 0 for an absent or hidden one.
  int BarThickness(WUXScrollBar* bar, int horizontal) const;
  int StatusHeight() const;
  int ButtonBarHeight() const;
  static void ButtonBarGeometryCB(XOMEvent* event);
  static void HoveredPortDestroyCB(XOMEvent* event);
  void EraseHoverLabel(const MBBox& label);
  void ScrollViewTransform(int horizontal);
  static void RepaintCB(XOMEvent* event);
  static void PartialRepaintCB(XOMEvent* event);
  static void ModelPreChangeCB(XOMEvent* event);
  static void ModelChangedCB(XOMEvent* event);
  static void ModelDestroyCB(XOMEvent* event);
  static void ModuleExecutedCB(XOMEvent* event);
  static void WindowCloseCB(XOMEvent* event);
  // 1 when the user agreed to abort the run for a close.
  int AskAbortForClose();
  enum { kCloseCanvas = 1, kExitProgram = 2 };
  static void FileChosenCB(const char* path, XOMEvObject* canvas);
  void SetModulesSensitive(int flag);
  MBBox VisibleArea() const;
  void ZoomChanged();

  ModelApp* app_;
  MModel* model_ = nullptr;
  WUXWindow* window_ = nullptr;
  WUXPixmap* pixmap_ = nullptr;
  WUXDrawContext* dc_ = nullptr;
  MModelView* view_ = nullptr;
  MConsole* console_ = nullptr;
  MViewTransform transform_;
  MBBox pixmapBox_{0, 0, 600, 400};
  WUXArea* drawingArea_ = nullptr;
  WUXScrollBar* hBar_ = nullptr;
  WUXScrollBar* vBar_ = nullptr;
  YXTMessageBar1* status_ = nullptr;
  XOMColor background_{160, 160, 160};
  XOMColor grid_{0, 0, 255};
  std::string backgroundName_ = "Grey", gridName_ = "Blue";
  int moduleColour_ = 1;
  int moduleSelection_ = 5;
  int pipeSelection_ = 5;
  // Per layer type (the order of kLayerTypes in the source).
  int pipeColours_[18] = {};
  double doubleClick_ = 0.25;
  int hBarPresent_ = 1, vBarPresent_ = 1;
  int buttonBarShown_ = 1, statusShown_ = 1;
  int clientWidth_ = kMinWidth, clientHeight_ = kMinHeight;
  int cursor_ = 0;
  int mode_ = 0;
  std::string title_, hint_, state_;
  int canvasId_ = 0;
  int newModelCreated_ = 0;
  int showGrid_ = 1;
  int snapToGrid_ = 0;
  int gridX_ = 16, gridY_ = 16;
  int resizeToModelBounds_ = 1;
  int running_ = 0;
  int abortRequested_ = 0;
  int closeAfterRun_ = 0;
  int progressShown_ = 0;
  int pendingOpen_ = 0;
  int saveWaiting_ = 0;
  int saveResult_ = 0;

  // Mouse mode state, all boxes in view coordinates.
  MModule* toPlace_ = nullptr;
  MBBox placeRect_;
  int placeDrawn_ = 0;
  MBBox band_;  // anchor and signed size
  int bandDrawn_ = 0;
  MPoint dragAnchor_, lastPress_;
  int dragDrawn_ = 0;
  struct DragOutline {
    MModule* module;
    MBBox box;
  };
  std::vector<DragOutline> dragOutlines_;
  MBBox resizeRect_;
  MModule* resizing_ = nullptr;
  int resizeDrawn_ = 0;
  MPort* highlightedPort_ = nullptr;
  MModule* hoveredModule_ = nullptr;
  MPort* hoveredPort_ = nullptr;
  double moduleEnterTime_ = 0, portEnterTime_ = 0;

  int menusPresent_ = 0;
  RMFLManager* recentFiles_ = nullptr;
  RBLManager* recentBuffers_ = nullptr;
  RBLShowList* bufferList_ = nullptr;
  int batchRunning_ = 0;
  std::map<std::string, WUXElement*> entries_;
  int retainPrevious_ = 1;
  WUXPopupItem* popup_ = nullptr;
  YXTButconBar* buttonBar_ = nullptr;
  WUXElement* pipeMenu_ = nullptr;
  std::vector<WUXElement*> pipeItems_;
  MPipe* pipeItemsPipe_ = nullptr;
  int hiddenStep_ = 0;
  int slideStep_ = -1;
  std::string slideBackground_;
  XOMEvObject* slideImage_ = nullptr;
};

// The way the highlight arrow of a port points: 0 up, 1 down, 2 left,
// 3 right; outward from its module for an output, inward for an input.
int MPortArrowDirection(MPort* port);

// The link through which the application object makes and drives canvases.
const struct ModelAppCanvasLink* MCanvasLink();
