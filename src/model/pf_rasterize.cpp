// The rasterizing helpers of the process functions: raster-shape
// parameters, the features port burned into a temporary raster, the
// bucket and region tables, segment clipping and the layer field map.
#include "model/pf_rasterize.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/vector/fieldvalues.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/diskfile.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/vocabulary.h"
#include "base/raster/grdpol.h"
#include "model/m_module.h"
#include "model/m_parameter.h"
#include "model/m_port.h"
#include "model/m_staticmodule.h"
#include "model/pf_frame.h"

namespace {

// The parameter, which must have a value.
MParameter* Valued(MModule* module, const char* name) {
  MParameter* p = MRequireParameter(module, name);
  // A missing parameter has already raised in MRequireParameter, so this catches only one that is
  // present but empty.
  if (!p->HasValue()) IMPError(-1, IMP_ERROR, "Parameter %s does not have value.\n", name);
  return p;
}

}  // namespace

int32_t ReadChanXSize(MModule* module) { return Valued(module, "ChanXSize")->GetIntValue(); }
int32_t ReadChanYSize(MModule* module) { return Valued(module, "ChanYSize")->GetIntValue(); }

int16_t ReadOutputRasterType(MModule* module) {
  const char* text = Valued(module, "OutputRasterType")->GetValue();
  // The codes are handed to GDBCreate as the channel type, and 10 also turns on the burner's
  // bitmap mode in RasterizeFeaturesPort.
  static const struct {
    const char* name;
    int16_t code;
  } kTypes[] = {{"8U", 1}, {"16S", 2}, {"16U", 3}, {"32R", 4}, {"BIT", 10}};
  for (const auto& type : kTypes)
    if (std::strcmp(text, type.name) == 0) return type.code;
  IMPError(-1, IMP_ERROR, "Parameter OutputRasterType has an illegal value.\n");
  return 0;
}

int16_t ReadConnect(MModule* module) {
  const int value = Valued(module, "Connect")->GetIntValue();
  // Zero counts as no choice and becomes 4; other values pass through, so 8 stays 8.
  return static_cast<int16_t>(value ? value : 4);
}

int16_t ReadThickness(MModule* module) {
  const int value = Valued(module, "Thickness")->GetIntValue();
  // Zero becomes 1, so the burner is not given a zero line width from an unset thickness.
  return static_cast<int16_t>(value ? value : 1);
}

int32_t ReadAttribute(MModule* module) {
  MParameter* p = MRequireParameter(module, "Attribute");
  // Unlike the other readers, an empty value is accepted here, and -2 goes on to the burner as the
  // value source.
  return p->HasValue() ? p->GetIntValue() : -2;
}

// All parameters are read before a file name is reserved, so a bad one raises while there is no
// file to remove. The two pointers are cleared first, so after an error a caller finds null or
// what was really made.
void RasterizeFeaturesPort(MModule* module, ProjInfo_t* georef, int32_t* width, int32_t* height, int16_t* dataType,
                           FILE** fp, char** name) {
  *fp = nullptr;
  *name = nullptr;
  MPort* features = MRequirePort(module, "Features");
  FILE* source = features->GetLayerFile(0, kMDefaultLayers);
  if (!source) IMPError(-1, IMP_ERROR, "Port Features holds no layer.\n");
  InitProjInfo(georef, 0);
  GDBProjectionIO(source, 0, georef);
  *width = ReadChanXSize(module);
  *height = ReadChanYSize(module);
  *dataType = ReadOutputRasterType(module);
  const int16_t connect = ReadConnect(module);
  const int16_t thickness = ReadThickness(module);
  int32_t attribute = ReadAttribute(module);
  (void)connect;  // the line burner draws 8-connected lines whatever is asked

  // The native format: the raw image engine's own format makes no files
  // of its own here.
  // The engine's own temporary name: its folder is made on a first run.
  char* temporary = MNewTemporaryLayerName();
  if (!temporary) IMPError(-1, IMP_ERROR, "No temporary file name for the features raster.\n");
  *name = _HString(temporary);
  // *name holds its own copy by now, which is the one the caller frees.
  std::free(temporary);
  // The name was reserved by an empty file; the driver makes only new ones.
  if (DKCheck(*name)) DKDelete(*name);
  *fp = GDBCreate(GDB_FORMAT_NATIVE, *name, *width, *height, 1, *dataType, "BAND");
  if (!*fp)
    IMPError(-1, IMP_ERROR, "The features raster %s of %d x %d pixels and type %d cannot be created.\n", *name, *width,
             *height, *dataType);
  // Flag 1 writes the projection that flag 0 read from the features' file above.
  GDBProjectionIO(*fp, 1, georef);

  GrdpolParams params;
  // Fills in the defaults, so it has to come before the fields set below or it would overwrite
  // them.
  GrdpolParamInit(&params);
  // This, band and attribute are passed by address as one-element arrays matching layerCount 1.
  // They must live until GridArcs returns.
  int32_t segment = features->GetLayerNumber(0, kMDefaultLayers);
  int32_t band = 1;
  params.input = source;
  params.output = *fp;
  params.layerCount = 1;
  params.segments = &segment;
  params.valueSources = &attribute;
  params.channel = &band;
  params.lineWidth = static_cast<float>(thickness);
  params.bitmap = *dataType == 10 ? 1 : 0;
  params.progress = MModule::GetProgressFunction();
  params.progressData = module;
  GridArcs(&params);
}

