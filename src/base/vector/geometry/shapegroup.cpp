// The grouping passes: ids loaded, groups split by field values, by style code, into chains through a cache of line
// ends snapped to a fine grid, into clusters of touching areas, and by topological arcs and areas.
#include "base/vector/geometry/shapegroup.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>

#include "base/gdb/topo/topology.h"
#include "base/gdb/vector/findquery.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/shapeselected.h"
#include "base/gdb/vector/vectorseams.h"
#include "base/low/cchcache.h"

namespace {

const char kGrouping[] = "Shape Grouping";

IMPProgressFunc OrDummy(IMPProgressFunc progress) { return progress ? progress : IMPDummyProgress; }

// A shape whose vertices cannot be had counts as having none, whatever number the layer call left
// in count. The pointer handed out through vertices is borrowed from the layer and may be null, so
// callers test the count before indexing.
int VertexCount(GDBLayer_t* layer, int id, const GDBVertex** vertices = nullptr) {
  int count = 0;
  const GDBVertex* v = GDBGetVerticesRef(layer, id, &count);
  if (!v) count = 0;
  if (vertices) *vertices = v;
  return count;
}

bool HasNoVertices(GDBLayer_t* layer, int id) { return VertexCount(layer, id) < 1; }
bool IsPoint(GDBLayer_t* layer, int id) { return VertexCount(layer, id) == 1; }
// Four vertices are the least for a ring, since a triangle A, B, C is stored as A, B, C, A. The
// closing vertex must equal the first exactly; the grid used for line ends plays no part here.
bool IsArea(GDBLayer_t* layer, int id) {
  const GDBVertex* v = nullptr;
  const int n = VertexCount(layer, id, &v);
  return n >= 4 && v[0].x == v[n - 1].x && v[0].y == v[n - 1].y;
}
bool IsLine(GDBLayer_t* layer, int id) { return !IsArea(layer, id); }

// Strings group by their text without outer blanks; the stored value is
// left as it is.
std::string Trimmed(const char* text) {
  if (!text) return std::string();
  const char* end = text + std::strlen(text);
  while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r') ++text;
  while (end > text && (end[-1] == ' ' || end[-1] == '\t' || end[-1] == '\n' || end[-1] == '\r')) --end;
  return std::string(text, end);
}

// The raw bytes of a number become a string of fixed length, zero bytes included, so numbers and
// texts can share one kind of map key. Equality is therefore bitwise, which is why zeros are
// unified before the call.
template <class T>
std::string Bytes(T value) {
  return std::string(reinterpret_cast<const char*>(&value), sizeof value);
}

// The key of a value of a field type; false for a missing value. Numbers
// compare exactly (a negative zero as zero).
bool KeyOfValue(int type, const GDBField* value, std::string* key) {
  if (!value) return false;
  switch (type) {
    case GDB_FIELD_INTEGER:
      *key = Bytes(value->i);
      return true;
    case GDB_FIELD_FLOAT:
      *key = Bytes(value->f == 0.0f ? 0.0f : value->f);
      return true;
    case GDB_FIELD_DOUBLE:
      *key = Bytes(value->d == 0.0 ? 0.0 : value->d);
      return true;
    case GDB_FIELD_STRING:
      *key = Trimmed(value->s);
      return true;
    default:
      return false;
  }
}

// A node position: x and y snapped toward zero to a grid of 1e-6.
double Snap(double v) {
  const double scaled = v * 1e6;
  // Written as a negated comparison so that NaN also takes this way out. Beyond about 9e12 the
  // scaled value would not fit an int64_t and the cast would be undefined, so such coordinates are
  // their own key.
  if (!(std::fabs(scaled) < 9.0e18)) return v;
  // For example 1.2345678 scales to 1234567.8, is cut to 1234567 and gives 1.234567. Two ends
  // closer than 1e-6 still get different keys when a grid line lies between them.
  return static_cast<double>(static_cast<int64_t>(scaled)) * 1e-6;
}

ShapeIdEntry* NodeAt(const CCHCache* nodes, const GDBVertex& v) {
  const double key[2] = {Snap(v.x), Snap(v.y)};
  return static_cast<ShapeIdEntry*>(CCHFind(nodes, key));
}

// Files one end of shape id under its snapped position. The value in the cache is a head entry
// whose id field holds the number of ends, not a shape; the real ends hang from head->next. A node
// where three lines meet has head->id 3 and three entries behind it.
void AddLineEnd(CCHCache* nodes, const GDBVertex& v, int id, int isStart) {
  const double key[2] = {Snap(v.x), Snap(v.y)};
  ShapeIdEntry* head = static_cast<ShapeIdEntry*>(CCHFind(nodes, key));
  if (!head) {
    head = static_cast<ShapeIdEntry*>(std::calloc(1, sizeof(ShapeIdEntry)));
    CCHUpdate(nodes, key, head);
  }
  ++head->id;
  ShapeIdEntry* entry = static_cast<ShapeIdEntry*>(std::malloc(sizeof(ShapeIdEntry)));
  *entry = ShapeIdEntry{id, isStart, nullptr};
  // Appended, so that ends keep the order the layer gave them.
  ShapeIdEntry* last = head;
  while (last->next) last = last->next;
  last->next = entry;
}

// Unlinks and frees one end but leaves the count in head->id alone. Chain building relies on that:
// the count tells how many ends meet at the node in the layer, the list which of them are not yet
// used. A null head is accepted.
void RemoveLineEnd(ShapeIdEntry* head, int id, int isStart) {
  for (ShapeIdEntry* p = head; p && p->next; p = p->next)
    if (p->next->id == id && p->next->isStart == isStart) {
      ShapeIdEntry* gone = p->next;
      p->next = gone->next;
      std::free(gone);
      return;
    }
}

// Lets a unique_ptr release the cache together with the entry lists hanging from its nodes, on
// early returns as well.
struct NodeCacheDeleter {
  void operator()(CCHCache* cache) const { ShapeGroup::FreeNodeCache(cache); }
};

// The ids of one group being split, with which of them it still holds.
class Remaining {
 public:
  // ids_ is declared before in_ and count_ and so is filled first; both take their size from it,
  // not from the moved-from parameter. When an id occurs twice, emplace keeps the index of the
  // first occurrence, so Find reaches that one alone.
  explicit Remaining(std::vector<int> ids) : ids_(std::move(ids)), in_(ids_.size(), true), count_(ids_.size()) {
    for (size_t k = 0; k < ids_.size(); ++k) position_.emplace(ids_[k], k);
  }
  size_t Count() const { return count_; }
  size_t Size() const { return ids_.size(); }
  bool In(size_t k) const { return in_[k]; }
  int Id(size_t k) const { return ids_[k]; }
  // The index of an id still held, or Size().
  size_t Find(int id) const {
    auto it = position_.find(id);
    return it != position_.end() && in_[it->second] ? it->second : ids_.size();
  }
  // Index k must still be held: a second Take of it would lower count_ again and put it out of
  // step with in_.
  int Take(size_t k) {
    in_[k] = false;
    --count_;
    return ids_[k];
  }
  // The lowest index still held, or Size() when nothing is left. Ids are never put back, so first_
  // can stay where it stopped and all calls together walk the list once.
  size_t First() {
    while (first_ < ids_.size() && !in_[first_]) ++first_;
    return first_;
  }
  std::vector<int> Left() const {
    std::vector<int> left;
    left.reserve(count_);
    for (size_t k = 0; k < ids_.size(); ++k)
      if (in_[k]) left.push_back(ids_[k]);
    return left;
  }

