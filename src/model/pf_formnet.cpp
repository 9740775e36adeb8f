// Line networks from a module: the ports and options read into the
// network record, the scratch copy the joins and crossings are made in,
// the arc and node layers on the output and the attributes copied on.
#include "model/pf_formnet.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/vector/copyattributes.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/overlay.h"
#include "base/gdb/vector/vectorcopy.h"
#include "base/low/imperror.h"
#include "base/low/stringlist.h"
#include "base/low/vocabulary.h"
#include "base/proj/projinfo.h"
#include "base/render/objects/tyrnvectorlayer.h"
#include "base/vector/analysis/formnet.h"
#include "base/vector/geometry/vclshapes.h"
#include "model/m_module.h"
#include "model/m_port.h"
#include "model/m_staticport.h"
#include "model/pf_frame.h"

namespace {

// Options are on only for the text "1".
bool On(MModule* module, const char* name) { return strcasecmp(MParameterText(module, name).c_str(), "1") == 0; }

// Layer 0 of a connected port.
int Given(MModule* module, const char* name, GDBLayer_t** layer) {
  // A missing or unconnected port returns 0 and leaves *layer as the caller set it. FormNetPF
  // relies on this, since its zeroed record then keeps a null pointer.
  MPort* port = module->GetNamedPort(name);
  if (!port || !port->IsConnected()) return 0;
  *layer = MPortFirstLayer(port);
  // The 1 means connected, not filled: MPortFirstLayer gives null for a port without layers, so
  // callers must still test the pointer.
  return 1;
}

// Needs net.arcs already set and filled with the lines. A connected port without a layer arrives
// here as a null source and is passed over.
void CopyAttributesOnto(MModule* module, FormNetParams_t& net, GDBLayer_t* source) {
  if (!source) return;
  StringList report = GDBCopyAttributes(net.arcs, 1, &source, net.repErrorTags);
  // The report is a null-terminated list and may itself be null. It goes to the log only when
  // repErrorTags is on, but is released below either way.
  for (int k = 0; net.repErrorTags && report && report[k]; ++k) {
    module->WriteToLog("\n", 0);
    module->WriteToLog("\n", 0);
    module->WriteToLog(report[k], 0);
    module->WriteToLog("\n", 0);
  }
  DestroyStringList(report);
}

// The format must hold exactly one %s, which takes the source description. Text beyond
// GDB_DESCRIPTION_SIZE is cut off, and the 1 passed to GDBSegDescIO writes where FormNetPF passes
// 0 to read.
void SetDescription(GDBLayer_t* layer, const char* format, const char* from) {
  char text[GDB_DESCRIPTION_SIZE];
  std::snprintf(text, sizeof text, format, from);
  GDBSegDescIO(GDBLayer2fp(layer), 1, kMPortVector, GDBLayer2Segment(layer), text);
}

// Lets unique_ptr close the scratch file when FormNetPF returns. The scratch layer lives in that
// file, so net.work must not be used beyond that point.
struct FileCloser {
  void operator()(FILE* fp) const { GDBClose(fp); }
};

}  // namespace

