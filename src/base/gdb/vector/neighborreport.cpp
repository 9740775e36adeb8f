// The report's fields (ids, level, shared perimeter and its percentage, copied input and neighbour fields) and its
// records, filled from the analysis that the analysis library makes for the input.
#include "base/gdb/vector/neighborreport.h"

#include <memory>
#include <string>
#include <vector>

#include "base/gdb/core/layerdef.h"
#include "base/gdb/topo/topology.h"
#include "base/gdb/vector/areaneighbors.h"
#include "base/gdb/vector/fieldprops.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/debug.h"

namespace {

// The analysis class for the input and operation, or null when the input
// cannot be analysed.
AreaNeighbors* MakeAnalysis(const LayerDef& input, GDBLayer_t* layer, int operation) {
  // One raster class serves all operations and is told which one to run; for vector input the
  // operation selects the class instead.
  if (input.GetType() != LAYERDEF_VECTOR) {
    AreaNeighbors* analysis = GDBMakeAreaNeighbors(GDB_NEIGHBOR_THM_RASTER, input);
    if (analysis) analysis->SetOperation(static_cast<NghbrOp>(operation));
    return analysis;
  }
  bool polygons = false;
  switch (GDBIsTopoLayer(layer)) {
    case GDB_TOPO_AREAS:
      break;
    case GDB_TOPO_WHOLE:
      polygons = true;
      break;
    case GDB_TOPO_NONE: {
      int points = 0, lines = 0, areas = 0;
      GDBGetNumOfShapesByType(layer, &points, &lines, &areas);
      // An unstructured layer must hold at least one area and nothing else; a single point or line
      // rules it out.
      if (areas == 0 || points != 0 || lines != 0) return nullptr;
      polygons = true;
      break;
    }
    default:
      return nullptr;
  }
  // The row is chosen by polygon or topology storage and the column by operation, which the caller
  // has already limited to 0..2. Operation 1 on a whole-polygon layer reads kinds[1][1],
  // GDB_NEIGHBOR_CONTAIN_PLG.
  static const GDBAreaNeighborsKind kinds[2][3] = {
      {GDB_NEIGHBOR_ADJACENT_TOPO, GDB_NEIGHBOR_CONTAIN_TOPO, GDB_NEIGHBOR_INSIDE_TOPO},
      {GDB_NEIGHBOR_ADJACENT_PLG, GDB_NEIGHBOR_CONTAIN_PLG, GDB_NEIGHBOR_INSIDE_PLG}};
  return GDBMakeAreaNeighbors(kinds[polygons ? 1 : 0][operation], input);
}

// A count of 0 passes even with a null list, so callers may leave out either set of copied fields.
bool FieldsExist(const GDBLayer_t* layer, const int* fields, int count) {
  for (int k = 0; k < count; ++k)
    if (!fields || fields[k] < 0 || fields[k] >= layer->nFields) return false;
  return true;
}

// Adds one copy field per listed field of the input layer; their indexes.
std::vector<int> AddCopies(GDBLayer_t* output, GDBLayer_t* input, const char* pattern, const int* fields, int count) {
  std::vector<int> added;
  for (int k = 0; k < count; ++k) {
    // The pattern "Input" and a field called NAME give "Input(NAME)".
    const std::string name = std::string(pattern) + "(" + GDBGetFieldName(input, fields[k]) + ")";
    // A negative index is stored as well, so that entry k of the result always belongs to
    // fields[k]; CopyValues skips such entries.
    added.push_back(GDBAddField(output, name.c_str(), GDBGetFieldType(input, fields[k]), nullptr));
  }
  return added;
}

// Copies the listed fields of one input record into the columns made by AddCopies; fields and to
// run in parallel. Without a source record the shape keeps the values it was allocated with.
void CopyValues(GDBLayer_t* input, int id, const int* fields, const std::vector<int>& to, GDBShape* shape) {
  const GDBShape* source = GDBGetShapeRef(input, id);
  if (!source || !source->pasRecord) return;
  for (size_t k = 0; k < to.size(); ++k) {
    if (to[k] < 0) continue;
    const int type = GDBGetFieldType(input, fields[k]);
    // The slot's present value is released before it is overwritten. The input field's type fits
    // here because the column was created with that same type.
    GDBFieldFree(type, &shape->pasRecord[to[k]]);
    shape->pasRecord[to[k]] = GDBFieldCopy(type, &source->pasRecord[fields[k]]);
  }
}

}  // namespace

