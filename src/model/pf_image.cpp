// The image group's process functions: sums, differences, products,
// quotients and one-input functions per layer, and the two routers that
// pass one input or another on by a parameter's value.
#include "model/pf_image.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/low/imperror.h"
#include "model/m_module.h"
#include "model/m_parameter.h"
#include "model/m_port.h"
#include "model/m_streaming.h"
#include "model/pf_frame.h"

namespace {

constexpr int kChannelLayer = 2;

// Two images, pixel by pixel: layer i of "Input1" with layer i of "Input2"
// into layer i of "Result1", as many layers as "Input1" has.
template <class Op>
int TwoImages(MModule* module, const char* historyFormat, bool usesParameter, Op op) {
  // Ports give the layer counts and files, chunks the pixel buffers under the same names. The op
  // gets p in every call, and operations that have no use for it ignore it.
  MPort* in1 = MRequirePort(module, "Input1");
  MPort* in2 = MRequirePort(module, "Input2");
  MPort* out = MRequirePort(module, "Result1");
  MSRChunk* x = MRequireChunk(module, "Input1");
  MSRChunk* y = MRequireChunk(module, "Input2");
  MSRChunk* r = MRequireChunk(module, "Result1");
  // Read on request alone, so that modules without an "InputParameter1" can use this template too.
  float p = usesParameter ? MParameterFloatOrZero(MRequireParameter(module, "InputParameter1")) : 0.0f;
  const int layers = in1->GetLayerCount(kMDefaultLayers);
  // Widened before multiplying, since 50000 by 50000 pixels would overflow an int.
  const size_t pixels = static_cast<size_t>(x->GetWidth()) * x->GetHeight();
  for (int i = 0; i < layers; ++i) {
    const float* a = x->GetFloatBuffer(i);
    const float* b = y->GetFloatBuffer(i);
    float* c = r->GetFloatBuffer(i);
    // A second input with fewer layers, or byte chunks, leaves the result
    // layer as it starts: zero.
    if (!a || !b || !c) continue;
    for (size_t k = 0; k < pixels; ++k) c[k] = op(a[k], b[k], p);
    char text[1024];
    // The format must take a file name and a layer number for each input, in this order. A longer
    // text is cut to fit the buffer, terminator included.
    std::snprintf(text, sizeof text, historyFormat, MLayerFileName(in1->GetLayerFile(i, kMDefaultLayers)).c_str(),
                  in1->GetLayerNumber(i, kMDefaultLayers),
                  MLayerFileName(in2->GetLayerFile(i, kMDefaultLayers)).c_str(),
                  in2->GetLayerNumber(i, kMDefaultLayers));
    MWriteHistoryOnce(out->GetLayerFile(i, kMDefaultLayers), kChannelLayer, out->GetLayerNumber(i, kMDefaultLayers),
                      text);
  }
  return 1;
}

// One image, pixel by pixel, into the result layer of the same position.
template <class Op>
int OneImage(MModule* module, const char* historyFormat, bool usesParameter, Op op) {
  // Follows the same steps as TwoImages with a single input, so the format takes one file name and
  // one layer number.
  MPort* in = MRequirePort(module, "Input1");
  MPort* out = MRequirePort(module, "Result1");
  MSRChunk* x = MRequireChunk(module, "Input1");
  MSRChunk* r = MRequireChunk(module, "Result1");
  float p = usesParameter ? MParameterFloatOrZero(MRequireParameter(module, "InputParameter1")) : 0.0f;
  const int layers = in->GetLayerCount(kMDefaultLayers);
  const size_t pixels = static_cast<size_t>(x->GetWidth()) * x->GetHeight();
  for (int i = 0; i < layers; ++i) {
    const float* a = x->GetFloatBuffer(i);
    float* c = r->GetFloatBuffer(i);
    // A layer without a float buffer on either side is passed over, and no history is written for
    // it.
    if (!a || !c) continue;
    for (size_t k = 0; k < pixels; ++k) c[k] = op(a[k], p);
    char text[1024];
    std::snprintf(text, sizeof text, historyFormat, MLayerFileName(in->GetLayerFile(i, kMDefaultLayers)).c_str(),
                  in->GetLayerNumber(i, kMDefaultLayers));
    MWriteHistoryOnce(out->GetLayerFile(i, kMDefaultLayers), kChannelLayer, out->GetLayerNumber(i, kMDefaultLayers),
                      text);
  }
  return 1;
}

// The routing value: read as a number, an empty text counting as 0.
float RoutingValue(MModule* module) { return MRequireParameter(module, "InputParameter1")->GetFloatValue(); }

}  // namespace

int ImageAddPF(MModule* module, void*) {
  return TwoImages(module, "%s layer %d  +  %s layer %d", false, [](float x, float y, float) { return x + y; });
}

int ImageSubPF(MModule* module, void*) {
  return TwoImages(module, "%s layer %d  -  %s layer %d", false, [](float x, float y, float) { return x - y; });
}

int ImageMulPF(MModule* module, void*) {
  return TwoImages(module, "%s layer %d  *  %s layer %d", false, [](float x, float y, float) { return x * y; });
}

// The parameter replaces quotients that have no defined value: with p = -1, 6 / 0 gives -1 and 6 /
// 2 gives 3. A NaN dividend over a valid divisor still gives NaN.
int ImageDivPF(MModule* module, void*) {
  // A NaN divisor is as undefined as a zero one.
  return TwoImages(module, "%s layer %d  /  %s layer %d", true,
                   [](float x, float y, float p) { return y != 0 && !std::isnan(y) ? x / y : p; });
}

