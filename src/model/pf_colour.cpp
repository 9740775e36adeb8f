// The colour transforms' arithmetic and their process functions, which
// share one frame: three inputs read row by row, transformed in place and
// written to three new one-channel outputs.
#include "model/pf_colour.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/raster/chancheck.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/low/imperror.h"
#include "base/low/vocabulary.h"
#include "base/proj/projinfo.h"
#include "base/raster/rgbihs.h"
#include "model/m_module.h"
#include "model/m_parameter.h"
#include "model/m_port.h"
#include "model/pf_frame.h"

namespace {

// Hue is handled in degrees, while std::sin and std::cos take radians.
constexpr double kRadians = 0.017453292519943295;
// 1/sqrt(6), 1/sqrt(2) and 1/sqrt(3) are the coefficients of an orthonormal change of axes, with
// the grey diagonal of the RGB cube as one of them.
constexpr double kInvSqrt6 = 0.408248290463863;
constexpr double kInvSqrt2 = 0.7071067811865476;
constexpr double kInvSqrt3 = 0.5773502691896257;

// Brings a hue in degrees into 0 up to but not including 360. std::fmod keeps the sign of its
// argument, so -30 stays -30 and needs the added turn to become 330; 725 becomes 5.
double WrapHue(double h) {
  h = std::fmod(h, 360.0);
  if (h < 0) h += 360.0;
  // fmod of a value just below 0 can round up to exactly 360.
  return h >= 360.0 ? 0.0 : h;
}

// Turns the hue angle and the saturation radius into offsets x and y across the grey axis and adds
// them to the grey level c. The offsets cancel in the sum of the bands, which is 3c whatever the
// hue. At hue 0, y is 0 and x is positive, so blue rises by 2x while red and green fall by x. The
// results are not limited to 0..255 here.
void CylinderToRGB(double i, double h, double s, int eightBit, double out[3]) {
  if (eightBit) {
    // Stretches the bytes to the model's own ranges: intensity 255 becomes 442, about 255 times
    // sqrt(3), hue 255 becomes 360 degrees, and saturation 255 becomes about 208.2.
    i *= 1.7333333333333334;
    h *= 1.411764705882353;
    s *= 0.8164964705882354;
  }
  double c = i * kInvSqrt3;
  double a = h * kRadians;
  double x = std::cos(a) * s * kInvSqrt6;
  double y = s * std::sin(a) * kInvSqrt2;
  out[0] = c - x - y;
  out[1] = c - x + y;
  out[2] = c + 2 * x;
}

void HexconeToRGB(double v, double h, double s, int eightBit, double out[3]) {
  if (eightBit) {
    // Only saturation (to 0..1) and hue (to degrees) are scaled; v passes through, so the output
    // bands have the same range as v.
    s *= 0.00392156862745098;
    h *= 1.411764705882353;
  }
  // Without saturation p, q and t would all equal v, so the pixel is grey and its hue plays no
  // part.
  if (s == 0) {
    out[0] = out[1] = out[2] = v;
    return;
  }
  // A hue outside 0..360 belongs to the sector it names once wrapped (360
  // itself is 0), so every pixel falls in a sector.
  double w = WrapHue(h) / 60;
  int k = static_cast<int>(w);
  // Bounds the index to the table's six rows. At w = 6, sector 5 with f = 1 would give v, p, p,
  // the same colour as hue 0.
  if (k > 5) k = 5;
  double f = w - k;
  double p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
  // Rows are sectors and columns red, green, blue. Each row holds v as the largest band, p as the
  // smallest, and q falling or t rising between them, so neighbouring sectors meet without a jump.
  const double sectors[6][3] = {{v, t, p}, {q, v, p}, {p, v, t}, {p, q, v}, {t, p, v}, {v, p, q}};
  for (int c = 0; c < 3; ++c) out[c] = sectors[k][c];
}

// The pixel function gets copies of the three inputs and fills a separate out, so the rows can be
// overwritten in place without a later band seeing an earlier result.
template <class Pixel>
void EachPixel(float* row1, float* row2, float* row3, int n, Pixel pixel) {
  for (int k = 0; k < n; ++k) {
    double out[3];
    pixel(row1[k], row2[k], row3[k], out);
    row1[k] = static_cast<float>(out[0]);
    row2[k] = static_cast<float>(out[1]);
    row3[k] = static_cast<float>(out[2]);
  }
}

// The channel type an "OutputType" text names; 0 for none.
int OutputChannelType(const MParameter* parameter) {
  // The position plus one is the type number passed on to SetupRasterLayers, so the order matters:
  // "16 Bit Signed" gives 2.
  static const char* const names[] = {"8 Bit Unsigned", "16 Bit Signed", "16 Bit Unsigned", "32 Bit Real"};
  for (int i = 0; i < 4; ++i)
    if (IMPSameName(parameter->GetValue(), names[i])) return i + 1;
  return 0;
}

// What differs between the functions apart from the arithmetic. Each history entry is a printf
// format that must take exactly three ints, the input layer numbers; lead opens the message about
// inputs that are not 8-bit.
struct Frame {
  const char* inputs[3];
  const char* outputs[3];
  const char* lead;
  const char* progressText;
  const char* history[3];
};

// The frame the three functions share: three inputs read row by row,
// transformed in place and written to three new one-channel outputs.
template <class Transform>
int RunColourFrame(MModule* module, const Frame& frame, Transform transform) {
  MPort* in[3];
  MPort* out[3];
  for (int b = 0; b < 3; ++b) in[b] = MRequirePort(module, frame.inputs[b]);
  for (int b = 0; b < 3; ++b) out[b] = MRequirePort(module, frame.outputs[b]);
  MParameter* typeParameter = MRequireParameter(module, "OutputType");
  const int type = OutputChannelType(typeParameter);
  // Checked before the outputs are cleared, so an unknown type leaves their layers as they were.
  if (type == 0) {
    char text[512];
    std::snprintf(text, sizeof text,
                  "\nThe output type `%s' is none of 8 Bit Unsigned, 16 Bit Signed, 16 Bit "
                  "Unsigned and 32 Bit Real.\n",
                  typeParameter->GetValue());
    module->WriteToLog(text, 0);
    module->SetFailed(1);
    return 0;
  }
  FILE* source[3];
  int number[3];
  for (int b = 0; b < 3; ++b) {
    source[b] = in[b]->GetLayerFile(0, kMDefaultLayers);
    number[b] = in[b]->GetLayerNumber(0, kMDefaultLayers);
    if (!source[b]) IMPError(-1, IMP_ERROR, "Cannot get port %s.\n", frame.inputs[b]);
  }
  for (int b = 0; b < 3; ++b)
    if (out[b]->GetLayerCount(kMDefaultLayers) > 0) out[b]->ClearLayers(kMDefaultLayers);
  ProjInfo_t georef;
  InitProjInfo(&georef, 0);
  GDBProjectionIO(source[0], 0, &georef);
  int window[4] = {0, 0, 0, 0};
  // The window and the georeferencing come from the first input alone and serve all three, so the
  // inputs must be co-registered.
  CheckWin(source[0], "DBIW", window);
  const int width = window[2], height = window[3];
  FILE* target[3];
  int targetNumber[3];
  for (int b = 0; b < 3; ++b) {
    if (!out[b]->SetupRasterLayers(1, width, height, type, &georef))
      IMPError(-1, IMP_ERROR, "Cannot create the layer of port %s.\n", frame.outputs[b]);
    target[b] = out[b]->GetLayerFile(0, kMDefaultLayers);
    targetNumber[b] = out[b]->GetLayerNumber(0, kMDefaultLayers);
  }
  // The output type, not the input types, switches on the 0..255 scaling. An input of another type
  // is only logged below, and the run goes on.
  const int eightBit = type == GDB_CHAN_8U;
  if (eightBit) {
    static const char* const which[] = {
        " Input layer was not 8-bit: Layer(1) = ", " Input layer was not 8-bit: Layer(2) = ",
        " Input layer was not 8-bit: Layer(3) = "};
    for (int b = 0; b < 3; ++b) {
      if (GDBChanType(source[b], number[b]) == GDB_CHAN_8U) continue;
      char text[512];
      std::snprintf(text, sizeof text, "%s%s%s%d", "\n\n", frame.lead, which[b], number[b]);
      module->WriteToLog(text, 0);
    }
  }
  std::vector<float> rows(static_cast<size_t>(width) * 3);
  float* row[3] = {rows.data(), rows.data() + width, rows.data() + 2 * static_cast<size_t>(width)};
  module->SetProgress(0.0001, nullptr);
  IMPProgressFunc progress = MModule::GetProgressFunction();
  for (int y = 0; y < height; ++y) {
    // Reading starts at the window's corner but writing at 0, 0: with window[1] = 10, input row 10
    // becomes output row 0.
    for (int b = 0; b < 3; ++b)
      GDBRealChanIO(source[b], 0, window[0], window[1] + y, width, 1, row[b], width, 1, 1, &number[b]);
    transform(row[0], row[1], row[2], width, eightBit);
    for (int b = 0; b < 3; ++b) GDBRealChanIO(target[b], 1, 0, y, width, 1, row[b], width, 1, 1, &targetNumber[b]);
    // A zero from the progress function stops the run with 0; the rows written so far stay,
    // without history entries or the final sync.
    if (!progress(static_cast<double>(y + 1) / height, frame.progressText, module->GetSelf())) return 0;
  }
  for (int b = 0; b < 3; ++b) {
    char text[256];
    // Every output depends on all three inputs, so each history line names all three layer
    // numbers.
    std::snprintf(text, sizeof text, frame.history[b], number[0], number[1], number[2]);
    GDBWriteHistory(target[b], 2, targetNumber[b], text);
  }
  for (int b = 0; b < 3; ++b) GDBSync(target[b]);
  module->SetProgress(1.0001, nullptr);
  return 1;
}

// The colour model a module asks for; no value at all is the cylinder.
int ColourModel(MModule* module) {
  MParameter* parameter = MRequireParameter(module, "IHSModel");
  if (!parameter->HasValue() || IMPSameName(parameter->GetValue(), "CYLINDER")) return kMCylinderModel;
  if (IMPSameName(parameter->GetValue(), "HEXCONE")) return kMHexconeModel;
  // Should IMPErrChar return, an unknown model name falls back to the cylinder.
  IMPErrChar(43, IMP_ERROR, "szIHSModel", parameter->GetValue());
  return kMCylinderModel;
}

const char kIHSLead[] = "Input layers must be either all 8-bit or any combination of 16-bit and 32-bit.\n";

}  // namespace

