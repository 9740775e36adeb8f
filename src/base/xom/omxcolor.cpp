// The conversions between grey, RGB, CMYK and HLS (palette colours resolved to their entry tinted towards white, to
// a bounded depth), colour equality within a tolerance, and the reading of colours written as text ("RGB 1,2,3").
#include "base/xom/omxcolor.h"

#include <strings.h>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Rounding to nearest for the non-negative channel values.
inline uint8_t Nearest(double v) { return static_cast<uint8_t>(static_cast<int>(v + 0.5)); }

// Adjacent channel values lie 1/255 (about 0.0039) apart, so this threshold absorbs rounding
// without ever taking two different channel values for equal.
bool Near0(double v) { return std::fabs(v) <= 1e-9; }

// The colour conversions work on these plain forms.
struct Rgb {
  uint8_t r, g, b;
};

Rgb GreyToRgb(uint8_t grey) { return {grey, grey, grey}; }

// The weights add up to 1, so a colour with three equal channels comes back as that grey; pure red
// gives 76.245 and so 76.
uint8_t RgbToGrey(Rgb c) { return Nearest(0.299 * c.r + 0.587 * c.g + 0.114 * c.b); }

// The ink common to all three colours moves into black, which leaves at least one of them at 0.
// RGB 200,100,50 has inks 55,155,205 and becomes 0,100,150 with black 55; CmykToRgb turns that
// back into 200,100,50 exactly.
void RgbToCmyk(Rgb c, uint8_t* out) {
  int c0 = 255 - c.r, m0 = 255 - c.g, y0 = 255 - c.b;
  int black = std::min(c0, std::min(m0, y0));
  out[0] = static_cast<uint8_t>(c0 - black);
  out[1] = static_cast<uint8_t>(m0 - black);
  out[2] = static_cast<uint8_t>(y0 - black);
  out[3] = static_cast<uint8_t>(black);
}

Rgb CmykToRgb(const uint8_t* k) {
  // Ink plus black can reach 510. Sums above 255 become 0, since the cast would otherwise wrap a
  // negative value round to a bright one.
  auto channel = [&](int ink) { return static_cast<uint8_t>(ink + k[3] > 255 ? 0 : 255 - (ink + k[3])); };
  return {channel(k[0]), channel(k[1]), channel(k[2])};
}

// Weighs the inks directly and limits only their total. Cyan 255 with black 100 gives 176.245 and
// so grey 79, while the way through RGB (0,155,155) would give 109, because there the red channel
// is cut off first.
uint8_t CmykToGrey(const uint8_t* k) {
  double v = std::min(255.0, k[3] + 0.299 * k[0] + 0.587 * k[1] + 0.114 * k[2]);
  return Nearest(255.0 - v);
}

void RgbToHls(Rgb c, float* out) {
  double r = c.r / 255.0, g = c.g / 255.0, b = c.b / 255.0;
  double mx = std::max(r, std::max(g, b)), mn = std::min(r, std::min(g, b));
  double l = (mx + mn) / 2, h = 0, s = 0;
  // Equal channels have no hue and would divide by zero below, so a grey keeps hue and saturation
  // 0.
  if (!Near0(mx - mn)) {
    double d = mx - mn;
    s = l > 0.5 ? d / (2 - mx - mn) : d / (mx + mn);
    // The hue is counted in sixths of the circle: around 0 when red is largest, around 2 for
    // green, around 4 for blue. On a tie the earlier test decides.
    if (Near0(r - mx))
      h = (g - b) / d;
    else if (Near0(g - mx))
      h = 2 + (b - r) / d;
    else
      h = 4 + (r - g) / d;
    // Only the red case can be negative: RGB 255,0,128 gives -0.502, hence -30.1 degrees, and is
    // wrapped to 329.9.
    h *= 60;
    while (h < 0) h += 360;
    while (h >= 360) h -= 360;
  }
  out[0] = static_cast<float>(h);
  out[1] = static_cast<float>(l * 100);
  out[2] = static_cast<float>(s * 100);
}

// One channel as a function of its place t on the hue circle, in turns: rising from m1 to m2 over
// the first sixth, level up to a half, falling until two thirds, then m1.
double HlsChannel(double m1, double m2, double t) {
  // One correction is enough for hues of 0 to 360 degrees, as HlsToRgb shifts them by no more than
  // a third of a turn.
  if (t < 0) t += 1;
  if (t > 1) t -= 1;
  if (6 * t <= 1) return m1 + (m2 - m1) * 6 * t;
  if (2 * t <= 1) return m2;
  if (3 * t > 2) return m1;
  return m1 + (m2 - m1) * (2.0 / 3 - t) * 6;
}

