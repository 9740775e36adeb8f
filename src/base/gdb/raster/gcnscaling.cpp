// Setting, parsing, printing, encoding and decoding a scaling, and recording it in the file's metadata or, for
// generated angle channels, in history; also the bilinear interpolation and channel clearing these tasks share.
#include "base/gdb/raster/gcnscaling.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/progress.h"
#include "base/low/stringlist.h"
#include "base/low/utilities.h"

namespace {

// Converts real values to channel numbers by dn = value * gain + offset and back, and writes both
// directions as metadata text. A setter or GCNInitScalingInfo fills the record first; encoding,
// decoding and the metadata calls then only read it. The angle call repeats the metadata call for
// each angle channel and adds a history line. This constant is the size below which a gain counts
// as zero and an offset is taken as exactly 0.
const double kTiny = 1e-9;

}  // namespace

GCNScalingInfo* GCNInitScalingInfo(GCNScalingInfo* info) {
  if (!info) return info;
  info->gain = 1.0;
  info->offset = 0;
  // Equal limits switch off the clamp in GCNEncodeScaling, so 0 and 0 mean unlimited, not a range
  // holding only 0.
  info->min_dn = 0;
  info->max_dn = 0;
  return info;
}

void GCNSetScalingInfo(GCNScalingInfo* info, double gain, double offset, int minDN, int maxDN) {
  info->gain = gain;
  info->offset = std::fabs(offset) < kTiny ? 0.0 : offset;
  info->min_dn = minDN;
  info->max_dn = maxDN;
}

// Solves the line through (a, minDN) and (b, maxDN). For a = -50, b = 50 and DNs 0 to 200 the gain
// is 200 / 100 = 2 and the offset (0 + 10000) / 100 = 100, so -50 encodes to 0 and 50 to 200. a
// and b must differ, since both formulas divide by b - a.
void GCNSetScalingInfoRange(GCNScalingInfo* info, double a, double b, int minDN, int maxDN) {
  const double gain = (maxDN - minDN) / (b - a);
  const double offset = (b * minDN - a * maxDN) / (b - a);
  GCNSetScalingInfo(info, gain, offset, minDN, maxDN);
}

// Fields without a part keep their old values, so the record should be initialised beforehand:
// "0.01, 5" sets gain and offset and leaves both limits alone. Parts after the fourth are ignored.
void GCNSetScalingInfoFromString(GCNScalingInfo* info, const char* text) {
  StringList parts = TokenizeDelim(text, ",");
  const int count = CountStringList(parts);
  if (count != 4) DebugOver(0, "GCNSetScalingInfoFromString: Invalid string format: %s\n", text ? text : "");
  if (count > 0) info->gain = std::atof(parts[0]);
  if (count > 1) info->offset = std::atof(parts[1]);
  if (count > 2) info->min_dn = std::atoi(parts[2]);
  if (count > 3) info->max_dn = std::atoi(parts[3]);
  DestroyStringList(parts);
}

void GCNPrintScalingInfo(const GCNScalingInfo* info) {
  DKPrintf("GCNScalingInfo: %p: Gain=%f, Offset=%f, MinDN=%d, MaxDN=%d\n", static_cast<const void*>(info), info->gain,
           info->offset, info->min_dn, info->max_dn);
}

// Only the size of the gain counts, so a negative gain, which reverses the DN order, is valid.
int GCNIsScalingInfoValid(const GCNScalingInfo* info) { return std::fabs(info->gain) > kTiny ? 1 : 0; }

const char* GCNGetScalingInfoString(const GCNScalingInfo* info) {
  return MkName("%f, %f, %d, %d", info->gain, info->offset, info->min_dn, info->max_dn);
}

// The result is not rounded; that is left to the caller. With gain 2, offset 100 and limits 0 to
// 200, the value 30 gives 160, and 70 gives 240, which is cut to 200.
double GCNEncodeScaling(const GCNScalingInfo* info, double value) {
  const double dn = value * info->gain + info->offset;
  if (info->min_dn == info->max_dn) return dn;
  if (dn >= info->max_dn) return info->max_dn;
  if (dn <= info->min_dn) return info->min_dn;
  return dn;
}

double GCNDecodeScaling(const GCNScalingInfo* info, int dn) {
  if (std::fabs(info->gain) < kTiny) {
    // A scaling without gain decodes nothing; with tracing on the record
    // is shown, and either way the answer is 0 rather than a division by 0.
    if (GetDebugMode() > 0) {
      Debug("GCNDecodeScaling: Gain is zero - scaling info is invalid.\n");
      GCNPrintScalingInfo(info);
    }
    return 0;
  }
  // Inverts the encoding but cannot undo the clamp: with gain 2 and offset 100, DN 200 decodes to
  // 50 even if 70 was encoded.
  return (dn - info->offset) / info->gain;
}

