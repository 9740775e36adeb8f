// The raster dissolve: validation of a thematic channel against its joined
// records, the output channel and attribute layer chosen or made, recoding
// of all features of a group to one value, and region painting with one
// record per connected region.
#include "base/vector/analysis/dissolveraster.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <set>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/vector/fieldvalues.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/joins.h"
#include "base/gdb/vector/layercache.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/specialfields.h"
#include "base/gdb/vector/vectorcopy.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/tempnames.h"
#include "base/proj/projinfo.h"
#include "base/raster/layeroverlay.h"
#include "base/render/objects/tyrnvectorlayer.h"
#include "base/vector/analysis/aggregateshapes.h"
#include "base/vector/geometry/shapegroup.h"

namespace {

const char kValidating[] = "@RasterValidation: Validating data";
const char kGrouping[] = "@RasterValidationGroupingData: Grouping data";
const char kConverting[] = "@RasterValidationConvertingData: Converting data";
const char kNoData[] = "NO_DATA_VALUE";
// Validation of a small channel is quick enough to go unreported.
constexpr int kReportedRows = 1000;

// One row of a channel as 32-bit reals.
void ReadRow(FILE* fp, int channel, int row, std::vector<float>& line) {
  // The vector's size gives both the window width and the buffer width, so the caller must size it
  // to the channel's width before the call.
  GDBRealChanIO(fp, 0, 0, row, static_cast<int>(line.size()), 1, line.data(), static_cast<int>(line.size()), 1, 1,
                &channel);
}

void WriteRow(FILE* fp, int channel, int row, std::vector<float>& line) {
  GDBRealChanIO(fp, 1, 0, row, static_cast<int>(line.size()), 1, line.data(), static_cast<int>(line.size()), 1, 1,
                &channel);
}

// The channel added to the file, when exactly one was; else 0.
int AddOneChannel(FILE* fp, int channelType) {
  // The new channel's number is taken from the count: a file of 4 channels that now has 5 yields
  // 5. Any other growth yields 0, and the caller has to deal with what was added.
  const int before = GDBChanNum(fp);
  GDBChanAdd(fp, channelType, 1, nullptr);
  return GDBChanNum(fp) == before + 1 ? before + 1 : 0;
}

}  // namespace

// Takes the point of the first id whose shape has exactly one vertex and ignores the ids after it.
// Returns 0, with the shape unchanged, when there is no such id or memory runs out.
int DLAddPointToShape(GDBLayer_t* layer, GDBShape* shape, const int* ids, int count) {
  for (int k = 0; k < count; ++k) {
    int n = 0;
    const GDBVertex* v = GDBGetVerticesRef(layer, ids[k], &n);
    if (!v || n != 1) continue;
    // The vertex is a malloc copy because the shape owns its array and it is released with free,
    // as the old array is just below.
    auto* point = static_cast<GDBVertex*>(malloc(sizeof(GDBVertex)));
    if (!point) return 0;
    *point = v[0];
    free(shape->pasVertices);
    shape->pasVertices = point;
    shape->nVertices = 1;
    return 1;
  }
  return 0;
}

// Maps every key of the linked layer to its record id. When two records share a key, emplace keeps
// the first. Without linked records the constructor stops early, and StartDissolve turns such a
// layer away by the same test.
DLRasterLayer::DLRasterLayer(DLWindowState* state) : DLLayer(state) {
  GDBLayer_t* linked = LinkedLayer();
  if (!linked || GDBGetNumShapes(linked) <= 0) return;
  ModelCalling = 0;
  PointOutput = 0;
  KeyField = GetLinkedKeyField();
  if (KeyField >= -1)
    for (int id = GDBGetFirst(linked); id != -1; id = GDBGetNext(linked, id)) KeyIds.emplace(KeyOf(id), id);
  PixelValueField = -1;
  NoDataValue = 0;
  ChannelType = GDBChanType(InLayerDef.GetFILEPtr(), InLayerDef.GetIndex());
  OutAttrLayer = state->ExistingOutputLayer;
}

DLRasterLayer::~DLRasterLayer() { DiscardTemporary(); }

// A KeyField of -1 means that the record id itself is the key. Keys are narrowed to float so that
// they compare equal to pixel values, which are read as floats too.
float DLRasterLayer::KeyOf(int id) const {
  return KeyField == -1 ? static_cast<float>(id) : static_cast<float>(GDBGetValue(LinkedLayer(), id, KeyField));
}

// A result of 0 asks the caller to stop. Without a progress callback the answer is 1, so the run
// goes on.
int DLRasterLayer::Report(double fraction, const char* text) {
  if (!WindowState->Progress) return 1;
  return WindowState->Progress(fraction, NLSLookup(text), WindowState->ProgressData);
}

// Reads the first join of the input channel. The result is its foreign key field, or -2 when the
// channel has no join, which StartDissolve refuses as a key below -1.
int DLRasterLayer::GetLinkedKeyField() {
  GDBJoinInfo_t* joins = GDBRasterReadJoins(InLayerDef.GetFILEPtr(), InLayerDef.GetIndex());
  const int key = joins && joins[0].nJoin != -1 ? joins[0].nForeignKey : -2;
  if (joins) GDBDestroyJoinInfo(joins);
  return key;
}

