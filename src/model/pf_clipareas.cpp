// Clipping layers by windows: the raster and vector cuts through layer
// transfers, the topology rebuilt after a polygon layer is cut, and the
// process function choosing its windows by its connected ports and method.
#include "model/pf_clipareas.h"

#include <strings.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbtransfer.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/topo/topoattrs.h"
#include "base/gdb/topo/topobuild.h"
#include "base/gdb/topo/topology.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/gdbvertex.h"
#include "base/gdb/vector/layercommit.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/imperror.h"
#include "base/proj/gctpconv.h"
#include "base/proj/gctptran.h"
#include "base/proj/projinfo.h"
#include "base/raster/vtran.h"
#include "base/render/objects/tyrnvectorlayer.h"
#include "base/vector/analysis/formnet.h"
#include "base/vector/geometry/clipareas.h"
#include "model/m_module.h"
#include "model/m_parameter.h"
#include "model/m_port.h"
#include "model/m_staticport.h"
#include "model/pf_portutil.h"

namespace {

// Cuts bitmaps, rasters and vector layers by rectangular windows, and plain vector layers also by
// the areas of a clipping layer. ClipAreasPF derives the windows from the connected ports and the
// method, and a ClipRun pairs each input port with its output port and keeps the overall result.
// Its Cut collects a port's layers, runs the raster or vector clipper and hands the new layers on.
// The clippers write each piece to a file of its own, and a topological layer has its nodes and
// areas built again after the cut.
const char kTopoLayersLost[] =
    "A layer was passed in as a topological vector polygon but it was not possible to locate all layers, either "
    "because the required MetaData \nwas not available or inconsistent, because one of the refered layers didn't "
    "have a valid structure \n(its topology was possibly corrupted) or because some layer references pointed to "
    "external files .\n";

// An unconnected port is treated like a missing one, so callers need only a null test.
MPort* Given(MModule* module, const char* name) {
  MPort* port = module->GetNamedPort(name);
  return port && port->IsConnected() ? port : nullptr;
}

// The parameter, which must exist and hold a value; the texts name it by
// its label.
const MParameter* Valued(MModule* module, const char* name, const char* label) {
  const MParameter* p = module->GetNamedParameter(name);
  if (!p) IMPError(-1, IMP_FATAL, "Cannot get parameter %s.\n", name);
  if (!p->HasValue()) IMPError(-1, IMP_FATAL, "Parameter %s does not have value.\n", label);
  // The code above and the callers use the pointer without a test, which relies on a fatal error
  // not returning.
  return p;
}

// A fresh temporary name for a result file, which the engine may delete;
// the empty file that reserved the name goes, as creating must not find
// one.
std::string TemporaryName() {
  // The name comes as a heap block that is freed here once it has been copied; without a name the
  // result is an empty string.
  char* made = MNewTemporaryLayerName();
  std::string name = made ? made : "";
  std::free(made);
  if (!name.empty()) unlink(name.c_str());
  return name;
}

// The transfer request, destroyed on every way out.
struct Transfer {
  Transfer(IMPProgressFunc progress, void* data, const char* working, const char* done) : request(GDBCreateTransfer()) {
    request->pfnProgress = progress;
    request->pProgressData = data;
    request->pszWorkingText = working;
    request->pszDoneText = done;
  }
  ~Transfer() { GDBDestroyTransfer(request); }
  // A copy would share the request, and the two destructors would destroy it twice.
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;
  GDBTransferInfo* request;
  // Holds the text that request->pszDstName points to. It has to be filled before the pointer is
  // taken and stay unchanged until the transfer is over. The destructor body runs before members
  // go, so the request is destroyed while the text still exists.
  std::string name;
};

// A pixel position a rounding step away from a whole number is that
// number: the corners of tiles made from pixel positions come back
// through the georeferencing and must not lose their last column.
double Snap(double v) {
  // For example, 99.9999999 becomes 100, where truncation would give 99 and lose a column, while
  // 99.5 stays as it is.
  const double r = std::round(v);
  return std::fabs(v - r) < 1e-6 ? r : v;
}

void Collect(MPort* port, std::vector<RasterClipItem>& list, int bitmap) {
  for (int i = 0; i < port->GetLayerCount(kMDefaultLayers); ++i)
    list.push_back({port->GetLayerFile(i, kMDefaultLayers), port->GetLayerNumber(i, kMDefaultLayers), bitmap});
}

int AddRasterResults(std::vector<RasterClipItem>& results, MPort* port, int type) {
  int accepted = 1;
  for (const RasterClipItem& item : results) {
    // The current layer count as position appends the layer. After the first refusal the remaining
    // layers are no longer offered, yet each file is still released below, so that none stays held
    // by the list.
    if (accepted && !port->SetLayer(item.fp, item.layer, type, port->GetLayerCount(kMDefaultLayers), kMDefaultLayers))
      accepted = 0;
    MReleaseLayerFile(item.fp);
  }
  results.clear();
  return accepted;
}

// The clipped arcs of a topology as a new topology in a new file: the
// window's edge becomes an arc, the arcs are split where they cross and
// nodes and areas are built again, with the input's area attributes. The
// new arc layer, or null.
GDBLayer_t* RebuildTopology(GDBLayer_t* input, GDBLayer_t* inputNodes, GDBLayer_t* inputAreas, GDBLayer_t* clipped,
                            const ClippingWindow& window, IMPProgressFunc progress, void* data, int* result) {
  // The caller has unlinked the input's layers for the cut. They are linked again here because the
  // area attributes copied near the end are reached through the input arcs.
  GDBLinkTopoLayers(input, inputNodes, inputAreas);
  // The outline has to be in the clipped layer before the lines are intersected. Areas cut open by
  // the window are closed by this edge, and without it they could not be built again.
  WriteClippingWindowShape(window, clipped);
  FILE* memory = GDBLayer2fp(clipped);
  const std::string name = TemporaryName();
  FILE* fp = GDBCreate(3, name.c_str(), 512, 512, 0, 1, "");
  if (!fp) {
    // This function takes over the file behind the clipped layer and closes it on failure too, so
    // the caller must not use that layer after the call.
    GDBClose(memory);
    return nullptr;
  }
  MMarkTemporaryFile(fp);
  char description[GDB_DESCRIPTION_SIZE + 1] = "";
  GDBSegDescIO(memory, 0, kMPortVector, GDBLayer2Segment(clipped), description);
  GDBLayer_t* arcs = GDBCreateLayer(fp, clipped->pszName ? clipped->pszName : "", description, nullptr);
  GDBCopyLayerStructure(clipped, arcs);
  ProjInfo_t projection{};
  if (GDBGetProjectionInfo(clipped, &projection)) GDBSetProjectionInfo(arcs, &projection);
  // Splits the arcs at their crossings while writing them to the new file, the window's edge
  // included, so that arcs meet only at their ends when GDBPolig looks for nodes and areas.
  FNETIntersectLines(clipped, arcs, progress, data);
  CopyLayerHistory(kMPortVector, memory, GDBLayer2Segment(clipped), fp, GDBLayer2Segment(arcs));
  MCopyMetadata(memory, 1, 0, fp, 1, 0);
  MCopyMetadata(memory, kMPortVector, GDBLayer2Segment(clipped), fp, kMPortVector, GDBLayer2Segment(arcs));
  MMarkTemporaryFile(fp);
  // Everything needed from the clipped layer, its history and metadata included, has been copied
  // by now; closing the file ends the life of that layer.
  GDBClose(memory);
  const std::string arcName = arcs->pszName ? arcs->pszName : "";
  const std::string nodeText = "Topo Nodes for " + arcName, areaText = "Topo Areas for " + arcName;
  GDBLayer_t* nodes = GDBCreateLayer(fp, "Node Layer", nodeText.c_str(), nullptr);
  GDBLayer_t* areas = GDBCreateLayer(fp, "Area Layer", areaText.c_str(), nullptr);
  GDBSync(fp);
  GDBPolig(arcs, nodes, areas, progress, data);
  // Failing to carry over the attributes marks the run as failed but still returns the new
  // topology, so the caller gets the geometry.
  if (!GDBCopyTopoAreaAttributes(input, arcs)) *result = 0;
  GDBSync(fp);
  return arcs;
}

}  // namespace

