// Thematic rasters and bitmaps to vectors from a module: the input taken
// as a raster channel or bitmap by its port's layer kind, the vector
// layers made in the output's file, and the raster library's tracing run.
#include "model/pf_thmvector.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/layerdef.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/topo/topobuild.h"
#include "base/gdb/topo/topology.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layercommit.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/specialfields.h"
#include "base/low/imperror.h"
#include "base/low/imptrapcall.h"
#include "base/low/vocabulary.h"
#include "base/proj/projinfo.h"
#include "base/raster/rastervectors.h"
#include "base/render/objects/tyrnvectorlayer.h"
#include "base/vector/analysis/layerconvert.h"
#include "model/m_module.h"
#include "model/m_port.h"
#include "model/m_staticport.h"
#include "model/pf_frame.h"

namespace {

// Traces the regions of a raster channel or bitmap into vector layers. Both process functions
// check the port with HasRegions, load it into a RegionInput, and have PortLayer make the output
// layer that carries the input's georeferencing. Polygons are traced with their nodes and lines,
// either straight into the port's file or into a memory file from which whole polygons are then
// built; boundaries are traced straight into the port's layer. WorkFile owns the memory file and
// releases it on return, so nothing handed to the port may depend on it.
bool HasLayer(MPort* port) { return port && port->GetLayerCount(kMDefaultLayers) > 0; }

// The port's first layer is a raster channel or a bitmap.
bool HasRegions(MPort* port) {
  if (!HasLayer(port)) return false;
  const int kind = port->GetLayerType(0, kMDefaultLayers);
  return kind == kMPortRaster || kind == kMPortBitmap;
}

// The first layer of the port as a raster channel or a bitmap segment,
// with its file's size, georeferencing and the layer's description.
struct RegionInput {
  LayerDef layer;
  int width = 0, height = 0;
  ProjInfo_t georef{};
  std::string description;
  explicit RegionInput(MPort* port) {
    FILE* fp = port->GetLayerFile(0, kMDefaultLayers);
    const int number = port->GetLayerNumber(0, kMDefaultLayers);
    // Whatever is not a bitmap is taken as a raster channel, which is why callers test HasRegions
    // before building this.
    const int kind = port->GetLayerType(0, kMDefaultLayers) == kMPortBitmap ? LAYERDEF_BITMAP : LAYERDEF_IMAGE;
    layer.Set(fp, kind, number, 0);
    width = GDBChanXSize(fp);
    height = GDBChanYSize(fp);
    InitProjInfo(&georef, 0);
    GDBProjectionIO(fp, 0, &georef);
    char text[GDB_DESCRIPTION_SIZE] = "";
    if (kind == LAYERDEF_IMAGE)
      GDBChanDescIO(fp, 0, number, text);
    else
      GDBSegDescIO(fp, 0, LAYERDEF_BITMAP, number, text);
    description = text;
  }
};

std::string Described(const char* format, const std::string& description) {
  // The 64 extra characters leave room for the format's own words around a full description;
  // snprintf cuts off anything longer.
  char text[GDB_DESCRIPTION_SIZE + 64];
  snprintf(text, sizeof text, format, description.c_str());
  return text;
}

GDBLayer_t* NewLayer(FILE* fp, const char* name, const char* description, ProjInfo_t* georef) {
  GDBLayer_t* layer = GDBCreateLayer(fp, name, description, nullptr);
  // The next call uses the layer without another test, so this relies on IMPError not coming back.
  if (!layer) IMPError(-1, IMP_ERROR, "Cannot create the layer %s.\n", name);
  GDBSetProjectionInfo(layer, georef);
  return layer;
}

// The vector layer the output port was given, in its new temporary file.
GDBLayer_t* PortLayer(MPort* port, const RegionInput& input, const char* name, const std::string& description,
                      int width, int height) {
  // Layers from an earlier run are dropped first, so the new layer is the port's layer 0, which
  // the return below reads back.
  if (HasLayer(port)) port->ClearLayers(kMDefaultLayers);
  if (!port->SetupSegmentLayers(1, kMPortVector, width, height, name, description.c_str(), &input.georef, nullptr))
    IMPError(-1, IMP_ERROR, "Cannot create the layer %s.\n", name);
  return GDBGetLayer(port->GetLayerFile(0, kMDefaultLayers), port->GetLayerNumber(0, kMDefaultLayers));
}

// Closes the working file however the conversion ends, with the link of
// its topological layers, which closing the file leaves behind.
struct WorkFile {
  FILE* fp = nullptr;
  GDBLayer_t* arcs = nullptr;
  // The order matters: the topological link is undone while the file that holds the layers is
  // still open. Both members stay null when the port's own file is the target, and then nothing is
  // done.
  ~WorkFile() {
    if (arcs) GDBUnlinkTopoLayers(arcs);
    // The close is trapped because an error leaving a destructor during the unwinding of another
    // one would end the program.
    if (fp) IMPTrapCallHere([&] { GDBClose(fp); });
  }
};

}  // namespace