Rgb HlsToRgb(const float* hls) {
  double l = hls[1] / 100.0, s = hls[2] / 100.0;
  double r = l, g = l, b = l;
  // Without saturation the three channels stay at the lightness and the hue is not looked at.
  // Otherwise hue 120, lightness 50, saturation 100 gives m2 = 1 and m1 = 0, hence RGB 0,255,0.
  if (!Near0(s)) {
    double m2 = l > 0.5 ? l + s - l * s : l * (1 + s);
    double m1 = 2 * l - m2, h = hls[0] / 360.0;
    r = HlsChannel(m1, m2, h + 1.0 / 3);
    g = HlsChannel(m1, m2, h);
    b = HlsChannel(m1, m2, h - 1.0 / 3);
  }
  return {Nearest(r * 255), Nearest(g * 255), Nearest(b * 255)};
}

// The spaces whose components describe the colour by themselves. ConvertPlain and ComponentsWithin
// accept no others.
bool Plain(OMXColorSpace s) { return s == OMX_GREY || s == OMX_RGB || s == OMX_CMYK || s == OMX_HLS; }

// A palette that names itself among its entries would send the tint
// lookup round for ever; past this depth the colour counts as unusable.
constexpr int kMaxPaletteDepth = 16;

// All sixteen bytes are cleared first, so no tint or HLS value of the former space stays behind;
// palette and word are not touched.
void StoreRgb(Rgb c, OMXColor2_t* out) {
  std::memset(&out->c, 0, sizeof out->c);
  out->c.byte[0] = c.r;
  out->c.byte[1] = c.g;
  out->c.byte[2] = c.b;
  out->space = OMX_RGB;
}

// Declared ahead because ToRgb and Tinted call each other; the depth passed between them is what
// ends the recursion.
bool ToRgb(const OMXColor2_t& in, Rgb* out, int depth);

// The palette entry a palette colour selects, tinted towards white; false
// when the palette is missing or the entry is not there.
bool Tinted(const OMXColor2_t& in, OMXColor2_t* out, int depth) {
  // The palette is reached through a pointer to a handle, so both may be null, and a null first
  // entry means an empty palette. Past this test entry 0 exists.
  if (depth > kMaxPaletteDepth || !in.palette || !*in.palette || !(*in.palette)[0]) return false;
  OMXPalette_t entries = *in.palette;
  int count = 0;
  while (entries[count]) ++count;
  // An index outside the palette selects entry 0: with three entries, both 3 and -1 do.
  int index = in.c.index[0] >= 0 && in.c.index[0] < count ? in.c.index[0] : 0;
  const OMXColor2_t& entry = *entries[index];
  // b is the share of the entry and w the white added to it. Tint 50 turns channel 100 into 127.5
  // + 50 = 177.5, cut to 177; tint 100 leaves it unchanged and tint 0 gives 255.
  float b = in.c.byte[4] / 100.0f;
  float w = (1 - b) * 255;
  *out = entry;
  // A grey entry stays grey; entries of other spaces come out as RGB.
  if (entry.space == OMX_GREY) {
    std::memset(&out->c, 0, sizeof out->c);
    out->c.byte[0] = static_cast<uint8_t>(w + b * entry.c.byte[0]);
    return true;
  }
  Rgb rgb;
  // The entry may itself be a palette colour, hence the depth. On failure, as for a Pantone entry,
  // out already holds the untinted entry, so callers must not use it.
  if (!ToRgb(entry, &rgb, depth + 1)) return false;
  auto tint = [&](uint8_t v) { return static_cast<uint8_t>(w + b * v); };
  StoreRgb({tint(rgb.r), tint(rgb.g), tint(rgb.b)}, out);
  return true;
}

// False only for Pantone and unknown spaces. A palette colour that cannot be resolved counts as
// black and still answers true.
bool ToRgb(const OMXColor2_t& in, Rgb* out, int depth) {
  switch (in.space) {
    case OMX_GREY:
      *out = GreyToRgb(in.c.byte[0]);
      return true;
    case OMX_RGB:
      *out = {in.c.byte[0], in.c.byte[1], in.c.byte[2]};
      return true;
    case OMX_CMYK:
      *out = CmykToRgb(in.c.byte);
      return true;
    case OMX_HLS:
      *out = HlsToRgb(in.c.real);
      return true;
    case OMX_PALETTE: {
      OMXColor2_t tinted;
      if (!Tinted(in, &tinted, depth)) {
        *out = {0, 0, 0};
        return true;
      }
      // The tinted colour is grey or RGB by now, so this call goes no deeper.
      return ToRgb(tinted, out, depth + 1);
    }
    default:
      return false;
  }
}