void CollectPortRasters(MPort* port, std::vector<RasterClipItem>& list) { Collect(port, list, 0); }
void CollectPortBitmaps(MPort* port, std::vector<RasterClipItem>& list) { Collect(port, list, 1); }

void CollectPortVectorLayers(MPort* port, std::vector<GDBLayer_t*>& list) {
  // A layer that cannot be fetched stays in the list as a null. That keeps the positions equal to
  // those in the port, which Cut depends on when it picks a single layer, and the vector clipper
  // counts the null as a failure.
  for (int i = 0; i < port->GetLayerCount(kMDefaultLayers); ++i)
    list.push_back(GDBGetLayer(port->GetLayerFile(i, kMDefaultLayers), port->GetLayerNumber(i, kMDefaultLayers)));
}

int AddClippedRasters(std::vector<RasterClipItem>& results, MPort* port) {
  return AddRasterResults(results, port, kMPortRaster);
}
int AddClippedBitmaps(std::vector<RasterClipItem>& results, MPort* port) {
  return AddRasterResults(results, port, kMPortBitmap);
}

int AddClippedVectorLayers(std::vector<GDBLayer_t*>& results, MPort* port) {
  int accepted = 1;
  for (GDBLayer_t* layer : results) {
    // The file is taken from the layer before the release, as the layer belongs to that file.
    FILE* fp = GDBLayer2fp(layer);
    if (accepted && !port->SetLayer(fp, GDBLayer2Segment(layer), kMPortVector, port->GetLayerCount(kMDefaultLayers),
                                    kMDefaultLayers))
      accepted = 0;
    MReleaseLayerFile(fp);
  }
  results.clear();
  return accepted;
}