void MRGBToIHS(float* row1, float* row2, float* row3, int n, int model, int eightBit) {
  // The forward transform is the raster library's, one pixel at a time.
  EachPixel(row1, row2, row3, n, [&](double r, double g, double b, double out[3]) {
    // The values came from float rows, so narrowing them back loses nothing.
    const float in[3] = {static_cast<float>(r), static_cast<float>(g), static_cast<float>(b)};
    float ihs[3];
    RGBToIHSTransform(ihs, in, 1, eightBit, model == kMHexconeModel ? "HEXCONE" : "CYLINDER");
    for (int k = 0; k < 3; ++k) out[k] = ihs[k];
  });
}

void MIHSToRGB(float* row1, float* row2, float* row3, int n, int model, int eightBit) {
  EachPixel(row1, row2, row3, n, [&](double i, double h, double s, double out[3]) {
    if (model == kMHexconeModel)
      HexconeToRGB(i, h, s, eightBit, out);
    else
      CylinderToRGB(i, h, s, eightBit, out);
  });
}

void MIRGBYToRGB(float* row1, float* row2, float* row3, int n, const int compress[3]) {
  constexpr double k = 0.6657963446475196;
  EachPixel(row1, row2, row3, n, [&](double i, double rg, double by, double out[3]) {
    // With i = 255, rg = 0 and by = 255, red comes to about 381, green to 127 and blue to 0. A
    // compressed red becomes about 253.7, an uncompressed one is capped at 255.
    out[0] = i / 256 * (255 - rg + by / 2);
    out[1] = i / 256 * (rg + by / 2);
    out[2] = i / 256 * (255 - by);
    for (int c = 0; c < 3; ++c) out[c] = compress[c] ? out[c] * k : std::fmin(out[c], 255.0);
  });
}

