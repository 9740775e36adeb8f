// The filter process functions: the module's parameters turned into the
// base library's transform, frequency, speckle, texture and relief
// requests over the input layers, with the history each leaves.
#include "model/pf_filters.h"

#include <strings.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/raster/chancheck.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chansize.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/imptrapcall.h"
#include "base/low/progress.h"
#include "base/low/random.h"
#include "base/low/utilities.h"
#include "base/proj/projinfo.h"
#include "base/raster/bitmapfilter.h"
#include "base/raster/fft2d.h"
#include "base/raster/sarfilters.h"
#include "base/raster/shadedrelief.h"
#include "base/raster/texture.h"
#include "base/raster/transforms.h"
#include "model/m_marshall.h"
#include "model/m_module.h"
#include "model/m_parameter.h"
#include "model/m_port.h"
#include "model/pf_frame.h"
#include "model/pf_portutil.h"

namespace {

// The kind of layer given to GDBWriteHistory, so that each entry is attached to a raster channel.
constexpr int kChannelLayer = 2;
constexpr int kReal = 4;

// Returns a string of its own, so callers can compare it or use its c_str() without holding on to
// the parameter.
std::string Text(MModule* module, const char* name) {
  const MParameter* p = MRequireParameter(module, name);
  return p->GetValue();
}
int Int(MModule* module, const char* name) { return MRequireParameter(module, name)->GetIntValue(); }
// A parameter without a value reads as 0. SARFILTPF and RELCPF rely on this and treat 0 as "not
// given" where they have a default.
float Float(MModule* module, const char* name) { return MParameterFloatOrZero(MRequireParameter(module, name)); }

int Progress(MModule* module, double fraction) {
  IMPProgressFunc progress = MModule::GetProgressFunction();
  // Without a progress function the answer is 1, the same as "carry on".
  return progress ? progress(fraction, "", module) : 1;
}

// Progress of one layer of n as a share of the whole run.
class LayerShare {
 public:
  // Layer i of n covers the stretch from i/n with length 1/n: for the second of four layers, i is
  // 1, the share starts at 0.25 and is 0.25 long. n is never 0 here because the objects are made
  // inside loops over n layers.
  LayerShare(MModule* module, int i, int n)
      : record_(
            IMPCreateCumulativeProgress(static_cast<double>(i) / n, 1.0 / n, MModule::GetProgressFunction(), module)) {}
  // The library uses the record through Data() while it runs, so the object has to live until the
  // call has returned.
  ~LayerShare() { std::free(record_); }
  LayerShare(const LayerShare&) = delete;
  LayerShare& operator=(const LayerShare&) = delete;
  void* Data() const { return record_; }

 private:
  void* record_;
};

// The text's code: "FIR" 0, "FMP" 1, "COS" 2, "WAL" 3, "HAD" 4; -1 for
// any other.
int TransformType(const std::string& text) {
  // The position in the table is the code, so the order is fixed: WindowTransform takes codes 0
  // and 1 for the Fourier transforms. The whole text must match, in any case.
  static const char* const names[] = {"FIR", "FMP", "COS", "WAL", "HAD"};
  for (int i = 0; i < 5; ++i)
    if (strcasecmp(text.c_str(), names[i]) == 0) return i;
  // The callers treat this differently: WindowTransform raises an error, while FFREQPF goes on
  // with code 0.
  return -1;
}

// The window of the module's parameters checked against the first input;
// false (logged) when it does not fit.
bool CheckedWindow(MModule* module, FILE* input, int window[4]) {
  window[0] = Int(module, "XOffset");
  window[1] = Int(module, "YOffset");
  window[2] = Int(module, "XSize");
  window[3] = Int(module, "YSize");
  // CheckWin reports a bad window by raising an error, which the trap turns into false. The sizes
  // are tested afterwards, since a window can come through the check and still be empty.
  if (!IMPTrapCallHere([&] { CheckWin(input, "DBIW", window); }) || window[2] <= 0 || window[3] <= 0) {
    // The trapped error has been dealt with, so it is cleared and cannot be mistaken for a later
    // one.
    IMPSetErrno(0);
    module->WriteToLog("Invalid window size entered.\n", 0);
    return false;
  }
  // The window is stored back as the check left it, so the module's parameters show what is really
  // transformed.
  MRequireParameter(module, "XOffset")->SetValueInt(window[0]);
  MRequireParameter(module, "YOffset")->SetValueInt(window[1]);
  MRequireParameter(module, "XSize")->SetValueInt(window[2]);
  MRequireParameter(module, "YSize")->SetValueInt(window[3]);
  return true;
}

ProjInfo_t Georef(FILE* fp) {
  ProjInfo_t georef;
  InitProjInfo(&georef, 0);
  GDBProjectionIO(fp, 0, &georef);
  return georef;
}

// The window's output: `count` new 32-bit real channels.
bool SetupOutput(MPort* output, int count, int width, int height, FILE* georefFile) {
  // Layers of an earlier run are dropped, so that the new channels count from 0 on the port.
  if (output->GetLayerCount(kMDefaultLayers) > 0) output->ClearLayers(kMDefaultLayers);
  const ProjInfo_t georef = Georef(georefFile);
  return output->SetupRasterLayers(count, width, height, kReal, &georef) != 0;
}

}  // namespace

