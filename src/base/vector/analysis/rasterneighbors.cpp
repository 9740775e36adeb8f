// Neighbours of the classes of a thematic raster: 4-connected class regions,
// class boundary lengths from the raster perimeter calculator, and the
// forest of classes lying within the outer boundary of others.
#include "base/vector/analysis/rasterneighbors.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>

#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/raster/rasterattr.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layerselection.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/nls.h"
#include "base/low/utilities.h"
#include "base/vector/analysis/vectorneighbors.h"
#include "base/vector/geometry/shapegroup.h"

namespace {

// Feeds the grouping's lines to the perimeter calculator.
class PerimeterLines : public RasterLineSink {
 public:
  // The calculator is borrowed, not owned. Through this sink it gets each line during the
  // grouping's own pass, so groups and perimeters come out of one run over the raster.
  explicit PerimeterLines(ComputeRasterPerimeter* perimeter) : perimeter_(perimeter) {}
  void Process(int line, const float* previous, const float* current) override {
    perimeter_->Process(line, previous, current);
  }

 private:
  ComputeRasterPerimeter* perimeter_;
};

float ClassOf(const GroupPixels* g) { return g->values.empty() ? g->key : *g->values.begin(); }

}  // namespace

NeighborTHMRaster::NeighborTHMRaster(const LayerDef& input) : Input(input) {}

NeighborTHMRaster::~NeighborTHMRaster() {
  for (auto& entry : Groups) delete entry.second;
}

float NeighborTHMRaster::GetInLayerNoData() const {
  const char* text = GDBFetchMetaDataEntry(Input.GetFILEPtr(), 2, Input.GetIndex(), "NO_DATA_VALUE");
  // As a float the default rounds to 2147483648, the value GetPixelFromId gives an id without a
  // class; such ids then equal NoData and the searches skip them when the layer states no value of
  // its own.
  return text ? static_cast<float>(std::atof(text)) : 2147483647.0f;
}

// Gives -2 without a joined layer, -1 when records join by their own id, and otherwise the key
// field's number; GetPixelFromId and InitRasterGroups choose by these.
int NeighborTHMRaster::GetLinkedKeyField() const {
  int key = -2;
  if (!GDBRasterGetJoinLayer(Input.GetFILEPtr(), Input.GetIndex(), &key)) return -2;
  return key;
}

float NeighborTHMRaster::GetPixelFromId(int id) const {
  if (KeyField == -1) return static_cast<float>(id);
  if (KeyField < -1 || !Linked) return 2147483648.0f;
  return static_cast<float>(GDBGetValue(Linked, id, KeyField));
}

bool NeighborTHMRaster::IsShapeIdSelected(int id) const {
  return std::find(IdList.begin(), IdList.end(), id) != IdList.end();
}

bool NeighborTHMRaster::InitRasterGroups() {
  // Prepares the groups, perimeters and class map once. Ready is set at the very end, so a run
  // that failed or was cancelled starts over at the next call.
  if (Ready) return true;
  NoData = GetInLayerNoData();
  KeyField = GetLinkedKeyField();
  Linked = KeyField >= -1 ? Input.GetGDBLayer() : nullptr;
  ShapeGroup grouping;
  if (Linked) grouping.SetShapeIds(Linked, 0);
  grouping.SetLayer(Input.GetFILEPtr(), Input.GetType(), Input.GetIndex(), 0);
  if (KeyField >= 0 && !grouping.AttrGrouping(&KeyField, 1, nullptr, nullptr)) return false;
  // The calculator must be set up before the grouping, which feeds it the lines as it goes.
  Perimeter.SetParameters(Input.GetFILEPtr(), NoData);
  Perimeter.SetCreateOption(PERI_WITH_NEIGHBOURS);
  PerimeterLines lines(&Perimeter);
  for (auto& entry : Groups) delete entry.second;
  Groups.clear();
  if (!grouping.RasterGrouping(Groups, Progress, ProgressData, &lines)) return false;
  ClassMap.clear();
  // A join on the record's own id gives each id its class; the key field
  // otherwise, the first record of a value keeping it.
  if (Linked)
    for (int id = GDBGetFirst(Linked); id != -1; id = GDBGetNext(Linked, id)) ClassMap.emplace(GetPixelFromId(id), id);
  Ready = true;
  return true;
}

