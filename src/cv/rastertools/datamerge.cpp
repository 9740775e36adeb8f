// The data merge run and the checks the merge wizard makes before it.
#include "cv/rastertools/datamerge.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "base/gdb/core/formatcaps.h"
#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/gdbtransfer.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/geomodel/reproject.h"
#include "base/low/diskfile.h"
#include "base/low/imperror.h"
#include "base/low/imptrapcall.h"
#include "base/low/nls.h"
#include "base/low/tempnames.h"
#include "base/low/vocabulary.h"
#include "base/proj/gctptran.h"
#include "base/raster/imagescaling.h"
#include "base/raster/warpoptions.h"

// Maps a layer type to the bitmap file of its icon. The value is compared whole, without masking
// its upper bits, so a type with extra bits such as 65652 gets the "no icon" picture like any
// other unlisted type.
const char* LayerTypeIconName(int type) {
  switch (type) {
    case GDB_LAYERTYPE_IMAGE:
      return "tl_bw.bmp";
    case GDB_SEG_BITMAP:
      return "tl_bitmap.bmp";
    case GDB_SEG_VECTOR:
      return "tl_vector.bmp";
    case GDB_SEG_SIGNATURE:
      return "tl_sig.bmp";
    case 140:
      return "tl_text.bmp";
    case GDB_SEG_ORBIT:
      return "tl_orbit.bmp";
    case GDB_SEG_LUT:
      return "tl_lut.bmp";
    case GDB_SEG_PCT:
      return "tl_pct.bmp";
    case GDB_SEG_BINARY:
      return "tl_binary.bmp";
    case GDB_SEG_ARRAY:
      return "tl_array.bmp";
    case GDB_SEG_GCP:
      return "tl_gcps.bmp";
    default:
      return "cv_noicon.bmp";
  }
}

// The position in the table is the scaling index stored with an entry. An index outside 0 to 7
// falls back to "LIN", so the result is never null and can be copied straight into the scaling
// options.
const char* MergeScalingName(int index) {
  static const char* const names[] = {"LIN", "SQR", "ROOT", "POW 1", "POW 2", "LOG", "NQ", "EQ"};
  return index >= 0 && index < 8 ? names[index] : "LIN";
}

// Turns the list position of the order choice into the order handed to GCPReprojectImage: 1 gives
// -1, 2 to 6 give 1 to 5 (position 4 gives 3), and 0 or anything out of range gives 0.
int MergeReprojectionOrder(int index) {
  if (index == 1) return -1;
  return index >= 2 && index <= 6 ? index - 1 : 0;
}

namespace {

// Compares just the first five letters and ignores case, so text after "METRE" in the system
// string does not matter. A null string counts as not metre.
bool IsMetre(const char* geosys) { return geosys && strncasecmp(geosys, "METRE", 5) == 0; }

// Gives an empty string instead of null for a missing handle or name, because the result goes
// directly into %s arguments.
const char* FileName(FILE* fp) {
  const char* name = fp ? fp2filename(fp) : nullptr;
  return name ? name : "";
}

}  // namespace

// Formats in two passes: the first measures the text, the second writes it into a string of that
// size. An empty result or a formatting error gives an empty string.
std::string MergePrintf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  // The measuring pass uses up the argument list it is given, so it works on a copy and leaves the
  // original for the writing pass.
  va_copy(copy, args);
  const int n = vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string text(n > 0 ? static_cast<size_t>(n) : 0, '\0');
  // The extra byte is for the terminator, which lands on the string's own closing null; without it
  // the last character would be cut off.
  if (n > 0) vsnprintf(&text[0], static_cast<size_t>(n) + 1, format, args);
  va_end(args);
  return text;
}

// Appends one channel of the given type and returns 1 on success, 0 when the handle is invalid,
// the format has no ChanAdd, or the addition fails. The error number is cleared after a handled
// failure, so the caller must go by the return value.
int MergeAddChannel(FILE* output, int dataType) {
  const GDBInfo_s* info = IMPHandleValid(output) ? GDBGetFormatInfo(fp2type(output)) : nullptr;
  if (!info || !info->ChanAdd) return 0;
  // Stays 0 unless the trapped block runs to its last statement, so an error that breaks out of
  // GDBChanAdd also counts as a failure.
  int added = 0;
  IMPTrapCallHere([&] {
    GDBChanAdd(output, dataType, 1, nullptr);
    if (IMPErrno()) {
      IMPSetErrno(0);
      return;
    }
    // The channel already exists here, so an error while flushing is dropped and does not turn the
    // addition into a failure.
    IMPWithoutFatal([&] { GDBSync(output); });
    IMPSetErrno(0);
    added = 1;
  });
  return added;
}

