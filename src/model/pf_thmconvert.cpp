// Thematic raster conversions from a module: the input channel taken from
// its port, an output made in its size and georeferencing, and the raster
// operation run over them.
#include "model/pf_thmconvert.h"

#include <strings.h>

#include <string>

#include "base/gdb/core/layerdef.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/raster/rasterattr.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/proj/projinfo.h"
#include "base/raster/polysurface.h"
#include "base/raster/rasteroverlay.h"
#include "base/raster/rasterunique.h"
#include "model/m_module.h"
#include "model/m_port.h"
#include "model/m_staticport.h"
#include "model/pf_frame.h"
#include "model/pf_portutil.h"
#include "model/pf_vecgrid.h"

namespace {

// The layer kind passed for raster channels, both to the operations and to the history calls.
constexpr int kChannelKind = 2;

// Raises the cancel error when the callback answers false. A null callback means that no one is
// watching, and the work goes on.
void StartProgress(MModule* module) {
  IMPProgressFunc progress = MModule::GetProgressFunction();
  if (progress && !progress(0.0, "", module)) IMPError(3, IMP_ERROR, "%s", NLSLookup("@UserCancelled:User cancelled"));
}

// The first channel of the port, with its file's size and georeferencing.
struct Channel {
  FILE* fp = nullptr;
  int number = 0;
  int width = 0, height = 0;
  ProjInfo_t georef{};
  // Reads everything the conversions need to make a matching output. The port must not be null:
  // callers either use MRequirePort or test it themselves.
  explicit Channel(MPort* port) {
    if (port->GetLayerCount(kMDefaultLayers) > 0) fp = port->GetLayerFile(0, kMDefaultLayers);
    // Covers an empty port as well as a first layer without a file. The lines below use the file
    // without a test, so they depend on this error not returning.
    if (!fp) IMPError(-1, IMP_ERROR, "Port %s holds no raster.\n", port->GetName());
    number = port->GetLayerNumber(0, kMDefaultLayers);
    width = GDBChanXSize(fp);
    height = GDBChanYSize(fp);
    // The structure is given its defaults before the file's georeferencing is read into it.
    InitProjInfo(&georef, 0);
    GDBProjectionIO(fp, 0, &georef);
  }
};

}  // namespace

// Builds the output in the input's size and georeferencing, runs the operation, and labels the
// channel only after success. The input is read before the output port is cleared.
int PXUNIQUEPF(MModule* module, void* context) {
  (void)context;
  StartProgress(module);
  const Channel input(MRequirePort(module, "InputRaster"));
  int key = 0;
  // A raster without an attribute table is only reported in the log; the run goes on, since the
  // table is not used further down.
  if (!GDBRasterGetJoinLayer(input.fp, input.number, &key)) {
    char description[GDB_DESCRIPTION_SIZE] = "";
    GDBChanDescIO(input.fp, 0, input.number, description);
    LogFormatted(module, "\nInput raster \"%s\" does not have any attributes\n", description);
  }
  MPort* output = MRequirePort(module, "Output");
  if (output->GetLayerCount(kMDefaultLayers) > 0) output->ClearLayers(kMDefaultLayers);
  // A result below 1 is a failure. The port has already been cleared by then, so it no longer
  // holds its earlier layers.
  if (output->SetupRasterLayers(1, input.width, input.height, 4, &input.georef) < 1) return 0;
  FILE* out = output->GetLayerFile(0, kMDefaultLayers);
  const int channel = output->GetLayerNumber(0, kMDefaultLayers);
  RasterUnique op;
  op.SetLayer(input.fp, kChannelKind, input.number, 0);
  // A second chance to cancel, after the output has been made and before the run.
  StartProgress(module);
  op.SetOutput(out, kChannelKind, channel);
  // Only "One Group", in any case, switches the diagonal setting on; every other text gives 0.
  op.SetDiagonal(strcasecmp(MParameterText(module, "method").c_str(), "One Group") == 0 ? 1 : 0);
  op.SetProgress(MModule::GetProgressFunction(), module);
  if (!op.Run()) return 0;
  // An array and not a literal, because GDBChanDescIO takes a writable buffer for both directions:
  // 0 reads into it, as above, and 1 writes from it.
  char description[] = "CNTGTHMR result";
  GDBChanDescIO(out, 1, channel, description);
  GDBWriteHistory(out, kChannelKind, channel, "Created by the CNTGTHMR Operation");
  module->SetProgress(1.0, "");
  return 1;
}