// Calls the progress function only past the threshold, which grows by 0.01 a call: with 1000 items
// it is called for item 1 and next for item 11. Returns false only when that function returns 0,
// which the searches take as a cancel.
bool NeighborTHMRaster::Report(double fraction, double* threshold, const char* format, double value, bool integer) {
  if (!Progress || fraction <= *threshold) return true;
  *threshold += 0.01;
  // The message lives in one of the formatter's own buffers.
  const char* message = integer ? MkName(NLSLookup(format), static_cast<int>(value)) : MkName(NLSLookup(format), value);
  return Progress(fraction, message, ProgressData) != 0;
}

// The five lists run in parallel, so every row has to be added here to keep them the same length.
// A shared length of 3 out of 12 gives 25 percent; a total of 0 gives 0.
void NeighborTHMRaster::AddRow(int input, int neighbor, int level, double shared, double total) {
  RowInputs.push_back(input);
  RowNeighbors.push_back(neighbor);
  RowLevels.push_back(level);
  RowShared.push_back(shared);
  RowPercent.push_back(total > 0 ? 100.0 * shared / total : 0.0);
}

void NeighborTHMRaster::PublishRows() {
  // The arrays of the previous run are released first, so pointers a caller took from it end here.
  // Count is taken before the row lists are cleared.
  std::free(InputIds);
  std::free(NeighborIds);
  std::free(Levels);
  std::free(SharedPerimeters);
  std::free(SharedPercentages);
  Count = static_cast<int>(RowInputs.size());
  InputIds = NeighborHeapCopy(RowInputs);
  NeighborIds = NeighborHeapCopy(RowNeighbors);
  Levels = NeighborHeapCopy(RowLevels);
  SharedPerimeters = NeighborHeapCopy(RowShared);
  SharedPercentages = NeighborHeapCopy(RowPercent);
  RowInputs.clear();
  RowNeighbors.clear();
  RowLevels.clear();
  RowShared.clear();
  RowPercent.clear();
}

bool NeighborTHMRaster::SetNeighborArray() {
  const int capacity = Perimeter.GetNumEntries() + (OutsideReport ? Perimeter.GetNumPixels() : 0);
  RowInputs.clear();
  return capacity > 0;
}

void NeighborTHMRaster::Run() {
  if (!InitRasterGroups()) return;
  IdList.clear();
  // An empty IdList means every class, so a selection that is empty or not asked for leaves it
  // empty.
  if (SelectedOnly && Linked && GDBGetLayerSelectionCount(Linked) > 0) {
    const int* selected = GDBGetLayerSelectionRef(Linked);
    IdList.assign(selected, selected + GDBGetLayerSelectionCount(Linked));
  }
  if (Operation == NGHBR_ADJACENT) {
    if (SetNeighborArray()) FindAdjacentAllNeighbors();
  } else if (Operation == NGHBR_CONTAIN) {
    FindContainAllNeighbors();
  } else {
    FindInsideAllNeighbors();
  }
  PublishRows();
}

void NeighborTHMRaster::Run(int id) {
  if (!InitRasterGroups()) return;
  IdList.assign(1, id);
  const float value = GetPixelFromId(id);
  if (value != NoData) {
    if (Operation == NGHBR_ADJACENT) {
      if (SetNeighborArray()) FindAdjacentOneNeighbors(value, id);
    } else if (Operation == NGHBR_CONTAIN) {
      FindContainAllNeighbors();
    } else {
      FindInsideAllNeighbors();
    }
  }
  PublishRows();
}

// ---- adjacency ----

void NeighborTHMRaster::FindAdjacentAllNeighbors() {
  std::vector<int> ids = IdList;
  if (ids.empty() && Linked)
    for (int id = GDBGetFirst(Linked); id != -1; id = GDBGetNext(Linked, id)) ids.push_back(id);
  double threshold = 0;
  for (size_t k = 0; k < ids.size(); ++k) {
    if (!Report(static_cast<double>(k) / ids.size(), &threshold, "Finding Area Neighbor: %i", ids[k], true)) return;
    const float value = GetPixelFromId(ids[k]);
    if (value != NoData) FindAdjacentOneNeighbors(value, ids[k]);
  }
}