// Adds a channel and works out which number it received, since MergeAddChannel reports success
// alone. Returns -1 when nothing was added and 0 for a data type outside 1 to 4 in a grouped
// native file; the caller takes anything below 1 as failure.
int MergeAddOutputChannel(FILE* output, FILE*, int, int dataType) {
  int counts[4] = {0, 0, 0, 0};
  // The counts must be taken before the addition, because the position is computed from the layout
  // as it was.
  CountChannelTypes(output, counts);
  const int before = GDBChanNum(output);
  if (!MergeAddChannel(output, dataType)) return -1;
  // Other formats, and native files for which GDBHint is nonzero, take the new channel at the end.
  if (fp2type(output) != GDB_FORMAT_NATIVE || GDBHint(output)) return before + 1;
  // The native file keeps its channels grouped by type, 8U, 16S, 16U, 32R:
  // a new one goes at the end of its group.
  switch (dataType) {
    case 1:
      return counts[0] + 1;
    case 2:
      return counts[0] + counts[1] + 1;
    // With three 8U, one 16S, no 16U and two 32R channels, a new 16U channel becomes 3 + 1 + 0 + 1
    // = 5, and the two 32R channels move from 5 and 6 to 6 and 7.
    case 3:
      return counts[0] + counts[1] + counts[2] + 1;
    case 4:
      return before + 1;
    default:
      return 0;
  }
}

// Makes an empty segment or vector layer in the output for a source layer to be copied into, and
// returns its segment number. On failure it raises the error itself and returns 0, so the caller
// just skips the layer.
int MergeCreateTargetLayer(FILE* source, int sourceLayer, FILE* output, int layerType) {
  char name[16] = "Unknown";
  // The segment name is read from native sources only; for others, or when the read fails or gives
  // an empty name, the new layer is called "Unknown".
  if (fp2type(source) == GDB_FORMAT_NATIVE) {
    char state[4] = {0};
    char segName[16] = {0};
    int type = 0, start = 0, size = 0;
    if (IMPTrapCallHere([&] { IDBSegInfoIO(source, sourceLayer, 0, state, &type, segName, &start, &size); }) &&
        segName[0])
      snprintf(name, sizeof name, "%s", segName);
  }
  const GDBInfo_s* info = GDBGetFormatInfo(fp2type(output));
  int made = 0;
  IMPTrapCallHere([&] {
    // Vectors prefer the format's own layer creation, whose layer is then converted to a segment
    // number. A vector in a format without CreateLayer falls through to the general segment
    // creation below.
    if (layerType == GDB_SEG_VECTOR && info && info->CreateLayer) {
      if (GDBLayer_t* layer = GDBCreateLayer(output, name, "Exporting... Vectors", "")) made = GDBLayer2Segment(layer);
    } else if (info && info->SegCreate) {
      made = GDBSegCreate(output, name, NLSLookup("@ContentsNotSpecified:Contents Not Specified"), layerType);
    }
  });
  if (made > 0) return made;
  IMPSetErrno(0);
  IMPWithoutFatal([&] {
    IMPError(-1, 1, "Unable to identify target layer to copy %s %d on\nfile %s to on file\n%s.",
             GDBLayerTypeToShortName(layerType), sourceLayer, FileName(source), FileName(output));
  });
  return 0;
}