 private:
  std::vector<int> ids_;
  std::vector<bool> in_;
  size_t count_;
  size_t first_ = 0;
  std::unordered_map<int, size_t> position_;
};

}  // namespace

// The passes share groups_: they shrink a group in place and append what they split off. Appending
// may move the Group objects, so code that appends addresses them by index and holds no
// references. current_ and cursor_ mark the group being read and its next id.
ShapeGroup::ShapeGroup() = default;
ShapeGroup::~ShapeGroup() = default;

int ShapeGroup::SetShapeIds(GDBLayer_t* layer, int selectedOnly) {
  // Ids are loaded once per object; with groups present a further load is refused and changes
  // nothing.
  if (!groups_.empty() || !layer) return 0;
  std::vector<int> ids;
  for (int id = GDBGetNext(layer, -1); id >= 0; id = GDBGetNext(layer, id))
    if (!selectedOnly || GDBIsShapeSelected(layer, id)) ids.push_back(id);
  return ids.empty() ? 0 : SetShapeIds(layer, ids.data(), static_cast<int>(ids.size()));
}

// Copies the ids into a single group whose type follows the topology role of the layer; that type
// later sends ArcGrouping and AreaGrouping to their topological variants. The layer pointer is
// kept and read by the passes, so the layer must stay open until they are done.
int ShapeGroup::SetShapeIds(GDBLayer_t* layer, const int* ids, int count) {
  if (!groups_.empty() || !layer || !ids || count < 1) return 0;
  int type = SHAPEGROUP_UNSORTED;
  switch (GDBIsTopoLayer(layer)) {
    case GDB_TOPO_ARCS:
      type = SHAPEGROUP_TOPO_ARCS;
      break;
    case GDB_TOPO_AREAS:
      type = SHAPEGROUP_TOPO_AREAS;
      break;
    case GDB_TOPO_NODES:
      type = SHAPEGROUP_TOPO_NODES;
      break;
    case GDB_TOPO_WHOLE:
      type = SHAPEGROUP_WHOLE_POLYGONS;
      break;
    default:
      break;
  }
  layer_ = layer;
  groups_.push_back(Group{type, std::vector<int>(ids, ids + count)});
  loaded_ = count;
  current_ = cursor_ = 0;
  return 1;
}

