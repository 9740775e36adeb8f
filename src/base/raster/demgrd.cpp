// Elevation gridding by finite differences: the parameters and the driver,
// the working grid in a temporary file streamed by strips, rows and
// columns, the scan of points and lines into it, the four directional
// interpolation passes, the over-relaxed smoothing and the output.
#include "base/raster/demgrd.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/raster/chancheck.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/tempnames.h"
#include "base/low/utilities.h"
#include "base/low/vocabulary.h"
#include "base/proj/gctptran.h"
#include "base/raster/gridshare.h"

namespace {

// One cell of the working grid; its 8 bytes are the 8 byte channels of the
// working file, which lives and dies within one run on this machine.
struct DgrCell {
  // Bits 0 to 7 hold flags 1 to 8, bits 8 to 15 a signed code and bits 16 to 31 a signed distance.
  // Flag 1 marks a scanned elevation, 2 a cliff, 3 a ridge, 4 a river, 7 an interpolated value, 5
  // one set in a pass over interpolated values, 6 one that lay between two anchors there, and 8 a
  // feature cell without an elevation of its own. State 0 means empty.
  uint32_t state;
  float elev;
};
// Cell buffers are handed to the byte channel calls by a cast, so a cell must be exactly as long
// as its 8 channels.
static_assert(sizeof(DgrCell) == 8, "a cell is 8 bytes");

// Byte budget of a buffer. With 1000 columns a row has 1002 cells of 8 bytes, which gives strips
// of 784 lines.
constexpr int64_t kDgrStripBytes = 6291456;
// Lies beyond usable elevations. It stands for a height still unknown and serves as the starting
// value of the minimum and maximum search.
constexpr double kDgrHuge = 3.4e21;
// Number of recently scanned cells remembered for DGRFDMDoErase, which caps its erasing at the
// same length.
constexpr int kDgrRing = 200;
const int kDgrChannels[8] = {1, 2, 3, 4, 5, 6, 7, 8};

const char* const kDgrKindNames[8] = {"Points",    "Contours",  "3D Rivers", "2D Rivers",
                                      "3D Cliffs", "2D Cliffs", "3D Ridges", "2D Ridges"};

// The working data of the one run in progress.
struct DgrState {
  // The cell buffer holds a strip while scanning and a block of rows or columns while
  // interpolating; bufCells is its usable length.
  std::unique_ptr<DgrCell[]> buf;
  int64_t bufCells = 0;
  FILE* work = nullptr;
  std::string workName;
  int linesPerStrip = 0;
  int width = 0, height = 0;
  int xOff = 0, yOff = 0;
  // Coefficients of the map to pixel conversion, pixel = A1 + A2 * x and line = B1 + B3 * y,
  // before the window offset is taken off.
  double A1 = 0, A2 = 1, B1 = 0, B3 = 1;
  // Sub-cell units per pixel, a hundred to the map unit; offsets inside a cell are measured in
  // them.
  int ux = 100, uy = 100;
  float missing = 1.0e24f;
  double minElev = kDgrHuge, maxElev = -kDgrHuge;
  int nodes = 0;
  // Average distance between elevation nodes in pixels, the reach limit of the passes over true
  // values.
  int spacing = 0;
  bool reproject[DGR_MAX_LAYERS] = {};
  // The scan.
  int ringCol[kDgrRing] = {}, ringLine[kDgrRing] = {};
  int ringPos = 0;
  bool ringWrapped = false;
  // Cells still to be passed over after a contour met a river or ridge.
  int skip = 0;
  // The last cell drawn, so that the cell shared by two consecutive segments is set once.
  int lastCol = -1, lastLine = -1;
  int stripLines = 0;
  // The data set stream.
  int dsDirection = 0, dsPerBlock = 0, dsInBlock = 0, dsCount = 0, dsBlockOff = 0, dsBlockSize = 0;
};

// One global state, so two runs cannot overlap, and the cell functions work on whatever its buffer
// currently holds.
DgrState g;

const char* DgrKindName(int kind) { return kind >= 0 && kind < 8 ? kDgrKindNames[kind] : "Unknown"; }
// Gives the flag number that marks the kind in a cell: rivers 4, cliffs 2, ridges 3, and 0 for
// points and contours.
int DgrFeatureOf(int kind) {
  static const int feature[8] = {0, 0, 4, 4, 2, 2, 3, 3};
  return kind >= 0 && kind < 8 ? feature[kind] : 0;
}
// The kinds whose vertices carry heights; 2D features shape the surface but give no elevations to
// the scan.
bool DgrHasElevations(int kind) { return kind == 0 || kind == 1 || kind == 2 || kind == 4 || kind == 6; }

// There is no range check, and the reference dies when the buffer is reallocated.
DgrCell& DgrAt(int64_t cell) { return g.buf[cell]; }
bool DgrFlag(int64_t cell, int flag) { return (DgrAt(cell).state >> (flag - 1)) & 1u; }
bool DgrIsFeature(int64_t cell) { return DgrFlag(cell, 2) || DgrFlag(cell, 3) || DgrFlag(cell, 4); }
void DgrEmpty(int64_t cell) { DgrAt(cell) = {0, g.missing}; }

// Replaces the buffer; the old cells are gone and the new ones hold no defined values, so they
// must be filled or read in first. On failure the length is 0.
bool DgrAllocBuffer(int64_t cells) {
  g.buf.reset(new (std::nothrow) DgrCell[static_cast<size_t>(std::max<int64_t>(cells, 1))]);
  g.bufCells = g.buf ? cells : 0;
  return g.buf != nullptr;
}

double DgrClock() { return gridshare::Clock(); }

void DgrTraceTime(const char* what, double seconds) { gridshare::TraceTime("DGRFDM", what, seconds, "\n"); }

// Fractional window pixel and line of a map position: 0 at the window's
// upper-left corner.
void DgrToPixel(double x, double y, double* pixel, double* line) {
  *pixel = g.A1 + g.A2 * x - g.xOff;
  *line = g.B1 + g.B3 * y - g.yOff;
}

void DgrConversionError(int kind) {
  // The temporary file goes first, because raising the error may leave this function for good.
  DGRFDMCleanup();
  IMPError(35, IMP_ERROR,
           NLSLookup("@TroubleWithCoordinateConvLayer_EXP_:Trouble with coordinate conversion for the %s layer.\n"),
           DgrKindName(kind));
}

}  // namespace

// ---------------------------------------------------------------------------
// Cell accessors.

void DGRFDMSetPixBuf(int64_t cell, double value, int distance, int code, int flag, int on) {
  DgrCell& c = DgrAt(cell);
  c.elev = static_cast<float>(value);
  // The whole state is rebuilt, so flags set earlier are lost and at most the one named here is
  // on. Distance 50, code 1 and flag 1 give 0x00320101.
  uint32_t state = (static_cast<uint32_t>(static_cast<uint16_t>(distance)) << 16) |
                   (static_cast<uint32_t>(static_cast<uint8_t>(code)) << 8);
  if (on && flag >= 1 && flag <= 8) state |= 1u << (flag - 1);
  c.state = state;
}

// Both parts must match: a cell holding the missing value with a flag set is not empty.
int DGRFDMPixEmpty(int64_t cell) { return DgrAt(cell).state == 0 && DgrAt(cell).elev == g.missing ? 1 : 0; }

void DGRFDMSetDir(int64_t cell, int code) {
  DgrCell& c = DgrAt(cell);
  // Narrowing to 8 unsigned bits first keeps the sign bits of a negative code out of the distance
  // field.
  c.state = (c.state & ~0xff00u) | (static_cast<uint32_t>(static_cast<uint8_t>(code)) << 8);
}

int DGRFDMGetDir(int64_t cell) {
  const int code = static_cast<int>((DgrAt(cell).state >> 8) & 0xffu);
  // Undoes the unsigned storage, so 255 reads back as -1.
  return code > 128 ? code - 256 : code;
}

void DGRFDMSetDist(int64_t cell, int distance) {
  DgrCell& c = DgrAt(cell);
  c.state = (c.state & 0xffffu) | (static_cast<uint32_t>(static_cast<uint16_t>(distance)) << 16);
}

