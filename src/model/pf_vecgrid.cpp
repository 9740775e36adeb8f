// Vector gridding in a model: the output area and channel type of the
// inputs, the polygon gridders' record filled from the module, and the
// line and point burner that works through the output strip by strip.
#include "model/pf_vecgrid.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/raster/chancheck.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/vector/fieldprops.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layergeometry.h"
#include "base/gdb/vector/rings.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/shapeselected.h"
#include "base/low/imperror.h"
#include "base/low/utilities.h"
#include "base/proj/projinfo.h"
#include "base/raster/grdpol.h"
#include "model/m_module.h"
#include "model/m_parameter.h"
#include "model/m_port.h"
#include "model/pf_frame.h"
#include "model/pf_rasterize.h"

namespace {

// Size of the strip buffer in floats. A width of 1000 gives 524288 / 1000 = 524 rows per strip; a
// width above 262144 leaves fewer than two rows, which GRDVECPF refuses.
constexpr int kStripFloats = 524288;
constexpr int kMaxLayers = 64;

std::string Text(MModule* module, const char* name) {
  const MParameter* p = module->GetNamedParameter(name);
  return p ? p->GetValue() : "";
}

// "FieldName", or "NumericFieldName1" when the module has no "FieldName".
std::string FieldName(MModule* module) {
  return module->GetNamedParameter("FieldName") ? Text(module, "FieldName") : Text(module, "NumericFieldName1");
}

bool UseSelection(MModule* module) { return Text(module, "UseSelection").rfind('1', 0) == 0; }

bool IsZName(const std::string& name) {
  return strcasecmp(name.c_str(), "ZCOORD") == 0 || strcasecmp(name.c_str(), "(z-coord)") == 0;
}

struct Layer {
  FILE* fp;
  int32_t number;
  GDBLayer_t* layer;
};

// Just the first layer is required to exist, as the callers use layers[0] without a test. Later
// entries may hold a null layer, which GridPass and GRDVECPF test for themselves.
std::vector<Layer> InputLayers(MPort* input) {
  std::vector<Layer> layers;
  for (int i = 0; i < input->GetLayerCount(kMDefaultLayers); ++i) {
    FILE* fp = input->GetLayerFile(i, kMDefaultLayers);
    const int number = input->GetLayerNumber(i, kMDefaultLayers);
    layers.push_back({fp, number, fp ? GDBGetLayer(fp, number) : nullptr});
  }
  if (layers.empty() || !layers[0].layer) IMPError(-1, IMP_ERROR, "Port Input holds no vector layer.\n");
  if (layers.size() > kMaxLayers) IMPError(-1, IMP_ERROR, "Port Input holds more than %d layers.\n", kMaxLayers);
  return layers;
}

void SetNoData(FILE* fp, int channel, double noData) {
  GDBSetMetaDataEntry(fp, 2, channel, "NO_DATA_VALUE", MkName("%f", noData));
}

// The type of the values of the given range and its no-data value.
void TypeOfRange(double min, double max, int* type, double* noData) {
  // The no-data value is put below the range: 10 to 200 gives type 1 with 0, and 0 to 200 gives
  // type 2 with -1, since 0 is then a real value. The strict lower limit keeps room for it: a
  // minimum of -32767 gives -32768.
  if (min > 0 && max < 256)
    *type = 1;
  else if (min > 0 && max < 65535)
    *type = 3;
  else if (min > -32768 && max < 32767)
    *type = 2;
  else
    *type = 4;
  *noData = min > 0 ? 0 : min - 1;
}

}  // namespace

