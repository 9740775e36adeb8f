// Clipping windows and the process functions that make them: the window
// record's readers, reprojection, intersection and union, and the window
// layers made from bitmaps, images and vector layers in one file per run.
#include "model/pf_clipwin.h"

#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/topo/topoattrs.h"
#include "base/gdb/topo/topology.h"
#include "base/gdb/topo/topowhole.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/gdbquery.h"
#include "base/gdb/vector/gdbvertex.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/imperror.h"
#include "base/proj/gctptran.h"
#include "base/raster/ratimage.h"
#include "base/raster/ratpolygon.h"
#include "base/raster/vtran.h"
#include "base/render/objects/tyrnvectorlayer.h"
#include "model/m_module.h"
#include "model/m_parameter.h"
#include "model/m_port.h"
#include "model/m_staticport.h"
#include "model/pf_portutil.h"

namespace {

// A port that is missing and one that exists but is not connected both come back as null, so
// callers need a single test before using it.
MPort* Given(MModule* module, const char* name) {
  MPort* port = module->GetNamedPort(name);
  return port && port->IsConnected() ? port : nullptr;
}

// The parameter's text; a missing one ends the run with its label.
std::string Text(MModule* module, const char* name, const char* label) {
  const MParameter* p = module->GetNamedParameter(name);
  // The dereference on the next line relies on IMPError not coming back from a fatal error. A
  // parameter that exists but has no value is a milder case and reads as empty text, which lets
  // callers apply their defaults.
  if (!p) IMPError(-1, IMP_FATAL, "Cannot get parameter %s.\n", label);
  return p->GetValue() ? p->GetValue() : "";
}

int Integer(MModule* module, const char* name, const char* label, int fallback) {
  const std::string text = Text(module, name, label);
  // The fallback stands in for empty text alone. Text that does not begin with a number goes
  // through atoi and gives 0, not the fallback.
  return text.empty() ? fallback : atoi(text.c_str());
}

// The pixel range parameters, (0, 0) to (-1, -1) by default.
void ReadPixelRange(MModule* module, int* minX, int* minY, int* maxX, int* maxY) {
  *minX = Integer(module, "MinX", "Minimum X Pixel", 0);
  *minY = Integer(module, "MinY", "Minimum Y Pixel", 0);
  *maxX = Integer(module, "MaxX", "Maximum X Pixel", -1);
  *maxY = Integer(module, "MaxY", "Maximum Y Pixel", -1);
}

// The one file a run puts its window layers in; the ports keep it open
// after the run lets go of it.
class WindowsFile {
 public:
  // Callers build this object after they have checked their ports, so a run with an unconnected
  // port returns before any file is created.
  WindowsFile() {
    fp_ = MCreateLayerFile(0, nullptr, 512, 512, 0, 1, "");
    if (!fp_) IMPError(-1, IMP_ERROR, "Could not create the clipping windows file.\n");
    MMarkTemporaryFile(fp_);
  }
  ~WindowsFile() { MReleaseLayerFile(fp_); }
  // The destructor releases fp_, so a copy would release the same file a second time.
  WindowsFile(const WindowsFile&) = delete;
  WindowsFile& operator=(const WindowsFile&) = delete;

  // A window layer with the window's rectangle handed to the port while
  // every earlier one was; the flag as it then stands.
  int Add(const ClippingWindow& window, const char* description, MPort* port) {
    // Once one window has failed, later calls add nothing and the flag stays 0. The process
    // functions can therefore ignore the result of each call and return Flag() at the end.
    if (!flag_) return 0;
    // A negative segment number means the layer was not created. It becomes a null layer here, so
    // that failure and a failed GDBGetLayer share the one test below.
    const int segment = MAddVectorLayer(fp_, "Clipping Window ", description, kMPortVector, &window.projection);
    GDBLayer_t* layer = segment < 0 ? nullptr : GDBGetLayer(fp_, segment);
    if (layer) WriteClippingWindowShape(window, layer);
    // The port's current layer count is used as the position, which appends the window after
    // whatever the port already holds. The shape is written before this call, so the port receives
    // a finished layer.
    if (!layer || !port->SetLayer(fp_, segment, kMPortVector, port->GetLayerCount(kMDefaultLayers), kMDefaultLayers))
      flag_ = 0;
    return flag_;
  }
  int Flag() const { return flag_; }

