// The conversion: the request checked, missing gain and incidence arrays found among the input's array segments, the
// model segments copied over, and the window converted a block of lines at a time.
#include "base/raster/sarsigma.h"

#include <strings.h>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/gdbtransfer.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/sensor/ephemeris.h"
#include "base/gdb/sensor/segdata.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/process.h"
#include "base/low/utilities.h"

namespace {

// Segment types looked up in the input: the orbit segment serves both to recognise the product and
// as a model segment to copy, and the array segments are where missing gain and incidence tables
// are searched.
enum { kOrbitSegment = 160, kGcpSegment = 214, kArraySegment = 181 };
// Stored where the chosen scale has no value: decibels of a power of 0 or less, or the amplitude
// of a negative power.
constexpr double kNoData = -10000.0;

// Gives an empty string, not null, for no file or no name, so the result can go straight to a %s.
const char* NameOf(FILE* fp) {
  const char* name = fp ? fp2filename(fp) : nullptr;
  return name ? name : "";
}

// Each problem of the request as its own warning; false when any.
bool CheckRequest(const SARSigmaInfo& r) {
  // Nothing returns early here: the checks run on after a refusal, so one call reports all the
  // problems. Those that need a file test for it first.
  bool ok = true;
  auto refuse = [&](int number, const char* text, auto... values) {
    IMPError(number, IMP_WARNING, NLSLookup(text), values...);
    ok = false;
  };
  if (r.nProcess != 0 && r.nProcess != 1)
    refuse(43, "@ErrInvalidValueForSARSigma-nProcess_NUM_:Error: Invalid value for SARSigma->nProcess: %d.",
           r.nProcess);
  if (r.nOutputAs < 0 || r.nOutputAs > 2)
    refuse(43, "@ErrInvalidValueForSATSigme-nOutputAs_NUM_:Error: Invalid value for SARSigma->nOutputAs: %d.",
           r.nOutputAs);
  if (!r.fpInput) refuse(159, "%s", NLSLookup("@ErrNoInputFileOpened:Error: No input file opened to process."));
  if (!r.fpOutput && !r.pszOutputName)
    refuse(159, "%s",
           NLSLookup("@ErrNoInputFileSpecifiedOrOpened:Error: No input file specified or opened to process."));
  if (r.fpOutput) {
    const char* name = r.pszOutputName ? r.pszOutputName : NameOf(r.fpOutput);
    if (r.nOutputChannel == 0)
      refuse(115,
             "@ErrOutputFileExistsAlready_FLN_ButNoLayer:Error: Output file exists already: %s\n       but no output "
             "layer was defined.",
             name);
    // The output may have the size of the window or of the whole input, and both numbers must
    // match the same candidate. For a 500 x 400 window of a 2000 x 3000 input, an output of 500 x
    // 400 or 2000 x 3000 passes, but 500 x 3000 is refused.
    if (r.fpInput) {
      int inW = 0, inH = 0, outW = 0, outH = 0;
      GDBSizeInfo(r.fpInput, &inW, &inH, nullptr);
      GDBSizeInfo(r.fpOutput, &outW, &outH, nullptr);
      if (!(outW == r.anWindow[2] && outH == r.anWindow[3]) && !(outW == inW && outH == inH))
        refuse(162,
               "@ErrExisting_FLN_MustSameDimAsInputFile_NUM_NUM_OrWindow_NUM_NUM_:Error: The existing output file "
               "%s\n       must have the same dimensions\n       as the input file            : %d pixels x %d "
               "lines\n       or the window being processed: %d pixels x %d lines.",
               name, inW, inH, r.anWindow[2], r.anWindow[3]);
    }
  }
  return ok;
}

// An alternating-polarisation product names itself "ASA_A..." in the
// second name of its orbit segment.
bool AlternatingPolarisation(FILE* fp) {
  if (GDBSegCount(fp, kOrbitSegment) <= 0) return false;
  GDBSatEphemeris orbit;
  // Cleared first because the release below runs even when the read was trapped halfway, and it
  // must then find null pointers rather than stack garbage.
  std::memset(&orbit, 0, sizeof orbit);
  bool asa = false;
  // An orbit segment that cannot be read names no product.
  IMPTrapHere([&] {
    if (GDBSatEphemerisIO(fp, 0, 0, &orbit) == 0) asa = strncasecmp(orbit.SceneID, "ASA_A", 5) == 0;
  });
  GDBSatEphemerisFree(&orbit);
  return asa;
}

// The array handed back becomes the request's property once FindArrays stores it, and FreeSARSigma
// releases it with free. It stays null when the read sets nothing, which CheckArrays then reports.
double* ReadArray(FILE* fp, int segment) {
  int dimensions = 0, sizes[8] = {};
  double* values = nullptr;
  GDBArrayIO(fp, 0, segment, &dimensions, sizes, &values);
  return values;
}

// Fills the missing arrays from the input's array segments: one of 9
// values is the gain offset; of those one input line long, the ones
// counted below the limit are gain tables and the one at the limit the
// incidence angles.
void FindArrays(SARSigmaInfo& r) {
  const bool backscatter = r.nProcess == 1;
  // Arrays already set are kept, including those found by an earlier run. A request used again for
  // another input therefore needs its old arrays released and set to null first. Incidence angles
  // count as missing only for backscatter.
  if (r.padfGainOffset && r.padfGainScaling && (r.padfIncidence || !backscatter)) return;
  int width = 0;
  GDBSizeInfo(r.fpInput, &width, nullptr, nullptr);
  const bool asa = AlternatingPolarisation(r.fpInput);
  // Position of the incidence array among those one line long: the third when two gain tables come
  // before it, otherwise the second.
  const int limit = asa ? 3 : 2;
  int counted = 0;
  for (int s = GDBSegNext(r.fpInput, kArraySegment, 0); s > 0; s = GDBSegNext(r.fpInput, kArraySegment, s)) {
    int dimensions = 0, sizes[8] = {};
    // First only the dimensions are asked for, with no place for values, so arrays of other sizes
    // are passed over without loading them.
    GDBArrayIO(r.fpInput, -1, s, &dimensions, sizes, nullptr);
    // An array without dimensions gets size 0 and so matches nothing; 64 bits keep the product of
    // several sizes from overflowing an int.
    int64_t size = dimensions > 0 ? 1 : 0;
    for (int d = 0; d < dimensions && d < 8; ++d) size *= sizes[d];
    if (size == 9) {
      if (!r.padfGainOffset) r.padfGainOffset = ReadArray(r.fpInput, s);
    } else if (size == width) {
      ++counted;
      if (counted < limit) {
        // With two gain tables the first belongs to channel 1 and the second to channel 2. For
        // channel 2 the first is skipped, so array 1 is ignored, array 2 becomes the gain table
        // and array 3 the incidence angles.
        if (!r.padfGainScaling && !(asa && r.nFirstChannel == 2 && counted == 1))
          r.padfGainScaling = ReadArray(r.fpInput, s);
      } else if (counted == limit && !r.padfIncidence && backscatter) {
        r.padfIncidence = ReadArray(r.fpInput, s);
      }
    }
  }
}

// Runs after FindArrays, so a null here means neither the caller nor the input supplied the array.
// Convert indexes these arrays without testing them again.
bool CheckArrays(const SARSigmaInfo& r) {
  const char* name = NameOf(r.fpInput);
  bool ok = true;
  if (!r.padfGainOffset) {
    IMPError(23, IMP_WARNING,
             NLSLookup("@ErrSegmentContainingGainOffsetNotReadExistOn_EXP_:Error: The segment containing the gain "
                       "offset\n       was not read or does not exist on %s\n"),
             name);
    ok = false;
  }
  if (!r.padfGainScaling) {
    IMPError(23, IMP_WARNING,
             NLSLookup("@ErrSegmentContainingGainScalingTableNotReadExistOn_EXP_:Error: The segment containing the "
                       "gain scaling table\n       was not read or does not exist on %s\n"),
             name);
    ok = false;
  }
  if (r.nProcess == 1 && !r.padfIncidence) {
    IMPError(23, IMP_WARNING,
             NLSLookup("@ErrSegContainingIncidenceAngles_EXP_:Error: The segment containing the incidence angles\n  "
                       "     was not read or does not exist on %s.\n       These can be generated with the TAVOLEX "
                       "program\n       prior to this point for restoring Sigma Nought.\n"),
             name);
    ok = false;
  }
  return ok;
}

// Copies the orbit and GCP segments of the input into the output where
// it has none of that kind.
void CopyModelSegments(FILE* input, FILE* output, bool always) {
  GDBTransferInfo* t = GDBCreateTransfer();
  // Destroys the transfer when the scope is left, whether or not anything was queued.
  struct Owner {
    GDBTransferInfo* t;
    ~Owner() { GDBDestroyTransfer(t); }
  } owner{t};
  t->fpDst = output;
  for (int type : {kOrbitSegment, kGcpSegment}) {
    // A newly created output passes true for always and skips this test; an existing one keeps the
    // segments it has, judged separately for each type.
    if (!always && GDBSegCount(output, type) > 0) continue;
    for (int s = GDBSegNext(input, type, 0); s > 0; s = GDBSegNext(input, type, s))
      GDBAddTransferLayer(t, input, type, s, nullptr, 0);
  }
  if (t->nLayerCount > 0) GDBTransferLayers(t);
}

int Convert(SARSigmaInfo& r) {
  if (!CheckRequest(r)) return 0;
  FindArrays(r);
  if (!CheckArrays(r)) return 0;
  const int x0 = r.anWindow[0], y0 = r.anWindow[1], width = r.anWindow[2], height = r.anWindow[3];
  const int channels = r.nChannels == 2 ? 2 : 1;
  // Lines per block, from 60 percent of the reported memory and 4 bytes per input sample. With
  // 1,000,000 bytes, a width of 1000 and complex data this is 600,000 / 8000 = 75 lines.
  int64_t lines = static_cast<int64_t>(0.6 * static_cast<double>(IMPGetMemory(nullptr)) /
                                       (static_cast<double>(width) * channels * 4));
  if (lines < 1) {
    IMPError(67, IMP_WARNING, "%s",
             NLSLookup("@ErrNotEnoughMemoryAlloc:Error: Not enough memory could be allocated.\n"));
    return 0;
  }
  if (lines > height) lines = height;
  int inW = 0, inH = 0;
  GDBSizeInfo(r.fpInput, &inW, &inH, nullptr);
  // Model segments are copied as they stand, with no shift for a window offset, so they go along
  // only when the window is the entire input.
  const bool whole = x0 == 0 && y0 == 0 && width == inW && height == inH;
  FILE* out = r.fpOutput;
  int outChannel = r.nOutputChannel;
  // Closes only a file created here, on each return below. An output supplied by the caller is
  // never put into it and stays open.
  struct Created {
    FILE* fp = nullptr;
    ~Created() {
      if (fp) GDBClose(fp);
    }
  } created;
  if (out) {
    if (out != r.fpInput && whole && (GDBSegCount(out, kOrbitSegment) == 0 || GDBSegCount(out, kGcpSegment) == 0))
      CopyModelSegments(r.fpInput, out, false);
    const int type = GDBChanType(out, outChannel);
    // Only a warning: the conversion goes on into the integer channel, with the message number
    // derived from the channel type.
    if (type >= GDB_CHAN_8U && type <= GDB_CHAN_16U) IMPErrMsg(36 + type, IMP_WARNING);
  } else {
    out = created.fp = GDBCreate(3, r.pszOutputName, width, height, 1, GDB_CHAN_32R, "");
    if (!out) return 0;
    if (whole) CopyModelSegments(r.fpInput, out, true);
    outChannel = 1;
  }
  IMPProgressFunc progress = r.pfnProgress ? r.pfnProgress : IMPDummyProgress;
  // A stop is not a failure, so it returns 1 here and inside the loop.
  if (!progress(-1.0, nullptr, r.pProgressData)) return 1;
  if (r.bHistory) GDBWriteHistory(out, 2, outChannel, nullptr);

  const int list[2] = {r.nFirstChannel, r.nSecondChannel};
  // The input block is interleaved by pixel, so for complex data the real and imaginary parts lie
  // side by side, at v[0] and v[1] below.
  std::vector<float> in(static_cast<size_t>(lines) * width * channels), block(static_cast<size_t>(lines) * width);
  const double g0 = r.padfGainOffset[0];
  const bool complex = channels == 2, backscatter = r.nProcess == 1;
  for (int y = 0; y < height; y += static_cast<int>(lines)) {
    const int n = static_cast<int>(std::min<int64_t>(lines, height - y));
    GDBRealChanIO(r.fpInput, 0, x0, y0 + y, width, n, in.data(), width, n, channels, list);
    for (int l = 0; l < n; ++l) {
      for (int i = 0; i < width; ++i) {
        const float* v = &in[(static_cast<size_t>(l) * width + i) * channels];
        // The tables hold one value per input column, hence the window offset is added; the output
        // column is i alone.
        const double g = r.padfGainScaling[x0 + i];
        // Complex data: squared magnitude over squared gain, so (3, 4) with gain 5 gives 25 / 25 =
        // 1, or 0 dB. Detected data: the offset is added to the square and the gain divides once,
        // so 20 with offset 100 and gain 50 gives 500 / 50 = 10, or 10 dB.
        double p = complex ? (static_cast<double>(v[0]) * v[0] + static_cast<double>(v[1]) * v[1]) / (g * g)
                           : (static_cast<double>(v[0]) * v[0] + g0) / g;
        // Degrees to radians, then the sine: at 30 degrees the power 10 becomes 5, about 6.99 dB.
        if (backscatter) p *= std::sin(r.padfIncidence[x0 + i] * 0.017453292519943295);
        double o = p;
        // Zero power has no logarithm but does have a root, so the two tests differ at 0. Power
        // output is stored unchanged.
        if (r.nOutputAs == 0) o = p > 0 ? 10 * std::log10(p) : kNoData;
        if (r.nOutputAs == 1) o = p >= 0 ? std::sqrt(p) : kNoData;
        block[static_cast<size_t>(l) * width + i] = static_cast<float>(o);
      }
      // Stopping here drops the current block, which is written only after its last line. Earlier
      // blocks stay in the output, and neither the no-data entry nor the closing history text is
      // added.
      if (!progress(static_cast<double>(y + l) / height, nullptr, r.pProgressData)) return 1;
    }
    GDBRealChanIO(out, 1, 0, y, width, n, block.data(), width, n, 1, &outChannel);
  }
  progress(1.0, nullptr, r.pProgressData);
  if (r.nOutputAs == 0) GDBSetMetaDataEntry(out, 2, outChannel, "NO_DATA_VALUE", MkName("%f", kNoData));
  if (r.bHistory) {
    const char* process = backscatter ? "backscatter" : "brightness";
    const char* as = r.nOutputAs == 0 ? "DB" : r.nOutputAs == 1 ? "AMP" : "POW";
    const char* text =
        complex ? MkName("Radar %s (%s) from channels %d + %d on %s", process, as, r.nFirstChannel, r.nSecondChannel,
                         NameOf(r.fpInput))
                : MkName("Radar %s (%s) from channel %d on %s", process, as, r.nFirstChannel, NameOf(r.fpInput));
    GDBWriteHistory(out, 2, outChannel, text);
  }
  return 1;
}

}  // namespace

// Zeroed memory already means brightness in decibels with no files and no arrays. Channels and
// window still have to be filled in. The result is null when memory runs out.
SARSigmaInfo* CreateSARSigma() {
  auto* r = static_cast<SARSigmaInfo*>(std::calloc(1, sizeof(SARSigmaInfo)));
  if (r) r->bHistory = 1;
  return r;
}

// Accepts null, and unset arrays are harmless to free. The files and the output name are left to
// the caller.
void FreeSARSigma(SARSigmaInfo* r) {
  if (!r) return;
  std::free(r->padfGainOffset);
  std::free(r->padfGainScaling);
  std::free(r->padfIncidence);
  std::free(r);
}

// An error raised during the conversion ends at this trap and becomes 0, the same value as a
// refused request.
int SARSigma(SARSigmaInfo* r) {
  if (!r) return 0;
  return IMPTrapValue(0, [&] { return Convert(*r); });
}