// The point layer gets the raster's size and georeferencing, so that both share one frame. History
// and the final progress step follow only a successful run.
int Ras2PntPF(MModule* module, void* context) {
  (void)context;
  StartProgress(module);
  const Channel input(MRequirePort(module, "RasterLayer"));
  MPort* output = MRequirePort(module, "PointLayer");
  if (output->GetLayerCount(kMDefaultLayers) > 0) output->ClearLayers(kMDefaultLayers);
  if (!output->SetupSegmentLayers(1, kMPortVector, input.width, input.height, "Points", "Points", &input.georef,
                                  nullptr))
    return 0;
  FILE* points = output->GetLayerFile(0, kMDefaultLayers);
  const int segment = output->GetLayerNumber(0, kMDefaultLayers);
  RasterPoint op;
  op.SetLayer(input.fp, kChannelKind, input.number, 0);
  op.SetOutput(points, kMPortVector, segment);
  // "Copy", in any case, gives 1; any other method gives 0.
  op.SetParameters(strcasecmp(MParameterText(module, "AttributeMethod").c_str(), "Copy") == 0 ? 1 : 0);
  op.SetProgress(MModule::GetProgressFunction(), module);
  if (!op.Run()) return 0;
  GDBWriteHistory(points, kMPortVector, segment, "Created by the Raster to Point Operation");
  module->SetProgress(1.0, "");
  return 1;
}

// A missing port is a fatal error here, while a port that exists but holds no raster raises the
// ordinary error in Channel. Both come before the output is cleared.
int RAS2BitPF(MModule* module, void* context) {
  (void)context;
  MPort* inputPort = module->GetNamedPort("InputRaster");
  if (!inputPort) IMPError(-1, IMP_FATAL, "Couldn't get raster port.\n");
  MPort* output = module->GetNamedPort("OutputBitmap");
  if (!output) IMPError(-1, IMP_FATAL, "Couldn't get Output port.\n");
  const Channel input(inputPort);
  if (output->GetLayerCount(kMDefaultLayers) > 0) output->ClearLayers(kMDefaultLayers);
  if (!output->SetupSegmentLayers(1, kMPortBitmap, input.width, input.height, "Bitmap", "Bitmap Layer", &input.georef,
                                  nullptr))
    return 0;
  // The whole text must be "1". THMR2RasPF looks only at the first character of its own parameter,
  // so "1 x" counts there but not here.
  const int useSelection = strcasecmp(MParameterText(module, "UseSelection").c_str(), "1") == 0 ? 1 : 0;
  ConvertRastertoBitmap op;
  op.SetLayer(input.fp, kChannelKind, input.number, useSelection);
  op.SetOutput(output->GetLayerFile(0, kMDefaultLayers), kMPortBitmap, output->GetLayerNumber(0, kMDefaultLayers));
  op.SetProgress(MModule::GetProgressFunction(), module);
  // A failed conversion leaves the bitmap empty: that is no success.
  return op.Run() ? 1 : 0;
}

// Writes one numeric attribute of the raster's joined table as pixel values. All refusals come
// before the output is cleared, so a refused run leaves the output port as it was.
int THMR2RasPF(MModule* module, void* context) {
  (void)context;
  // Logs the reason and hands back 0, so that each check below can refuse in a single return
  // statement.
  auto refuse = [module](const char* text) {
    module->WriteToLog(text, 0);
    return 0;
  };
  MPort* inputPort = module->GetNamedPort("InputTHMR");
  // Empty ports are caught here with a log line; the error in Channel is then left for a first
  // layer that has no file.
  if (!inputPort || inputPort->GetLayerCount(kMDefaultLayers) < 1)
    return refuse("Error: No input thematic raster was provided.\n");
  MPort* output = module->GetNamedPort("Output");
  if (!output) return refuse("Error: No output raster was provided.\n");
  const std::string fieldName = MParameterText(module, "NumericFieldName1");
  if (fieldName.empty()) return refuse("Error: No attribute to write could be found.\n");
  const Channel input(inputPort);
  int key = -1;
  // The attribute values live in this joined table, not in the raster, so without it there is
  // nothing to write.
  GDBLayer_t* table = GDBRasterGetJoinLayer(input.fp, input.number, &key);
  if (!table) return refuse("Error: The raster polygon input is invalid.\n");
  // A negative index means that the table has no field of that name.
  const int field = GDBGetFieldIndex(table, fieldName.c_str());
  if (field < 0) return refuse("Error: The name of the attribute to write is invalid.\n");
  const int fieldType = GDBGetFieldType(table, field);
  if (fieldType == GDB_FIELD_STRING || fieldType == GDB_FIELD_COUNTED_INT)
    return refuse("Error: Cannot use a string or counted integer field.\n");
  const int useSelection = MParameterText(module, "Query").rfind('1', 0) == 0 ? 1 : 0;
  // Starting values, passed by address so that the call below can replace them to suit the field.
  int type = 4;
  double noData = -1;
  // The channel type has to be settled before the output is made, because SetupRasterLayers
  // creates the channel with it. The no-data value found with it goes on to PolygonToSurface, so
  // the two must stay together.
  ChooseFieldChannelType(table, useSelection, fieldName.c_str(), &type, &noData);
  if (output->GetLayerCount(kMDefaultLayers) > 0) output->ClearLayers(kMDefaultLayers);
  if (output->SetupRasterLayers(1, input.width, input.height, type, &input.georef) < 1) return 0;
  FILE* out = output->GetLayerFile(0, kMDefaultLayers);
  const int channel = output->GetLayerNumber(0, kMDefaultLayers);
  PolygonToSurface(input.fp, input.number, out, channel, field, noData, useSelection, MModule::GetProgressFunction(),
                   module);
  GDBWriteHistory(out, kChannelKind, channel, "");
  return 1;
}
