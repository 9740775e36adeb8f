// The thinning passes with their peel and corner rules, the cutting of junctions down to the two straightest
// branches, the tracing of a pixel chain, and the search for curves that feeds each one to a callback.
#include "base/raster/skeleton.h"

#include <cmath>
#include <cstdlib>

namespace {

// Indices into both the offset and the neighbour arrays, counter-clockwise from east with rows
// running downwards. The opposite of a direction is 4 further on.
enum { E, NE, N, NW, W, SW, S, SE };

// Steps in the linear pixel index: a width of 10 gives 1, -9, -10, -11, -1, 9, 10, 11. They stay
// inside the image only for pixels off the border.
void Offsets(int width, int* o) {
  const int values[8] = {1, 1 - width, -width, -width - 1, -1, width - 1, width, width + 1};
  for (int i = 0; i < 8; ++i) o[i] = values[i];
}

// Overwrites the outermost rows and columns. The scans visit or act on interior pixels only, so
// neighbour reads never leave the buffer.
void SetBorder(int width, int height, unsigned char* image, unsigned char value) {
  for (int x = 0; x < width; ++x) image[x] = image[static_cast<long>(height - 1) * width + x] = value;
  for (int y = 0; y < height; ++y)
    image[static_cast<long>(y) * width] = image[static_cast<long>(y) * width + width - 1] = value;
}

// Whether the side s of a set pixel with neighbours n peels off.
bool Peels(int s, const bool* n) {
  // Side 0 takes a pixel whose north is empty and south is set. It stays if both east and west are
  // empty, as at the tip of a vertical line, or if a set NE or NW pixel has no set pixel beside it
  // to the east or west to keep it joined. The other cases are the same test turned clockwise by a
  // quarter each.
  switch (s) {
    case 0:
      return !n[N] && n[S] && !(!n[E] && (n[NE] || !n[W])) && !(n[NW] && !n[W]);
    case 1:
      return !n[E] && n[W] && !(!n[S] && (n[SE] || !n[N])) && !(n[NE] && !n[N]);
    case 2:
      return !n[S] && n[N] && !(!n[W] && (n[SW] || !n[E])) && !(n[SE] && !n[E]);
    default:
      return !n[W] && n[E] && !(!n[N] && (n[NW] || !n[S])) && !(n[SW] && !n[S]);
  }
}

// The corner rules: whether a set pixel with neighbours n goes.
bool CornerGoes(const bool* n) {
  // The rule number is the state of a small machine. Each jump leads to a higher number, so the
  // loop ends at rule 8 at the latest. With only N and E set, rules 1, 2 and 5 are tried and the
  // pixel goes, since N and E already touch diagonally. With only N set, the path 1, 4, 5, 7 keeps
  // it as a line end.
  int rule = 1;
  for (;;) {
    switch (rule) {
      case 1:
        if (n[N] && !n[SW] && !n[S] && !n[SE]) {
          if (n[NW] || n[NE]) return true;
          if (!n[E]) {
            rule = 4;
            continue;
          }
          if (n[W]) return true;
        }
        rule = 2;
        continue;
      case 2:
        if (n[E] && !n[NW] && !n[W] && !n[SW]) {
          if (n[NE] || n[SE]) return true;
          if (n[N]) {
            if (!n[S]) {
              rule = 5;
              continue;
            }
            return true;
          }
        }
        rule = 3;
        continue;
      case 3:
        if (n[S] && !n[NW] && !n[N] && !n[NE]) {
          if (n[SW] || n[SE]) return true;
          if (n[E]) {
            if (!n[W]) {
              rule = 6;
              continue;
            }
            return true;
          }
        }
        rule = 4;
        continue;
      case 4:
        if (n[W] && !n[NE] && !n[E] && !n[SE]) {
          if (n[NW] || n[SW]) return true;
          if (!n[N]) {
            rule = 7;
            continue;
          }
          if (n[S]) return true;
        }
        rule = 5;
        continue;
      case 5:
        if (n[N]) {
          if (!n[E]) {
            rule = 7;
            continue;
          }
          if (!n[W] && !n[S] && !n[SW]) return true;
        }
        rule = 6;
        continue;
      case 6:
        if (!n[E] || !n[S]) {
          rule = 7;
          continue;
        }
        // East and south are set here. Without west, the pixel is a corner that goes only if north
        // and north-west are empty too.
        if (!n[W]) return !n[N] && !n[NW];
        rule = 8;
        continue;
      case 7:
        if (!n[W]) return false;
        rule = 8;
        continue;
      default:
        if (n[S] && !n[N] && !n[E] && !n[NE]) return true;
        return n[W] && n[N] && !n[E] && !n[S] && !n[SE];
    }
  }
}

// Fills n and returns the number of set neighbours; any nonzero value counts as set.
int SetNeighbours(const unsigned char* image, long p, const int* o, bool* n) {
  int count = 0;
  for (int k = 0; k < 8; ++k) count += (n[k] = image[p + o[k]] != 0);
  return count;
}

// Gives each neighbour of the junction p a direction, finds the pair closest to a straight line
// through p, and detaches the others.
void CutJunction(unsigned char* image, int width, long p, const int* o) {
  long starts[8];
  int directions[8];
  int branches = 0;
  for (int k = 0; k < 8; ++k) {
    if (image[p + o[k]] == 0) continue;
    long path[15];
    path[0] = p + o[k];
    const int length = TracePixelChain(image, o, 15, path);
    long end = path[0];
    // The trace can step onto p, which is still 255. A direction from p to itself means nothing,
    // so the last other pixel is taken.
    for (int i = length - 1; i >= 0; --i)
      if (path[i] != p) {
        end = path[i];
        break;
      }
    const long dy = end / width - p / width, dx = end % width - p % width;
    starts[branches] = path[0];
    directions[branches] =
        static_cast<int>(std::atan2(static_cast<double>(dy), static_cast<double>(dx)) * 57.29577951308232);
    ++branches;
  }
  int first = 0, second = 1, best = 9999;
  for (int a = 0; a < branches; ++a)
    for (int b = a + 1; b < branches; ++b) {
      // Degrees by which two branches miss being opposite: 0 and 180 score 0, 0 and 90 score 90.
      // Adding 360 keeps the remainder from going negative. On a tie the earlier pair stays.
      const int score = std::abs((directions[a] - directions[b] + 360) % 360 - 180);
      if (score < best) {
        best = score;
        first = a;
        second = b;
      }
    }
  for (int k = 0; k < branches; ++k)
    if (k != first && k != second) image[starts[k]] = 0;
}

}  // namespace