int ClipRastersByWindows(const std::vector<ClippingWindow>& windows, const std::vector<RasterClipItem>& rasters,
                         std::vector<RasterClipItem>& results, IMPProgressFunc progress, void* data) {
  // Results come raster by raster and, within each, window by window. One failed cut sets the
  // result to 0 and the rest go on, whereas a failing coordinate setup returns at once; pieces
  // made up to then remain in the list for the caller to hand on or release.
  int result = 1;
  for (const RasterClipItem& item : rasters) {
    const int width = GDBChanXSize(item.fp), height = GDBChanYSize(item.fp);
    for (const ClippingWindow& w : windows) {
      Transfer transfer(progress, data, "Clipping Raster", "Clipped Raster");
      ProjInfo_t georef{};
      VTranInfo tran{};
      GDBProjectionIO(item.fp, 0, &georef);
      ProjInfo_t windowGeoref = w.projection;
      // Links the window's projection with that of the raster, so one window can cut rasters in
      // different projections.
      if (!VTranSetup(&georef, &windowGeoref, &tran)) return 0;
      double c1 = 0, r1 = 0, c2 = 0, r2 = 0;
      VTranToPixel(&tran, w.x1, w.y1, &c1, &r1);
      VTranToPixel(&tran, w.x2, w.y2, &c2, &r2);
      // The corners may come in any order, and rows usually grow downwards while northings grow
      // upwards, so the smaller and larger values are sorted out after the conversion.
      double left = Snap(std::min(c1, c2)), right = Snap(std::max(c1, c2));
      double top = Snap(std::min(r1, r2)), bottom = Snap(std::max(r1, r2));
      if (left <= 0) left = 0;
      if (top <= 0) top = 0;
      if (right >= width) right = width;
      if (bottom >= height) bottom = height;
      // Offset and size in pixels. On a raster 100 wide, a window from column -5 to 40 is limited
      // to 0 and 40, giving offset 0 and size 40.
      const int window[4] = {static_cast<int>(left), static_cast<int>(top), static_cast<int>(std::trunc(right) - left),
                             static_cast<int>(std::trunc(bottom) - top)};
      // A window beside the raster ends up here: columns 120 to 150 on a width of 100 give 100 -
      // 120 = -20. It is passed over without counting as a failure.
      if (window[2] <= 0 || window[3] <= 0) continue;
      transfer.name = TemporaryName();
      transfer.request->pszDstName = transfer.name.c_str();
      GDBAddTransferLayer(transfer.request, item.fp, 1, 0, nullptr, 0);
      GDBTransferLayerInfo* entry =
          GDBAddTransferLayer(transfer.request, item.fp, item.bitmap ? kMPortBitmap : 2, item.layer, window, 0);
      const int done = GDBTransferLayers(transfer.request);
      // The transfer may leave a file behind even when it failed, so the file is looked at apart
      // from the result and released below if it holds no usable layer.
      FILE* made = transfer.request->fpDst;
      if (made) MMarkTemporaryFile(made);
      if (done && made && entry->nDstLayer > 0)
        results.push_back({made, entry->nDstLayer, item.bitmap});
      else {
        if (made) MReleaseLayerFile(made);
        result = 0;
      }
    }
  }
  return result;
}