// Converts a colour of a plain space (grey, RGB, CMYK, HLS) into another
// plain space; the record's other fields are left to the caller.
void ConvertPlain(const OMXColor2_t& in, OMXColorSpace space, OMXColor2_t* out) {
  // Starting from a copy carries palette and word along; clearing the components keeps the unused
  // ones at 0.
  OMXColor2_t result = in;
  std::memset(&result.c, 0, sizeof result.c);
  result.space = space;
  // Reached for a palette entry that Tinted has already brought into the target space.
  if (in.space == space) {
    result.c = in.c;
  } else if (in.space == OMX_GREY && space == OMX_CMYK) {
    // Grey 200 becomes black ink 55 alone, the same as RgbToCmyk would give.
    result.c.byte[3] = static_cast<uint8_t>(255 - in.c.byte[0]);
  } else if (in.space == OMX_GREY && space == OMX_HLS) {
    result.c.real[1] = static_cast<float>(in.c.byte[0] * 100.0 / 255.0);
  } else if (in.space == OMX_CMYK && space == OMX_GREY) {
    result.c.byte[0] = CmykToGrey(in.c.byte);
  } else {
    Rgb rgb;
    // The answer needs no check: a plain colour converts without fail.
    ToRgb(in, &rgb, 0);
    switch (space) {
      case OMX_GREY:
        result.c.byte[0] = RgbToGrey(rgb);
        break;
      case OMX_RGB:
        StoreRgb(rgb, &result);
        break;
      case OMX_CMYK:
        RgbToCmyk(rgb, result.c.byte);
        break;
      // Stands for HLS, the one plain space left; a space added to the enumeration would end up
      // here too.
      default:
        RgbToHls(rgb, result.c.real);
        break;
    }
  }
  *out = result;
}

}  // namespace

OMXColor2_t* OMXConvertColor(const OMXColor2_t* source, OMXColor2_t* destination, OMXColorSpace space) {
  if (!source || !destination) return destination;
  const OMXColor2_t in = *source;  // the destination may be the source
  // Tested before the spaces are checked, so even a Pantone colour is copied when Pantone is asked
  // for.
  if (in.space == space) {
    *destination = in;
    return destination;
  }
  auto known = [](OMXColorSpace s) { return Plain(s) || s == OMX_PALETTE; };
  if (!known(in.space) || !known(space)) return destination;
  if (space == OMX_PALETTE) {
    *destination = in;
    // No matching entry is searched for: the result is index 0 at full tint, with the source's
    // palette pointer kept.
    std::memset(&destination->c, 0, sizeof destination->c);
    destination->c.byte[4] = 100;
    destination->space = OMX_PALETTE;
    destination->word = 0;
    return destination;
  }
  if (in.space == OMX_PALETTE) {
    OMXColor2_t tinted;
    if (!Tinted(in, &tinted, 0)) {
      // Drops whatever the failed lookup left in the record before black is stored.
      tinted = in;
      StoreRgb({0, 0, 0}, &tinted);
    }
    ConvertPlain(tinted, space, destination);
    // ConvertPlain has copied the palette and word of the palette entry; the source's own are put
    // back.
    destination->palette = in.palette;
    destination->word = in.word;
    return destination;
  }
  ConvertPlain(in, space, destination);
  return destination;
}

namespace {

// Compares the components of two colours of one grey, RGB, CMYK or HLS
// space: 1 when none differs by more than the tolerance, 0 otherwise.
int ComponentsWithin(const OMXColor2_t& a, const OMXColor2_t& b, double tolerance) {
  int n = a.space == OMX_GREY ? 1 : a.space == OMX_CMYK ? 4 : 3;
  for (int i = 0; i < n; ++i) {
    double d = a.space == OMX_HLS ? a.c.real[i] - b.c.real[i] : a.c.byte[i] - b.c.byte[i];
    // Written as a negated comparison so that an HLS component that is not a number counts as
    // different.
    if (!(std::fabs(d) <= tolerance)) return 0;
  }
  return 1;
}

}  // namespace

int OMXAreColorsEqual(const OMXColor2_t* a, const OMXColor2_t* b) {
  if (!a || !b || a->space != b->space) return 0;
  if (Plain(a->space)) return ComponentsWithin(*a, *b, 1e-9);
  switch (a->space) {
    case OMX_PALETTE:
      // The palettes are not compared: equal index and tint count as equal even when the two
      // colours refer to different palettes.
      return a->c.index[0] == b->c.index[0] && a->c.byte[4] == b->c.byte[4];
    case OMX_PANTONE:
      return a->c.index[0] == b->c.index[0] && a->c.byte[4] == b->c.byte[4] && a->c.real[2] == b->c.real[2] &&
             a->c.real[3] == b->c.real[3];
    default:
      return 0;
  }
}

int OMXAreColorsNear(const OMXColor2_t* a, const OMXColor2_t* b, int tolerance) {
  if (!a || !b || a->space != b->space || !Plain(a->space)) return 0;
  // Hues are compared as plain numbers, not round the circle: 359 and 1 differ by 358.
  return ComponentsWithin(*a, *b, tolerance);
}

