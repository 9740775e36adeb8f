// The cache views: each kind of layer made into a view file (bitmaps burnt
// in their colours, vectors over a dummy picture), handed to the file
// viewer or the detail panel through seams the workbench sets.
#include "modelgui/mcacheview.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/bitmapio.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/debug.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/imptrapcall.h"
#include "base/low/nls.h"
#include "base/proj/projinfo.h"
#include "cv/viewer/fileviewer.h"
#include "model/m_marshall.h"
#include "model/m_model.h"
#include "model/m_module.h"
#include "model/m_pipe.h"
#include "model/m_port.h"
#include "model/m_portarea.h"
#include "model/m_staticport.h"
#include "modelgui/modelapp.h"

namespace {

// Turns the layers held by a port or pipe into something a viewer can open. The layers are
// gathered into a CacheLayers, and ViewCache picks the path from the first layer's type. Rasters
// are shown from their own file or a linked one, bitmaps are burnt into a temporary picture,
// vectors are loaded over a blank one, and other types go to the detail panel. Pictures reach the
// viewer through Show, which ties a temporary file's life to the viewer's. The viewer, vector
// loader and detail panel are process-wide function pointers that stay null until set, and each
// use tests for that.
MFileViewerFunc gViewer = nullptr;
// While this is null, a vector view shows just its blank picture.
MVectorViewLoader gVectorLoader = nullptr;
MDetailPanelFunc gDetailPanel = nullptr;

MModel* ModelOf(MPort* port) {
  MModule* module = port ? port->GetModule() : nullptr;
  return module ? module->GetModel() : nullptr;
}

// MBitmapColour picks a row by remainder, with the row count 18 written out there too, so both
// have to change together. MBurnBitmap writes a row's three values to channels 1, 2 and 3 in that
// order.
const unsigned char kBitmapColours[18][3] = {
    {255, 0, 0},   {0, 255, 0},  {0, 0, 255},     {255, 255, 0},   {255, 0, 255},   {255, 128, 0},
    {0, 255, 255}, {64, 64, 64}, {128, 128, 128}, {196, 196, 196}, {255, 255, 255}, {128, 0, 0},
    {0, 128, 0},   {0, 0, 128},  {128, 128, 0},   {128, 64, 0},    {128, 0, 128},   {0, 128, 128}};

// The layers a port or a pipe holds.
struct CacheLayers {
  // Serves the title, the model and the detail panel; for a pipe it is the incoming port, while
  // the layers are the pipe's own.
  MPort* port = nullptr;
  // The three vectors run in parallel: position i in each describes the same layer, and one file
  // may appear at several positions.
  std::vector<FILE*> files;
  std::vector<int> numbers, types;
  int Count() const { return static_cast<int>(files.size()); }
};

// A null port gives an empty set, which the later steps treat as nothing to show.
CacheLayers OfPort(MPort* port) {
  CacheLayers c;
  c.port = port;
  for (int i = 0; port && i < port->GetLayerCount(kMDefaultLayers); ++i) {
    c.files.push_back(port->GetLayerFile(i, kMDefaultLayers));
    c.numbers.push_back(port->GetLayerNumber(i, kMDefaultLayers));
    c.types.push_back(port->GetLayerType(i, kMDefaultLayers));
  }
  return c;
}

CacheLayers OfPipe(MPipe* pipe) {
  CacheLayers c;
  c.port = pipe ? pipe->GetIncomingPort() : nullptr;
  for (int i = 0; pipe && i < pipe->GetLayerCount(); ++i) {
    c.files.push_back(pipe->GetLayerFile(i));
    c.numbers.push_back(pipe->GetLayerNumber(i));
    c.types.push_back(pipe->GetLayerType(i));
  }
  return c;
}

bool ReadProjection(FILE* fp, ProjInfo_t* georef) {
  // Starts as a failure, so a null file, or a read cut short by a trapped error, counts as having
  // no projection.
  int read = -1;
  if (fp) IMPTrapCallHere([&] { read = GDBProjectionIO(fp, 0, georef); });
  return read >= 0;
}

// Releases the view file once the viewer showing it goes.
void ViewFileDestroyCB(XOMEvent* event) { MReleaseLayerFile(static_cast<FILE*>(event->GetUserData())); }

// Hands the request to the viewer; a view file of our own is released with
// the viewer, or at once when nothing shows it.
XOMEvObject* Show(const MFileViewRequest& request, FILE* viewFile) {
  DebugOver(1, "<FileViewer %s %d [%d,%d,%d] %s %dx%d>\n", request.file.c_str(), request.flags, request.red,
            request.green, request.blue, request.title.c_str(), request.width, request.height);
  XOMEvObject* viewer = gViewer ? gViewer(request) : nullptr;
  // The model is told of each viewer opened for it; a request without a model just opens one.
  if (viewer && request.model) request.model->AddWindow(viewer);
  if (viewFile) {
    if (viewer)
      viewer->AddCallback(WObjectDestroyEvent::Code, ViewFileDestroyCB, EvImmediate, nullptr, viewFile);
    else
      MReleaseLayerFile(viewFile);
  }
  return viewer;
}

// Without an application object the cache window counts as 256 by 256.
int CacheWidth() { return FindModelApp() ? FindModelApp()->GetCacheWindowWidth() : 256; }
int CacheHeight() { return FindModelApp() ? FindModelApp()->GetCacheWindowHeight() : 256; }

// A new picture of the size and channels, zeroed, as a temporary file.
FILE* NewViewFile(int width, int height, int channels, const ProjInfo_t* georef) {
  FILE* fp = nullptr;
  IMPTrapCallHere([&] { fp = MCreateLayerFile(0, nullptr, width, height, channels, 1, "BAND"); });
  if (!fp) return nullptr;
  // Marked before anything is written, so the file already counts as temporary if a later step
  // fails.
  MMarkTemporaryFile(fp);
  for (int c = 1; c <= channels; ++c) ZeroFile(fp, c, width, height, 1);
  // The cast is needed because the one call both reads and writes through its pointer; the 1
  // selects writing, where ReadProjection passes 0. A trapped failure here still leaves a usable
  // picture, and it is returned.
  if (georef) IMPTrapCallHere([&] { GDBProjectionIO(fp, 1, const_cast<ProjInfo_t*>(georef)); });
  return fp;
}

// The viewer's size that fits the picture into the cache window.
void FitCacheWindow(FILE* view, int* width, int* height) {
  // The smaller of the two ratios keeps the proportions: a 1024 by 512 picture in a 256 by 256
  // window gets 0.25 and becomes 256 by 128. Smaller pictures are enlarged, 64 by 64 becoming 256
  // by 256. The lower bound of 1 avoids a division by zero.
  const int w = GDBChanXSize(view), h = GDBChanYSize(view);
  const double s =
      std::min(static_cast<double>(CacheWidth()) / std::max(w, 1), static_cast<double>(CacheHeight()) / std::max(h, 1));
  *width = static_cast<int>(w * s);
  *height = static_cast<int>(h * s);
}

// Makes the blank three-channel picture, with the size and projection of one reference layer;
// burning is left to the caller. Index -1 asks for all layers and fills list with those that can
// share the picture. Any other index leaves list empty, and one past the end takes the first layer
// as reference. Null comes back when there are no layers or the reference has no readable
// projection.
FILE* DummyBitmapFile(const CacheLayers& c, std::vector<MCompatibleLayer>& list, int index) {
  list.clear();
  if (c.Count() == 0) return nullptr;
  const int first = index >= 0 && index < c.Count() ? index : 0;
  ProjInfo_t georef{};
  if (!ReadProjection(c.files[first], &georef)) return nullptr;
  const int width = GDBChanXSize(c.files[first]), height = GDBChanYSize(c.files[first]);
  if (index == -1) {
    // The first layer sets the projection the others are compared with, so it goes in without a
    // test.
    list.push_back({c.files[0], c.numbers[0]});
    std::string incompatible;
    for (int i = 1; i < c.Count(); ++i) {
      ProjInfo_t other{};
      if (ReadProjection(c.files[i], &other) && ProjCompatible(&georef, &other))
        list.push_back({c.files[i], c.numbers[i]});
      else
        incompatible += ", " + std::to_string(c.numbers[i]);
    }
    // Each number was added with a leading ", ", so the text starts two characters in: ", 3, 5" is
    // reported as "3, 5".
    if (!incompatible.empty())
      IMPError(-1, IMP_WARNING,
               NLSLookup("@MCanvas-ViewCacheNotCompatibleBitmapLayer:Non-compatible projection detected.\nOnly the "
                         "1st layer projection is used to display bitmap data.\nThe following is non-compatibles "
                         "projection layer: %s"),
               incompatible.c_str() + 2);
  }
  return NewViewFile(width, height, 3, &georef);
}

bool LayerExtents(FILE* fp, int layer, GDBVertex* minimum, GDBVertex* maximum) {
  GDBLayer_t* l = nullptr;
  IMPTrapCallHere([&] { l = GDBGetLayer(fp, layer); });
  int ok = 0;
  if (l) IMPTrapCallHere([&] { ok = GDBGetExtents(l, minimum, maximum); });
  return l != nullptr && ok;
}

// Extents kept in a file's metadata have no z (it reads as whatever the
// layer started with): only x and y tell whether they are all 0.
bool AllZero(const GDBVertex& a, const GDBVertex& b) { return a.x == 0 && a.y == 0 && b.x == 0 && b.y == 0; }

// Makes the blank picture that vectors are drawn over, its georeferencing computed from the
// layers' extents rather than copied from a raster size. Index and list work as in
// DummyBitmapFile; warn false leaves layers of another projection out without a message.
FILE* DummyVectorFile(const CacheLayers& c, std::vector<MCompatibleLayer>& list, int index, bool warn = true) {
  list.clear();
  if (c.Count() == 0) return nullptr;
  const int first = index >= 0 && index < c.Count() ? index : 0;
  ProjInfo_t georef{};
  if (!ReadProjection(c.files[first], &georef)) return nullptr;
  GDBVertex lo{}, hi{};
  // The result is not needed: the corners start at zero, and zero corners stand for no extents in
  // the tests below.
  LayerExtents(c.files[first], c.numbers[first], &lo, &hi);
  if (index == -1) {
    list.push_back({c.files[0], c.numbers[0]});
    std::string incompatible;
    for (int i = 1; i < c.Count(); ++i) {
      ProjInfo_t other{};
      if (!ReadProjection(c.files[i], &other) || !ProjCompatible(&georef, &other)) {
        incompatible += ", " + std::to_string(c.numbers[i]);
        continue;
      }
      GDBVertex a{}, b{};
      LayerExtents(c.files[i], c.numbers[i], &a, &b);
      // A layer without extents is left out of both list and warning, since it neither widens the
      // area nor has a projection conflict.
      if (AllZero(a, b)) continue;
      // While the area so far has its lower corner at zero it counts as unset, and is replaced
      // instead of merged. Merging zeros with a layer spanning 500 to 600 would stretch the area
      // down to 0.
      if (lo.x == 0 && lo.y == 0) {
        lo = a;
        hi = b;
      } else {
        lo.x = std::min(lo.x, a.x), lo.y = std::min(lo.y, a.y), lo.z = std::min(lo.z, a.z);
        hi.x = std::max(hi.x, b.x), hi.y = std::max(hi.y, b.y), hi.z = std::max(hi.z, b.z);
      }
      list.push_back({c.files[i], c.numbers[i]});
    }
    if (!incompatible.empty() && warn)
      IMPError(-1, IMP_WARNING,
               NLSLookup("@MCanvas-ViewCacheNotCompatibleLayer:Non-compatible projection detected.\nOnly the 1st "
                         "layer projection is used to display vector data.\nThe following is non-compatibles "
                         "projection layer: %s"),
               incompatible.c_str() + 2);
  }
  // rawY is taken from top to bottom and so is negative, which gives a negative pixel_y: rows run
  // downwards from ul_y, the largest y.
  const double rawX = hi.x - lo.x, rawY = lo.y - hi.y;
  // A layer with no width or no height, such as a single point or a straight upright line, gets a
  // span of 1 so that the sizes below stay usable.
  const double spanX = rawX == 0 ? 1.0 : rawX, spanY = hi.y - lo.y == 0 ? 1.0 : hi.y - lo.y;
  // Scales the longer side to 1024 pixels. Spans of 2048 by 1024 give 0.5, hence 1024 columns and
  // 512 rows with pixels of 2 and -2. A span below 1 counts as 1 here, so the scale never passes
  // 1024.
  const double scale = std::min(1024.0 / std::max(spanX, 1.0), 1024.0 / std::max(spanY, 1.0));
  // A very narrow area could truncate to no columns at all: width 1 at scale 0.5 gives 0, raised
  // to 1.
  const int columns = std::max(1, static_cast<int>(spanX * scale));
  const int rows = std::max(1, static_cast<int>(spanY * scale));
  georef.ul_x = lo.x;
  georef.ul_y = hi.y;
  // Divides by the truncated column count rather than using the scale, so that the columns cover
  // the extent exactly.
  georef.pixel_x = rawX == 0 ? 1.0 : rawX / columns;
  georef.pixel_y = rawY == 0 ? 1.0 : rawY / rows;
  return NewViewFile(columns, rows, 1, &georef);
}

}  // namespace