int ClipVectorLayersByWindows(const std::vector<ClippingWindow>& windows, const std::vector<GDBLayer_t*>& layers,
                              std::vector<GDBLayer_t*>& results, IMPProgressFunc progress, void* data,
                              MModule* module) {
  int result = 1;
  for (GDBLayer_t* layer : layers) {
    if (!layer) {
      result = 0;
      continue;
    }
    GDBLayer_t *arcs = nullptr, *nodes = nullptr, *areas = nullptr;
    bool topological = false;
    // A successful link is the test for a topological layer. All three companion layers are then
    // required, because the rebuild needs the arcs, nodes and areas of the input.
    if (GDBLinkTopoLayers(layer, nullptr, nullptr)) {
      if (!GDBGetTopoLayers(layer, &arcs, &nodes, &areas) || !arcs || !nodes || !areas) {
        IMPError(-1, IMP_WARNING, "%s", kTopoLayersLost);
        result = 0;
        continue;
      }
      if (arcs != layer) {
        IMPError(-1, IMP_WARNING,
                 "Topological vector layer passed in which wasn't the arc layer.\nProcessing as if "
                 "non-topological.\n");
        // The layer is still cut as plain vectors, but the function reports 0 although a result
        // may be made.
        result = 0;
      } else {
        topological = true;
      }
      // The layers stay unlinked during the transfers. RebuildTopology links them for its own
      // work, they are unlinked again after it, and the link is put back once all windows are
      // done.
      GDBUnlinkTopoLayers(layer);
    }
    ProjInfo_t layerProjection{};
    GDBGetProjectionInfo(layer, &layerProjection);
    for (const ClippingWindow& given : windows) {
      Transfer transfer(progress, data, "Clipping Vector Layer", "Clipped Vector Layer");
      if (topological) {
        // The cut arcs of a topology are only an intermediate step, so they go to a file in memory
        // that RebuildTopology reads and closes. Plain layers are written straight to their final
        // temporary file.
        transfer.request->fpDst = GDBCreate(60, "InMemory", 512, 512, 0, 1, "");
        if (!transfer.request->fpDst) {
          result = 0;
          continue;
        }
      } else {
        transfer.name = TemporaryName();
        transfer.request->pszDstName = transfer.name.c_str();
      }
      FILE* source = GDBLayer2fp(layer);
      GDBAddTransferLayer(transfer.request, source, 1, 0, nullptr, 0);
      GDBTransferLayerInfo* entry =
          GDBAddTransferLayer(transfer.request, source, kMPortVector, GDBLayer2Segment(layer), nullptr, 0);
      // Works on a copy, because the reprojection changes the window and the same list serves
      // further layers with other projections.
      ClippingWindow w = given;
      if (IsProjectable(w.projection.geosys, &w.projection)) {
        if (!ReprojectClippingWindow(layerProjection, &w)) {
          IMPError(-1, IMP_WARNING, "Problem reprojecting clipping window.  Continueing...\n");
          // A failed reprojection may have changed part of the copy, so the cut goes on with the
          // window as it was given.
          w = given;
        }
      } else {
        LogFormatted(module, "Clipping window supplied is not georeferenced.  Pixel coordinates will be used.\n");
      }
      // Makes the transfer read the rectangle below as georeferenced coordinates instead of
      // pixels.
      entry->bClipGeo = 1;
      // The lower corner and the size are taken whatever the order of the corners: x1 = 500 and x2
      // = 200 give a start of 200 and a width of 300.
      entry->dfClipX = std::min(w.x1, w.x2);
      entry->dfClipY = std::min(w.y1, w.y2);
      entry->dfClipWidth = std::max(w.x1, w.x2) - entry->dfClipX;
      entry->dfClipHeight = std::max(w.y1, w.y2) - entry->dfClipY;
      const int done = GDBTransferLayers(transfer.request);
      FILE* made = transfer.request->fpDst;
      GDBLayer_t* clipped = done && made && entry->nDstLayer > 0 ? GDBGetLayer(made, entry->nDstLayer) : nullptr;
      if (!clipped) {
        IMPError(-1, IMP_WARNING, "Problem was encountered in GDBTransferLayers while clipping vector layer: \n");
        result = 0;
        // A file in memory was created here and is closed directly; a file on disk is given back
        // through the module's release call.
        if (made && topological)
          GDBClose(made);
        else if (made)
          MReleaseLayerFile(made);
        continue;
      }
      if (!topological) {
        MMarkTemporaryFile(made);
        results.push_back(clipped);
        continue;
      }
      GDBLayer_t* rebuilt = RebuildTopology(arcs, nodes, areas, clipped, w, progress, data, &result);
      // Undoes the link made inside RebuildTopology, so that the next window's transfer finds the
      // layers in the same state as the first one did.
      GDBUnlinkTopoLayers(arcs);
      if (rebuilt)
        results.push_back(rebuilt);
      else
        result = 0;
    }
    if (topological) GDBLinkTopoLayers(arcs, nodes, areas);
  }
  return result;
}