// Tests whether a format can hold the chosen layers. Returns an empty string when no objection was
// found, otherwise a message with one line for each kind of layer that was refused, however many
// layers of that kind there are.
std::string MergeFormatCheck(int format, const std::vector<MergeCheckedLayer>& layers) {
  const GDBInfo_s* info = GDBGetFormatInfo(format);
  // An unknown format has no info record, so all three raster abilities come out false and its
  // raster layers are refused.
  const bool byteIO = info && info->ByteChanIO;
  const bool intIO = info && info->IntChanIO;
  const bool realIO = info && info->RealChanIO;
  // A format that states no positive channel limit gets 100000, which in practice means no limit.
  const int maxChannels = info && info->Caps.MaxChannels > 0 ? info->Caps.MaxChannels : 100000;
  // One flag for each kind of layer, true while the kind is accepted. The index is also the
  // position in the table of message lines below, so a new kind needs both places changed
  // together.
  bool flag[20];
  for (bool& f : flag) f = true;
  // k counts raster layers of every data type, k16 those of type 2 or 3, and kv the vector layers;
  // the limits after the loop rest on these totals.
  int k = 0, k16 = 0, kv = 0;
  for (const MergeCheckedLayer& l : layers) {
    switch (l.layerType) {
      case GDB_LAYERTYPE_IMAGE:
        ++k;
        if (l.dataType == 1 && !byteIO) flag[0] = false;
        if (l.dataType == 2 || l.dataType == 3) {
          ++k16;
          if (!intIO) flag[1] = false;
        }
        if (l.dataType == 4 && !realIO) flag[2] = false;
        break;
      case GDB_SEG_BITMAP:
        if (!GDBFormatSupports(format, GDB_SEG_BITMAP)) flag[3] = false;
        break;
      case GDB_SEG_VECTOR:
        ++kv;
        // Vectors pass if the format can either create files or hand out layers; lacking just one
        // of the two is no objection.
        if (!info || (!info->Create && !info->GetLayer)) flag[4] = false;
        break;
      case GDB_SEG_SIGNATURE:
        flag[5] = false;
        break;
      case 140:
        if (!GDBFormatSupports(format, 140)) flag[6] = false;
        break;
      case GDB_SEG_GEOREF:
        flag[7] = false;
        break;
      case GDB_SEG_LUT:
        if (!GDBFormatSupports(format, GDB_SEG_LUT)) flag[8] = false;
        break;
      case GDB_SEG_BREAKPOINT_LUT:
        if (!GDBFormatSupports(format, GDB_SEG_BREAKPOINT_LUT)) flag[9] = false;
        break;
      case GDB_SEG_PCT:
        if (!GDBFormatSupports(format, GDB_SEG_PCT)) flag[10] = false;
        break;
      case GDB_SEG_BREAKPOINT_PCT:
        if (!GDBFormatSupports(format, GDB_SEG_BREAKPOINT_PCT)) flag[11] = false;
        break;
      case GDB_SEG_BINARY:
        flag[12] = false;
        break;
      case GDB_SEG_GCP:
        if (!GDBFormatSupports(format, GDB_SEG_GCP)) flag[13] = false;
        break;
      case GDB_SEG_ORBIT:
        flag[14] = false;
        break;
      case GDB_SEG_ARRAY:
        flag[15] = false;
        break;
      // This and the next three values all have 116 in their low 16 bits and differ in the bits
      // above. They are refused for any format that is checked, without asking what it supports.
      case 65652:
        flag[16] = false;
        break;
      case 131188:
        flag[17] = false;
        break;
      case 262260:
        flag[18] = false;
        break;
      case 524404:
        flag[19] = false;
        break;
      default:
        break;
    }
  }
  bool maxLayersNote = false, note16 = false, vectorNote = false;
  if (format == 47) {
    if (k > 1 && flag[1]) {
      flag[1] = false;
      maxLayersNote = true;
    }
  } else if (flag[0] && k > 0 && k > maxChannels) {
    // The limit counts rasters of all types together but is reported through slot 0, whose wording
    // the note switches from the 8-bit line to the "Maximum Layers" line.
    flag[0] = false;
    maxLayersNote = true;
  }
  // This format takes at most three rasters, of which at most one may be 16-bit. Four 8-bit layers
  // give the "Maximum Layers" line; two 16-bit layers give the "More then one 16-bit" line.
  if (format == 7) {
    if (k > 3 && flag[0]) {
      flag[0] = false;
      maxLayersNote = true;
    }
    if (flag[1] && k16 > 1) {
      flag[1] = false;
      note16 = true;
    }
  }
  // These formats take a single vector layer, so a second one turns the vector flag off even
  // though vectors as such are supported.
  if ((format == 65 || format == 52 || format == 137 || format == 18 || format == 51) && flag[4] && kv > 1) {
    flag[4] = false;
    vectorNote = true;
    maxLayersNote = false;
  }
  // The null entries at 0, 1 and 4 are the lines whose wording depends on a note; the loop below
  // picks their text itself and must not append the null.
  static const char* const lines[20] = {nullptr,
                                        nullptr,
                                        "Raster Layers Real 32-Bit\n",
                                        "Bitmap Layers\n",
                                        nullptr,
                                        "Signature Layers (only zyq Format)\n",
                                        "Text Layers\n",
                                        "Geo Layers (only  zyq Format)\n",
                                        "LUT Layers\n",
                                        "16 Bit LUT Layers\n",
                                        "PCT Layers\n",
                                        "16 Bit PCT Layers\n",
                                        "BIN Layers (only zyq Format)\n",
                                        "GCP Layers\n",
                                        "ORB Layers (only zyq Format)\n",
                                        "ARR Layers (only zyq Format)\n",
                                        "VEC Table Layers (only zyq Format)\n",
                                        "VEC Point Layers (only zyq Format)\n",
                                        "VEC ARC Layers (only zyq Format)\n",
                                        "VEC POLYGON Layers (only zyq Format)\n"};
  std::string listed;
  for (int i = 0; i < 20; ++i) {
    if (flag[i]) continue;
    if (i == 0)
      listed += maxLayersNote ? "Maximum Layers exceeded for this Format\n" : "Raster Layers 8-Bit\n";
    else if (i == 1)
      listed += note16 ? "More then one 16-bit Image Layer\n" : "Raster Layers 16-Bit\n";
    else if (i == 4)
      listed += vectorNote ? "More then one Vector Layer\n" : "Vector Layers\n";
    else
      listed += lines[i];
  }
  if (listed.empty()) return listed;
  return std::string("The specified Output File Format does not") + " support merging the following data:\n\n" +
         listed + " \n\nPlease remove the indicated layer type(s)" + "  or change Output File Format.";
}