// Collects the pixel values that have no record. At most one may be missing, and it must be the
// channel's NO_DATA_VALUE. With keys 1, 2, 3 and a no-data value of 0, pixels 0 to 3 pass, while
// pixels 0 and 9 together fail. A cancel also returns 0.
int DLRasterLayer::IsChannelTreatable() {
  FILE* fp = InLayerDef.GetFILEPtr();
  const int channel = InLayerDef.GetIndex();
  const int width = GDBChanXSize(fp), height = GDBChanYSize(fp);
  const bool report = height > kReportedRows && WindowState->Progress;
  if (report && !Report(0.0, kValidating)) return 0;
  std::vector<float> line(static_cast<size_t>(width > 0 ? width : 0));
  std::set<float> missing;
  for (int y = 0; y < height; ++y) {
    ReadRow(fp, channel, y, line);
    // A value is looked up when it differs from its left neighbour, so a row of 5 5 5 7 costs two
    // lookups instead of four.
    for (int x = 0; x < width; ++x)
      if ((x == 0 || line[x] != line[x - 1]) && !KeyIds.count(line[x])) missing.insert(line[x]);
    if (report && !Report(static_cast<double>(y) / height, kValidating)) return 0;
  }
  if (report) Report(1.01, kValidating);
  const char* text = GDBFetchMetaDataEntry(fp, LAYERDEF_IMAGE, channel, kNoData);
  // A channel whose values all have records may still name its no-data
  // value; the output marks that one, not 0, which may be a class.
  if (missing.empty()) {
    if (text) NoDataValue = static_cast<int>(std::atof(text));
    return 1;
  }
  if (missing.size() > 1 || !text) return 0;
  NoDataValue = static_cast<int>(std::atof(text));
  return static_cast<int>(*missing.begin()) == NoDataValue ? 1 : 0;
}

// Returns the index of the PixelValue field, adding it when absent; callers take a negative index
// as failure. Only a 32-bit real channel gets a double field, other channels an integer one.
int DLRasterLayer::AddPixelValueField(GDBLayer_t* layer) {
  const int field = GDBGetFieldIndex(layer, "PixelValue");
  if (field >= 0) return field;
  return GDBAddField(layer, "PixelValue", ChannelType == GDB_CHAN_32R ? GDB_FIELD_DOUBLE : GDB_FIELD_INTEGER, nullptr);
}

// Sorts the output by file and channel. No output file means a new one, and a channel index of -1
// asks for a channel to be added. The same file with the same channel is an in-place run; the same
// file with another channel replaces that channel.
DLOperateType DLRasterLayer::GetOutFileType() {
  FILE* out = OutLayerDef.GetFILEPtr();
  if (!out) return DL_OP_NEW_FILE;
  if (!LayerOverlay::IsCompataible(OutLayerDef, InLayerDef)) return DL_OP_INVALID;
  const int channel = OutLayerDef.GetIndex();
  if (out != InLayerDef.GetFILEPtr())
    return channel == -1 ? DL_OP_OTHER_FILE_NEW_CHANNEL : DL_OP_OTHER_FILE_REPLACE_CHANNEL;
  if (channel == InLayerDef.GetIndex()) return DL_OP_IN_PLACE;
  return channel == -1 ? DL_OP_SAME_FILE_NEW_CHANNEL : DL_OP_SAME_FILE_REPLACE_CHANNEL;
}

DLOperateType DLRasterLayer::CheckOutFile() {
  if (OutLayerDef.GetType() != LAYERDEF_IMAGE) return DL_OP_INVALID;
  // A model call brings its own attribute layer, so the file and channel comparison is skipped and
  // the layer only has to have, or accept, a PixelValue field.
  if (ModelCalling == 1) {
    if (!OutAttrLayer || AddPixelValueField(OutAttrLayer) < 0) return DL_OP_INVALID;
    return DL_OP_MODEL;
  }
  return GetOutFileType();
}

// Closes the file before deleting it from disk. Handle and path are then cleared, so the further
// calls on failure paths and from the destructor find nothing left to do.
void DLRasterLayer::DiscardTemporary() {
  if (TempFile) GDBClose(TempFile);
  if (!TempPath.empty() && DKCheck(TempPath.c_str())) GDBDelete(fp2type(InLayerDef.GetFILEPtr()), TempPath.c_str());
  TempFile = nullptr;
  TempPath.clear();
}