namespace {

// Every input layer linked into one temporary file, deleted however the
// run ends.
class GatheredInput {
 public:
  // Links are collected first, then the file is created, and only then can the positions be turned
  // into channel numbers of that file. channels_[i] therefore stands for input layer i. File() is
  // null if the creation failed, which the callers test.
  explicit GatheredInput(MPort* input) {
    marshall_.Setup(nullptr);
    std::vector<int> positions;
    for (int i = 0; i < input->GetLayerCount(kMDefaultLayers); ++i)
      positions.push_back(
          marshall_.AddChannelLink(input->GetLayerFile(i, kMDefaultLayers), input->GetLayerNumber(i, kMDefaultLayers)));
    fp_ = marshall_.Create();
    for (int position : positions) channels_.push_back(marshall_.RemapChannel(position));
  }
  ~GatheredInput() { marshall_.Destroy(); }
  GatheredInput(const GatheredInput&) = delete;
  GatheredInput& operator=(const GatheredInput&) = delete;
  FILE* File() const { return fp_; }
  // The library requests keep pointers into this vector, so the object must outlive the call that
  // uses them.
  std::vector<int32_t>& Channels() { return channels_; }

 private:
  DBMarshall marshall_;
  FILE* fp_ = nullptr;
  std::vector<int32_t> channels_;
};

// Both directions of the window transform: the checked window, new 32-bit
// real channels of its size (the two of a Fourier spectrum, or one), the
// library's run and the history.
int WindowTransform(MModule* module, bool forward) {
  MPort* input = MRequirePort(module, "Input");
  MPort* output = MRequirePort(module, "Output");
  FILE* in = MRequireFirstFile(input);
  const std::string typeText = Text(module, "TransformType");
  const int type = TransformType(typeText);
  int window[4];
  // The window is checked before the transform type, so a bad window is logged and gives 0, while
  // an unknown type raises an error.
  if (!CheckedWindow(module, in, window)) return 0;
  if (type < 0) IMPError(-1, IMP_ERROR, "Parameter TransformType has an illegal value.\n");
  // Codes 0 and 1, "FIR" and "FMP", work with a pair of channels; the other three use a single
  // one.
  const bool fourier = type <= 1;
  // The inverse needs both halves of the spectrum, taken from the first two layers of the port.
  if (!forward && fourier && input->GetLayerCount(kMDefaultLayers) < 2)
    IMPError(-1, IMP_ERROR, "The %s transform needs two input layers.\n", typeText.c_str());
  // A pair from two files is read through one temporary file.
  std::unique_ptr<GatheredInput> gathered;
  // The inverse call takes one file for both channels, so gathering is needed only if the second
  // layer lies in another file than the first.
  if (!forward && fourier && input->GetLayerFile(1, kMDefaultLayers) != in) {
    gathered = std::make_unique<GatheredInput>(input);
    if (!gathered->File()) return 0;
  }
  // Only a forward Fourier transform makes two channels; its inverse and the other transforms make
  // one.
  if (!SetupOutput(output, forward && fourier ? 2 : 1, window[2], window[3], in)) return 0;
  FILE* out = output->GetLayerFile(0, kMDefaultLayers);
  const int channel = output->GetLayerNumber(0, kMDefaultLayers);
  // The result starts at the origin of the output: a window of 256 by 128 at offset 100, 50 is
  // written to 0, 0, 256, 128.
  const int outWindow[4] = {0, 0, window[2], window[3]};
  Progress(module, 0);
  IMPProgressFunc progress = MModule::GetProgressFunction();
  const int* layers = input->GetLayerNumbers(kMDefaultLayers);
  const std::string name = MLayerFileName(in);
  if (fourier && forward) {
    // The first channel receives the real part or magnitude, the second the imaginary part or
    // phase, depending on whether the type is 0 or 1.
    const int channels[2] = {channel, output->GetLayerNumber(1, kMDefaultLayers)};
    if (!FFT2DForward(type, in, layers, window, out, channels, outWindow, 1, progress, module)) return 0;
    GDBWriteHistory(out, kChannelLayer, channels[0],
                    MkName("Forward %s (%s): layer=%d, file %s", typeText.c_str(), type == 0 ? "Real" : "Mag",
                           layers[0], name.c_str()));
    GDBWriteHistory(out, kChannelLayer, channels[1],
                    MkName("Forward %s (%s): layer=%d, file %s", typeText.c_str(), type == 0 ? "Imag" : "Phase",
                           channels[1], name.c_str()));
  } else if (fourier) {
    // The history names the layers as the port numbers them, whereas the transform reads
    // sourcePair, which holds other numbers when the pair was gathered into the temporary file.
    const int pair[2] = {layers[0], layers[1]};
    FILE* source = gathered ? gathered->File() : in;
    const int* sourcePair = gathered ? gathered->Channels().data() : pair;
    if (!FFT2DInverse(type, source, sourcePair, window, out, &channel, outWindow, nullptr, 1, progress, module))
      return 0;
    GDBWriteHistory(out, kChannelLayer, channel,
                    MkName("Inverse %s: layers=%d,%d, file %s", typeText.c_str(), pair[0], pair[1], fp2filename(in)));
  } else {
    const int done =
        forward
            ? Transform2DForward(type, in, layers, window, out, channel, outWindow, 0, progress, module)
            : Transform2DInverse(type, in, layers[0], window, out, channel, outWindow, nullptr, 0, progress, module);
    if (!done) return 0;
    GDBWriteHistory(
        out, kChannelLayer, channel,
        MkName("%s %s: layer=%d, file %s", forward ? "Forward" : "Inverse", typeText.c_str(), channel, name.c_str()));
  }
  // Slightly more than 1, so the run is reported as finished even where the library's last report
  // stayed below it.
  Progress(module, 1.0001);
  return 1;
}

}  // namespace

