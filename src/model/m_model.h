// One dataflow model: its modules and pipes with their drawing order and
// selection, the rules for connecting ports, and the relay of its parts'
// change events to the editor as region events.
#pragma once

#include "base/xom/events.h"

#include <string>

#include "base/low/progress.h"
#include "model/m_bbox.h"

class MModule;
class MPipe;
class MPort;
class PTNSubTree;

class MModel : public XOMEvObject {
 public:
  MModel(void* editorArgument, const char* fileName);
  ~MModel() override;

  const char* GetClassName() const override { return "MModel"; }
  int Validate() const override;
  void Cleanup();

  const char* GetFileName() const { return fileName_.c_str(); }
  int IsUntitled() const { return untitled_; }
  int IsModified() const { return modified_; }
  void SetModified(int flag);
  // The editor's number of the model, one above the largest among its
  // open models.
  int GetModelId() const { return modelId_; }
  void SetModelId(int id) { modelId_ = id; }
  // The modules the editor's copy command set aside (not owned).
  XOMArray& GetCopiedModules() { return copied_; }
  // The windows that show what the model's ports and viewers hold: each
  // leaves the list when it goes, and the model's cleanup destroys those
  // still open.
  void AddWindow(XOMEvObject* window);
  void RemoveWindow(XOMEvObject* window);
  const XOMArray& GetWindows() const { return windows_; }
  void CopyModule(MModule* module);
  void EmptyCopiedModules() { copied_.Empty(); }
  // Objects the editor keeps with the model; the model destroys them when
  // it is cleaned up.
  void AddEditorObject(XOMObject* object) { editorObjects_.Add(object); }
  const XOMArray& GetEditorObjects() const { return editorObjects_; }
  // A list of modules the editor keeps with the model (not owned).
  void SetModuleList(const XOMArray& modules);
  const XOMArray& GetModuleList() const { return moduleList_; }
  // Set while the editor closes the model, so that its going asks nothing.
  int IsBeingClosed() const { return beingClosed_; }
  void SetBeingClosed(int flag) { beingClosed_ = flag; }
  int GetPermissions() const { return permissions_; }
  void SetPermissions(int value);
  int IsCompactLook() const { return compact_; }
  void SetCompactLook(int flag);
  void SetDescription(const char* text);
  const char* GetDescription() const { return description_.c_str(); }
  const MBBox& GetBBox() const { return bbox_; }
  void SetProgressFunction(IMPProgressFunc function, void* client);

  // Descriptive texts and the grid.
  void SetDovire(const char* text);
  void SetOrganization(const char* text);
  void SetBatchInfo(const char* text);
  const char* GetDovire() const { return dovire_.c_str(); }
  const char* GetOrganization() const { return organization_.c_str(); }
  const char* GetVersion() const { return version_.c_str(); }
  const char* GetCompatVersions() const { return compatVersions_.c_str(); }
  const char* GetTime() const { return time_.c_str(); }
  const char* GetDate() const { return date_.c_str(); }
  const char* GetBatchInfo() const { return batchInfo_.c_str(); }
  // "None" without a batch description, else "Yes".
  const char* HasBatchInfo() const { return batchInfo_.empty() ? "None" : "Yes"; }
  int IsIconVisible() const { return iconVisible_; }
  void SetIconVisible(int flag) { iconVisible_ = flag; }
  void SetGridSpacing(int x, int y);
  void GetGridSpacing(int* x, int* y) const;
  int IsShowGrid() const { return showGrid_; }
  void SetShowGrid(int flag) { showGrid_ = flag; }
  int IsSnapToGrid() const { return snapToGrid_; }
  void SetSnapToGrid(int flag) { snapToGrid_ = flag; }
  int GetSnapAlignment() const { return snapAlignment_; }
  void SetSnapAlignment(int alignment) { snapAlignment_ = alignment; }
  static const char* ConvertSnapAlignmentToString(int value);
  static int ConvertStringToSnapAlignment(const char* text);

  // The model file. SaveModel writes beside the target and puts the new
  // file in its place only once it is complete: on any failure the old
  // file stays whole, the answer is false and the model stays modified.
  PTNSubTree* Serialize() const;
  int WriteModelFile(const char* path);
  int SaveModel(const char* path);
  // False (with a warning) when the file could not be read to its end.
  int ReadModelFile(const char* path);
  int LoadModel(const char* path);
  void Initialize(const PTNSubTree* subtree);
  const char* GetLastReadName() const { return lastRead_.c_str(); }

  // Running.
  void Execute();
  void RunBatchMode();
  int IsRunning() const { return running_; }
  int GetBatchPosition() const { return batchPosition_; }
  void SetBatchPosition(int position) { batchPosition_ = position; }
  // The editor's stop request: the batch run stops after the current file.
  void RequestBatchStop(int flag) { batchStop_ = flag; }
  int IsBatchStopRequested() const { return batchStop_; }
  MModule* GetRunningModule() const;