// Scans the field's values for their range and picks the type and the no-data value from it. The
// defaults set first, type 4 and -1, stand when the layer or field is missing, when the field is
// of type 3 or when no shape is counted.
void ChooseFieldChannelType(GDBLayer_t* layer, int useSelection, const char* fieldName, int* type, double* noData) {
  *type = 4;
  *noData = -1;
  const int field = layer && fieldName ? GDBGetFieldIndex(layer, fieldName) : -1;
  if (field < 0 || GDBGetFieldType(layer, field) == 3) return;
  const char* noDataText = GDBGetFieldNoDataValue(layer, field);
  const bool hasNoData = noDataText && *noDataText;
  const double nd = hasNoData ? std::atof(noDataText) : 0;
  double min = 1e300, max = -1e300;
  for (int id = GDBGetFirst(layer); id >= 0; id = GDBGetNext(layer, id)) {
    if (useSelection && !GDBIsShapeSelected(layer, id)) continue;
    const double v = GDBGetValue(layer, id, field);
    // The field's own no-data value is left out of the range: a -9999 among values of 1 to 50
    // would otherwise force type 2 in place of type 1.
    if (hasNoData && v == nd) continue;
    min = std::min(min, v);
    max = std::max(max, v);
  }
  // Without a value the widest type keeps whatever comes.
  if (min > max) return;
  // Zero marks no data while all values are positive; once 0 is itself a value, a high number
  // takes its place. So 1 to 255 gives type 1 with 0, 0 to 254 type 1 with 255, 0 to 255 type 3
  // with 65534, and -5 to 100 type 2 with -6.
  if (min > 0 && max < 256) {
    *type = 1;
    *noData = 0;
  } else if (min >= 0 && max < 255) {
    *type = 1;
    *noData = 255;
  } else if (min > 0 && max < 65535) {
    *type = 3;
    *noData = 0;
  } else if (min >= 0 && max < 65535) {
    *type = 3;
    *noData = 65534;
  } else {
    *type = min > -32768 && max < 32767 ? 2 : 4;
    *noData = min > 0 ? 0 : min - 1;
  }
}

// ---- polygons ----

namespace {

struct PolygonPass {
  MModule* module;
  std::vector<Layer>* layers;
  std::string field;
  bool thematic;
  std::string algorithm;
};

// One gridding of every input layer into the channel or bitmap.
void GridPass(const PolygonPass& pass, FILE* out, int number, bool bitmap) {
  std::vector<int32_t> segments, sources;
  const bool polygon = strcasecmp(pass.algorithm.c_str(), "POLYGON") == 0;
  const bool edgeOnly = strcasecmp(pass.algorithm.c_str(), "EDGEONLY") == 0;
  const bool edgeFill = strcasecmp(pass.algorithm.c_str(), "EDGEFILL") == 0;
  for (const Layer& l : *pass.layers) {
    segments.push_back(l.number);
    // The codes for where a grey level comes from: -2 the shape's id, -1 its z coordinate, 0 and
    // up a field index. Thematic output and an empty field name stay at -2.
    int source = -2;
    if (!pass.thematic && !pass.field.empty()) {
      if (IsZName(pass.field)) {
        source = -1;
      } else if (strcasecmp(pass.field.c_str(), "ShapeId") != 0) {
        // A field unknown in this layer falls back to the shape id for this layer alone; the
        // message is logged for the two filling algorithms, while for others the fallback is
        // silent.
        source = l.layer ? GDBGetFieldIndex(l.layer, pass.field.c_str()) : -1;
        if (source < 0) {
          source = -2;
          if (polygon || edgeFill)
            pass.module->WriteToLog(
                MkName("%s%s%s%d%s", "\n\nUnknown Filename: ", pass.field.c_str(), " for Layer ", l.number,
                       polygon ? "\nShapeID was used for gridding instead."
                               : "\nShapeID was used for gridding instead.\nIf this segment specified interior "
                                 "points, ShapeID of the points\nwould have been used as polygon grey levels."),
                0);
        }
      }
    }
    sources.push_back(source);
  }
  GrdpolParams params;
  GrdpolParamInit(&params);
  // params keeps plain pointers to this local and to the data of both vectors, so neither vector
  // may grow from here until the gridder returns.
  int32_t channel = number;
  params.input = (*pass.layers)[0].fp;
  params.output = out;
  params.layerCount = static_cast<int32_t>(segments.size());
  params.segments = segments.data();
  params.valueSources = sources.data();
  params.channel = &channel;
  params.bitmap = bitmap ? 1 : 0;
  params.selectedOnly = UseSelection(pass.module) ? 1 : 0;
  params.progress = MModule::GetProgressFunction();
  params.progressData = pass.module;
  std::string history;
  if (polygon) {
    GridPolygons(&params);
    history = "Solid polygons from layers:";
  } else if (edgeOnly) {
    GridArcs(&params);
    history = "Arcs from layers:";
  } else if (edgeFill) {
    GridEdgeAndFill(&params);
    history = "Filled polygons from layers:";
  } else {
    pass.module->WriteToLog(("\n\nUnknown Algorithm: " + pass.algorithm).c_str(), 0);
    return;
  }
  for (int32_t s : segments) history += " " + std::to_string(s);
  GDBWriteHistory(out, bitmap ? 101 : 2, number, history.c_str());
}

bool BitmapPass(const PolygonPass& pass, MPort* port, const int window[4], const ProjInfo_t& georef) {
  if (port->GetLayerCount(kMDefaultLayers) > 0) port->ClearLayers(kMDefaultLayers);
  if (!port->SetupSegmentLayers(1, 101, window[2], window[3], "POLYGON", "Bitmap polygons gridded from vectors",
                                &georef, nullptr) ||
      !port->GetLayerFile(0, kMDefaultLayers)) {
    pass.module->WriteToLog("Error: Cannot create the output file.\n", 0);
    return false;
  }
  if (port->GetLayerCount(kMDefaultLayers) < 1) {
    pass.module->WriteToLog("Error: Cannot add the channel to the output file.\n", 0);
    return false;
  }
  GridPass(pass, port->GetLayerFile(0, kMDefaultLayers), port->GetLayerNumber(0, kMDefaultLayers), true);
  return true;
}

}  // namespace