// ---- output areas ----

bool VectorLayerExtents(GDBLayer_t* layer, double* xmin, double* ymin, double* xmax, double* ymax) {
  // The bounds start inside out, so the first vertex replaces all four. Vertices (2, 5) and (7, 1)
  // give 2, 1, 7, 5.
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  for (int id = GDBGetFirst(layer); id >= 0; id = GDBGetNext(layer, id)) {
    int count = 0;
    const GDBVertex* v = GDBGetVerticesRef(layer, id, &count);
    for (int k = 0; k < count; ++k) {
      x0 = std::min(x0, v[k].x);
      x1 = std::max(x1, v[k].x);
      y0 = std::min(y0, v[k].y);
      y1 = std::max(y1, v[k].y);
    }
  }
  *xmin = x0;
  *ymin = y0;
  *xmax = x1;
  *ymax = y1;
  // Without vertices the bounds are still inside out and the answer is false, though the outputs
  // then hold the starting values. A single vertex gives x0 equal to x1, which counts as an
  // extent.
  return x0 <= x1;
}

bool GetVectorLayerRasterArea(MPort* port, ProjInfo_t* georef, MModule* module, int window[4]) {
  InitProjInfo(georef, 0);
  // The window is x offset, y offset, width and height. Every false return leaves it all zero.
  window[0] = window[1] = window[2] = window[3] = 0;
  FILE* fp = port ? port->GetLayerFile(0, kMDefaultLayers) : nullptr;
  GDBLayer_t* layer = fp ? GDBGetLayer(fp, port->GetLayerNumber(0, kMDefaultLayers)) : nullptr;
  if (!layer) return false;
  GDBGetProjectionInfo(layer, georef);
  // Neither the vertices nor the pixel size parameters are consulted in this case, so even an
  // empty layer gets an area. Here pixel_y is positive, unlike the negative one set at the end.
  if (strncasecmp(georef->geosys, "PIXEL", 5) == 0) {
    window[2] = window[3] = 512;
    georef->ul_x = georef->ul_y = 0;
    georef->pixel_x = 1;
    georef->pixel_y = 1;
    return true;
  }
  double x0, y0, x1, y1;
  if (!VectorLayerExtents(layer, &x0, &y0, &x1, &y1)) return false;
  const MParameter* xp = module->GetNamedParameter("XPixSize");
  const MParameter* yp = module->GetNamedParameter("YPixSize");
  // A missing parameter counts as 0 and is refused by the test for positive sizes below.
  double xs = xp ? xp->GetDoubleValue() : 0, ys = yp ? yp->GetDoubleValue() : 0;
  if (strncasecmp(georef->geosys, "LONG", 4) == 0) {
    constexpr double kDegreesPerMetre = 9.00900900900901e-6;
    const double kDegree = std::acos(-1.0) / 180;
    ys *= kDegreesPerMetre;
    xs *= kDegreesPerMetre * std::fabs(std::cos((y0 + y1) / 2 * kDegree));
  }
  // Written as a negated comparison so that a NaN is refused along with zero and negative sizes.
  if (!(xs > 0) || !(ys > 0)) return false;
  // The extra pixel takes in a vertex lying exactly on the far edge: an extent of 90 at size 30
  // gives 3 + 1 = 4 pixels, and 100 also gives 4. A single point gives 1 x 1.
  const double w = std::floor((x1 - x0) / xs) + 1, h = std::floor((y1 - y0) / ys) + 1;
  // Checked while still a double, because converting a value beyond the int range is undefined.
  if (w > 2147483647.0 || h > 2147483647.0) return false;
  window[2] = static_cast<int>(w);
  window[3] = static_cast<int>(h);
  georef->ul_x = x0;
  georef->ul_y = y1;
  georef->pixel_x = xs;
  // Negative because rows run down from the top edge at y1.
  georef->pixel_y = -ys;
  return true;
}

