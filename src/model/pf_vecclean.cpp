// Vector cleaning and weeding from a module: the input and reference
// layers checked, the output layers made like the input, the cleaning
// steps run in their fixed order and the topology built as asked.
#include "model/pf_vecclean.h"

#include <strings.h>

#include <cstdlib>
#include <string>

#include "base/gdb/core/segments.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/topo/topobuild.h"
#include "base/gdb/topo/topology.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layercommit.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/specialfields.h"
#include "base/gdb/vector/vectorcopy.h"
#include "base/proj/projinfo.h"
#include "base/render/objects/tyrnvectorlayer.h"
#include "base/vector/analysis/linebreak.h"
#include "base/vector/analysis/vectorclean.h"
#include "base/vector/geometry/linefilters.h"
#include "model/m_module.h"
#include "model/m_port.h"
#include "model/m_staticport.h"
#include "model/pf_frame.h"

namespace {

// A numeric parameter; an empty or missing text reads as 0.
double Number(MModule* module, const char* name) { return std::atof(MParameterText(module, name).c_str()); }
// An integer switch read with atoi, so the text has to begin with a number: "1" turns a step on,
// while "Yes" or an empty text reads as 0 and leaves it off.
int Flag(MModule* module, const char* name) { return std::atoi(MParameterText(module, name).c_str()); }

int Refuse(MModule* module, const char* text) {
  module->WriteToLog(text, 0);
  module->WriteToLog("\n", 0);
  return 0;
}

// The shapes of a plain layer by kind.
struct Kinds {
  int points = 0, lines = 0, areas = 0;
  explicit Kinds(GDBLayer_t* layer) { GDBGetNumOfShapesByType(layer, &points, &lines, &areas); }
};

// Re-stores every shape, so that the driver writes each under the layer
// type just set.
void RestoreShapes(GDBLayer_t* layer) {
  for (int id = GDBGetFirst(layer); id != -1; id = GDBGetNext(layer, id)) {
    GDBShape* shape = GDBGetShape(layer, id);
    if (!shape) continue;
    GDBSetShape(layer, id, shape);
    GDBShapeFree(layer, shape);
  }
}

}  // namespace