// Adds all layers of "Input1" into the first layer of "Result1", so pixels of 2, 3 and 5 in three
// layers give 10. It does not go through the templates, which work layer by layer, and writes no
// history.
int ImageSumPF(MModule* module, void*) {
  MPort* in = MRequirePort(module, "Input1");
  MRequirePort(module, "Result1");
  MSRChunk* x = MRequireChunk(module, "Input1");
  MSRChunk* r = MRequireChunk(module, "Result1");
  float* sum = r->GetFloatBuffer(0);
  const float* first = x->GetFloatBuffer(0);
  if (!sum || !first) return 1;
  const size_t pixels = static_cast<size_t>(x->GetWidth()) * x->GetHeight();
  // The first layer is copied and not added, so the sum does not depend on what the result buffer
  // held; the loop therefore starts at layer 1.
  std::memcpy(sum, first, pixels * sizeof(float));
  for (int i = 1; i < in->GetLayerCount(kMDefaultLayers); ++i)
    if (const float* a = x->GetFloatBuffer(i))
      for (size_t k = 0; k < pixels; ++k) sum[k] += a[k];
  return 1;
}

int ImageNegPF(MModule* module, void*) {
  return OneImage(module, "Negative Image file %s layer %d", false, [](float x, float) { return -x; });
}

// Zero and NaN pixels take the parameter's value, so no infinity comes from a division by zero.
int ImageInvPF(MModule* module, void*) {
  return OneImage(module, "Inverse Image file %s layer %d", true,
                  [](float x, float p) { return x != 0 && !std::isnan(x) ? 1.0f / x : p; });
}

// Negative pixels and NaN both fail the comparison and take the parameter: with p = 0, 9 gives 3
// and -4 gives 0.
int ImageSqrPF(MModule* module, void*) {
  // -0.0 passes the test and keeps its sign.
  return OneImage(module, "Square Root Image file %s layer %d", true,
                  [](float x, float p) { return x >= 0 ? std::sqrt(x) : p; });
}

int ImageLg2PF(MModule* module, void*) {
  return OneImage(module, "Logarithm(2) Image file %s layer %d", true,
                  [](float x, float p) { return x > 0 ? std::log(x) : p; });
}

// Pixels are taken as radians, as std::sin expects; ImageCosPF does the same.
int ImageSinPF(MModule* module, void*) {
  return OneImage(module, "Sine Image file %s layer %d", false, [](float x, float) { return std::sin(x); });
}

int ImageCosPF(MModule* module, void*) {
  return OneImage(module, "Cosine Image file %s layer %d", false, [](float x, float) { return std::cos(x); });
}

// Copies the first layer's chunk to one of two outputs: "Result1" for a value above 0,
// "SecondResult1" for 0, a negative value or NaN. Just the chosen output's chunk is asked for, and
// the other is not touched.
int Image2IfPF(MModule* module, void*) {
  float p = RoutingValue(module);
  MSRChunk* x = MRequireChunk(module, "Input1");
  MSRChunk* target = MRequireChunk(module, p > 0 ? "Result1" : "SecondResult1");
  const float* from = x->GetFloatBuffer(0);
  float* to = target->GetFloatBuffer(0);
  if (from && to) std::memcpy(to, from, static_cast<size_t>(x->GetWidth()) * x->GetHeight() * sizeof(float));
  return 1;
}

// Chooses the output by the same test as Image2IfPF, but requires both ports and works on the
// files row by row, not on chunks, so it reports its own progress.
int ImageIfPF(MModule* module, void*) {
  MPort* in = MRequirePort(module, "Input1");
  MPort* first = MRequirePort(module, "Result1");
  MPort* second = MRequirePort(module, "SecondResult1");
  float p = RoutingValue(module);
  MPort* out = p > 0 ? first : second;
  FILE* source = in->GetLayerFile(0, kMDefaultLayers);
  FILE* target = out->GetLayerFile(0, kMDefaultLayers);
  if (!source) IMPError(-1, IMP_ERROR, "Cannot get port %s.\n", in->GetName());
  if (!target) IMPError(-1, IMP_ERROR, "Cannot get port %s.\n", out->GetName());
  // Taken into variables because the channel calls below want the address of a channel list, here
  // with one entry.
  int from = in->GetLayerNumber(0, kMDefaultLayers);
  int to = out->GetLayerNumber(0, kMDefaultLayers);
  const int width = GDBChanXSize(source), height = GDBChanYSize(source);
  std::vector<float> row(static_cast<size_t>(width));
  for (int y = 0; y < height; ++y) {
    module->SetProgress(static_cast<double>(y) / height, nullptr);
    GDBRealChanIO(source, 0, 0, y, width, 1, row.data(), width, 1, 1, &from);
    // The routing value is also added to each pixel, so with p = 3 a pixel of 10 reaches "Result1"
    // as 13.
    for (float& v : row) v += p;
    // Flag 1 writes where the 0 above reads. The row has the source's width, so the target is
    // filled to the source's size.
    GDBRealChanIO(target, 1, 0, y, width, 1, row.data(), width, 1, 1, &to);
  }
  module->SetProgress(1.0001, nullptr);
  return 1;
}

// Takes no ports or parameters and reports success, so a module bound to it has no effect on the
// data.
int CommentPf(MModule*, void*) { return 1; }