// Forward and inverse share one body, so a change to the window check or the output setup reaches
// both process functions.
int FTFPF(MModule* module, void*) { return WindowTransform(module, true); }
int FTIPF(MModule* module, void*) { return WindowTransform(module, false); }

int FFREQPF(MModule* module, void*) {
  MPort* input = MRequirePort(module, "Input");
  MPort* output = MRequirePort(module, "Output");
  FILE* in = MRequireFirstFile(input);
  static const char* const filters[] = {"Butterworth HighPass", "Butterworth LowPass", "Gaussian HighPass",
                                        "Gaussian Lowpass"};
  const std::string filterText = Text(module, "FilterType");
  // 0 stays if the text matches none of the names. The comparison is exact, including case, and
  // the code is the position plus one: "Gaussian HighPass" is at position 2 and becomes 3.
  int filter = 0;
  for (int i = 0; i < 4; ++i)
    if (filterText == filters[i]) filter = i + 1;
  const int type = TransformType(Text(module, "TransformType"));
  int border = Int(module, "BorderWidth");
  // A negative border is taken as no border.
  if (border < 0) border = 0;
  const float cutoff = Float(module, "Cutoff_Freq");
  const int width = GDBChanXSize(in), height = GDBChanYSize(in);

  if (output->GetLayerCount(kMDefaultLayers) > 0) output->ClearLayers(kMDefaultLayers);
  const int n = input->GetLayerCount(kMDefaultLayers);
  // The request has room for one input file only, so all layers are linked into one, even if they
  // already share a file.
  GatheredInput gathered(input);
  if (!gathered.File()) return 0;
  std::vector<int32_t>& channels = gathered.Channels();
  // One output channel for each input layer, in the same order, all in the size of the first
  // input.
  if (!SetupOutput(output, n, width, height, in)) return 0;
  FILE* out = output->GetLayerFile(0, kMDefaultLayers);
  std::vector<int32_t> outChannels;
  for (int i = 0; i < n; ++i) outChannels.push_back(output->GetLayerNumber(i, kMDefaultLayers));
  Progress(module, 0);
  const int32_t window[4] = {0, 0, width, height};
  const int32_t origin[2] = {0, 0};
  // Value-initialised, so fields not set below are zero. The request holds only pointers to the
  // vectors and arrays, which all live until BitmapFilter returns.
  BitmapFilterRequest request{};
  request.inputFile = gathered.File();
  request.outputFile = out;
  request.channelCount = n;
  request.inputChannels = channels.data();
  request.outputChannels = outChannels.data();
  request.bitmapCount = 0;
  request.bitmapSegments = nullptr;
  request.window = window;
  request.outputOrigin = origin;
  request.Cutoff_Freq = cutoff;
  request.BorderWidth = border;
  request.FilterType = filter;
  // An unknown transform text is read as code 0, "FIR", instead of stopping the run.
  request.TransformType = type < 0 ? 0 : type;
  if (!BitmapFilter(&request, MModule::GetProgressFunction(), module)) return 0;
  for (int i = 0; i < n; ++i)
    GDBWriteHistory(out, kChannelLayer, outChannels[i],
                    MkName("CutOff %f,layer=%d, file %s", cutoff, channels[i],
                           MLayerFileName(input->GetLayerFile(i, kMDefaultLayers)).c_str()));
  Progress(module, 1.0001);
  return 1;
}