// Tells whether the layer's rectangle meets the output's, with both compared in the output's
// system where a transform applies. Touching edges count as overlap. Only the upper-left and
// lower-right corners are transformed, so the result is a comparison of boxes, not of exact
// outlines.
int MergeLayerOverlapsOutput(ProjInfo_t* layer, ProjInfo_t* output, int layerPixels, int layerLines, int outputPixels,
                             int outputLines) {
  double lx0 = layer->ul_x, ly0 = layer->ul_y;
  double lx1 = lx0 + layerPixels * layer->pixel_x, ly1 = ly0 + layerLines * layer->pixel_y;
  const bool projectable = IsProjectable(layer->geosys, layer) || IsProjectable(output->geosys, output);
  // The same system needs no transform, whose rounding would part edges
  // that touch.
  const bool same = strcasecmp(layer->geosys, output->geosys) == 0;
  if (projectable && !same && !IsMetre(layer->geosys)) {
    // Both corners go into temporaries and are taken over together, so a failure on the second one
    // cannot leave a box with its corners in two different systems.
    double ax = 0, ay = 0, bx = 0, by = 0;
    if (GCTPTransform(layer, lx0, ly0, output, &ax, &ay) && GCTPTransform(layer, lx1, ly1, output, &bx, &by)) {
      lx0 = ax;
      ly0 = ay;
      lx1 = bx;
      ly1 = by;
    }
  }
  const double ox0 = output->ul_x, oy0 = output->ul_y;
  const double ox1 = ox0 + outputPixels * output->pixel_x, oy1 = oy0 + outputLines * output->pixel_y;
  // Compares one axis, with the sign telling which way its coordinates run. For y running down, a
  // layer from 100 to 50 and an output from 50 to 0 give max(50, 0) = 50 and min(100, 50) = 50, so
  // they touch and overlap. Both spans have to run in the direction of the layer's pixel size.
  auto overlaps = [](double a0, double a1, double b0, double b1, double sign) {
    if (sign >= 0) return std::min(a1, b1) >= std::max(a0, b0);
    return std::max(a1, b1) <= std::min(a0, b0);
  };
  return overlaps(lx0, lx1, ox0, ox1, layer->pixel_x) && overlaps(ly0, ly1, oy0, oy1, layer->pixel_y) ? 1 : 0;
}

// Works out pixel and line counts from bounds and pixel size, and adjusts one or the other when
// they do not divide evenly. Returns 0 with the structure untouched when a count would be too
// large. asked and answer belong to the caller, so the user's choice can be kept across several
// calls.
int MergeDatabaseSize(MergeSize* s, int* asked, int* answer, const std::function<int()>& ask) {
  double x0 = s->x0, y0 = s->y0, x1 = s->x1, y1 = s->y1;
  const double sx = s->px >= 0 ? 1 : -1, sy = s->py >= 0 ? 1 : -1;
  // Bounds that coincide are pulled apart a little so that the size stays above zero; y is moved
  // down, x to the right.
  if (std::fabs(x1 - x0) < 1e-7) x1 = x0 + 0.0001;
  if (std::fabs(y1 - y0) < 1e-7) y1 = y0 - 0.0001;
  // A pixel size of zero is replaced by 1 to keep the divisions below defined.
  double px = s->px == 0 ? 1 : s->px, py = s->py == 0 ? 1 : s->py;
  const double fx = std::fabs((x1 - x0) / px), fy = std::fabs((y1 - y0) / py);
  // A file holds at most 2^31 - 1 pixels and lines: larger sizes are
  // refused rather than wrapped.
  const double limit = static_cast<double>(std::numeric_limits<int32_t>::max());
  // The comparisons are written as negations so that a NaN is refused too, and they come before
  // the casts because converting an out-of-range double to an integer is undefined.
  if (!(fx + 0.5 <= limit) || !(fy + 0.5 <= limit)) return 0;
  // Rounds to the nearest whole count and keeps at least one pixel, so the divisions further down
  // never meet a zero.
  int64_t pixels = std::max<int64_t>(1, static_cast<int64_t>(fx + 0.5));
  int64_t lines = std::max<int64_t>(1, static_cast<int64_t>(fy + 0.5));
  // A fraction of up to 0.001 is simply dropped. Anything larger on either axis brings the
  // question, at most once while asked stays set, and the answer applies to both axes. Without an
  // ask function the answer is 0.
  if (fx - std::trunc(fx) > 0.001 || fy - std::trunc(fy) > 0.001) {
    if (!*asked) {
      *answer = ask ? ask() : 0;
      *asked = 1;
    }
    // Answer 0 keeps the bounds and stretches the pixel; any other keeps the pixel and moves the
    // far corner. For x from 0 to 100 at size 30 the count is 3, so the pixel becomes 33.33 in the
    // first case and x1 becomes 90 in the second.
    if (*answer == 0) {
      px = (x1 - x0) / static_cast<double>(pixels);
      py = (y1 - y0) / static_cast<double>(lines);
    } else {
      x1 = x0 + static_cast<double>(pixels) * sx * std::fabs(px);
      y1 = y0 + static_cast<double>(lines) * sy * std::fabs(py);
    }
  }
  s->x0 = x0;
  s->y0 = y0;
  s->x1 = x1;
  s->y1 = y1;
  // The sizes are handed back positive; the direction of an axis is afterwards found only in the
  // order of its bounds.
  s->px = std::fabs(px);
  s->py = std::fabs(py);
  s->pixels = pixels;
  s->lines = lines;
  return 1;
}