// Settles area, field and channel type once and then runs up to two passes, raster before bitmap.
// A port that is not connected is skipped, so with neither connected the result is still 1.
int GRDPOLPF(MModule* module, void*) {
  MPort* input = MRequirePort(module, "Input");
  MPort* raster = MRequirePort(module, "OutputRaster");
  MPort* bitmap = MRequirePort(module, "OutputBitmap");
  std::vector<Layer> layers = InputLayers(input);
  int type = 4;
  double noData = -1;
  ProjInfo_t georef;
  int window[4];
  if (!GetOutputRasterArea(module, "Input", "InputArea", nullptr, &georef, window))
    IMPError(-1, IMP_ERROR, "The output raster's size cannot be found: give InputArea or XPixSize and YPixSize.\n");
  PolygonPass pass{module, &layers, FieldName(module), false, Text(module, "ALGO")};
  if (pass.algorithm.empty()) pass.algorithm = "POLYGON";
  if (module->GetNamedParameter("LayerType")) {
    if (strcasecmp(Text(module, "LayerType").c_str(), "Thematic Raster") == 0) {
      const int shapes = GDBGetNumShapes(layers[0].layer);
      // Shape ids are the values here, so the number of shapes in the first layer picks the type:
      // 254 shapes give type 1, 255 give type 3 and 65535 give type 4.
      type = shapes < 255 ? 1 : shapes < 65535 ? 3 : 4;
      pass.thematic = true;
    } else if (!module->GetNamedParameter("FieldName") && !pass.field.empty()) {
      ChooseFieldChannelType(layers[0].layer, UseSelection(module), pass.field.c_str(), &type, &noData);
    }
  }
  const bool toRaster = raster->IsConnected() != 0;
  const bool toBitmap = bitmap->IsConnected() != 0;
  if (toRaster) {
    if (raster->GetLayerCount(kMDefaultLayers) > 0) raster->ClearLayers(kMDefaultLayers);
    if (!raster->SetupRasterLayers(1, window[2], window[3], type, &georef)) {
      module->WriteToLog("Error: Cannot create the output file.\n", 0);
      return 0;
    }
    FILE* out = raster->GetLayerFile(0, kMDefaultLayers);
    const int channel = raster->GetLayerNumber(0, kMDefaultLayers);
    SetNoData(out, channel, noData);
    GridPass(pass, out, channel, false);
  }
  if (toBitmap && !BitmapPass(pass, bitmap, window, georef)) return 0;
  return 1;
}

// ---- lines and points ----