void ShapeGroup::MoveToFirstGroup() { current_ = cursor_ = 0; }

int ShapeGroup::MoveToNextGroup() {
  if (current_ + 1 >= groups_.size()) return 0;
  ++current_;
  cursor_ = 0;
  return 1;
}

int ShapeGroup::GetGroupType() const { return current_ < groups_.size() ? groups_[current_].type : -1; }

int ShapeGroup::GetNumberShapeIds() const {
  return current_ < groups_.size() ? static_cast<int>(groups_[current_].ids.size()) : 0;
}

// Reads the current group one id at a time: a group {4, 9} gives 4, 9 and then -1 until the cursor
// is reset. Having no current group also gives -1.
int ShapeGroup::GetShapeId() {
  if (current_ >= groups_.size() || cursor_ >= groups_[current_].ids.size()) return -1;
  return groups_[current_].ids[cursor_++];
}

// Leaves the reading cursor alone. With ids null it just returns the count; otherwise the caller
// frees the array, which has room for at least one int, so an empty group does not depend on what
// malloc(0) returns.
int ShapeGroup::GetShapeIdArray(int** ids) const {
  const int count = GetNumberShapeIds();
  if (!ids) return count;
  *ids = static_cast<int*>(std::malloc(sizeof(int) * static_cast<size_t>(count > 0 ? count : 1)));
  if (count > 0) std::memcpy(*ids, groups_[current_].ids.data(), sizeof(int) * static_cast<size_t>(count));
  return count;
}

void ShapeGroup::SetLayer(FILE* fp, int type, int channel, int connectivity) {
  raster_.Set(fp, type, channel, 0);
  connectivity_ = connectivity;
}

// Moves the ids that take accepts into a new group at the end, keeping their order. No group is
// added when nothing matches, but g itself can end up empty, which is why the passes finish with
// RemoveEmptyGroups.
template <class Pick>
void ShapeGroup::SeparateKind(size_t g, int type, Pick take) {
  std::vector<int> keep, moved;
  for (int id : groups_[g].ids) (take(id) ? moved : keep).push_back(id);
  if (moved.empty()) return;
  groups_[g].ids = std::move(keep);
  groups_.push_back(Group{type, std::move(moved)});
}

void ShapeGroup::RemoveEmptyGroups() {
  std::vector<Group> kept;
  kept.reserve(groups_.size());
  for (Group& g : groups_)
    if (!g.ids.empty()) kept.push_back(std::move(g));
  groups_ = std::move(kept);
  current_ = cursor_ = 0;
}