namespace {

// The values index the port names, the warnings and the port arrays of ClipRun, so a new kind
// needs an entry at the same place in each table. kKinds stays last, since it serves as their
// size.
enum ClipKind { kBitmaps, kRasters, kVectors, kRasterPolygons, kVectorPolygons, kKinds };

const char* const kInputs[kKinds] = {"BitmapsToBeClipped", "RastersToBeClipped", "VectorsToBeClipped",
                                     "RasterPolygonsToBeClipped", "VectorPolygonsToBeClipped"};
const char* const kOutputs[kKinds] = {"ClippedBitmaps", "ClippedRasters", "ClippedVectors", "ClippedRasterPolygons",
                                      "ClippedVectorPolygons"};
// The warnings of the common-window modes, kind by kind.
const char* const kCommonWarnings[kKinds] = {"Problem was encountered clipping one or more bitmaps.\n",
                                             "Problem was encountered clipping one or more image layers.\n",
                                             "Problem was encountered clipping one or more vector layers.\n",
                                             "Problem was encountered clipping one or more raster polygon layers.\n",
                                             "Problem was encountered clipping one or more vector polygon layers.\n"};

// One run of the process: the paired ports, the progress function and the result. The result
// starts at 1 and can only drop to 0, so one failure marks the whole run while the other layers
// are still cut.
struct ClipRun {
  MModule* module;
  MPort* in[kKinds];
  MPort* out[kKinds];
  IMPProgressFunc progress;
  int result = 1;

  explicit ClipRun(MModule* m) : module(m), progress(MModule::GetProgressFunction()) {
    for (int k = 0; k < kKinds; ++k) {
      in[k] = Given(m, kInputs[k]);
      out[k] = Given(m, kOutputs[k]);
      // A kind is cut only when its result has somewhere to go.
      if (!in[k] || !out[k]) in[k] = out[k] = nullptr;
    }
  }

  // A cut that failed (ok 0) is told and fails the run.
  void Warn(int ok, const char* text) {
    if (ok) return;
    IMPError(-1, IMP_WARNING, "%s", text);
    result = 0;
  }

  // The layers of one kind (all of its port, or the one at `only`) cut by
  // the windows and handed on.
  void Cut(int kind, const std::vector<ClippingWindow>& windows, const char* warning, int only = -1) {
    // Null when either the input or the output of this kind is missing, as the constructor clears
    // both together; testing the input is therefore enough before out[kind] is used.
    MPort* port = in[kind];
    if (!port) return;
    if (kind == kVectors || kind == kVectorPolygons) {
      std::vector<GDBLayer_t*> layers, results;
      CollectPortVectorLayers(port, layers);
      // The chosen element is copied into the braced list before the old contents go. The index is
      // the layer's position in the port.
      if (only >= 0) layers = {layers[only]};
      Warn(ClipVectorLayersByWindows(windows, layers, results, progress, module->GetSelf(), module), warning);
      // Handed on even after a failed cut, so the pieces that did succeed still reach the output.
      AddClippedVectorLayers(results, out[kind]);
      return;
    }
    std::vector<RasterClipItem> rasters, results;
    if (kind == kBitmaps)
      CollectPortBitmaps(port, rasters);
    else
      CollectPortRasters(port, rasters);
    if (only >= 0) rasters = {rasters[only]};
    Warn(ClipRastersByWindows(windows, rasters, results, progress, module->GetSelf()), warning);
    if (kind == kBitmaps)
      AddClippedBitmaps(results, out[kind]);
    else
      AddClippedRasters(results, out[kind]);
  }