// Paints one bitmap in its colour into the picture's three channels.
int MBurnBitmap(FILE* view, FILE* fp, int segment, int colour) {
  const int width = GDBChanXSize(view), height = GDBChanYSize(view);
  const int sourceWidth = GDBChanXSize(fp), sourceHeight = GDBChanYSize(fp);
  unsigned char rgb[3];
  MBitmapColour(colour, rgb);
  // One bit per pixel, rounded up to whole bytes, plus one spare: a width of 100 takes 13 and gets
  // 14.
  std::vector<uint8_t> bits(static_cast<size_t>(width + 7) / 8 + 1);
  std::vector<uint8_t> channel[3];
  for (auto& line : channel) line.resize(static_cast<size_t>(width));
  return IMPTrapCallHere([&] {
    for (int y = 0; y < height; ++y) {
      // Picks the source row by proportion, so the bitmap may differ in size from the picture:
      // with 512 rows here and 1024 in the source, row 3 reads row 6. The 64-bit product keeps
      // large heights from overflowing. Across the row, the read itself is asked to bring
      // sourceWidth pixels to width.
      const int sourceY = static_cast<int>(static_cast<int64_t>(y) * sourceHeight / std::max(height, 1));
      GDBBitmapIO(fp, 0, segment, 0, sourceY, sourceWidth, 1, bits.data(), width, 1);
      // The picture's row is read back first because only set bits are painted. Bitmaps burnt
      // earlier stay visible around this one, and where two overlap the later one wins.
      for (int c = 0; c < 3; ++c) {
        int number = c + 1;
        GDBByteChanIO(view, 0, 0, y, width, 1, channel[c].data(), width, 1, 1, &number);
      }
      // The leftmost pixel is the highest bit of its byte: x = 10 tests byte 1 with mask 0x20.
      for (int x = 0; x < width; ++x)
        if (bits[x / 8] & (0x80 >> (x % 8)))
          for (int c = 0; c < 3; ++c) channel[c][x] = rgb[c];
      for (int c = 0; c < 3; ++c) {
        int number = c + 1;
        GDBByteChanIO(view, 1, 0, y, width, 1, channel[c].data(), width, 1, 1, &number);
      }
    }
  });
}