 private:
  FILE* fp_ = nullptr;
  int flag_ = 1;
};

// The window of a pixel rectangle of the file, the corners in the order
// given.
ClippingWindow PixelWindow(FILE* fp, double px1, double py1, double px2, double py2) {
  // The file's own projection is given as both source and target, so the transform turns pixel
  // positions into the file's coordinates without reprojecting. Positions are pixel edges: 0 to
  // width spans the full row. The corners are not sorted afterwards, so on a raster whose y falls
  // as rows go down, y1 comes out larger than y2.
  ClippingWindow window;
  GDBProjectionIO(fp, 0, &window.projection);
  VTranInfo transform{};
  if (!VTranSetup(&window.projection, &window.projection, &transform)) IMPError(-1, IMP_FATAL, "VTranSetup failed.\n");
  VTranFromPixel(&transform, px1, py1, &window.x1, &window.y1);
  VTranFromPixel(&transform, px2, py2, &window.x2, &window.y2);
  return window;
}

}  // namespace

void WriteClippingWindowShape(ClippingWindow window, GDBLayer_t* layer) {
  GDBSetProjectionInfo(layer, &window.projection);
  const int id = GDBCreateShape(layer, -1);
  // The ring is closed by repeating the first corner, hence five vertices for four corners. For a
  // window from (0, 0) to (10, 20) it runs (0, 0), (0, 20), (10, 20), (10, 0), (0, 0). Corners
  // given in the opposite order still produce the same rectangle, with only the starting point and
  // direction changed.
  const GDBVertex ring[5] = {{window.x1, window.y1, 0},
                             {window.x1, window.y2, 0},
                             {window.x2, window.y2, 0},
                             {window.x2, window.y1, 0},
                             {window.x1, window.y1, 0}};
  GDBSetVertices(layer, id, 5, ring);
}

int WindowFromVectorLayer(GDBLayer_t* layer, ClippingWindow* window) {
  // The projection is written into the window before the extents are computed, so a 0 from the
  // next test leaves the window with a new projection and its old corners.
  if (!layer || !GDBGetProjectionInfo(layer, &window->projection)) return 0;
  GDBVertex low{}, high{};
  if (!GDBCalcExtents(layer, &low, &high)) return 0;
  window->x1 = low.x;
  window->y1 = low.y;
  window->x2 = high.x;
  window->y2 = high.y;
  return 1;
}

int WindowFromImageFile(FILE* fp, ClippingWindow* window) {
  ProjInfo_t georef{};
  if (!fp || !GDBProjectionIO(fp, 0, &georef)) return 0;
  const double xa = georef.ul_x, ya = georef.ul_y;
  // The far corner is the origin plus size times pixel step, and a step may be negative. With ul_y
  // 1000, 100 rows and pixel_y -10, yb is 0. The min and max below then store y1 = 0 and y2 =
  // 1000, the low-to-high order that the intersection and union code expects.
  const double xb = xa + GDBChanXSize(fp) * georef.pixel_x, yb = ya + GDBChanYSize(fp) * georef.pixel_y;
  window->projection = georef;
  window->x1 = std::min(xa, xb);
  window->x2 = std::max(xa, xb);
  window->y1 = std::min(ya, yb);
  window->y2 = std::max(ya, yb);
  return 1;
}

int ReprojectClippingWindow(ProjInfo_t target, ClippingWindow* window) {
  // Corners already in the target's system stay as they are: a local
  // metre grid has no transformation of its own to go through.
  if (std::strcmp(window->projection.geosys, target.geosys) == 0 &&
      std::memcmp(window->projection.parms, target.parms, sizeof target.parms) == 0) {
    // The whole record is replaced although system and parameters already match, so the window
    // also takes over the target's remaining projection fields.
    window->projection = target;
    return 1;
  }
  // The corners are converted one after the other and the projection is replaced last. If the
  // second conversion fails, the window is left with its old projection and a first corner that
  // may already be converted, so it must not be used after a 0.
  if (!GCTPTransform(&window->projection, window->x1, window->y1, &target, &window->x1, &window->y1)) return 0;
  if (!GCTPTransform(&window->projection, window->x2, window->y2, &target, &window->x2, &window->y2)) return 0;
  window->projection = target;
  return 1;
}