  void CutAll(const ClippingWindow& window) {
    // The same window serves every kind; the clippers convert it to the projection of each layer.
    const std::vector<ClippingWindow> windows = {window};
    for (int k = 0; k < kKinds; ++k) Cut(k, windows, kCommonWarnings[k]);
  }

  // Vector layers cut exactly by the areas of the first clipping layer.
  void CutByAreas(MPort* areas, int inside) {
    MPort* port = in[kVectors];
    const int n = port ? port->GetLayerCount(kMDefaultLayers) : 0;
    if (n == 0) return;
    ProjInfo_t pixels{};
    Geosys2ProjInfo2(&pixels, "PIXEL", 0, 0, 1, -1, 0, 0);
    // All output layers are made in one step with a plain pixel georeferencing, so that output i
    // belongs to input i. Each layer receives the projection of its own input in the loop.
    if (!out[kVectors]->SetupSegmentLayers(n, kMPortVector, 512, 512, "", "", &pixels, nullptr)) {
      result = 0;
      return;
    }
    // Only the first layer of the clipping port is used here, unlike the rectangular cuts, which
    // take a window from each of its layers.
    GDBLayer_t* clip = GDBGetLayer(areas->GetLayerFile(0, kMDefaultLayers), areas->GetLayerNumber(0, kMDefaultLayers));
    for (int i = 0; i < n; ++i) {
      GDBLayer_t* input = GDBGetLayer(port->GetLayerFile(i, kMDefaultLayers), port->GetLayerNumber(i, kMDefaultLayers));
      GDBLayer_t* output = GDBGetLayer(out[kVectors]->GetLayerFile(i, kMDefaultLayers),
                                       out[kVectors]->GetLayerNumber(i, kMDefaultLayers));
      if (!input || !output || !clip) {
        // The loop goes on with the next layer, leaving this output in place but empty, so the
        // later pairs still match.
        result = 0;
        continue;
      }
      ProjInfo_t projection{};
      if (GDBGetProjectionInfo(input, &projection)) GDBSetProjectionInfo(output, &projection);
      // The fields are copied before the clip fills the output, and before the test for ring
      // starts, which may already be among them.
      GDBCopyLayerStructure(input, output);
      // A line crossing an area keeps its pieces on both sides as parts of
      // one shape, which a layer without ring starts would cut to its first.
      if (GDBGetFieldIndex(output, "RingStart") < 0) GDBAddField(output, "RingStart", GDB_FIELD_COUNTED_INT, nullptr);
      GDBGetClipLayer(input, clip, output, inside);
      GDBSyncLayer(output);
    }
  }

  // The georeferencing of the first layer given to be clipped, which the
  // user's latitude/longitude box is brought into.
  int FirstGeoref(ProjInfo_t* georef) const {
    // Searches in the order of ClipKind, so bitmaps and rasters come before vectors. Just the
    // kinds with a connected output take part, and 0 means that none of them has a layer.
    for (int k = 0; k < kKinds; ++k) {
      if (!in[k] || in[k]->GetLayerCount(kMDefaultLayers) == 0) continue;
      FILE* fp = in[k]->GetLayerFile(0, kMDefaultLayers);
      if (k == kVectors || k == kVectorPolygons)
        return GDBGetProjectionInfo(GDBGetLayer(fp, in[k]->GetLayerNumber(0, kMDefaultLayers)), georef);
      return GDBProjectionIO(fp, 0, georef);
    }
    return 0;
  }