// Splits group g by key, in one walk over its ids. With ids 1, 2, 3 and keys A, B, A, group g
// keeps {1, 3} and a new group of the same type gets {2}. On failure or cancel the groups made so
// far stay, and no id is lost.
template <class KeyOf>
bool ShapeGroup::SplitByKey(size_t g, KeyOf keyOf, IMPProgressFunc progress, void* data, double total,
                            int64_t* visited) {
  std::vector<int> ids = std::move(groups_[g].ids);
  const int type = groups_[g].type;
  // The groups made from this one, by key; g itself keeps its first id's.
  std::unordered_map<std::string, size_t> target;
  target.reserve(ids.size());
  std::vector<int> keep;
  std::string key;
  bool ok = true;
  size_t k = 0;
  for (; k < ids.size(); ++k) {
    // The failing id has not been placed, so k is left on it and the copy after the loop returns
    // it to g.
    if (!keyOf(ids[k], &key)) {
      ok = false;
      break;
    }
    // The index offered is the one the next group would get; it is stored only if the key is new,
    // and found.second then says that the group must really be appended.
    auto found = target.emplace(key, groups_.size());
    if (k == 0) found.first->second = g;
    const size_t to = found.first->second;
    if (to == g) {
      keep.push_back(ids[k]);
    } else {
      if (found.second) groups_.push_back(Group{type, {}});
      groups_[to].ids.push_back(ids[k]);
    }
    ++*visited;
    if (progress && !progress(static_cast<double>(*visited) / total, kGrouping, data)) {
      // This id is already in its group; without the step the copy of the rest would add it to g a
      // second time.
      ++k;
      ok = false;
      break;
    }
  }
  // Ids not looked at stay where they were.
  keep.insert(keep.end(), ids.begin() + static_cast<std::ptrdiff_t>(k), ids.end());
  groups_[g].ids = std::move(keep);
  return ok;
}

// Splits by the first field, then splits the results by the next, so ids stay together only if
// they agree in all the fields. A missing value or a cancel gives 0 but keeps the splits made
// until then.
int ShapeGroup::AttrGrouping(const int* fields, int count, IMPProgressFunc progress, void* data) {
  if (groups_.empty() || !fields) return 0;
  const int fieldCount = GDBGetNumFields(layer_);
  if (count < 1 || count > fieldCount) return 0;
  for (int f = 0; f < count; ++f)
    if (fields[f] < 0 || fields[f] >= fieldCount) return 0;
  if (groups_.size() == 1 && groups_[0].ids.size() == 1) return 1;
  // A counted list has no key to group by.
  for (int f = 0; f < count; ++f)
    if (GDBGetFieldType(layer_, fields[f]) == GDB_FIELD_COUNTED_INT) return 0;
  progress = OrDummy(progress);
  // Each field visits the loaded ids once more: 2 fields over 50 ids make 100 steps.
  const double total = static_cast<double>(count) * loaded_;
  int64_t visited = 0;
  int result = 1;
  for (int f = 0; f < count && result; ++f) {
    const int field = fields[f];
    const int type = GDBGetFieldType(layer_, field);
    auto keyOf = [&](int id, std::string* key) { return KeyOfValue(type, GDBGetFieldValue(layer_, id, field), key); };
    // Groups appended during this field's pass already hold one value of it, so the loop stops at
    // the number there was before.
    const size_t existing = groups_.size();
    for (size_t g = 0; g < existing && result; ++g)
      if (!SplitByKey(g, keyOf, progress, data, total, &visited)) result = 0;
  }
  current_ = cursor_ = 0;
  return result;
}

// Needs both style hooks to be installed. The pass reports no progress and so cannot be cancelled.
int ShapeGroup::RSTGrouping(ARTStyleList_t* styles) {
  const GDBStyleHooks& hooks = GDBGetStyleHooks();
  if (groups_.empty() || !styles || !hooks.LookupStyleCount || !hooks.LookupRepCode) return 0;
  if (hooks.LookupStyleCount(styles) < 0) return 0;
  if (groups_.size() == 1 && groups_[0].ids.size() == 1) return 1;
  auto keyOf = [&](int id, std::string* key) {
    int code = 0;
    // A key without an entry groups with the others that have none.
    *key = hooks.LookupRepCode(styles, layer_, id, &code) ? Bytes(code) : std::string();
    return true;
  };
  int64_t visited = 0;
  const size_t existing = groups_.size();
  for (size_t g = 0; g < existing; ++g) SplitByKey(g, keyOf, nullptr, nullptr, 1.0, &visited);
  current_ = cursor_ = 0;
  return 1;
}