std::vector<VectorPixels> CollectVectorPixels(GDBLayer_t* layer, int useSelection, int field, bool lines, bool points,
                                              const VectorWindow& window) {
  // Turns each ring into its own item of x, y pairs in 1-based pixel positions, all rings of a
  // shape sharing its value. Strips and clipping are left to BurnVectorStrips.
  std::vector<VectorPixels> items;
  const double farX = window.width + 1, farY = window.height + 1;
  for (int id = GDBGetFirst(layer); id >= 0; id = GDBGetNext(layer, id)) {
    if (useSelection && !GDBIsShapeSelected(layer, id)) continue;
    GDBShape* shape = GDBGetShapeRef(layer, id);
    if (!shape || shape->nVertices <= 0) continue;
    const float value =
        static_cast<float>(field == -1 ? shape->pasVertices[0].z : GDBGetValue(layer, id, field < 0 ? 0 : field));
    const int32_t* starts = _GDBGetRingStartList(layer, shape);
    const int rings = GDBGetRingCount(layer, shape, starts);
    for (int r = 0; r < rings; ++r) {
      int first = 0, last = 0;
      if (!GDBGetRingInfo(layer, shape, r, &first, &last, starts)) continue;
      const int count = last - first + 1;
      const bool point = count == 1;
      if ((point && !points) || (!point && !lines) || count < 1) continue;
      VectorPixels item;
      item.value = value;
      for (int k = first; k <= last; ++k) {
        // With window.x at 500000 and pixels 30 units wide, x 500045 becomes 45 / 30 + 1 = 2.5,
        // which is later cut down to column 2.
        double x = (shape->pasVertices[k].x - window.x) * window.xScale + 1;
        double y = (shape->pasVertices[k].y - window.y) * window.yScale + 1;
        if (!point) {
          // The right and lower edges belong to the last pixel. In a raster 100 wide, a line
          // vertex on the edge has x 101 and is moved to 100.5, so it lands in column 100; a point
          // there is not moved and falls outside.
          if (x >= farX) x -= 0.5;
          if (y >= farY) y -= 0.5;
        }
        item.xy.push_back(static_cast<float>(x));
        item.xy.push_back(static_cast<float>(y));
      }
      items.push_back(std::move(item));
    }
  }
  return items;
}

// Coordinates are 1-based in the whole raster, and top is the 1-based row at which strip starts.
// Pixels beyond the strip are dropped one by one in set, so a line may reach past it.
void DrawRasterLine(float* strip, int width, int top, int rows, int x1, int y1, int x2, int y2, float value,
                    int connect) {
  auto set = [&](int x, int y) {
    if (x >= 1 && x <= width && y >= top && y < top + rows)
      strip[static_cast<size_t>(y - top) * width + (x - 1)] = value;
  };
  // Level and upright lines are done apart, and a single point, with equal ends, is caught here
  // too. Past both branches dx and dy are nonzero, so neither division below can be by zero.
  if (y1 == y2) {
    for (int x = std::min(x1, x2); x <= std::max(x1, x2); ++x) set(x, y1);
    return;
  }
  if (x1 == x2) {
    for (int y = std::min(y1, y2); y <= std::max(y1, y2); ++y) set(x1, y);
    return;
  }
  const int dx = x2 - x1, dy = y2 - y1;
  // Steps along the longer axis, so that no column between the ends is left empty. From (1,1) to
  // (5,3) the rows are 1, 2, 2, 3, 3.
  if (std::abs(dx) >= std::abs(dy)) {
    const int step = dx > 0 ? 1 : -1;
    int previous = y1;
    for (int x = x1;; x += step) {
      const int y = static_cast<int>(y1 + static_cast<double>(x - x1) * dy / dx + 0.5);
      // Connect 4 fills the corner of a diagonal step: between (1,1) and (2,2) it adds (1,2),
      // which shares an edge with both.
      if (connect == 4 && y != previous) set(x - step, y);
      set(x, y);
      previous = y;
      if (x == x2) break;
    }
  } else {
    const int step = dy > 0 ? 1 : -1;
    int previous = x1;
    for (int y = y1;; y += step) {
      const int x = static_cast<int>(x1 + static_cast<double>(y - y1) * dx / dy + 0.5);
      if (connect == 4 && x != previous) set(x, y - step);
      set(x, y);
      previous = x;
      if (y == y2) break;
    }
  }
}