// Both windows are taken by value, so out may point at either argument's original, as the
// accumulating callers do. The result is in b's projection. Because out is overwritten with a
// before the tests, a 0 does not leave its earlier content in place.
int IntersectClippingWindows(ClippingWindow a, ClippingWindow b, ClippingWindow* out) {
  *out = a;
  if (!ReprojectClippingWindow(b.projection, out)) return 0;
  // The comparisons are strict, so windows that merely touch count as overlapping. An x range of 0
  // to 10 against 10 to 20 passes and gives 10 to 10, a window of no width.
  if (out->x1 > b.x2 || out->y1 > b.y2 || out->x2 < b.x1 || out->y2 < b.y1) return 0;
  out->x1 = std::max(out->x1, b.x1);
  out->y1 = std::max(out->y1, b.y1);
  out->x2 = std::min(out->x2, b.x2);
  out->y2 = std::min(out->y2, b.y2);
  return 1;
}

// Works like the intersection, with the result in b's projection and out free to alias an
// argument, but needs no overlap. The gap between separate windows is covered too: 0 to 10 and 20
// to 30 give 0 to 30.
int UnionClippingWindows(ClippingWindow a, ClippingWindow b, ClippingWindow* out) {
  *out = a;
  if (!ReprojectClippingWindow(b.projection, out)) return 0;
  out->x1 = std::min(out->x1, b.x1);
  out->y1 = std::min(out->y1, b.y1);
  out->x2 = std::max(out->x2, b.x2);
  out->y2 = std::max(out->y2, b.y2);
  return 1;
}

// A layer that cannot be read turns the result to 0 but does not stop the loop. A port without
// layers returns 1 and leaves out untouched, so callers should set it beforehand or check the
// count.
int PortExtentWindow(ClippingWindow* out, MPort* port) {
  int result = 1;
  for (int i = 0; i < port->GetLayerCount(kMDefaultLayers); ++i) {
    FILE* fp = port->GetLayerFile(i, kMDefaultLayers);
    const int type = port->GetLayerType(i, kMDefaultLayers);
    ClippingWindow w;
    // Stays 0 for a layer type handled by neither branch, which makes such a layer count as a
    // failure.
    int read = 0;
    if (type == kMPortVector)
      read = WindowFromVectorLayer(GDBGetLayer(fp, port->GetLayerNumber(i, kMDefaultLayers)), &w);
    else if (type == kMPortRaster || type == kMPortBitmap)
      read = WindowFromImageFile(fp, &w);
    if (!read) {
      result = 0;
      continue;
    }
    if (i == 0)
      *out = w;
    else if (!IntersectClippingWindows(w, *out, out))
      result = 0;
  }
  return result;
}

