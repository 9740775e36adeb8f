// The checker's passes over arcs, nodes and areas: each finding raised as a warning and written to the report, the
// check ending at the first unless asked to go on.
#include "base/gdb/topo/topocheck.h"

#include <cmath>
#include <cstdarg>
#include <cstdlib>

#include <algorithm>
#include <string>
#include <vector>

#include "base/gdb/topo/topology.h"
#include "base/gdb/topo/topowhole.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/vectorcalls.h"
#include "base/low/debug.h"
#include "base/low/fptable.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"

namespace {

// The list carries its length in element 0 and the ids from element 1 on, so {2, 7, 9} holds 7 and
// 9. A null list ends the loop at once and contains nothing.
bool Contains(const int32_t* list, int id) {
  for (int i = 1; list && i <= list[0]; ++i)
    if (list[i] == id) return true;
  return false;
}

// Holds what the three passes share: the layers, the tolerance, the report and one sticky result.
// The arc layer must be non-null because the constructor reads its link; the node and area layers
// may be null, and the caller then leaves out their pass while the arc checks against them
// succeed.
class Check {
 public:
  Check(GDBLayer_t* arcs, GDBLayer_t* nodes, GDBLayer_t* areas, bool keepGoing, double tolerance, FILE* report)
      : arcs_(arcs), nodes_(nodes), areas_(areas), keepGoing_(keepGoing), tolerance_(tolerance), report_(report) {
    link_ = arcs->psTopo;
  }
  // Starts true and is only ever cleared, so the caller can test it between passes to decide
  // whether the next one runs.
  bool ok = true;

  void Write(const char* format, ...) __attribute__((format(printf, 2, 3))) {
    if (!report_) return;
    va_list args;
    va_start(args, format);
    std::vfprintf(report_, format, args);
    va_end(args);
  }
  // A finding raised as a warning and written as the runtime has it.
  void Warn(const char* format, ...) __attribute__((format(printf, 2, 3))) {
    // Text beyond 1023 characters is cut off by vsnprintf. The finished text then goes out through
    // "%s", so a percent sign inside it is not read as a format again.
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    IMPError(23, IMP_WARNING, "%s", text);
    Write("ERROR: %s", text);
    ok = false;
  }
  // One end of an arc against the node it names.
  bool NodeEnd(int arcId, int nodeId, const GDBVertex& end) {
    // An id of -1 means the arc names no node here, which is valid. The tests below run from
    // existence to back reference and stop at the first failure, so one arc end yields at most one
    // finding.
    if (nodeId == -1 || !nodes_) return true;
    const GDBShape* node = GDBGetShapeRef(nodes_, nodeId);
    if (!node) {
      Warn(NLSLookup("@NoSuchNode_NUM_:No such node %d.\n"), nodeId);
      return false;
    }
    // This has to come before the position test, which reads vertex 0.
    if (node->nVertices != 1) {
      Warn(NLSLookup("@Node_NUM_Has_NUM_VerticeShouldBe1:Node %d has %d vertice(s) (should be 1).\n"), nodeId,
           node->nVertices);
      return false;
    }
    GDBVertex at = node->pasVertices[0];
    // The tolerance applies to each axis separately and a difference equal to it passes. With 0.5,
    // an offset of (0.4, 0.4) is accepted although the distance is about 0.57; with 0, the
    // coordinates must be equal.
    if (std::fabs(at.x - end.x) > tolerance_ || std::fabs(at.y - end.y) > tolerance_) {
      Warn(NLSLookup("@Vertex_EXP_Of_ARC_notCoincidateWithPositionNode_NUM_EXP_:Vertex (%g, %g) of Arc %d does not "
                     "coincidate\nwith the actual position of node %d (%g, %g).\n"),
           end.x, end.y, arcId, nodeId, at.x, at.y);
      return false;
    }
    if (!Contains(GDBTopoArcList(nodes_, nodeId), arcId)) {
      Warn(NLSLookup("@Node_NUM_NotContainRefToArc_NUM_:Node %d does not contain a reference to arc %d\nin its "
                     "ArcIdList attribute.\n"),
           nodeId, arcId);
      return false;
    }
    return true;
  }
  // Counterpart of NodeEnd for one side of an arc: -1 or a missing area layer passes, otherwise
  // the area must exist, have no vertices of its own and list the arc.
  bool AreaSide(int arcId, int areaId) {
    if (areaId == -1 || !areas_) return true;
    const GDBShape* area = GDBGetShapeRef(areas_, areaId);
    if (!area) {
      Warn(NLSLookup("@NoSuchArea_NUM_:No such Area %d.\n"), areaId);
      return false;
    }
    if (area->nVertices != 0) {
      Warn(NLSLookup("@_AREA_Has_VERTICE_ShouldHaveNoVertice:Area %d has %d vertice(s) (The shape defining \na "
                     "topological area should have no vertices).\n"),
           areaId, area->nVertices);
      return false;
    }
    if (!Contains(GDBTopoArcList(areas_, areaId), arcId)) {
      Warn(NLSLookup("@_AREA_DoesNotContainArefToArc_NUM_InItsArcid:Area %d does not contain a reference to arc "
                     "%d\nin its ArcIdList attribute.\n"),
           areaId, arcId);
      return false;
    }
    return true;
  }

