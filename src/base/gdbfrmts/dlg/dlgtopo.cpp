// The node layer of a topology built from the node ids its arcs carry:
// every node sits at the end of the first arc naming it, and every later
// arc naming it must end exactly there.
#include <cstdio>

#include "base/gdb/core/segments.h"
#include "base/gdb/topo/topology.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/dlg/dlg.h"
#include "base/low/debug.h"
#include "base/low/fptable.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/vocabulary.h"

// Creates the "Node" layer in the target file, ties it to the arcs' topology link, then walks the
// arcs and attaches each one to its start and end nodes. The layer, its list field and the link
// are set up before the walk because the attach calls work on that layer. An error on the way is
// trapped and answers 0, and nodesOut is set only after the last arc has gone through.
int DLGDBTopoBuildNodes(GDBLayer_t* arcs, FILE* target, int /*unused*/, GDBLayer_t** nodesOut,
                        void (*progress)(double)) {
  IMPFatalScope notFatal;
  return IMPTrapValue(0, [&] {
    if (!arcs) IMPErrChar(11, IMP_ERROR, "arcs", "null");
    // A missing link is made on demand; the test below catches the case where none came of it.
    if (!arcs->psTopo) GDBLinkTopoLayers(arcs, nullptr, nullptr);
    GDBTopoLink* link = arcs->psTopo;
    if (!link) IMPErrChar(11, IMP_ERROR, "arcs", "not linked");

    char segment[GDB_DESCRIPTION_SIZE + 1] = {};
    GDBSegDescIO(arcs->fp, 0, GDB_SEG_VECTOR, arcs->nSegment, segment);
    HeapText description(HSPrintf("Node Layer created from %-.50s", segment));
    GDBLayer_t* nodes = GDBCreateLayer(target, "Node", description.get(), "");
    if (!nodes)
      IMPError(11, IMP_ERROR,
               NLSLookup("@UnableCreateOutPutVectorLayerOn_FLN_:Unable to create output vector layer (segment)\non "
                         "file %s\n"),
               fp2name(target));
    int listField = GDBGetFieldIndex(nodes, "ArcIdList");
    if (listField < 0) {
      GDBField empty;
      empty.l = nullptr;
      listField = GDBAddField(nodes, "ArcIdList", GDB_FIELD_COUNTED_INT, &empty);
    }
    GDBSetLayerType(nodes, GDB_LTYPE_TOPO_NODES);
    link->psNodeLayer = nodes;
    link->nNodeArcListField = listField;
    nodes->psTopo = link;
    // Arcs, nodes and areas share one link object, so each layer reaches the others through it.
    if (link->psAreaLayer) link->psAreaLayer->psTopo = link;

    int count = GDBGetNumShapes(arcs);
    // Reports about 50 times: 1000 arcs give a step of 20, 30 arcs a step of 1. The step is never
    // 0.
    int step = count > 0 ? (count / 50 > 0 ? count / 50 : 1) : 100;
    GDBTopoRangeProgress report(progress, 0, 1, count, step);
    int visited = 0;
    for (int id = GDBGetFirst(arcs); id != -1; id = GDBGetNext(arcs, id), ++visited) {
      GDBShape* arc = GDBGetShapeRef(arcs, id);
      // -1 stands for "no node" and also covers a missing field, arc or record; it runs before the
      // null test on arc, hence its own check.
      auto value = [&](int field) { return field >= 0 && arc && arc->pasRecord ? arc->pasRecord[field].i : -1; };
      int start = value(link->nStartNodeField), end = value(link->nEndNodeField);
      if (!arc || arc->nVertices < 2)
        IMPError(-1, IMP_ERROR,
                 NLSLookup("@ArcId_NUM_LessThan2VerticeInVecLayer_NUM_Of_FLN_:Arc (Id %d) with less than 2 "
                           "vertices in \nvector layer %d of file %s.\n"),
                 id, arcs->nSegment, fp2name(arcs->fp));
      const GDBVertex& a = arc->pasVertices[0];
      const GDBVertex& b = arc->pasVertices[arc->nVertices - 1];
      double first[3] = {a.x, a.y, a.z}, last[3] = {b.x, b.y, b.z};
      // The attach operation reports a node elsewhere as its error.
      if (start != -1 && !_GDBTopoAddArcToNode(nodes, start, id, first, 1e-20))
        IMPError(imp_errno, IMP_ERROR, "%s", imp_errstring ? imp_errstring : "");
      // An arc that closes on its start node is attached once only, through its first vertex.
      if (end != -1 && end != start && !_GDBTopoAddArcToNode(nodes, end, id, last, 1e-20))
        IMPError(imp_errno, IMP_ERROR, "%s", imp_errstring ? imp_errstring : "");
      if (progress) report.Step(visited);
    }
    if (nodesOut) *nodesOut = nodes;
    return 1;
  });
}