int WindowFromTopoPolygons(GDBLayer_t* layer, const char* query, ClippingWindow* window) {
  GDBLayer_t *arcs = nullptr, *nodes = nullptr, *areas = nullptr;
  if (!layer || !GDBGetTopoLayers(layer, &arcs, &nodes, &areas) || !arcs || !nodes || !areas)
    IMPError(-1, IMP_ERROR,
             "A layer was passed in as a topological vector polygon but it was not possible to locate all layers, "
             "either because the required MetaData \nwas not available or inconsistent, because one of the refered "
             "layers didn't have a valid structure \n(its topology was possibly corrupted) or because some layer "
             "references pointed to external files .\n");
  // The projection comes from the arc layer, while the query and the polygons below use the area
  // layer.
  if (!GDBGetProjectionInfo(arcs, &window->projection)) return 0;
  int count = 0;
  // A null or empty query is passed on as null. The returned id array belongs to this function and
  // is freed on both paths out.
  int* ids = GDBQuery(areas, &count, nullptr, 0, query && *query ? query : nullptr);
  if (!ids || count <= 0) {
    std::free(ids);
    IMPError(-1, IMP_WARNING, "No polygons were found matching query.\n");
    return 0;
  }
  bool any = false;
  for (int k = 0; k < count; ++k) {
    int error = 0;
    // The area's outline is assembled into a shape of its own, which has to be given back with
    // GDBShapeFree, including when it turns out to have no vertices.
    GDBShape* polygon = GDBGetWholePolygon(areas, ids[k], nullptr, 0, &error);
    if (!polygon) continue;
    GDBVertex low{}, high{};
    if (polygon->nVertices > 0) {
      GDBFindExtents(polygon->pasVertices, polygon->nVertices, &low, &high);
      // The first polygon with vertices sets the bounds outright, since the window's earlier
      // corners mean nothing here and would otherwise be mixed into the minimum and maximum.
      window->x1 = any ? std::min(window->x1, low.x) : low.x;
      window->y1 = any ? std::min(window->y1, low.y) : low.y;
      window->x2 = any ? std::max(window->x2, high.x) : high.x;
      window->y2 = any ? std::max(window->y2, high.y) : high.y;
      any = true;
    }
    GDBShapeFree(areas, polygon);
  }
  std::free(ids);
  return 1;
}

int CreateClippingAreaFromBitmapsPF(MModule* module, void* context) {
  (void)context;
  std::string method = Text(module, "method", "method");
  if (method.empty()) method = "clip unmasked area";
  const bool unmasked = strcasecmp(method.c_str(), "clip unmasked area") == 0;
  const bool masked = strcasecmp(method.c_str(), "clip masked area") == 0;
  const bool extents = strcasecmp(method.c_str(), "use extents") == 0;
  const bool pixels = strcasecmp(method.c_str(), "pixel area") == 0;
  if (!unmasked && !masked && !extents && !pixels)
    IMPError(-1, IMP_FATAL, "Parameter 'method' contains a weird value.\n");
  int minX = 0, minY = 0, maxX = -1, maxY = -1;
  // The pixel parameters are read in this mode alone, so a module without them can still run the
  // other methods.
  if (pixels) ReadPixelRange(module, &minX, &minY, &maxX, &maxY);
  MPort* input = Given(module, "BitmapsIn");
  MPort* output = Given(module, "ClippingAreasOut");
  if (!input || !output) return 0;
  WindowsFile windows;
  const int n = input->GetLayerCount(kMDefaultLayers);
  IMPProgressFunc progress = MModule::GetProgressFunction();
  for (int i = 0; i < n; ++i) {
    FILE* fp = input->GetLayerFile(i, kMDefaultLayers);
    const int width = GDBChanXSize(fp), height = GDBChanYSize(fp);
    double px1 = 0, py1 = 0, px2 = width, py2 = height;
    if (pixels) {
      px1 = minX;
      py1 = minY;
      // MaxX and MaxY name the last pixel included, while the window needs the far edge of that
      // pixel. A range of 10 to 19 becomes edges 10 and 20, ten pixels wide.
      px2 = maxX + 1;
      py2 = maxY + 1;
    } else if (!extents) {
      RATProcessingImage bitmap(fp, input->GetLayerNumber(i, kMDefaultLayers), 1, RAT_BUFFER_LINES, 3, nullptr,
                                "bitmap to clipping window");
      if (!bitmap.IsInitialized()) IMPError(-1, IMP_FATAL, "Could not read input bitmap.\n");
      bitmap.noWriteBack = 1;
      bitmap.writeThrough = 1;
      // The unmasked area is made of pixels equal to the bitmap's no-data value, or 0 when it has
      // none. For the masked area the target flips: 1 if that value is 0, otherwise 0. Pixels with
      // other values count for neither.
      double target = bitmap.HasNoDataValue() ? bitmap.GetNoDataValue() : 0;
      if (masked) target = target == 0 ? 1 : 0;
      // The bounds start inside out, so the first matching pixel sets all four. If nothing
      // matches, x0 is still the width and x1 still 0, which is what the test after the scan
      // detects.
      int x0 = width, y0 = height, x1 = 0, y1 = 0;
      for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
          double v = 0;
          // A nonzero return from GetValue skips the pixel, so v is compared only after a return
          // of 0.
          if (bitmap.GetValue(x, y, v) || v != target) continue;
          x0 = std::min(x0, x);
          y0 = std::min(y0, y);
          x1 = std::max(x1, x);
          y1 = std::max(y1, y);
        }
        // Each bitmap takes an equal share of the progress range. Halfway through the second of
        // two bitmaps this reports 0.25 + 0.5 = 0.75. A 0 from the callback is taken as a cancel.
        if (progress &&
            !progress((y + 1.0) / height / n + static_cast<double>(i) / n, "Scaning input bitmaps.", module->GetSelf()))
          IMPError(3, IMP_ERROR, "User cancelled");
      }
      // Without a pixel to keep, the rectangle would turn inside out and
      // keep nearly everything: such a bitmap makes no window.
      if (x0 > x1 || y0 > y1) {
        LogFormatted(module, "Bitmap %d has no pixels to clip with; no window was made.\n", i + 1);
        // Skipping a bitmap does not touch the flag, so the run can return 1 with fewer windows
        // than bitmaps, or with none.
        continue;
      }
      px1 = x0;
      py1 = y0;
      // The far edges lie one past the last matching pixel. A single match at (5, 7) gives 5 to 6
      // by 7 to 8, one full pixel rather than an empty window.
      px2 = x1 + 1;
      py2 = y1 + 1;
    }
    windows.Add(PixelWindow(fp, px1, py1, px2, py2), "Created from Bitmap.", output);
  }
  return windows.Flag();
}