// Makes ready what the chosen operation writes to. It may fail halfway: AddedChannel,
// AddedChannels, AddedLayerSegment and the Kept members record what was done, and StartDissolve
// undoes it from them.
int DLRasterLayer::SetTargetObject(DLOperateType type) {
  FILE* in = InLayerDef.GetFILEPtr();
  FILE* out = OutLayerDef.GetFILEPtr();
  switch (type) {
    case DL_OP_IN_PLACE: {
      DiscardTemporary();
      // The temporary path must be free before the file is created, so a file already standing
      // there is deleted.
      TempPath = IMPTempName();
      if (DKCheck(TempPath.c_str())) DKDelete(TempPath.c_str());
      TempFile = GDBCreate(fp2type(in), TempPath.c_str(), GDBChanXSize(in), GDBChanYSize(in), 1, ChannelType, "BAND");
      if (!TempFile) return 0;
      // The regions' areas are measured in the file that holds their
      // records.
      ProjInfo_t projection;
      InitProjInfo(&projection, 0);
      GDBProjectionIO(in, 0, &projection);
      GDBProjectionIO(TempFile, 1, &projection);
      const int channel = AddOneChannel(TempFile, ChannelType);
      if (!channel) return 0;
      GDBLayer_t* layer =
          GDBCreateLayer(TempFile, WindowState->LayerName.c_str(), WindowState->LayerDescription.c_str(), "");
      if (!layer) return 0;
      const int field = AddPixelValueField(layer);
      if (field < 0) return 0;
      // Ties the temporary channel to its layer by PixelValue, so that TargetLayerDef, set to that
      // channel, can lead to the layer.
      GDBRasterAddJoin(TempFile, channel, layer, field);
      TargetLayerDef.Set(TempFile, LAYERDEF_IMAGE, channel, -1);
      return 1;
    }
    case DL_OP_SAME_FILE_NEW_CHANNEL:
    case DL_OP_OTHER_FILE_NEW_CHANNEL: {
      const int before = GDBChanNum(out);
      const int channel = AddOneChannel(out, ChannelType);
      if (!channel) {
        // Not one channel more: what was added is taken out again.
        if (GDBChanNum(out) > before) {
          AddedChannel = before + 1;
          AddedChannels = GDBChanNum(out) - before;
        }
        return 0;
      }
      // Recorded before the steps that can still fail, because RemoveAddedChannel works from these
      // two members.
      AddedChannel = channel;
      AddedChannels = 1;
      // The name is padded with zeros or cut to the fixed description size, and the last byte is
      // forced to zero so that a long name still ends properly.
      std::vector<char> description(WindowState->LayerName.begin(), WindowState->LayerName.end());
      description.resize(GDB_DESCRIPTION_SIZE, '\0');
      description.back() = '\0';
      GDBChanDescIO(out, 1, channel, description.data());
      // The index was -1 until now. From here on the pixel rows, the no-data entry and the final
      // join all address the new channel.
      OutLayerDef.Set(out, LAYERDEF_IMAGE, channel, 0);
      if (!OutAttrLayer) {
        OutAttrLayer = GDBCreateLayer(out, WindowState->LayerName.c_str(), WindowState->LayerDescription.c_str(), "");
        // The segment is noted only for a layer made here. A layer handed in by the caller leaves
        // it unset and so is not deleted on failure.
        if (OutAttrLayer) AddedLayerSegment = GDBLayer2Segment(OutAttrLayer);
      }
      return OutAttrLayer && AddPixelValueField(OutAttrLayer) >= 0 ? 1 : 0;
    }
    case DL_OP_SAME_FILE_REPLACE_CHANNEL:
    case DL_OP_OTHER_FILE_REPLACE_CHANNEL:
      if (OutAttrLayer) {
        // The copy must succeed before the table is cleared, as RestoreReplacedTable has no other
        // source for the old records.
        if (!KeepReplacedTable(out, OutLayerDef.GetIndex()) || !GDBClearLayer(OutAttrLayer)) return 0;
        // The old no-data entry belongs to the replaced pixels. SetNoDataMetadata writes the new
        // one at the end of the run, and a failed run puts the old text back.
        if (KeptNoData) GDBDeleteMetaDataEntries(out, LAYERDEF_IMAGE, OutLayerDef.GetIndex(), kNoData, nullptr, 1);
      } else {
        OutAttrLayer = GDBCreateLayer(out, WindowState->LayerName.c_str(), WindowState->LayerDescription.c_str(), "");
        if (OutAttrLayer) AddedLayerSegment = GDBLayer2Segment(OutAttrLayer);
      }
      return OutAttrLayer && AddPixelValueField(OutAttrLayer) >= 0 ? 1 : 0;
    default:
      // A new file has no layer yet; PrepareOutputLayer makes it through AddAttributeFields. A
      // model call already has its layer.
      return 1;
  }
}

int DLRasterLayer::AddAttributeFields() {
  if (!OutLayerDef.GetFILEPtr() || !OutAttrLayer) {
    OutAttrLayer = CreateOutputLayer(DL_OUT_RASTER);
    if (!OutAttrLayer) return 0;
  }
  PixelValueField = GDBGetFieldIndex(OutAttrLayer, "PixelValue");
  if (PixelValueField < 0) PixelValueField = GDBAddField(OutAttrLayer, "PixelValue", GDB_FIELD_INTEGER, nullptr);
  return PixelValueField >= 0 ? 1 : 0;
}