namespace {

// Ports are numbered from 1 in titles; 1 is also the answer when the port is null or not found in
// its area.
int PortNumber(MPort* port) {
  MPortArea* area = port ? port->GetArea() : nullptr;
  for (int i = 0; area && i < area->GetPortCount(); ++i)
    if (area->GetPort(i) == port) return i + 1;
  return 1;
}

void ShowRGB(FILE* fp, MPort* port, int red, int green, int blue, int index) {
  MFileViewRequest request;
  request.file = fp && fp2name(fp) ? fp2name(fp) : "";
  request.red = red, request.green = green, request.blue = blue;
  request.title = MCacheViewTitle(port, kMTitleRaster, index, nullptr, red, green, blue);
  request.model = ModelOf(port);
  request.width = CacheWidth();
  request.height = CacheHeight();
  // No view file is passed, so the file shown is not released when its viewer goes.
  Show(request, nullptr);
}

void ViewBitmaps(const CacheLayers& c, int index) {
  std::vector<MCompatibleLayer> list;
  FILE* view = DummyBitmapFile(c, list, index);
  if (!view) return;
  // With all layers shown, a bitmap's colour follows its place in list; a single one takes the
  // colour of its index.
  if (index == -1) {
    BurnBitmapLayers(view, list);
  } else if (index < c.Count()) {
    MBurnBitmap(view, c.files[index], c.numbers[index], index);
  }
  MFileViewRequest request;
  request.file = fp2name(view) ? fp2name(view) : "";
  request.red = 1, request.green = 2, request.blue = 3;
  request.title = MCacheViewTitle(c.port, kMTitleBitmap, index, index == -1 ? &list : nullptr, 0, 0, 0);
  request.model = ModelOf(c.port);
  FitCacheWindow(view, &request.width, &request.height);
  // The request carries just the file's name, so the pixels have to be written out before a viewer
  // opens it.
  GDBSync(view);
  Show(request, view);
}

void ViewVectors(const CacheLayers& c, int index) {
  std::vector<MCompatibleLayer> list;
  FILE* view = DummyVectorFile(c, list, index);
  if (!view) return;
  MFileViewRequest request;
  request.file = fp2name(view) ? fp2name(view) : "";
  // All three guns read the picture's single channel.
  request.red = request.green = request.blue = 1;
  request.title = MCacheViewTitle(c.port, kMTitleVector, index, index == -1 ? &list : nullptr, 0, 0, 0);
  request.model = ModelOf(c.port);
  FitCacheWindow(view, &request.width, &request.height);
  GDBSync(view);
  // The viewer has to exist before vectors can be loaded into it. The view file must not be used
  // after this call: with no viewer, Show has already released it.
  XOMEvObject* viewer = Show(request, view);
  if (!viewer || !gVectorLoader) return;
  if (index == -1)
    for (const MCompatibleLayer& layer : list) gVectorLoader(viewer, layer.fp, layer.layer);
  else if (index < c.Count())
    gVectorLoader(viewer, c.files[index], c.numbers[index]);
}

// The raster rule: one layer in grey, three as colour, from one file or
// through a temporary file linking the three channels.
void ViewRasters(const CacheLayers& c, int index) {
  // An index asks for one layer in grey; one past the end falls back to the first. Callers make
  // sure that there is at least one layer.
  if (index >= 0) {
    const int i = index < c.Count() ? index : 0;
    ShowRGB(c.files[i], c.port, c.numbers[i], c.numbers[i], c.numbers[i], index);
    return;
  }
  // Three layers are needed for colour, so one or two show just the first in grey.
  if (c.Count() < 3) {
    ShowRGB(c.files[0], c.port, c.numbers[0], c.numbers[0], c.numbers[0], 0);
    return;
  }
  // When the first three layers share a file, their own channel numbers serve directly and no
  // temporary file is needed. Layers after the third are not shown.
  if (c.files[0] == c.files[1] && c.files[1] == c.files[2]) {
    ShowRGB(c.files[0], c.port, c.numbers[0], c.numbers[1], c.numbers[2], 0);
    return;
  }
  DBMarshall marshall;
  marshall.Reset(nullptr);
  for (int i = 0; i < 3; ++i) marshall.AddChannelLink(c.files[i], c.numbers[i]);
  FILE* fp = marshall.Create();
  // In the linked file the channels are 1, 2 and 3 in the order they were added, whatever their
  // numbers were in the source files.
  if (fp) ShowRGB(fp, c.port, 1, 2, 3, 0);
  marshall.Close();
}

void ViewCache(const CacheLayers& c, int index) {
  if (c.Count() == 0) {
    DebugOver(1, "<No layers currently in the cache, view failed.>\n");
    IMPError(-1, IMP_WARNING, "%s", NLSLookup("@MCanvas-ViewCache:No layers currently in the cache, view failed."));
    return;
  }
  // The first layer alone decides how the whole cache is shown.
  const int type = c.types[0];
  // Only the raster test masks off the high bits. The vector test compares whole values, so it
  // lists 116 by itself and 116 with one of three higher bits added; 131188, for instance, is
  // 131072 + 116. The final case needs a port, so a pipe without an incoming port shows nothing
  // there.
  if ((type & 0xffff) == kMPortRaster)
    ViewRasters(c, index);
  else if (type == 101)
    ViewBitmaps(c, index);
  else if (type == 116 || type == 131188 || type == 262260 || type == 524404)
    ViewVectors(c, index);
  else if (c.port)
    ViewPortSegmentCache(c.port, index == -1 ? 0 : index, type);
}

}  // namespace