int CreateClippingAreaFromImagesPF(MModule* module, void* context) {
  (void)context;
  // Empty text means use the extents. Any nonzero number does the same, while 0 or text that is
  // not a number selects the pixel range, which is then applied alike to each input image.
  const int useExtents = Integer(module, "UseExtents", "Use Extents", 1);
  int minX = 0, minY = 0, maxX = -1, maxY = -1;
  if (!useExtents) ReadPixelRange(module, &minX, &minY, &maxX, &maxY);
  MPort* input = Given(module, "ImagesIn");
  MPort* output = Given(module, "ClippingAreasOut");
  if (!input || !output) return 0;
  WindowsFile windows;
  for (int i = 0; i < input->GetLayerCount(kMDefaultLayers); ++i) {
    FILE* fp = input->GetLayerFile(i, kMDefaultLayers);
    const ClippingWindow window = useExtents ? PixelWindow(fp, 0, 0, GDBChanXSize(fp), GDBChanYSize(fp))
                                             : PixelWindow(fp, minX, minY, maxX, maxY);
    windows.Add(window, "Created from image.", output);
  }
  return windows.Flag();
}

int CreateClippingAreaFromVectorsPF(MModule* module, void* context) {
  (void)context;
  std::string query = Text(module, "SelectionQuery", "SelectionQuery");
  std::string method = Text(module, "method", "method");
  // Empty text becomes the union, and so does any text other than the two names compared below,
  // since neither flag is then set.
  if (method.empty()) method = "Union of Inputs";
  const bool separate = strcasecmp(method.c_str(), "Do Not Combine") == 0;
  const bool intersect = strcasecmp(method.c_str(), "Intersection of Inputs") == 0;
  MPort* input = Given(module, "VectorsIn");
  MPort* output = Given(module, "VectorsOut");
  if (!input || !output) return 0;
  WindowsFile windows;
  ClippingWindow accumulated;
  int found = 0;
  for (int i = 0; i < input->GetLayerCount(kMDefaultLayers); ++i) {
    GDBLayer_t* layer = GDBGetLayer(input->GetLayerFile(i, kMDefaultLayers), input->GetLayerNumber(i, kMDefaultLayers));
    GDBVertex low{}, high{};
    // The query call gets a writable, zero-terminated copy of the text. It is rebuilt for each
    // layer, so changes made to it during one call cannot reach the next.
    std::vector<char> text(query.begin(), query.end());
    text.push_back('\0');
    // An empty layer answers zero extents rather than none.
    if (!layer || GDBGetNumShapes(layer) == 0 ||
        !GDBCalcExtentsWithQuerry(layer, low, high, query.empty() ? nullptr : text.data())) {
      LogFormatted(module, "Warning: Your query returned no results.\n");
      continue;
    }
    ClippingWindow w;
    GDBGetProjectionInfo(layer, &w.projection);
    w.x1 = low.x;
    w.y1 = low.y;
    w.x2 = high.x;
    w.y2 = high.y;
    // Separate windows go to the port at once, in input order. The other two methods fold each
    // layer into accumulated, which is added once after the loop.
    if (separate) {
      windows.Add(w, "Created from vector bounds.", output);
    } else if (!found) {
      // The first layer with a result starts the accumulation, even if earlier layers were
      // skipped, and its projection becomes that of the final window. Later windows are passed as
      // the first argument, so they are the ones reprojected.
      accumulated = w;
    } else if (intersect) {
      if (!IntersectClippingWindows(w, accumulated, &accumulated))
        IMPError(-1, IMP_ERROR,
                 "Error deriving clipping window from intersection.\n  Please ensure that inputs overlap and are "
                 "georeferenced.\n");
    } else if (!UnionClippingWindows(w, accumulated, &accumulated)) {
      IMPError(-1, IMP_ERROR,
               "Error deriving clipping window from union.\n  Please ensure that inputs are georeferenced.\n");
    }
    ++found;
  }
  // This has to come before the combined window is added, because accumulated has not been filled
  // when no layer gave a result. It applies to separate windows as well.
  if (!found)
    IMPError(-1, IMP_ERROR,
             "Error deriving clipping window please check vector inputs, chances are querry returned no results.\n");
  if (!separate) windows.Add(accumulated, "Created from vector bounds.", output);
  return windows.Flag();
}

