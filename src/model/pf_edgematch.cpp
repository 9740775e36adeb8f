// Edge matching and polygon overlay from a module: the layers taken from
// the ports, the output layers made like the first input, the matcher
// chosen by the kinds of the two layers.
#include "model/pf_edgematch.h"

#include <cstdlib>
#include <string>

#include "base/gdb/core/segments.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/topo/topology.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/gdbvertex.h"
#include "base/gdb/vector/overlay.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/vectorcopy.h"
#include "base/proj/projinfo.h"
#include "base/render/objects/tyrnvectorlayer.h"
#include "base/vector/geometry/edgematch.h"
#include "model/m_module.h"
#include "model/m_port.h"
#include "model/m_staticport.h"
#include "model/pf_frame.h"

namespace {

// What a stop of the matcher leaves: its text in the log, the progress
// finished, failure.
int Stop(MModule* module, const std::string& text) {
  module->WriteToLog(text.c_str(), 0);
  // The same closing report as after a successful match, so a refused run does not leave its
  // progress open.
  module->SetProgress(1.01, "Finished");
  return 0;
}

// Names the segment and file of the layer, so that the log tells which of the two inputs was
// empty.
std::string EmptyLayerText(GDBLayer_t* layer) {
  return "\n\nThere are no shapes in the segment " + std::to_string(GDBLayer2Segment(layer)) + " of " +
         MLayerFileName(GDBLayer2fp(layer));
}

// The structure is initialised before the read, and the 0 asks GDBProjectionIO to read, not write.
ProjInfo_t FileGeoref(FILE* fp) {
  ProjInfo_t georef;
  InitProjInfo(&georef, 0);
  GDBProjectionIO(fp, 0, &georef);
  return georef;
}

}  // namespace

int EdMatchPF(MModule* module, void* context) {
  (void)context;
  module->SetProgress(0, "Edge Matching");
  // atof gives 0 for empty or non-numeric text, so a tolerance that was not entered is passed on
  // as 0.
  const double edgeTolerance = std::atof(MParameterText(module, "Edgetol").c_str());
  const double nodeTolerance = std::atof(MParameterText(module, "Nodetol").c_str());
  // Only the first character counts. Indexing an empty string at 0 yields the terminating null, so
  // an empty text means off.
  const int removeNeatline = MParameterText(module, "RemoveNeatline")[0] == '1';
  // Only the exact text "Join" asks for joining without snapping.
  const int snap = MParameterText(module, "SnapMethod") != "Join";
  const int merge = MParameterText(module, "MergeLayers")[0] == '1';
  GDBLayer_t* variable = MPortFirstLayer(MRequirePort(module, "InputVariable"));
  GDBLayer_t* reference = MPortFirstLayer(MRequirePort(module, "Inputreference"));
  if (!variable || !reference) return Stop(module, "\n\nBoth input layers are needed.");
  MPort* output = MRequirePort(module, "OutputA");
  if (output->GetLayerCount(kMDefaultLayers) > 0) output->ClearLayers(kMDefaultLayers);
  // The matcher works on the copy in the output: without an output there
  // is nothing to match into.
  if (!output->IsConnected()) return Stop(module, "\n\nThe output port is not connected.");
  FILE* variableFile = GDBLayer2fp(variable);
  // Starts as an empty string, so there is valid text to hand to the new layer even if the read
  // below puts nothing in it.
  char description[GDB_DESCRIPTION_SIZE] = "";
  GDBSegDescIO(variableFile, 0, kMPortVector, GDBLayer2Segment(variable), description);
  const ProjInfo_t georef = FileGeoref(variableFile);
  if (!output->SetupSegmentLayers(1, kMPortVector, GDBChanXSize(variableFile), GDBChanYSize(variableFile), "Vectors",
                                  description, &georef, nullptr))
    return Stop(module, "\n\nFailed to add layer to vector output pipe.");
  GDBLayer_t* target = MPortFirstLayer(output);
  // Fields are compared only when the layers are to be merged; a plain match accepts layers with
  // different fields.
  if (merge && !EMSameFields(&reference, 1, &variable, 1)) return Stop(module, "\n\nTwo layers have different fields.");
  GDBVertex seam1{}, seam2{};
  // The seam is worked out from the two input layers, before the copy is made and before the
  // matcher can move anything.
  MGZGetDefaultEdge(variable, reference, &seam1, &seam2);
  if (GDBVectorCopy(variableFile, GDBLayer2Segment(variable), GDBLayer2fp(target), GDBLayer2Segment(target), nullptr,
                    nullptr, nullptr) <= 0)
    return Stop(module, "\n\nFailed to copy the variable layer.");
  if (GDBGetNumShapes(reference) <= 0) return Stop(module, EmptyLayerText(reference));
  // The count is taken on the copy, but the message names the variable layer, which is the one the
  // user supplied.
  if (GDBGetNumShapes(target) <= 0) return Stop(module, EmptyLayerText(variable));

  const int r = GDBIsTopoLayer(reference), v = GDBIsTopoLayer(target);
  // A layer counts as areas if it has whole topology, or if it has no topology and its shapes are
  // polygons. The same test is applied to the copy, and the two answers choose the matcher below.
  const bool referenceAreas = r == GDB_TOPO_WHOLE || (r == GDB_TOPO_NONE && EMGDBIsPolyLayer(reference));
  const bool targetAreas = v == GDB_TOPO_WHOLE || (v == GDB_TOPO_NONE && EMGDBIsPolyLayer(target));
  const char* refusal = nullptr;
  // Any topology kind other than whole or none is refused for the reference. Past this test the
  // two sides must agree: areas with areas, or plain non-polygon layers with each other.
  if (r != GDB_TOPO_WHOLE && r != GDB_TOPO_NONE) {
    refusal = "\n\ndo not know the type of reference layer.";
  } else if (referenceAreas && !targetAreas) {
    if (v == GDB_TOPO_NONE)
      refusal =
          r == GDB_TOPO_WHOLE ? "\n\nLayers are different types." : "\n\nThe variable layer is not a polygon layer.";
    else
      refusal = "\n\nDo not know the type of variable layer.";
  } else if (!referenceAreas && (v != GDB_TOPO_NONE || targetAreas)) {
    // A reference that is not areas needs a target with no topology and no polygons, so plain
    // lines against a whole-topology layer end here.
    refusal = "\n\nDo not know the type of variable layer.";
  }
  // By now the copy is already in the output port, and it stays there unmatched when the run is
  // refused.
  if (refusal) return Stop(module, refusal);
  // Areas are paired across the seam, without comparing fields.
  const int result = referenceAreas ? MGZEdgeMatchingAreas(&reference, 1, &target, 1, &seam1, &seam2, edgeTolerance,
                                                           nodeTolerance, 0, 1, nullptr, snap, merge)
                                    : MGZEdgeMatching(&reference, 1, &target, 1, &seam1, &seam2, edgeTolerance,
                                                      nodeTolerance, 0, 0, 0, snap, merge, removeNeatline);
  module->SetProgress(1.01, "Finished");
  return result;
}