void NeighborTHMRaster::FindAdjacentOneNeighbors(float value, int id) {
  if (Perimeter.GoToPixel(value) != 1) return;
  const double total = Perimeter.GetPixelPerimeter();
  double shared = 0;
  for (int more = Perimeter.GotoFirstNeighbor(); more == 1; more = Perimeter.GotoNextNeighbor()) {
    auto record = ClassMap.find(Perimeter.GetNgbrPixel());
    // A neighbour without a record gets no row, and its length is left out of shared, so it counts
    // as outside in the last row.
    if (record == ClassMap.end()) continue;
    const double length = Perimeter.GetNgbrPixelPerimeter();
    AddRow(id, record->second, 1, length, total);
    shared += length;
  }
  // The rest of the boundary goes in one row with neighbour -1: a total of 12 with neighbours of 5
  // and 4 leaves 3, 25 percent. The small margin keeps rounding from making a row.
  if (OutsideReport && total - shared > 1e-6) AddRow(id, -1, 1, total - shared, total);
}

// ---- containment ----

namespace {

struct GroupBox {
  int x0, y0, x1, y1;
};

GroupBox BoxOf(const GroupPixels* g) {
  GroupBox b{1 << 30, g->firstLine, -1, g->firstLine + static_cast<int>(g->lines.size()) - 1};
  for (const auto& line : g->lines)
    for (const PixelRun& run : line) {
      b.x0 = std::min(b.x0, static_cast<int>(run.first));
      b.x1 = std::max(b.x1, static_cast<int>(run.last));
    }
  return b;
}

// One pixel of growth lets boxes that merely touch meet: one ending at column 4 and one starting
// at 5 pass. It is a cheap test before the flood fill in IsContained.
bool GrownBoxesMeet(const GroupBox& a, const GroupBox& b) {
  return a.x0 - 1 <= b.x1 && b.x0 <= a.x1 + 1 && a.y0 - 1 <= b.y1 && b.y0 <= a.y1 + 1;
}

}  // namespace

const GroupPixels* NeighborTHMRaster::FirstMeetingOwner(const std::vector<const GroupPixels*>& owners,
                                                        const GroupPixels* candidate) {
  const GroupBox box = BoxOf(candidate);
  for (const GroupPixels* owner : owners)
    if (GrownBoxesMeet(BoxOf(owner), box)) return owner;
  return nullptr;
}

// The owner's outer boundary encloses the pixels that the outside cannot
// reach without crossing the owner; with 4-connected regions the outside
// passes between pixels that touch at a corner only.
bool NeighborTHMRaster::IsContained(const GroupPixels* owner, const GroupPixels* candidate) {
  const GroupBox box = BoxOf(owner);
  // One empty cell is added on every side, so columns 10 to 14 take 7 cells and column 10 lands at
  // index 1. The border joins the outside all round, and a fill from one corner reaches all of it.
  const int w = box.x1 - box.x0 + 3, h = box.y1 - box.y0 + 3;
  // Each owner is filled once and kept under its pointer, which holds only while Groups is
  // unchanged; FillContainOrders empties the cache before and after use.
  auto found = Filled.find(owner);
  if (found == Filled.end()) {
    std::vector<std::vector<char>> grid(static_cast<size_t>(h), std::vector<char>(static_cast<size_t>(w), 0));
    for (size_t l = 0; l < owner->lines.size(); ++l)
      for (const PixelRun& run : owner->lines[l])
        for (int x = run.first; x <= run.last; ++x) grid[l + 1][static_cast<size_t>(x - box.x0 + 1)] = 1;
    std::deque<std::pair<int, int>> open{{0, 0}};
    // Cells are 1 for the owner, 2 for outside and 0 for not reached. A cell is marked when it is
    // queued, not when it is taken out, so none enters the queue twice.
    grid[0][0] = 2;
    while (!open.empty()) {
      const auto [x, y] = open.front();
      open.pop_front();
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          const int nx = x + dx, ny = y + dy;
          if (nx < 0 || ny < 0 || nx >= w || ny >= h || grid[ny][nx] != 0) continue;
          grid[ny][nx] = 2;
          open.push_back({nx, ny});
        }
    }
    found = Filled.emplace(owner, std::move(grid)).first;
  }
  if (candidate->lines.empty() || candidate->lines[0].empty()) return false;
  // One pixel speaks for the whole candidate: its region is 4-connected and shares no pixel with
  // the owner, so it cannot lie on both sides of the owner's boundary. The leftmost run of its
  // first line supplies it.
  int column = candidate->lines[0][0].first;
  for (const PixelRun& run : candidate->lines[0]) column = std::min(column, static_cast<int>(run.first));
  const int gx = column - box.x0 + 1, gy = candidate->firstLine - box.y0 + 1;
  if (gx < 0 || gy < 0 || gx >= w || gy >= h) return false;
  return found->second[gy][gx] == 0;
}