// The 16 bits are read back as signed, which is why callers hold distances to 32767 at most.
int DGRFDMGetDist(int64_t cell) { return static_cast<int16_t>(static_cast<uint16_t>(DgrAt(cell).state >> 16)); }

void DGRFDMSetFlag(int64_t cell, int flag, int on) {
  // A flag number outside the byte is ignored, since shifting it in would alter the code or
  // distance.
  if (flag < 1 || flag > 8) return;
  DgrCell& c = DgrAt(cell);
  if (on)
    c.state |= 1u << (flag - 1);
  else
    c.state &= ~(1u << (flag - 1));
}

int DGRFDMGetFlag(int64_t cell, int flag) { return flag >= 1 && flag <= 8 && DgrFlag(cell, flag) ? 1 : 0; }

// ---------------------------------------------------------------------------
// Parameters and driver.

void DGRParamsInit(DGRParams* p) {
  p->method = 0;
  p->layerCount = 0;
  p->outFile = nullptr;
  p->outChannel = 1;
  p->xOff = p->yOff = p->xSize = p->ySize = -1;
  // All four at -1 ask DEMGRD for the whole output raster.
  p->iterations = 10;
  p->percentRange = 2.0;
  p->absDiff = 1.0;
  p->missingValue = 1.0e24f;
  p->fixedContours = 1;
  p->fixedPoints = 1;
  p->xPixelSize = p->yPixelSize = -1.0;
  InitProjInfo(&p->outProj, 0);
  // Flags of 0 tell DEMGRD to take projection, pixel sizes and bounds from the output file; a
  // caller who sets them must fill in those values as well.
  p->outProj.flags = 0;
  p->minX = p->maxX = p->minY = p->maxY = -1.0;
}

// Answers the number of layers, which stays unchanged when the table is full. The layer pointer is
// stored as it is, so the layer must stay open until the run ends.
int DGRAddLayer(DGRParams* p, GDBLayer_t* layer, int kind, int elevField) {
  if (p->layerCount >= DGR_MAX_LAYERS) {
    IMPError(11, IMP_ERROR, "%s",
             MkName(NLSLookup("@AttempOperatTooManyVectorLayerMax_NUM_:Attempting to operate with too many vector "
                              "layers\nfor DEMGRD() function (MAX = %d)\n"),
                    DGR_MAX_LAYERS));
    return p->layerCount;
  }
  p->layers[p->layerCount] = {layer, static_cast<DGRLayerKind>(kind), elevField};
  return ++p->layerCount;
}

void DEMGRD(DGRParams* p) {
  Debug("\n\nDEMGRD: DEM interpolation from contours, points and breaklines.\n");
  if (!p) {
    IMPError(11, IMP_ERROR, "%s",
             NLSLookup("@NullPointerDEMGRDparametersStruct:Null pointer for the DEMGRD parameters structure.\n"));
    return;
  }
  if (p->xOff == -1 && p->yOff == -1 && p->xSize == -1 && p->ySize == -1) {
    p->xOff = p->yOff = 0;
    p->xSize = p->outFile ? GDBChanXSize(p->outFile) : 0;
    p->ySize = p->outFile ? GDBChanYSize(p->outFile) : 0;
  }
  if (p->outProj.flags == 0 && p->outFile) {
    GDBProjectionIO(p->outFile, 0, &p->outProj);
    const ProjInfo_t& q = p->outProj;
    p->xPixelSize = std::fabs(q.pixel_x);
    p->yPixelSize = std::fabs(q.pixel_y);
    p->minX = q.ul_x + p->xOff * q.pixel_x;
    p->maxX = q.ul_x + (p->xOff + p->xSize) * q.pixel_x;
    p->minY = q.ul_y + p->yOff * q.pixel_y;
    p->maxY = q.ul_y + (p->yOff + p->ySize) * q.pixel_y;
    // With a negative pixel height the first line has the larger y, so the bounds are put in order
    // for the scan.
    if (p->maxY < p->minY) std::swap(p->minY, p->maxY);
  }
  if (p->method != 0) {
    IMPError(11, IMP_ERROR, "%s",
             NLSLookup("@UnsupportedDEMgriddingInDEMGRD:Unsupported DEM gridding method requested in DEMGRD.\n"));
    return;
  }
  Debug("\n    DEMGRD: Calling DGRFDM.\n");
  DGRFDM(p);
}

// Runs the stages in their fixed order, each leaving its result in the working file for the next.
// The parameters are altered along the way: iterations, percentRange and absDiff do not keep the
// values the caller set.
void DGRFDM(DGRParams* p) {
  Debug("\n\n    DGRFDM: DEM interpolation by Finite Difference Method.\n");
  const double t0 = DgrClock();
  Debug("\n    DGRFDM: Calling DGRFDMInit.\n");
  DGRFDMInit(p);
  Debug("\n    DGRFDM: Calling DGRFDMScanInData.\n");
  DGRFDMScanInData(p);
  const double t1 = DgrClock();
  DgrTraceTime("Vector scanning time", t1 - t0);
  // The two start out reversed, so this holds when the scan found no elevation at all.
  if (g.maxElev < g.minElev) {
    Debug("\n    DGRFDM: Minimum elevation: %lf\n", g.minElev);
    Debug("\n    DGRFDM: Maximum elevation: %lf\n", g.maxElev);
    DGRFDMCleanup();
    IMPError(70, IMP_ERROR, "%s",
             NLSLookup("@ElevationMissingOrNotSuitableForGridding:Elevation values are either missing or not "
                       "suitable for gridding.\n"));
    return;
  }
  Debug("\n    DGRFDM: Calling DGRFDMGridInit.\n");
  DGRFDMGridInit(p);
  const double t2 = DgrClock();
  DgrTraceTime("Grid interpolation time", t2 - t1);
  // Init has made the percentage a fraction, and this turns it into elevation units: 2 percent of
  // a range from 100 to 600 is 10. The larger of it and absDiff becomes the tolerance of the
  // smoothing.
  p->percentRange = (g.maxElev - g.minElev) * p->percentRange;
  p->absDiff = std::max(p->absDiff, p->percentRange);
  if (p->iterations > 0) {
    Debug("\n    DGRFDM: Calling DGRFDMIterate.\n");
    DGRFDMIterate(p);
    DgrTraceTime("Grid smoothing time", DgrClock() - t2);
  }
  Debug("\n    DGRFDM: Calling DGRFDMOutputDEM.\n");
  DGRFDMOutputDEM(p);
  Debug("\n    DGRFDM: Calling DGRFDMCleanup.\n");
  DGRFDMCleanup();
  DgrTraceTime("Total processing time", DgrClock() - t0);
}