  // Modules.
  int GetNewModuleId() const;
  void AddModule(MModule* module);
  void DeleteModule(MModule* module);
  void MoveModule(MModule* module, const MPoint& topLeft);
  void PromoteDrawOrdering(MModule* module);
  void PromoteDrawOrdering(MPipe* pipe);
  // Lays a mega module out again after its current inner module changed.
  void UpdateMegaModule(MModule* module);
  void UpdateExecutionStates();
  MModule* GetModuleViaName(const char* name) const;
  MModule* GetModuleViaId(int id) const;
  MModule* GetModuleAt(int index, int drawingOrder) const;
  MModule* GetModule(const MPoint& point) const;
  int GetModuleCount() const { return modules_.GetCount(); }
  // The modules that read files (a read-file parameter, or the CDSAR and
  // CDSAT readers) and those that write them, in the order found.
  void UpdateReaderModules();
  void UpdateWriterModules();
  const XOMArray& GetReaderModules() const { return readers_; }
  const XOMArray& GetWriterModules() const { return writers_; }

  // Selection.
  void AddSelectedModule(MModule* module);
  void RemoveSelectedModule(MModule* module);
  void DeselectModules();
  MModule* GetSelectedModuleAt(int index) const;
  int GetSelectedModuleCount() const { return selected_.GetCount(); }
  void SelectModulesInBBox(const MBBox& box, int touching);
  void SetSelectedPort(MPort* port);
  void DeselectPort();
  MPort* GetSelectedPort() const { return selectedPort_; }
  // A port that goes is forgotten without touching it.
  void ForgetSelectedPort() { selectedPort_ = nullptr; }
  // The pipe the editor shows selected, and the one it shows highlighted.
  void SetSelectedPipe(MPipe* pipe) { selectedPipe_ = pipe; }
  MPipe* GetSelectedPipe() const { return selectedPipe_; }
  void SetHighlightedPipe(MPipe* pipe) { highlightedPipe_ = pipe; }
  MPipe* GetHighlightedPipe() const { return highlightedPipe_; }
  void DeselectPipe();
  void DeselectHighlightedPipe();
  void DeselectAll();
  int IsPortCovered(MPort* port) const;

  // Pipes.
  int GetNewPipeId() const;
  void AddPipe(MPipe* pipe);
  void DeletePipe(MPipe* pipe);
  MPipe* GetPipe(const MPoint& point) const;
  MPipe* GetPipeAt(int index, int drawingOrder) const;
  int GetPipeCount() const { return pipes_.GetCount(); }

  // Connections.
  int ArePortsConnectable(MPort* a, MPort* b);
  int ConnectPorts(MPort* a, MPort* b);
  int AreModulesForwardConnected(MModule* a, MModule* b) const;
  void SetSensitivities(MPort* port);
  void SetAllSensitive();

  void UpdateBBox();

  // The region events the model sends to the editor.
  void SendPreChange(XOMObject* object);
  void SendChanged(XOMObject* object);
  void SendChanged(const MBBox& rect);

 private:
  static void ModulePreChangeCB(XOMEvent* event);
  static void ModuleChangedCB(XOMEvent* event);
  static void ExecutionChangedCB(XOMEvent* event);
  static void PipePreChangeCB(XOMEvent* event);
  static void PipeChangedCB(XOMEvent* event);
  void Watch(XOMEvObject* object, bool module);
  void Unwatch(XOMEvObject* object, bool module);

  void SendExecution(int beep);

  std::string fileName_;
  std::string lastRead_;
  std::string description_;
  std::string compatVersions_ = "9.0";
  std::string dovire_;
  std::string organization_;
  std::string version_ = "9.0";
  std::string batchInfo_;
  std::string date_;
  std::string time_;
  std::string comment_;
  int iconVisible_ = 1;
  int showGrid_ = 0;
  int snapToGrid_ = 0;
  int gridX_ = 16;
  int gridY_ = 16;
  int snapAlignment_ = 0;
  int running_ = 0;
  int batchPosition_ = 0;
  int batchStop_ = 0;
  void* editorArgument_;
  int untitled_ = 0;
  int modified_ = 0;
  int compact_ = 0;
  int permissions_ = 1;
  int modelId_ = 0;
  int beingClosed_ = 0;
  XOMArray copied_;
  XOMArray windows_;
  XOMArray moduleList_;
  XOMArray editorObjects_;
  MBBox bbox_;
  MBBox defaultArea_{0, 0, 600, 400};
  MPort* selectedPort_ = nullptr;
  XOMPackedArray pipes_, pipeOrder_;
  MPipe* selectedPipe_ = nullptr;
  MPipe* highlightedPipe_ = nullptr;
  XOMPackedArray modules_, selected_, moduleOrder_;
  XOMArray readers_, writers_;
  IMPProgressFunc progress_ = IMPDummyProgress;
  void* progressClient_ = nullptr;
};