namespace {

// A scaled copy of one source channel in a temporary native file of the
// runtime's own naming: never a name a user's file could have.
class ScaledSource {
 public:
  // The file is closed before it is deleted. The name is set before creation is tried, so a partly
  // made file is removed as well.
  ~ScaledSource() {
    if (fp_) GDBClose(fp_);
    if (!name_.empty()) DKDelete(name_.c_str());
  }
  // Creates the one-channel copy and scales the source channel into the full range of the target
  // data type. The returned handle belongs to this object and ends with it. Call it once per
  // object, since a second call would overwrite the handle and name of the first.
  FILE* Make(FILE* source, int channel, int dataType, int scaling) {
    const char* temp = IMPRelTempNameExt(IMPGetTempDir(), "zyq");
    if (!temp) return nullptr;
    name_ = temp;
    int pixels = 0, lines = 0, channels = 0;
    GDBSizeInfo(source, &pixels, &lines, &channels);
    DKDelete(name_.c_str());
    fp_ = IMPWithoutFatal(
        [&] { return GDBCreate(GDB_FORMAT_NATIVE, name_.c_str(), pixels, lines, 1, dataType, "BAND"); });
    if (!fp_) return nullptr;
    ProjInfo_t projection{};
    // The reprojection reads this file in place of the source, so it needs the source's
    // georeferencing to land in the right spot.
    if (GDBProjectionIO(source, 0, &projection)) GDBProjectionIO(fp_, 1, &projection);
    ScalingOptions options{};
    snprintf(options.SFUNCT, sizeof options.SFUNCT, "%s", MergeScalingName(scaling));
    // Index 4 is "POW 2" in the table of scaling names and is the one choice that needs an
    // exponent other than 1.
    options.exponent = scaling == 4 ? 2.0f : 1.0f;
    options.outputRangeGiven = 1;
    // The output range is that of the target type: 0 to 255 for type 1, -32768 to 32767 for type
    // 2, and 0 to 65535 for the remaining type, 3.
    options.OUTRANGE[0] = dataType == 2 ? -32768.0f : 0.0f;
    options.OUTRANGE[1] = dataType == 1 ? 255.0f : dataType == 2 ? 32767.0f : 65535.0f;
    options.inputWindow = ChannelWindow{0, 0, pixels, lines};
    options.outputWindow = ChannelWindow{0, 0, pixels, lines};
    const int in = channel, out = 1;
    ScaleImage(&options, source, 1, &in, fp_, &out);
    return fp_;
  }

 private:
  FILE* fp_ = nullptr;
  std::string name_;
};

// True when the source type can hold values the target cannot. 8-bit values fit both 16-bit types,
// but signed and unsigned 16-bit do not fit each other, and a 32-bit real target takes everything
// unscaled.
bool NeedsScaling(int targetType, int sourceType) {
  if (targetType == 1) return sourceType != 1;
  if (targetType == 2) return sourceType == 4 || sourceType == 3;
  if (targetType == 3) return sourceType == 4 || sourceType == 2;
  return false;
}

// Fills a channel with one value, strip by strip (at least one line a
// strip, also on very wide channels).
void Prefill(FILE* output, int channel, float value, int pixels, int lines) {
  // Limits the buffer to about 16 MB of floats: 1000 pixels a line give 16777216 / 1000 / 4 = 4194
  // lines a strip. The inner max keeps a width of zero from dividing by zero.
  const int strip = std::max(1, 16777216 / std::max(1, pixels) / 4);
  std::vector<float> buffer(static_cast<size_t>(strip) * static_cast<size_t>(pixels), value);
  for (int y = 0; y < lines; y += strip) {
    // The last strip may be shorter; the same buffer serves because all its values are equal.
    const int rows = std::min(strip, lines - y);
    GDBRealChanIO(output, 1, 0, y, pixels, rows, buffer.data(), pixels, rows, 1, &channel);
  }
}

}  // namespace