// Checks the output, sets up the coordinate conversion, finds the layers to reproject, and creates
// the strip buffer and the working file. The later stages rely on all of it.
void DGRFDMInit(DGRParams* p) {
  // A run that failed after its working file existed left it behind: a
  // new run starts clean.
  if (g.work || g.buf) DGRFDMCleanup();
  Debug("\n    DGRFDMInit: Listing of DEMGRD parameters\n");
  Debug("\n    Input data layers:");
  for (int k = 0; k < p->layerCount; ++k) Debug("\n       %s", DgrKindName(p->layers[k].kind));
  if (p->layerCount == 0) Debug("\n       *** Warning: no input data specified");
  Debug("\n\n    Output file:");
  Debug(p->outFile ? "\n       Output file provided" : "\n       *** Warning: output file not provided");
  Debug("\n\n    Control parameters:\n");
  Debug("\n       Output channel number: %9d", p->outChannel);
  Debug("\n       Output window params.: %9d, %6d, %6d, %6d", p->xOff, p->yOff, p->xSize, p->ySize);
  Debug("\n       Output X pixel size:   %9.3f", p->xPixelSize);
  Debug("\n       Output Y pixel size:   %9.3f", p->yPixelSize);
  Debug("\n       Minimum output X:      %9.1f", p->minX);
  Debug("\n       Maximum output X:      %9.1f", p->maxX);
  Debug("\n       Minimum output Y:      %9.1f", p->minY);
  Debug("\n       Maximum output Y:      %9.1f", p->maxY);
  Debug("\n       Number of iterations:  %9d", p->iterations);
  Debug("\n       Percent of range:      %9.3f", p->percentRange);
  Debug("\n       Absolute difference:   %9.3f", p->absDiff);
  Debug("\n       Missing value flag:    %9.3f", static_cast<double>(p->missingValue));
  Debug("\n       Fixed Point Elevations:        %c", p->fixedPoints ? 'Y' : 'N');
  Debug("\n       Fixed Contour Elevations:      %c", p->fixedContours ? 'Y' : 'N');
  Debug("\n       Output Raster units:           %s", p->outProj.geosys);

  // A pixel of 30 map units is divided into 3000 parts.
  g.ux = static_cast<int>(100.0 * p->xPixelSize);
  g.uy = static_cast<int>(100.0 * p->yPixelSize);
  g.maxElev = -kDgrHuge;
  g.minElev = kDgrHuge;
  g.missing = p->missingValue;
  p->percentRange *= 0.01;
  // An iteration consists of four passes with different sweep directions; from here on the member
  // counts passes.
  p->iterations *= 4;
  if (!p->outFile) {
    IMPError(3, IMP_ERROR, "%s", NLSLookup("@TroubleOpeningOutputRasterFile:Trouble opening output raster file.\n"));
    return;
  }
  CheckChan(p->outFile, "DBOC", &p->outChannel, 1);
  int window[4] = {p->xOff, p->yOff, p->xSize, p->ySize};
  // The window is read back afterwards, so an adjustment made by the check applies to the whole
  // run.
  CheckWin(p->outFile, "DBOW", window);
  p->xOff = window[0];
  p->yOff = window[1];
  p->xSize = window[2];
  p->ySize = window[3];
  g.xOff = p->xOff;
  g.yOff = p->yOff;
  g.width = p->xSize;
  g.height = p->ySize;

  char units[24] = {};
  double x0 = 0, dx = 1, y0 = 0, dy = -1;
  GDBGeorefIO(p->outFile, 0, units, &x0, &dx, &y0, &dy);
  // A file without georeferencing would otherwise lead to a division by zero; lines then count
  // downward from y = 0.
  if (dx == 0) dx = 1;
  if (dy == 0) dy = -1;
  // This is (x - x0) / dx written as a sum: with x0 = 500000 and dx = 30, x = 500060 gives pixel
  // 2.
  g.A1 = -x0 / dx;
  g.A2 = 1 / dx;
  g.B1 = -y0 / dy;
  g.B3 = 1 / dy;
  Debug("\n       Coefficients A1, A2:   %18.8lf %18.8lf", g.A1, g.A2);
  Debug("\n       Coefficients B1, B3:   %18.8lf %18.8lf", g.B1, g.B3);

  for (int k = 0; k < p->layerCount; ++k) {
    GDBLayer_t* layer = p->layers[k].layer;
    g.reproject[k] = false;
    Debug("\n    DGRFDMInit: Layer Index: %d, Layer FP: %p", k,
          static_cast<void*>(layer ? GDBLayer2fp(layer) : nullptr));
    ProjInfo_t own{};
    const int known = layer ? GDBGetProjectionInfo(layer, &own) : 0;
    Debug("\n    DGRFDMInit: Layer Projection: %d", known);
    if (!known) {
      IMPError(32, IMP_WARNING,
               NLSLookup("@GeoRefFor_EXP_Unknown:Georeferencing for %s unknown, output raster system used.\n"),
               DgrKindName(p->layers[k].kind));
      // The flag stays off, so the coordinates of this layer are used as they stand.
      continue;
    }
    if (ProjCompatible(&own, &p->outProj) == 0) {
      g.reproject[k] = true;
      p->layerProj[k] = own;
      Debug("\n    DGRFDMInit: Layer Projection Units in DGRParams: %s\n", own.geosys);
    }
  }

  // Checked before the window height limits it, so that a window of one
  // or two lines still runs (and finds nothing to scan in one line).
  const int64_t perStrip = kDgrStripBytes / ((static_cast<int64_t>(g.width) + 2) * 8);
  // Strips overlap by one line, so a strip must hold several lines for the scan to advance; very
  // wide windows are refused here.
  if (perStrip < 3) {
    IMPError(67, IMP_ERROR, "%s", "\n");
    return;
  }
  g.linesPerStrip = static_cast<int>(std::min<int64_t>(perStrip, g.height));
  Debug("\n    DGRFDMInit: Pixels per line: %9d", g.width + 2);
  Debug("\n                Lines per strip: %9d", g.linesPerStrip);
  // A row has a border column on either side, numbers 0 and width + 1, which lets a cell's
  // neighbours be read without testing for the edge.
  const int64_t cells = (static_cast<int64_t>(g.width) + 2) * g.linesPerStrip;
  if (!DgrAllocBuffer(cells)) {
    IMPError(18, IMP_ERROR, "%s",
             NLSLookup("@CannotAllocMemoryForDEMGRDBuffer_NUM_:Cannot allocate memory for DEMGRD working buffer.\n"));
    return;
  }
  Debug("\n                Buffer length:   %9ld\n", static_cast<long>(cells));
  // The name comes reserved by an empty file, which the create refuses
  // to overwrite.
  g.workName = IMPTempName();
  DKDelete(g.workName.c_str());
  // Creation is run so that a failure comes back as null, which lets the name be cleared before
  // the error is reported.
  g.work = IMPWithoutFatal([&] {
    return GDBCreate(GDB_FORMAT_NATIVE, g.workName.c_str(), g.width + 2, std::max(g.height, 1), 8, GDB_CHAN_8U,
                     "PIXEL");
  });
  if (!g.work) {
    DKDelete(g.workName.c_str());
    g.workName.clear();
    IMPError(159, IMP_ERROR, "%s",
             NLSLookup("@TroubleWorkingRasterFileForDEMGRD:Trouble with working raster file for DEMGRD.\n"));
  }
}

// Copies the elevations from the working file to the output channel. Debugging runs also call it
// between stages, so it has to give back a strip buffer at the end.
void DGRFDMOutputDEM(DGRParams* p) {
  // Per pixel 12 bytes are needed, 8 for the cell and 4 for the float: 1000 columns give blocks of
  // 524 lines.
  const int64_t perBlock =
      std::max<int64_t>(1, std::min<int64_t>(kDgrStripBytes / (std::max<int64_t>(g.width, 1) * 12), g.height));
  // Frees the strip buffer to make room, so everything of value in it must already be in the
  // working file.
  g.buf.reset();
  g.bufCells = 0;
  const size_t n = static_cast<size_t>(g.width) * static_cast<size_t>(perBlock);
  std::unique_ptr<DgrCell[]> cells(new (std::nothrow) DgrCell[std::max<size_t>(n, 1)]);
  std::unique_ptr<float[]> values(new (std::nothrow) float[std::max<size_t>(n, 1)]);
  if (!cells || !values) {
    IMPError(18, IMP_ERROR, "%s",
             NLSLookup("@CannotAllocMemForDEMGRDoutput:Cannot allocate memory for DEMGRD output buffer.\n"));
    return;
  }
  for (int first = 0; first < g.height; first += static_cast<int>(perBlock)) {
    const int lines = static_cast<int>(std::min<int64_t>(perBlock, g.height - first));
    // Reading starts at column 1 and takes the window's width, which leaves out both border
    // columns.
    GDBByteChanIO(g.work, 0, 1, first, g.width, lines, reinterpret_cast<uint8_t*>(cells.get()), g.width, lines, 8,
                  kDgrChannels);
    const size_t count = static_cast<size_t>(g.width) * static_cast<size_t>(lines);
    // A cell that was never reached carries the missing value, and so does the output pixel.
    for (size_t k = 0; k < count; ++k) values[k] = cells[k].elev;
    GDBRealChanIO(p->outFile, 1, p->xOff, p->yOff + first, g.width, lines, values.get(), g.width, lines, 1,
                  &p->outChannel);
  }
  GDBSync(p->outFile);
  Debug("\n    DGRFDMOutputDEM: Writing of the output DEM completed.\n");
  if (GetDebugMode() > 0) USleep(5000000);
  cells.reset();
  values.reset();
  // The new buffer has the old size but no contents; the next stage reads its cells from the file
  // again.
  const int64_t again = (static_cast<int64_t>(g.width) + 2) * g.linesPerStrip;
  if (!DgrAllocBuffer(again)) {
    IMPError(18, IMP_ERROR, "%s",
             NLSLookup("@CannotReallocateMemForDEMGRD:Cannot reallocate memory for DEMGRD working buffer.\n"));
    return;
  }
  Debug("\n                Buffer length:   %9ld\n", static_cast<long>(again));
}