void NeighborTHMRaster::FillContainOrders(std::vector<std::unique_ptr<ContainNode>>& forest) {
  Placed.clear();
  Filled.clear();
  double threshold = 0;
  size_t visited = 0;
  for (const auto& entry : Groups) {
    const float value = ClassOf(entry.second);
    if (!Report(static_cast<double>(visited++) / Groups.size(), &threshold, "Finding containing order of pixel: %f",
                value, false))
      break;
    if (HasRecord(value) && !Placed.count(value)) FillPixelContainOrders(value, forest);
  }
  Filled.clear();
}

// Builds the tree under one class; one enclosed region is enough to place a class. Where 3
// surrounds 5 and 5 surrounds 7, candidate 5 is placed under 3, its own search then places 7 under
// 5, and candidate 7 is skipped as already placed, although 3 encloses it too.
void NeighborTHMRaster::FillPixelContainOrders(float value, std::vector<std::unique_ptr<ContainNode>>& forest) {
  std::vector<const GroupPixels*> owners;
  for (const auto& entry : Groups)
    if (ClassOf(entry.second) == value) owners.push_back(entry.second);
  Placed.insert(value);
  auto root = std::make_unique<ContainNode>();
  root->value = value;
  std::vector<const GroupPixels*> candidates;
  for (const auto& entry : Groups)
    if (!Placed.count(ClassOf(entry.second))) candidates.push_back(entry.second);
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const GroupPixels* a, const GroupPixels* b) { return ClassOf(a) < ClassOf(b); });
  for (const GroupPixels* candidate : candidates) {
    const float inner = ClassOf(candidate);
    if (Placed.count(inner)) continue;
    const GroupPixels* owner = FirstMeetingOwner(owners, candidate);
    if (!owner || !IsContained(owner, candidate)) continue;
    Placed.insert(inner);
    auto child = std::make_unique<ContainNode>();
    child->value = inner;
    FindInsidePixels(*child, inner);
    root->children.push_back(std::move(child));
  }
  if (!root->children.empty()) forest.push_back(std::move(root));
}

// The same search one level down, recursing at each class it places. It ends because every call
// follows a new entry in Placed, which only grows during the search.
void NeighborTHMRaster::FindInsidePixels(ContainNode& node, float value) {
  std::vector<const GroupPixels*> owners;
  for (const auto& entry : Groups)
    if (ClassOf(entry.second) == value) owners.push_back(entry.second);
  for (const auto& entry : Groups) {
    const float inner = ClassOf(entry.second);
    if (Placed.count(inner)) continue;
    for (const auto& other : Groups) {
      if (Placed.count(inner)) break;
      if (ClassOf(other.second) != inner) continue;
      const GroupPixels* owner = FirstMeetingOwner(owners, other.second);
      if (!owner || !IsContained(owner, other.second)) continue;
      Placed.insert(inner);
      auto child = std::make_unique<ContainNode>();
      child->value = inner;
      FindInsidePixels(*child, inner);
      node.children.push_back(std::move(child));
    }
  }
}

