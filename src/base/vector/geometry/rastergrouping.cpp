// The raster grouping: runs of equal key line by line, joined to the
// regions whose runs on the line above they touch, regions merged where a
// line connects them and finished where no run continues them.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <numeric>
#include <unordered_map>

#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/raster/rasterattr.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layerselection.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/shapeselected.h"
#include "base/low/nls.h"
#include "base/vector/geometry/shapegroup.h"

namespace {

struct Run {
  float key;
  int first, last;
  std::set<float> values;
};

// Frees the regions still owned by the walk on every way out.
struct Owned {
  std::vector<GroupPixels*> regions;
  ~Owned() {
    for (GroupPixels* g : regions) delete g;
  }
};

int Find(std::vector<int>& parent, int k) {
  while (parent[k] != k) k = parent[k] = parent[parent[k]];
  return k;
}

}  // namespace

int ShapeGroup::RasterGrouping(std::multimap<int, GroupPixels*>& result, IMPProgressFunc progress, void* data,
                               RasterLineSink* perimeter) {
  FILE* fp = raster_.GetFILEPtr();
  const int channel = raster_.GetIndex();
  const int width = GDBChanXSize(fp), height = GDBChanYSize(fp);
  std::vector<float> line(static_cast<size_t>(std::max(width, 0)));
  std::vector<float> previous;
  if (perimeter) {
    const char* text = GDBFetchMetaDataEntry(fp, 2, channel, "NO_DATA_VALUE");
    previous.assign(line.size(), text ? static_cast<float>(std::atof(text)) : 2147483647.0f);
  }
  // Values of one attribute group share a key: the group's number.
  std::unordered_map<int64_t, float> groupOf;
  float number = 0;
  if (!layer_) layer_ = raster_.GetGDBLayer();
  if (layer_) {
    int key = -1;
    GDBRasterGetJoinLayer(fp, channel, &key);
    if (key >= -1) {
      auto keyOf = [&](int id) { return static_cast<int64_t>(key == -1 ? id : GDBGetValue(layer_, id, key)); };
      for (const Group& g : groups_) {
        number += 1;
        for (int id : g.ids) groupOf.emplace(keyOf(id), number);
      }
      if (GDBGetLayerSelectionCount(layer_) > 0)
        for (int id = GDBGetFirst(layer_); id != -1; id = GDBGetNext(layer_, id))
          if (groupOf.emplace(keyOf(id), number + 1).second) number += 1;
    }
  }
  const char* text = NLSLookup("@RasterGrouping: Grouping Data");
  if (progress && !progress(0.0, text, data)) return 0;
  // A value without a record keeps its own key, unless that is a group's
  // number: it then gets one of the lowest floats, which no group and no
  // pixel of a class map has, so that it never joins that group's regions.
  std::unordered_map<float, float> apart;
  float lowest = -std::numeric_limits<float>::max();
  auto keyOf = [&](float v) {
    if (groupOf.empty()) return v;
    auto found = groupOf.find(static_cast<int64_t>(v));
    if (found != groupOf.end()) return found->second;
    if (v < 1 || v > number || v != std::floor(v)) return v;
    auto moved = apart.find(v);
    if (moved == apart.end()) {
      moved = apart.emplace(v, lowest).first;
      lowest = std::nextafter(lowest, 0.0f);
    }
    return moved->second;
  };
  const bool diagonal = connectivity_ == 1;
  Owned current;  // regions with runs on the previous line, in their order
  // The previous line's runs in column order, with the region of each.
  std::vector<std::pair<PixelRun, GroupPixels*>> above, below;
  std::vector<Run> runs;
  int lastPercent = 0;
  for (int y = 0; y < height; ++y) {
    GDBRealChanIOLow(fp, 0, 0, y, width, 1, line.data(), width, 1, 1, &channel);
    runs.clear();
    for (int x = 0; x < width;) {
      Run run{keyOf(line[x]), x, x, {line[x]}};
      int e = x + 1;
      while (e < width && (line[e] == line[e - 1] || keyOf(line[e]) == run.key)) run.values.insert(line[e++]);
      run.last = e - 1;
      runs.push_back(std::move(run));
      x = e;
    }
    // Nodes 0 ... R - 1 are the current regions, R ... the runs.
    const int regions = static_cast<int>(current.regions.size());
    std::unordered_map<const GroupPixels*, int> index;
    for (int k = 0; k < regions; ++k) index[current.regions[k]] = k;
    std::vector<int> parent(static_cast<size_t>(regions) + runs.size());
    std::iota(parent.begin(), parent.end(), 0);
    std::vector<bool> linked(runs.size(), false);
    size_t from = 0;
    for (size_t r = 0; r < runs.size(); ++r) {
      const int a = diagonal ? std::max(runs[r].first - 1, 0) : runs[r].first;
      const int b = diagonal ? std::min(runs[r].last + 1, width - 1) : runs[r].last;
      while (from < above.size() && above[from].first.last < a) ++from;
      for (size_t p = from; p < above.size() && above[p].first.first <= b; ++p) {
        if (above[p].second->key != runs[r].key) continue;
        const int region = index[above[p].second];
        const int ra = Find(parent, region), rb = Find(parent, regions + static_cast<int>(r));
        // The lower node leads: regions before runs, earlier before later.
        if (ra != rb) parent[std::max(ra, rb)] = std::min(ra, rb);
        linked[r] = true;
      }
    }
    // Every set of linked regions and runs keeps its lowest region.
    std::vector<bool> continued(static_cast<size_t>(regions), false), merged(static_cast<size_t>(regions), false);
    for (int k = 0; k < regions; ++k) {
      const int root = Find(parent, k);
      if (root == k) continue;
      GroupPixels* survivor = current.regions[root];
      GroupPixels* other = current.regions[k];
      const int first = std::min(survivor->firstLine, other->firstLine);
      std::vector<std::vector<PixelRun>> lines(static_cast<size_t>(y - first));
      for (GroupPixels* g : {survivor, other})
        for (size_t l = 0; l < g->lines.size(); ++l) {
          auto& to = lines[static_cast<size_t>(g->firstLine - first) + l];
          to.insert(to.end(), g->lines[l].begin(), g->lines[l].end());
        }
      for (auto& l : lines)
        std::sort(l.begin(), l.end(), [](const PixelRun& p, const PixelRun& q) { return p.first < q.first; });
      survivor->lines = std::move(lines);
      survivor->firstLine = first;
      survivor->values.insert(other->values.begin(), other->values.end());
      merged[static_cast<size_t>(k)] = true;
    }
    below.clear();
    std::vector<GroupPixels*> started;
    for (size_t r = 0; r < runs.size(); ++r) {
      GroupPixels* owner;
      if (linked[r]) {
        owner = current.regions[Find(parent, regions + static_cast<int>(r))];
        if (static_cast<int>(owner->lines.size()) == y - owner->firstLine) owner->lines.emplace_back();
        continued[static_cast<size_t>(index[owner])] = true;
      } else {
        owner = new GroupPixels;
        owner->key = runs[r].key;
        owner->firstLine = y;
        owner->lines.emplace_back();
        started.push_back(owner);
      }
      owner->lines.back().push_back({runs[r].first, runs[r].last});
      owner->values.insert(runs[r].values.begin(), runs[r].values.end());
      below.emplace_back(PixelRun{runs[r].first, runs[r].last}, owner);
    }
    std::vector<GroupPixels*> next;
    for (int k = 0; k < regions; ++k) {
      GroupPixels* g = current.regions[k];
      if (merged[static_cast<size_t>(k)]) {
        delete g;
      } else if (continued[static_cast<size_t>(k)]) {
        next.push_back(g);
      } else {
        result.emplace(g->firstLine, g);
      }
    }
    // Regions that started here are owned from the moment they exist.
    current.regions = std::move(next);
    current.regions.insert(current.regions.end(), started.begin(), started.end());
    above.swap(below);
    const int percent = static_cast<int>(static_cast<double>(y) / height * 100);
    if (progress && percent != lastPercent) {
      if (!progress(percent * 0.01, text, data)) return 0;
      lastPercent = percent;
    }
    if (perimeter) {
      perimeter->Process(y, previous.data(), line.data());
      previous = line;
    }
  }
  for (GroupPixels* g : current.regions) result.emplace(g->firstLine, g);
  current.regions.clear();
  if (progress) progress(1.0, text, data);
  return 1;
}