// Enters the ends of the whole layer, not just the loaded ids. A shape outside the groups
// therefore still raises the count of a node, and chains break there. A single vertex is entered
// as one end, a start.
void ShapeGroup::MakeNodeCache(CCHCache* cache) const {
  if (!cache || !layer_) return;
  for (int id = GDBGetNext(layer_, -1); id >= 0; id = GDBGetNext(layer_, id)) {
    const GDBVertex* v = nullptr;
    const int n = VertexCount(layer_, id, &v);
    if (n < 1) continue;
    AddLineEnd(cache, v[0], id, 1);
    if (n > 1) AddLineEnd(cache, v[n - 1], id, 0);
  }
}

// Walks the null-terminated array of heads, frees the entries behind each and then deletes the
// cache, so neither the cache nor a node may be used afterwards. The heads themselves are freed
// here only if the cache has CCH_KEEP_VALUES set.
void ShapeGroup::FreeNodeCache(CCHCache* cache) {
  if (!cache) return;
  if (void** values = CCHGetAll(cache)) {
    for (void** p = values; *p; ++p) {
      ShapeIdEntry* head = static_cast<ShapeIdEntry*>(*p);
      for (ShapeIdEntry* e = head->next; e;) {
        ShapeIdEntry* next = e->next;
        std::free(e);
        e = next;
      }
      // A head not freed in this loop must not go on pointing at freed entries.
      head->next = nullptr;
      if (cache->flags & CCH_KEEP_VALUES) std::free(head);
    }
    std::free(values);
  }
  CCHDeleteCache(cache);
}

// Cuts the group into runs of lines joined at nodes where exactly two ends meet. If A and B meet
// at one node, and B, C and D at the next, A and B form a chain and C and D stand alone. The last
// shape left over is not moved but stays in g.
bool ShapeGroup::SplitIntoChains(size_t g, CCHCache* nodes, IMPProgressFunc progress, void* data, int64_t* visited) {
  Remaining left(std::move(groups_[g].ids));
  auto ends = [&](int id, ShapeIdEntry** start, ShapeIdEntry** end) {
    const GDBVertex* v = nullptr;
    const int n = VertexCount(layer_, id, &v);
    *start = n > 0 ? NodeAt(nodes, v[0]) : nullptr;
    *end = n > 1 ? NodeAt(nodes, v[n - 1]) : *start;
    return n;
  };
  // Tests the stored count, not the list, so the answer stays the same after ends have been
  // removed.
  auto twoValent = [](const ShapeIdEntry* node) { return node && node->id == 2; };
  const double total = loaded_ > 0 ? loaded_ : 1;
  bool ok = true;
  // Whether a shape may start a chain never changes while the group
  // splits: the search for the next start only moves forward.
  size_t scan = 0;
  while (ok && left.Count() > 1) {
    ShapeIdEntry *startNode = nullptr, *endNode = nullptr;
    while (scan < left.Size()) {
      if (left.In(scan)) {
        ends(left.Id(scan), &startNode, &endNode);
        // A shape with an end that is free or at a branch can start a chain. Starting in the
        // middle of a run would split it in two.
        if (!twoValent(startNode) || !twoValent(endNode)) break;
      }
      ++scan;
    }
    size_t first = scan;
    int departIsStart = 1;
    if (first < left.Size()) {
      // The walk departs from the end that does not continue and leaves through the other: if the
      // start joins two ends, the end is the outer one.
      departIsStart = twoValent(startNode) ? 0 : 1;
    } else {
      first = left.First();  // closed loops: any shape starts them
    }
    const int startId = left.Take(first);
    groups_.push_back(Group{SHAPEGROUP_LINES, {startId}});
    const size_t chainGroup = groups_.size() - 1;
    // Looked up again because for a closed loop the pointers still belong to the last shape
    // scanned, or are null.
    ends(startId, &startNode, &endNode);
    // Uses up the outer end. When a closed loop comes back to this node, nothing is left in its
    // list and the walk stops.
    RemoveLineEnd(departIsStart ? startNode : endNode, startId, departIsStart);
    ++*visited;
    if (!progress(static_cast<double>(*visited) / total, kGrouping, data)) ok = false;
    int current = startId;
    int leftStart = departIsStart;
    while (ok) {
      if (ends(current, &startNode, &endNode) == 1) break;
      ShapeIdEntry* node = leftStart ? endNode : startNode;
      // With the arriving end gone, a node of two has at most its partner left, which is the next
      // shape. A line closed on itself has used up both entries and ends the chain.
      RemoveLineEnd(node, current, leftStart ? 0 : 1);
      if (!twoValent(node) || !node->next) break;
      // A copy, because the entry is freed by the RemoveLineEnd below while its id and isStart are
      // still needed.
      const ShapeIdEntry next = *node->next;
      const size_t at = left.Find(next.id);
      // The neighbour may lie outside this group, for instance after a split by attributes; the
      // chain then ends though the node joins just two ends.
      if (at == left.Size()) break;
      groups_[chainGroup].ids.push_back(left.Take(at));
      RemoveLineEnd(node, next.id, next.isStart);
      current = next.id;
      leftStart = next.isStart;
      ++*visited;
      if (!progress(static_cast<double>(*visited) / total, kGrouping, data)) ok = false;
    }
  }
  groups_[g].ids = left.Left();
  return ok;
}