// The absolute value is needed because the pixel height is commonly negative in a north-up image:
// 30 by -30 gives 900.
double DLRasterLayer::PixelArea(FILE* fp) {
  ProjInfo_t projection;
  InitProjInfo(&projection, 0);
  GDBProjectionIO(fp, 0, &projection);
  return std::fabs(projection.pixel_x * projection.pixel_y);
}

GDBLayer_t* DLRasterLayer::PrepareOutputLayer(bool allFeatures) {
  if (OperateType == DL_OP_NEW_FILE && !AddAttributeFields()) return nullptr;
  // An in-place run collects its records in the temporary layer, since the linked layer is still
  // read for keys and attributes.
  GDBLayer_t* output = OperateType == DL_OP_IN_PLACE ? TargetLayerDef.GetGDBLayer() : OutAttrLayer;
  if (!output) return nullptr;
  GDBSetLayerType(output, GDB_LTYPE_TABLE);
  if (GDBGetFieldIndex(output, "Area") < 0 && GDBAddField(output, "Area", GDB_FIELD_DOUBLE, nullptr) < 0)
    return nullptr;
  GDBSetAreaField(output, "Area");
  // Areas per group are wanted only in the all-features mode. The other mode measures each region
  // from its own pixel runs.
  if (allFeatures) GetGroupArea(GroupAreas);
  delete Aggregator;
  Aggregator = new DLAggregateShapes(LinkedLayer(), &WindowState->InputLayer, Groups);
  Aggregator->SetOutLayerType(1);
  if (!Aggregator->AddFieldsToLayer(output)) return nullptr;
  // Looked up last, on the layer that will be written, once all fields have been added.
  PixelValueField = GDBGetFieldIndex(output, "PixelValue");
  return PixelValueField >= 0 ? output : nullptr;
}

// Counts the pixels of every value in one pass over the channel, then adds up the counts of each
// group's keys. Keys 3 and 5 with 10 and 20 pixels of area 900 give their group 27000.
void DLRasterLayer::GetGroupArea(std::map<int, double>& areas) {
  GDBLayer_t* linked = LinkedLayer();
  std::map<int, float> keyOfId;
  for (int id = GDBGetFirst(linked); id != -1; id = GDBGetNext(linked, id)) keyOfId[id] = KeyOf(id);
  FILE* fp = InLayerDef.GetFILEPtr();
  const int channel = InLayerDef.GetIndex();
  const int width = GDBChanXSize(fp), height = GDBChanYSize(fp);
  if (!Report(0.0, kGrouping)) return;
  // The counts are 64-bit because a large channel can hold more pixels than an int can count.
  std::map<float, int64_t> pixels;
  std::vector<float> line(static_cast<size_t>(width > 0 ? width : 0));
  for (int y = 0; y < height; ++y) {
    ReadRow(fp, channel, y, line);
    for (float v : line) ++pixels[v];
    if (!Report(static_cast<double>(y) / height, kGrouping)) return;
  }
  Report(1.01, kGrouping);
  const double pixelArea = PixelArea(GDBLayer2fp(linked));
  EachGroup([&](const int* ids, int count, int) {
    int64_t total = 0;
    for (int k = 0; k < count; ++k) {
      auto key = keyOfId.find(ids[k]);
      // Records without a key, and below keys that no pixel carries, add nothing to the total.
      if (key == keyOfId.end()) continue;
      auto found = pixels.find(key->second);
      if (found != pixels.end()) total += found->second;
    }
    // Filed under the group's first id, which is how AddShapesToLayer finds it again; both must
    // therefore see the group's ids in the same order.
    areas[ids[0]] = static_cast<double>(total) * pixelArea;
    return 1;
  });
}

int DLRasterLayer::DissolveShapesInLayer(GDBLayer_t* output, const int* ids, int count) {
  return AddShapesToLayer(output, ids, count);
}

// Creates one record with the group's aggregated attributes and, for point output, a point from
// one of its members. The shape is freed whether or not aggregation succeeds. Callers fill in area
// and pixel value afterwards.
int DLRasterLayer::AddAggregatedRecord(GDBLayer_t* output, const int* ids, int count) {
  // A new id of the driver's choosing: every record needs its own.
  const int id = GDBCreateShape(output, -1);
  if (id < 0) return -1;
  GDBShape* shape = GDBShapeAlloc(output);
  const int aggregated = Aggregator->AggregateShape(output, shape, ids, count, 0);
  if (aggregated && PointOutput == 1) DLAddPointToShape(LinkedLayer(), shape, ids, count);
  if (aggregated) GDBSetShape(output, id, shape);
  GDBShapeFree(output, shape);
  return aggregated ? id : -1;
}