bool SetupVectorAreaRaster(MModule* module, MPort* input, MPort* output, FILE** fp, int* channel, int window[4]) {
  ProjInfo_t georef;
  // A missing area raises, while a failure to set up the layer only answers false, so callers have
  // to expect both. The file and channel are written only after the setup worked.
  if (!GetVectorLayerRasterArea(input, &georef, module, window))
    IMPError(-1, IMP_ERROR, "The output raster's size cannot be found from the points and XPixSize, YPixSize.\n");
  if (!output->SetupRasterLayers(1, window[2], window[3], 4, &georef)) return false;
  *fp = output->GetLayerFile(0, kMDefaultLayers);
  *channel = output->GetLayerNumber(0, kMDefaultLayers);
  return *fp != nullptr;
}

bool GetOutputRasterArea(MModule* module, const char* pointPort, const char* areaPort, const char* bitmapPort,
                         ProjInfo_t* georef, int window[4]) {
  for (const char* name : {bitmapPort, areaPort}) {
    MPort* port = name ? module->GetNamedPort(name) : nullptr;
    // A null name, a missing port and a port without layers all pass the choice on to the next
    // candidate.
    if (!port || port->GetLayerCount(kMDefaultLayers) <= 0) continue;
    FILE* fp = port->GetLayerFile(0, kMDefaultLayers);
    InitProjInfo(georef, 0);
    GDBProjectionIO(fp, 0, georef);
    window[0] = window[1] = 0;
    window[2] = GDBChanXSize(fp);
    window[3] = GDBChanYSize(fp);
    // The first port with layers settles the matter: if its file has no size the answer is false,
    // and later candidates are not tried.
    return window[2] > 0 && window[3] > 0;
  }
  return GetVectorLayerRasterArea(module->GetNamedPort(pointPort), georef, module, window);
}

// ---- regions and row buckets ----

int32_t RegionList::Add(RegionRecord* record) {
  // Numbered before the copy is stored, so both carry the number. It is one more than the index
  // the copy gets, which is what Get relies on.
  record->number = Count() + 1;
  records_.push_back(*record);
  return record->number;
}

// The pointer leads into the vector, so a later Add may move the records and leave it dangling.
const RegionRecord* RegionList::Get(int32_t n) const { return n >= 1 && n <= Count() ? &records_[n - 1] : nullptr; }

// A negative count becomes 0. The member count_ is declared before heads_ and so is ready when
// heads_ is sized from it.
RowBucketTable::RowBucketTable(int32_t buckets)
    : count_(buckets > 0 ? buckets : 0), heads_(static_cast<size_t>(count_), nullptr) {}

RowBucketTable::~RowBucketTable() {
  for (RowBucketNode* head : heads_)
    while (head) {
      // Read before the delete, as the link goes with the node.
      RowBucketNode* next = head->next;
      delete head;
      head = next;
    }
}

void RowBucketTable::Push(int32_t k, std::unique_ptr<RowBucketNode> node) {
  // Checked before the release, so a refused node is still owned by the argument and is destroyed
  // on return.
  if (!node || k < 1 || k > count_) return;
  RowBucketNode* raw = node.release();
  // The last node pushed is the first popped: pushing A then B makes Pop answer B, then A.
  raw->next = heads_[k - 1];
  heads_[k - 1] = raw;
}

std::unique_ptr<RowBucketNode> RowBucketTable::Pop(int32_t k) {
  if (k < 1 || k > count_ || !heads_[k - 1]) return nullptr;
  RowBucketNode* head = heads_[k - 1];
  heads_[k - 1] = head->next;
  // Cut so that the caller's node keeps no link to one the table still owns.
  head->next = nullptr;
  return std::unique_ptr<RowBucketNode>(head);
}

int32_t RowBucketTable::BucketOf(const VPRR& range, int32_t first, int32_t last, int32_t step) const {
  // Widened to 64 bits so the subtraction below cannot overflow.
  const int64_t ymax = range.nYMax, ymin = range.nYMin;
  if (ymax < first || ymin > last || ymin < first || step <= 0) return 1;
  // With first 0, step 10 and 5 buckets, a ymin of 35 gives 34 / 10 = 3, a ymin of 5 gives 0 and
  // is raised to 1, and a ymin of 200 gives 19 and is held to 5.
  int64_t k = (ymin - first - 1) / step;
  if (k < 1) k = 1;
  // Comes last, so a table without buckets gives 0, which Push and Pop refuse.
  if (k > count_) k = count_;
  return static_cast<int32_t>(k);
}