// Can be called at any stage and repeatedly, since what does not exist is passed over. The file is
// closed before it is deleted.
void DGRFDMCleanup() {
  Debug("\n    DGRFDMCleanup: Deleting temporary raster file %s ...\n", g.workName.c_str());
  if (g.work) GDBClose(g.work);
  g.work = nullptr;
  if (!g.workName.empty()) DKDelete(g.workName.c_str());
  g.workName.clear();
  g.buf.reset();
  g.bufCells = 0;
}

// ---------------------------------------------------------------------------
// Streaming rows and columns.

void DGRFDMDataSetIO(int function, int direction, int index, int64_t* start, int64_t* stride) {
  // Serves rows (direction 2) or columns (direction 1) from the buffer. Function 0 reads the first
  // block; function 1 is called after a set has been worked on and moves to the next. start and
  // stride tell the caller where the current set lies, and must be handed back unchanged.
  if (direction != 1 && direction != 2) {
    IMPError(11, IMP_ERROR, "%s",
             NLSLookup("@InvalideIOdirectionCodeInDGRFDMDataSetIO:Invalid I/O direction code in DGRFDMDataSetIO.\n"));
    return;
  }
  const bool rows = direction == 2;
  // Columns include the two borders, so these take part in the interpolation as well.
  const int count = rows ? g.height : g.width + 2;
  const int moveOn = function == 1 ? 1 : 0;
  if (index > count || (moveOn && index < 1)) {
    if (rows)
      IMPError(11, IMP_ERROR, "%s",
               NLSLookup("@InvalidLineNumberInDGRFDMDataSetIO:Invalid line number in DGRFDMDataSetIO.\n"));
    else
      IMPError(
          11, IMP_ERROR, "%s",
          NLSLookup("@InvalidPixelColumnNumberInDGRFDMDataSetIO:Invalid pixel column number in DGRFDMDataSetIO.\n"));
    return;
  }
  const int rowLen = g.width + 2;
  // Mode 0 reads and 1 writes the current block. Rows are taken whole; columns come as a block
  // dsBlockSize wide over the full height, which is why the step down a column is the block size.
  auto transfer = [&](int mode) {
    uint8_t* data = reinterpret_cast<uint8_t*>(g.buf.get());
    if (rows)
      GDBByteChanIO(g.work, mode, 0, g.dsBlockOff, rowLen, g.dsBlockSize, data, rowLen, g.dsBlockSize, 8, kDgrChannels);
    else
      GDBByteChanIO(g.work, mode, g.dsBlockOff, 0, g.dsBlockSize, g.height, data, g.dsBlockSize, g.height, 8,
                    kDgrChannels);
  };
  if (function == 0) {
    const int64_t length = rows ? rowLen : std::max(g.height, 1);
    // As many sets as fit: a buffer of 785568 cells holds 392 columns of 2000 lines. At least one
    // is taken, and the buffer grows if a single set is longer than it.
    int64_t per = std::max<int64_t>(1, std::min<int64_t>(g.bufCells / length, count));
    if (per * length > g.bufCells && !DgrAllocBuffer(per * length)) {
      IMPError(18, IMP_ERROR, "%s",
               NLSLookup("@CannotAllocMemoryForDEMGRDBuffer_NUM_:Cannot allocate memory for DEMGRD working buffer.\n"));
      return;
    }
    g.dsDirection = direction;
    g.dsCount = count;
    g.dsPerBlock = static_cast<int>(per);
    g.dsBlockOff = 0;
    g.dsBlockSize = g.dsPerBlock;
    g.dsInBlock = 0;
    Debug("\n    DGRFDMDataSetIO: reading initial buffer. %d %d %d", g.dsBlockOff, g.dsBlockSize, count);
    if (count > 0) transfer(0);
    *start = 0;
    *stride = rows ? 1 : g.dsBlockSize;
    return;
  }
  if (function != 1) {
    IMPError(11, IMP_ERROR, "%s",
             NLSLookup("@InvalidFnctCodeInDGRFDMDataSetIO:Invalid function code in DGRFDMDataSetIO.\n"));
    return;
  }
  // Inside the block only the start moves: a full row further, or one cell for the next column.
  if (++g.dsInBlock < g.dsBlockSize) {
    *start += rows ? rowLen : 1;
    return;
  }
  Debug("\n    DGRFDMDataSetIO: writing buffer.");
  Debug("\n                     nDSIndex   = %d", index);
  Debug("\n                     nCurrBufDS = %d", g.dsInBlock);
  // The finished block must be written before the buffer is reused. This happens after its last
  // set, so the caller has to step past the final set too, or its changes never reach the file.
  transfer(1);
  g.dsBlockOff += g.dsBlockSize;
  // The last block may be smaller: 1002 columns in blocks of 392 end with one of 218.
  g.dsBlockSize = std::min(g.dsPerBlock, g.dsCount - g.dsBlockOff);
  g.dsInBlock = 0;
  if (g.dsBlockSize <= 0) return;
  Debug("\n    DGRFDMDataSetIO: reading buffer. %d %d", g.dsBlockOff, g.dsBlockSize);
  transfer(0);
  *start = 0;
  // In a narrower last block the cells of a column lie closer together.
  if (!rows) *stride = g.dsBlockSize;
}

// ---------------------------------------------------------------------------
// Scanning.

int DGRFDMCalcOffset(int halfX, int halfY, int px, int py, int* offset, int* code) {
  // Keeps the coordinate that is further from the cell's centre, code 1 for the line direction and
  // 2 for the pixel direction. With half sizes of 1500, the position 1600, 300 is off by 100 and
  // 1200, so it gives offset 300 and code 1.
  if (std::abs(px - halfX) < std::abs(py - halfY)) {
    *offset = py;
    *code = 1;
  } else {
    *offset = px;
    *code = 2;
  }
  *offset = std::min(*offset, 32767);
  return *offset;
}

// Enters one scanned cell into the strip and settles conflicts with what is there. Columns and
// lines count from 1 within the strip.
void DGRFDMSetPixel(int column, int line, double elevation, int offset, int code, int elevations, int feature) {
  // After an erase the contour stays broken on the far side of the feature too; these cells are
  // dropped without entering the ring.
  if (g.skip > 0) {
    --g.skip;
    return;
  }
  const int64_t cell = column + (static_cast<int64_t>(line) - 1) * (g.width + 2);
  if (elevations) {
    // Remembered even if the cell is not written below, so that DGRFDMDoErase can go back along
    // the path drawn.
    g.ringCol[g.ringPos] = column;
    g.ringLine[g.ringPos] = line;
    if (++g.ringPos >= kDgrRing) {
      g.ringPos = 0;
      g.ringWrapped = true;
    }
    // A point or contour has met a river or ridge of known height; the feature keeps its value and
    // the neighbourhood gives way.
    if ((DgrFlag(cell, 4) || DgrFlag(cell, 3)) && !DgrFlag(cell, 8) && feature == 0) {
      DGRFDMDoErase(column, line, elevation);
      return;
    }
    const double v = DgrAt(cell).elev;
    // Rounded to float like the stored value, so that equal elevations compare as equal.
    const double w = static_cast<float>(elevation);
    auto write = [&] { DGRFDMSetPixBuf(cell, elevation, offset, code, 1, 1); };
    if (DGRFDMPixEmpty(cell)) {
      write();
    } else if (v == 0) {
      // A zero elevation is kept against every later value.
    } else if (w == 0) {
      write();
    } else if (DgrFlag(cell, 1) && (std::fabs(v - w) <= 0.001 || DGRFDMGetDir(cell) == 3)) {
      write();
    } else if (DgrFlag(cell, 4) || DgrFlag(cell, 3)) {
      if (DGRFDMGetDir(cell) == 3 && w < v) {
        DgrAt(cell).elev = static_cast<float>(w);
        DGRFDMSetFlag(cell, 1, 1);
      }
    } else {
      const int old = DGRFDMGetDir(cell);
      // Of two different elevations in one ordinary cell the lower is kept, whatever order they
      // arrive in. On a tie, the later crossing replaces the earlier one if both have the same
      // code and neither is 4.
      if (w < v || (w == v && old == code && code != 4 && old != 4)) write();
    }
  }
  if (feature != 0) {
    // Must come after the elevation is written, since writing rebuilds the state and would remove
    // the flag.
    DGRFDMSetFlag(cell, feature, 1);
    if (!DgrFlag(cell, 1)) {
      DGRFDMSetFlag(cell, 8, 1);
      // An unknown river height starts very high and the others very low. DGRFDMSetElev takes the
      // minimum for rivers and the maximum for ridges and cliffs, so the first interpolated value
      // replaces this one.
      DgrAt(cell).elev = static_cast<float>(feature == 4 ? kDgrHuge : -kDgrHuge);
    }
  }
}

