// Corner ordering, bounds of shapes, ellipse vertices, splitting into quoted tokens, extension changes and the search
// for channels in a wavelength range.
#include "base/gdb/core/gdbhelpers.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/heap.h"
#include "base/low/paths.h"
#include "base/low/vocabulary.h"

namespace {

constexpr double kTwoPi = 6.283185307179586476925286766559;

bool IsDelimiter(char c, const char* delimiters) { return c && std::strchr(delimiters, c); }

}  // namespace

void GDBMakeMinMax(GDBVertex* a, GDBVertex* b) {
  if (!a || !b) return;
  if (a->x > b->x) std::swap(a->x, b->x);
  if (a->y > b->y) std::swap(a->y, b->y);
}

void _GDBUpdate2DBounds(GDBVertex* minimum, GDBVertex* maximum, const GDBShape* shape) {
  if (!minimum || !maximum || !shape || shape->nVertices <= 0 || !shape->pasVertices) return;
  GDBVertex lo, hi;
  GDBFindExtents(shape->pasVertices, shape->nVertices, &lo, &hi);
  const bool unset = std::fabs(minimum->x) < 1e-9 && std::fabs(minimum->y) < 1e-9 && std::fabs(maximum->x) < 1e-9 &&
                     std::fabs(maximum->y) < 1e-9;
  if (unset) {
    minimum->x = lo.x, minimum->y = lo.y;
    maximum->x = hi.x, maximum->y = hi.y;
    return;
  }
  minimum->x = std::fmin(minimum->x, lo.x), minimum->y = std::fmin(minimum->y, lo.y);
  maximum->x = std::fmax(maximum->x, hi.x), maximum->y = std::fmax(maximum->y, hi.y);
}

GDBVertex* _GDBEllipse(double cx, double cy, double rx, double ry, double start, double end, int segments, int* count) {
  if (count) *count = 0;
  // No step length without segments; the vertices would all be NaN.
  if (segments < 1 || !std::isfinite(start) || !std::isfinite(end)) return nullptr;
  const double step = kTwoPi / segments;
  // An end at or before the start goes a further turn round. More than
  // one turn draws the same curve again: the sweep stops at one turn, so
  // that angles far apart ask for no more vertices than a whole ellipse.
  double sweep = end - start;
  if (sweep <= 0) sweep = std::fmod(sweep, kTwoPi) + kTwoPi;
  sweep = std::fmin(sweep, kTwoPi);
  int n = 1 + static_cast<int>(sweep * segments / kTwoPi);
  if (n < 2) n = 2;
  auto* vertices = static_cast<GDBVertex*>(std::malloc(sizeof(GDBVertex) * static_cast<size_t>(n)));
  for (int k = 0; k < n; ++k) {
    const double angle = start + k * step;
    vertices[k] = {cx + rx * std::cos(angle), cy + ry * std::sin(angle), 0.0};
  }
  if (count) *count = n;
  return vertices;
}

char** _GDBTokenize(char* text, const char* delimiters, int max, char** rest) {
  if (!delimiters) delimiters = "";
  int capacity = 5, found = 0;
  auto* tokens = static_cast<char**>(std::calloc(static_cast<size_t>(capacity), sizeof(char*)));
  char* p = text;
  if (rest) *rest = text;
  if (!text) return tokens;
  bool atEnd = false;
  while (*p && !atEnd && found < max) {
    while (IsDelimiter(*p, delimiters)) ++p;
    if (!*p) break;
    char* start = p;
    if (*p == '"') {
      int quotes = 0;
      for (; *p; ++p) {
        if (*p == '"')
          ++quotes;
        else if (quotes % 2 == 0)
          break;
      }
    } else {
      while (*p && !IsDelimiter(*p, delimiters)) ++p;
    }
    if (*p)
      *p++ = '\0';
    else
      atEnd = true;
    if (found + 1 >= capacity) {
      capacity += 5;
      tokens = static_cast<char**>(std::realloc(tokens, sizeof(char*) * static_cast<size_t>(capacity)));
    }
    tokens[found++] = start;
    tokens[found] = nullptr;
    if (rest) *rest = p;
  }
  return tokens;
}

char* _GDBChangeFileExt(const char* name, const char* extension, int matchCase) {
  if (!name || !extension) return nullptr;
  GlobPtr glob(IMPFile2Glob(name, IMP_PATH_HOST));
  if (!glob) return nullptr;
  char* changed = _HString(extension);
  // An extension that begins with a letter sets the case: upper when all
  // its letters are upper case, else lower (so "Zyq" counts as lower).
  bool lower = false;
  for (const char* c = glob->extension; *c; ++c) lower = lower || std::islower(static_cast<unsigned char>(*c));
  if (matchCase && std::isalpha(static_cast<unsigned char>(glob->extension[0])))
    for (char* c = changed; *c; ++c) {
      const unsigned char u = static_cast<unsigned char>(*c);
      *c = static_cast<char>(lower ? std::tolower(u) : std::toupper(u));
    }
  std::free(glob->extension);
  glob->extension = changed;
  return IMPGlob2File(glob.get(), IMP_PATH_HOST);
}

int GDBFindBandsForWaveLengthRange(FILE* fp, const float* range, int* count, int** bands) {
  if (count) *count = 0;
  if (bands) *bands = nullptr;
  if (!range || !count || !bands) return 0;
  float low = range[0], high = range[1];
  if (low <= 0 && high <= 0) low = -low, high = -high;
  if (low < 0 || high < 0 || low > high) return 0;
  const int channels = GDBChanNum(fp);
  for (int channel = 1; channel <= channels; ++channel) {
    const char* centre = GDBFetchMetaDataEntry(fp, GDB_LAYERTYPE_IMAGE, channel, "ResponseProfile_Centre");
    if (!centre) continue;
    // The limits are single precision: so is the comparison, or a centre
    // written as 0.4 would fall outside a range that starts at 0.4.
    const float wavelength = static_cast<float>(std::atof(centre));
    if (wavelength < low || wavelength > high) continue;
    *bands = static_cast<int*>(std::realloc(*bands, sizeof(int) * static_cast<size_t>(*count + 1)));
    (*bands)[(*count)++] = channel;
  }
  return 1;
}
