// The two colour models' conversions of one triple each way, hue brought into 0 to 360 degrees, and the transforms of
// n triples by the model named.
#include "base/raster/rgbihs.h"

#include <strings.h>

#include <algorithm>
#include <cmath>

#include "base/low/imperror.h"

namespace {

constexpr double kRadToDeg = 57.29577951308232;
constexpr double kHueScale = 0.7083333333333334;  // 255 / 360

double IntoCircle(double h) {
  while (h < 0) h += 360;
  while (h >= 360) h -= 360;
  return h;
}

void Cylinder(double r, double g, double b, int scale, float* out) {
  const double x = (2 * b - r - g) * 0.408248290463863;
  const double y = (g - r) * 0.7071067811865476;
  double i = (r + g + b) * 0.5773502691896257;
  double h;
  if (std::fabs(x) > 1e-5) {
    h = std::atan(y / x) * kRadToDeg;
    if ((r < g && h < 0) || (g < r && h > 0)) h += 180;
    if (g == r && b < r) h = 180;
    h = IntoCircle(h);
  } else {
    h = g < r ? 270 : 90;
  }
  double s = std::sqrt(x * x + y * y);
  if (scale) {
    i *= 0.5769230769230769;
    h *= kHueScale;
    s *= 1.2247450369008475;
  }
  out[0] = static_cast<float>(i);
  out[1] = static_cast<float>(h);
  out[2] = static_cast<float>(s);
}

void Hexcone(double r, double g, double b, int scale, float* out) {
  const double top = std::max({r, g, b}), bottom = std::min({r, g, b}), delta = top - bottom;
  double h = 0, s = 0;
  if (top != 0) {
    s = delta / top;
    if (s != 0) {
      if (r == top)
        h = (g - b) / delta;
      else if (g == top)
        h = (b - r) / delta + 2;
      else
        h = (r - g) / delta + 4;
      h = IntoCircle(h * 60);
    }
  }
  if (scale) {
    h *= kHueScale;
    s *= 255;
  }
  out[0] = static_cast<float>(top);
  out[1] = static_cast<float>(h);
  out[2] = static_cast<float>(s);
}

void CylinderBack(double i, double h, double s, int scale, float* out) {
  if (scale) {
    i *= 442.0 / 255;
    h *= 360.0 / 255;
    s *= 0.8164964705882354;
  }
  const double a = h * 0.017453292519943295;
  const double c = s * std::cos(a) * 0.408248290463863;  // 1/sqrt(6)
  const double t = s * std::sin(a) * 0.7071067811865476;
  const double b = i * 0.5773502691896257;
  out[0] = static_cast<float>(b - c - t);
  out[1] = static_cast<float>(b - c + t);
  out[2] = static_cast<float>(b + 2 * c);
}

void HexconeBack(double v, double h, double s, int scale, float* out) {
  if (scale) {
    h *= 360.0 / 255;
    s /= 255;
  }
  if (s == 0) {
    out[0] = out[1] = out[2] = static_cast<float>(v);
    return;
  }
  // Hues round the circle are the same colour; a hue that is no number
  // at all is read as 0 rather than picking a sector by accident.
  h = std::isfinite(h) ? std::fmod(h, 360.0) : 0;
  if (h < 0) h += 360;
  if (h >= 360) h = 0;
  const double x = h / 60;
  const int k = std::min(static_cast<int>(x), 5);
  const double f = x - k;
  const double p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
  const double rgb[6][3] = {{v, t, p}, {q, v, p}, {p, v, t}, {p, q, v}, {t, p, v}, {v, p, q}};
  for (int c = 0; c < 3; ++c) out[c] = static_cast<float>(rgb[k][c]);
}

bool IsHexcone(const char* model) {
  const bool hexcone = model && strcasecmp(model, "HEXCONE") == 0;
  if (model && !hexcone && strcasecmp(model, "CYLINDER") != 0) IMPErrChar(43, IMP_FATAL, "szIHSModel", model);
  return hexcone;
}

}  // namespace

void IHSToRGBTransform(const float* input, float* output, int n, int scale, const char* model) {
  const bool hexcone = IsHexcone(model);
  for (int p = 0; p < n; ++p) {
    const double i = input[3 * p], h = input[3 * p + 1], s = input[3 * p + 2];
    (hexcone ? HexconeBack : CylinderBack)(i, h, s, scale, output + 3 * p);
  }
}

void RGBToIHSTransform(float* output, const float* input, int n, int scale, const char* model) {
  const bool hexcone = IsHexcone(model);
  for (int p = 0; p < n; ++p) {
    // Read the whole pixel first: the output may be the input.
    const double r = input[3 * p], g = input[3 * p + 1], b = input[3 * p + 2];
    (hexcone ? Hexcone : Cylinder)(r, g, b, scale, output + 3 * p);
  }
}

void RGBtoIHS(int red, int green, int blue, int* intensity, int* hue, int* saturation) {
  *intensity = static_cast<int>((red + green + blue) * 0.33308669423076925);
  const double c1 = 0.81649658 * blue - 0.40824829 * red - 0.40824829 * green;
  const double c2 = 0.70710678 * green - 0.70710678 * red;
  const double pi = 3.14159265358979323846;
  double theta;
  if (std::fabs(c1) >= 1e-10) {
    // Only the arc tangent needs bringing into its quadrant: the two
    // straight angles below are in theirs already, and moving them again
    // would give hues past a full turn.
    theta = std::atan(c2 / c1);
    if (green > red && theta < 0)
      theta += pi;
    else if (green < red && theta > 0)
      theta += pi;
    else if (green == red && red > blue)
      theta = pi;
    else if (theta < 0)
      theta += 2 * pi;
  } else {
    theta = green < red ? 3 * pi / 2 : pi / 2;
  }
  *hue = static_cast<int>(theta * 40.58451048843332);
  *saturation = static_cast<int>(std::sqrt(c1 * c1 + c2 * c2) * 1.2247450369008475);
}

void IHStoRGB(int intensity, int hue, int saturation, int* red, int* green, int* blue) {
  const double a = hue * 0.02463994238109642;
  const double c = saturation * std::cos(a) * 0.81649647;
  const double s = saturation * std::sin(a) * 0.81649647 * 0.70710678;
  // The inverse of the forward intensity scaling, so that a grey comes back
  // as itself.
  const double d = intensity * 1.0007404736;
  auto limit = [](double v) { return std::clamp(static_cast<int>(v), 1, 255); };
  *red = limit(d - 0.40824829 * c - s);
  *green = limit(d - 0.40824829 * c + s);
  *blue = limit(d + 0.81649658 * c);
}