FILE* MNewViewFile(int width, int height, int channels, FILE* georefSource) {
  ProjInfo_t georef{};
  // A null or unreadable source still gives a picture, just one without a projection.
  const bool have = ReadProjection(georefSource, &georef);
  return NewViewFile(width, height, channels, have ? &georef : nullptr);
}

// Runs the all-layers case of DummyVectorFile without its warning, so shown is how the caller
// learns which layers fit. Those are the ones to pass on to MShowVectors.
FILE* MCreateVectorViewFile(const std::vector<MCompatibleLayer>& layers, std::vector<MCompatibleLayer>& shown) {
  CacheLayers c;
  for (const MCompatibleLayer& layer : layers) {
    c.files.push_back(layer.fp);
    c.numbers.push_back(layer.layer);
    c.types.push_back(kMPortVector);
  }
  return DummyVectorFile(c, shown, -1, false);
}

// Takes over viewFile: it is released when the viewer goes, or during this call when no viewer
// opens. A null viewFile means that there is nothing to release.
XOMEvObject* MShowInFileViewer(const MFileViewRequest& request, FILE* viewFile) {
  if (viewFile) GDBSync(viewFile);
  return Show(request, viewFile);
}

void MShowVectors(XOMEvObject* viewer, const std::vector<MCompatibleLayer>& layers) {
  DebugOver(1, "<ShowVector>\n");
  if (!viewer || !gVectorLoader) return;
  for (const MCompatibleLayer& layer : layers) gVectorLoader(viewer, layer.fp, layer.layer);
}