int VecOverPF(MModule* module, void* context) {
  (void)context;
  module->SetProgress(0, "Overlaying Layers");
  MPort* output = MRequirePort(module, "LayerOut");
  // Checked before the inputs are looked up, so nothing is changed on a port that leads nowhere.
  if (!output->IsConnected()) {
    module->WriteToLog("The output port is not connected.\n", 0);
    return 0;
  }
  MPort* first = MRequirePort(module, "Layer1In");
  MPort* second = MRequirePort(module, "Layer2In");
  GDBLayer_t* a = MPortFirstLayer(first);
  GDBLayer_t* b = MPortFirstLayer(second);
  if (!a || !b) {
    module->WriteToLog("Both input ports need a polygon layer.\n", 0);
    return 0;
  }
  // The first input alone sets the size and georeferencing of the output; the second contributes
  // only its shapes.
  FILE* fp = GDBLayer2fp(a);
  const ProjInfo_t georef = FileGeoref(fp);
  if (output->GetLayerCount(kMDefaultLayers) > 0) output->ClearLayers(kMDefaultLayers);
  if (!output->SetupSegmentLayers(1, kMPortVector, GDBChanXSize(fp), GDBChanYSize(fp), "Areas", "Areas Layer", &georef,
                                  nullptr))
    return 0;
  GDBLayer_t* areas = MPortFirstLayer(output);
  // The node and arc layers are added beside the area layer, so SetupSegmentLayers must have
  // succeeded first.
  GDBLayer_t* nodes = MAddLayerBeside(output, "Nodes", "Nodes Layer", georef);
  GDBLayer_t* arcs = MAddLayerBeside(output, "Arcs", "Arcs Layer", georef);
  // A copy that is not const, since georef is const and the setter is handed a plain pointer.
  ProjInfo_t projection = georef;
  for (GDBLayer_t* layer : {areas, nodes, arcs}) GDBSetProjectionInfo(layer, &projection);
  // Extra layers are not an error: the log notes that they are left out and the overlay goes on.
  if (first->GetLayerCount(kMDefaultLayers) > 1) module->WriteToLog("Using first layer on input port 1.\n", 0);
  if (second->GetLayerCount(kMDefaultLayers) > 1) module->WriteToLog("Using first layer on input port 2.\n", 0);
  // The outputs are passed as arcs, nodes, areas, the reverse of the order in which they were
  // made. All three have the same type, so the compiler would not notice a swap.
  if (!GDBVectorOverlay(a, b, arcs, nodes, areas, MModule::GetProgressFunction(), module)) return 0;
  module->SetProgress(1.01, "Finished");
  return 1;
}