int DLRasterLayer::AddShapesToLayer(GDBLayer_t* output, const int* ids, int count) {
  const int id = AddAggregatedRecord(output, ids, count);
  if (id < 0) return -1;
  // The group takes its smallest key as its new pixel value. Keys 7, 3 and 5 become 3, and
  // RecodeMap receives 7 to 3, 3 to 3 and 5 to 3.
  float value = std::numeric_limits<float>::max();
  for (int k = 0; k < count; ++k) value = std::min(value, KeyOf(ids[k]));
  auto area = GroupAreas.find(ids[0]);
  GDBSetValue(output, id, GDBGetAreaFieldIndex(output), area == GroupAreas.end() ? 0.0 : area->second);
  // Channels other than 32-bit real have an integer PixelValue field, so the fraction is cut off.
  GDBSetValue(output, id, PixelValueField, ChannelType == GDB_CHAN_32R ? value : std::trunc(value));
  // When records of two groups share a key, emplace leaves the value of the group that came first.
  for (int k = 0; k < count; ++k) RecodeMap.emplace(KeyOf(ids[k]), value);
  return id;
}

// Recodes the channel through RecodeMap, so every group must have been through AddShapesToLayer
// before. With 7 mapped to 3, no entry for 9 and a no-data value of 0, a row of 7 7 9 becomes 3 3
// 0. Input and output may be the same channel, because a row is read in full before it is written.
int DLRasterLayer::AddDataToOutFile() {
  FILE* in = InLayerDef.GetFILEPtr();
  FILE* out = OutLayerDef.GetFILEPtr();
  const int inChannel = InLayerDef.GetIndex(), outChannel = OutLayerDef.GetIndex();
  const int width = GDBChanXSize(in), height = GDBChanYSize(in);
  if (!Report(0.0, kConverting)) return 0;
  // A channel that held pixels before the run is not left half rewritten:
  // once its first row is written, a cancel is not taken before the last.
  const bool heldPixels = AddedChannels == 0 && OperateType != DL_OP_NEW_FILE;
  std::vector<float> line(static_cast<size_t>(width > 0 ? width : 0));
  for (int y = 0; y < height; ++y) {
    ReadRow(in, inChannel, y, line);
    for (float& v : line) {
      auto found = RecodeMap.find(v);
      v = found == RecodeMap.end() ? static_cast<float>(NoDataValue) : found->second;
    }
    WriteRow(out, outChannel, y, line);
    if (!Report(static_cast<double>(y) / height, kConverting) && !heldPixels) return 0;
  }
  Report(1.01, kConverting);
  return 1;
}

// Paints the regions from the top row down. Only regions that reach the current row are held in
// active, so the whole list need not be searched for every row. Pixels outside all regions get the
// no-data value.
int DLRasterLayer::AddDataToOutFile(const std::multimap<int, GroupPixels*>& regions) {
  FILE* out = OperateType == DL_OP_IN_PLACE ? InLayerDef.GetFILEPtr() : OutLayerDef.GetFILEPtr();
  const int channel = OperateType == DL_OP_IN_PLACE ? InLayerDef.GetIndex() : OutLayerDef.GetIndex();
  const int width = GDBChanXSize(out), height = GDBChanYSize(out);
  std::vector<float> line(static_cast<size_t>(width > 0 ? width : 0));
  std::vector<const GroupPixels*> active;
  auto next = regions.begin();
  for (int y = 0; y < height; ++y) {
    // The map is ordered by first line, so regions join in order and next does not have to move
    // back.
    for (; next != regions.end() && next->first <= y; ++next) active.push_back(next->second);
    std::fill(line.begin(), line.end(), static_cast<float>(NoDataValue));
    std::vector<const GroupPixels*> kept;
    for (const GroupPixels* region : active) {
      // Region lines are counted from the region's own first line: with firstLine 10, row 12 of
      // the channel is entry 2.
      const size_t row = static_cast<size_t>(y - region->firstLine);
      if (row >= region->lines.size()) continue;
      const float value = region->values.empty() ? static_cast<float>(NoDataValue) : *region->values.begin();
      for (const PixelRun& run : region->lines[row])
        for (int x = std::max(run.first, 0); x <= run.last && x < width; ++x) line[static_cast<size_t>(x)] = value;
      // A region stays for the next row only if it still has a line there.
      if (row + 1 < region->lines.size()) kept.push_back(region);
    }
    active.swap(kept);
    WriteRow(out, channel, y, line);
  }
  GDBSync(out);
  return 1;
}

// Runs include both end pixels, hence the added 1: a run from 4 to 9 counts 6.
int64_t DLRasterLayer::GetAreaNum(const GroupPixels& region) {
  int64_t n = 0;
  for (const auto& row : region.lines)
    for (const PixelRun& run : row) n += static_cast<int64_t>(run.last) - run.first + 1;
  return n;
}