int IHSPF(MModule* module, void*) {
  int model = ColourModel(module);
  Frame frame{{"InputR", "InputG", "InputB"},
              {"OutputI", "OutputH", "OutputS"},
              kIHSLead,
              "IHS",
              {"Intensity  from RGB layers %d, %d, %d", "Hue        from RGB layers %d, %d, %d",
               "Saturation from RGB layers %d, %d, %d"}};
  return RunColourFrame(module, frame, [&](float* a, float* b, float* c, int n, int eightBit) {
    MRGBToIHS(a, b, c, n, model, eightBit);
  });
}

int RGBPF(MModule* module, void*) {
  int model = ColourModel(module);
  Frame frame{
      {"InputI", "InputH", "InputS"},
      {"OutputR", "OutputG", "OutputB"},
      kIHSLead,
      "RGB",
      {"Red  from IHS layers %d, %d, %d", "Green from IHS layers %d, %d, %d", "Blue  from IHS layers %d, %d, %d"}};
  return RunColourFrame(module, frame, [&](float* a, float* b, float* c, int n, int eightBit) {
    MIHSToRGB(a, b, c, n, model, eightBit);
  });
}

int MTEPF(MModule* module, void*) {
  int compress[3];
  const char* names[3] = {"CompressR", "CompressG", "CompressB"};
  // Any text other than "Scale" leaves the flag 0, which caps that band.
  for (int c = 0; c < 3; ++c) compress[c] = IMPSameName(MRequireParameter(module, names[c])->GetValue(), "Scale");
  Frame frame{{"InputI", "InputRG", "InputBY"},
              {"OutputR", "OutputG", "OutputB"},
              "Input channels must be either all 8-bit or any\ncombination of 16-bit and 32-bit.\n",
              "MTE",
              {"Red   from IRGBY layers %d, %d, %d", "Green from IRGBY layers %d, %d, %d ",
               "Blue  from IRGBY layers %d, %d, %d "}};
  // The 8-bit flag is ignored, since MIRGBYToRGB works on the 0..255 scale for every output type.
  return RunColourFrame(module, frame,
                        [&](float* a, float* b, float* c, int n, int) { MIRGBYToRGB(a, b, c, n, compress); });
}
