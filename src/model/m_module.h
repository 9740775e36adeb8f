// One module of a model: an instance of a module definition with its own
// parameters, placement, log, progress and execution state.
#pragma once

#include "base/xom/containers.h"
#include "base/xom/events.h"

#include <cstdio>
#include <string>
#include <vector>

#include "base/low/progress.h"
#include "base/low/stringlist.h"
#include "model/m_bbox.h"
#include "model/m_point.h"

struct GDBLayer_t;
struct ProjInfo_t;
class MModel;
class MParameter;
class MPipe;
class MPort;
class MPortArea;
class MSRChunk;
class MStaticModule;
class MStaticPort;
class PTNSubTree;

class MModule : public XOMEvObject {
 public:
  MModule(int moduleId, MStaticModule* definition, MModel* model);
  // From a model file's module subtree; without a definition the module
  // is left empty (GetDefinition() null) for the caller to destroy.
  MModule(MModel* model, const PTNSubTree* subtree, MModule* parent);
  ~MModule() override;

  int Validate() const override;
  const char* GetClassName() const override { return "MModule"; }

  static void Copy(MModule* target, const MModule* source);
  PTNSubTree* Serialize() const;
  void Initialize(const PTNSubTree* subtree);
  void SetModel(MModel* model);
  MModel* GetModel() const { return model_; }

  MStaticModule* GetDefinition() const { return definition_; }
  const char* GetShortName() const { return shortName_.c_str(); }
  const char* GetLongName() const { return longName_.c_str(); }
  int GetModuleId() const { return moduleId_; }
  void SetModuleId(int id) { moduleId_ = id; }
  const MPoint& GetPosition() const { return position_; }
  void SetPosition(const MPoint& point) { position_ = point; }
  int GetResampleMode() const { return resampleMode_; }
  // 1 nearest, 2 bilinear, 3 cubic; anything else is refused.
  void SetResampleMode(int mode) {
    if (mode >= 1 && mode <= 3) resampleMode_ = mode;
  }
  // The layer whose attributes the field parameters offer; a null file
  // forgets it.
  void SetMasterLayer(FILE* fp, int layerType, int layer);
  int GetMasterLayerNumber() const { return masterLayer_; }
  int GetMasterLayerType() const { return masterLayerType_; }

  // Mega modules: the inner modules, one of which is current.
  MModule* GetCurrentModule() const { return current_ ? current_ : const_cast<MModule*>(this); }
  int GetCurrentIndex() const { return currentIndex_; }
  void SetCurrentIndex(int index);
  MModule* GetParentModule() const { return parent_; }
  XOMArray& GetInnerModules() { return inner_; }

  // Parameters (for a mega module: of its current inner module).
  MParameter* GetNamedParameter(const char* name) const;
  MParameter* GetNamedExportedParameter(const char* name) const;
  MParameter* GetInputParameter(int index) const;
  MParameter* GetOutputParameter(int index) const;
  int GetParameterCount(int kind) const;
  // The module's own list (0 inputs, 1 outputs), never its inner module's.
  XOMArray* GetParameterList(int kind);

  int GetParameterGroupCount() const;
  const char* GetParameterGroupName(int n) const;
  const char* GetConfigChangeArgs() const;
  const char* GetComment() const;
  const char* GetHelpFile() const;
  const char* GetIconFileName() const;
  int IsMegaModule() const;

  // The input parameters (of the current inner module) that name files to
  // read, write or append to: the list is rebuilt on each call.
  XOMArray* GetReadFileParameters();
  XOMArray* GetWriteFileParameters();
  XOMArray* GetAppendFileParameters();
  // New lists of those parameters' values.
  StringList GetReadFileNames();
  StringList GetWriteFileNames();
  StringList GetAppendFileNames();
  int HasReadFileParameter();
  int HasWriteFileParameter();
  int HasAppendFileParameter();
  // A new text with the file-name part of the path.
  static char* GetFileNamePart(const char* path);
  // The inner modules' names of a mega module's definition, as a new list.
  StringList GetSubModuleNames() const;
  int GetSubModuleCount() const;