// Clears a contour near a river or ridge whose height differs, over a distance estimated from the
// feature's own slope, and has the same number of following cells skipped.
void DGRFDMDoErase(int column, int line, double elevation) {
  const int64_t cell = column + (static_cast<int64_t>(line) - 1) * (g.width + 2);
  const double v = DgrAt(cell).elev;
  if (std::fabs(elevation - v) < 0.001) return;
  int count = 0;
  double lo = v, hi = v;
  for (int r = std::max(line - 1, 1); r <= std::min(line + 1, g.stripLines); ++r)
    for (int c = column - 1; c <= column + 1; ++c) {
      if (c == column && r == line) continue;
      const int64_t n = c + (static_cast<int64_t>(r) - 1) * (g.width + 2);
      if (!DgrFlag(n, 1) || !(DgrFlag(n, 4) || DgrFlag(n, 3))) continue;
      ++count;
      lo = std::min(lo, static_cast<double>(DgrAt(n).elev));
      hi = std::max(hi, static_cast<double>(DgrAt(n).elev));
    }
  // At least two neighbours along the feature are needed to estimate how steeply it runs.
  if (count < 2) return;
  // The spread over a cell on either side, halved, is the change per cell; the lower limit keeps a
  // level feature from causing a division by zero.
  const double half = std::max((hi - lo) / 2, 0.0001);
  // With contour 110, feature cell 104 and neighbours 102 and 106 the slope is 2, and 6 / 2 + 0.5
  // is cut to 3 cells.
  const int n = static_cast<int>(std::min(std::trunc(std::fabs(elevation - v) / half + 0.5), 200.0));
  g.skip = n;
  int pos = g.ringPos;
  for (int k = 0; k < n; ++k) {
    // Walks back from the newest entry, round the ring's end if it has wrapped, and stops at the
    // oldest one.
    if (pos == 0) {
      if (!g.ringWrapped) break;
      pos = kDgrRing;
    }
    --pos;
    const int64_t at = g.ringCol[pos] + (static_cast<int64_t>(g.ringLine[pos]) - 1) * (g.width + 2);
    // Feature cells stay, among them the one just met, which is the newest entry in the ring.
    if (!DgrIsFeature(at)) DgrEmpty(at);
  }
  // The path up to here is settled, so a later erase cannot reach behind it.
  g.ringPos = 0;
  g.ringWrapped = false;
}

int DGRFDMConvertLine(double x1, double y1, double z1, double x2, double y2, double z2, int feature, int elevations,
                      int stripLines, int firstLine) {
  double p1, l1, p2, l2;
  DgrToPixel(x1, y1, &p1, &l1);
  DgrToPixel(x2, y2, &p2, &l2);
  // Cells from the floor: a vertex left of or above the window lies in a
  // cell outside it, not in the first one.
  const double fp1 = std::floor(p1), fl1 = std::floor(l1), fp2 = std::floor(p2), fl2 = std::floor(l2);
  // Converts window lines to lines of the strip: the first line of the strip becomes 1, so line
  // position 0.5 with firstLine 1 gives r = 1.
  const int c1 = static_cast<int>(fp1) + 1, r1 = static_cast<int>(fl1) - firstLine + 2;
  const int c2 = static_cast<int>(fp2) + 1, r2 = static_cast<int>(fl2) - firstLine + 2;
  if ((r1 < 1 && r2 < 1) || (r1 > stripLines && r2 > stripLines) || (c1 < 1 && c2 < 1) ||
      (c1 > g.width && c2 > g.width))
    return 0;
  const int hx = g.ux / 2, hy = g.uy / 2;
  const double fx1 = (p1 - fp1) * g.ux, fy1 = (l1 - fl1) * g.uy;
  const double fx2 = (p2 - fp2) * g.ux, fy2 = (l2 - fl2) * g.uy;
  const int cstep = x1 >= x2 ? -1 : 1;
  // The longer extent in map units decides the main axis; elevation and offset follow it.
  const bool shallow = std::fabs(x2 - x1) >= std::fabs(y2 - y1);
  const double dp = std::fabs(p2 - p1), dl = std::fabs(l2 - l1);
  // Elevation changes with steps along the main axis alone: from 100 to 110 over 5 columns adds 2
  // per column and nothing on a step to another line.
  const double zstep = elevations ? (shallow ? (dp > 0 ? (z2 - z1) / dp : 0) : (dl > 0 ? (z2 - z1) / dl : 0)) : 0;
  double z = elevations ? z1 : g.missing;
  // The walk moves through cell sides and never diagonally, so it visits the column and line
  // differences added together, plus the starting cell.
  const int steps = std::abs(c2 - c1) + std::abs(r2 - r1);
  // Parameter along the segment of the next vertical and horizontal cell
  // side crossed.
  const double tdx = dp > 0 ? 1.0 / dp : 1e300, tdy = dl > 0 ? 1.0 / dl : 1e300;
  // Both are fractions of the segment, 0 at its start and 1 at its end; whichever is smaller tells
  // which side is crossed first. 1e300 stands for a side never reached.
  double tx = dp > 0 ? (cstep > 0 ? fp1 + 1 - p1 : p1 - fp1) / dp : 1e300;
  double ty = dl > 0 ? ((l2 > l1) ? fl1 + 1 - l1 : l1 - fl1) / dl : 1e300;
  const int lstep = l2 > l1 ? 1 : -1;
  const bool firstInside = r1 >= 1 && r1 <= stripLines && c1 >= 1 && c1 <= g.width;
  int c = c1, r = r1, movedC = 0, movedR = 0;
  const int needC = std::abs(c2 - c1), needR = std::abs(r2 - r1);
  const double slope = shallow ? (dp > 0 ? (l2 - l1) / dp : 0) : (dl > 0 ? (p2 - p1) / dl : 0);
  for (int k = 0; k <= steps; ++k) {
    const bool inside = r >= 1 && r <= stripLines && c >= 1 && c <= g.width;
    // A straight segment that began inside the strip cannot come back once it has left. One that
    // began outside is followed until it enters.
    if (!inside && firstInside) break;
    if (inside) {
      int code = shallow ? 1 : 2;
      if (k == 0) {
        const bool beyond = shallow ? (cstep > 0 ? fx1 > hx : fx1 < hx) : (lstep > 0 ? fy1 > hy : fy1 < hy);
        // Code 4 marks an end cell in which the segment stops short of, or starts beyond, the
        // centre line, so the offset there is an extension and not a real crossing.
        if (beyond) code = 4;
      }
      if (k == steps) {
        const bool before = shallow ? (cstep > 0 ? fx2 < hx : fx2 > hx) : (lstep > 0 ? fy2 < hy : fy2 > hy);
        if (before) code = 4;
      }
      // The minor-axis position where the segment meets the cell's centre
      // line, in sub-cell units from the cell's edge.
      double offset;
      if (shallow) {
        const double lc = l1 + slope * ((c - 1 + 0.5) - p1) * (p2 >= p1 ? 1 : -1);
        offset = (lc - std::floor(lc)) * g.uy;
      } else {
        const double pc = p1 + slope * ((r + firstLine - 2 + 0.5) - l1) * (l2 >= l1 ? 1 : -1);
        offset = (pc - std::floor(pc)) * g.ux;
      }
      // Held to the 16 signed bits that the cell has for it.
      const int off = static_cast<int>(std::max(-32768.0, std::min(32767.0, offset)));
      if (!(c == g.lastCol && r == g.lastLine)) DGRFDMSetPixel(c, r, z, off, code, elevations, feature);
      g.lastCol = c;
      g.lastLine = r;
    }
    if (k == steps) break;
    // Next cell: through the side the segment leaves by, within the cells
    // the walk must still visit on each axis.
    const bool stepX = movedR >= needR || (movedC < needC && tx <= ty);
    // Moves across the line once the columns are used up and the other way round, so rounding in
    // tx and ty cannot lead the walk past its end cell.
    if (stepX) {
      c += cstep;
      ++movedC;
      tx += tdx;
      if (shallow) z += zstep;
    } else {
      r += lstep;
      ++movedR;
      ty += tdy;
      if (!shallow) z += zstep;
    }
    if (elevations) z = std::max(-kDgrHuge, std::min(kDgrHuge, z));
  }
  return 1;
}