  void ArcPass(GDBTopoRangeProgress& progress) {
    Write(NLSLookup("@ProcessingArcLayer:\nProcessing ARC layer: Segment %d of file %s\n\n"), arcs_->nSegment,
          fp2filename(arcs_->fp));
    int done = 0;
    for (int id = GDBGetFirst(arcs_); id != -1; id = GDBGetNext(arcs_, id)) {
      // Counted before anything is skipped, so progress advances for every id visited.
      progress.Step(++done);
      GDBOwnedShape arc(arcs_, GDBGetShape(arcs_, id));
      if (!arc.shape) continue;
      int n = arc.shape->nVertices;
      // Written to the report without going through Warn, so ok has to be cleared by hand. When
      // going on, an arc with one vertex still has its references checked, that vertex serving as
      // both ends; an arc with none is skipped because there is no vertex to index.
      if (n < 2) {
        Write(NLSLookup("@ArcId_NUM_LessThan2VerticeInVecLayer_NUM_Of_FLN_:Arc (Id %d) with less than 2 vertices "
                        "in \nvector layer %d of file %s.\n"),
              id, arcs_->nSegment, fp2filename(arcs_->fp));
        ok = false;
        if (!keepGoing_) return;
        if (n == 0) continue;
      }
      // A negative field index or a shape without a record yields -1, which NodeEnd and AreaSide
      // take as nothing to check.
      auto value = [&](int field) { return field >= 0 && arc.shape->pasRecord ? arc.shape->pasRecord[field].i : -1; };
      bool good = NodeEnd(id, value(link_->nStartNodeField), arc.shape->pasVertices[0]);
      // The call stands left of && so that it still runs when an earlier check failed and the
      // check goes on; the other order would short-circuit and lose its findings. The earlier
      // failure is kept, since true && false stays false.
      if (good || keepGoing_) good = NodeEnd(id, value(link_->nEndNodeField), arc.shape->pasVertices[n - 1]) && good;
      if (good || keepGoing_) good = AreaSide(id, value(link_->nRightAreaField)) && good;
      if (good || keepGoing_) good = AreaSide(id, value(link_->nLeftAreaField)) && good;
      if (!good && !keepGoing_) return;
    }
  }