// The type of the first group decides for all whether the topological variant runs. Otherwise the
// unsorted groups are first cleared of shapes that cannot be chained, and what remains is split at
// the nodes. A cancel gives 0, with the groups as far as they were formed.
int ShapeGroup::ArcGrouping(IMPProgressFunc progress, void* data) {
  if (groups_.empty()) return 0;
  progress = OrDummy(progress);
  if (groups_[0].type == SHAPEGROUP_TOPO_ARCS) return TopoArcGrouping(progress, data);
  const int shapes = GDBGetNumShapes(layer_);
  std::unique_ptr<CCHCache, NodeCacheDeleter> nodes(
      CCHCreateCache(shapes > 0 ? 2 * shapes : 2, CCH_KEY_DOUBLE_PAIR, nullptr, nullptr));
  if (!nodes) return 0;
  MakeNodeCache(nodes.get());
  int points = 0, lines = 0, areas = 0;
  GDBGetNumOfShapesByType(layer_, &points, &lines, &areas);
  int64_t visited = 0;
  bool ok = true;
  const size_t existing = groups_.size();
  for (size_t g = 0; g < existing && ok; ++g) {
    if (groups_[g].type == SHAPEGROUP_UNSORTED) {
      SeparateKind(g, SHAPEGROUP_NO_VERTICES, [&](int id) { return HasNoVertices(layer_, id); });
      if (areas > 0) SeparateKind(g, SHAPEGROUP_AREAS, [&](int id) { return IsArea(layer_, id); });
      if (points > 0) SeparateKind(g, SHAPEGROUP_POINTS, [&](int id) { return IsPoint(layer_, id); });
    }
    if (groups_[g].type != SHAPEGROUP_UNSORTED && groups_[g].type != SHAPEGROUP_LINES) continue;
    if (groups_[g].ids.size() == 1)
      groups_[g].type = SHAPEGROUP_LINES;
    else if (groups_[g].ids.size() > 1)
      ok = SplitIntoChains(g, nodes.get(), progress, data, &visited);
  }
  // Runs after a cancel too, and sets reading back to the first group, since group indexes change
  // here.
  RemoveEmptyGroups();
  return ok ? 1 : 0;
}