  // Progress of long-running routines.
  void SetProgressFunction(IMPProgressFunc function, void* client, int scale);
  static IMPProgressFunc GetProgressFunction();
  void* GetSelf() { return this; }
  int SetProgress(double fraction, const char* message);
  // The fraction of the last progress report that moved the shown step.
  double GetProgressFraction() const { return lastFraction_; }

  // Log and error reporting.
  void WriteToLog(const char* text, int noError);
  void ReportIMPError(int number, const char* text, void* context);
  void AppendFileToLog(const char* path);
  void WriteTextToFile(const char* text, const char* path);
  void ClearLog();
  void LogExecutionTime();
  const char* GetLog() const { return log_.c_str(); }

  // Configuration changes, held back while the hold counter is raised and
  // run once when it falls back to zero.
  void HoldConfigChanges() { ++configBatch_; }
  void ReleaseConfigChanges();
  void ConfigChange(void* changed);
  void ClearPendingConfigChange() { configPending_ = 0; }
  int IsConfigChangePending() const { return configPending_; }

  void WatchParameters();
  void UnwatchParameters();

  // The layer-dependent parameters: "Projection" and the field-name
  // parameters go back to their definitions' values and lists.
  void UpdateGeoParameters();
  // Offers the fields of the layer's attribute table (a raster channel's
  // joined table or a vector layer itself) to the field-name parameters.
  void FillParametersFromLayer(FILE* fp, int kind, int layer);
  void FillFieldParameters(const GDBLayer_t* attributes);

  // The raster grid that covers the vector layer's extents at the pixel
  // sizes of the parameters "XPixSize" and "YPixSize" (in metres on a
  // geographic layer), 512 by 512 for a layer in pixel units. 0, with the
  // reason in the log, for sizes that are not positive or a grid too large
  // to make.
  int GeorefFromLayerExtents(GDBLayer_t* layer, ProjInfo_t* georef, int* pixels, int* lines);

  // Running: a model runs its dirty modules that are ready (mode 1: inputs
  // present and valid; mode 0 for state updates) through their pipes.
  int IsReady(int mode) const;
  int ExecuteUsingPipes();
  // Checks the incoming layers and runs the definition's process.
  int Execute();
  int IsOutputValid() const;
  void SetCheckOutputs(int flag);
  int IsCheckOutputs() const { return checkOutputs_; }
  int UsesMasterPortResamplingConcept() const;
  enum { kNotRunnable = 0, kRunnable = 1, kRunning = 2, kFinished = 3 };
  int GetExecutionState() const { return execState_; }
  void SetExecutionState(int state);
  void UpdateExecutionState();
  void SetErrorReported(int flag) { errorReported_ = flag; }

  int SetModuleDirty(int dirty);
  int IsModuleDirty() const { return dirty_; }
  int IsDirty() const { return dirty_; }
  int IsFailed() const { return failed_; }
  void SetFailed(int failed) { failed_ = failed; }
  int IsAborted() const { return abort_; }
  void SetAbort(int abort) { abort_ = abort; }
  int IsErrorReported() const { return errorReported_; }
  int IsCheckingScripts() const { return checkingScripts_; }
  void SetCheckingScripts(int flag) { checkingScripts_ = flag; }