XOMEvObject* MOpenFileViewer(const MFileViewRequest& request) {
  FileViewerRequest open;
  open.fileName = request.file;
  open.flags = request.flags;
  open.red = request.red;
  open.green = request.green;
  open.blue = request.blue;
  open.title = request.title;
  // The largest size the picture may take; none given, the viewer's own.
  if (request.width > 0) open.maxWidth = request.width;
  if (request.height > 0) open.maxHeight = request.height;
  auto* viewer = new FileViewer(open);
  // A viewer that got no window is destroyed here and null returned, so a caller such as Show can
  // treat it as nothing shown.
  if (!viewer->GetWindow()) {
    viewer->DestroyNow();
    return nullptr;
  }
  // A table is applied only at exactly this size; any other size, empty included, leaves the
  // viewer's own in place.
  if (request.pct.size() == 768) viewer->SetPCT(request.pct.data());
  // Guns without a full table of 256 stay null in the call below, which is made when at least one
  // gun has a table.
  const uint8_t* tables[3] = {};
  bool any = false;
  for (int gun = 0; gun < 3; ++gun)
    if (request.lut[gun].size() == 256) {
      tables[gun] = request.lut[gun].data();
      any = true;
    }
  if (any) viewer->SetGunTables(tables[0], tables[1], tables[2]);
  return viewer;
}

