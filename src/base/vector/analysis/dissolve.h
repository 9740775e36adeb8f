// What every dissolve shares: the parameters a wizard fills, the choice of
// where the result goes (the input layer itself, a new or existing layer
// in the same or another file, or a new file), the grouping of the input
// shapes by key fields or style codes, progress in twentieths, and the
// building of multi-part shapes. The dissolves of arcs, areas, nodes,
// unstructured layers and rasters derive from DLLayer and follow one run
// protocol in their StartDissolve.
#pragma once

#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "base/gdb/core/layerdef.h"
#include "base/low/progress.h"
#include "platform/export/zyqapi.h"

class DLAggregateShapes;
class ShapeGroup;
struct ARTStyleList_t;
struct GDBLayer_t;
struct GDBShape;
struct GDBVertex;

// Filled by the caller, who frees it only after the dissolve object.
struct ZYQ_API DLWindowState {
  // 0 adjacent features into the input itself, 1 adjacent features into
  // another output, 2 all features of a key, adjacency ignored.
  int DissolveMode = 0;
  LayerDef InputLayer;   // its definitions name the keys and aggregations
  LayerDef OutputLayer;  // no file: a new one; number -1: a new layer
  GDBLayer_t* ExistingOutputLayer = nullptr;
  std::string OutputFileName;
  std::string LayerName;
  std::string LayerDescription;
  int OutputSegment = -1;
  IMPProgressFunc Progress = nullptr;
  void* ProgressData = nullptr;  // progress is reported only when set
  ARTStyleList_t* StyleList = nullptr;
  int UseStyleList = 0;
  int SelectedOnly = 0;
  int NewOutputFile = 0;
  int DiagonalConnect = 0;
};

enum DLOperateType {
  DL_OP_IN_PLACE = 0,
  DL_OP_SAME_FILE_NEW_CHANNEL = 1,
  DL_OP_OTHER_FILE_NEW_CHANNEL = 2,
  DL_OP_SAME_FILE_NEW_LAYER = 3,
  DL_OP_OTHER_FILE_NEW_LAYER = 4,
  DL_OP_SAME_FILE_REPLACE_CHANNEL = 5,
  DL_OP_OTHER_FILE_REPLACE_CHANNEL = 6,
  DL_OP_SAME_FILE_REPLACE_LAYER = 7,
  DL_OP_OTHER_FILE_REPLACE_LAYER = 8,
  DL_OP_NEW_FILE = 9,
  DL_OP_MODEL = 10,
  DL_OP_INVALID = 11
};

// The kind of layer(s) AddVectorSegments creates.
enum DLOutLayerType {
  DL_OUT_PLAIN = 0,
  DL_OUT_TOPO_ARCS = 1,
  DL_OUT_TOPO_NODES = 2,
  DL_OUT_ARCS = 3,
  DL_OUT_RASTER = 4,
  DL_OUT_WHOLE_POLYGONS = 5
};

class ZYQ_API DLLayer {
 public:
  explicit DLLayer(DLWindowState* state);
  virtual ~DLLayer();
  // Two objects owning one grouping and one aggregator would free them
  // twice.
  DLLayer(const DLLayer&) = delete;
  DLLayer& operator=(const DLLayer&) = delete;

  // The layer holding the result, or null when the run did not complete.
  virtual GDBLayer_t* StartDissolve() = 0;

  // The input ids the run did not use, ascending, in a new array the
  // caller frees with free(); answers their number.
  int GetUnUsedShapeIds(int** ids);
  int GetUnUsedIdNum() const { return static_cast<int>(UnusedIds.size()); }