// Grows each cluster from one area by querying the layer with its members in turn, so areas that
// touch only through others still come together: if A touches B and B touches C, the cluster is A,
// B, C.
bool ShapeGroup::SplitIntoClusters(size_t g, IMPProgressFunc progress, void* data, int64_t* visited) {
  Remaining left(std::move(groups_[g].ids));
  const double total = loaded_ > 0 ? loaded_ : 1;
  bool ok = true;
  auto report = [&] {
    ++*visited;
    if (!progress(static_cast<double>(*visited) / total, kGrouping, data)) ok = false;
  };
  while (ok && left.Count() > 1) {
    groups_.push_back(Group{SHAPEGROUP_AREAS, {left.Take(left.First())}});
    const size_t cluster = groups_.size() - 1;
    report();
    // The list grows while it is walked, so areas just added are queried as well; the size must be
    // read afresh in each round.
    for (size_t m = 0; ok && m < groups_[cluster].ids.size() && left.Count() > 0; ++m) {
      const GDBVertex* v = nullptr;
      const int n = VertexCount(layer_, groups_[cluster].ids[m], &v);
      if (n < 1) continue;
      // Only areas not yet in a cluster are offered, which shortens the later queries.
      const std::vector<int> candidates = left.Left();
      int found = 0;
      int* hits = GDBQueryLayer(layer_, &found, candidates.data(), static_cast<int>(candidates.size()),
                                GDB_SEARCH_POLYGON, v, n);
      for (int k = 0; ok && hits && k < found; ++k) {
        const size_t at = left.Find(hits[k]);
        if (at == left.Size()) continue;
        groups_[cluster].ids.push_back(left.Take(at));
        report();
      }
      std::free(hits);
    }
  }
  groups_[g].ids = left.Left();
  // A single area left over was never taken as a seed, so its type is set here.
  if (groups_[g].ids.size() == 1) groups_[g].type = SHAPEGROUP_AREAS;
  return ok;
}

int ShapeGroup::AreaGrouping(IMPProgressFunc progress, void* data) {
  if (groups_.empty()) return 0;
  progress = OrDummy(progress);
  if (groups_[0].type == SHAPEGROUP_TOPO_AREAS) return TopoAreaGrouping(progress, data);
  int64_t visited = 0;
  bool ok = true;
  const size_t existing = groups_.size();
  for (size_t g = 0; g < existing && ok; ++g) {
    int type = groups_[g].type;
    if (type == SHAPEGROUP_UNSORTED) {
      SeparateKind(g, SHAPEGROUP_NO_VERTICES, [&](int id) { return HasNoVertices(layer_, id); });
      SeparateKind(g, SHAPEGROUP_LINES, [&](int id) { return IsLine(layer_, id); });
      SeparateKind(g, SHAPEGROUP_POINTS, [&](int id) { return IsPoint(layer_, id); });
    }
    if (type != SHAPEGROUP_UNSORTED && type != SHAPEGROUP_AREAS && type != SHAPEGROUP_WHOLE_POLYGONS) continue;
    if (groups_[g].ids.size() == 1)
      groups_[g].type = SHAPEGROUP_AREAS;
    else if (groups_[g].ids.size() > 1)
      ok = SplitIntoClusters(g, progress, data, &visited);
  }
  RemoveEmptyGroups();
  return ok ? 1 : 0;
}

