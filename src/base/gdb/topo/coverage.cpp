// The metadata entries that describe each coverage layer's role, and the building of the node layer from the arcs
// with the file's write flag lifted for the time of the build.
#include "base/gdb/topo/coverage.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "base/gdb/core/layerref.h"
#include "base/gdb/topo/topology.h"
#include "base/gdb/vector/fieldprops.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/cchcache.h"
#include "base/low/fptable.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/sidefile.h"
#include "base/low/stringlist.h"
#include "base/low/vocabulary.h"

namespace {

int KindOf(const GDBLayer_t* layer) {
  return layer->pDriverData ? *static_cast<const int32_t*>(layer->pDriverData) : GDB_COVERAGE_NODES;
}

// Puts the file's write flag back as it found it, whichever way the
// building ends.
class WriteFlagScope {
 public:
  // The former state is read in the initialiser list, before the body sets the flag. A flag that
  // was set already therefore stays set when the scope ends.
  explicit WriteFlagScope(FILE* fp) : fp_(fp), was_(fpTestFlag(fp, FPF_WRITE) != 0) { fpSETflag(fp, FPF_WRITE); }
  ~WriteFlagScope() {
    if (!was_) fpCLEARflag(fp_, FPF_WRITE);
  }
  WriteFlagScope(const WriteFlagScope&) = delete;
  WriteFlagScope& operator=(const WriteFlagScope&) = delete;

 private:
  FILE* fp_;
  bool was_;
};

}  // namespace

// A first pass over the layers notes the segment of the arcs, areas and nodes, the last one
// winning if a kind occurs twice. The second part writes the entries from these. The list may
// change with each entry set, so the caller must go on with the answered one.
StringList GDBCoverageDescribeLayer(StringList entries, GDBLayer_t* layer, GDBLayer_t** layers, int count,
                                    int topology) {
  if (!layer) return entries;
  int arcs = -1, areas = -1, nodes = -1;
  for (int i = 0; i < count; ++i) {
    if (!layers[i]) continue;
    switch (KindOf(layers[i])) {
      case GDB_COVERAGE_ARCS:
        arcs = layers[i]->nSegment;
        break;
      case GDB_COVERAGE_AREAS:
        areas = layers[i]->nSegment;
        break;
      case GDB_COVERAGE_NODES:
        nodes = layers[i]->nSegment;
        break;
      default:
        break;
    }
  }
  const int kind = KindOf(layer);
  const bool role = kind == GDB_COVERAGE_ARCS || kind == GDB_COVERAGE_AREAS || kind == GDB_COVERAGE_NODES;
  // Without the topology flag, areas and nodes have no type name, and their list goes back
  // unchanged. Points and tables take this way even with the flag, as they have no part in the
  // topology.
  if (!topology || !role) {
    const char* type = kind == GDB_COVERAGE_ARCS     ? "ARCS"
                       : kind == GDB_COVERAGE_POINTS ? "POINTS"
                       : kind == GDB_COVERAGE_TABLE  ? "TABLE"
                                                     : nullptr;
    return type ? SetAuxEntry(entries, "LAYER_TYPE", type) : entries;
  }
  entries = SetAuxEntry(entries, "LAYER_TYPE",
                        kind == GDB_COVERAGE_ARCS    ? "TOPO_ARCS"
                        : kind == GDB_COVERAGE_AREAS ? "TOPO_AREAS"
                                                     : "TOPO_NODES");
  const char* name = fp2filename(layer->fp);
  const struct {
    int segment;
    const char* key;
  } others[] = {{arcs, "ARC_REF"}, {areas, "AREA_REF"}, {nodes, "NODE_REF"}};
  for (const auto& other : others) {
    // With arcs in segment 1, areas in 2 and nodes in 3, the arcs layer gets AREA_REF and NODE_REF
    // but no reference to itself. A segment of -1 means no layer of that kind was found.
    if (other.segment == -1 || other.segment == layer->nSegment) continue;
    HeapText ref(GDBBuildREF(1, name, name, GDB_SEG_VECTOR, other.segment));
    entries = SetAuxEntry(entries, other.key, ref.get());
  }
  return entries;
}

StringList GDBCoverageMeasureEntries(StringList entries, GDBLayer_t* layer) {
  static const struct {
    const char* field;
    const char* key;
    const char* unit;
  } kMeasures[] = {{"AREA", "Area_FieldId", "Square Meters"},
                   {"PERIMETER", "Perimeter_FieldId", "Meters"},
                   {"LENGTH", "Length_FieldId", "Meters"}};
  for (const auto& m : kMeasures) {
    // An entry already in the list wins, and its unit is then left alone too. Otherwise a LENGTH
    // field gives "Length_FieldId" the value LENGTH and "Field_LENGTH_ConversionName" the value
    // Meters.
    if (GDBGetFieldIndex(layer, m.field) < 0 || FetchAuxEntry(entries, m.key)) continue;
    entries = SetAuxEntry(entries, m.key, m.field);
    const std::string key = std::string("Field_") + m.field + "_ConversionName";
    entries = SetAuxEntry(entries, key.c_str(), m.unit);
  }
  return entries;
}

