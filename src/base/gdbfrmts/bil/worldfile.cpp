// ESRI world files. The projection record places pixel (col, line) at
//   X = pixel_x * col + rot_y * line + ul_x,  Y = rot_x * col + pixel_y * line + ul_y,
// and a world file holds A, D, B, E, C, F of X = A col + B line + C,
// Y = D col + E line + F: line 2 (D) is rot_x and line 3 (B) rot_y, both
// ways.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "base/gdbfrmts/bil/bil.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/paths.h"
#include "base/low/stringlist.h"
#include "base/proj/gctpconv.h"
#include "base/proj/geosys.h"
#include "base/proj/projinfo.h"

namespace {

double Sign(double v) { return v < 0 ? -1.0 : 1.0; }

}  // namespace

int ReadESRIWorldFile(const char* path, ProjInfo_t* projection, FILE* fp) {
  const int sideKind = RawProjectionIO(fp, 0, projection);
  std::unique_ptr<char*, StringListFree> lines(TextFileToStringList(path));
  const int count = CountStringList(lines.get());
  // Some writers put an empty line after every number.
  bool spaced = count >= 12;
  for (int i = 1; spaced && i < 12; i += 2) spaced = lines.get()[i][0] == '\0';
  double v[6];
  for (int i = 0; i < 6; ++i) {
    const int at = spaced ? 2 * i : i;
    const char* text = at < count ? lines.get()[at] : "";
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    v[i] = end != text ? value : (i == 0 || i == 3) ? 1.0 : 0.0;
  }
  const double a = v[0], d = v[1], b = v[2], e = v[3], c = v[4], f = v[5];
  if (sideKind != 0 && sideKind != 5) {
    projection->ul_x = c - a / 2;
    projection->ul_y = f - e / 2;
    projection->pixel_x = a;
    projection->pixel_y = e;
    projection->rot_x = d;
    projection->rot_y = b;
  } else {
    const bool degrees = c > -181 && c < 181 && f > -91 && f < 91;
    Geosys2ProjInfo2(projection, degrees ? "LONG D0" : "METRE", c - Sign(a) * std::sqrt(a * a + b * b) / 2,
                     f - Sign(e) * std::sqrt(e * e + d * d) / 2, a, e, d, b);
  }
  return DecodeGeosys(projection->geosys, projection->geosys);
}

int WriteESRIWorldFile(FILE* fp, const ProjInfo_t* projection, const char* extension) {
  std::unique_ptr<char, decltype(&std::free)> path(IMPSetExtension(fp2filename(fp), extension), std::free);
  if (!path) return 0;
  FILE* out = DKOpen(path.get(), GDB_FORMAT_PLAIN_FILE, "w");
  if (!out) return 0;
  DKCloser closer(out);
  const ProjInfo_t& p = *projection;
  // The centre of the upper-left pixel, half a pixel in from its corner;
  // the sign of A is kept as the reader takes it off.
  const double c = p.ul_x + Sign(p.pixel_x) * std::sqrt(p.pixel_x * p.pixel_x + p.rot_y * p.rot_y) / 2;
  const double f = p.ul_y + Sign(p.pixel_y) * std::sqrt(p.pixel_y * p.pixel_y + p.rot_x * p.rot_x) / 2;
  DKFPrintf(out, "%24.15f\n%24.15f\n%24.15f\n%24.15f\n%24.10f\n%24.10f\n", p.pixel_x, p.rot_x, p.rot_y, p.pixel_y, c,
            f);
  return closer.Close() == 0 ? 1 : 0;
}