// Chooses a target file, makes the polygon, node and line layers in it and traces into them.
// Topological output is finished at that point; otherwise the traced polygons are rebuilt as whole
// polygons in the port's file.
int THMR2ArePF(MModule* module, void* context) {
  (void)context;
  MPort* inputPort = module->GetNamedPort("Input");
  if (!HasRegions(inputPort)) {
    module->WriteToLog("Error: No input thematic raster was provided.\n", 0);
    return 0;
  }
  MPort* output = module->GetNamedPort("Output");
  if (!output) {
    module->WriteToLog("Error: No output vector layer was provided.\n", 0);
    return 0;
  }
  RegionInput input(inputPort);
  const bool topological = strcasecmp(MParameterText(module, "LayerType").c_str(), "Topological Polygons") == 0;
  WorkFile work;
  GDBLayer_t* polygons = nullptr;
  FILE* target = nullptr;
  // The port's file is itself the target here, so the node and line layers made below land beside
  // the polygons and stay with them.
  if (topological) {
    polygons = PortLayer(output, input, "TopoPoly", Described("Topo Polygon Layer: %s", input.description), input.width,
                         input.height);
    target = output->GetLayerFile(0, kMDefaultLayers);
  } else {
    // Whole polygons need the nodes and lines only while they are being built, so these go to a
    // memory file and never reach the output.
    work.fp = GDBCreate(GDB_FORMAT_MEMORY, "temp file", input.width, input.height, 0, 1, nullptr);
    if (!work.fp) IMPError(-1, IMP_ERROR, "Cannot create the working file.\n");
    target = work.fp;
    polygons = NewLayer(target, "Poly", Described("Polygon Layer: %s", input.description).c_str(), &input.georef);
  }
  GDBLayer_t* nodes = NewLayer(target, "Node", "Node Layer", &input.georef);
  GDBLayer_t* arcs = NewLayer(target, "TopoLine", "Topo Line Layer", &input.georef);
  // Only the working file's lines are unlinked on exit; in the topological case the link has to
  // survive in the output.
  if (work.fp) work.arcs = arcs;
  GDBSetProjectionInfo(polygons, &input.georef);
  const int result =
      RasterPolygonToVectorPolygon(&input.layer, arcs, nodes, polygons, MModule::GetProgressFunction(), module);
  // A failed trace returns before the port is touched in the whole-polygon case, so the layers it
  // held remain.
  if (topological || !result) return result;

  GDBLayer_t* whole =
      PortLayer(output, input, "Poly", Described("Polygon Layer: %s", input.description), input.width, input.height);
  GDBPolygonToWholePoly(polygons, whole, 0, MModule::GetProgressFunction(), module);
  bool areaSet = false;
  // Three cases: with no "Area" field one is added and made the area field; with one that is not
  // yet designated it is only designated; with an area field already set nothing changes and
  // areaSet stays false.
  if (GDBGetFieldIndex(whole, "Area") < 0) {
    GDBField zero{};
    zero.d = 0;
    GDBAddField(whole, "Area", GDB_FIELD_DOUBLE, &zero);
    areaSet = GDBSetAreaField(whole, "Area") != 0;
  } else if (GDBGetAreaFieldIndex(whole) < 0) {
    areaSet = GDBSetAreaField(whole, "Area") != 0;
  }
  // The lines such a list would refer to stay in the working file, which is closed on return.
  if (GDBGetFieldIndex(whole, "ArcIdList") >= 0) GDBDeleteField(whole, "ArcIdList");
  // An area field set after the polygons were written holds their areas
  // only once they are written again.
  if (areaSet)
    GDBUpdateSystemFields(whole);
  else
    GDBSyncLayer(whole);
  return result;
}

// Makes the line layer first, then traces the boundaries into it, and last either sets its layer
// type or builds nodes. Absent ports are reported as fatal errors here, not through the log as in
// THMR2ArePF.
int THMR2ArcPF(MModule* module, void* context) {
  (void)context;
  module->SetErrorReported(0);
  module->SetProgress(0.0, "");
  if (!module->AreMandatoryPortsConnected()) IMPError(-1, IMP_FATAL, "All manditory ports are not connected.\n");
  MPort* inputPort = module->GetNamedPort("Input");
  if (!HasRegions(inputPort)) IMPError(-1, IMP_FATAL, "Couldn't get Input port.\n");
  MPort* output = module->GetNamedPort("Output");
  if (!output) IMPError(-1, IMP_FATAL, "Couldn't get Output port.\n");
  RegionInput input(inputPort);
  GDBLayer_t* arcs = PortLayer(output, input, "Arcs", "Arcs", 512, 512);
  GDBField zero{};
  zero.d = 0;
  // The length field is added and designated before any line is traced, so the lines need no
  // second writing of the kind the area field above needs.
  GDBAddField(arcs, "Length", GDB_FIELD_DOUBLE, &zero);
  GDBSetLengthField(arcs, "Length");

  // Only a raster channel is asked for its no-data entry; a bitmap goes on with a null entry.
  const char* entry =
      input.layer.GetType() == LAYERDEF_IMAGE
          ? GDBFetchMetaDataEntry(input.layer.GetFILEPtr(), LAYERDEF_IMAGE, input.layer.GetIndex(), "NO_DATA_VALUE")
          : nullptr;
  RasterPolygonToVectorsParams params;
  params.input = input.layer;
  params.output = arcs;
  params.progress = MModule::GetProgressFunction();
  params.progressData = module;
  // Searching backwards from position 0 tests the first character alone: "1" and "10" give 1, "01"
  // and an empty text give 0.
  params.removeEdge = MParameterText(module, "RemoveEdge").rfind('1', 0) == 0 ? 1 : 0;
  // Without an entry, or with an empty one, the most negative finite float stands in, a value that
  // ordinary pixels do not have.
  params.noData = static_cast<float>(std::strtod(entry && *entry ? entry : "-3.402823466e+38", nullptr));
  if (!RasterPolygonToVectors(&params)) return 0;
  // Any other "LayerType", an empty one included, gives plain lines; nodes are built only on an
  // exact match, case aside.
  if (strcasecmp(MParameterText(module, "LayerType").c_str(), "Topological Lines") != 0)
    GDBSetLayerType(arcs, 6);
  else
    GDBCreateNodes(arcs, MModule::GetProgressFunction(), module);
  GDBSyncLayer(arcs);
  return 1;
}