int DLRasterLayer::AddDataToOutLayer(const std::multimap<int, GroupPixels*>& regions) {
  GDBLayer_t* output = OperateType == DL_OP_IN_PLACE ? TargetLayerDef.GetGDBLayer() : OutAttrLayer;
  // The pixel size is read from the file that holds the output layer, which is the temporary one
  // for an in-place run.
  const double pixelArea = PixelArea(GDBLayer2fp(output));
  const int areaField = GDBGetAreaFieldIndex(output);
  std::set<int> used;
  for (const auto& entry : regions) {
    const GroupPixels& region = *entry.second;
    if (region.values.empty()) continue;
    const float value = *region.values.begin();
    auto first = KeyIds.find(value);
    if (first == KeyIds.end() || !used.insert(first->second).second) continue;
    // The region's values are turned back into record ids for the aggregation; values without a
    // record, such as no-data, are left out.
    std::vector<int> ids;
    for (float v : region.values) {
      auto found = KeyIds.find(v);
      if (found != KeyIds.end()) ids.push_back(found->second);
    }
    const int id = AddAggregatedRecord(output, ids.data(), static_cast<int>(ids.size()));
    if (id < 0) return 0;
    GDBSetValue(output, id, areaField, static_cast<double>(GetAreaNum(region)) * pixelArea);
    GDBSetValue(output, id, PixelValueField, value);
  }
  return 1;
}

// Returns 1 when a pixel value has neither a record nor the no-data meaning. In mode 2 the channel
// itself is scanned and the regions are not consulted; otherwise the values gathered in the
// regions are enough.
int DLRasterLayer::ExistPixelNotInGDBLayer(const std::multimap<int, GroupPixels*>& regions) {
  auto foreign = [&](float v) { return !KeyIds.count(v) && v != static_cast<float>(NoDataValue); };
  if (WindowState->DissolveMode != 2) {
    for (const auto& entry : regions)
      for (float v : entry.second->values)
        if (foreign(v)) return 1;
    return 0;
  }
  FILE* fp = InLayerDef.GetFILEPtr();
  const int width = GDBChanXSize(fp), height = GDBChanYSize(fp);
  std::vector<float> line(static_cast<size_t>(width > 0 ? width : 0));
  for (int y = 0; y < height; ++y) {
    ReadRow(fp, InLayerDef.GetIndex(), y, line);
    for (int x = 0; x < width; ++x)
      if ((x == 0 || line[x] != line[x - 1]) && foreign(line[x])) return 1;
  }
  return 0;
}

// The map owns its regions. Clearing it after the deletes leaves no dangling pointers behind.
void DLRasterLayer::ReleaseResources(std::multimap<int, GroupPixels*>& regions) {
  for (auto& entry : regions) delete entry.second;
  regions.clear();
}

// Written with 15 decimals in a field of 24 characters, so 0 is preceded by three blanks. The atof
// in IsChannelTreatable skips them when such a channel is dissolved again.
void DLRasterLayer::SetNoDataMetadata() {
  char text[64];
  std::snprintf(text, sizeof text, "%24.15lE", static_cast<double>(NoDataValue));
  GDBSetMetaDataEntry(OutLayerDef.GetFILEPtr(), LAYERDEF_IMAGE, OutLayerDef.GetIndex(), kNoData, text);
}

// Replaces the linked layer's records with those of the temporary layer. It has to come last in an
// in-place run, because KeyOf and the aggregation read the linked layer until then and the
// clearing ends that.
GDBLayer_t* DLRasterLayer::CopyBackIntoLinkedLayer() {
  GDBLayer_t* linked = LinkedLayer();
  GDBLayer_t* temporary = TargetLayerDef.GetGDBLayer();
  if (!temporary || !GDBClearLayer(linked)) return nullptr;
  for (int field : {GDBGetAreaFieldIndex(linked), GDBGetPerimeterFieldIndex(linked)})
    if (field >= 0) GDBUnSetGeometryFields(linked, GDBGetFieldName(linked, field));
  {
    IMPFatalScope trappable(0);
    const GDBVectorCpOps none{};
    GDBVectorCp(TempFile, GDBLayer2Segment(temporary), InLayerDef.GetFILEPtr(), GDBLayer2Segment(linked), &none, 0);
  }
  // The temporary file is the source of the copy, so it can go only now.
  DiscardTemporary();
  return linked;
}

// Undoes the channel and layer that SetTargetObject added, and returns at once when no channel was
// added. The index goes back to -1, as it was when a new channel was asked for.
void DLRasterLayer::RemoveAddedChannel() {
  FILE* out = OutLayerDef.GetFILEPtr();
  if (!out || AddedChannels <= 0) return;
  if (AddedLayerSegment >= 0) {
    GDBDeleteLayer(out, AddedLayerSegment);
    // The pointer would otherwise still refer to the deleted layer.
    OutAttrLayer = WindowState->ExistingOutputLayer;
  }
  std::vector<int> channels;
  // The added channels are consecutive: first number 5 and count 2 give 5 and 6.
  for (int k = 0; k < AddedChannels; ++k) channels.push_back(AddedChannel + k);
  GDBChanDelete(out, static_cast<int>(channels.size()), channels.data(), nullptr);
  GDBSync(out);
  OutLayerDef.Set(out, LAYERDEF_IMAGE, -1, 0);
  AddedChannel = AddedChannels = 0;
  AddedLayerSegment = -1;
}

