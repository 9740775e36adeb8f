// Vector polygons to a thematic raster: boundaries are stepped through
// sub-lines of supersampled pixels, the runs between crossings are joined
// into regions by union-find, small regions merge into their neighbours
// and point tags give the polygons their identifiers and attributes.
#include "model/pf_vecply.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/topo/topology.h"
#include "base/gdb/vector/fieldprops.h"
#include "base/gdb/vector/fieldvalues.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/joins.h"
#include "base/gdb/vector/layercommit.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/rings.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/cml/cml.h"
#include "base/gdbfrmts/vectorops/vprr.h"
#include "base/low/imperror.h"
#include "base/low/tempnames.h"
#include "base/low/utilities.h"
#include "base/proj/projinfo.h"
#include "base/render/objects/tyrnvectorlayer.h"
#include "model/m_module.h"
#include "model/m_port.h"
#include "model/m_staticport.h"
#include "model/pf_areacount.h"
#include "model/pf_cstr.h"
#include "model/pf_frame.h"
#include "model/pf_rasterize.h"

namespace {

// These values go into the ERRORTHEME field. A tag copied from the database starts at 4, and a tag
// that Number makes for an untagged polygon gets 3. Values 5, 6 and 7 replace the 4 when a tag
// lies in no polygon or shares one. Recalculate looks for 3 to find the records that still need a
// point.
constexpr int kErrorTaken = 4;
constexpr int kErrorCreated = 3;
constexpr int kErrorNoPolygon = 5;
constexpr int kErrorLater = 7;
constexpr int kErrorEarlier = 6;

// Holds the layer and the id but no vertices, so the geometry is read by LoadShape when the scan
// reaches the raster line of the bucket.
struct ShapeNode : RowBucketNode {
  GDBLayer_t* layer = nullptr;
  int id = -1;
};

// Both coordinates are sub-pixel counts from 1, position from the left border and subline from the
// bottom one, to match the counters of Scan.
struct TagNode : RowBucketNode {
  int32_t tag = 0;
  int64_t position = 0;
  int64_t subline = 0;
};

// One boundary piece stepping up through the sub-lines, in sub-pixel
// units scaled by the reduction factor so that all terms stay integers.
struct Edge {
  // The first sub-line the edge touches is start + 1 in Scan's count from 1, because start is the
  // number of sub-line centres at or below the lower end.
  int64_t start = 0;  // sub-line of the lower end, from 0
  int64_t end = 0;
  int64_t column = 0;
  // Both ends lie between the same two sub-line centres. Such an edge crosses no sub-line, but it
  // parts the sub-pixels low + 1 to high from those of the sub-line before.
  bool flat = false;
  int64_t low = 0, high = 0;
  bool leftward = false;
  // The sign of error tells whether the edge has passed the next column at the current sub-line.
  // One column costs step, one sub-line adds increment, and correction stands for the partial
  // sub-line left at the upper end.
  int64_t step = 0, increment = 0, correction = 0, error = 0;
};

struct Region {
  int64_t parent = -1;  // a root holds -1
  // Counts output pixels stored under this very label. A label joined to another keeps its own
  // count until Number adds it to the root's.
  int64_t pixels = 0;
  int32_t tag = 0;
};

// The format attribute sits on a separate declaration because GCC does not accept it on a function
// definition.
void Log(MModule* module, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Log(MModule* module, const char* format, ...) {
  CStr text;
  va_list args;
  va_start(args, format);
  text.AppendFormat(format, args);
  va_end(args);
  module->WriteToLog(text.Text(), 0);
}

// Turns a refused progress call into an error instead of a return value, so callers carry no stop
// flag. Scan does not use it and just returns early on a refusal.
void Stopped(MModule* module, double fraction, const char* text) {
  if (!module->SetProgress(fraction, text)) IMPError(-1, IMP_ERROR, "User cancelled");
}

// Holds the state of one run. Setup fixes the grid and the output, Register fills the buckets,
// Scan labels the sub-pixels and Number turns labels into tags that Recalculate writes out. The
// order matters, as the buckets need the height from Setup and Number needs the finished unions of
// Scan.
class Conversion {
 public:
  explicit Conversion(MModule* module) : module_(module) {}
  // Covers the early returns of Run after the work raster is created; the normal path closes it
  // and clears the pointer first.
  ~Conversion() {
    if (work_) GDBClose(work_);
  }
  int Run();

 private:
  bool Setup();
  bool Register();
  void Scan();
  bool Number();
  void Recalculate();

  // Resolution units relative to the raster's lower-left corner.
  int64_t RelX(double x) const { return VPRR::UU2Uors(x) - x0_; }
  // Heights grow upward from the bottom border, so the scan starts at the raster's last row and
  // flips the row number when it writes.
  int64_t RelY(double y) const { return VPRR::UU2Uors(y) - ybottom_; }
  int64_t Find(int64_t label);
  int64_t Union(int64_t a, int64_t b);
  int64_t NewRegion();
  void AddEdge(const IntPoint& a, const IntPoint& b);
  void AddSegment(int64_t ax, int64_t ay, int64_t bx, int64_t by);
  void LoadShape(GDBLayer_t* layer, int id);
  void Link(int32_t tag, int64_t region, bool numbered);
  void SetField(int32_t tag, int field, double value);

  MModule* module_;
  std::vector<GDBLayer_t*> inputs_;
  int64_t shapes_ = 0;
  GDBLayer_t* database_ = nullptr;
  GDBLayer_t* attributes_ = nullptr;
  FILE* out_ = nullptr;
  int channel_ = 0;
  int outType_ = 1;
  ProjInfo_t georef_{};
  int64_t r_ = 1, minPixels_ = 0;
  bool perimeter_ = false;
  int64_t width_ = 0, height_ = 0;
  int64_t x0_ = 0, x1_ = 0, ytop_ = 0, ybottom_ = 0, pw_ = 0, ph_ = 0;
  int64_t extension_ = 0;
  int fError_ = -1, fPixel_ = -1, fArea_ = -1, fPerimeter_ = -1;

  std::unique_ptr<RowBucketTable> buckets_;
  // The entry for tag 0 is a filler, so that the index equals the tag. Each new tag must therefore
  // push its record at the same time as nextTag_ grows.
  std::vector<int> tagRecord_{-1};  // tag number to record id
  FILE* work_ = nullptr;
  std::unique_ptr<PolygonAreaCounter> counter_;

  std::vector<Region> regions_{Region()};  // label 0 is the outside
  std::vector<int64_t> labels_;
  std::vector<Edge> pending_, active_;
  std::vector<TagNode> sublineTags_;
  // Holds -1 for a region too small to keep, 0 for the outside and the polygon number from 1
  // otherwise.
  std::vector<int64_t> number_;         // region label to polygon number
  std::vector<int32_t> polygonTag_{0};  // polygon number to tag
  int32_t nextTag_ = 0;
};

// Returns the root of a label. The first walk finds it and the second hangs the labels passed
// directly under it, which keeps later lookups short.
int64_t Conversion::Find(int64_t label) {
  int64_t root = label;
  while (regions_[static_cast<size_t>(root)].parent >= 0) root = regions_[static_cast<size_t>(root)].parent;
  while (regions_[static_cast<size_t>(label)].parent >= 0) {
    const int64_t next = regions_[static_cast<size_t>(label)].parent;
    regions_[static_cast<size_t>(label)].parent = root;
    label = next;
  }
  return root;
}

// The smaller label becomes the root. Label 0 therefore stays a root and whatever joins it becomes
// outside, and a parent is smaller than its children, which Number relies on when it sums the
// pixels.
int64_t Conversion::Union(int64_t a, int64_t b) {
  a = Find(a);
  b = Find(b);
  if (a == b) return a;
  if (b < a) std::swap(a, b);
  regions_[static_cast<size_t>(b)].parent = a;
  return a;
}

// Growing the vector may move the regions, so no reference or pointer to a region may be held
// across this call.
int64_t Conversion::NewRegion() {
  regions_.emplace_back();
  return static_cast<int64_t>(regions_.size()) - 1;
}

// Reads the parameters, gathers the line layers, fixes the pixel grid in resolution units and
// creates the output channel with its attribute layer. False ends the run before scanning starts.
bool Conversion::Setup() {
  const std::string factor = MParameterText(module_, "REDUCTFACT");
  r_ = std::atol(factor.c_str());
  // The factor must be odd so that a pixel has one middle sub-pixel for Scan to sample. An empty
  // or non-numeric parameter gives 0 from atol and is turned down here too.
  if (r_ < 1 || r_ > 11 || r_ % 2 == 0) {
    Log(module_, "\nReduction factor should be 1, 3, 5, 7, 9 or 11.\n");
    return false;
  }
  minPixels_ = std::atol(MParameterText(module_, "MINPOLYPIXEL").c_str());
  if (minPixels_ > 0)
    Log(module_, "Polygons with less than %ld pixels will be merged with neighbours\n", static_cast<long>(minPixels_));
  perimeter_ = MParameterText(module_, "CALCPERIMETER").rfind('1', 0) == 0;

  MPort* input = module_->GetNamedPort("VectorInputLayer");
  if (!input || input->IsOutput() || input->GetLayerCount(kMDefaultLayers) < 1) return false;
  for (int i = 0; i < input->GetLayerCount(kMDefaultLayers); ++i) {
    FILE* fp = input->GetLayerFile(i, kMDefaultLayers);
    const int number = input->GetLayerNumber(i, kMDefaultLayers);
    GDBLayer_t* layer = fp && number != 0 ? GDBGetLayer(fp, number) : nullptr;
    if (!layer) return false;
    const unsigned type = GDBGetLayerType(layer, 1);
    // Areas of a topological layer are replaced by their arcs, so a boundary shared by two areas
    // is read once from the arc layer. The topology is linked first if that has not happened yet.
    if (type == GDB_LTYPE_TOPO_AREAS) {
      if (!layer->psTopo && !GDBLinkTopoLayers(nullptr, nullptr, layer)) return false;
      layer = layer->psTopo ? layer->psTopo->psArcLayer : nullptr;
      if (!layer) return false;
    } else if (type == GDB_LTYPE_POINTS || type == GDB_LTYPE_TOPO_NODES || type == GDB_LTYPE_TABLE) {
      continue;
    }
    inputs_.push_back(layer);
    // Only a first estimate of the polygon count, used below to pick the channel type.
    shapes_ += GDBGetNumShapes(layer);
  }
  if (inputs_.empty()) {
    Log(module_, "\nNo input layer/s to process.\n");
    return false;
  }

  int window[4] = {0, 0, 0, 0};
  InitProjInfo(&georef_, 0);
  if (!GetOutputRasterArea(module_, "VectorInputLayer", "InputArea", nullptr, &georef_, window)) {
    Log(module_, "\nThe output raster's size cannot be found: give InputArea or XPixSize and YPixSize.\n");
    return false;
  }
  width_ = window[2];
  height_ = window[3];
  x0_ = VPRR::UU2Uors(georef_.ul_x);
  ytop_ = VPRR::UU2Uors(georef_.ul_y);
  pw_ = std::llabs(VPRR::UU2Uors(georef_.pixel_x));
  ph_ = std::llabs(VPRR::UU2Uors(georef_.pixel_y));
  x1_ = x0_ + width_ * pw_;
  ybottom_ = ytop_ - height_ * ph_;
  const double xSize = std::atof(MParameterText(module_, "XPixSize").c_str());
  const double ySize = std::atof(MParameterText(module_, "YPixSize").c_str());
  // An explicit pixel size keeps the upper left corner and pulls the right and bottom borders in
  // to whole pixels. An area 1000 units wide with pixels of 30 gives 33 columns and a right border
  // at 990. A size that rounds to 0 units skips this and fails the check that follows.
  if (xSize > 0 && ySize > 0) {
    pw_ = VPRR::UU2Uors(xSize);
    ph_ = VPRR::UU2Uors(ySize);
    if (pw_ > 0 && ph_ > 0) {
      width_ = (x1_ - x0_) / pw_;
      height_ = (ytop_ - ybottom_) / ph_;
      x1_ = x0_ + width_ * pw_;
      ybottom_ = ytop_ - height_ * ph_;
      georef_.pixel_x = xSize;
      georef_.pixel_y = georef_.pixel_y < 0 ? -ySize : ySize;
    }
  }
  // Pixels narrower than the sub-pixel grid's resolution, or a raster
  // without pixels, cannot be scanned.
  if (pw_ < r_ || ph_ < r_ || width_ < 1 || height_ < 1 || width_ > INT32_MAX / 11 || height_ > INT32_MAX / 11) {
    Log(module_, "\nThe output raster has no usable size or pixel size.\n");
    return false;
  }

  MPort* output = module_->GetNamedPort("OutputLayer");
  MPort* db = module_->GetNamedPort("DBInputLayer");
  if (!output || !output->IsOutput() || output->GetType() != kMPortRaster) return false;
  if (db && (db->IsOutput() || db->GetType() != kMPortVector)) return false;
  if (db && db->GetLayerCount(kMDefaultLayers) > 0) {
    FILE* fp = db->GetLayerFile(0, kMDefaultLayers);
    const int number = db->GetLayerNumber(0, kMDefaultLayers);
    database_ = fp && number != 0 ? GDBGetLayer(fp, number) : nullptr;
    if (!database_) return false;
    // Tags are single points, so a database shape with more than one ring stops the run. A layer
    // without the RingStart field needs no such look.
    if (GDBGetFieldIndex(database_, "RingStart") >= 0)
      for (int id = GDBGetFirst(database_); id >= 0; id = GDBGetNext(database_, id)) {
        GDBShape* shape = GDBGetShapeRef(database_, id);
        if (shape && GDBGetRingCount(database_, shape, _GDBGetRingStartList(database_, shape)) > 1) {
          Log(module_, "Cannot process DBInputLayer that contains attached shapes (rings)\n");
          return false;
        }
      }
  }
  if (output->GetLayerCount(kMDefaultLayers) > 0) {
    FILE* held = output->GetLayerFile(0, kMDefaultLayers);
    if (held && (GDBChanXSize(held) != width_ || GDBChanYSize(held) != height_)) {
      Log(module_, "Output file has different pixel size to input parameter pixel size \n");
      Log(module_, "therefore reprojected to same pixel size as output \n \n");
    }
    output->ClearLayers(kMDefaultLayers);
  }
  const int64_t dbShapes = database_ ? GDBGetNumShapes(database_) : 0;
  // Fewer than 256 input shapes and tags choose 8U, otherwise 16U. The real number of polygons is
  // unknown until the scan is over, so Number checks the tags against the chosen type again.
  outType_ = shapes_ + dbShapes < 256 ? 1 : 3;
  if (!output->SetupRasterLayers(1, static_cast<int>(width_), static_cast<int>(height_), outType_, &georef_) ||
      !(out_ = output->GetLayerFile(0, kMDefaultLayers)))
    return false;
  channel_ = output->GetLayerNumber(0, kMDefaultLayers);
  // Pixels outside the polygons are written as 0, and tags start at 1, so 0 is free to mean no
  // data.
  GDBSetMetaDataEntry(out_, 2, channel_, "NO_DATA_VALUE", MkName("%24.15lE", 0.0));
  attributes_ = GDBCreateLayer(out_, "Attributes", "attributes", nullptr);
  if (!attributes_) return false;
  GDBSetLayerType(attributes_, GDB_LTYPE_POINTS);
  GDBSetProjectionInfo(attributes_, &georef_);
  GDBField zero{};
  fError_ = GDBAddField(attributes_, "ERRORTHEME", GDB_FIELD_INTEGER, &zero);
  fPixel_ = GDBAddField(attributes_, "PixelValue", GDB_FIELD_INTEGER, &zero);
  fArea_ = GDBAddField(attributes_, "Area", GDB_FIELD_DOUBLE, &zero);
  if (perimeter_) fPerimeter_ = GDBAddField(attributes_, "Perimeter", GDB_FIELD_DOUBLE, &zero);
  if (fError_ < 0 || fPixel_ < 0 || fArea_ < 0 || (perimeter_ && fPerimeter_ < 0)) return false;
  // Joins the channel to the attribute records through PixelValue, which is why that field is set
  // to the tag itself for each record.
  GDBRasterAddJoin(out_, channel_, attributes_, fPixel_);

  const long n = static_cast<long>(std::floor(xSize + 0.5));
  // Rounds the width of a sub-pixel up to whole units. A pixel size of 30 with factor 3 gives 29 /
  // 3 + 1 = 10, and the factor of 100 below turns that into 1000 resolution units. The lengthened
  // ends can then bridge small gaps between lines.
  const long e = (n - 1) / static_cast<long>(r_) + 1;
  Log(module_, "Lines will be extended by %ld\n", e);
  extension_ = static_cast<int64_t>(e) * 100;
  GDBSyncLayer(attributes_);
  return true;
}

// Puts the shapes and the tags into buckets by raster line, counted from 1 at the bottom. It also
// copies the database records into the attribute layer, which must come before Number hands out
// further tags.
bool Conversion::Register() {
  const int64_t subHeight = (ph_ + r_ - 1) / r_;
  // Relative coordinates are 64-bit and may lie far off the raster, so they are limited to the
  // 32-bit range before they choose a bucket.
  auto clamp = [](int64_t v) { return static_cast<long>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
  const int32_t first = static_cast<int32_t>(clamp(-subHeight));
  const int32_t last = static_cast<int32_t>(clamp(height_ * ph_ + subHeight));
  int visited = 0;
  for (GDBLayer_t* layer : inputs_)
    for (int id = GDBGetFirst(layer); id >= 0; id = GDBGetNext(layer, id)) {
      ++visited;
      GDBShape* shape = GDBGetShapeRef(layer, id);
      if (!shape || shape->nVertices < 2) continue;
      double ylo = shape->pasVertices[0].y, yhi = ylo;
      for (int k = 1; k < shape->nVertices; ++k) {
        ylo = std::min(ylo, shape->pasVertices[k].y);
        yhi = std::max(yhi, shape->pasVertices[k].y);
      }
      // Lengthened ends reach below the lowest vertex.
      VPRR range(0, clamp(RelY(ylo) - extension_), 0, clamp(RelY(yhi) + extension_));
      auto node = std::make_unique<ShapeNode>();
      node->layer = layer;
      node->id = id;
      buckets_->Push(buckets_->BucketOf(range, first, last, static_cast<int32_t>(clamp(ph_))), std::move(node));
    }
  Log(module_, "Processed %d vector elements\n", visited);
  if (!database_) return true;

  for (int f = 0; f < GDBGetNumFields(database_); ++f) {
    const char* name = GDBGetFieldName(database_, f);
    const int type = GDBGetFieldType(database_, f);
    const int there = GDBGetFieldIndex(attributes_, name);
    // A field of the same name and type is reused. Otherwise one is added whose default is also
    // its no-data value, so records that Number creates later do not look as if they held real
    // data.
    if (there >= 0 && GDBGetFieldType(attributes_, there) == type) continue;
    GDBField value{};
    const char* noData = "";
    std::string text = "NoData";
    if (type == GDB_FIELD_FLOAT) {
      value.f = -3.402823466e+38f;
      noData = "-3.402823466e+38";
    } else if (type == GDB_FIELD_DOUBLE) {
      value.d = -1.7976931348623158e+308;
      noData = "-1.7976931348623158e+308";
    } else if (type == GDB_FIELD_STRING) {
      value.s = text.data();
      noData = "NoData";
    } else if (type == GDB_FIELD_INTEGER) {
      value.i = INT32_MIN;
      noData = "-2147483648";
    }
    const int added = GDBAddField(attributes_, name, type, &value);
    if (added >= 0) GDBSetFieldNoDataValue(attributes_, added, noData);
  }
  // Built after the fields are added, so that the new ones take part in the copying.
  const LayerFieldMap map(database_, attributes_);
  int created = 0;
  for (int id = GDBGetFirst(database_); id >= 0; id = GDBGetNext(database_, id)) {
    int count = 0;
    const GDBVertex* v = GDBGetVerticesRef(database_, id, &count);
    // Records without exactly one vertex give no tag, and their attributes are not copied.
    if (count != 1 || !v) continue;
    const GDBVertex point = v[0];
    const int record = GDBCreateShape(attributes_, -1);
    map.CopyRecord(id, record);
    GDBSetVertices(attributes_, record, 1, &point);
    const int32_t tag = ++nextTag_;
    tagRecord_.push_back(record);
    SetField(tag, fError_, kErrorTaken);
    SetField(tag, fPixel_, tag);
    SetField(tag, fArea_, 0);
    if (perimeter_) SetField(tag, fPerimeter_, 0);
    ++created;
    const int64_t x = RelX(point.x), y = RelY(point.y);
    // A tag off the raster lies in no polygon.
    if (x < 0 || y < 0 || x >= width_ * pw_ || y >= height_ * ph_) {
      SetField(tag, fError_, kErrorNoPolygon);
      Log(module_, "Invalid position of linkage at %d\n", tag);
      continue;
    }
    auto node = std::make_unique<TagNode>();
    node->tag = tag;
    // Multiplying before dividing keeps the sub-pixel exact. With pixels of 3000 units and factor
    // 3, x = 3500 gives 10500 / 3000 + 1 = 4, the first sub-pixel of the second pixel. The bucket
    // line comes from the same division without the factor, so the sub-line falls within that
    // line's group.
    node->position = x * r_ / pw_ + 1;
    node->subline = y * r_ / ph_ + 1;
    buckets_->Push(static_cast<int32_t>(y / ph_ + 1), std::move(node));
  }
  Log(module_, "Processed %d database tags\n", created);
  return true;
}

void Conversion::SetField(int32_t tag, int field, double value) {
  GDBSetValue(attributes_, tagRecord_[static_cast<size_t>(tag)], field, value);
}

// Turns a clipped segment into an upward edge and queues it. A column or sub-line number here is
// the count of sub-pixel centres at or before the point: with w = 3000 and factor 3, x = 3700
// gives (11100 + 1500) / 3000 = 4, and the centres at 500, 1500, 2500 and 3500 lie to its left.
void Conversion::AddEdge(const IntPoint& a, const IntPoint& b) {
  // Sub-pixel units scaled by r; the half sub-pixel shift puts the
  // sampling positions on the sub-pixel centres, so that an output pixel
  // takes the polygon under its centre.
  const int64_t w = pw_, h = ph_;
  const int64_t ax = a.x * r_ + w / 2, ay = a.y * r_ + h / 2;
  const int64_t bx = b.x * r_ + w / 2, by = b.y * r_ + h / 2;
  int64_t sx = ax, sy = ay, ex = bx, ey = by;
  // The ends are swapped so that the sub-line number does not fall from start to end, since Scan
  // moves in one direction.
  if (by / h < ay / h) {
    std::swap(sx, ex);
    std::swap(sy, ey);
  }
  Edge edge;
  const int64_t sc = sx / w, ss = sy / h, ec = ex / w, es = ey / h;
  // With both ends in the same cell no centre is passed on either axis, so the piece cannot part
  // two sub-pixels.
  if (sc == ec && ss == es) return;
  edge.start = ss;
  edge.end = es;
  if (ss == es) {
    edge.flat = true;
    edge.low = std::min(sc, ec);
    edge.high = std::max(sc, ec);
  } else {
    const int64_t rxs = sx - sc * w, rys = sy - ss * h, rye = ey - es * h;
    const int64_t dx = ex - sx, dy = ey - sy, adx = std::llabs(dx);
    edge.column = sc;
    edge.leftward = dx < 0;
    edge.step = edge.leftward ? -w * dy : w * dy;
    edge.increment = h * adx;
    edge.correction = rye * adx;
    // Compares, without division, the run to the next sub-line with the distance to the next
    // column. From (0, 0) to (6, 3) with w = h = 3, error is 3 * 6 - 3 * 3 = 9 and step is 9. Scan
    // then moves two columns, 9 to 0 to -9, and crosses at column 2, where the line has x = 6.
    edge.error = edge.leftward ? (h - rys) * adx - rxs * dy : (h - rys) * adx - (w - rxs) * dy;
  }
  pending_.push_back(edge);
}

// Clips a segment to the raster and passes the part inside to AddEdge. Ends are 64-bit because the
// extension may carry them well outside.
void Conversion::AddSegment(int64_t ax, int64_t ay, int64_t bx, int64_t by) {
  const int64_t xmax = width_ * pw_, ymax = height_ * ph_;
  // Ends far beyond the raster are first brought within reach of 32-bit
  // points along the segment, so that the window clipping stays exact.
  const double limit = 1e9;
  double t0 = 0, t1 = 1;
  const double dx = static_cast<double>(bx - ax), dy = static_cast<double>(by - ay);
  // One border of the limiting box as in Liang-Barsky clipping: a negative p raises the entry t0,
  // a positive p lowers the exit t1. False means the segment misses the box, and with p = 0 the
  // segment runs parallel to that border.
  auto cut = [&](double p, double q) {
    if (p == 0) return q >= 0;
    const double t = q / p;
    if (p < 0) {
      if (t > t1) return false;
      t0 = std::max(t0, t);
    } else {
      if (t < t0) return false;
      t1 = std::min(t1, t);
    }
    return true;
  };
  if (!cut(-dx, static_cast<double>(ax) + limit) || !cut(dx, limit - static_cast<double>(ax)) ||
      !cut(-dy, static_cast<double>(ay) + limit) || !cut(dy, limit - static_cast<double>(ay)))
    return;
  const IntPoint a(static_cast<int32_t>(ax + std::trunc(t0 * dx)), static_cast<int32_t>(ay + std::trunc(t0 * dy)));
  const IntPoint b(static_cast<int32_t>(ax + std::trunc(t1 * dx)), static_cast<int32_t>(ay + std::trunc(t1 * dy)));
  VPRR window(0, 0, static_cast<long>(xmax), static_cast<long>(ymax));
  const RangeClipper clipper(window);
  std::vector<ClipPoint> list;
  clipper.ClipSegment(a, b, &list);
  // Searches for the first stretch whose ends and midpoint are all inside. A straight segment
  // meets a rectangle in one piece, so the search stops there.
  for (size_t i = 0; i + 1 < list.size(); ++i) {
    const IntPoint& p = list[i].Point();
    const IntPoint& q = list[i + 1].Point();
    const int64_t mx = (static_cast<int64_t>(p.x) + q.x) / 2, my = (static_cast<int64_t>(p.y) + q.y) / 2;
    if (list[i].Outside() || list[i + 1].Outside() || mx < 0 || my < 0 || mx > xmax || my > ymax) continue;
    AddEdge(p, q);
    return;
  }
}

// Reads the rings of a shape, lengthens both ends and sends the segments on. Scan calls it while
// emptying a line's bucket, before that line's sub-lines, so the edges are pending in time.
void Conversion::LoadShape(GDBLayer_t* layer, int id) {
  GDBShape* shape = GDBGetShapeRef(layer, id);
  if (!shape || shape->nVertices < 2) return;
  const int32_t* starts = _GDBGetRingStartList(layer, shape);
  const int rings = GDBGetRingCount(layer, shape, starts);
  for (int ring = 0; ring < rings; ++ring) {
    int first = 0, last = 0;
    if (!GDBGetRingInfo(layer, shape, ring, &first, &last, starts)) continue;
    std::vector<std::pair<int64_t, int64_t>> points;
    for (int k = first; k <= last; ++k) {
      const std::pair<int64_t, int64_t> p(RelX(shape->pasVertices[k].x), RelY(shape->pasVertices[k].y));
      // Repeated vertices are dropped so that neighbouring points differ. Without that, the
      // division by the dominant axis in the extension could be by zero.
      if (points.empty() || points.back() != p) points.push_back(p);
    }
    if (points.size() > 1 && extension_ > 0) {
      // A new point beyond each end, the extension away along the end
      // segment's dominant axis.
      auto beyond = [&](const std::pair<int64_t, int64_t>& from, const std::pair<int64_t, int64_t>& to) {
        const int64_t dx = to.first - from.first, dy = to.second - from.second;
        // The longer axis moves by the full extension and the other in proportion. From (0, 0) to
        // (300, 100) with 1000 units, the new point is (1300, 433).
        if (std::llabs(dx) >= std::llabs(dy))
          return std::make_pair(
              to.first + (dx > 0 ? extension_ : -extension_),
              to.second + static_cast<int64_t>(static_cast<double>(dy) * extension_ / std::llabs(dx)));
        return std::make_pair(to.first + static_cast<int64_t>(static_cast<double>(dx) * extension_ / std::llabs(dy)),
                              to.second + (dy > 0 ? extension_ : -extension_));
      };
      // Both new points are worked out before either is inserted, since inserting the head would
      // shift the indexes used for the tail.
      const auto head = beyond(points[1], points[0]);
      const auto tail = beyond(points[points.size() - 2], points.back());
      points.insert(points.begin(), head);
      points.push_back(tail);
    }
    for (size_t k = 0; k + 1 < points.size(); ++k)
      AddSegment(points[k].first, points[k].second, points[k + 1].first, points[k + 1].second);
  }
}

// Ties a tag to a region during the scan, or to a polygon number when numbered is true. A second
// tag in the same place takes it over with code 7 and the earlier one gets 6, so the pixels carry
// the later tag. The region must not be negative, because it is used as an index before it is
// tested.
void Conversion::Link(int32_t tag, int64_t region, bool numbered) {
  int32_t* held = numbered ? &polygonTag_[static_cast<size_t>(region)] : &regions_[static_cast<size_t>(region)].tag;
  if (region <= 0) {
    SetField(tag, fError_, kErrorNoPolygon);
    Log(module_, "Invalid position of linkage at %d\n", tag);
    return;
  }
  if (*held && *held != tag) {
    SetField(tag, fError_, kErrorLater);
    SetField(*held, fError_, kErrorEarlier);
    Log(module_, "Two linkages in same polygon : %d %d\n", *held, tag);
  }
  *held = tag;
}

// Walks the sub-lines from the bottom up, giving each run between two crossings a label and
// joining it to the labels it touches on the sub-line before. One sub-line per raster line is
// sampled into the work raster. Labels are stored as they stand, since later unions are resolved
// in Number.
void Conversion::Scan() {
  const int64_t positions = r_ * width_;
  labels_.assign(static_cast<size_t>(positions) + 1, 0);
  std::vector<int64_t> previous(labels_.size(), 0);
  std::vector<char> closed(labels_.size()), crossed(labels_.size());
  std::vector<float> row(static_cast<size_t>(width_));
  // The centre of r sub-pixels counted from 1: 3 for a factor of 5, so that pixels are sampled at
  // 3, 8, 13 and so on.
  const int64_t middle = (r_ + 1) / 2;
  int workChannel = 1;
  for (int64_t line = 1; line <= height_; ++line) {
    sublineTags_.clear();
    for (std::unique_ptr<RowBucketNode> node = buckets_->Pop(static_cast<int32_t>(line)); node;
         node = buckets_->Pop(static_cast<int32_t>(line))) {
      if (auto* s = dynamic_cast<ShapeNode*>(node.get()))
        LoadShape(s->layer, s->id);
      else if (auto* t = dynamic_cast<TagNode*>(node.get()))
        sublineTags_.push_back(*t);
    }
    for (int64_t k = (line - 1) * r_ + 1; k <= line * r_; ++k) {
      std::fill(closed.begin(), closed.end(), 0);
      std::fill(crossed.begin(), crossed.end(), 0);
      for (size_t i = 0; i < pending_.size();) {
        if (k > pending_[i].start) {
          active_.push_back(pending_[i]);
          // The last edge fills the gap and i stays put, so the moved edge is tested next. The
          // order of the edges has no bearing on the result.
          pending_[i] = pending_.back();
          pending_.pop_back();
        } else {
          ++i;
        }
      }
      bool any = false;
      // Marks a sub-pixel that an edge cuts off from the one on the sub-line before, so no union
      // is made there.
      auto close = [&](int64_t c) {
        if (c >= 0 && c <= positions) closed[static_cast<size_t>(c)] = 1;
      };
      // Marks a boundary just right of sub-pixel c. Positions beyond the raster are pulled to its
      // borders, and a mark at 0 means that the first run is not outside.
      auto cross = [&](int64_t c) {
        crossed[static_cast<size_t>(std::clamp<int64_t>(c, 0, positions))] = 1;
        any = true;
      };
      for (size_t i = 0; i < active_.size();) {
        Edge& e = active_[i];
        bool drop = false;
        if (e.flat) {
          for (int64_t c = e.low + 1; c <= e.high; ++c) close(c);
          drop = true;
        } else {
          if (!e.leftward) {
            // Passes the columns between the last sub-line and this one, closing each. Rightward
            // edges move at zero as well and leftward ones do not, because a point exactly on a
            // column border belongs to the column on its right.
            while (e.error >= 0) {
              close(++e.column);
              e.error -= e.step;
            }
          } else {
            while (e.error > 0) {
              close(e.column--);
              e.error += e.step;
            }
          }
          if (k < e.end) {
            cross(e.column);
            e.error += e.increment;
          } else if (k == e.end) {
            cross(e.column);
            e.error += e.correction;
            // If the rest of the edge above its last sub-line still passes columns, the edge stays
            // for one more sub-line, closes them and is then dropped without a crossing.
            drop = e.error < 0;
          } else {
            drop = true;
          }
        }
        if (drop) {
          active_[i] = active_.back();
          active_.pop_back();
        } else {
          ++i;
        }
      }
      // The labels just finished become the sub-line before, which the code calls above although
      // it lies lower on the ground. At the very start it holds zeros, so the space under the
      // raster counts as outside.
      previous.swap(labels_);
      // Without a crossing the whole sub-line lies outside.
      if (!any) {
        std::fill(labels_.begin(), labels_.end(), 0);
      } else {
        labels_[0] = 0;
        int64_t begin = 1;
        for (int64_t p = 1; p <= positions; ++p) {
          if (!crossed[static_cast<size_t>(p)] && p != positions) continue;
          // The first and last runs are outside unless a boundary sits on the raster's border.
          // With 12 positions and crossings at 4 and 9, runs 1 to 4 and 10 to 12 get label 0
          // directly, and 5 to 9 is matched with the sub-line before.
          const bool outer = (begin == 1 && !crossed[0]) || (p == positions && !crossed[static_cast<size_t>(p)]);
          int64_t label = outer ? 0 : -1;
          for (int64_t q = begin; q <= p && !outer; ++q) {
            if (closed[static_cast<size_t>(q)]) continue;
            const int64_t above = previous[static_cast<size_t>(q)];
            // Labels met through open sub-pixels belong to one region and are joined. When the
            // whole run is closed, label stays -1 and a new region begins.
            label = label < 0 ? Find(above) : Union(label, above);
          }
          if (label < 0) label = NewRegion();
          for (int64_t q = begin; q <= p; ++q) labels_[static_cast<size_t>(q)] = label;
          begin = p + 1;
        }
      }
      for (const TagNode& t : sublineTags_)
        if (t.subline == k) Link(t.tag, Find(labels_[static_cast<size_t>(std::min(t.position, positions))]), false);
      if (k == middle + (line - 1) * r_) {
        for (int64_t j = 0; j < width_; ++j) {
          const int64_t label = labels_[static_cast<size_t>(middle + j * r_)];
          ++regions_[static_cast<size_t>(label)].pixels;
          row[static_cast<size_t>(j)] = static_cast<float>(label);
        }
        GDBRealChanIO(work_, 1, 0, static_cast<int>(height_ - line), static_cast<int>(width_), 1, row.data(),
                      static_cast<int>(width_), 1, 1, &workChannel);
      }
    }
    if (!module_->SetProgress(
            static_cast<double>(line) / height_,
            MkName("Total Lines %d - Current Line %d", static_cast<int>(height_), static_cast<int>(line))))
      return;
  }
}

// Settles which regions become polygons, moves the tags onto them and creates tags for the rest.
// It runs after the last union, since the numbers rest on final roots.
bool Conversion::Number() {
  const int64_t count = static_cast<int64_t>(regions_.size());
  // Labels are stored as floats in the work raster: beyond 2^24 they
  // would no longer be exact.
  if (count > (int64_t{1} << 24)) {
    Log(module_, "\nToo many regions to number.\n");
    return false;
  }
  const int64_t m = minPixels_ > 0 ? minPixels_ : 0;
  for (Region& region : regions_)
    if (region.tag) region.pixels = std::max(region.pixels, m);
  std::vector<int64_t> total(static_cast<size_t>(count));
  for (int64_t label = 0; label < count; ++label) total[static_cast<size_t>(label)] = regions_[label].pixels;
  // Going down from the highest label works because parents are smaller than their children. If 5
  // hangs under 3 and 3 under 1 with 4, 2 and 1 pixels, label 3 reaches 6 before it is passed on
  // and label 1 ends at 7.
  for (int64_t label = count - 1; label > 0; --label) {
    const int64_t parent = regions_[static_cast<size_t>(label)].parent;
    if (parent >= 0) total[static_cast<size_t>(parent)] += total[static_cast<size_t>(label)];
  }
  number_.assign(static_cast<size_t>(count), 0);
  int64_t polygons = 0;
  for (int64_t label = 1; label < count; ++label) {
    if (regions_[static_cast<size_t>(label)].parent >= 0) continue;
    // With a minimum of 0 nothing is merged, and even a region that no pixel centre hit gets a
    // number.
    number_[static_cast<size_t>(label)] = total[static_cast<size_t>(label)] < m ? -1 : ++polygons;
  }
  // Copies the root's number to the joined labels, so the raw labels in the work raster can be
  // looked up directly.
  for (int64_t label = 1; label < count; ++label) number_[static_cast<size_t>(label)] = number_[Find(label)];
  polygonTag_.assign(static_cast<size_t>(polygons) + 1, 0);
  for (int64_t label = 1; label < count; ++label)
    if (const int32_t tag = regions_[static_cast<size_t>(label)].tag)
      Link(tag, std::max<int64_t>(number_[static_cast<size_t>(label)], 0), true);
  Log(module_, "%ld polygon(s) created\n", static_cast<long>(polygons));
  long made = 0;
  for (int64_t p = 1; p <= polygons; ++p) {
    // Untagged polygons get a record without a point; Recalculate sets it once the counter can
    // report a position.
    if (polygonTag_[static_cast<size_t>(p)]) continue;
    const int record = GDBCreateShape(attributes_, -1);
    const int32_t tag = ++nextTag_;
    tagRecord_.push_back(record);
    SetField(tag, fError_, kErrorCreated);
    SetField(tag, fPixel_, tag);
    SetField(tag, fArea_, 0);
    if (perimeter_) SetField(tag, fPerimeter_, 0);
    polygonTag_[static_cast<size_t>(p)] = tag;
    ++made;
  }
  if (made) Log(module_, "%ld new polytags created\n", made);
  const int64_t highest = outType_ == 1 ? 255 : 65535;
  if (nextTag_ > highest) {
    Log(module_, "\n%d polygon tags do not fit the output channel's values.\n", nextTag_);
    return false;
  }
  return true;
}

// Replaces labels by tags row by row from the top, fills the merged pixels, writes the output and
// feeds the counter. Then the measures go into the records.
void Conversion::Recalculate() {
  const size_t w = static_cast<size_t>(width_);
  std::vector<float> above(w, 0), here(w), below(w, 0);
  int workChannel = 1;
  counter_->Setup(static_cast<int32_t>(pw_), static_cast<int32_t>(ph_), static_cast<int32_t>(width_),
                  static_cast<int32_t>(height_), nextTag_);
  for (int64_t y = 0; y < height_; ++y) {
    GDBRealChanIO(work_, 0, 0, static_cast<int>(y), static_cast<int>(width_), 1, here.data(), static_cast<int>(width_),
                  1, 1, &workChannel);
    for (size_t i = 0; i < w; ++i) {
      const int64_t number = number_[static_cast<size_t>(here[i])];
      here[i] = number < 0 ? -1.0f : number == 0 ? 0.0f : static_cast<float>(polygonTag_[static_cast<size_t>(number)]);
    }
    // Merged pixels take the last kept value on their left; at the start
    // of a row the first kept value on their right before the outside.
    for (size_t i = 0; i < w; ++i) {
      // Going left to right, a gap copies a pixel that is already settled: 7, -1, -1, 9 becomes 7,
      // 7, 7, 9. A row starting -1, -1, 5 becomes 5, 5, 5, while -1, 0, 5 starts with 0.
      if (here[i] >= 0) continue;
      if (i > 0) {
        here[i] = here[i - 1];
        continue;
      }
      float value = 0;
      for (size_t j = 1; j < w && here[j] != 0; ++j)
        if (here[j] > 0) {
          value = here[j];
          break;
        }
      here[i] = value;
    }
    GDBRealChanIO(out_, 1, 0, static_cast<int>(y), static_cast<int>(width_), 1, here.data(), static_cast<int>(width_),
                  1, 1, &channel_);
    counter_->AddRow(static_cast<int32_t>(y + 1), above.data(), here.data(), below.data());
    // The row just counted becomes the one above for the next call, and the other buffer is
    // overwritten by the next read.
    above.swap(here);
    Stopped(module_, static_cast<double>(y + 1) / height_, "Data Recalculation");
  }
  // A row of nothing below the last one closes the outlines of the
  // polygons on the raster's bottom border.
  std::fill(here.begin(), here.end(), 0.0f);
  counter_->AddRow(static_cast<int32_t>(height_ + 1), above.data(), here.data(), below.data());

  if (perimeter_) Log(module_, "Calculating perimeter\n");
  Log(module_, "Calculating area\n");
  Log(module_, "Updating the database\n");
  for (int32_t tag = 1; tag <= nextTag_; ++tag) {
    double area = 0, perimeter = 0;
    int64_t x = 0, y = 0;
    counter_->Report(tag, &area, &perimeter, &x, &y);
    SetField(tag, fArea_, area);
    if (perimeter_) SetField(tag, fPerimeter_, perimeter);
    const int record = tagRecord_[static_cast<size_t>(tag)];
    // Tags from the database keep their own points. The reported position is in hundredths of a
    // unit, hence the factor 0.01.
    if (static_cast<int>(GDBGetValue(attributes_, record, fError_)) == kErrorCreated) {
      const GDBVertex point{x * 0.01, y * 0.01, 0};
      GDBSetVertices(attributes_, record, 1, &point);
    }
  }
  GDBSyncLayer(attributes_);
}

// Runs the steps in order and gives 1 on success or 0 on failure. The work raster is 32-bit real,
// which holds labels exactly up to the limit that Number checks.
int Conversion::Run() {
  Stopped(module_, 0, "Vector to Raster Processing...");
  if (!Setup()) return 0;
  buckets_ = std::make_unique<RowBucketTable>(static_cast<int32_t>(height_));
  if (!Register()) return 0;
  CMLRegister();
  work_ = GDBCreate(67, IMPTempName(), static_cast<int>(width_), static_cast<int>(height_), 1, 4, "");
  if (!work_) return 0;
  counter_ = std::make_unique<PolygonAreaCounter>(x0_, x1_, ytop_, ybottom_, perimeter_ ? 1 : 0, 1);
  Scan();
  Stopped(module_, 0.75, "Data Recalculation...");
  Stopped(module_, 0, "Data Recalculation...");
  if (!Number()) return 0;
  Recalculate();
  module_->SetProgress(1.01, "");
  GDBClose(work_);
  // Cleared so that the destructor does not close the raster a second time.
  work_ = nullptr;
  module_->SetProgress(1.0, "");
  GDBWriteHistory(out_, 2, channel_, "Created by the CRTHMR operation");
  return 1;
}

}  // namespace

int VecplyPF(MModule* module, void* context) {
  (void)context;
  // One conversion's state lives for one run, so a failed run leaves
  // nothing behind for the next; errors unwind to the calling frame's trap.
  Conversion conversion(module);
  return conversion.Run();
}