void RowBucketTable::SetTag(const char* tag, int32_t t) {
  if (t < 0) return;
  const size_t need = static_cast<size_t>(t) + 1;
  // Setting tag 5 first makes 2048 entries, and tag 3000 then makes 4096. Tag 10000 would next
  // need 10001, more than 4096 + 2048, and gets exactly that.
  if (need > tags_.size()) tags_.resize(std::max(need, tags_.size() + 2048), nullptr);
  // Only the pointer is kept, so the text must outlive its use through GetTag.
  tags_[static_cast<size_t>(t)] = tag;
  if (t > highest_) highest_ = t;
}

const char* RowBucketTable::GetTag(int32_t t) const {
  return t >= 0 && static_cast<size_t>(t) < tags_.size() ? tags_[static_cast<size_t>(t)] : nullptr;
}

// ---- segment clipping ----

IntPoint::IntPoint(double ux, double uy)
    : x(static_cast<int32_t>(VPRR::UU2Uors(ux))), y(static_cast<int32_t>(VPRR::UU2Uors(uy))) {}

namespace {

// Both ends count as within, so a point on the window's border is not outside.
bool Within(int64_t v, int64_t low, int64_t high) { return v >= low && v <= high; }

}  // namespace

// The other coordinate must lie within the window too. For x 10..20 and y 0..5, (10, 3) is on the
// left border but (10, 9) is not, while the corner (10, 0) is on the left and the bottom at once.
int ClipPoint::OnLeft() const {
  return point_.x == window_.nXMin && Within(point_.y, window_.nYMin, window_.nYMax) ? 1 : 0;
}
int ClipPoint::OnRight() const {
  return point_.x == window_.nXMax && Within(point_.y, window_.nYMin, window_.nYMax) ? 1 : 0;
}
int ClipPoint::OnBottom() const {
  return point_.y == window_.nYMin && Within(point_.x, window_.nXMin, window_.nXMax) ? 1 : 0;
}
int ClipPoint::OnTop() const {
  return point_.y == window_.nYMax && Within(point_.x, window_.nXMin, window_.nXMax) ? 1 : 0;
}
int ClipPoint::Outside() const {
  return !Within(point_.x, window_.nXMin, window_.nXMax) || !Within(point_.y, window_.nYMin, window_.nYMax) ? 1 : 0;
}
int ClipPoint::OnBorder() const { return OnLeft() || OnRight() || OnBottom() || OnTop() ? 1 : 0; }
int ClipPoint::Classify() const {
  // Tested first, so a point on the extension of a border line beyond the window gives 3 and not
  // 2.
  if (Outside()) return 3;
  if (point_.x == window_.nXMin || point_.x == window_.nXMax || point_.y == window_.nYMin || point_.y == window_.nYMax)
    return 2;
  return 1;
}