  void NodePass(GDBTopoRangeProgress& progress) {
    Write(NLSLookup("@ProcessingNodeLayer:\nProcessing NODE layer: Segment %d of file %s\n\n"), nodes_->nSegment,
          fp2filename(nodes_->fp));
    int done = 0;
    for (int id = GDBGetFirst(nodes_); id != -1; id = GDBGetNext(nodes_, id)) {
      progress.Step(++done);
      const int32_t* stored = GDBTopoArcList(nodes_, id);
      // Copies the ids without the leading count, so {2, 7, 9} becomes 7 and 9. A node with no
      // stored list gets an empty vector and passes.
      std::vector<int32_t> list =
          stored ? std::vector<int32_t>(stored + 1, stored + 1 + stored[0]) : std::vector<int32_t>();
      // The reverse of the test in NodeEnd: each listed arc must exist and name this node as its
      // start or its end; one of the two is enough.
      for (int arc : list) {
        if (!GDBGetShapeRef(arcs_, arc)) {
          Write(NLSLookup("@Node_NUM_RefersArc_NUM_NotExist:ERROR: Node %d refers to ArcId %d which does not "
                          "exist.\n"),
                id, arc);
        } else if (GDBTopoArcValue(arcs_, arc, link_->nStartNodeField) != id &&
                   GDBTopoArcValue(arcs_, arc, link_->nEndNodeField) != id) {
          Write(NLSLookup("@Node_NUM_RefersArc_NUM_NoRefBack:ERROR: Node %d refers to ArcId %d, but this arc\n     "
                          "  contains no reference to this node.\n"),
                id, arc);
        } else {
          // Only a sound reference gets here; both error branches fall through to clear ok and
          // perhaps stop.
          continue;
        }
        ok = false;
        if (!keepGoing_) return;
      }
    }
  }

  void AreaPass(GDBTopoRangeProgress& progress) {
    Write(NLSLookup("@ProcessingAreaLayer:\nProcessing AREA layer: Segment %d of file %s\n\n"), areas_->nSegment,
          fp2filename(areas_->fp));
    int done = 0;
    bool reported = false;
    for (int id = GDBGetFirst(areas_); id != -1; id = GDBGetNext(areas_, id)) {
      progress.Step(++done);
      const int32_t* stored = GDBTopoArcList(areas_, id);
      // An area without a stored list is passed over entirely, including the validation at the end
      // of the loop.
      if (!stored) continue;
      std::vector<int32_t> list(stored + 1, stored + 1 + stored[0]);
      for (int arc : list) {
        // -1 entries in an area's list are not arc ids and must not be looked up.
        if (arc == -1) continue;
        if (!GDBGetShapeRef(arcs_, arc)) {
          Write(NLSLookup("@Area_NUM_RefersArc_NUM_NotExist:ERROR: Area %d refers to ArcId %d which does not "
                          "exist.\n"),
                id, arc);
        } else if (GDBTopoArcValue(arcs_, arc, link_->nRightAreaField) != id &&
                   GDBTopoArcValue(arcs_, arc, link_->nLeftAreaField) != id) {
          Write(NLSLookup("@Area_NUM_RefersArc_NUM_NoRefBack:ERROR: Area %d refers to ArcId %d, but this arc\n     "
                          "  contains no reference to this Area.\n"),
                id, arc);
        } else {
          continue;
        }
        ok = false;
        if (!keepGoing_) return;
      }
      // Runs after the area's references are done, and also after bad ones when going on. The last
      // argument is 1 until the first area fails here and 0 from then on, while the report still
      // gets the finding of each failing area.
      if (GDBTopoValidateArea(areas_, id, nullptr, nullptr, nullptr, reported ? 0 : 1) < 0) {
        reported = true;
        Write("ERROR: %s", GDBTopoLastFinding());
        ok = false;
        if (!keepGoing_) return;
      }
    }
  }

 private:
  GDBLayer_t* arcs_;
  GDBLayer_t* nodes_;
  GDBLayer_t* areas_;
  const GDBTopoLink* link_;
  bool keepGoing_;
  double tolerance_;
  FILE* report_;
};

// Step interval for a pass, taken from the arc count even for nodes and areas: 120 arcs give 2.
// Below 50 arcs the division gives 0, so the interval becomes 1, or 100 if the pass has no shapes
// of its own.
int Every(int arcCount, int ownCount) {
  int every = arcCount / 50;
  return every > 0 ? every : ownCount > 0 ? 1 : 100;
}

}  // namespace