namespace {

// Layer i of the port, which must hold one there.
void LayerAt(MPort* port, int i, FILE** fp, int* number) {
  *fp = port->GetLayerFile(i, kMDefaultLayers);
  *number = port->GetLayerNumber(i, kMDefaultLayers);
  // Layers are numbered from 0 in the code but from 1 in the message.
  if (!*fp) IMPError(-1, IMP_ERROR, "Port %s holds no layer %d.\n", port->GetName(), i + 1);
}

// The input layers' count, which the output port must hold as many
// layers for.
int InputLayersWithOutputs(MPort* input, MPort* output) {
  const int n = input->GetLayerCount(kMDefaultLayers);
  // The functions that call this write into layers the port already holds and make none
  // themselves. More output layers than inputs are accepted, and the surplus is left alone.
  if (output->GetLayerCount(kMDefaultLayers) < n)
    IMPError(-1, IMP_ERROR, "Port Output holds %d layers for %d input layers.\n",
             output->GetLayerCount(kMDefaultLayers), n);
  return n;
}

}  // namespace

int SARFILTPF(MModule* module, void*) {
  MPort* input = MRequirePort(module, "Input");
  MPort* output = MRequirePort(module, "Output");
  MPort* mask = MRequirePort(module, "Mask");
  FILE* first = MRequireFirstFile(input);
  static const struct {
    const char* name;
    int code;
  } kFilters[] = {{"Enhanced Lee", SAR_ENHANCED_LEE},
                  {"Enhanced Frost", SAR_ENHANCED_FROST},
                  {"Lee", SAR_LEE},
                  {"Kuan", SAR_KUAN},
                  {"Frost", SAR_FROST},
                  {"Gamma", SAR_GAMMA_MAP},
                  {"Laplacian", SAR_LAPLACIAN},
                  {"Touzi", SAR_TOUZI},
                  {"Standard Deviation", SAR_STANDARD_DEVIATION},
                  {"Average", 9}};
  // The text is matched by its beginning and in any case, so "Lee" followed by further words still
  // selects the Lee filter. Once a code is found, later entries are skipped.
  const std::string text = Text(module, "FilterType");
  int filter = -1;
  // The longer names first, so that "Enhanced Lee" is not taken for "Lee".
  for (const auto& f : kFilters)
    if (filter < 0 && strncasecmp(text.c_str(), f.name, std::strlen(f.name)) == 0) filter = f.code;
  // An unknown filter is not fatal: it is logged and the Lee filter is used.
  if (filter < 0) {
    module->WriteToLog(("\n\nUnknown Filter Type: " + text).c_str(), 0);
    filter = SAR_LEE;
  }
  // The first two letters are enough to tell this filter from the others in the table, and they
  // decide which defaults and thresholds apply.
  const bool touzi = strncasecmp(text.c_str(), "To", 2) == 0;
  float looks = Float(module, "NumberLooks");
  if (looks == 0) looks = 1;
  float damping = Float(module, "DampFactor");
  // A damping of 0 counts as not given and becomes 0.5 for Touzi and 1 for the rest.
  if (damping == 0) damping = touzi ? 0.5f : 1.0f;
  float contour = 0, gradient = 0;
  // The two thresholds are read for Touzi only, with 0 replaced by 0.5 and 0.2; for the other
  // filters they stay 0.
  if (touzi) {
    contour = Float(module, "ContourThreshold");
    if (contour == 0) contour = 0.5f;
    gradient = Float(module, "GradientThreshold");
    if (gradient == 0) gradient = 0.2f;
  }
  // Only "AMP", in any case, selects amplitude; every other text means intensity.
  const int imageType = strcasecmp(Text(module, "ImageType").c_str(), "AMP") == 0 ? SAR_AMPLITUDE : SAR_INTENSITY;
  const bool masked = mask->IsConnected() && mask->GetLayerCount(kMDefaultLayers) > 0;
  const int n = InputLayersWithOutputs(input, output);
  Progress(module, 0);
  for (int i = 0; i < n; ++i) {
    // A fresh zeroed record for each layer, so nothing is carried over from the layer before.
    SARSpeckleParms_t p{};
    p.filterType = filter;
    LayerAt(input, i, &p.inputFile, &p.inputChannel);
    LayerAt(output, i, &p.outputFile, &p.outputChannel);
    p.maskFile = masked ? mask->GetLayerFile(0, kMDefaultLayers) : nullptr;
    p.maskSegment = masked ? mask->GetLayerNumber(0, kMDefaultLayers) : 0;
    // Every layer is processed in the size of the first input, so the layers are expected to match
    // it.
    p.width = GDBChanXSize(first);
    p.height = GDBChanYSize(first);
    p.FiltPixels = Int(module, "FiltPixels");
    p.FiltLines = Int(module, "FiltLines");
    p.ImageType = imageType;
    p.NumberLooks = looks;
    p.DampFactor = damping;
    p.ContourThreshold = contour;
    p.GradientThreshold = gradient;
    LayerShare share(module, i, n);
    // The first failure ends the run; layers filtered before it remain in the output.
    if (!SARSpeckleFilter(&p, IMPCumulativeProgress, share.Data())) return 0;
  }
  Progress(module, 1.0001);
  return 1;
}