void NeighborTHMRaster::AddDecentPixelsToMap(float container, int level, const ContainNode& node) {
  if (!HasRecord(container) || Perimeter.GoToPixel(container) != 1) return;
  const double total = Perimeter.GetPixelPerimeter();
  if (!HasRecord(node.value)) return;
  // HasRecord comes before each use of ClassMap[...], because indexing a missing class would
  // insert an entry with id 0. The shared length is the one between the container and this class
  // directly, at whatever depth the class lies.
  AddRow(ClassMap[container], ClassMap[node.value], level, Perimeter.GetPerimeter(container, node.value), total);
  for (const auto& child : node.children)
    if (child->value != NoData && HasRecord(child->value)) AddDecentPixelsToMap(container, level + 1, *child);
}

// First gives the node rows for its descendants, then does the same for its children. With 3
// around 5 around 7 and no ids listed: 3-5 at level 1, 3-7 at level 2, then 5-7 at level 1.
void NeighborTHMRaster::SetCurrentPixelToMap(const ContainNode& node) {
  for (const auto& child : node.children)
    if (child->value != NoData) AddDecentPixelsToMap(node.value, 1, *child);
  for (const auto& child : node.children)
    if (IdList.empty() || (HasRecord(child->value) && IsShapeIdSelected(ClassMap[child->value])))
      SetCurrentPixelToMap(*child);
}

// A container is reported when no ids are listed or its own is; otherwise
// its topmost listed descendants are.
void NeighborTHMRaster::ReportContainer(const ContainNode& node) {
  if (node.value == NoData) {
    for (const auto& child : node.children) ReportContainer(*child);
    return;
  }
  if (IdList.empty() || (HasRecord(node.value) && IsShapeIdSelected(ClassMap[node.value]))) {
    SetCurrentPixelToMap(node);
    return;
  }
  for (const auto& child : node.children) {
    if (child->value == NoData) continue;
    ReportContainer(*child);
  }
}

void NeighborTHMRaster::AddToBoundaryMap(const std::vector<std::unique_ptr<ContainNode>>& forest) {
  double threshold = 0;
  for (size_t k = 0; k < forest.size(); ++k) {
    if (!Report(static_cast<double>(k) / forest.size(), &threshold, "Build neighbor relationshaps for pixel: %f",
                forest[k]->value, false))
      return;
    ReportContainer(*forest[k]);
  }
}

void NeighborTHMRaster::FindContainAllNeighbors() {
  std::vector<std::unique_ptr<ContainNode>> forest;
  FillContainOrders(forest);
  AddToBoundaryMap(forest);
}

namespace {

// Every path from a root to a leaf, turned round into a chain in which
// each class's only child is the class that contains it.
void ConvertToInsideVec(const NeighborTHMRaster::ContainNode& node, std::vector<float>& path,
                        std::vector<std::unique_ptr<NeighborTHMRaster::ContainNode>>& chains) {
  // The path 3, 5, 7 is linked from the root on: 3 becomes the child of 5 and 5 the child of 7, so
  // the leaf heads the chain. A class with several leaves below it appears in one chain for each.
  path.push_back(node.value);
  if (node.children.empty()) {
    std::unique_ptr<NeighborTHMRaster::ContainNode> chain;
    for (float value : path) {
      auto link = std::make_unique<NeighborTHMRaster::ContainNode>();
      link->value = value;
      if (chain) link->children.push_back(std::move(chain));
      chain = std::move(link);
    }
    chains.push_back(std::move(chain));
  }
  for (const auto& child : node.children) ConvertToInsideVec(*child, path, chains);
  path.pop_back();
}

}  // namespace

// Turning the trees round lets the containment report serve unchanged: for the chain 7, 5, 3 it
// gives 7 a row for 5 at level 1 and for 3 at level 2, so the input is now the inner class.
void NeighborTHMRaster::FindInsideAllNeighbors() {
  std::vector<std::unique_ptr<ContainNode>> forest, chains;
  FillContainOrders(forest);
  std::vector<float> path;
  for (const auto& root : forest) ConvertToInsideVec(*root, path, chains);
  AddToBoundaryMap(chains);
}