// The topology link must be made before psTopo is read. Chains follow the stored nodes instead of
// coordinates: two arcs are joined where a node lists exactly two. Groups with fewer than two arcs
// are left as they are.
int ShapeGroup::TopoArcGrouping(IMPProgressFunc progress, void* data) {
  if (!GDBLinkTopoLayers(layer_, nullptr, nullptr) || !layer_->psTopo) return 0;
  const GDBTopoLink& link = *layer_->psTopo;
  GDBLayer_t* nodes = link.psNodeLayer;
  if (!nodes) return 0;
  auto startNode = [&](int arc) { return GDBTopoArcValue(layer_, arc, link.nStartNodeField); };
  auto endNode = [&](int arc) { return GDBTopoArcValue(layer_, arc, link.nEndNodeField); };
  // The arcs meeting at a node, or null.
  auto arcsAt = [&](int node) -> const int32_t* { return node < 0 ? nullptr : GDBTopoArcList(nodes, node); };
  auto twoArcs = [&](int node) {
    const int32_t* list = arcsAt(node);
    // The first element of an arc list is its length, and the arcs follow: {2, 5, 8} means that
    // arcs 5 and 8 meet.
    return list && list[0] == 2;
  };
  const double total = loaded_ > 0 ? loaded_ : 1;
  int64_t visited = 0;
  bool ok = true;
  const size_t existing = groups_.size();
  for (size_t g = 0; g < existing && ok; ++g) {
    if (groups_[g].ids.size() < 2) continue;
    Remaining left(std::move(groups_[g].ids));
    size_t scan = 0;
    while (ok && left.Count() > 1) {
      while (scan < left.Size() &&
             (!left.In(scan) || (twoArcs(startNode(left.Id(scan))) && twoArcs(endNode(left.Id(scan))))))
        ++scan;
      size_t first = scan;
      bool towardEnd;
      if (first < left.Size()) {
        // The walk sets out away from the end that does not continue. In a closed loop either
        // direction serves.
        towardEnd = !twoArcs(startNode(left.Id(first)));
      } else {
        first = left.First();
        towardEnd = false;
      }
      int current = left.Take(first);
      groups_.push_back(Group{SHAPEGROUP_TOPO_ARCS, {current}});
      const size_t chain = groups_.size() - 1;
      if (!progress(static_cast<double>(++visited) / total, kGrouping, data)) ok = false;
      int node = towardEnd ? endNode(current) : startNode(current);
      while (ok) {
        const int32_t* list = arcsAt(node);
        if (!list || list[0] != 2) break;
        // With the list {2, 5, 8} and current 5, next is 8. An arc closed on itself is listed
        // twice and yields itself, which Find no longer holds, so the chain ends.
        const int next = list[1] == current ? list[2] : list[1];
        const size_t at = left.Find(next);
        if (at == left.Size()) break;
        groups_[chain].ids.push_back(left.Take(at));
        // Steps to the far node of the next arc, whichever way it was digitised: an arc from node
        // 3 to node 7 entered at 7 leads on to 3.
        node = startNode(next) == node ? endNode(next) : startNode(next);
        current = next;
        if (!progress(static_cast<double>(++visited) / total, kGrouping, data)) ok = false;
      }
    }
    groups_[g].ids = left.Left();
  }
  RemoveEmptyGroups();
  return ok ? 1 : 0;
}

// Clusters areas that share an arc, reading neighbours from the arc layer's left and right area
// fields, so no geometry is compared. As in SplitIntoClusters, a cluster grows while its members
// are walked.
int ShapeGroup::TopoAreaGrouping(IMPProgressFunc progress, void* data) {
  GDBLayer_t* arcs = GDBTopoLinkedArcLayer(layer_);
  if (!arcs || !layer_->psTopo) return 0;
  const GDBTopoLink& link = *layer_->psTopo;
  const double total = loaded_ > 0 ? loaded_ : 1;
  int64_t visited = 0;
  bool ok = true;
  auto report = [&] {
    if (!progress(static_cast<double>(++visited) / total, kGrouping, data)) ok = false;
  };
  const size_t existing = groups_.size();
  for (size_t g = 0; g < existing && ok; ++g) {
    if (groups_[g].ids.size() < 2) continue;
    Remaining left(std::move(groups_[g].ids));
    while (ok && left.Count() > 1) {
      groups_.push_back(Group{SHAPEGROUP_TOPO_AREAS, {left.Take(left.First())}});
      const size_t cluster = groups_.size() - 1;
      for (size_t m = 0; ok && m < groups_[cluster].ids.size(); ++m) {
        report();
        const int member = groups_[cluster].ids[m];
        const int32_t* list = GDBTopoArcList(layer_, member);
        // The list may move while areas are read: walk a copy.
        const std::vector<int32_t> arcList =
            list ? std::vector<int32_t>(list + 1, list + 1 + list[0]) : std::vector<int32_t>();
        for (int32_t arc : arcList) {
          if (arc < 0) continue;
          const int leftArea = GDBTopoArcValue(arcs, arc, link.nLeftAreaField);
          const int rightArea = GDBTopoArcValue(arcs, arc, link.nRightAreaField);
          // For member 4, an arc with left 4 and right 9 gives 9, and one with left 9 and right 4
          // also gives 9. An arc that names the member on neither side gives -1 and is passed
          // over.
          const int other = leftArea == member ? rightArea : rightArea == member ? leftArea : -1;
          if (other < 0) continue;
          const size_t at = left.Find(other);
          // Areas already clustered or outside this group are not found, so an area reached over
          // several shared arcs is added once.
          if (at != left.Size()) groups_[cluster].ids.push_back(left.Take(at));
        }
      }
      if (ok) report();
    }
    groups_[g].ids = left.Left();
  }
  RemoveEmptyGroups();
  return ok ? 1 : 0;
}