int TEXPF(MModule* module, void*) {
  MPort* input = MRequirePort(module, "Input");
  MPort* output = MRequirePort(module, "Output");
  FILE* first = MRequireFirstFile(input);
  // The order is part of the interface: position plus one is the code passed to the library, so
  // "Contrast" at position 1 becomes 2. Each name is also that of the module parameter that
  // switches the measure on.
  static const char* const kMeasures[TEX_MEASURES] = {
      "Homogeneity",      "Contrast",    "Dissimilarity",    "Mean",        "Variance", "Entropy",
      "AngularSecMoment", "Correlation", "GLDVAngSecMoment", "GLDVEntropy", "GLDVMean", "GLDVContrast",
      "InverseDifference"};
  std::vector<int32_t> measures;
  for (int m = 0; m < TEX_MEASURES; ++m)
    if (Int(module, kMeasures[m]) != 0) measures.push_back(m + 1);
  const int width = GDBChanXSize(first), height = GDBChanYSize(first);

  if (output->GetLayerCount(kMDefaultLayers) > 0) output->ClearLayers(kMDefaultLayers);
  GatheredInput gathered(input);
  if (!gathered.File()) return 0;
  std::vector<int32_t>& channels = gathered.Channels();
  const int count = static_cast<int>(measures.size());
  FILE* out = nullptr;
  std::vector<int32_t> outChannels;
  // The port gets one channel for each chosen measure, not for each input layer. If none is
  // chosen, no raster is made, out stays null and the function still returns 1.
  if (count > 0) {
    const ProjInfo_t georef = Georef(first);
    if (!output->SetupRasterLayers(count, width, height, kReal, &georef)) return 0;
    out = output->GetLayerFile(0, kMDefaultLayers);
    for (int i = 0; i < count; ++i) outChannels.push_back(output->GetLayerNumber(i, kMDefaultLayers));
  }
  Progress(module, 0);

  int filterWidth = Int(module, "FiltPixels");
  int filterHeight = Int(module, "FiltLines");
  // The missing height is copied before the rounding below, so a width of 4 with height 0 becomes
  // 5 by 5.
  if (filterHeight == 0) filterHeight = filterWidth;
  // An even size has no centre pixel, so it is raised to the next odd one: 4 becomes 5, and 0
  // becomes 1.
  if (filterWidth % 2 == 0) ++filterWidth;
  if (filterHeight % 2 == 0) ++filterHeight;
  MParameter* spatPixel = MRequireParameter(module, "SpatPixel");
  MParameter* spatLine = MRequireParameter(module, "SpatLine");
  // Counts how many of the two offsets were entered. A single one is used for both directions, so
  // an entered SpatPixel of 2 alone gives 2, 2.
  int given = (spatPixel->HasValue() ? 1 : 0) + (spatLine->HasValue() ? 1 : 0);
  int dx = spatPixel->HasValue() ? spatPixel->GetIntValue() : 0;
  int dy = spatLine->HasValue() ? spatLine->GetIntValue() : 0;
  if (given == 1) {
    if (!spatPixel->HasValue()) dx = dy;
    if (!spatLine->HasValue()) dy = dx;
  }
  // An offset of 0, 0 would pair each pixel with itself, so it becomes 1, 1. An entry such as 0, 2
  // is kept.
  if (given == 0 || (dx == 0 && dy == 0)) dx = dy = 1;
  // Only a warning: the run goes on with the offsets as entered. Absolute values are compared
  // because an offset may be negative.
  if (std::abs(dx) >= filterWidth || std::abs(dy) >= filterHeight)
    module->WriteToLog("\n\nSpatial scale should not exceed filter size.", 0);

  TextureParms_t p{};
  p.inputFile = gathered.File();
  p.outputFile = out;
  // Empty vectors are passed as null instead of relying on what data() returns for them.
  p.inputChannel = channels.empty() ? nullptr : channels.data();
  p.outputChannels = outChannels.empty() ? nullptr : outChannels.data();
  p.measures = measures.empty() ? nullptr : measures.data();
  p.measureCount = count;
  p.width = width;
  p.height = height;
  p.filterWidth = filterWidth;
  p.filterHeight = filterHeight;
  p.spatialX = dx;
  p.spatialY = dy;
  p.greyLevels = Int(module, "GreyLevels");
  // A direction is taken as meant only when both offsets were entered; with one or none the
  // measures are made independent of direction.
  p.directionInvariant = given < 2 ? 1 : 0;
  IMPInitRandom(-1);
  if (count > 0 && !TextureMeasures(&p, MModule::GetProgressFunction(), module)) return 0;
  if (out) GDBSync(out);
  Progress(module, 1.0001);
  return 1;
}