void GCNSetScalingMetadata(FILE* fp, int channel, const char* fileKey, const GCNScalingInfo* info) {
  GCNScalingInfo defaults;
  if (!info) info = GCNInitScalingInfo(&defaults);
  // Copied out of the rotating MkName buffer because the text is used across several metadata
  // calls.
  const std::string text = GCNGetScalingInfoString(info);
  if (fileKey) GDBSetMetaDataEntry(fp, 1, 0, fileKey, text.c_str());
  GDBSetMetaDataEntry(fp, 2, channel, "Scaling_Encode", text.c_str());
  // Without a gain the inverse would divide by zero, so only the encoding text is written; decode
  // entries already present stay as they are.
  if (!GCNIsScalingInfoValid(info)) return;
  char value[64];
  std::snprintf(value, sizeof value, "%17.10e", 1.0 / info->gain);
  GDBSetMetaDataEntry(fp, 2, channel, "Scaling_Decode_Gain", value);
  // Follows from (dn - offset) / gain = dn * (1 / gain) - offset / gain. Gain 2 and offset 100
  // give a decode gain of 0.5 and a decode offset of -50, so DN 160 returns 80 - 50 = 30.
  const double offset = -info->offset / info->gain;
  // Also catches the negative zero that an offset of 0 produces with a positive gain, which would
  // otherwise print with a minus sign.
  if (std::fabs(offset) < kTiny)
    std::snprintf(value, sizeof value, "%s", "0.0");
  else
    std::snprintf(value, sizeof value, "%17.10e", offset);
  GDBSetMetaDataEntry(fp, 2, channel, "Scaling_Decode_Offset", value);
}

void GCNSetAngleGenerationMetadataHistory(FILE* fp, const GCNAngleChannels* channels,
                                          const GCNScalingInfo* satelliteZenith, const GCNScalingInfo* satelliteAzimuth,
                                          const GCNScalingInfo* sunZenith, const GCNScalingInfo* sunAzimuth,
                                          const GCNScalingInfo* relativeAzimuth) {
  if (!channels) return;
  struct Angle {
    int channel;
    const GCNScalingInfo* info;
    const char* key;
    const char* history;
  };
  // Each row ties a channel to its scaling, its own file key and a history format. The format must
  // take two reals and then two integers, in the argument order of the snprintf below.
  const Angle angles[] = {
      {channels->satelliteZenith, satelliteZenith, "GCN_ANGLE_Scaling_Encode_SATELLITE_ZENITH",
       "SATELLITE ZENITH - S:%.3f,%.3f,%d,%d"},
      {channels->satelliteAzimuth, satelliteAzimuth, "GCN_ANGLE_Scaling_Encode_SATELLITE_AZIMUTH",
       "SATELLITE AZIMUTH - S:%.3f,%.3f,%d,%d"},
      {channels->sunZenith, sunZenith, "GCN_ANGLE_Scaling_Encode_SUN_ZENITH", "SUN ZENITH - S:%.3f,%.3f,%d,%d"},
      {channels->sunAzimuth, sunAzimuth, "GCN_ANGLE_Scaling_Encode_SUN_AZIMUTH", "SUN AZIMUTH - S:%.3f,%.3f,%d,%d"},
      {channels->relativeAzimuth, relativeAzimuth, "GCN_ANGLE_Scaling_Encode_REL_AZIMUTH",
       "REL AZIMUTH - S:%.3f,%.3f,%d,%d"},
  };
  for (const Angle& a : angles) {
    if (a.channel <= 0) continue;
    GCNScalingInfo defaults;
    // An angle without a scaling is recorded with the defaults, in metadata and history alike.
    const GCNScalingInfo* info = a.info ? a.info : GCNInitScalingInfo(&defaults);
    GCNSetScalingMetadata(fp, a.channel, a.key, info);
    char history[128];
    std::snprintf(history, sizeof history, a.history, info->gain, info->offset, info->min_dn, info->max_dn);
    GDBWriteHistory(fp, 2, a.channel, history);
  }
}

// Blends along x on both rows, then along y; z10 is the corner at fx = 1, fy = 0. Corners 0, 10,
// 20, 30 in parameter order with fx = 0.25 and fy = 0.5 give 2.5 and 22.5, hence 12.5.
double GCNInterpolate2D(double fx, double fy, double z00, double z10, double z01, double z11) {
  return ((1 - fx) * z00 + fx * z10) * (1 - fy) + fy * ((1 - fx) * z01 + fx * z11);
}

void GCNClearChannels(FILE* fp, int n, const int* channels, const double* values, int blockHeight) {
  if (n <= 0 || !channels || !values) return;
  if (blockHeight <= 0) blockHeight = 10;
  std::string text = "Clearing channels:";
  for (int i = 0; i < n; ++i) text += " " + std::to_string(channels[i]);
  const int width = GDBChanXSize(fp);
  const int height = GDBChanYSize(fp);
  if (width <= 0 || height <= 0) return;
  if (blockHeight > height) blockHeight = height;
  // Sized in size_t: wide images times many channels outgrow an int.
  const size_t pixels = static_cast<size_t>(blockHeight) * static_cast<size_t>(width);
  // Filled once, pixel-interleaved, and reused for every block, since all pixels get the same
  // values.
  std::vector<float> buffer(pixels * static_cast<size_t>(n));
  for (size_t p = 0; p < pixels; ++p)
    for (int c = 0; c < n; ++c)
      buffer[p * static_cast<size_t>(n) + static_cast<size_t>(c)] = static_cast<float>(values[c]);
  DKPrintf("\n");
  IMPTermProgressCounter(0, text.c_str(), 0);
  for (int line = 0; line < height; line += blockHeight) {
    // The last block may be shorter: 25 lines in blocks of 10 are written as 10, 10 and 5.
    const int lines = line + blockHeight <= height ? blockHeight : height - line;
    GDBRealChanIO(fp, 1, 0, line, width, lines, buffer.data(), width, lines, n, channels);
    IMPTermProgressCounter(std::min(0.99, static_cast<double>(line) / height), text.c_str(), 0);
  }
  IMPTermProgressCounter(0.99, text.c_str(), 0);
}