 protected:
  int GetAttrGroupData(const int* ids, int count);
  int GetMatchedFields(int* fields, int* count);
  DLOperateType GetOutFileType();
  int IsFileToModify(FILE* fp);
  int SetTargetFile(DLOperateType type, DLOutLayerType kind);
  GDBLayer_t* AddVectorSegments(FILE* fp, DLOutLayerType kind, LayerDef& def);
  GDBLayer_t* CreateNewLayer(DLOutLayerType kind);
  GDBLayer_t* CreateOutputLayer(DLOutLayerType kind);
  GDBLayer_t* GetOutLayer(DLOutLayerType kind);
  void SetOutLayer(FILE* fp, int number, int kind, int isNew);
  int GetChannelAdded(FILE* fp, int kind);
  int IsSegmentInFile(FILE* fp, int number, int* kind);
  GDBLayer_t* SetLayerFromExistingFile(FILE* fp, int number);
  void DeleteMetaEntry(FILE* fp, int number, const char* key);
  // 1 when the whole layer was copied (destination 0: into a new layer);
  // an error of the copy is trapped and answers 0.
  int CopyLayer(FILE* source, int sourceNumber, FILE* destination, int destinationNumber);
  // Maps each source field to the first target field of a matching name
  // (without regard to case) that no earlier source field took, adding a
  // field of the source's name, type and format where none is left.
  int AddNewFieldsToTargetLayer(GDBLayer_t* target, GDBLayer_t* source, std::map<int, int>& fieldMap);
  // Copies the result of the temporary file over the layer of OutLayerDef
  // and its topology (kind 0 plain, 1 arcs with nodes, 2 points, 3 areas
  // with arcs and nodes), then closes and deletes the temporary file. The
  // old layers are saved into the temporary file first: when the copy
  // fails they are put back, the temporary file is kept and a warning
  // names it. 1 done, 0 after a trapped error.
  int ReplaceOldLayers(int kind);
  // Writes the dissolved layer's shapes back into the layer they were made
  // from, reusing its shapes in order along MergedMembers; idMap receives
  // dissolved id -> in-place id. 1 done, 0 after a trapped error.
  int AddDataToInPlaceLayer(GDBLayer_t* dissolved, GDBLayer_t* inPlace, std::map<int, int>& idMap);
  // The last step of a run that writes through a temporary file (operate
  // types 0, 7, 8): a complete result replaces the old layers; an
  // incomplete one (cancelled, or failed part-way) leaves them untouched
  // and the temporary file is deleted. The layer of OutLayerDef, or null.
  GDBLayer_t* FinishReplacement(int kind, int complete);
  // Closes and deletes the temporary file of the run, when there is one.
  void DiscardTargetFile();
  // Forgets the node layer in the layer's topology and closes fp, the
  // in-memory file that held it.
  int ReleaseNodeLayer(FILE* fp, GDBLayer_t* layer);
  // A new channel of the type in the file with a vector layer joined to it
  // through "PixelValue"; OutLayerDef becomes the channel.
  GDBLayer_t* AddRasterChannel(FILE* fp, int channelType);

  // Steps every vector dissolve takes before its own work: the topology
  // of an existing output linked, the groups made, the destination
  // classified and checked, and the layer(s) to write made. 1 when the
  // run can go on.
  // With ids, only those shapes are grouped (a selection still limits
  // them when only the selection takes part).
  int PrepareRun(DLOutLayerType kind, const int* ids = nullptr, int count = 0);
  // A run that failed after its target was made: a temporary file is
  // deleted and a new file closed; a layer made in a file the user has
  // open stays, with the file.
  void AbandonTarget();
  // Hands take each group's ids, then, when only the selection took part,
  // each unselected shape as a group of one (single 1); 0 at the first
  // group that take refuses.
  int EachGroup(const std::function<int(const int* ids, int count, int single)>& take);
  // Builds the node layer of a topology that has none in a new memory
  // file "InMemory" (released with ReleaseNodeLayer); null when it cannot.
  FILE* BuildNodesInMemory(GDBLayer_t* arcs);
  // True for the operate types written through a temporary file.
  bool WritesThroughTemporary() const {
    return OperateType == DL_OP_IN_PLACE || OperateType == DL_OP_SAME_FILE_REPLACE_LAYER ||
           OperateType == DL_OP_OTHER_FILE_REPLACE_LAYER;
  }

  int BeginProcessMonitor(const char* message);
  int StartProcessMonitor(const char* message);
  int AdvanceProcessMonitor(int units, const char* message);
  void StopProcessMonitor() {}

  int GetTotalVertexNum(GDBLayer_t* layer, const int* ids, int count, int* total, int* largest);
  int AllocShapeVertexMem(GDBShape* shape, int vertexCount, int partCount);
  int DLAddRingToShape(GDBShape* shape, const GDBVertex* vertices, int count);
  // The shapes not selected, in id order, in a new array (free()).
  int GetUnSelectedShapeIds(int** ids);

  DLWindowState* WindowState;
  ShapeGroup* Groups = nullptr;
  DLAggregateShapes* Aggregator = nullptr;
  LayerDef InLayerDef;
  LayerDef OutLayerDef;
  LayerDef TargetLayerDef;
  GDBLayer_t* InputGDBLayer = nullptr;
  int ShapeCount = 0;
  int ProgressDone = 0;
  int ProgressStep = 0;
  int RingIndex = 0;
  int MonitorActive = 0;
  int NewOutputLayer = 0;
  int UseAllShapes = 1;
  DLOperateType OperateType = DL_OP_NEW_FILE;
  std::map<int, int> UnusedIds;
  std::map<int, std::set<int>> MergedMembers;

 private:
  // The temporary file of operate types 0, 7 and 8 while it is open.
  FILE* TempFile = nullptr;
  std::string TempPath;
};