// The checks come first, so that a refusal there leaves the old output as it was. After the copy,
// every cleaning step edits the line layer in the output in place, and the order matters because
// each step works on what the one before left.
int VecCleanPF(MModule* module, void* context) {
  (void)context;
  GDBLayer_t* input = MPortFirstLayer(MRequirePort(module, "Input"));
  if (!input) return Refuse(module, "Not Valid Input Layer");
  GDBLayer_t* reference = MPortFirstLayer(module->GetNamedPort("InputR"));
  const int kind = GDBIsTopoLayer(input);
  if (kind == GDB_TOPO_ARCS || kind == GDB_TOPO_AREAS || kind == GDB_TOPO_NODES || kind == 5)
    return Refuse(module, "Not Valid Input Layer");
  // Points alone are refused, since there is no line work to clean; points mixed with lines or
  // areas just earn a log message. Ten points and one line pass, ten points alone do not.
  if (kind == GDB_TOPO_NONE) {
    const Kinds shapes(input);
    if (shapes.points > 0 && shapes.lines == 0 && shapes.areas == 0) return Refuse(module, "Not Valid Input Layer");
    if (shapes.points > 0) module->WriteToLog("Ignore some points shape\n", 0);
  }
  ProjInfo_t projection;
  InitProjInfo(&projection, 0);
  GDBGetProjectionInfo(input, &projection);
  if (reference) {
    const int referenceKind = GDBIsTopoLayer(reference);
    // Stricter than for the input: a single point in a plain reference layer is enough to refuse
    // it, even beside lines.
    if (referenceKind == GDB_TOPO_NODES || (referenceKind == GDB_TOPO_NONE && Kinds(reference).points > 0))
      return Refuse(module, "Not Valid Reference Layer");
    ProjInfo_t referenceProjection;
    InitProjInfo(&referenceProjection, 0);
    GDBGetProjectionInfo(reference, &referenceProjection);
    if (!ProjCompatible(&projection, &referenceProjection)) return Refuse(module, "projection not compatible");
  }
  // Every later step works on the copy in the output: without an output
  // there is nothing to clean into.
  MPort* output = MRequirePort(module, "Output");
  if (!output->IsConnected()) return Refuse(module, "The output port is not connected.");
  if (output->GetLayerCount(kMDefaultLayers) > 0) output->ClearLayers(kMDefaultLayers);

  const std::string layerType = MParameterText(module, "LayerType");
  // The comparisons ignore case. A text that matches none of the three is finished like "Lines",
  // with a length field and no topology, but still gets the early truncation that "Lines" skips.
  const bool topoLines = strcasecmp(layerType.c_str(), "Topological Lines") == 0;
  const bool topoPolygons = strcasecmp(layerType.c_str(), "Topological Polygons") == 0;
  const bool lines = strcasecmp(layerType.c_str(), "Lines") == 0;
  FILE* inputFile = GDBLayer2fp(input);
  char inputDescription[GDB_DESCRIPTION_SIZE] = "";
  GDBSegDescIO(inputFile, 0, 116, GDBLayer2Segment(input), inputDescription);
  const std::string description = std::string("Cleaned Layer : from ") + inputDescription;
  const bool named = input->pszName && *input->pszName;
  // The input's own name wins. Without one, a topological layer is called "TopoLine" and a plain
  // one "Line"; for polygons this name is passed over, as the first layer is then "TopoPoly".
  const char* lineName = named ? input->pszName : topoLines || topoPolygons ? "TopoLine" : "Line";
  ProjInfo_t georef;
  InitProjInfo(&georef, 0);
  GDBProjectionIO(inputFile, 0, &georef);
  if (!output->SetupSegmentLayers(1, kMPortVector, GDBChanXSize(inputFile), GDBChanYSize(inputFile),
                                  topoPolygons ? "TopoPoly" : lineName, description.c_str(), &georef, nullptr))
    return Refuse(module, "Error on generating topological layer");
  GDBLayer_t* first = MPortFirstLayer(output);
  // For lines the first output layer is the working layer. For polygons it takes the finished
  // areas instead, and line is moved to a second layer, with a third for the nodes.
  GDBLayer_t* line = first;
  GDBLayer_t* polygons = nullptr;
  GDBLayer_t* nodes = nullptr;
  if (topoPolygons) {
    polygons = first;
    line = MAddLayerBeside(output, named ? input->pszName : "TopoLine", named ? inputDescription : "Topo Line Layer",
                           georef);
    nodes = MAddLayerBeside(output, "Node", "Node Layer", georef);
  }
  GDBCopyLayerStructure(input, line);
  for (GDBLayer_t* layer : {line, polygons, nodes})
    if (layer) GDBSetProjectionInfo(layer, &projection);
  if (GDBVectorCopy(inputFile, GDBLayer2Segment(input), GDBLayer2fp(line), GDBLayer2Segment(line), nullptr, nullptr,
                    nullptr) <= 0)
    return Refuse(module, "Error on generating topological layer");

  if (!topoLines && !topoPolygons) {
    // "Area" and "Perimeter" fields copied over with the structure have no meaning for plain lines
    // and are dropped. A "Length" field is added with 0 as its value and registered as the length
    // field; one that came with the input is left as it is.
    for (const char* field : {"Area", "Perimeter"})
      if (GDBGetFieldIndex(line, field) >= 0) GDBDeleteField(line, field);
    if (GDBGetFieldIndex(line, "Length") < 0) {
      GDBField zero{};
      zero.d = 0;
      GDBAddField(line, "Length", GDB_FIELD_DOUBLE, &zero);
      GDBSetLengthField(line, "Length");
    }
  }
  IMPProgressFunc progress = MModule::GetProgressFunction();
  DetachShapeRings(line);
  RemoveDuplicateVertices(line);
  RemovePointShape(line);
  const int breakLines = Flag(module, "BreakIntersec");
  // Remembers whether truncation has run, so that the break step does it just for the "Lines"
  // type, which skips it here.
  bool truncated = false;
  if (!lines) {
    GDBTruncateDupArcSegments(line, progress, module, breakLines, 0, 1);
    truncated = true;
  }
  const double weedTolerance = Number(module, "WeedTol");
  // A step needs both its flag and a tolerance above 0, so "Weed" set to 1 with an empty "WeedTol"
  // does nothing. The target is null because line is already the working copy.
  if (Flag(module, "Weed") && weedTolerance > 0) VCTDouglas(line, nullptr, weedTolerance, nullptr, 0, progress, module);
  const double shootTolerance = Number(module, "ShootTol");
  if (Flag(module, "Shoot") && shootTolerance > 0) {
    // With a reference the ends are corrected against that layer; otherwise dangles are joined
    // within the layer before the remaining under- and overshoots are treated.
    if (reference) {
      RemoveUnderOverShootsRef(line, reference, shootTolerance, progress, module);
    } else {
      JoinDangles(line, shootTolerance, progress, module);
      RemoveUnderOverShoots(line, shootTolerance, breakLines, progress, module);
    }
  }
  const double mergeTolerance = Number(module, "MergeTol");
  if (Flag(module, "Merge") && mergeTolerance > 0) RemoveDuplicateArcs(line, mergeTolerance, progress, module);
  if (breakLines) {
    if (reference) {
      BreakAtIntersectionRef(line, reference, progress, module);
    } else {
      if (!truncated) GDBTruncateDupArcSegments(line, progress, module, breakLines, 0, 1);
      BreakAtIntersection(line, progress, module);
      BreakAtSelfIntersec(line, progress, module);
      BreakAtSelfIntersec(line, progress, module);
    }
  }
  if (Flag(module, "Pseudo")) RemovePseudoNodes(line, progress, module);
  GDBSyncLayer(line);
  int result = 1;
  if (topoLines) {
    // GDBPolig signals success differently in its two forms: any nonzero value for lines, exactly
    // 2 for polygons with nodes.
    if (!GDBPolig(line, 0, progress, module)) result = 0;
  } else if (topoPolygons) {
    if (GDBPolig(line, nodes, polygons, progress, module) != 2) result = 0;
  } else {
    GDBSetLayerType(line, 6);
    RestoreShapes(line);
  }
  // A failed build is logged but does not cut the run short: the layer is still synced, and the
  // cleaned lines stay in the output while 0 is returned.
  if (!result) module->WriteToLog("Error on generating topological layer\n", 0);
  GDBSyncLayer(line);
  return result;
}