// Lines travel from InputA, through the scratch layer if an option asks for it, into the arc
// layer; nodes are then built from the arcs, and attributes and descriptions come last. Each stage
// uses what the one before it left in net.
int FormNetPF(MModule* module, void* context) {
  (void)context;
  CVCLShapeFactory factory;
  module->SetProgress(0, "Loading vectors");
  FormNetParams_t net;
  // Zeroing comes before any field is set, because Given writes no pointer for an unconnected
  // port.
  std::memset(&net, 0, sizeof net);
  net.joinLines = On(module, "joinLines");
  // An attribute name longer than the field is truncated, still with its terminating null.
  std::snprintf(net.similarAttribute, sizeof net.similarAttribute, "%s",
                MParameterText(module, "similarAttribute").c_str());
  net.repErrorTags = On(module, "repErrorTags");
  const bool intersect = On(module, "IntersectLines");
  net.hasLines = Given(module, "InputA", &net.lines);
  net.hasAttrLayerB = Given(module, "InputB", &net.attrLayerB);
  net.hasAttrLayerC = Given(module, "InputC", &net.attrLayerC);
  net.hasPoints = Given(module, "InputD", &net.points);
  MPort* output = module->GetNamedPort("OutputA");
  net.hasOutput = output && output->IsConnected();
  net.progress = MModule::GetProgressFunction();
  net.progressData = module;
  // Unconnected lines or output end the run as a success with nothing made, whereas a connected
  // InputA without a layer is an error.
  if (!net.hasLines || !net.hasOutput) return 1;
  if (!net.lines) IMPError(-1, IMP_ERROR, "Port InputA holds no line layer.\n");

  GDBLayer_t* line = net.lines;
  FILE* lineFile = GDBLayer2fp(line);
  const int width = GDBChanXSize(lineFile), height = GDBChanYSize(lineFile);
  ProjInfo_t projection;
  InitProjInfo(&projection, 0);
  GDBGetProjectionInfo(line, &projection);
  // The joins and crossings are made in a copy, never in the user's layer.
  std::unique_ptr<FILE, FileCloser> scratch(GDBCreate(GDB_FORMAT_MEMORY, "InMemory", width, height, 0, 4, ""));
  if (!scratch) IMPError(-1, IMP_ERROR, "Cannot create the scratch file of the network.\n");
  net.workFile = scratch.get();
  net.work = GDBCreateLayer(net.workFile, "Shapes", "", nullptr);
  if (!net.work) IMPError(-1, IMP_ERROR, "Cannot create the scratch layer of the network.\n");
  GDBCopyLayerStructure(line, net.work);
  GDBSetProjectionInfo(net.work, &projection);

  char description[GDB_DESCRIPTION_SIZE] = "";
  GDBSegDescIO(lineFile, 0, kMPortVector, GDBLayer2Segment(line), description);
  // Old layers are cleared first so that positions 0 and 1 below are the two layers set up here,
  // arcs at 0 and nodes at 1.
  if (output->GetLayerCount(kMDefaultLayers) > 0) output->ClearLayers(kMDefaultLayers);
  if (!output->SetupSegmentLayers(2, kMPortVector, width, height, line->pszName, description, &projection, &projection))
    IMPError(-1, IMP_ERROR, "Failed to add layer to vector output pipe.\n");
  GDBSync(output->GetLayerFile(0, kMDefaultLayers));
  net.arcs = GDBGetLayer(output->GetLayerFile(0, kMDefaultLayers), output->GetLayerNumber(0, kMDefaultLayers));
  net.nodes = GDBGetLayer(output->GetLayerFile(1, kMDefaultLayers), output->GetLayerNumber(1, kMDefaultLayers));
  if (!net.arcs || !net.nodes) IMPError(-1, IMP_ERROR, "Failed to add layer to vector output pipe.\n");
  GDBSetProjectionInfo(net.arcs, &projection);
  GDBCopyLayerStructure(line, net.arcs);

  module->SetProgress(0, "Forming network");
  net.work->nFlags |= GDB_LAYER_WRITABLE;
  // With joinLines on, nothing is copied into net.work beforehand, as the join reads net.lines and
  // its result is taken from net.work. Crossings are cut after the join, so they are found on the
  // joined lines.
  if (net.joinLines) {
    FNETJoinSimilarLines(&net, net.progress, module);
    if (intersect) GDBIntersect(&net.work, 1, net.progress, module);
  } else if (intersect) {
    // GDBIntersect works on net.work in place, so without a join the lines must be copied there
    // first. A result of zero or less counts as failure.
    if (GDBVectorCopy(lineFile, GDBLayer2Segment(line), net.workFile, GDBLayer2Segment(net.work), nullptr, nullptr,
                      nullptr) <= 0)
      IMPError(-1, IMP_ERROR, "Cannot copy the lines into the scratch layer.\n");
    GDBIntersect(&net.work, 1, net.progress, module);
  }
  // With both options off the scratch layer stays unused and the arcs come straight from the
  // input. With joinLines "0" and IntersectLines "1", for example, they come from the cut copy in
  // net.work.
  GDBLayer_t* arcsFrom = net.joinLines || intersect ? net.work : line;
  if (GDBVectorCopy(GDBLayer2fp(arcsFrom), GDBLayer2Segment(arcsFrom), GDBLayer2fp(net.arcs),
                    GDBLayer2Segment(net.arcs), nullptr, nullptr, nullptr) <= 0)
    IMPError(-1, IMP_ERROR, "Cannot copy the lines into the arc layer.\n");
  // Must follow the copy above, since the nodes are made from the lines now in net.arcs.
  if (!FNETCreateNodesForLineLayers(&net, net.progress, module))
    IMPError(-1, IMP_ERROR, "Cannot create the nodes of the network.\n");
  if (net.hasAttrLayerC) CopyAttributesOnto(module, net, net.attrLayerC);
  if (net.hasAttrLayerB) CopyAttributesOnto(module, net, net.attrLayerB);
  // Replaces the plain source description both layers got from SetupSegmentLayers, so that arcs
  // and nodes can be told apart.
  SetDescription(net.arcs, "Arc Layer : from %s", description);
  SetDescription(net.nodes, "Node Layer : from %s", description);
  return 1;
}
