// What the process functions share when they turn vector shapes into a
// raster: the readers of the raster-shape parameters, the features port
// burned into a temporary raster, the row-bucket and region tables, the
// clipping of segments to a window and the field map between two layers.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#include "base/gdbfrmts/vectorops/vprr.h"
#include "base/proj/projinfo.h"

class MModule;
class MPort;
struct GDBLayer_t;

// ---- raster-shape parameters ----
//
// Each raises "Cannot get parameter <name>.\n" when the module has no such
// parameter and "Parameter <name> does not have value.\n" when it is empty
// (ReadAttribute answers -2 then: shapes burned with the burner's default).

int32_t ReadChanXSize(MModule* module);
int32_t ReadChanYSize(MModule* module);
// "8U" 1, "16S" 2, "16U" 3, "32R" 4, "BIT" 10, spelt exactly; any other
// text raises "Parameter OutputRasterType has an illegal value.\n".
int16_t ReadOutputRasterType(MModule* module);
int16_t ReadConnect(MModule* module);
int16_t ReadThickness(MModule* module);
int32_t ReadAttribute(MModule* module);

// The first layer of the "Features" port burned into band 1 of a new
// temporary raster of "ChanXSize" by "ChanYSize" pixels of the
// "OutputRasterType", georeferenced like the features' file. The file is
// left open in *fp and named in *name (the caller frees the name and
// deletes the file).
void RasterizeFeaturesPort(MModule* module, ProjInfo_t* georef, int32_t* width, int32_t* height, int16_t* dataType,
                           FILE** fp, char** name);

// ---- output areas of vector inputs ----

// The corners of all the layer's vertices; false for a layer without any.
bool VectorLayerExtents(GDBLayer_t* layer, double* xmin, double* ymin, double* xmax, double* ymax);
// The raster over the first vector layer of the port: its projection;
// 512 x 512 pixels for "PIXEL" units; otherwise the layer's extents at
// the module's "XPixSize" by "YPixSize" (metres turned into degrees on a
// long/lat layer), floor(extent / size) + 1 pixels from (xmin, ymax).
// False when the sizes or the layer do not give an area.
bool GetVectorLayerRasterArea(MPort* port, ProjInfo_t* georef, MModule* module, int window[4]);
// A new 32-bit real channel on the output port over the vector area of the
// input port (a runtime error when the area cannot be found); its file
// and channel, or false when it could not be made.
bool SetupVectorAreaRaster(MModule* module, MPort* input, MPort* output, FILE** fp, int* channel, int window[4]);
// The bitmap port's first file when it holds layers, else the area port's
// first file when it holds one, else the vector area of the point port.
bool GetOutputRasterArea(MModule* module, const char* pointPort, const char* areaPort, const char* bitmapPort,
                         ProjInfo_t* georef, int window[4]);

// ---- row buckets and regions ----

// Three integers whose meaning is the caller's, and the record's own
// number in its list, from 1.
struct RegionRecord {
  int32_t a = 0;
  int32_t b = 0;
  int32_t c = 0;
  int32_t number = 0;
};

class RegionList {
 public:
  // Numbers the record (its number also stored in the caller's record),
  // keeps a copy and answers the number.
  int32_t Add(RegionRecord* record);
  int32_t Count() const { return static_cast<int32_t>(records_.size()); }
  // The record numbered n, null outside 1..Count().
  const RegionRecord* Get(int32_t n) const;

 private:
  std::vector<RegionRecord> records_;
};

// A node of a bucket; callers derive their own nodes from it.
struct RowBucketNode {
  virtual ~RowBucketNode() = default;
  RowBucketNode* next = nullptr;
};

// Shapes sorted by the raster row where a scan has to pick them up: N
// buckets, each a stack of nodes the table owns, and a table of tags by
// tag number.
class RowBucketTable {
 public:
  explicit RowBucketTable(int32_t buckets);
  ~RowBucketTable();
  RowBucketTable(const RowBucketTable&) = delete;
  RowBucketTable& operator=(const RowBucketTable&) = delete;

  int32_t Buckets() const { return count_; }
  // The node becomes the head of bucket k (from 1); outside 1..N it is
  // dropped.
  void Push(int32_t k, std::unique_ptr<RowBucketNode> node);
  // The head of bucket k, unlinked; null for an empty bucket or k outside
  // 1..N.
  std::unique_ptr<RowBucketNode> Pop(int32_t k);
  // The bucket of a shape whose range rectangle is `range`, for a scan
  // from `first` to `last` in steps of `step` (resolution units): 1 for a
  // shape above or beside the scan, else the step it starts in, held to
  // 1..N. Coordinates compare as signed numbers.
  int32_t BucketOf(const VPRR& range, int32_t first, int32_t last, int32_t step) const;
  // Sets tag t, the table growing as far as t needs (at least 2048
  // entries at a time); negative numbers are ignored.
  void SetTag(const char* tag, int32_t t);
  // Tag t, null when never set.
  const char* GetTag(int32_t t) const;
  int32_t TagCapacity() const { return static_cast<int32_t>(tags_.size()); }
  int32_t HighestTag() const { return highest_; }

 private:
  int32_t count_;
  std::vector<RowBucketNode*> heads_;
  std::vector<const char*> tags_;
  int32_t highest_ = 0;
};

// ---- clipping segments to a window ----

// A point in resolution units.
struct IntPoint {
  int32_t x = 0;
  int32_t y = 0;
  IntPoint() = default;
  IntPoint(int32_t px, int32_t py) : x(px), y(py) {}
  // User units converted by the range rectangle's rule.
  IntPoint(double ux, double uy);
  bool operator==(const IntPoint& o) const { return x == o.x && y == o.y; }
  bool operator!=(const IntPoint& o) const { return !(*this == o); }
};

// A point with the window (xmin, xmax, ymax, ymin) it is tested against.
// Coordinates compare as signed numbers: a point at x = -5 lies left of a
// window starting at 10.
class ClipPoint {
 public:
  ClipPoint(const IntPoint& point, const VPRR& window) : point_(point), window_(window) {}
  const IntPoint& Point() const { return point_; }
  int OnLeft() const;
  int OnRight() const;
  int OnBottom() const;
  int OnTop() const;
  int Outside() const;
  int OnBorder() const;
  // 3 outside, 2 inside on a border line's coordinate, else 1.
  int Classify() const;

 private:
  IntPoint point_;
  VPRR window_;
};

class RangeClipper {
 public:
  explicit RangeClipper(const VPRR& window) : window_(window) {}
  // The segment's end points with its crossings of the window's border
  // between them, in order along the segment.
  void ClipSegment(const IntPoint& a, const IntPoint& b, std::vector<ClipPoint>* list) const;

 private:
  VPRR window_;
};

// ---- attributes from one layer onto another ----

// Decides once whether two layers share their field structure (whole
// records are copied) or which source fields have a target field of the
// same name and type (values copied one by one). Neither layer is owned.
class LayerFieldMap {
 public:
  LayerFieldMap(GDBLayer_t* source, GDBLayer_t* target);
  // 1 when both have the same non-zero number of fields with equal names
  // (ignoring case) and types at every position, else 0.
  uint8_t SameStructure() const { return same_; }
  // Source field index to target field index.
  const std::map<int32_t, int32_t>& Map() const { return map_; }
  // The attributes of the source shape onto the target shape; counted
  // integer lists are not copied field by field. Answers 1.
  int CopyRecord(int sourceId, int targetId) const;

 private:
  GDBLayer_t* source_;
  GDBLayer_t* target_;
  std::map<int32_t, int32_t> map_;
  uint8_t same_ = 0;
};