  // Ports in their four areas (0 inputs, 1 outputs, 2 secondary inputs,
  // 3 secondary outputs); a mega module answers with its current inner
  // module's.
  MPortArea* GetPortAreaAt(int index) const;
  // The module's own area, where its ports are made.
  MPortArea* GetOwnPortArea(int index) const { return index >= 0 && index < 4 ? areas_[index] : nullptr; }
  MPortArea* GetPortArea(int portType, int secondary) const;
  MPort* GetNamedPort(const char* name) const;
  // The first port whose drawn box holds the point.
  MPort* GetPort(const MPoint& point) const;
  // False when an input port the definition makes mandatory has no pipe.
  int AreMandatoryPortsConnected() const;
  // The master port the definition's first port naming one names.
  MStaticPort* GetMasterPort() const;
  // The definition's template for new input (0) or output (1) ports.
  MStaticPort* GetTemplatePort(int output) const;
  // Dynamic ports: a new one from the template, or one filed into or taken
  // out of its area, each laid out again between a pre-change and a
  // change event.
  MPort* AddTemplatePort(int output, int type);
  void AddPort(MPort* port);
  int RemovePort(MPort* port);
  // An output port of the type: with `reuse`, a compatible spare port taken
  // off the list and filed back, else a new one from the template. The
  // second form gives it the listed layers of the file.
  MPort* ReuseOutputPort(int type, int reuse, std::vector<MPort*>& spare, const char* name);
  MPort* ReuseOutputPortWithLayers(int type, const int* numbers, int count, int reuse, std::vector<MPort*>& spare,
                                   FILE* fp);
  // Equal types, or a table and its breakpoint form.
  static int AreDataTypesCompatible(int a, int b);
  // The layer numbers of the given type (1: any) that a layer selection
  // names: the fields after the first, split at any of the delimiters.
  static std::vector<int> ParseLayerNumberList(int type, const char* text, const char* delimiters);
  // Over the ports that hold layers: the largest file size, the number of
  // raster layers and their widest channel type, and the georeferencing
  // of the last raster or bitmap port (a vector port's before any raster).
  static void SummarizePortLayers(const std::vector<MPort*>& ports, int* width, int* height, int* rasters,
                                  int* channelType, ProjInfo_t* georef);
  // The grid over the port's first vector layer, at the module's pixel
  // sizes; see GeorefFromLayerExtents.
  static int GeorefFromVectorExtents(MPort* port, ProjInfo_t* georef, MModule* module, int* pixels, int* lines);
  // The size and georeferencing of an output: those of the first file of
  // the named port when it is connected, or of the alternative port when
  // it holds layers, else the grid over the vector port's layer.
  static int GetOutputGeoref(MModule* module, const char* vectorPort, const char* portName, const char* alternative,
                             ProjInfo_t* georef, int* pixels, int* lines);
  // The chunk a streaming run hangs on the named port; null outside a
  // streaming run and for a port without one.
  MSRChunk* GetPortChunk(const char* name) const;
  // A port's type, validity, highlight or width changed.
  void PortChanged(MPort* port);
  // Run from its control panel with the layers chosen there.
  int IsDirectRun() const { return directRun_; }
  void SetDirectRun(int flag) { directRun_ = flag; }

  // The drawn form: body, areas and bounding box.
  const MBBox& GetBody() const { return body_; }
  const MBBox& GetBBox() const { return bbox_; }
  int IsCompactLook() const { return compact_; }
  int IsSelected() const { return selected_; }
  int IsSensitive() const { return sensitive_; }
  int GetShadeWidth() const { return shadeWidth_; }
  int SetAttachments(int input, int output, int secInput, int secOutput);
  int GetInputAreaAttachment() const { return attach_[compact_ ? 1 : 0][0]; }
  int GetOutputAreaAttachment() const { return attach_[compact_ ? 1 : 0][1]; }
  int GetSecInputAreaAttachment() const { return attach_[compact_ ? 1 : 0][2]; }
  int GetSecOutputAreaAttachment() const { return attach_[compact_ ? 1 : 0][3]; }
  static const char* ConvertAttachmentToString(int side);
  static int ConvertStringToAttachment(const char* text);
  static int GetNextAttachment(int side);
  static int GetPrevAttachment(int side);
  void Rotate(int clockwise);
  void SetCompactLook(int flag);
  void SetShadeWidth(int width, int withEvents);
  void SetSelected(int flag);
  void SetIconVisible(int flag);
  int IsIconVisible() const { return iconVisible_; }
  // Set once the module's icon images are in the editor's store.
  int IsIconLoaded() const { return iconRegistered_; }
  void SetIconLoaded(int flag) { iconRegistered_ = flag; }
  // Where the canvas drew the hover label (view coordinates).
  const MBBox& GetLabelBox() const { return labelBox_; }
  void SetLabelBox(const MBBox& box) { labelBox_ = box; }
  void MoveTopLeft(const MPoint& point);
  void UpdateMega();
  void UpdateLayout();
  void ArrangePortAreas();
  void UpdateBoundingBox();
  void RepositionPipes();
  void CollectPipes(XOMArray& into) const;
  int ContainsPoint(const MPoint& point) const { return body_.Contains(point.x, point.y); }
  int IsComment() const;
  int ResizeComment(int width, int height);
  int IsOnCommentResizeHandle(const MPoint& point) const;
  void EnsureInsideModelArea();
  void SetSensitive(int flag);
  void SetInputPortsSensitive(int flag);
  void SetOutputPortsSensitive(int flag);
  void SetPortsSensitive(int flag, MPort* except);
  void UpdateSensitivity(int flag);