  void Tiled(int across, int down) {
    static const char* const kTileWarnings[kKinds] = {
        "Problem was encountered clipping one or more Bitmap layers.\n",
        "Problem was encountered clipping one or more Raster layers.\n",
        "Problem was encountered clipping one or more vector layers.\n",
        "Problem was encountered clipping one or more Raster layers.\n",
        "Problem was encountered clipping one or more vector polygon layers.\n"};
    for (int k = 0; k < kKinds; ++k) {
      if (!in[k]) continue;
      // The tiles are worked out anew for each layer from its own extent, so layers of different
      // sizes each get the full number of tiles.
      for (int i = 0; i < in[k]->GetLayerCount(kMDefaultLayers); ++i) {
        FILE* fp = in[k]->GetLayerFile(i, kMDefaultLayers);
        std::vector<ClippingWindow> windows;
        if (k == kVectors || k == kVectorPolygons) {
          GDBLayer_t* layer = GDBGetLayer(fp, in[k]->GetLayerNumber(i, kMDefaultLayers));
          ClippingWindow extent;
          if (!WindowFromVectorLayer(layer, &extent)) {
            // A layer without a usable extent fails the run but does not stop the others from
            // being tiled.
            Warn(0, kTileWarnings[k]);
            continue;
          }
          const int64_t w = static_cast<int64_t>(extent.x2 - extent.x1);
          const int64_t h = static_cast<int64_t>(extent.y2 - extent.y1);
          for (int a = 0; a < across; ++a)
            for (int d = 0; d < down; ++d) {
              ClippingWindow tile = extent;
              // Neighbouring tiles work out their common edge with the same expression, so they
              // meet without a gap or an overlap.
              tile.x1 = extent.x1 + static_cast<double>(a * w / across);
              tile.x2 = extent.x1 + static_cast<double>((a + 1) * w / across);
              tile.y1 = extent.y1 + static_cast<double>(d * h / down);
              tile.y2 = extent.y1 + static_cast<double>((d + 1) * h / down);
              windows.push_back(tile);
            }
        } else {
          // Tile edges at i * W div a put every column and row in a tile.
          const int64_t w = GDBChanXSize(fp), h = GDBChanYSize(fp);
          ClippingWindow pixel;
          GDBProjectionIO(fp, 0, &pixel.projection);
          VTranInfo tran{};
          // Source and target projection are the same, so this serves only to turn pixel positions
          // into georeferenced ones, the form a ClippingWindow holds.
          if (!VTranSetup(&pixel.projection, &pixel.projection, &tran)) IMPError(-1, IMP_FATAL, "VTranSetup failed.\n");
          for (int a = 0; a < across; ++a)
            for (int d = 0; d < down; ++d) {
              ClippingWindow tile = pixel;
              // Multiplying before dividing spreads the remainder: 100 columns in 3 tiles have
              // edges at 0, 33, 66 and 100, whereas 100 / 3 * 3 would stop at 99. The raster
              // clipper converts these corners back to pixels, where Snap removes the rounding.
              VTranFromPixel(&tran, static_cast<double>(a * w / across), static_cast<double>(d * h / down), &tile.x1,
                             &tile.y1);
              VTranFromPixel(&tran, static_cast<double>((a + 1) * w / across), static_cast<double>((d + 1) * h / down),
                             &tile.x2, &tile.y2);
              windows.push_back(tile);
            }
        }
        // Passes the index so that these windows cut just the layer they were made for, not the
        // whole port.
        Cut(k, windows, kTileWarnings[k], i);
      }
    }
  }
};

int TileCount(MModule* module, const char* name) {
  const int count = Valued(module, name, name)->GetIntValue();
  // A count of 0 would make no windows at all, and the run would end without output and without a
  // message.
  if (count < 1) IMPError(-1, IMP_FATAL, "Parameter %s must be at least 1.\n", name);
  return count;
}

double Degrees(MModule* module, const char* name) { return Valued(module, name, name)->GetDoubleValue(); }

}  // namespace

