// The training-site editor: the window in which the user picks and makes
// the classes of the current supervised session, paints their training
// sites into the session's training channel with the raster drawing tools
// and switches a live classification preview on and off. The panel is a
// child "ClassChoice" of the classification meta layer and exists once
// per program (the single instance); the region-of-interest editor takes
// the same slot.
#pragma once

#include <cstdint>
#include <vector>

#include "base/render/objects/tyrnobject.h"
#include "base/xom/containers.h"
#include "base/xom/rect.h"
#include "platform/export/zyqapi.h"

class JClassMergeEvent;
class SupervisedClassProcess;
class TYRNClassInfo;
class TYRNClassInfoList;
class TYRNLayer;
class TYRNMapLayer;
class TYRNSession;
class TYRNYXTClassListTable;
class WUXElement;
class WUXWindow;

class ZYQ_API ClassChoice : public TYRNObject {
 public:
  // Opens a new current session on the training map layer when none is
  // given.
  ClassChoice(TYRNObject* parent, TYRNMapLayer* trainingMapLayer, TYRNSession* session);
  ~ClassChoice() override;
  const char* GetClassName() const override { return "ClassChoice"; }

  // ---- the panel's own operations ----
  virtual void CommitEdits();
  virtual void NewClass();
  virtual void ShowScatterPlot();
  virtual void OnTileModified(const XOMRect& rect);
  virtual void BuildWindow();
  virtual void UpdateSensitivity();

  void Popup();
  void Close();
  int IsWindowUp() const;
  int IsPreviewOn() const { return preview; }
  // -1 without a current class.
  int GetCurrentClassValue() const;
  void SetPixelValueFromClass(TYRNClassInfo* classInfo);
  void ApplyClassColourToDrawing();
  void ApplyOpacity();
  // The class under the training raster's pixel becomes current when the
  // table shows it; 1 when one did.
  int SelectClassAtPixel(int x, int y);

  // ---- edits of the training raster ----
  void RecodeRegion(const XOMRect& rect, const int* oldValues, int count, int newValue);
  void RecodeClassArray(TYRNClassInfo** classes, int count, int newValue);
  void RecodeClasses(XOMArray& classes, int newValue);
  void ClearTrainingChannel();
  void DeleteSelectedClasses();
  // Recodes every class to 0 and deletes them all; the colour table of the
  // training layer follows when asked.
  void DeleteAllClasses(int syncColourTable);
  // Recodes the selected classes to 0 and invalidates their signatures.
  void ClearSelectedClasses();
  // Merges announced by the class list: every merge announced before the
  // queue turns is one recode pass into the target.
  void MergeClasses(JClassMergeEvent* event);
  void SyncClassPCT(TYRNMapLayer* mapLayer);
  void Save();

  // ---- the preview ----
  void SetPreviewAlgorithm(int code);
  void StartClassification(TYRNSession* session, int code);
  void ShowTrainingSites();
  void StopProcess();
  void ArrangePreviewLayers();
  void SetResultDescription(TYRNMapLayer* layer);

  // ---- what the panel holds ----
  WUXWindow* GetWindow() const { return window; }
  TYRNYXTClassListTable* GetTable() const { return table; }
  TYRNSession* GetSession() const { return session; }
  TYRNClassInfoList* GetClassList() const { return classList; }
  TYRNMapLayer* GetTrainingMapLayer() const { return trainingMapLayer; }
  TYRNLayer* GetTrainingImageLayer() const { return trainingImageLayer; }
  SupervisedClassProcess* GetProcess() const { return process; }
  int GetPreviewAlgorithm() const { return previewAlgorithm; }
  int IsModified() const { return modified; }
  // The element of the window's menus, pop-up or buttons of that name.
  WUXElement* FindItem(const char* name) const;

  static ClassChoice* GetInstance();
  static void SetInstance(ClassChoice* panel);

 protected:
  // A session opened here for region editing is named and flagged as one
  // before its classes are read.
  ClassChoice(TYRNObject* parent, TYRNMapLayer* trainingMapLayer, TYRNSession* session, const char* roiSessionName);
  TYRNObject* GetParentObject() const { return parentObject; }