 private:
  void MakePortAreas();
  void PortsRearranged();
  void MakePorts();
  void LayoutMergeOrSplit(bool merge);
  void MakeParameters(bool withDependencies);
  XOMArray* CollectFileParameters(int controlType, XOMArray& into);
  StringList FileNames(int controlType, XOMArray& into);
  void MakeInnerModules();
  void AppendToLog(const std::string& text);
  static int ProgressForwarder(double fraction, const char* message, void* client);
  static void ParameterChangedCB(XOMEvent* event);

  MModel* model_;
  MStaticModule* definition_;
  MModule* current_ = nullptr;
  MModule* parent_ = nullptr;
  int currentIndex_ = 0;
  std::string shortName_;
  std::string longName_;
  int moduleId_;
  XOMArray inputParameters_;
  XOMArray outputParameters_;
  XOMArray inner_;
  XOMArray readFiles_, writeFiles_, appendFiles_;
  MPoint position_{200, 100};
  std::string log_;
  int resampleMode_ = 1;
  int masterLayer_ = -1;
  int masterLayerType_ = -1;
  int compact_ = 0;
  int selected_ = 0;
  int sensitive_ = 1;
  int iconVisible_ = 1;
  int iconRegistered_ = 0;
  int dirty_ = 1;
  int failed_ = 0;
  int abort_ = 0;
  int errorReported_ = 0;
  int portPages_ = 0;
  int checkingScripts_ = 0;
  int checkOutputs_ = 0;
  int execState_ = 0;
  IMPProgressFunc progress_ = IMPDummyProgress;
  void* progressClient_ = nullptr;
  int progressScale_ = 10;
  int lastStep_ = -1;
  double lastFraction_ = 0;
  int configBatch_ = 0;
  int configPending_ = 0;
  MPortArea* areas_[4] = {nullptr, nullptr, nullptr, nullptr};
  int directRun_ = 0;
  MBBox body_{169, 70, 62, 60};
  MBBox bbox_{169, 70, 62, 60};
  MBBox labelBox_{0, 0, 1, 1};
  int attach_[2][4] = {{0, 1, 2, 3}, {2, 3, 1, 0}};
  int shadeWidth_ = 2;
};

// The georeferencing parameter's text: kind, zone, system, the six terms
// x origin, x size, x rotation, y origin, y size and y rotation, the
// projection parameters ("Not required" for systems without), pixels and
// lines, joined by bars. The reader also takes the ten-field form without
// the rotations; 0 for a text of neither form.
std::string FormatGeoEditValue(const ProjInfo_t* georef, int pixels, int lines);
int ParseGeoEditValue(const char* text, ProjInfo_t* georef, int* pixels, int* lines);

// The progress forwarder process functions hand to library routines, with
// the module as its client.
int MModuleProgressCallback(double fraction, const char* message, void* client);