int GDBGetNeighbors(const LayerDef& input, int selectedOnly, int operation, int outsideReport, int separateReport,
                    const int* inputFields, int inputFieldCount, const int* neighborFields, int neighborFieldCount,
                    IMPProgressFunc progress, void* progressData, GDBLayer_t* output) {
  // The range test also protects the lookups by operation in kinds and kNeighborNames.
  if (operation < 0 || operation > 2 || !output) return 0;
  GDBLayer_t* layer = input.GetGDBLayer();
  if (!layer || !FieldsExist(layer, inputFields, inputFieldCount) ||
      !FieldsExist(layer, neighborFields, neighborFieldCount))
    return 0;
  // The analysis is made before the first field is added, so that a refused input leaves the
  // output layer unchanged. Keep further checks that can return 0 above the GDBAddField calls.
  std::unique_ptr<AreaNeighbors> analysis(MakeAnalysis(input, layer, operation));
  if (!analysis) {
    Debug("GDBGetNeighbors: no neighbourhood analysis for layer %d of this input\n", input.GetIndex());
    return 0;
  }

  static const char* const kNeighborNames[3] = {"Adj.Id", "Sur.Id", "SurBy.Id"};
  const int inputId = GDBAddField(output, "InputId", GDB_FIELD_INTEGER, nullptr);
  const int neighborId = GDBAddField(output, kNeighborNames[operation], GDB_FIELD_INTEGER, nullptr);
  // Adjacency has no level, so the index stays -1 and the test in the loop below skips the column.
  const int level = operation != 0 ? GDBAddField(output, "Level", GDB_FIELD_INTEGER, nullptr) : -1;
  const int shared = GDBAddField(output, "SharedPerim", GDB_FIELD_DOUBLE, nullptr);
  if (shared >= 0) GDBSetFieldFormat(output, shared, "%.2f");
  const int percent = GDBAddField(output, "%Perim", GDB_FIELD_DOUBLE, nullptr);
  if (percent >= 0) GDBSetFieldFormat(output, percent, "%2.1f");
  // All columns have to exist before the loop allocates its shapes, since the records are indexed
  // by these field numbers.
  const std::vector<int> inputCopies = AddCopies(output, layer, "Input", inputFields, inputFieldCount);
  const std::vector<int> neighborCopies = AddCopies(output, layer, "Nghbr", neighborFields, neighborFieldCount);

  // The options and the progress callback have to be set before Run, which works with them.
  if (selectedOnly) analysis->SetSelectedOnly();
  if (outsideReport) analysis->SetOutsideReport();
  if (separateReport) analysis->SetSeparateReport();
  analysis->SetProgress(progress, progressData);
  analysis->Run();

  // The result arrays are parallel: entry k of each describes the same relation. An array may be
  // null, and its column then keeps the allocated values. They belong to the analysis and are not
  // freed here.
  const int count = analysis->GetCount();
  const int* inputs = analysis->GetInputShapeId();
  const int* neighbors = analysis->GetNeighborShapeId();
  const int* levels = analysis->GetLevel();
  const double* perimeters = analysis->GetSharedPerimeter();
  const double* percentages = analysis->GetSharedPercentage();
  for (int k = 0; k < count; ++k) {
    GDBShape* shape = GDBShapeAlloc(output);
    GDBField* record = shape->pasRecord;
    // Without a neighbour array each row is treated as one about the outside: the id is written as
    // -1 and no neighbour fields are copied.
    const int neighbor = neighbors ? neighbors[k] : -1;
    if (inputId >= 0 && inputs) record[inputId].i = inputs[k];
    if (neighborId >= 0) record[neighborId].i = neighbor;
    if (level >= 0 && levels) record[level].i = levels[k];
    if (shared >= 0 && perimeters) record[shared].d = perimeters[k];
    if (percent >= 0 && percentages) record[percent].d = percentages[k];
    if (inputs) CopyValues(layer, inputs[k], inputFields, inputCopies, shape);
    if (neighbor != -1) CopyValues(layer, neighbor, neighborFields, neighborCopies, shape);
    // A row for which no shape can be created is dropped and the loop goes on, so the answer is
    // still 1. The working shape is freed in either case.
    const int id = GDBCreateShape(output, -1);
    if (id != -1) GDBSetShape(output, id, shape);
    GDBShapeFree(output, shape);
  }
  return 1;
}
