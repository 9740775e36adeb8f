// The copy: the target gains each source field, each source shape's first vertex finds the target shape it lies on,
// and a report lists fields refused and target shapes with no match or with more than one.
#include "base/gdb/vector/copyattributes.h"

#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/gdb/vector/fieldprops.h"
#include "base/gdb/vector/findquery.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/quadtree.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/stringlist.h"
#include "base/low/utilities.h"

namespace {

const char* Label(const GDBLayer_t* layer) { return layer->pszDescription ? layer->pszDescription : ""; }

}  // namespace

StringList GDBCopyAttributes(GDBLayer_t* target, int sourceCount, GDBLayer_t** sources, int report) {
  if (!target || sourceCount < 0 || (sourceCount > 0 && !sources)) sourceCount = 0;
  // Each source field is mapped to the index the target gave it: a target
  // may refuse a field, and the others must still land in their own.
  std::vector<std::vector<int>> mapping(static_cast<size_t>(sourceCount));
  std::vector<std::string> refused;
  for (int s = 0; s < sourceCount; ++s) {
    GDBLayer_t* source = sources[s];
    if (!source) continue;
    if (!source->psQuadTree) GDBEnquadLayer(source);
    for (int k = 0; k < GDBGetNumFields(source); ++k) {
      const int index = GDBAddField(target, GDBGetFieldName(source, k), GDBGetFieldType(source, k), nullptr);
      if (index >= 0)
        GDBSetFieldDesc(target, index, GDBGetFieldDesc(source, k));
      else
        refused.push_back(
            MkName("Field %-30.30s %-30.30s Could not be added", GDBGetFieldName(source, k), Label(source)));
      mapping[s].push_back(index);
    }
  }
  std::set<int> targets;
  if (target)
    for (int id = GDBGetFirst(target); id != -1; id = GDBGetNext(target, id)) targets.insert(id);

  const std::string header = MkName("%-26.20s %-30.30s %s", "NewLayShapeId", "2ndLayerName", "ErrorMassage");
  std::vector<std::string> lines;
  int problems = 0;
  auto restart = [&] {
    if (problems > 0) return;
    lines.assign(1, header);
    for (const std::string& line : refused) lines.push_back(line);
    problems = static_cast<int>(refused.size());
  };
  restart();
  for (int s = 0; s < sourceCount; ++s) {
    GDBLayer_t* source = sources[s];
    if (!source) continue;
    std::map<int, std::set<int>> matches;
    for (int id = GDBGetFirst(source); id != -1; id = GDBGetNext(source, id)) {
      GDBShape* shape = GDBGetShape(source, id);
      if (shape && shape->nVertices > 0) {
        const GDBVertex first = shape->pasVertices[0];
        double distance = -1;
        int count = 0;
        int* hits = GDBQueryLayer(target, &count, nullptr, 0, GDB_SEARCH_NEAREST_DISTANCE, &first, &distance);
        if (hits && count > 0 && distance == 0.0) {
          for (size_t k = 0; k < mapping[s].size(); ++k) {
            const GDBField* value = GDBGetFieldValue(source, id, static_cast<int>(k));
            if (value && mapping[s][k] >= 0) GDBSetFieldValue(target, hits[0], mapping[s][k], *value);
          }
          matches[hits[0]].insert(id);
        }
        std::free(hits);
      }
      GDBShapeFree(source, shape);
    }
    restart();
    for (int id : targets) {
      auto it = matches.find(id);
      if (it == matches.end()) {
        lines.push_back(MkName("Shape:%-20d %-30.30s No Match", id, Label(source)));
        ++problems;
      } else if (it->second.size() > 1) {
        std::string ids = "Id is:";
        for (int match : it->second) ids += MkName("%d, ", match);
        lines.push_back(std::string(MkName("Shape:%-20d %-30.30s More then one Match:", id, Label(source))) + ids);
        ++problems;
      }
    }
  }
  lines.push_back(MkName("Total %d Errors", problems));
  if (!report) return nullptr;
  StringList list = nullptr;
  for (const std::string& line : lines) list = AddStringToList(list, line.c_str());
  return list;
}