int TracePixelChain(unsigned char* image, const int* o, int maxLength, long* path) {
  int length = 1;
  long current = path[0];
  for (;;) {
    // Marked as visited before its neighbours are counted, so the chain cannot turn back. path
    // needs room for maxLength entries, and its pixels must lie off the border.
    image[current] = 254;
    if (length >= maxLength) break;
    long next = -1;
    int found = 0;
    for (int k = 0; k < 8; ++k)
      if (image[current + o[k]] == 255) {
        ++found;
        next = current + o[k];
      }
    // No unvisited neighbour means the end of the line, two or more a fork; the trace stops at
    // both.
    if (found != 1) break;
    path[length++] = current = next;
  }
  for (int i = 0; i < length; ++i) image[path[i]] = 255;
  return length;
}

// Expects 0 and 255 only. The border becomes 254, which counts as set in every pass yet is cleared
// at the end.
void Skeleton(int width, int height, unsigned char* image) {
  if (width < 3 || height < 3) return;
  SetBorder(width, height, image, 254);
  int o[8];
  Offsets(width, o);
  int removedRecently = 0;
  for (int i = 1; i <= 254; ++i) {
    const int s = (i - 1) % 4;
    for (int y = 1; y < height - 1; ++y)
      for (int x = 1; x < width - 1; ++x) {
        const long p = static_cast<long>(y) * width + x;
        // A pixel peeled in pass i gets the value i, so it still counts as set for the rest of
        // that pass and as empty from the next one. The outcome of a pass therefore does not
        // depend on the scan order.
        if (image[p] < i) continue;
        bool n[8];
        for (int k = 0; k < 8; ++k) n[k] = image[p + o[k]] >= i;
        if (Peels(s, n)) {
          image[p] = static_cast<unsigned char>(i);
          ++removedRecently;
        }
      }
    if (i % 4 == 0) {
      // Four passes peel all four sides once. A full round without a removal means that nothing
      // more can change.
      if (removedRecently == 0) break;
      removedRecently = 0;
    }
  }
  const long total = static_cast<long>(width) * height;
  for (long p = 0; p < total; ++p)
    if (image[p] != 255) image[p] = 0;
}

void CutBranch(int width, int height, unsigned char* image) {
  if (width < 3 || height < 3) return;
  SetBorder(width, height, image, 0);
  int o[8];
  Offsets(width, o);
  // Index of the last interior pixel: 38 for 10 by 5. The range also crosses the side borders,
  // which are 0 and get skipped.
  const long first = width + 1, last = static_cast<long>(width) * (height - 1) - 2;
  bool n[8];
  for (long p = first; p <= last; ++p) {
    if (image[p] != 255) continue;
    const int j = SetNeighbours(image, p, o, n);
    if (j == 0)
      image[p] = 0;
    else if (j > 2)
      CutJunction(image, width, p, o);
  }
  // Removals take effect at once, so later pixels in the same scan see them. Each repeat has
  // cleared at least one pixel, so the loop ends.
  for (bool changed = true; changed;) {
    changed = false;
    for (long p = first; p <= last; ++p) {
      if (image[p] == 0) continue;
      SetNeighbours(image, p, o, n);
      if (CornerGoes(n)) {
        image[p] = 0;
        changed = true;
      }
    }
  }
}

void FindPixelCurves(int width, int height, unsigned char* image, PixelCurveFunc callback) {
  if (width < 3 || height < 3) return;
  SetBorder(width, height, image, 0);
  int o[8];
  Offsets(width, o);
  const long first = width + 1, last = static_cast<long>(width) * (height - 1) - 2;
  long path[1024];
  int xs[1024], ys[1024];
  bool n[8];
  for (long p = first; p <= last; ++p) {
    // Only a pixel with exactly one neighbour starts a curve. Closed rings and single pixels have
    // no such end and are not reported.
    if (image[p] != 255 || SetNeighbours(image, p, o, n) != 1) continue;
    path[0] = p;
    const int count = TracePixelChain(image, o, 1024, path);
    for (int i = 0; i < count; ++i) {
      // Erasing the curve keeps its far end from starting the same curve again.
      image[path[i]] = 0;
      xs[i] = static_cast<int>(path[i] % width);
      ys[i] = static_cast<int>(path[i] / width);
    }
    if (callback) callback(count, xs, ys);
  }
}