void RangeClipper::ClipSegment(const IntPoint& a, const IntPoint& b, std::vector<ClipPoint>* list) const {
  list->clear();
  list->emplace_back(a, window_);
  list->emplace_back(b, window_);
  const VPRR& w = window_;
  // These references hold only until the first insert, which may move the elements, so they are
  // used just for the early exits.
  const ClipPoint& ca = (*list)[0];
  const ClipPoint& cb = (*list)[1];
  if ((a.x < w.nXMin && b.x < w.nXMin) || (a.x > w.nXMax && b.x > w.nXMax) || (a.y > w.nYMax && b.y > w.nYMax) ||
      (a.y < w.nYMin && b.y < w.nYMin))
    return;
  if (!ca.Outside() && !ca.OnBorder() && !cb.Outside() && !cb.OnBorder()) return;
  // The window is convex, so a segment between two border points has no crossings beyond its own
  // ends.
  if (ca.OnBorder() && cb.OnBorder()) return;

  // Working ends that move towards the window; the list keeps a and b themselves.
  IntPoint p = a, q = b;
  // Where the next crossing goes. One found from p's side advances it and one from q's side does
  // not, so p's crossing comes before q's whichever is found first.
  size_t i = 1;
  // The crossing of the line through p and q with x = edge (or y = edge),
  // truncated towards zero.
  auto atX = [&](int32_t edge) {
    // The division cannot be by zero: this runs only when exactly one end is beyond a vertical
    // edge, so the x values differ. Differences are taken in 64 bits and multiplied as long
    // double, since 32 bits could overflow.
    const long double t = static_cast<long double>(edge - static_cast<int64_t>(p.x)) *
                          (static_cast<int64_t>(q.y) - p.y) / (static_cast<int64_t>(q.x) - p.x);
    // From (0, 0) to (30, 10) with the edge at 10, t is 3.33 and the crossing is (10, 3).
    return IntPoint(edge, static_cast<int32_t>(p.y + static_cast<int64_t>(std::trunc(t))));
  };
  auto atY = [&](int32_t edge) {
    const long double t = static_cast<long double>(edge - static_cast<int64_t>(p.y)) *
                          (static_cast<int64_t>(q.x) - p.x) / (static_cast<int64_t>(q.y) - p.y);
    return IntPoint(static_cast<int32_t>(p.x + static_cast<int64_t>(std::trunc(t))), edge);
  };
  struct Edge {
    bool vertical;
    int32_t at;
    int side;  // -1: beyond when below `at`, 1: when above
  };
  // Each edge works on the ends the earlier ones moved. With x 10..20 and y 0..5, the segment (0,
  // 0) to (40, 8) gets (10, 2) at the left edge and (20, 4) at the right, and the list reads (0,
  // 0), (10, 2), (20, 4), (40, 8).
  const Edge edges[] = {{true, w.nXMin, -1}, {true, w.nXMax, 1}, {false, w.nYMin, -1}, {false, w.nYMax, 1}};
  for (const Edge& e : edges) {
    auto beyond = [&](const IntPoint& pt) {
      const int32_t v = e.vertical ? pt.x : pt.y;
      return e.side < 0 ? v < e.at : v > e.at;
    };
    const bool pBeyond = beyond(p), qBeyond = beyond(q);
    if (!pBeyond && !qBeyond) continue;
    // Both beyond one edge: the rest of the segment misses the window.
    if (pBeyond && qBeyond) break;
    // Computed before either end moves, because the lambdas read p and q by reference.
    const IntPoint crossing = e.vertical ? atX(e.at) : atY(e.at);
    if (pBeyond) {
      p = crossing;
      const ClipPoint moved(p, w);
      // A crossing with one edge's line may still lie outside another edge; then it only becomes
      // the new p. One equal to q is left out, as it would add a piece of no length.
      if (!moved.Outside() && p != q) list->insert(list->begin() + static_cast<std::ptrdiff_t>(i++), moved);
    } else {
      q = crossing;
      const ClipPoint moved(q, w);
      if (!moved.Outside() && q != p) list->insert(list->begin() + static_cast<std::ptrdiff_t>(i), moved);
    }
  }
}

// ---- field map ----

LayerFieldMap::LayerFieldMap(GDBLayer_t* source, GDBLayer_t* target) : source_(source), target_(target) {
  const int n = source ? GDBGetNumFields(source) : 0;
  if (n > 0 && target && GDBGetNumFields(target) == n) {
    // Assumed until a position differs. Layers without fields never get here and keep 0.
    same_ = 1;
    for (int f = 0; f < n && same_; ++f)
      if (strcasecmp(GDBGetFieldName(source, f), GDBGetFieldName(target, f)) != 0 ||
          GDBGetFieldType(source, f) != GDBGetFieldType(target, f))
        same_ = 0;
  }
  // With equal structures the map stays empty, as CopyRecord then does not use it.
  if (same_ || !target) return;
  for (int f = 0; f < n; ++f) {
    const int index = GDBGetFieldIndex(target, GDBGetFieldName(source, f));
    // Source fields NAME, AREA and target fields AREA, NAME of matching types give 0 to 1 and 1 to
    // 0. A field whose name is missing or whose type differs is left out.
    if (index >= 0 && GDBGetFieldType(target, index) == GDBGetFieldType(source, f)) map_.emplace(f, index);
  }
}

// Both shapes must exist already, as only values are set. With an empty map nothing is written and
// the answer is still 1.
int LayerFieldMap::CopyRecord(int sourceId, int targetId) const {
  if (same_) {
    GDBSetRecord(target_, targetId, GDBGetRecordRef(source_, sourceId));
    return 1;
  }
  for (const auto& entry : map_) {
    const int type = GDBGetFieldType(source_, entry.first);
    if (type == 5) continue;
    if (type == 3) {
      const char* value = GDBGetValueString(source_, sourceId, entry.first);
      // A null text becomes an empty one, and the copy keeps the value apart from the source
      // layer's storage while it is written.
      const std::string text = value ? value : "";
      GDBSetValueString(target_, targetId, entry.second, text.c_str());
    } else {
      GDBSetValue(target_, targetId, entry.second, GDBGetValue(source_, sourceId, entry.first));
    }
  }
  return 1;
}