// Reads a strip from source, draws every item into it and writes it to output. Returns false when
// the progress callback stops the run; strips written by then stay.
bool BurnVectorStrips(FILE* source, int sourceChannel, FILE* output, int outputChannel, int width, int height,
                      const std::vector<VectorPixels>& items, const float* layerValue, int connect, MModule* module) {
  // Has to be at least 2, since the loop moves on by rows - 1 and would stand still at 1. GRDVECPF
  // checks the width for this beforehand. For 524 rows the strips start at 0, 523 and 1046.
  const int rows = kStripFloats / width;
  std::vector<float> strip(static_cast<size_t>(rows) * width);
  IMPProgressFunc progress = MModule::GetProgressFunction();
  if (progress) progress(-1, "Processing Vectors", module);
  int strips = 0;
  // Consecutive strips share one row, so that a line crossing from one to
  // the next is drawn on both sides of the seam.
  for (int top = 0; top < height; top += rows - 1) {
    const int lines = std::min(rows, height - top);
    int channel = sourceChannel;
    GDBRealChanIO(source, 0, 0, top, width, lines, strip.data(), width, lines, 1, &channel);
    ++strips;
    if (progress && !progress(static_cast<double>(strips) * rows / height, "Processing Vectors", module)) return false;
    const double x0 = 1, x1 = width + 1, y0 = top + 1, y1 = top + lines + 1;
    for (const VectorPixels& item : items) {
      const float value = layerValue ? *layerValue : item.value;
      const size_t n = item.xy.size() / 2;
      // A point is drawn as one segment with equal ends; n vertices otherwise make n - 1 segments.
      // An item must hold at least one vertex, which CollectVectorPixels ensures, because n - 1
      // would wrap around for 0.
      for (size_t k = 0; k < (n == 1 ? 1 : n - 1); ++k) {
        double ax = item.xy[2 * k], ay = item.xy[2 * k + 1];
        double bx = n == 1 ? ax : item.xy[2 * k + 2], by = n == 1 ? ay : item.xy[2 * k + 3];
        if (!ClipVector(&ax, &ay, &bx, &by, x0, x1, y0, y1)) continue;
        DrawRasterLine(strip.data(), width, top + 1, lines, static_cast<int>(ax), static_cast<int>(ay),
                       static_cast<int>(bx), static_cast<int>(by), value, connect);
      }
    }
    channel = outputChannel;
    GDBRealChanIO(output, 1, 0, top, width, lines, strip.data(), width, lines, 1, &channel);
    // Without this stop the shared row would start one more strip: with 524 rows and a height of
    // 524, the next top, 523, is still below the height.
    if (top + lines >= height) break;
  }
  if (progress) progress(1, "Processing Vectors", module);
  return true;
}