OMXColor2_t OMXMakeRGB(uint8_t red, uint8_t green, uint8_t blue) {
  OMXColor2_t colour{};
  colour.space = OMX_RGB;
  colour.c.byte[0] = red;
  colour.c.byte[1] = green;
  colour.c.byte[2] = blue;
  return colour;
}

int OMXStrToColor(const char* text, OMXColor2_t* destination) {
  if (!text || !destination) return 0;
  while (*text == ' ' || *text == '\t') ++text;
  size_t length = 0;
  // The keyword runs up to the first digit, blank or tab, so "1,2,3" has an empty one while a
  // leading minus sign counts as part of it.
  while (text[length] && !std::isdigit(static_cast<unsigned char>(text[length])) && text[length] != ' ' &&
         text[length] != '\t')
    ++length;
  static const struct {
    const char* word;
    OMXColorSpace space;
  } kKeywords[] = {{"RGB", OMX_RGB},   {"R", OMX_RGB},     {"CMYK", OMX_CMYK},       {"C", OMX_CMYK},
                   {"HLS", OMX_HLS},   {"H", OMX_HLS},     {"PANTONE", OMX_PANTONE}, {"PANT", OMX_PANTONE},
                   {"P", OMX_PANTONE}, {"GREY", OMX_GREY}, {"G", OMX_GREY}};
  const OMXColorSpace* space = nullptr;
  // The first row that begins with the keyword wins. An empty keyword matches every row and so
  // takes the first, RGB.
  for (const auto& k : kKeywords)
    if (length <= std::strlen(k.word) && strncasecmp(text, k.word, length) == 0) {
      space = &k.space;
      break;
    }
  if (!space) return 0;
  const char* numbers = text + length;
  while (*numbers == ' ' || *numbers == '\t') ++numbers;
  OMXColor2_t c;
  std::memset(&c, 0, sizeof c);
  c.space = *space;
  // Numbers the text leaves out stay 0; values keep their low eight bits.
  int v[4] = {0, 0, 0, 0};
  double d[3] = {0, 0, 0};
  switch (*space) {
    case OMX_RGB:
      // Reading stops at the first number that is missing or malformed. "RGB 300,-1" gives 44, 255
      // and 0.
      std::sscanf(numbers, "%d,%d,%d", &v[0], &v[1], &v[2]);
      for (int i = 0; i < 3; ++i) c.c.byte[i] = static_cast<uint8_t>(v[i] & 0xFF);
      break;
    case OMX_CMYK:
      std::sscanf(numbers, "%d,%d,%d,%d", &v[0], &v[1], &v[2], &v[3]);
      for (int i = 0; i < 4; ++i) c.c.byte[i] = static_cast<uint8_t>(v[i] & 0xFF);
      break;
    case OMX_HLS:
      std::sscanf(numbers, "%lf,%lf,%lf", &d[0], &d[1], &d[2]);
      for (int i = 0; i < 3; ++i) c.c.real[i] = static_cast<float>(d[i]);
      break;
    case OMX_PANTONE:
      // The four values do not overlap in the union: they take bytes 0-3, byte 4, bytes 8-11 and
      // bytes 12-15.
      std::sscanf(numbers, "%d,%d,%lf,%lf", &v[0], &v[1], &d[0], &d[1]);
      c.c.index[0] = v[0];
      c.c.byte[4] = static_cast<uint8_t>(v[1] & 0xFF);
      c.c.real[2] = static_cast<float>(d[0]);
      c.c.real[3] = static_cast<float>(d[1]);
      break;
    default:
      std::sscanf(numbers, "%d", &v[0]);
      c.c.byte[0] = static_cast<uint8_t>(v[0] & 0xFF);
      break;
  }
  *destination = c;
  return 1;
}

void LSCHLStoRGB256(double hue, double lightness, double saturation, int* red, int* green, int* blue) {
  const double l = lightness * 0.01, s = saturation * 0.01;
  const double m2 = l <= 0.5 ? l * (1 + s) : l + s - l * s;
  const double m1 = 2 * l - m2;
  // The curve of HlsChannel in degrees. For hue 0, lightness 50, saturation 100 the red and green
  // values are 0 and blue, looked up at 120, is m2 = 1, giving 0,0,255.
  auto value = [&](double h) {
    if (h <= 0) h += 360;
    if (h <= 60) return m1 + (m2 - m1) * h / 60;
    if (h <= 180) return m2;
    if (h <= 240) return m1 + (m2 - m1) * (240 - h) / 60;
    return m1;
  };
  // Each result pointer may be null. Values are cut, not rounded, so 127.5 gives 127.
  if (red) *red = static_cast<int>(value(hue) * 255);
  if (green) *green = static_cast<int>(value(hue - 120) * 255);
  if (blue) *blue = static_cast<int>(value(hue - 240) * 255);
}
