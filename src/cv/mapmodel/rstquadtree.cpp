// The spatial index's grid (splitting, walking the nodes that meet a box, packing a crowded node's boxes for its
// searches), building and filling it, filing each shape's parts, box and selection queries, and re-filing on events.
#include "cv/mapmodel/rstquadtree.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

#include "base/gdb/vector/fieldvalues.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/debug.h"
#include "base/low/imptime.h"
#include "base/low/vocabulary.h"
#include "base/omxrst/artparams.h"
#include "base/omxrst/artpart.h"
#include "base/omxrst/artunits.h"
#include "base/omxrst/rstevents.h"
#include "base/omxrst/rsttable.h"
#include "base/omxrst/tkvlut.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnvectorlayer.h"
#include "base/xom/events.h"
#include "cv/app/mapevents.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/pvrtable.h"
#include "cv/mapmodel/renderstylemgr.h"
#include "cv/mapmodel/rst.h"
#include "cv/mapmodel/rstdefault.h"
#include "cv/mapmodel/selection.h"
#include "cv/mapmodel/shapeevents.h"
#include "cv/mapmodel/stylekeyindex.h"

namespace {

enum { kLevels = 5, kDefaultListType = 8, kGrowth = 32768 };

// Result arrays grow by whole blocks, counted in 64 bits.
template <class T>
void Append(T** array, int* count, T value) {
  if (*count % kGrowth == 0) {
    const size_t room = static_cast<size_t>(*count) + kGrowth;
    *array = static_cast<T*>(std::realloc(*array, room * sizeof(T)));
  }
  (*array)[(*count)++] = value;
}

}  // namespace

// A search of a node's own list would test every item of it, and a
// crowded layer leaves thousands in one square of the fixed grid. The
// boxes are packed instead: sorted by their centres across, cut into
// slices, sorted up each slice and grouped by kFanout, the groups' boxes
// grouped again up to a last few. Each box keeps its item's place in the
// list's walk, so that a search answers the items in the list's order.
struct RSTQuadtree::ItemIndex {
  struct Box {
    double lowX, lowY, highX, highY;
  };
  // An item beside its box: its place in the list's walk and what a
  // search asks of it, read when packed (an item's shape id, part
  // reference and box do not change after it was filed), so that a
  // search reads the item itself only to hand it out. The part index of
  // a reference the item owns stays as made; one shared with the layer's
  // render style is re-bound in place and is read at each search.
  struct Item {
    uint32_t place;
    int shapeId;
    int part;
    const StylePartRef* shared;
    LayerPVREntry* entry;
  };
  bool packed = false;
  uint64_t changes = 0;
  // levels[0] the items' boxes in packed order beside the items; level
  // i + 1 the boxes of kFanout boxes of level i at a time.
  std::vector<std::vector<Box>> levels;
  std::vector<Item> items;
};