// Saves what replacing a channel destroys besides its pixels: the no-data text and the attribute
// table. The no-data state is noted even when the table is empty and needs no copy.
int DLRasterLayer::KeepReplacedTable(FILE* out, int channel) {
  const char* noData = GDBFetchMetaDataEntry(out, LAYERDEF_IMAGE, channel, kNoData);
  KeptNoData = noData != nullptr;
  KeptNoDataText = noData ? noData : "";
  if (GDBGetNumShapes(OutAttrLayer) <= 0 && OutAttrLayer->nFields <= 0) return 1;
  DiscardTemporary();
  TempPath = IMPTempName();
  if (DKCheck(TempPath.c_str())) DKDelete(TempPath.c_str());
  // The file is only a holder for one vector segment, so a raster of one pixel by one is enough.
  TempFile = GDBCreate(GDB_FORMAT_NATIVE, TempPath.c_str(), 1, 1, 0, 1, "BAND");
  if (!TempFile) return 0;
  IMPFatalScope trappable(0);
  const GDBVectorCpOps none{};
  KeptTableSegment = GDBVectorCp(out, GDBLayer2Segment(OutAttrLayer), TempFile, 0, &none, 0);
  if (KeptTableSegment <= 0) KeptTableSegment = 0;
  return KeptTableSegment > 0 ? 1 : 0;
}

// Puts back table and no-data entry of a replaced channel; for other operations it returns without
// effect. A table made by the run is deleted, while one that existed is refilled from the copy
// taken by KeepReplacedTable.
void DLRasterLayer::RestoreReplacedTable() {
  FILE* out = OutLayerDef.GetFILEPtr();
  if (!out || (OperateType != DL_OP_SAME_FILE_REPLACE_CHANNEL && OperateType != DL_OP_OTHER_FILE_REPLACE_CHANNEL))
    return;
  const int channel = OutLayerDef.GetIndex();
  if (AddedLayerSegment >= 0) {
    // The run made the channel's table: it goes again.
    GDBDeleteLayer(out, AddedLayerSegment);
    OutAttrLayer = WindowState->ExistingOutputLayer;
    AddedLayerSegment = -1;
  } else if (KeptTableSegment > 0 && OutAttrLayer) {
    IMPFatalScope trappable(0);
    const GDBVectorCpOps none{};
    GDBLayer_t* kept = GDBGetLayer(TempFile, KeptTableSegment);
    GDBVectorCp(TempFile, KeptTableSegment, out, GDBLayer2Segment(OutAttrLayer), &none, 0);
    // The fields the run added are taken out again.
    for (int field = OutAttrLayer->nFields - 1; kept && field >= 0; --field) {
      // The walk goes from the last field down, since deleting a field shifts the indexes of those
      // after it. A field is deleted when the kept copy has none of its name.
      const char* name = GDBGetFieldName(OutAttrLayer, field);
      if (name && GDBGetFieldIndex(kept, name) < 0) GDBDeleteField(OutAttrLayer, name);
    }
    if (kept) GDBSetLayerType(OutAttrLayer, GDBGetLayerType(kept, 1));
  }
  // If the channel had a no-data value, its old text is written back. If it had none, an entry set
  // since then is removed.
  if (KeptNoData) {
    GDBSetMetaDataEntry(out, LAYERDEF_IMAGE, channel, kNoData, KeptNoDataText.c_str());
  } else if (GDBFetchMetaDataEntry(out, LAYERDEF_IMAGE, channel, kNoData)) {
    GDBDeleteMetaDataEntries(out, LAYERDEF_IMAGE, channel, kNoData, nullptr, 1);
  }
  KeptTableSegment = 0;
  GDBSync(out);
}

void DLRasterLayer::RemoveJoinsTo(GDBLayer_t* layer) {
  FILE* fp = OutLayerDef.GetFILEPtr();
  const int channel = OutLayerDef.GetIndex();
  GDBJoinInfo_t* joins = GDBRasterReadJoins(fp, channel);
  std::vector<int> numbers;
  // The join list ends at an entry numbered -1. The numbers are copied out first because the list
  // is destroyed before the removals start.
  for (const GDBJoinInfo_t* j = joins; j && j->nJoin != -1; ++j)
    if (j->psLayer == layer) numbers.push_back(j->nJoin);
  if (joins) GDBDestroyJoinInfo(joins);
  // From the last, as a removal moves the later joins down.
  for (auto n = numbers.rbegin(); n != numbers.rend(); ++n) GDBRasterRemoveJoin(fp, channel, *n);
}

// Records come before pixels, as writing them fills the RecodeMap that the pixel pass depends on.
// An in-place run then rewrites its own channel and finally exchanges the linked records.
GDBLayer_t* DLRasterLayer::DissAllFeaturesRasters() {
  GDBLayer_t* output = PrepareOutputLayer(true);
  if (!output) return nullptr;
  if (!EachGroup([&](const int* ids, int count, int) { return DissolveShapesInLayer(output, ids, count) >= 0; }))
    return nullptr;
  if (!AddDataToOutFile()) return nullptr;
  if (OperateType != DL_OP_IN_PLACE) {
    SetNoDataMetadata();
    return OutAttrLayer;
  }
  return CopyBackIntoLinkedLayer();
}