int RELCPF(MModule* module, void*) {
  MPort* input = MRequirePort(module, "Input");
  MPort* output = MRequirePort(module, "Output");
  FILE* first = MRequireFirstFile(input);
  // The sign is dropped from the two ground sizes and the elevation step, so a negative entry
  // works like its positive counterpart.
  const double pixelGround = std::fabs(Float(module, "PixelGroundSize"));
  const double lineGround = std::fabs(Float(module, "LineGroundSize"));
  const double step = std::fabs(Float(module, "ElevationStep"));
  const float azimuth = Float(module, "LightAzimuth");
  const float elevation = Float(module, "LightElevation");
  const int width = GDBChanXSize(first), height = GDBChanYSize(first);
  const int n = InputLayersWithOutputs(input, output);
  Progress(module, 0);
  for (int i = 0; i < n; ++i) {
    ShadowCastParams p{};
    LayerAt(input, i, &p.inputFile, &p.inputChannel);
    LayerAt(output, i, &p.outputFile, &p.outputChannel);
    p.columns = width;
    p.height = height;
    // A ground size left at 0 is the layer's own georeferenced pixel size.
    const ProjInfo_t georef = Georef(p.inputFile);
    // The size comes from the parameter, else from the georeferencing, where pixel_y may be
    // negative, and finally falls back on 1 below. With no parameter and a pixel of 30, dx is 30
    // and p.p becomes 60.
    const double dx = pixelGround > 0 ? pixelGround : std::fabs(georef.pixel_x);
    const double dy = lineGround > 0 ? lineGround : std::fabs(georef.pixel_y);
    p.p = 2 * (dx > 0 ? dx : 1);
    p.q = 2 * (dy > 0 ? dy : 1);
    p.z = step > 0 ? step : 1;
    p.azimuth = azimuth;
    p.elevation = elevation;
    LayerShare share(module, i, n);
    if (!ShadowCast(&p, IMPCumulativeProgress, share.Data())) return 0;
    GDBWriteHistory(
        p.outputFile, kChannelLayer, p.outputChannel,
        MkName("Shaded relief from elevation channel %d file %s", p.inputChannel, MLayerFileName(first).c_str()));
    // Each layer is written out before the next begins, so finished layers are kept if a later one
    // fails.
    GDBSync(p.outputFile);
  }
  Progress(module, 1.0001);
  return 1;
}