int CreateClippingAreaFromPolygonsPF(MModule* module, void* context) {
  (void)context;
  const std::string query = Text(module, "SelectionQuery", "SelectionQuery");
  MPort* vectors = Given(module, "VectorPolygonsIn");
  MPort* rasters = Given(module, "RasterPolygonsIn");
  MPort* output = Given(module, "VectorsOut");
  if (!vectors && !rasters) {
    LogFormatted(module, "No input pipes connected.\n");
    return 0;
  }
  if (!output) return 0;
  WindowsFile windows;
  // Vector input takes precedence: when both ports are connected, this branch returns and the
  // raster port is not read.
  if (vectors) {
    for (int i = 0; i < vectors->GetLayerCount(kMDefaultLayers); ++i) {
      GDBLayer_t* layer =
          GDBGetLayer(vectors->GetLayerFile(i, kMDefaultLayers), vectors->GetLayerNumber(i, kMDefaultLayers));
      ClippingWindow window;
      if (WindowFromTopoPolygons(layer, query.c_str(), &window))
        windows.Add(window, "Created from vector polygons.", output);
      else
        LogFormatted(module, "Warning: Your query returned no results.\n");
    }
    return windows.Flag();
  }
  for (int i = 0; i < rasters->GetLayerCount(kMDefaultLayers); ++i) {
    FILE* fp = rasters->GetLayerFile(i, kMDefaultLayers);
    RATPolygon polygons(fp, rasters->GetLayerNumber(i, kMDefaultLayers), nullptr, "Polygons to clipping window", -1);
    polygons.noWriteBack = 1;
    polygons.writeThrough = 1;
    if (!polygons.IsInitalized()) IMPError(-1, IMP_ERROR, "Tag layer of input raster polygon could not be found.\n");
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // A 0 here means there are no extents to use. The layer is skipped with a warning and the flag
    // is left alone, so it does not fail the run.
    if (!polygons.GetExtentsWithQuerry(x0, y0, x1, y1, query.empty() ? nullptr : query.c_str())) {
      LogFormatted(module, "Warning: Your query returned no results.\n");
      continue;
    }
    windows.Add(PixelWindow(fp, x0, y0, x1, y1), "Created from raster polygons.", output);
  }
  return windows.Flag();
}