// Returns 1 when no pass found anything and 0 for findings, an unlinked layer or a null layer. The
// null case returns before any report or progress output.
int GDBTopoConsistencyCheck(GDBLayer_t* layer, int keepGoing, const double* tolerance, FILE* report,
                            void (*progress)(double)) {
  if (!layer) return 0;
  const char* file = layer->fp ? fp2filename(layer->fp) : "";
  if (report)
    std::fprintf(report,
                 NLSLookup("@StartingTopoCheck:Starting topology consistency check for layer %d\nof file "
                           "%s\n\n"),
                 layer->nSegment, file);
  GDBLayer_t *arcs = nullptr, *nodes = nullptr, *areas = nullptr;
  int ok = 1;
  // The test for psTopo must precede the construction of Check, whose passes read field indexes
  // through it.
  if (!GDBIsTopoLayerLinked(layer) || !GDBGetTopoLayers(layer, &arcs, &nodes, &areas) || !arcs || !arcs->psTopo) {
    if (report)
      std::fputs(NLSLookup("@LayerNotTopological:ERROR: Layer is either not a topological layer or has not\n       "
                           "been properly linked with the right Arc, Area and/or\n       Node layers.\n\n"),
                 report);
    ok = 0;
  } else {
    double tol = 0;
    // A tolerance given by the caller is used as it is, zero included; only a null pointer selects
    // the default.
    if (tolerance)
      tol = *tolerance;
    else
      GDBDefaultTopoTol(&tol);
    // Only the lowest bit of keepGoing counts, so a value of 2 still stops at the first finding.
    Check check(arcs, nodes, areas, keepGoing & 1, tol, report);
    // Progress is shared out by weight: arcs 2, nodes 1, areas 2. With all three layers d is 5 and
    // the passes cover 0 to 0.4, 0.4 to 0.6 and 0.6 to 1; without nodes d is 4 and the areas start
    // at 0.5.
    double d = 5 - (nodes ? 0 : 1) - (areas ? 0 : 2);
    int arcCount = GDBGetNumShapes(arcs);
    double lo = 0, hi = 2 / d;
    {
      GDBTopoRangeProgress pass(progress, lo, hi, arcCount, Every(arcCount, arcCount));
      pass.Send(0);
      check.ArcPass(pass);
      pass.Send(1);
    }
    if (nodes && (check.ok || (keepGoing & 1))) {
      lo = hi;
      hi = lo + 1 / d;
      int count = GDBGetNumShapes(nodes);
      GDBTopoRangeProgress pass(progress, lo, hi, count, Every(arcCount, count));
      pass.Send(0);
      check.NodePass(pass);
      pass.Send(1);
    }
    if (areas && (check.ok || (keepGoing & 1))) {
      // If there are nodes, their pass has run by now and moved hi to its end: ok never returns to
      // true, so whatever lets this block run let that one run too.
      lo = nodes ? hi : 2 / d;
      int count = GDBGetNumShapes(areas);
      GDBTopoRangeProgress pass(progress, lo, 1, count, Every(arcCount, count));
      pass.Send(0);
      check.AreaPass(pass);
      pass.Send(1);
    }
    ok = check.ok ? 1 : 0;
  }
  // Sent on the unlinked and the stopped-early paths as well, so the caller's progress ends at 1
  // whatever the result.
  if (progress) progress(1);
  if (report)
    std::fprintf(
        report, NLSLookup("@TopoCheckDone:\n\n%s topology consistency check for layer %d\nof file %s\n\n"),
        ok ? NLSLookup("@SuccesfullyCompleted:Succesfully completed") : NLSLookup("@ErrorsFoundIn:ERRORs found in"),
        layer->nSegment, file);
  else if (!ok)
    Debug("GDBTopoConsistencyCheck() failed for layer %d of file %s.\n", layer->nSegment, file);
  return ok;
}