namespace {

// The direction cosines of a field of that inclination and azimuth in
// degrees: cos I cos D, cos I sin D, sin I.
void Direction(float inclination, float azimuth, float cosines[3]) {
  // The factor is pi/180, turning degrees into radians. An inclination of 90 gives 0, 0, 1
  // whatever the azimuth, and inclination 60 with azimuth 0 gives 0.5, 0, 0.866. The sum of
  // squares is 1.
  const double i = inclination * 0.017453293, d = azimuth * 0.017453293;
  cosines[0] = static_cast<float>(std::cos(i) * std::cos(d));
  cosines[1] = static_cast<float>(std::cos(i) * std::sin(d));
  cosines[2] = static_cast<float>(std::sin(i));
}

// Each input layer through the potential-field operator of that kind into
// the output layer the port holds at its position, with its history.
int PotentialField(MModule* module, int kind) {
  MPort* input = MRequirePort(module, "Input");
  MPort* output = MRequirePort(module, "Output");
  FILE* first = MRequireFirstFile(input);
  // One record serves all layers. Only the fields of the chosen kind are filled, the others stay
  // zero.
  FFTFilterParms_t p{};
  p.kind = kind;
  float source[2] = {0, 0}, regional[2] = {0, 0};
  if (kind == FFT_CONTINUATION) {
    p.height = Float(module, "Z_Level");
  } else if (kind == FFT_VERTICAL_DERIVATIVE) {
    p.order = Int(module, "VertDifferentiation");
  } else {
    // The angles are kept beside the cosines because the history entry records them in degrees.
    source[0] = Float(module, "Src_Incl"), source[1] = Float(module, "Src_Azi");
    regional[0] = Float(module, "Reg_Incl"), regional[1] = Float(module, "Reg_Azi");
    Direction(regional[0], regional[1], p.field);
    Direction(source[0], source[1], p.source);
  }
  const ProjInfo_t georef = Georef(first);
  // The pixel size is taken from the first input and used for every layer; the sign is dropped
  // since pixel_y is often negative.
  p.pixelWidth = static_cast<float>(std::fabs(georef.pixel_x));
  p.pixelHeight = static_cast<float>(std::fabs(georef.pixel_y));
  // Written as a negated test so that NaN is refused along with zero, as every comparison with NaN
  // is false.
  if (!(p.pixelWidth > 0 && p.pixelHeight > 0))
    IMPError(-1, IMP_ERROR, "The input layers have no pixel size in their georeferencing.\n");
  // The full extent of the first input serves as both input and output window.
  const int window[4] = {0, 0, GDBChanXSize(first), GDBChanYSize(first)};
  const int n = InputLayersWithOutputs(input, output);
  Progress(module, 0);
  for (int i = 0; i < n; ++i) {
    FILE *in = nullptr, *out = nullptr;
    int inLayer = 0, outLayer = 0;
    LayerAt(input, i, &in, &inLayer);
    LayerAt(output, i, &out, &outLayer);
    {
      // The inner block ends the life of the progress share as soon as the filter is done, before
      // the history is written.
      LayerShare share(module, i, n);
      if (!FFTAndFilter(in, &inLayer, window, out, &outLayer, window, nullptr, &p, IMPCumulativeProgress, share.Data()))
        return 0;
    }
    const std::string name = MLayerFileName(in);
    if (kind == FFT_CONTINUATION)
      GDBWriteHistory(out, kChannelLayer, outLayer,
                      MkName("Layer=%d  Upward/Downward cont.,%d ZL=%.0f file %s", inLayer, window[3],
                             static_cast<double>(p.height), name.c_str()));
    else if (kind == FFT_VERTICAL_DERIVATIVE)
      GDBWriteHistory(out, kChannelLayer, outLayer,
                      MkName("Layer=%d, NTH=%d, file %s", inLayer, p.order, name.c_str()));
    else
      GDBWriteHistory(out, kChannelLayer, outLayer,
                      MkName("layer=%d,SRCANG=%.0f,%.0f REGANG=%.0f,%.0f, file %s", inLayer,
                             static_cast<double>(source[0]), static_cast<double>(source[1]),
                             static_cast<double>(regional[0]), static_cast<double>(regional[1]), name.c_str()));
    GDBSync(out);
    // The vertical derivative reports the end after each layer, the other two kinds once after the
    // last.
    if (kind == FFT_VERTICAL_DERIVATIVE) Progress(module, 1.0001);
  }
  if (kind != FFT_VERTICAL_DERIVATIVE) Progress(module, 1.0001);
  return 1;
}

}  // namespace

// The kind decides which parameters are read: Z_Level here, VertDifferentiation for the
// derivative, and the four source and regional angles for the reduction to the pole.
int FCONTPF(MModule* module, void*) { return PotentialField(module, FFT_CONTINUATION); }
int FVDIFPF(MModule* module, void*) { return PotentialField(module, FFT_VERTICAL_DERIVATIVE); }
int FRD2PPF(MModule* module, void*) { return PotentialField(module, FFT_REDUCE_TO_POLE); }