  // What the region-of-interest editor shares of the window: the class
  // table with its opacity area and the event wiring, the save with the
  // training channel's description, and the handler of an entry of this
  // window's name bound to another entry.
  void BuildTableAndWiring(int signatureColumns);
  void CommitEditsDescribed(const char* description);
  void BindTrainingCommand(WUXElement* entry, const char* trainingEntryName);
  void SetModified(int on) { modified = on; }
  void SetWindowParts(WUXWindow* w, WUXElement* popup) {
    window = w;
    popupMenu = popup;
  }

 private:
  void WatchTileLayer(int on);
  void StopWatchingApplication();
  void OpenRegistered(int command);
  void FinishSwitch(int code);
  void FinishPendingSwitch();
  int TrainingChannelUsable() const;
  TYRNObject* Project() const;
  TYRNObject* ViewWindow() const;
  void SendConditionChanged() const;
  static void PanelCB(XOMEvent* event);
  static void WindowCB(XOMEvent* event);
  static void MenuCB(XOMEvent* event);
  static void TableSelectCB(XOMEvent* event);
  static void TablePressCB(XOMEvent* event);
  static void ClassListCB(XOMEvent* event);
  static void MergeNoticeCB(XOMEvent* event);
  void RunMergeBatch();
  static void DrawingColourCB(XOMEvent* event);
  static void TileModifiedCB(XOMEvent* event);
  static void CursorCB(XOMEvent* event);
  static void ParentGoneCB(XOMEvent* event);
  static void SessionGoneCB(XOMEvent* event);
  static void ProcessGoneCB(XOMEvent* event);
  static void ProcessEndCB(XOMEvent* event);
  static void PendingSwitchCB(XOMEvent* event);
  static void SelfDestroyCB(XOMEvent* event);

  int modified = 0;
  TYRNObject* parentObject = nullptr;
  TYRNLayer* trainingImageLayer = nullptr;
  TYRNObject* watchedTiles = nullptr;
  TYRNMapLayer* trainingMapLayer = nullptr;
  TYRNSession* session = nullptr;
  TYRNClassInfoList* classList = nullptr;
  WUXElement* opacityGroup = nullptr;
  WUXElement* applyButton = nullptr;
  WUXElement* bottomArea = nullptr;
  int minimumWidth = 0;
  int minimumHeight = 0;
  int rerun = 0;
  int previewAlgorithm = 0;
  WUXWindow* window = nullptr;
  TYRNYXTClassListTable* table = nullptr;
  WUXElement* popupMenu = nullptr;
  SupervisedClassProcess* process = nullptr;
  int preview = 0;
  int pendingCode = -1;
  int waitingForEnd = 0;
  XOMObject* watchedApplication = nullptr;
  XOMObject* watchedViewer = nullptr;
  // What a merge needs of the classes merged away, taken while they exist.
  struct MergedClass {
    int value;
    XOMRect extent;
  };
  std::vector<MergedClass> mergeBatch;
  TYRNClassInfo* mergeTarget = nullptr;
};

// The panels the editor's menus open ("VectorImport", "BitmapImport",
// "SignatureImport", "ClassMerge", "SignatureSeparability", "ScatterPlot",
// "SignatureStatistics", "ClassHistogram"), registered by the code that
// brings them; an entry without one stays insensitive.
typedef void (*TrainingPanelOpener)(ClassChoice* panel);
ZYQ_API void RegisterTrainingPanelOpener(const char* name, TrainingPanelOpener opener);
ZYQ_API TrainingPanelOpener FindTrainingPanelOpener(const char* name);

// Constructs the single panel on first use and pops it (or the region-of-
// interest editor holding the slot) up.
ZYQ_API void OpenTrainingPanel(TYRNObject* parent, TYRNMapLayer* trainingMapLayer, TYRNSession* session);

// The script class "TYRNTrainingPanel" with its four methods; once.
ZYQ_API void RegisterTrainingPanelScriptClass();