namespace {

// The search rectangle of a layer for the strip, in the layer's system.
void DgrSearchBox(DGRParams* p, int k, ProjInfo_t* out, double xmin, double xmax, double ymin, double ymax,
                  GDBVertex* lo, GDBVertex* hi) {
  *lo = {xmin, ymin, 0};
  *hi = {xmax, ymax, 0};
  if (!g.reproject[k]) return;
  // A rectangle need not stay one after reprojection, so all four corners are converted and the
  // box spans them.
  const double xs[4] = {xmin, xmax, xmin, xmax}, ys[4] = {ymin, ymin, ymax, ymax};
  for (int i = 0; i < 4; ++i) {
    double x = 0, y = 0;
    if (!GCTPTransform(out, xs[i], ys[i], &p->layerProj[k], &x, &y)) DgrConversionError(p->layers[k].kind);
    if (i == 0) {
      *lo = {x, y, 0};
      *hi = {x, y, 0};
    }
    lo->x = std::min(lo->x, x);
    lo->y = std::min(lo->y, y);
    hi->x = std::max(hi->x, x);
    hi->y = std::max(hi->y, y);
  }
}

// Calls f(id) for each shape of the layer near the strip.
template <class Fn>
void DgrForShapes(DGRParams* p, int k, ProjInfo_t* out, double xmin, double xmax, double ymin, double ymax, Fn f) {
  GDBLayer_t* layer = p->layers[k].layer;
  if (!layer) return;
  GDBVertex lo{}, hi{};
  DgrSearchBox(p, k, out, xmin, xmax, ymin, ymax, &lo, &hi);
  gridshare::ForShapesInBox(layer, &lo, &hi, f);
}

void DgrVertexXY(DGRParams* p, int k, ProjInfo_t* out, const GDBVertex& v, double* x, double* y) {
  *x = v.x;
  *y = v.y;
  if (g.reproject[k] && !GCTPTransform(&p->layerProj[k], v.x, v.y, out, x, y)) DgrConversionError(p->layers[k].kind);
}

}  // namespace

// Builds the working file strip by strip from top to bottom: the points of all point layers first,
// then the line layers. Elevation range, node count and average spacing are gathered on the way.
void DGRFDMScanInData(DGRParams* p) {
  g.ringPos = 0;
  g.ringWrapped = false;
  g.skip = 0;
  g.nodes = 0;
  ProjInfo_t out = p->outProj;
  const int rowLen = g.width + 2;
  int first = 1;
  int lines = g.linesPerStrip;
  // Strips advance by one line less than their height, so a height of 1 would never advance. A
  // remainder of one line is the line shared with the strip before, which is already written.
  while (g.linesPerStrip >= 2 && lines > 1) {
    Debug("\n\n    DGRFDMScanInData: Setting up the new strip.\n");
    g.stripLines = lines;
    for (int64_t k = 0; k < static_cast<int64_t>(rowLen) * lines; ++k) DgrEmpty(k);
    const double topY = p->maxY - (first - 1) * p->yPixelSize;
    const double bottomY = topY - lines * p->yPixelSize;
    Debug("\n    DGRFDMScanInData: Strip coordinates:");
    Debug("\n                      X Min, Max: %lf %lf", p->minX, p->maxX);
    Debug("\n                      Y Min, Max: %lf %lf", bottomY, topY);
    // Points go in first, before any feature of this strip exists, so they never set off an erase.
    for (int k = 0; k < p->layerCount; ++k) {
      if (p->layers[k].kind != DGR_POINTS) continue;
      Debug("\n\n    DGRFDMScanInData: Scanning point layer.");
      const int field = p->layers[k].elevField;
      DgrForShapes(p, k, &out, p->minX, p->maxX, bottomY, topY, [&](GDBLayer_t* layer, int id) {
        int count = 0;
        const GDBVertex* v = GDBGetVerticesRef(layer, id, &count);
        for (int i = 0; i < count; ++i) {
          double x, y;
          DgrVertexXY(p, k, &out, v[i], &x, &y);
          // Field -1 takes the height from the vertex, another number from the shape's attribute.
          const double z = field == -1 ? v[i].z : GDBGetValue(layer, id, field);
          g.minElev = std::min(g.minElev, z);
          g.maxElev = std::max(g.maxElev, z);
          if (x < p->minX || x > p->maxX || y < bottomY || y > topY) continue;
          double pixel, line, ip, il;
          DgrToPixel(x, y, &pixel, &line);
          const double fp = ZYQ_modf(pixel, &ip), fl = ZYQ_modf(line, &il);
          const int px = static_cast<int>(fp * g.ux), py = static_cast<int>(fl * g.uy);
          // A point exactly on the right edge falls one past the last column, 1001 of 1000, and is
          // brought back into it.
          const int column = std::max(1, std::min(static_cast<int>(ip + 1), g.width));
          const int row = std::max(1, std::min(static_cast<int>(il - first + 2), lines));
          int offset = 0, code = 0;
          DGRFDMCalcOffset(g.ux / 2, g.uy / 2, px, py, &offset, &code);
          DGRFDMSetPixel(column, row, z, offset, code, 1, 0);
          ++g.nodes;
        }
      });
    }
    // Line layers follow in the caller's order, which matters: a contour is broken only at rivers
    // and ridges entered before it.
    for (int k = 0; k < p->layerCount; ++k) {
      const int kind = p->layers[k].kind;
      if (kind < 1 || kind > 7) continue;
      Debug("\n\n    DGRFDMScanInData: Scannig vector layer number %d.\n", k);
      const int field = p->layers[k].elevField;
      const int feature = DgrFeatureOf(kind);
      const int elevations = DgrHasElevations(kind) ? 1 : 0;
      g.lastCol = g.lastLine = -1;
      DgrForShapes(p, k, &out, p->minX, p->maxX, bottomY, topY, [&](GDBLayer_t* layer, int id) {
        const double shapeZ = field >= 0 ? GDBGetValue(layer, id, field) : 0;
        // Each contour starts with an empty ring, so an erase cannot remove cells of the one
        // before and leftover skips do not carry over.
        if (feature == 0) {
          g.ringPos = 0;
          g.ringWrapped = false;
          g.skip = 0;
        }
        int count = 0;
        const GDBVertex* v = GDBGetVerticesRef(layer, id, &count);
        double px = 0, py = 0, pz = 0;
        for (int i = 0; i < count; ++i) {
          double x, y;
          DgrVertexXY(p, k, &out, v[i], &x, &y);
          const double z = field >= 0 ? shapeZ : v[i].z;
          if (elevations) {
            ++g.nodes;
            g.minElev = std::min(g.minElev, z);
            g.maxElev = std::max(g.maxElev, z);
          }
          // Drawing starts with the second vertex; a line of one vertex adds to the elevation
          // range but leaves no cell.
          if (i > 0) DGRFDMConvertLine(px, py, pz, x, y, z, feature, elevations, lines, first);
          px = x;
          py = y;
          pz = z;
        }
      });
    }
    GDBByteChanIO(g.work, 1, 0, first - 1, rowLen, lines, reinterpret_cast<uint8_t*>(g.buf.get()), rowLen, lines, 8,
                  kDgrChannels);
    first += g.linesPerStrip - 1;
    lines = std::min(g.linesPerStrip, g.height - first + 1);
  }
  // Cells per node, as the side of a square: 10000 nodes on a million cells give a spacing of 10.
  g.spacing = g.nodes > 0 ? static_cast<int>(std::sqrt(static_cast<double>(g.height) * g.width / g.nodes) + 0.5) : 0;
  Debug("\n\n    DGRFDMScanInData: Number of elevation nodes: %d", g.nodes);
  Debug("\n                      Average node spacing: %d pixels\n", g.spacing);
  if (GetDebugMode() > 0) {
    Debug("\n\n    DGRFDMScanInData: Calling DGRFDMOutputDEM.\n\n");
    DGRFDMOutputDEM(p);
  }
}