// Input layer i is thinned into output layer i, so the output is set up with as many layers before
// the loop starts.
int VECWEEDPF(MModule* module, void* context) {
  (void)context;
  MPort* input = MRequirePort(module, "InputA");
  MPort* output = MRequirePort(module, "OutputA");
  const int n = input->GetLayerCount(kMDefaultLayers);
  if (n == 0) return Refuse(module, "No input layers to thin.");
  FILE* firstFile = input->GetLayerFile(0, kMDefaultLayers);
  ProjInfo_t georef;
  InitProjInfo(&georef, 0);
  GDBProjectionIO(firstFile, 0, &georef);
  if (output->GetLayerCount(kMDefaultLayers) > 0) output->ClearLayers(kMDefaultLayers);
  if (!output->SetupSegmentLayers(n, kMPortVector, GDBChanXSize(firstFile), GDBChanYSize(firstFile), "Thin", "Thin",
                                  &georef, nullptr))
    return Refuse(module, "Failed to add layer to vector output pipe.");
  const double tolerance = Number(module, "tolerance");
  for (int i = 0; i < n; ++i) {
    FILE* fp = input->GetLayerFile(i, kMDefaultLayers);
    GDBLayer_t* from = fp ? GDBGetLayer(fp, input->GetLayerNumber(i, kMDefaultLayers)) : nullptr;
    GDBLayer_t* to = GDBGetLayer(output->GetLayerFile(i, kMDefaultLayers), output->GetLayerNumber(i, kMDefaultLayers));
    if (!from || !to) return Refuse(module, "Failed to add layer to vector output pipe.");
    char description[GDB_DESCRIPTION_SIZE] = "";
    GDBSegDescIO(fp, 0, 116, GDBLayer2Segment(from), description);
    // The second argument is 0 to read and 1 to write, so this pair puts the source's description
    // in place of the "Thin" given at setup.
    GDBSegDescIO(GDBLayer2fp(to), 1, 116, GDBLayer2Segment(to), description);
    ProjInfo_t projection;
    InitProjInfo(&projection, 0);
    GDBGetProjectionInfo(from, &projection);
    GDBSetProjectionInfo(to, &projection);
    GDBCopyLayerStructure(from, to);
    module->SetProgress(0, "");
    if (tolerance > 0) VCTDouglas(from, to, tolerance, nullptr, 0, MModule::GetProgressFunction(), module);
    module->SetProgress(1.0001, "");
  }
  return 1;
}