namespace {

// The reprojection reports its strips through a function of the fraction
// alone: the run's progress while it reprojects.
const MergeProgress* gMergeRunProgress = nullptr;

// Passes the fraction on with the data pointer of the current run. The pointer is set just around
// each reprojection and is shared by the whole process, so two merges must not run at the same
// time.
void MergeStripProgress(double fraction) {
  if (gMergeRunProgress && gMergeRunProgress->progress)
    gMergeRunProgress->progress(fraction, nullptr, gMergeRunProgress->data);
}

}  // namespace

// Opens or creates the output, plans a target for each entry, lets the transfer copy what it
// handles, then scales and reprojects rasters and bitmaps one by one. Entries with target 0 get
// their new number written back. Returns 1 once the transfer has gone through; a single layer that
// fails is reported through warn and skipped without changing that result.
int MergeRunLayers(MergeSettings& settings, std::vector<MergeLayerEntry>& entries,
                   const std::function<void(const std::string&)>& warn, const MergeProgress* progress) {
  auto say = [&](const std::string& text) {
    if (warn) warn(text);
  };
  auto status = [&](const std::string& text) {
    if (progress && progress->status) progress->status(text);
  };
  // Each reprojection's bar starts again from nothing.
  auto restart = [&] {
    if (progress && progress->progress) progress->progress(0.0, nullptr, progress->data);
  };
  ProjInfo_t& outProj = settings.projection;
  if (!IsMetre(outProj.geosys) && !IsProjectable(outProj.geosys, &outProj)) {
    say(MergePrintf(
        NLSLookup("@DMG-DstWarning3:Output Projection `%s' is not reprojectable.\nPlease choose a valid world "
                  "projection."),
        outProj.geosys));
    return 0;
  }
  const bool native = settings.format == GDB_FORMAT_NATIVE;
  FILE* output = nullptr;
  // A file already there is opened for update, so its layers stay and it keeps its own
  // georeferencing; the projection is written to newly created files only.
  if (DKCheck(settings.name.c_str())) {
    output = IMPWithoutFatal([&] { return GDBOpen(settings.name.c_str(), "r+"); });
  } else {
    int count = 0, type = 1;
    // Other formats get all their raster channels at creation, in the highest type number among
    // the sources: types 1, 3 and 1 give three channels of type 3. A native file starts with none
    // and gains them one at a time during planning.
    if (!native)
      for (const MergeLayerEntry& e : entries)
        if (e.layerType == GDB_LAYERTYPE_IMAGE) {
          ++count;
          type = std::max(type, IMPWithoutFatal([&] { return GDBChanType(e.source, e.layerNumber); }));
        }
    output = IMPWithoutFatal([&] {
      return GDBCreate(settings.format, settings.name.c_str(), settings.pixels, settings.lines, count, type,
                       settings.options.c_str());
    });
    if (output) {
      GDBProjectionIO(output, 1, &outProj);
    } else {
      // Removes what a failed creation may have left. This sits in the creation branch, so an
      // existing file that would not open is never deleted.
      DKDelete(settings.name.c_str());
    }
  }
  if (!output) {
    say(MergePrintf(
        NLSLookup("@DMG-FileNotCreated:The file `%s'could not be created.\nThere is not enough disk space or "
                  "there was a write failure"),
        settings.name.c_str()));
    return 0;
  }
  // The error number decides after the transfer whether it succeeded, so nothing from opening the
  // file may linger in it.
  IMPSetErrno(0);

  // Each item keeps its own transfer entry: two items of the same source
  // channel stay two layers of the output.
  GDBTransferInfo* request = GDBCreateTransfer();
  request->fpDst = output;
  request->nDstFormat = settings.format;
  request->pszOptions = settings.options.c_str();
  request->pszWorkingText = "Exporting";
  request->pszDoneText = "Exported";
  request->nFlags = (request->nFlags & ~GDB_TRANSFER_GEOREF) | 0x54;
  if (progress && progress->progress) {
    request->pfnProgress = progress->progress;
    request->pProgressData = progress->data;
  }
  // Ties an entry to its transfer layer. It points into the entries vector, which must therefore
  // not grow or shrink during the run.
  struct Planned {
    MergeLayerEntry* entry;
    GDBTransferLayerInfo* layer;
  };
  std::vector<Planned> planned;
  int rasterCounter = 0;
  for (MergeLayerEntry& e : entries) {
    // The transfer works with the low 16 bits of the type: 65652 becomes 116.
    const int type = e.layerType & 0xFFFF;
    if (e.layerType == GDB_LAYERTYPE_IMAGE) {
      ProjInfo_t srcProj{};
      GDBProjectionIO(e.source, 0, &srcProj);
      // Metre to metre needs no projection. For other pairs the source's upper-left corner is
      // transformed as a trial, so that an impossible pair is skipped before a channel is made for
      // it.
      if (!(IsMetre(srcProj.geosys) && IsMetre(outProj.geosys))) {
        double x = 0, y = 0;
        if (!IsProjectable(srcProj.geosys, &srcProj)) {
          say(MergePrintf(
              NLSLookup("@DMG-SrcWarning1:Layer:%d from file:%s.`%s' is not reprojectable.\nThis source file "
                        "cannot be reprojected unless it is\nassigned a valid world projection."),
              e.layerNumber, FileName(e.source), srcProj.geosys));
          continue;
        }
        if (!GCTPTransform(&srcProj, srcProj.ul_x, srcProj.ul_y, &outProj, &x, &y)) {
          say(MergePrintf(NLSLookup("@DMG-DstWarning2:Layer:%d from file:%s.\nUnable to reproject from `%s' to "
                                    "`%s'.\nMost likely the ellipsoids are incompatible, or the\ntransformation is "
                                    "ill-defined at the origin.\n"),
                          e.layerNumber, FileName(e.source), srcProj.geosys, outProj.geosys));
          continue;
        }
      }
      // In a file just created in another format the channels already exist and are only numbered
      // below; a native file was created without any, so every target of 0 needs a new channel
      // there.
      const bool needsNew = native ? e.target == 0 : e.target == 0 && !e.newOutput;
      if (needsNew) {
        const int made = MergeAddOutputChannel(output, e.source, e.layerNumber, e.dataType);
        if (made <= 0) {
          say(MergePrintf(NLSLookup("@DMG-AddChan:Unable to add new image layer to file: %s\n."),
                          settings.name.c_str()));
          continue;
        }
        // A native file inserts the channel in its type's group: the
        // channels planned behind it move up one.
        for (Planned& p : planned)
          if (p.layer->nLayerType == GDB_LAYERTYPE_IMAGE && p.layer->nDstLayer >= made) {
            // For example, a 16S channel planned as 2 becomes 3 when a second 8U channel is
            // inserted at 2. The entry's target moves along so that both records name the same
            // channel.
            ++p.layer->nDstLayer;
            ++p.entry->target;
          }
        e.target = made;
      } else {
        // Hands out the ready-made channels in entry order, 1, 2, 3 and so on. An entry with a
        // target of its own still advances the count, while one skipped above does not.
        ++rasterCounter;
        if (e.newOutput && e.target == 0) e.target = rasterCounter;
      }
    } else if (e.target == 0) {
      const int made = MergeCreateTargetLayer(e.source, e.layerNumber, output, type);
      if (made == 0) continue;
      e.target = made;
    }
    GDBTransferLayerInfo* layer = GDBAddTransferLayer(request, e.source, type, e.layerNumber, nullptr, e.target);
    planned.push_back({&e, layer});
  }
  // Runs after all planning is finished, because a later insertion can still shift a channel
  // number and the fill would then hit the wrong channel.
  for (Planned& p : planned) {
    const int type = p.layer->nLayerType;
    // Of the bits 0x54 set on the request, this mask removes 0x10 and leaves 0x44 for rasters and
    // bitmaps.
    if (type == GDB_LAYERTYPE_IMAGE || type == GDB_SEG_BITMAP) p.layer->nFlags = request->nFlags & ~0x1A;
    // The fill has to come before the reprojection writes its pixels into the channel. A no-data
    // value of 0 causes no fill.
    if (type == GDB_LAYERTYPE_IMAGE && p.entry->hasNoData && p.entry->noData != 0.0f)
      Prefill(output, p.layer->nDstLayer, p.entry->noData, settings.pixels, settings.lines);
    if (p.entry->layerType == GDB_SEG_VECTOR && p.entry->clip) {
      GDBVertex lo{}, hi{};
      GDBLayer_t* source = IMPWithoutFatal([&] { return GDBGetLayer(p.entry->source, p.entry->layerNumber); });
      // Extents that are zero throughout are taken as absent, and such a layer is transferred
      // without clipping.
      if (source && IMPWithoutFatal([&] { return GDBGetExtents(source, &lo, &hi); }) &&
          (lo.x != 0 || lo.y != 0 || hi.x != 0 || hi.y != 0)) {
        p.layer->bClipGeo = 1;
        p.layer->dfClipX = outProj.ul_x;
        p.layer->dfClipY = outProj.ul_y;
        p.layer->dfClipWidth = settings.pixels * outProj.pixel_x;
        // Keeps the sign of the pixel height: 100 lines at -30 give a clip height of -3000,
        // measured from the upper-left corner.
        p.layer->dfClipHeight = settings.lines * outProj.pixel_y;
      }
    }
  }
  status("Starting Transfering Layers to the Output File");
  const int transferred = IMPWithoutFatal([&] { return GDBTransferLayers(request); });
  status("Finish Transfering Layers to the Output File");
  int done = 0;
  if (!transferred) {
  } else if (IMPErrno()) {
    say(MergePrintf(NLSLookup("@DMG-FileTransferWarning:Problem occurred during transfer operation!\n%s\n"),
                    IMPErrString() ? IMPErrString() : ""));
  } else {
    done = 1;
    for (Planned& p : planned) {
      MergeLayerEntry& e = *p.entry;
      const int type = p.layer->nLayerType;
      // The other kinds of layer are finished with the transfer; from here on only rasters and
      // bitmaps are worked on.
      if (type != GDB_LAYERTYPE_IMAGE && type != GDB_SEG_BITMAP) continue;
      // Lives for one pass of the loop, so the temporary file outlasts the reprojection that reads
      // it and is gone before the next layer starts.
      ScaledSource scaled;
      WarpOptions options;
      InitWarpOptions(&options);
      FILE* from = e.source;
      int32_t inChannel = e.layerNumber;
      const int32_t outChannel = p.layer->nDstLayer;
      if (type == GDB_LAYERTYPE_IMAGE) {
        const int srcType = GDBChanType(e.source, e.layerNumber);
        // The type is read from the output itself, since a channel made at creation has the common
        // type of the file and not necessarily that of the entry.
        const int dstType = GDBChanType(output, outChannel);
        if (NeedsScaling(dstType, srcType)) {
          status(MergePrintf("Scaling Layer:%d from File:%s", e.layerNumber, FileName(e.source)));
          FILE* temp = scaled.Make(e.source, e.layerNumber, dstType, e.scaling);
          if (!temp) {
            say(MergePrintf("Scaling Layer:%d from File:%s failed", e.layerNumber, FileName(e.source)));
            continue;
          }
          from = temp;
          // The scaled copy has a single channel, whatever number the source channel had.
          inChannel = 1;
        }
      } else {
        options.bitChannelInput = 1;
        options.bitmapOutput = 1;
      }
      options.inputFile = from;
      options.outputFile = output;
      options.channelCount = 1;
      // The options keep pointers to these local numbers, so both must stay alive until the
      // reprojection returns.
      options.inputChannels = &inChannel;
      options.outputChannels = &outChannel;
      options.resampling = e.resampling;
      options.sampleStep = e.sampling;
      if (progress) options.stripProgress = MergeStripProgress;
      gMergeRunProgress = progress;
      restart();
      status(MergePrintf(type == GDB_LAYERTYPE_IMAGE ? "Reprojecting Raster Layer:%d from File:%s"
                                                     : "Reprojecting Bitmap Layer:%d from File:%s",
                         e.layerNumber, FileName(e.source)));
      const int reprojected =
          IMPWithoutFatal([&] { return GCPReprojectImage(&options, MergeReprojectionOrder(e.order)); });
      gMergeRunProgress = nullptr;
      if (!reprojected) {
        say(MergePrintf(
            NLSLookup("@DMG-DstWarning2:Layer:%d from file:%s.\nUnable to reproject from `%s' to `%s'.\nMost "
                      "likely the ellipsoids are incompatible, or the\ntransformation is ill-defined at the "
                      "origin.\n"),
            e.layerNumber, FileName(e.source), "", outProj.geosys));
        // Clears the failure so that it is not mistaken for an error of the next layer.
        IMPSetErrno(0);
      }
      if (type == GDB_LAYERTYPE_IMAGE) {
        char text[81];
        // The channel description is cut to 80 characters, while the history entry below receives
        // the whole label.
        snprintf(text, sizeof text, "%s", e.label.c_str());
        IMPWithoutFatal([&] { GDBChanDescIO(output, 1, outChannel, text); });
        IMPWithoutFatal([&] { GDBWriteHistory(output, GDB_LAYERTYPE_IMAGE, outChannel, e.label.c_str()); });
      }
    }
    for (Planned& p : planned) {
      const int type = p.layer->nLayerType;
      // Rasters were described in the loop above; this pass names the segments, bitmaps included,
      // by the number kept in the entry.
      if (type == GDB_LAYERTYPE_IMAGE || p.entry->target == 0) continue;
      char text[81];
      snprintf(text, sizeof text, "%s", p.entry->label.c_str());
      IMPWithoutFatal([&] { GDBSegDescIO(output, 1, type, p.entry->target, text); });
    }
  }
  // Both early returns lie before the request is created, so every run that got an output passes
  // here and releases it along with the request.
  if (IMPHandleValid(output)) GDBClose(output);
  GDBDestroyTransfer(request);
  IMPSetErrno(0);
  return done;
}