int GRDVECPF(MModule* module, void*) {
  MPort* input = MRequirePort(module, "Input");
  MPort* output = MRequirePort(module, "Output");
  MPort* background = module->GetNamedPort("InputRaster");
  std::vector<Layer> layers = InputLayers(input);
  const bool overRaster = background && background->GetLayerCount(kMDefaultLayers) > 0;
  ProjInfo_t georef;
  int window[4] = {0, 0, 0, 0};
  if (overRaster) {
    FILE* fp = background->GetLayerFile(0, kMDefaultLayers);
    CheckWin(fp, "DBIW", window);
    InitProjInfo(&georef, 0);
    GDBProjectionIO(fp, 0, &georef);
  } else if (!GetOutputRasterArea(module, "Input", "InputArea", nullptr, &georef, window)) {
    IMPError(-1, IMP_ERROR, "The output raster's size cannot be found: give InputArea or XPixSize and YPixSize.\n");
  }
  const int width = window[2], height = window[3];

  // A value per layer replaces the field.
  std::vector<float> grey;
  {
    std::string list = Text(module, "GreyValue");
    size_t at = 0;
    // Blank items are skipped without keeping their place, so "10, ,30" gives 10 to the first
    // layer and 30 to the second. Reading stops once each layer has a value.
    while (at <= list.size() && grey.size() < layers.size() && !list.empty()) {
      const size_t comma = list.find(',', at);
      const std::string item = list.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
      if (item.find_first_not_of(" \t") != std::string::npos)
        grey.push_back(static_cast<float>(std::atof(item.c_str())));
      if (comma == std::string::npos) break;
      at = comma + 1;
    }
  }
  std::string field = grey.empty() ? FieldName(module) : "";
  int type = 4;
  double noData = -1;
  if (!grey.empty()) {
    const auto range = std::minmax_element(grey.begin(), grey.end());
    TypeOfRange(*range.first, *range.second, &type, &noData);
  } else {
    ChooseFieldChannelType(layers[0].layer, 0, field.c_str(), &type, &noData);
  }

  if (output->GetLayerCount(kMDefaultLayers) > 0) output->ClearLayers(kMDefaultLayers);
  if (!output->SetupRasterLayers(1, width, height, type, &georef)) return 0;
  FILE* out = output->GetLayerFile(0, kMDefaultLayers);
  const int channel = output->GetLayerNumber(0, kMDefaultLayers);
  if (!overRaster) SetNoData(out, channel, noData);
  if (width <= 0 || kStripFloats / width <= 1) IMPErrInt(76, IMP_ERROR, " PIXELS", width, -1);
  // BurnVectorStrips draws over what it reads, so without a background the empty pixels have to
  // hold the no-data value before the first layer.
  if (noData != 0) {
    std::vector<float> row(static_cast<size_t>(width), static_cast<float>(noData));
    int c = channel;
    for (int y = 0; y < height; ++y) GDBRealChanIO(out, 1, 0, y, width, 1, row.data(), width, 1, 1, &c);
  }

  const std::string kind = Text(module, "VecType");
  const bool both = strncasecmp(kind.c_str(), "BOTH", 4) == 0;
  const bool points = both || strncasecmp(kind.c_str(), "POINT", 5) == 0;
  const bool lines = both || !points;
  const int connect =
      Text(module, "Connect").empty() ? 8 : (MRequireParameter(module, "Connect")->GetIntValue() == 4 ? 4 : 8);

  ProjInfo_t first;
  InitProjInfo(&first, 0);
  GDBGetProjectionInfo(layers[0].layer, &first);
  // One conversion to pixels serves all layers, so each has to share the projection of the first.
  for (size_t i = 0; i < layers.size(); ++i) {
    ProjInfo_t own;
    InitProjInfo(&own, 0);
    if (!layers[i].layer || !GDBGetProjectionInfo(layers[i].layer, &own) || !ProjCompatible(&own, &first))
      IMPErrInt(30, IMP_ERROR, " DBVS", layers[i].number, static_cast<int>(i) + 1);
  }
  VectorWindow world;
  world.width = width;
  world.height = height;
  // Vectors in pixel units skip this and keep the frame's own defaults. For others both pixel
  // sizes are inverted below, so a zero size is an error, and so are units that do not fit the
  // raster's.
  if (strncasecmp(first.geosys, "PIXEL", 5) != 0) {
    if (!(georef.pixel_x != 0 && georef.pixel_y != 0)) IMPErrChar(31, IMP_ERROR, "GEOunits", georef.geosys);
    if (!ProjCompatible(&georef, &first)) {
      IMPErrChar(31, IMP_WARNING, "GEOunits", georef.geosys);
      IMPErrChar(31, IMP_ERROR, "VECunits", first.geosys);
    }
    world.x = georef.ul_x;
    world.y = georef.ul_y;
    world.xScale = 1 / georef.pixel_x;
    world.yScale = 1 / georef.pixel_y;
  }

  const bool selection = UseSelection(module);
  for (size_t i = 0; i < layers.size(); ++i) {
    int index = -2;
    if (grey.empty() && !field.empty()) {
      index = IsZName(field) ? -1 : GDBGetFieldIndex(layers[i].layer, field.c_str());
      // Unlike in GridPass, an unknown field fails the module; layers before this one are already
      // in the output.
      if (index < 0 && !IsZName(field)) {
        module->SetFailed(1);
        module->WriteToLog(MkName("\n Wrong Field Name %s\n", field.c_str()), 0);
        return 0;
      }
    }
    const std::vector<VectorPixels> items =
        CollectVectorPixels(layers[i].layer, selection, index, lines, points, world);
    // The background is read for the first layer alone. Later layers read the output back, so that
    // they add to the earlier ones and win where they overlap.
    FILE* source = i == 0 && overRaster ? background->GetLayerFile(0, kMDefaultLayers) : out;
    const int sourceChannel = i == 0 && overRaster ? background->GetLayerNumber(0, kMDefaultLayers) : channel;
    const float* value = i < grey.size() ? &grey[i] : nullptr;
    if (!BurnVectorStrips(source, sourceChannel, out, channel, width, height, items, value, connect, module)) return 0;
    GDBSync(out);
  }
  const char* description = layers[0].layer->pszDescription;
  GDBWriteHistory(out, 2, channel, description && *description ? description : "New Rsater Layer");
  return 1;
}