StringList GDBCoverageStoredEntries(const StringList entries) {
  StringList kept = nullptr;
  for (char* const* p = entries; p && *p; ++p) {
    const char* equals = std::strchr(*p, '=');
    const std::string key = equals ? std::string(*p, static_cast<size_t>(equals - *p)) : std::string(*p);
    // The key is the text before the first equals sign, or the whole entry without one, and case
    // matters. "ARC_REF" is dropped, while a key that is just "_REF" is kept because something
    // must stand before the ending.
    if (key == "LAYER_TYPE" || (key.size() > 4 && key.compare(key.size() - 4, 4, "_REF") == 0)) continue;
    kept = AddStringToList(kept, *p);
  }
  return kept;
}

// Answers the smallest id above previous over both caches, so neither their order nor an id held
// in both matters. With ids 4, 0 and 7, calls starting from -1 give 0, 4, 7 and then -1. Each call
// scans both caches in full.
int GDBCoverageNextNodeId(const GDBLayer_t* nodes, int previous) {
  int next = -1;
  for (const CCHCache* cache : {nodes->psReadCache, nodes->psModifyCache}) {
    if (!cache) continue;
    CCHPair** pairs = CCHGetAllEntries(cache);
    for (CCHPair** p = pairs; p && *p; ++p) {
      // The key is the shape id itself stored in the pointer's value, not an address to follow.
      const int id = static_cast<int>(reinterpret_cast<intptr_t>((*p)->key));
      if (id > previous && (next < 0 || id < next)) next = id;
    }
    // Only the array of pointers is freed here, not the pairs it points to.
    std::free(pairs);
  }
  return next;
}

GDBLayer_t* GDBCoverageAddNodeLayer(GDBLayer_t* arcs, FILE* fp, GDBLayer_t*** layers, int* count, GDBTopoLink* topology,
                                    const char* name, const char* description) {
  if (!arcs || !fp || !layers || !count || !topology) return nullptr;
  GDBLayer_t* nodes = GDBIncreaseLayerArray(fp, layers, count);
  if (!nodes) return nullptr;
  topology->psNodeLayer = nodes;
  nodes->psTopo = topology;
  // Every built node is held in memory until the layer goes.
  nodes->nModifyCacheFlags &= ~GDB_CACHE_BOUNDED;
  std::free(nodes->pszName);
  std::free(nodes->pszDescription);
  nodes->pszName = _HString(name);
  nodes->pszDescription = _HString(description);
  GDBAddField(nodes, "ArcIdList", GDB_FIELD_COUNTED_INT, nullptr);
  // The index can be looked up only after the field has been added.
  topology->nNodeArcListField = GDBGetFieldIndex(nodes, "ArcIdList");

  int built = 0;
  {
    // The inner block ends right after the build, so the flag is back before the failure return
    // and the cache changes below.
    WriteFlagScope writable(fp);
    built = GDBTopoBuildNodeAreaLayers(arcs, fp, 1, nodes->nSegment, nullptr, 0, -1, nullptr, nullptr);
  }
  if (!built) return nullptr;

  GDBVertex lo, hi;
  GDBCalcExtents(nodes, &lo, &hi);
  // The field is hidden by its number, so ArcIdList must remain the first field of the layer.
  GDBSetFieldHidden(nodes, 0, 1);
  if (CCHCache* held = nodes->psModifyCache) {
    // The nodes exist nowhere else: they become the read cache, which
    // holds them all, and the modify cache takes the former read cache's
    // place with the flush of a modify cache.
    held->release = GDBReadCacheFlushFunc;
    held->userData = nodes;
    // The local pointer keeps hold of the built nodes while the two caches change places. Each
    // release function has to follow its cache's new role.
    nodes->psModifyCache = nodes->psReadCache;
    nodes->psReadCache = held;
    // The flags move with their caches, so the unbounded setting made above stays with the one
    // that holds the nodes.
    std::swap(nodes->nModifyCacheFlags, nodes->nReadCacheFlags);
    if (nodes->psModifyCache) {
      nodes->psModifyCache->release = GDBModCacheFlushFunc;
      nodes->psModifyCache->userData = nodes;
    }
    // The size is set to the number of shapes, so 120 built nodes give a read cache size of 120.
    nodes->nReadCacheSize = GDBGetNumShapes(nodes);
  }
  return nodes;
}