namespace {

enum { kFanout = 16, kIndexedItems = 64 };

using IndexBox = RSTQuadtree::ItemIndex::Box;

// Strictly, as items are met; a group's box reaches at least as far as
// each of its own, so a group that fails holds no item that passes.
int BoxMeets(const IndexBox& b, const GDBVertex& min, const GDBVertex& max) {
  return b.highX > min.x && b.highY > min.y && b.lowX < max.x && b.lowY < max.y;
}

int PartIndexOf(const LayerPVREntry* e) { return e->partRef ? e->partRef->GetPartIndex() : 0; }

// A centre that does not exist (an unbounded box) is taken at the low
// side, so that the sort compares numbers only.
double Centre(double low, double high) {
  const double c = low / 2 + high / 2;
  return std::isnan(c) ? low : c;
}

void PackIndex(RSTQuadtree::ItemIndex* index, LayerPVRTable* items) {
  struct Slot {
    IndexBox box;
    RSTQuadtree::ItemIndex::Item item;
  };
  std::vector<Slot> slots;
  index->levels.assign(1, {});
  index->items.clear();
  uint32_t place = 0;
  for (LayerPVREntry* e = items->First(); e; e = items->Next(), ++place) {
    const IndexBox box{e->lowX, e->lowY, e->highX, e->highY};
    // A box with a missing coordinate meets nothing.
    if (std::isnan(box.lowX) || std::isnan(box.lowY) || std::isnan(box.highX) || std::isnan(box.highY)) continue;
    const StylePartRef* shared = e->shared ? e->partRef : nullptr;
    slots.push_back({box, {place, e->shapeId, PartIndexOf(e), shared, e}});
  }
  index->packed = true;
  index->changes = items->GetChanges();
  const size_t n = slots.size();
  const size_t groups = (n + kFanout - 1) / kFanout;
  const size_t slice = kFanout * static_cast<size_t>(std::ceil(std::sqrt(static_cast<double>(groups))));
  auto across = [](const Slot& a, const Slot& b) {
    return Centre(a.box.lowX, a.box.highX) < Centre(b.box.lowX, b.box.highX);
  };
  auto up = [](const Slot& a, const Slot& b) {
    return Centre(a.box.lowY, a.box.highY) < Centre(b.box.lowY, b.box.highY);
  };
  std::sort(slots.begin(), slots.end(), across);
  for (size_t at = 0; at < n; at += slice) std::sort(slots.begin() + at, slots.begin() + std::min(n, at + slice), up);
  index->levels[0].reserve(n);
  index->items.reserve(n);
  for (const Slot& s : slots) index->levels[0].push_back(s.box), index->items.push_back(s.item);
  while (index->levels.back().size() > kFanout) {
    const std::vector<IndexBox>& below = index->levels.back();
    std::vector<IndexBox> above;
    above.reserve((below.size() + kFanout - 1) / kFanout);
    for (size_t at = 0; at < below.size(); at += kFanout) {
      IndexBox u{HUGE_VAL, HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
      for (size_t i = at; i < std::min(below.size(), at + kFanout); ++i) {
        u.lowX = std::min(u.lowX, below[i].lowX), u.lowY = std::min(u.lowY, below[i].lowY);
        u.highX = std::max(u.highX, below[i].highX), u.highY = std::max(u.highY, below[i].highY);
      }
      above.push_back(u);
    }
    index->levels.push_back(std::move(above));
  }
}

// The node's packed boxes, up to date with its list; none for a list
// short enough to walk.
RSTQuadtree::ItemIndex* IndexOf(RSTQuadtree::Node* node) {
  if (!node->items || node->items->GetCount() < kIndexedItems) {
    delete node->index;
    node->index = nullptr;
    return nullptr;
  }
  if (!node->index) node->index = new RSTQuadtree::ItemIndex;
  if (!node->index->packed || node->index->changes != node->items->GetChanges()) PackIndex(node->index, node->items);
  return node->index;
}

// The items of the packed boxes at `level` from `first` to `last`
// (exclusive) and below that meet the rectangle, each as its place in the
// walk above its place in the packed order.
void CollectPlaces(const RSTQuadtree::ItemIndex& index, size_t level, size_t first, size_t last, const GDBVertex& min,
                   const GDBVertex& max, std::vector<uint64_t>* places) {
  const std::vector<IndexBox>& boxes = index.levels[level];
  for (size_t i = first; i < last; ++i) {
    if (!BoxMeets(boxes[i], min, max)) continue;
    if (level == 0)
      places->push_back(uint64_t{index.items[i].place} << 32 | i);
    else
      CollectPlaces(index, level - 1, i * kFanout, std::min(index.levels[level - 1].size(), (i + 1) * kFanout), min,
                    max, places);
  }
}

void DeleteNode(RSTQuadtree::Node* node) {
  if (!node) return;
  for (RSTQuadtree::Node* child : node->children) DeleteNode(child);
  delete node->index;
  delete node->items;
  delete node;
}

void Split(RSTQuadtree::Node* node) {
  if (node->level >= kLevels) return;
  const double midX = (node->minX + node->maxX) / 2, midY = (node->minY + node->maxY) / 2;
  const double boxes[4][4] = {{node->minX, midY, midX, node->maxY},
                              {midX, midY, node->maxX, node->maxY},
                              {node->minX, node->minY, midX, midY},
                              {midX, node->minY, node->maxX, midY}};
  for (int i = 0; i < 4; ++i) {
    auto* child = new RSTQuadtree::Node;
    child->minX = boxes[i][0], child->minY = boxes[i][1], child->maxX = boxes[i][2], child->maxY = boxes[i][3];
    child->level = node->level + 1;
    node->children[i] = child;
    Split(child);
  }
}

int Contains(const RSTQuadtree::Node* node, const GDBVertex& low, const GDBVertex& high) {
  return low.x >= node->minX && low.y >= node->minY && high.x <= node->maxX && high.y <= node->maxY;
}

// Touching counts for nodes.
int NodeMeets(const RSTQuadtree::Node* node, const GDBVertex& min, const GDBVertex& max) {
  return max.x >= node->minX && max.y >= node->minY && min.x <= node->maxX && min.y <= node->maxY;
}

// Items must overlap strictly.
int ItemMeets(const LayerPVREntry* e, const GDBVertex& min, const GDBVertex& max) {
  return e->highX > min.x && e->highY > min.y && e->lowX < max.x && e->lowY < max.y;
}

// The items of the node's own list that meet the rectangle strictly, in
// the list's order, each with its shape id and part index (a rebound
// reference may have moved to another part). `places` is room the caller
// lends for the search.
template <class Visit>
void VisitMeetingItems(RSTQuadtree::Node* node, const GDBVertex& min, const GDBVertex& max,
                       std::vector<uint64_t>* places, Visit visit) {
  if (!node->items) return;
  if (RSTQuadtree::ItemIndex* index = IndexOf(node)) {
    places->clear();
    const size_t top = index->levels.size() - 1;
    CollectPlaces(*index, top, 0, index->levels[top].size(), min, max, places);
    std::sort(places->begin(), places->end());
    // The packed boxes are the items' own, so the test of the lowest level
    // was the item's test.
    for (uint64_t place : *places) {
      const RSTQuadtree::ItemIndex::Item& item = index->items[place & 0xffffffffu];
      visit(item.entry, item.shapeId, item.shared ? item.shared->GetPartIndex() : item.part);
    }
    return;
  }
  for (LayerPVREntry* e = node->items->First(); e; e = node->items->Next())
    if (ItemMeets(e, min, max)) visit(e, e->shapeId, PartIndexOf(e));
}
const char* KeyOf(const LayerPVREntry* e) { return e->partRef ? e->partRef->GetKey() : nullptr; }

// Children first, then the node itself.
template <class Visit>
void WalkMeeting(RSTQuadtree::Node* node, const GDBVertex& min, const GDBVertex& max, Visit visit) {
  if (!node || !NodeMeets(node, min, max)) return;
  for (RSTQuadtree::Node* child : node->children) WalkMeeting(child, min, max, visit);
  visit(node);
}

void Unite(GDBVertex* low, GDBVertex* high, double x0, double y0, double x1, double y1) {
  low->x = std::min(low->x, x0), low->y = std::min(low->y, y0);
  high->x = std::max(high->x, x1), high->y = std::max(high->y, y1);
}

int IsPaper(const RSTAbstract* table) { return table && table->GetRstUnit().type == ART_UNITS_PAPER; }

}  // namespace

RSTQuadtree::RSTQuadtree(TYRNMapVectorLayer* layer) : owner(layer) {}

RSTQuadtree::~RSTQuadtree() {
  Unsubscribe();
  if (owner) TYRNRenderStyleMgr::GetInstance()->RemoveLayerStyle(kDefaultListType, owner);
  owner = nullptr;
  DeleteTree();
}

void RSTQuadtree::DeleteTree() {
  // The key index only refers to the items; the nodes own them.
  delete renderMap;
  renderMap = nullptr;
  DeleteNode(root);
  root = nullptr;
  looseItems.clear();
}

int RSTQuadtree::GetCount(int kind) const {
  return kind == 1 ? pointCount : kind == 2 ? lineCount : kind == 3 ? polygonCount : 0;
}

int RSTQuadtree::GetRootItemCount() const { return root && root->items ? root->items->GetCount() : 0; }

void RSTQuadtree::Build() {
  if (root || !owner) return;
  GDBLayer_t* gdb = owner->GetGDBLayer();
  TYRNMapArea* area = owner->GetArea();
  if (!gdb || !area) return;
  const ANCRect ground = area->GetGroundRect();
  GDBVertex low{}, high{};
  if (!GDBCalcExtents(gdb, &low, &high)) low = high = GDBVertex{ground.x0, ground.y0, 0};
  const double groundMinX = std::min(ground.x0, ground.x1), groundMinY = std::min(ground.y0, ground.y1);
  const double groundMaxX = std::max(ground.x0, ground.x1), groundMaxY = std::max(ground.y0, ground.y1);
  root = new Node;
  root->minX = std::min(groundMinX, low.x) * 0.75;
  root->minY = std::min(groundMinY, low.y) * 0.75;
  root->maxX = std::min(groundMaxX, high.x) * 1.25;
  root->maxY = std::min(groundMaxY, high.y) * 1.25;
  Split(root);
  renderMap = new StyleKeyIndex;
  Fill();
  Subscribe();
}

void RSTQuadtree::Drop() {
  DeleteTree();
  pointCount = lineCount = polygonCount = 0;
  layerType = 0;
  if (owner) TYRNRenderStyleMgr::GetInstance()->RemoveLayerStyle(kDefaultListType, owner);
}

void RSTQuadtree::Rebuild() {
  Drop();
  Build();
}

void RSTQuadtree::Fill() {
  ::Debug("Start _FillQuadtree\n");
  char stamp[64];
  const double started = std::atof(IMPTime(stamp, 14));
  GDBLayer_t* gdb = owner->GetGDBLayer();
  layerType = static_cast<int>(GDBGetLayerType(gdb, 0));
  if (layerType != 7) {
    TYRNRenderStyleMgr* styles = TYRNRenderStyleMgr::GetInstance();
    for (const char* key : {"0", "1", "2"}) styles->GetLayerStyle(kDefaultListType, owner)->AddKeyParts(key);
    // Toolkit events are not pumped here: a layer closed from within its
    // own fill would be read after it went.
    int done = 0;
    std::unordered_map<double, double> lengths;
    fillLengths = &lengths;
    // An error trap may unwind the fill: the lengths go with it.
    struct Forget {
      std::unordered_map<double, double>*& lengths;
      ~Forget() { lengths = nullptr; }
    } forget{fillLengths};
    for (int id = GDBGetFirst(gdb); id != -1; id = GDBGetNext(gdb, id)) {
      InsertShape(id, -1, 1);
      if (++done % 10000 == 0) ::Debug("Quadtree shape count %d\n", done);
    }
  }
  const double ended = std::atof(IMPTime(stamp, 14));
  ::Debug("Timer: FillQuadtree %.3f seconds\n", ended - started);
}

int RSTQuadtree::GetShapeKind(int shapeId) {
  if (layerType == 0) return owner ? owner->GetShapeKind(shapeId, -1) : 0;
  return RSTGeometryKindOfType(layerType);
}

char* RSTQuadtree::GetKeyForShape(RSTAbstract* table, int shapeId) {
  GDBLayer_t* gdb = owner ? owner->GetGDBLayer() : nullptr;
  const int type = table ? table->GetRSTType() : 0;
  char text[32];
  if (type == 0) {
    const char* code = gdb ? LUTGetRepCode2(gdb, shapeId) : nullptr;
    if (code && *code) return IMPCopyText(code);
    const char* source = table && table->IsA("RST") ? static_cast<RST*>(table)->GetClassificationSource() : nullptr;
    if (!source || std::strcmp(source, "<Shape Id>") != 0) return nullptr;
  } else if (type != 1) {
    return nullptr;
  }
  std::snprintf(text, sizeof text, "%d", shapeId);
  return IMPCopyText(text);
}

void RSTQuadtree::PaperToLayer(double* length) {
  if (!fillLengths) return owner->PaperDistanceToLayer(length);
  const auto known = fillLengths->find(*length);
  if (known != fillLengths->end()) {
    *length = known->second;
    return;
  }
  const double paper = *length;
  owner->PaperDistanceToLayer(length);
  fillLengths->emplace(paper, *length);
}

void RSTQuadtree::WidenForPart(RSTAbstract* table, ARTPart_t* part, int shapeId, GDBVertex* low, GDBVertex* high) {
  if (!part || !table) return;
  TYRNMapArea* area = owner->GetArea();
  const double scale = area ? area->GetScaleFactor() : 1.0;
  GDBLayer_t* gdb = owner->GetGDBLayer();
  switch (table->GetPrimitiveType(part)) {
    case 1: {
      GDBVertex symbolLow{}, symbolHigh{};
      table->GetSymbolPartBBox(part, symbolLow, symbolHigh);
      int n = 0;
      const GDBVertex* vertices = GDBGetVerticesRef(gdb, shapeId, &n);
      if (!vertices || n <= 0) return;
      double corners[8] = {symbolLow.x,  symbolLow.y,  symbolHigh.x, symbolLow.y,
                           symbolHigh.x, symbolHigh.y, symbolLow.x,  symbolHigh.y};
      double angle = 0.0;
      GDBGetAngleQuickly(gdb, GDBGetShapeRef(gdb, shapeId), &angle);
      const int turn = std::fabs(angle) >= 1e-9;
      const double c = std::cos(angle), s = std::sin(angle);
      double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
      for (int i = 0; i < 4; ++i) {
        double x = corners[2 * i] * scale, y = corners[2 * i + 1] * scale;
        if (IsPaper(table)) PaperToLayer(&x), PaperToLayer(&y);
        const double rx = turn ? x * c - y * s : x, ry = turn ? x * s + y * c : y;
        x0 = std::min(x0, vertices[0].x + rx), y0 = std::min(y0, vertices[0].y + ry);
        x1 = std::max(x1, vertices[0].x + rx), y1 = std::max(y1, vertices[0].y + ry);
      }
      Unite(low, high, x0, y0, x1, y1);
      return;
    }
    case 2: {
      double w = 0, h = 0;
      table->GetLinePartBBox(part, &w, &h);
      if (IsPaper(table)) PaperToLayer(&w), PaperToLayer(&h);
      low->x -= w * scale, low->y -= h * scale;
      high->x += w * scale, high->y += h * scale;
      return;
    }
    case 4: {
      // The text reaches from its anchor at most its length in characters
      // of its size across, one line of its size per line, whatever its
      // turn and alignment; a box that holds it so is all the drawing needs
      // to find it in the tiles it touches.
      double size = 0;
      if (ARTGetPartParam(part, ART_PARAM_SIZE, &size) != 0 || !(size > 0)) return;
      const GDBShape* shape = GDBGetShapeRef(gdb, shapeId);
      const char* text = shape ? GDBGetTextQuickly(gdb, shape) : nullptr;
      if (!text || !*text || shape->nVertices <= 0) return;
      size_t longest = 0, lines = 1;
      for (size_t run = 0; *text; ++text) {
        run = *text == '\n' ? 0 : run + 1;
        lines += *text == '\n';
        longest = std::max(longest, run);
      }
      double reach = size * static_cast<double>(std::max(longest, lines)) * scale;
      if (IsPaper(table)) PaperToLayer(&reach);
      const GDBVertex& at = shape->pasVertices[0];
      Unite(low, high, at.x - reach, at.y - reach, at.x + reach, at.y + reach);
      return;
    }
    default:
      return;
  }
}

LayerPVREntry* RSTQuadtree::File(Node* node, const GDBVertex& low, const GDBVertex& high, const char* key, int priority,
                                 ARTStyle_t* style, ARTPart_t* part, int shapeId) {
  if (!Contains(node, low, high)) {
    if (node != root) return nullptr;
    root->minX = std::min(root->minX, low.x), root->minY = std::min(root->minY, low.y);
    root->maxX = std::max(root->maxX, high.x), root->maxY = std::max(root->maxY, high.y);
  }
  for (Node* child : node->children)
    if (child)
      if (LayerPVREntry* e = File(child, low, high, key, priority, style, part, shapeId)) return e;
  if (!node->items) node->items = new LayerPVRTable;
  const uint8_t own = 0;
  LayerPVREntry* entry = node->items->AddNew(nullptr, owner, key, priority, style, part, shapeId, &low, &high, &own);
  if (!entry) return nullptr;
  entry->node = node;
  if (!entry->partRef) looseItems.emplace(shapeId, entry);
  if (key) entry->SetText(key);
  if (node->smallestId < 0 || shapeId < node->smallestId) node->smallestId = shapeId;
  if (shapeId > node->largestId) node->largestId = shapeId;
  return entry;
}

int RSTQuadtree::InsertPart(RSTAbstract* table, int listType, const char* key, ARTStyle_t* style, int partIndex,
                            GDBVertex* low, GDBVertex* high, int shapeId) {
  ARTPart_t* part = style && partIndex >= 0 && partIndex < style->partCount ? style->parts[partIndex] : nullptr;
  if (style && !part) return 0;
  WidenForPart(table, part, shapeId, low, high);
  LayerPVREntry* entry = File(root, *low, *high, key, part ? part->priority : 0, style, part, shapeId);
  if (entry && renderMap && key && entry->partRef) renderMap->Add(listType, key, entry);
  return entry != nullptr;
}

int RSTQuadtree::InsertShape(int shapeId, int partIndex, int quick) {
  if (!root) Build();
  if (!root || !owner || shapeId == -1) return 0;
  GDBLayer_t* gdb = owner->GetGDBLayer();
  RSTComposite* tables = owner->GetComposite();
  RST* table = tables ? tables->FindShapeRST(gdb, shapeId) : nullptr;
  GDBVertex low{}, high{};
  if (layerType == 2) {
    if (!GDBFindShapeExtents(gdb, shapeId, &low, &high, quick)) return 0;
  } else {
    int n = 0;
    const GDBVertex* vertices = GDBGetVerticesRef(gdb, shapeId, &n);
    if (!vertices || n <= 0) return 0;
    GDBFindExtents(vertices, n, &low, &high);
  }
  const int kind = GetShapeKind(shapeId);
  (kind == 1 ? pointCount : kind == 2 ? lineCount : polygonCount) += kind >= 1 && kind <= 3;
  GDBSetNumOfShapesByType(gdb, pointCount, lineCount, polygonCount);
  int listType = table ? table->GetRSTType() : 0;
  char* key = listType == kDefaultListType ? nullptr : GetKeyForShape(table, shapeId);
  ARTStyle_t* style = table && key && *key ? table->GetStyleByKey(key) : nullptr;
  if (!style || style->partCount <= 0) {
    // The default style of the shape's geometry kind, keyed by its id.
    std::free(key);
    key = nullptr;
    listType = kDefaultListType;
    RSTDefault* fallback = owner->GetDefaultRST();
    if (table && table->IsA("RSTDefault")) fallback = static_cast<RSTDefault*>(table);
    style = fallback ? fallback->GetShapeStyle(gdb, shapeId, 0, kind) : nullptr;
    if (style) {
      char text[32];
      std::snprintf(text, sizeof text, "%d", style->id);
      key = IMPCopyText(text);
    }
    table = fallback;
  }
  int filed = 0;
  if (!style || style->partCount <= 0) {
    filed = InsertPart(nullptr, listType, nullptr, nullptr, -1, &low, &high, shapeId);
  } else if (partIndex < 0) {
    for (int i = 0; i < style->partCount; ++i)
      filed |= InsertPart(table, listType, key, style, i, &low, &high, shapeId);
  } else {
    filed = InsertPart(table, listType, key, style, partIndex, &low, &high, shapeId);
  }
  std::free(key);
  return filed;
}

void RSTQuadtree::RemoveShape(int shapeId) {
  if (!root) return;
  PVREntrySet found;
  for (int type : {0, 1, int{kDefaultListType}}) {
    renderMap->CollectShapeEverywhere(type, shapeId, &found);
    if (!found.empty()) {
      for (LayerPVREntry* e : found) renderMap->RemoveEntry(type, KeyOf(e), renderMap->FindSet(KeyOf(e)), e);
      break;
    }
  }
  // Items without a style are in no key set.
  const auto [first, last] = looseItems.equal_range(shapeId);
  for (auto it = first; it != last; ++it) it->second->nodeTable->Remove(it->second);
  looseItems.erase(first, last);
}

void RSTQuadtree::UpdateShape(int shapeId) {
  DebugOver(2, "RSTQuadtree::UpdateVector: ShapeId = %d\n", shapeId);
  if (!root || !owner) return;
  RemoveShape(shapeId);
  InsertShape(shapeId, -1, 1);
}

LayerPVRTable** RSTQuadtree::QueryBox(int* count, const GDBVertex* min, const GDBVertex* max) {
  if (count) *count = 0;
  if (!root) Build();
  if (!root || !count || !min || !max) return nullptr;
  LayerPVRTable** out = nullptr;
  WalkMeeting(root, *min, *max, [&](Node* node) {
    if (node->items) Append(&out, count, node->items);
  });
  return out;
}

LayerPVREntry** RSTQuadtree::QuerySelected(int* count, const GDBVertex* min, const GDBVertex* max) {
  if (count) *count = 0;
  if (!root) Build();
  Selection* selection = owner ? owner->GetSelection() : nullptr;
  if (!root || !count || !min || !max || !selection || selection->GetCount() <= 0) return nullptr;
  std::vector<int> ids(selection->GetShapeIds(), selection->GetShapeIds() + selection->GetCount());
  std::sort(ids.begin(), ids.end());
  const int first = ids.front(), last = ids.back();
  LayerPVREntry** out = nullptr;
  std::vector<uint64_t> places;
  WalkMeeting(root, *min, *max, [&](Node* node) {
    if (!node->items) return;
    // A node whose ids all lie below or above the selected ones holds none
    // of them; both ends outside its ids is not enough, as the selection
    // may span them.
    if (last < node->smallestId || first > node->largestId) return;
    VisitMeetingItems(node, *min, *max, &places, [&](LayerPVREntry* e, int shapeId, int part) {
      if (part != 0 || shapeId < first || shapeId > last) return;
      if (std::binary_search(ids.begin(), ids.end(), shapeId)) Append(&out, count, e);
    });
  });
  return out;
}

int* RSTQuadtree::QueryShapeIds(int* count, const GDBVertex* min, const GDBVertex* max) {
  if (count) *count = 0;
  if (!root) Build();
  if (!root || !count || !min || !max) return nullptr;
  int* out = nullptr;
  std::vector<uint64_t> places;
  WalkMeeting(root, *min, *max, [&](Node* node) {
    VisitMeetingItems(node, *min, *max, &places, [&](LayerPVREntry*, int shapeId, int part) {
      if (part == 0) Append(&out, count, shapeId);
    });
  });
  return out;
}

void RSTQuadtree::ModifiedStyle(int listType, const char* key, int part, int defer) {
  ::Debug("RSTQuadtree::ModifiedStyle: Key = %s, Part = %d\n", key ? key : "", part);
  if (!renderMap || !key) return;
  PVREntrySet found;
  const int asked = listType;
  renderMap->CollectWithKey(listType, key, &found);
  if (found.empty()) {
    listType = kDefaultListType;
    renderMap->CollectWithKey(listType, key, &found);
  }
  if (found.empty() && part == -1 && asked != kDefaultListType && !defer) return RefileDefaultDrawn(asked, key);
  std::set<int> shapes;
  for (LayerPVREntry* e : found) {
    if (part != -1 && PartIndexOf(e) != part) continue;
    const int shapeId = e->shapeId;
    renderMap->RemoveEntry(listType, KeyOf(e), renderMap->FindSet(KeyOf(e)), e);
    if (defer) continue;
    if (part == -1)
      shapes.insert(shapeId);
    else
      InsertShape(shapeId, part, 1);
  }
  for (int shapeId : shapes) InsertShape(shapeId, -1, 1);
  if (!found.empty()) Redraw();
}

void RSTQuadtree::RefileDefaultDrawn(int listType, const char* key) {
  GDBLayer_t* gdb = owner ? owner->GetGDBLayer() : nullptr;
  RSTComposite* tables = owner ? owner->GetComposite() : nullptr;
  if (!gdb || !tables) return;
  PVREntrySet fallback;
  renderMap->CollectAllOfType(kDefaultListType, &fallback);
  std::set<int> shapes;
  for (LayerPVREntry* e : fallback) {
    RST* table = tables->FindShapeRST(gdb, e->shapeId);
    if (!table || table->GetRSTType() != listType) continue;
    char* shapeKey = GetKeyForShape(table, e->shapeId);
    if (shapeKey && IMPSameName(shapeKey, key)) shapes.insert(e->shapeId);
    std::free(shapeKey);
  }
  for (int id : shapes) UpdateShape(id);
  if (!shapes.empty()) Redraw();
}

void RSTQuadtree::NewPartAdded(int listType, const char* key, int part) {
  ::Debug("RSTQuadtree::NewPartAdded: Key = %s, Part = %d\n", key ? key : "", part);
  if (!renderMap || !key) return;
  PVREntrySet found;
  renderMap->CollectWithKey(listType, key, &found);
  if (found.empty()) return ModifiedStyle(kDefaultListType, key, part, 0);
  std::set<int> shapes;
  for (LayerPVREntry* e : found) shapes.insert(e->shapeId);
  for (int id : shapes)
    if (!renderMap->HasShapePart(listType, id, part, key)) InsertShape(id, part, 1);
  Redraw();
}

void RSTQuadtree::TableDestroyed(RSTAbstract* table) {
  ::Debug("RSTQuadtree::RSTDestroy\n");
  for (XOMEvObject*& watched : watchedTables)
    if (watched == table) {
      watched->RemoveCallback(-1, TableEventCB, EvAny, this, nullptr);
      watched = nullptr;
    }
  // The filings and the style references made for the table hold its
  // styles, which go with it; a table of the same kind bound in its place
  // (an undone edit restores the layer with a new one) may name its styles
  // by the same keys. Everything is filed again, from the tables the layer
  // has then, when the tree is next used.
  if (owner && table) TYRNRenderStyleMgr::GetInstance()->RemoveLayerStyle(table->GetRSTType(), owner);
  Drop();
}

void RSTQuadtree::Redraw() {
  if (GDBLayer_t* gdb = owner ? owner->GetGDBLayer() : nullptr) TYRNVectorLayerChange(gdb, -1, nullptr, nullptr);
}

// ---- events ----

void RSTQuadtree::Subscribe() {
  if (!owner) return;
  owner->AddCallback(WObjectDestroyEvent::Code, LayerEventCB, EvImmediate, this, nullptr);
  owner->AddCallback(JVectorChangeEvent::Code, LayerEventCB, EvImmediate, this, nullptr);
  owner->AddCallback(JVectorsDeletedEvent::Code, LayerEventCB, EvImmediate, this, nullptr);
  owner->AddCallback(LYRRSTChangedEvent::Code, LayerEventCB, EvImmediate, this, nullptr);
  owner->AddCallback(LYRAttributeChangedEvent::Code, LayerEventCB, EvImmediate, this, nullptr);
  owner->AddCallback(VLYRColorChangedEvent::Code, LayerEventCB, EvImmediate, this, nullptr);
  owner->AddCallback(VLYRShapeRSTModifiedEvent::Code, LayerEventCB, EvUrgent, this, nullptr);
  owner->AddCallback(VLYRSelectionRSTModifiedEvent::Code, LayerEventCB, EvUrgent, this, nullptr);
  if (TYRNMapArea* area = owner->GetArea()) {
    watchedArea = area;
    area->AddCallback(AREScaleFactorModifiedEvent::Code, AreaEventCB, EvImmediate, this, nullptr);
  }
  SubscribeTables();
}

void RSTQuadtree::SubscribeTables() {
  for (XOMEvObject*& watched : watchedTables) {
    if (watched) watched->RemoveCallback(-1, TableEventCB, EvAny, this, nullptr);
    watched = nullptr;
  }
  if (!owner) return;
  RSTAbstract* tables[3] = {owner->GetDirectRST(), owner->GetIndirectRST(), owner->GetDefaultRST()};
  for (int i = 0; i < 3; ++i) {
    if (!tables[i]) continue;
    watchedTables[i] = tables[i];
    for (int code :
         {int{RSTModifiedStyleEvent::Code}, int{RSTRegeneratedEvent::Code}, int{WObjectDestroyEvent::Code},
          int{RSTModifiedREPCodeKeyEvent::Code}, int{RSTUnitsChangedEvent::Code}, int{RSTAddREPCodePartEvent::Code},
          int{RSTDeleteREPCodePartEvent::Code}, int{RSTModifiedREPCodePrioEvent::Code},
          int{RSTSymbolFilesModifiedEvent::Code}, int{RSTStyleListModifiedEvent::Code}})
      tables[i]->AddCallback(code, TableEventCB, EvImmediate, this, tables[i]);
  }
}

void RSTQuadtree::Unsubscribe() {
  for (XOMEvObject*& watched : watchedTables) {
    if (watched) watched->RemoveCallback(-1, TableEventCB, EvAny, this, nullptr);
    watched = nullptr;
  }
  if (watchedArea) watchedArea->RemoveCallback(-1, AreaEventCB, EvAny, this, nullptr);
  watchedArea = nullptr;
  if (owner) owner->RemoveCallback(-1, LayerEventCB, EvAny, this, nullptr);
}

void RSTQuadtree::LayerEventCB(XOMEvent* event) {
  auto* tree = static_cast<RSTQuadtree*>(event->GetTarget());
  switch (event->GetCode()) {
    case WObjectDestroyEvent::Code:
      if (tree->owner) TYRNRenderStyleMgr::GetInstance()->RemoveLayerStyle(kDefaultListType, tree->owner);
      tree->Unsubscribe();
      tree->owner = nullptr;
      return;
    case JVectorsDeletedEvent::Code: {
      auto* deleted = static_cast<JVectorsDeletedEvent*>(event);
      for (int i = 0; i < deleted->count; ++i) tree->RemoveShape(deleted->ids[i]);
      tree->Redraw();
      return;
    }
    case LYRRSTChangedEvent::Code:
      tree->SubscribeTables();
      tree->Rebuild();
      return;
    case LYRAttributeChangedEvent::Code:
      tree->Rebuild();
      tree->Redraw();
      return;
    case VLYRColorChangedEvent::Code:
      tree->Redraw();
      return;
    // A shape whose style moved between tables is filed afresh: its
    // filings under the old table and key go, those of the new come.
    case VLYRShapeRSTModifiedEvent::Code:
      tree->UpdateShape(static_cast<VLYRShapeRSTModifiedEvent*>(event)->GetShapeId());
      tree->Redraw();
      return;
    case VLYRSelectionRSTModifiedEvent::Code: {
      auto* changed = static_cast<VLYRSelectionRSTModifiedEvent*>(event);
      for (int id : changed->shapeIds) tree->UpdateShape(id);
      tree->Redraw();
      return;
    }
    case JVectorChangeEvent::Code: {
      auto* change = static_cast<JVectorChangeEvent*>(event);
      const int id = change->GetShapeId();
      if (id < 0) return;
      const XOMEvent* inner = change->GetEvent();
      const int code = inner ? inner->GetCode() : 0;
      if (code == 756)
        tree->InsertShape(id, -1, 1);
      else if (code == 758)
        tree->RemoveShape(id);
      else if (code == 757 || code == 759 || code == 760 || code == 761 || code == 762 || !inner)
        tree->UpdateShape(id);
      return;
    }
    default:
      return;
  }
}

void RSTQuadtree::AreaEventCB(XOMEvent* event) {
  auto* tree = static_cast<RSTQuadtree*>(event->GetTarget());
  tree->Rebuild();
  tree->Redraw();
}

void RSTQuadtree::RebindReferences(RSTAbstract* table, int code, const char* key, int part) {
  if (!owner || !table) return;
  TYRNRenderStyleMgr* styles = TYRNRenderStyleMgr::GetInstance();
  const int type = table->GetRSTType();
  switch (code) {
    case RSTModifiedStyleEvent::Code:
    case RSTDeleteREPCodePartEvent::Code:
      // One part of one key; a whole style re-binds every reference, which
      // leaves those of untouched keys on the styles they had.
      if (part >= 0)
        styles->RebindKeyPart(type, owner, key, part);
      else
        styles->RebindAll(type, owner);
      return;
    case RSTModifiedREPCodePrioEvent::Code:
      styles->RefreshPartPriorities(type, owner);
      return;
    case RSTAddREPCodePartEvent::Code:
    case RSTSymbolFilesModifiedEvent::Code:
      // The styles held stay where they are.
      return;
    default:
      styles->RebindAll(type, owner);
      return;
  }
}

void RSTQuadtree::TableEventCB(XOMEvent* event) {
  auto* tree = static_cast<RSTQuadtree*>(event->GetTarget());
  // The table registered itself as the user data: events need not name
  // their source.
  auto* table = static_cast<RSTAbstract*>(event->GetUserData());
  // The references of the layer may hold styles the change freed: they
  // are re-bound before anything is filed again or drawn.
  const auto* change = dynamic_cast<const REPModifiedEvent*>(event);
  if (event->GetCode() != WObjectDestroyEvent::Code)
    tree->RebindReferences(table, event->GetCode(), change ? change->key : nullptr, change ? change->partIndex : -1);
  switch (event->GetCode()) {
    case RSTModifiedStyleEvent::Code: {
      auto* modified = static_cast<REPModifiedEvent*>(event);
      tree->ModifiedStyle(table->GetRSTType(), modified->key, modified->partIndex, 0);
      return;
    }
    case RSTDeleteREPCodePartEvent::Code: {
      auto* removed = static_cast<REPModifiedEvent*>(event);
      tree->ModifiedStyle(table->GetRSTType(), removed->key, removed->partIndex, removed->partIndex != 0);
      return;
    }
    case RSTAddREPCodePartEvent::Code: {
      auto* added = static_cast<REPModifiedEvent*>(event);
      tree->NewPartAdded(table->GetRSTType(), added->key, added->partIndex);
      return;
    }
    case RSTModifiedREPCodePrioEvent::Code: {
      // Filings are kept by priority: the key's shapes are filed again.
      auto* changed = static_cast<REPModifiedEvent*>(event);
      tree->ModifiedStyle(table->GetRSTType(), changed->key, -1, 0);
      return;
    }
    case RSTSymbolFilesModifiedEvent::Code:
      tree->Redraw();
      return;
    case RSTModifiedREPCodeKeyEvent::Code: {
      auto* renamed = static_cast<REPModifiedREPCodeEvent*>(event);
      tree->ModifiedStyle(table->GetRSTType(), renamed->oldKey, -1, 0);
      tree->ModifiedStyle(table->GetRSTType(), renamed->newKey, -1, 0);
      return;
    }
    case WObjectDestroyEvent::Code:
      tree->TableDestroyed(table);
      return;
    default:
      tree->Rebuild();
      tree->Redraw();
      return;
  }
}