int ClipAreasPF(MModule* module, void* context) {
  (void)context;
  // Required in every case, even when clipping areas are connected and it decides only which side
  // of the areas is kept.
  const std::string method = Valued(module, "ClippingMethod", "'Clipping Method'")->GetValue();
  ClipRun run(module);
  if (MPort* areas = Given(module, "VectorClippingAreas")) {
    std::vector<ClippingWindow> windows;
    // Each clipping layer gives one window. Layers and windows are combined, so three rasters and
    // two clipping layers can give up to six results. A layer without a window is logged and left
    // out.
    for (int i = 0; i < areas->GetLayerCount(kMDefaultLayers); ++i) {
      ClippingWindow w;
      if (WindowFromVectorLayer(
              GDBGetLayer(areas->GetLayerFile(i, kMDefaultLayers), areas->GetLayerNumber(i, kMDefaultLayers)), &w))
        windows.push_back(w);
      else
        LogFormatted(module, "Error deriving clipping window from input vectors");
    }
    run.Cut(kBitmaps, windows, "Problem was encountered clipping one or more Bitmap layers.\n");
    run.Cut(kRasters, windows, "Problem was encountered clipping one or more Image layers.\n");
    // CutByAreas reads layer 0 of the clipping port, so an empty port must not get that far. Plain
    // vectors follow the outlines of the areas, while the other kinds are cut by the rectangles.
    if (run.in[kVectors] && areas->GetLayerCount(kMDefaultLayers) > 0)
      run.CutByAreas(areas, strcasecmp(method.c_str(), "Inside") == 0);
    run.Cut(kRasterPolygons, windows, "Problem was encountered clipping one or more RasterPolygon layers.\n");
    run.Cut(kVectorPolygons, windows, "Problem was encountered clipping one or more vector polygon layers.\n");
    return run.result;
  }
  if (strcasecmp(method.c_str(), "Intersection of Inputs") == 0) {
    static const char kNoOverlap[] =
        "Error deriving clipping window from intersection.\n  Please ensure that inputs overlap and are "
        "georeferenced.\n";
    ClippingWindow accumulated;
    bool any = false;
    for (int k = 0; k < kKinds; ++k) {
      // Asks for the input port directly instead of run.in, so an input whose output is not
      // connected still narrows the common window although it is not cut itself.
      MPort* port = Given(module, kInputs[k]);
      if (!port) continue;
      ClippingWindow w;
      if (!PortExtentWindow(&w, port) || port->GetLayerCount(kMDefaultLayers) == 0) {
        LogFormatted(module, "%s", kNoOverlap);
        run.result = 0;
        continue;
      }
      // The first usable extent starts the window and the later ones shrink it: extents of 0 to
      // 100 and 40 to 160 in x leave 40 to 100.
      if (!any) {
        accumulated = w;
        any = true;
      } else if (!IntersectClippingWindows(w, accumulated, &accumulated)) {
        LogFormatted(module, "%s", kNoOverlap);
        run.result = 0;
      }
    }
    if (!any) IMPError(-1, IMP_ERROR, "Extents of inputs are either missing or unreadable.\n");
    run.CutAll(accumulated);
    return run.result;
  }
  if (strcasecmp(method.c_str(), "User Extents") == 0) {
    const double maxLat = Degrees(module, "Maximum Latitude"), minLat = Degrees(module, "Minimum Latitude");
    const double maxLon = Degrees(module, "Maximum Longitude"), minLon = Degrees(module, "Minimum Longitude");
    ClippingWindow window;
    // The box has to be brought into some projection, and the first layer to be cut provides it;
    // the clippers convert from there for layers in others.
    if (!run.FirstGeoref(&window.projection))
      IMPError(-1, IMP_ERROR, "Extents of inputs are either missing or unreadable.\n");
    ProjInfo_t longLat{};
    if (!LongLatProjInfo(window.projection.geosys, &window.projection, &longLat))
      IMPError(-1, IMP_FATAL, "Failed to aquire a lat/lon projection.\n");
    // Only two opposite corners of the box are converted, so the window is the upright rectangle
    // between them in the target projection, not the curved outline of the latitude and longitude
    // box.
    if (!GCTPTransform(&longLat, minLon, minLat, &window.projection, &window.x1, &window.y1) ||
        !GCTPTransform(&longLat, maxLon, maxLat, &window.projection, &window.x2, &window.y2))
      IMPError(-1, IMP_FATAL, "Could not convert from lat/lon to georeferenced position.\n");
    run.CutAll(window);
    return run.result;
  }
  if (strcasecmp(method.c_str(), "Tiled") == 0) {
    // Both counts are checked before any tile is cut, so a bad second value leaves the outputs
    // untouched.
    const int across = TileCount(module, "NumberofTilesAcross");
    const int down = TileCount(module, "NumberofTilesDown");
    run.Tiled(across, down);
    return run.result;
  }
  // Also reached with "Inside" when no clipping areas are connected, because that method has a
  // meaning only together with them.
  IMPError(-1, IMP_FATAL, "Illegal value in parameter 'Clipping Method'\n");
  return 0;
}