GDBLayer_t* DLRasterLayer::DissAdjacentRasters() {
  std::multimap<int, GroupPixels*> regions;
  // Frees the regions on every way out of the method, including the early returns.
  struct Release {
    std::multimap<int, GroupPixels*>& regions;
    ~Release() { ReleaseResources(regions); }
  } release{regions};
  // The regions are complete in memory before the first row is written, so an in-place run can
  // overwrite the channel they were taken from.
  if (!Groups->RasterGrouping(regions, WindowState->Progress, WindowState->ProgressData, nullptr)) return nullptr;
  GDBLayer_t* output = PrepareOutputLayer(false);
  // The records are written first, so a failure there leaves the pixels as they were.
  if (!output || !AddDataToOutLayer(regions) || !AddDataToOutFile(regions)) return nullptr;
  if (OperateType != DL_OP_IN_PLACE) {
    SetNoDataMetadata();
    GDBSync(OutLayerDef.GetFILEPtr());
    return OutAttrLayer;
  }
  // The linked layer is emptied as in the all-features mode: the old
  // records would otherwise stay beside the regions' records.
  return CopyBackIntoLinkedLayer();
}

// Runs in a fixed order: group the records, decide the kind of output, prepare it, dissolve, then
// join the channel to its new records. From SetTargetObject on, a failure has to pass through the
// undo calls before returning.
GDBLayer_t* DLRasterLayer::StartDissolve() {
  GDBLayer_t* linked = LinkedLayer();
  if (KeyField < -1 || !linked || GDBGetNumShapes(linked) <= 0) return nullptr;
  PointOutput = GDBGetLayerType(linked, 1) == GDB_LTYPE_POINTS ? 1 : 0;
  // Every record takes part: a pixel's value needs its record's group.
  UseAllShapes = 1;
  if (!GetAttrGroupData(nullptr, 0)) return nullptr;
  // The projection is copied before any region is measured, because AddDataToOutLayer takes the
  // pixel size from the output file.
  if (WindowState->NewOutputFile == 1 && OutLayerDef.GetFILEPtr()) {
    ProjInfo_t projection;
    InitProjInfo(&projection, 0);
    GDBProjectionIO(InLayerDef.GetFILEPtr(), 0, &projection);
    GDBProjectionIO(OutLayerDef.GetFILEPtr(), 1, &projection);
  }
  OperateType = CheckOutFile();
  if (OperateType == DL_OP_INVALID) return nullptr;
  if (OperateType != DL_OP_NEW_FILE && !IsFileToModify(OutLayerDef.GetFILEPtr())) return nullptr;
  // The undo calls can be made together whatever step failed, as each checks for itself whether
  // there is something to undo.
  if (!SetTargetObject(OperateType)) {
    RemoveAddedChannel();
    RestoreReplacedTable();
    DiscardTemporary();
    return nullptr;
  }
  GDBLayer_t* result = nullptr;
  if (WindowState->DissolveMode == 2) {
    result = DissAllFeaturesRasters();
  } else {
    // The grouping has to know the channel, and whether diagonal neighbours connect, before
    // RasterGrouping is called.
    Groups->SetLayer(InLayerDef.GetFILEPtr(), InLayerDef.GetType(), InLayerDef.GetIndex(),
                     WindowState->DiagonalConnect);
    result = DissAdjacentRasters();
  }
  if (!result) {
    // A new file only the run holds is closed; the temporary one goes.
    if (OperateType == DL_OP_NEW_FILE) AbandonTarget();
    // A channel added to a file the user holds goes again: the file is
    // left as it was before the run.
    RemoveAddedChannel();
    // A replaced channel's table and no-data value are put back.
    RestoreReplacedTable();
    DiscardTemporary();
    return nullptr;
  }
  // Looked up by name in the final layer: after an in-place run that is the linked layer, not the
  // temporary one whose index was used for writing.
  const int field = GDBGetFieldIndex(result, "PixelValue");
  // The records written back no longer carry the old key: the channel's
  // join to them is replaced, not doubled (two active joins are refused
  // on every later read).
  if (OperateType == DL_OP_IN_PLACE) RemoveJoinsTo(result);
  if (field >= 0) GDBRasterAddJoin(OutLayerDef.GetFILEPtr(), OutLayerDef.GetIndex(), result, field);
  if (PointOutput == 1) {
    ProjInfo_t projection;
    InitProjInfo(&projection, 0);
    // Point records carry coordinates of their own, so the linked layer's projection goes with
    // them when it has one.
    if (GDBGetProjectionInfo(linked, &projection)) GDBSetProjectionInfo(result, &projection);
    GDBSetLayerType(result, GDB_LTYPE_POINTS);
  } else {
    GDBSetLayerType(result, GDB_LTYPE_TABLE);
  }
  return result;
}
