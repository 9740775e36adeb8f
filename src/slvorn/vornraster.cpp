// The raster modelling intrinsics: a channel's elevations routed downhill
// into a cumulative channel (one unit per pixel) or into a channel of flow
// directions, optionally inside a mask channel.
#include "slvorn/vornraster.h"

#include <cstdio>
#include <functional>
#include <memory>

#include "base/gdb/raster/chansize.h"
#include "base/low/fptable.h"
#include "base/raster/ratdem.h"
#include "slvorn/vorndb.h"
#include "slvorn/vorndeclare.h"
#include "slvorn/vornexec.h"
#include "slvorn/vornintrinsic.h"
#include "slvorn/vornsymbols.h"

namespace {

// Lines the block buffers keep: the flow passes work on windows of them.
constexpr int kFlowBufferLines = 64;

int Int(const VORNNode* v) { return v && v->kind == VORN_NUMBER ? static_cast<int>(v->value.number) : 0; }

// The file of the script and its channel count, or null after the error.
FILE* WritableRaster(VORNNode* specifier, int& channels, const char* intrinsic) {
  FILE* file = EvalFileSpecifier(specifier, -1);
  if (!file) return nullptr;
  int pixels = 0, lines = 0;
  channels = 0;
  VORNQuietly([&] { GDBSizeInfo(file, &pixels, &lines, &channels); });
  if (!fpTestFlag(file, 2)) {
    ScriptError(608, "%s() needs a file open for writing.", intrinsic);
    return nullptr;
  }
  return file;
}

bool ChannelsValid(int channels, std::initializer_list<int> wanted) {
  for (int c : wanted)
    if (c < 1 || c > channels) {
      ScriptError(608, "Invalid Channel Number");
      return false;
    }
  return true;
}

// The mask of the run: the channel given, or every pixel.
std::unique_ptr<RATProcessingImage> MaskOf(FILE* file, int channel, const RATImage& dem) {
  if (channel > 0)
    return std::make_unique<RATNeighbor>(file, channel, 0, RAT_BUFFER_LINES, kFlowBufferLines, nullptr, "MaskRaster");
  return std::make_unique<RATNeighbor>(dem.ChanXSize(), dem.ChanYSize(), dem.PixelXSize(), dem.PixelYSize(), 1.0,
                                       nullptr, "MaskRaster");
}

// Runs the body over the elevations, the output channel and the mask the
// arguments name (file, elevation channel, output channel [, mask
// channel]); the body's result, or -1 after a script error.
int OverElevations(int argc, VORNNode** argv, const char* intrinsic,
                   const std::function<int(FILE*, RATDEM&, int, RATProcessingImage&)>& body) {
  int channels = 0;
  FILE* file = WritableRaster(argv[0], channels, intrinsic);
  const int demChannel = Int(argv[1]), outChannel = Int(argv[2]);
  const int maskChannel = argc > 3 ? Int(argv[3]) : 0;
  if (!file || !ChannelsValid(channels, {demChannel, outChannel}) ||
      (maskChannel && !ChannelsValid(channels, {maskChannel})))
    return -1;
  int result = -1;
  const bool ok = VORNQuietly([&] {
    RATDEM dem(file, demChannel, RAT_BUFFER_LINES, kFlowBufferLines, nullptr, "DEMRaster");
    auto mask = MaskOf(file, maskChannel, dem);
    result = body(file, dem, outChannel, *mask);
  });
  if (!ok) {
    ScriptError(608, "%s() failed.", intrinsic);
    return -1;
  }
  return result;
}

// SumRasterDirectionaly(file, elevation channel, cumulative channel [, mask
// channel]): the result code of the flow accumulation (0 success).
VORNNode* SumRasterDirectionaly(int argc, VORNNode** argv) {
  return NewNumberValue(OverElevations(
      argc, argv, "SumRasterDirectionaly", [](FILE* file, RATDEM& dem, int channel, RATProcessingImage& mask) {
        RATNeighbor cumulative(file, channel, 0, RAT_BUFFER_LINES, kFlowBufferLines, nullptr, "CumulativeRaster");
        RATNeighbor amounts(4, dem.ChanXSize(), dem.ChanYSize(), dem.PixelXSize(), dem.PixelYSize(), RAT_BUFFER_LINES,
                            kFlowBufferLines, nullptr, "RATSumRaster");
        amounts.FillTheImage(1.0);
        cumulative.CopyValues(amounts);
        return dem.SumRaster(amounts, cumulative, mask);
      }));
}

// CreateFlowDirectionRaster(file, elevation channel, direction channel [,
// mask channel]): neighbour numbers 0 (north) to 7 clockwise, 8 where the
// flow ends; the number of such pixels.
VORNNode* CreateFlowDirectionRaster(int argc, VORNNode** argv) {
  return NewNumberValue(OverElevations(argc, argv, "CreateFlowDirectionRaster",
                                       [](FILE* file, RATDEM& dem, int channel, RATProcessingImage& mask) {
                                         RATDirection directions(file, channel, RAT_NEIGHBOR, RAT_BUFFER_LINES,
                                                                 kFlowBufferLines, nullptr, "DirectionRaster");
                                         return dem.CreateFlowDirectionRaster(directions, mask);
                                       }));
}

}  // namespace

void VORNRegisterRasterModelIntrinsics() {
  AddIntrinsic("SumRasterDirectionaly", SumRasterDirectionaly, "FNN!N");
  AddIntrinsic("CreateFlowDirectionRaster", CreateFlowDirectionRaster, "FNN!N");
}