// Returns the earlier function so that a caller can put it back; null turns viewing off.
MFileViewerFunc MSetFileViewer(MFileViewerFunc viewer) {
  MFileViewerFunc before = gViewer;
  gViewer = viewer;
  return before;
}

MVectorViewLoader MSetVectorViewLoader(MVectorViewLoader loader) {
  MVectorViewLoader before = gVectorLoader;
  gVectorLoader = loader;
  return before;
}

void MBitmapColour(int n, unsigned char rgb[3]) {
  // The remainder of a negative number is negative in C++, so 18 is added before the second
  // remainder: -1 gives 17, and 20 gives 2.
  const int i = ((n % 18) + 18) % 18;
  std::memcpy(rgb, kBitmapColours[i], 3);
}

// The size arguments are ignored, and the result is 1 whatever happens.
int ZeroFile(FILE* fp, int channel, int /*width*/, int /*height*/, int dataType) {
  ZeroFillChannel(fp, channel, dataType);
  return 1;
}

std::string MCacheViewTitle(MPort* port, int kind, int index, const std::vector<MCompatibleLayer>* list, int red,
                            int green, int blue) {
  MModule* module = port ? port->GetModule() : nullptr;
  const char* name = module ? module->GetShortName() : "";
  const char* label = port && port->GetStaticPort() ? port->GetStaticPort()->GetLabel() : "";
  char title[1024];
  // A port with a label is titled by module and label alone; vector titles skip this and name
  // their layers.
  if (kind != kMTitleVector && label && *label) {
    std::snprintf(title, sizeof title, "%s:%s", name, label);
    return title;
  }
  const int number = PortNumber(port);
  const int layer = port && index >= 0 ? port->GetLayerNumber(index, kMDefaultLayers) : 0;
  switch (kind) {
    case kMTitleBitmap:
    case kMTitleVector:
      if (list) {
        std::string layers;
        // At most nine numbers are written: twelve layers give the first nine followed by " ...".
        // A title too long for the buffer is cut by snprintf.
        for (size_t i = 0; i < list->size() && i < 9; ++i) layers += (i ? ", " : "") + std::to_string((*list)[i].layer);
        if (list->size() > 9) layers += " ...";
        std::snprintf(title, sizeof title,
                      NLSLookup("@_EXP_OutputPort_NUM_CacheLayer_EXP_:`%s' Output Port [%d] cache: Layer[%s]"), name,
                      number, layers.c_str());
      } else {
        std::snprintf(title, sizeof title,
                      NLSLookup("@_EXP_OutputPort_NUM_CacheLayer_NUM_:`%s' Output Port [%d] cache: Layer[%d]"), name,
                      number, layer);
      }
      break;
    case kMTitleRaster:
      std::snprintf(title, sizeof title, "`%s' Output Port [%d] cache: Layer [%d,%d,%d]", name, number, red, green,
                    blue);
      break;
    default: {
      const char* shortName = GDBLayerTypeToShortName(port ? port->GetLayerType(index, kMDefaultLayers) & 0xffff : 0);
      std::snprintf(title, sizeof title, "`%s' Output Port [%d] cache: Viewing %s Segment [%d]", name, number,
                    shortName ? shortName : "", layer);
      break;
    }
  }
  return title;
}