// ---------------------------------------------------------------------------
// Interpolation.

void DGRFDMSetElev(int64_t cell, double elevation, int values, int between, int distance) {
  DgrCell& c = DgrAt(cell);
  // Rivers take the lowest value offered and ridges and cliffs the highest, so features stay sharp
  // instead of being averaged.
  if (DgrFlag(cell, 4)) {
    c.elev = static_cast<float>(std::min(static_cast<double>(c.elev), elevation));
  } else if (DgrFlag(cell, 3) || DgrFlag(cell, 2)) {
    c.elev = static_cast<float>(std::max(static_cast<double>(c.elev), elevation));
  } else if (DgrFlag(cell, 7)) {
    const double d0 = DGRFDMGetDist(cell);
    const double sum = d0 + distance;
    // The old and new values are weighted by nearness, each by the other's distance: 100 from 2
    // cells away and 110 from 6 give (2 * 110 + 6 * 100) / 8 = 102.5.
    if (sum != 0) c.elev = static_cast<float>((d0 * elevation + distance * static_cast<double>(c.elev)) / sum);
    DGRFDMSetDist(cell, distance);
  } else {
    c.elev = static_cast<float>(elevation);
    DGRFDMSetDist(cell, distance);
  }
  DGRFDMSetFlag(cell, 7, 1);
  // Flag 5 keeps a value made in this pass from serving as an anchor in it; flag 6 tells gap cells
  // from extended ones.
  if (values == 1) {
    DGRFDMSetFlag(cell, 5, 1);
    DGRFDMSetFlag(cell, 6, between);
  }
}

// Fills the cells strictly between two anchors. The gap must be at least two steps long; the cliff
// flags say whether its ends lie on a cliff.
void DGRFDMDoInterp(const DGRGap* gap, int64_t stride, int startCliff, int endCliff, int values) {
  const int64_t n = (gap->end - gap->start) / stride;
  const double e = DgrAt(gap->start).elev, f = DgrAt(gap->end).elev;
  auto write = [&](int64_t k, double value, int64_t distance) {
    // With true values the fill reaches no further than the average node spacing; more distant
    // cells wait for the later passes.
    if (values == 0 && distance > g.spacing) return;
    DGRFDMSetElev(gap->start + k * stride, value, values, values, static_cast<int>(std::min<int64_t>(distance, 32767)));
  };
  if (gap->firstCliff >= 0) {
    const int64_t first = (gap->firstCliff - gap->start) / stride, last = (gap->lastCliff - gap->start) / stride;
    // Each side keeps its own level up to the farthest cliff, which leaves a step instead of a
    // ramp. With one cliff at 4 of 10, cells 1 to 4 get the start value and 9 to 4 the end value,
    // and the cliff cell keeps the higher.
    for (int64_t k = 1; k <= last; ++k) write(k, e, k);
    for (int64_t k = n - 1; k >= first; --k) write(k, f, n - k);
  } else if (startCliff && endCliff) {
    // Between two cliffs the ground lies level at the lower of the two heights.
    for (int64_t k = 1; k < n; ++k) {
      if (e <= f)
        write(k, e, k);
      else
        write(k, f, n - k);
    }
  } else if ((startCliff && e > f) || (endCliff && f > e)) {
    // The higher end is a cliff, so its height is not carried into the gap: the cells take the
    // level of the lower end.
    for (int64_t k = 1; k < n; ++k) {
      if (startCliff)
        write(k, f, n - k);
      else
        write(k, e, k);
    }
  } else {
    const double step = (f - e) / static_cast<double>(n);
    double value = e;
    for (int64_t k = 1; k < n; ++k) {
      // From 100 to 110 over 5 steps the cells get 102, 104, 106 and 108, with distances 1, 2, 2
      // and 1 to the nearer anchor.
      value += step;
      write(k, value, std::min(k, n - k));
    }
  }
}

namespace {

// Carries values from the anchor at `from` over the cells `to` lies
// beyond, one cell at a time in direction `dir` (±1 position).
void DgrExtend(int64_t start, int64_t stride, int64_t from, int64_t to, int dir) {
  int64_t source = from;
  double value = DgrAt(start + from * stride).elev;
  int before = 0;
  for (int64_t k = from + dir; dir > 0 ? k <= to : k >= to; k += dir) {
    const int64_t cell = start + k * stride;
    // Read before the cell is set, because DGRFDMSetElev clears flag 6 here.
    const int six = DgrFlag(cell, 6) ? 1 : 0;
    // Where interpolated gap cells begin or end, the value is taken anew from the cell just
    // passed, and distances count from there.
    if (six != before) {
      source = k - dir;
      value = DgrAt(start + source * stride).elev;
    }
    before = six;
    DGRFDMSetElev(cell, value, 1, 0, static_cast<int>(std::min<int64_t>(std::llabs(k - source), 32767)));
  }
}

// Interpolates one row or column: finds the first anchor, fills the gaps from anchor to anchor,
// extends the outer values to the ends in the passes over interpolated values, and finally fills
// what is still empty if asked to.
void DgrInterpolateSet(int64_t start, int64_t stride, int64_t length, int values, int fill) {
  auto cellAt = [&](int64_t k) { return start + k * stride; };
  auto anchor = [&](int64_t k) {
    const int64_t cell = cellAt(k);
    // In the second pair of passes the results of the first pair also serve as anchors; those made
    // in the second pair, which have flag 5, do not.
    return DgrFlag(cell, 1) || (values == 1 && DgrFlag(cell, 7) && !DgrFlag(cell, 5));
  };
  int64_t a0 = -1;
  double noted = g.missing;
  bool haveNoted = false;
  for (int64_t k = 0; k < length; ++k) {
    if (anchor(k)) {
      a0 = k;
      break;
    }
    if (fill && !haveNoted && DgrFlag(cellAt(k), 5)) {
      // Kept as a starting value for the fill in a set that has no anchor at all.
      noted = DgrAt(cellAt(k)).elev;
      haveNoted = true;
    }
  }
  if (a0 >= 0) {
    if (values == 1 && a0 > 0) DgrExtend(start, stride, a0, 0, -1);
    int64_t a = a0;
    int64_t firstCliff = -1, lastCliff = -1;
    for (int64_t k = a0 + 1; k < length; ++k) {
      const int64_t cell = cellAt(k);
      if (anchor(k)) {
        const double e = DgrAt(cellAt(a)).elev, f = DgrAt(cell).elev;
        // A gap between equal elevations is left open until the filling pass, since it would
        // become a flat step inside a bend of one contour; the other direction may offer a better
        // value.
        if (k - a > 1 && (fill || std::fabs(e - f) > 0.001)) {
          const DGRGap gap{cellAt(a), cell, firstCliff, lastCliff};
          DGRFDMDoInterp(&gap, stride, DgrFlag(cellAt(a), 2), DgrFlag(cell, 2), values);
        }
        a = k;
        firstCliff = lastCliff = -1;
      } else if (DgrFlag(cell, 2)) {
        // The first and last cliff cells of the gap are noted as buffer positions, the form in
        // which DGRFDMDoInterp expects them.
        if (firstCliff < 0) firstCliff = cell;
        lastCliff = cell;
      }
    }
    if (values == 1 && a < length - 1) DgrExtend(start, stride, a, length - 1, 1);
  }
  if (!fill) return;
  double value = a0 >= 0 ? static_cast<double>(DgrAt(cellAt(a0)).elev) : noted;
  for (int64_t k = 0; k < length; ++k) {
    const int64_t cell = cellAt(k);
    if (DgrIsFeature(cell)) {
      // Feature cells now count as holding a set elevation, and their value is carried on to empty
      // cells behind them.
      DGRFDMSetFlag(cell, 1, 1);
      value = DgrAt(cell).elev;
    } else if (DgrAt(cell).state != 0) {
      value = DgrAt(cell).elev;
    } else if (value != static_cast<double>(g.missing)) {
      DGRFDMSetElev(cell, value, 1, 0, 1);
    }
  }
}

}  // namespace