// The colours are channel numbers in the file of the layer at index; a negative index takes the
// file of the first layer.
void ViewPortRGBCache(MPort* port, int red, int green, int blue, int index) {
  if (!port) return;
  ShowRGB(port->GetLayerFile(index >= 0 ? index : 0, kMDefaultLayers), port, red, green, blue, index);
}

void ViewFileRGB(FILE* fp, MPort* port, int red, int green, int blue) { ShowRGB(fp, port, red, green, blue, 0); }

// Goes straight to the bitmap path without looking at layer types; an empty cache ends it without
// the message ViewCache gives.
void ViewPortBitmapCache(MPort* port, int index) { ViewBitmaps(OfPort(port), index); }

void ViewPortVectorCache(MPort* port, int index) { ViewVectors(OfPort(port), index); }

void ViewPortSegmentCache(MPort* port, int index, int type) {
  const std::string title = MCacheViewTitle(port, kMTitleReport, index, nullptr, 0, 0, 0);
  // An index outside the port's layers passes a null file on, which MShowDetailPanel answers with
  // its warning.
  const bool held = port && index >= 0 && index < port->GetLayerCount(kMDefaultLayers);
  MShowDetailPanel(held ? port->GetLayerFile(index, kMDefaultLayers) : nullptr,
                   held ? port->GetLayerNumber(index, kMDefaultLayers) : -1, title.c_str(), type, 500, 500,
                   ModelOf(port));
}

MDetailPanelFunc MSetDetailPanel(MDetailPanelFunc panel) {
  MDetailPanelFunc before = gDetailPanel;
  gDetailPanel = panel;
  return before;
}

XOMEvObject* MShowDetailPanel(FILE* fp, int layer, const char* title, int type, int width, int height, MModel* model) {
  // A missing panel function, a null file and a panel that fails to open all end in the same
  // warning and a null result.
  XOMEvObject* panel = gDetailPanel && fp ? gDetailPanel(fp, layer, title, type, width, height) : nullptr;
  if (!panel) {
    IMPError(-1, IMP_WARNING, "%s: not available.", title ? title : "");
    return nullptr;
  }
  if (model) model->AddWindow(panel);
  return panel;
}

// The pipe's layer type chooses the path here, while the next two functions fix it themselves.
void ViewPipeCache(MPipe* pipe, int index) { ViewCache(OfPipe(pipe), index); }
void ViewPipeBitmapCache(MPipe* pipe, int index) { ViewBitmaps(OfPipe(pipe), index); }
void ViewPipeVectorCache(MPipe* pipe, int index) { ViewVectors(OfPipe(pipe), index); }

// Returns a blank picture with nothing burnt in yet; list then serves BurnBitmapLayers. The file
// is the caller's to release, for instance by passing it to MShowInFileViewer.
FILE* CreateDummyBitmapFile(MPort* port, std::vector<MCompatibleLayer>& list, int index) {
  return DummyBitmapFile(OfPort(port), list, index);
}

FILE* CreateDummyBitmapFile(MPipe* pipe, std::vector<MCompatibleLayer>& list, int index) {
  DebugOver(1, "<CreateDummyBitmapFile>\n");
  return DummyBitmapFile(OfPipe(pipe), list, index);
}

FILE* CreateDummyFile(MPort* port, std::vector<MCompatibleLayer>& list, int index) {
  return DummyVectorFile(OfPort(port), list, index);
}

FILE* CreateDummyFile(MPipe* pipe, std::vector<MCompatibleLayer>& list, int index) {
  DebugOver(1, "<CreateDummyFile>\n");
  return DummyVectorFile(OfPipe(pipe), list, index);
}

int BurnBitmapLayer(FILE* view, MPort* port, int index) {
  // An index out of range gives 0 and leaves the picture untouched; there is no fallback to the
  // first layer here.
  if (!view || !port || index < 0 || index >= port->GetLayerCount(kMDefaultLayers)) return 0;
  return MBurnBitmap(view, port->GetLayerFile(index, kMDefaultLayers), port->GetLayerNumber(index, kMDefaultLayers),
                     index);
}

int BurnBitmapLayers(FILE* view, const std::vector<MCompatibleLayer>& list) {
  int ok = 1;
  // The call stands before "&& ok" so that it runs even after a failure: one bad layer makes the
  // result 0, but the rest are still painted.
  for (size_t n = 0; n < list.size(); ++n) ok = MBurnBitmap(view, list[n].fp, list[n].layer, static_cast<int>(n)) && ok;
  return ok;
}

void MViewPortCache(MPort* port, int index) { ViewCache(OfPort(port), index); }

void ModelApp::ViewPortCache(MPort* port, int index) {
  DebugOver(2, "<ModelApp::ViewPortCache>\n");
  MViewPortCache(port, index);
}