int DGRFDMInterpolate(DGRParams* p, int direction, int values, int fill) {
  (void)p;
  if (direction != 1 && direction != 2) {
    // Cleans up first, as the error may not return here.
    DGRFDMCleanup();
    IMPError(
        11, IMP_ERROR, "%s",
        NLSLookup("@InvalideInterpolationCodeInDGRFDMInterpolate:Invalid interpolation code in DGRFDMInterpolate.\n"));
    return 0;
  }
  const int count = direction == 2 ? g.height : g.width + 2;
  const int64_t length = direction == 2 ? g.width + 2 : g.height;
  int64_t start = 0, stride = 1;
  DGRFDMDataSetIO(0, direction, 0, &start, &stride);
  for (int ds = 1; ds <= count; ++ds) {
    DgrInterpolateSet(start, stride, length, values, fill);
    // Needed after the last set too, because this call writes the block back to the file.
    DGRFDMDataSetIO(1, direction, ds, &start, &stride);
  }
  return 1;
}

void DGRFDMGridInit(DGRParams* p) {
  struct Pass {
    int direction, values, fill;
    const char* trace;
  };
  // The order matters: true values are spread in both directions first, and where the two meet in
  // a cell they are blended by distance. Only then do these results act as anchors for the wider
  // gaps, and the last pass closes what remains.
  static const Pass passes[4] = {{2, 0, 0, "\n       Horizontal direction, true values, no fill.\n"},
                                 {1, 0, 0, "\n       Vertical direction, true values, no fill.\n"},
                                 {1, 1, 0, "\n       Vertical direction, interpolated values, no fill.\n"},
                                 {2, 1, 1, "\n       Horizontal direction, interpolated values, with fill.\n"}};
  for (const Pass& pass : passes) {
    Debug("\n    DGRFDMGridInit: Calling DGRFDMInterpolate:%s", pass.trace);
    DGRFDMInterpolate(p, pass.direction, pass.values, pass.fill);
    if (GetDebugMode() > 0) {
      Debug("\n    DGRFDMGridInit: Calling DGRFDMOutputDEM.\n");
      DGRFDMOutputDEM(p);
    }
  }
}

// ---------------------------------------------------------------------------
// Smoothing.

void DGRFDMIterate(DGRParams* p) {
  const double tolerance = p->absDiff;
  // The comparison is true for a negative tolerance, so no smoothing is done then.
  if (2 * tolerance < tolerance || g.width < 1 || g.height < 1) return;
  const int rowLen = g.width + 2;
  std::unique_ptr<DgrCell[]> window(new (std::nothrow) DgrCell[static_cast<size_t>(rowLen) * 3]);
  if (!window) {
    IMPError(18, IMP_ERROR, "%s",
             NLSLookup("@CannotAllocMemoryForDEMGRDBuffer_NUM_:Cannot allocate memory for DEMGRD working buffer.\n"));
    return;
  }
  // Three lines are enough because a cell looks only at its four direct neighbours.
  DgrCell* rows[3] = {window.get(), window.get() + rowLen, window.get() + 2 * rowLen};
  auto load = [&](DgrCell* row, int line) {
    // Lines beyond the grid are empty cells of state 0, which the average leaves out, so edges
    // need no special case.
    if (line < 1 || line > g.height) {
      for (int c = 0; c < rowLen; ++c) row[c] = {0, g.missing};
      return;
    }
    GDBByteChanIO(g.work, 0, 0, line - 1, rowLen, 1, reinterpret_cast<uint8_t*>(row), rowLen, 1, 8, kDgrChannels);
  };
  // Point and contour cells carry the same flag 1, so either option holds both kinds in place.
  const bool fixed = p->fixedContours || p->fixedPoints;
  int pass = 0;
  // The limit is already in passes, four to an iteration, so it may end in the middle of an
  // iteration.
  for (int iteration = 1; pass < p->iterations; ++iteration) {
    Debug("\n\n    DGRFDMIterate: Starting iteration # %d", iteration);
    double largest = 0;
    for (int k = 0; k < 4 && pass < p->iterations; ++k, ++pass) {
      Debug("nIter = %d\n", pass);
      // The four passes sweep forward and backward in all combinations: pass 1 reverses the
      // pixels, 2 the lines and 3 both. This keeps changes from being dragged in one direction.
      const int lineOrder = (pass / 2) % 2, pixelOrder = pass % 2;
      const int l0 = lineOrder == 0 ? 1 : g.height, l1 = lineOrder == 0 ? g.height : 1, dl = lineOrder == 0 ? 1 : -1;
      const int c0 = pixelOrder == 0 ? 1 : g.width, c1 = pixelOrder == 0 ? g.width : 1, dc = pixelOrder == 0 ? 1 : -1;
      Debug("\n    DGRFDMIterate: Starting new pass");
      Debug("\n                  Start/stop line, line increment:   %d %d %d", l0, l1, dl);
      Debug("\n                  Start/stop pixel, pixel increment: %d %d %d", c0, c1, dc);
      DgrCell *before = rows[0], *current = rows[1], *after = rows[2];
      load(before, l0 - dl);
      load(current, l0);
      load(after, l0 + dl);
      for (int line = l0;; line += dl) {
        for (int c = c0;; c += dc) {
          DgrCell& cell = current[c];
          const uint32_t s = cell.state;
          const bool feature = s & (0x2u | 0x4u | 0x8u);
          // Left alone are features, empty cells, elevations of exactly 0 and, if fixed, scanned
          // values.
          if (!(feature || s == 0 || cell.elev == 0 || ((s & 1u) && fixed))) {
            double sum = 0;
            int n = 0;
            for (const DgrCell* q : {&current[c - 1], &current[c + 1], &before[c], &after[c]})
              if (q->state != 0) {
                sum += q->elev;
                ++n;
              }
            if (n > 0) {
              const double diff = cell.elev - sum / n;
              // Goes past the neighbours' average by the factor 1.4 to settle faster: a cell of
              // 100 among an average of 110 has diff -10 and becomes 114. Cells visited later
              // already use the new value.
              cell.elev = static_cast<float>(cell.elev - 1.4 * diff);
              largest = std::max(largest, std::fabs(diff));
            }
          }
          if (c == c1) break;
        }
        // Only this line changed: it goes back as soon as it is done.
        GDBByteChanIO(g.work, 1, 0, line - 1, rowLen, 1, reinterpret_cast<uint8_t*>(current), rowLen, 1, 8,
                      kDgrChannels);
        if (line == l1) break;
        // Rotates the three rows without copying: the current line becomes the one before, the one
        // after becomes current, and the freed row takes the next line read.
        std::swap(before, current);
        std::swap(current, after);
        load(after, line + 2 * dl);
      }
      GDBSync(g.work);
    }
    Debug("\n    DGRFDMIterate: Maximum elevation ");
    Debug("difference (original-smoothed): %8.2lf", largest);
    // Stops once no cell was further from its neighbours' average than the tolerance in any pass
    // of this iteration.
    if (largest < tolerance) break;
  }
}
