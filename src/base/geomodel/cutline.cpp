// Tracing the second image's outline as a chain code, re-routing it through
// the first image's coverage along least-cost paths of a cost image, and
// simplifying the chain into a polygon in map coordinates.
#include "base/geomodel/cutline.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/vector/gdbvertex.h"
#include "base/geomodel/imageoverlap.h"
#include "base/low/debug.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/proj/projinfo.h"

namespace {

// Pixel offsets of the chain codes; y grows downwards.
constexpr int kDx[8] = {1, 1, 0, -1, -1, -1, 0, 1};
// The codes turn counterclockwise by 45 degrees from 0, to the right: 2 is up, odd codes are
// diagonal, and adding 4 (modulo 8) reverses a code.
constexpr int kDy[8] = {0, -1, -1, -1, 0, 1, 1, 1};
// Both marks lie above the eight codes, so the walk along the predecessors stops at either of
// them.
constexpr uint8_t kSource = 255, kUnreached = 254;
// A flag above the three direction bits; a marked step still gives its direction through s & 7.
constexpr uint8_t kVertex = 0x80;

struct Chain {
  int x = 0, y = 0;  // start pixel
  std::vector<uint8_t> steps;
};

// The outer outline of the first region, in scan order, whose chain is at
// least minimum steps long; false when there is none.
bool TraceOutline(std::vector<uint8_t>& image, int w, int h, size_t minimum, Chain* outline) {
  // Positions outside the image count as background, so a region that touches the border still has
  // a closed outline.
  const auto value = [&](int x, int y) { return x < 0 || y < 0 || x >= w || y >= h ? 0 : image[size_t(y) * w + x]; };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // A start needs background on its left. Traced pixels become 2, which keeps an outline
      // rejected as too short from being started again at a pixel already passed.
      if (image[size_t(y) * w + x] != 1 || value(x - 1, y) != 0) continue;
      image[size_t(y) * w + x] = 2;
      bool alone = true;
      // A lone pixel has no chain, and without a neighbour the search for the next direction below
      // would not end.
      for (int d = 0; d < 8 && alone; ++d) alone = value(x + kDx[d], y + kDy[d]) == 0;
      if (alone) continue;
      Chain c;
      c.x = x, c.y = y;
      int px = x, py = y, dir = 6;
      // An outline passes each pixel at most four times.
      const size_t most = 4 * size_t(w) * h + 8;
      do {
        // The search resumes one code clockwise of a straight step and two of a diagonal one, then
        // turns counterclockwise to the first region pixel. After code 0 or code 1 it begins at 7.
        dir = (dir + (dir % 2 ? 6 : 7)) % 8;
        while (value(px + kDx[dir], py + kDy[dir]) == 0) dir = (dir + 1) % 8;
        c.steps.push_back(static_cast<uint8_t>(dir));
        px += kDx[dir], py += kDy[dir];
        image[size_t(py) * w + px] = 2;
      } while ((px != x || py != y) && c.steps.size() < most);
      if (c.steps.size() >= minimum) {
        *outline = std::move(c);
        return true;
      }
    }
  return false;
}

// Cost of entering each pixel of the overlap. Pixels without data in either image cost 100, and
// the floor of 0.01 keeps every step from being free, so the length of a path still counts where
// the images agree.
std::vector<float> CostImage(const ImageOverlap& o, int method) {
  const int w = o.width, h = o.height;
  const float* a = o.values1;
  const float* b = o.values2;
  std::vector<float> cost(size_t(w) * h);
  // The smaller change of the two images towards a neighbour, of those
  // whose neighbour holds data.
  const auto gradient = [&](size_t k, size_t n) {
    float g = 0;
    bool any = false;
    if (a[n] > 0) g = std::fabs(a[n] - a[k]), any = true;
    if (b[n] > 0) g = any ? std::min(g, std::fabs(b[n] - b[k])) : std::fabs(b[n] - b[k]), any = true;
    return g;
  };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const size_t k = size_t(y) * w + x;
      float c;
      if (a[k] == 0 || b[k] == 0) {
        c = 100;
      } else if (method == 1) {
        c = std::max(std::fabs(a[k] - b[k]), 0.01f);
      } else if (x == w - 1 && x > 0) {
        // The last column has no right neighbour and takes the cost to its left; the last row
        // takes the one above. Both are ready because the scan runs left to right and downwards.
        c = cost[k - 1];
      } else if (y == h - 1 && y > 0) {
        c = cost[k - w];
      } else {
        const float hv = (x + 1 < w ? gradient(k, k + 1) : 0) + (y + 1 < h ? gradient(k, k + w) : 0);
        // With hv = 8, method 2 gives 100 / 10 = 10, against 50 on flat ground. With a difference
        // of 4 and hv = 6, the other formula gives 40 / 8 = 5.
        c = method == 2 ? 100 / (hv + 2) : 10 * std::fabs(a[k] - b[k]) / (hv + 2);
        c = std::max(c, 0.01f);
      }
      cost[k] = c;
    }
  return cost;
}

// The codes from entry to the source, each pointing to the next pixel of
// the cheapest path found by repeated two-way sweeps.
void LeastCostPath(const std::vector<float>& cost, int w, int h, int ex, int ey, int sx, int sy,
                   std::vector<uint8_t>* out) {
  // A pixel not reached yet holds 1e38. Adding a step cost to that leaves the float unchanged, so
  // two unreached neighbours do not link to each other.
  std::vector<float> acc(cost.size(), 1e38f);
  std::vector<uint8_t> pred(cost.size(), kUnreached);
  acc[size_t(sy) * w + sx] = cost[size_t(sy) * w + sx];
  pred[size_t(sy) * w + sx] = kSource;
  const auto relax = [&](int x, int y, const int* codes) {
    const size_t k = size_t(y) * w + x;
    for (int n = 0; n < 4; ++n) {
      const int d = codes[n], nx = x + kDx[d], ny = y + kDy[d];
      if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
      // A diagonal step weighs 1.6 times a straight one: into a pixel of cost 10 it adds 16
      // instead of 10.
      const float c = acc[size_t(ny) * w + nx] + cost[k] * (d % 2 ? 1.6f : 1.0f);
      if (c < acc[k]) acc[k] = c, pred[k] = static_cast<uint8_t>(d);
    }
  };
  // The forward codes look at the neighbours above and to the left, already updated in the same
  // sweep; the backward codes are their opposites for the reverse scan.
  static const int forward[4] = {3, 4, 2, 1}, backward[4] = {7, 0, 6, 5};
  Debug("Cutline search iteration:");
  for (int it = 0; it < 12; ++it) {
    Debug(" %d", it);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) relax(x, y, forward);
    for (int y = h - 1; y >= 0; --y)
      for (int x = w - 1; x >= 0; --x) relax(x, y, backward);
  }
  Debug("\n");
  int x = ex, y = ey;
  // An entry pixel that was not reached gives an empty path.
  for (uint8_t d; (d = pred[size_t(y) * w + x]) < 8;) {
    out->push_back(d);
    x += kDx[d], y += kDy[d];
  }
}

// The outline with its stretches through the first image's coverage
// replaced; false when the whole outline lies in the coverage.
bool Reroute(const Chain& outline, const ImageOverlap& o, const std::vector<float>& cost, Chain* result) {
  const int w = o.width, h = o.height;
  const auto covered = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < w && y < h && o.values1[size_t(y) * w + x] > 0;
  };
  const size_t n = outline.steps.size();
  int x = outline.x - o.x2, y = outline.y - o.y2;
  size_t first = 0;
  // Moves the start to an uncovered pixel. The outline is closed, so the walk of n steps below
  // ends there again and each crossing has both its ends inside the loop.
  while (first < n && covered(x, y)) {
    const uint8_t d = outline.steps[first++];
    x += kDx[d], y += kDy[d];
  }
  if (first == n && covered(x, y)) return false;

  std::vector<uint8_t>& out = result->steps;
  result->x = x + o.x2, result->y = y + o.y2;
  // Serves the debug messages after the first reserve; the vector grows by itself.
  size_t capacity = 2 * n;
  out.reserve(capacity);
  const auto append = [&](uint8_t d) {
    if (out.size() == capacity) {
      capacity += 2000;
      Debug("Cutline buffer length increased to %d\n", static_cast<int>(capacity));
    }
    out.push_back(d);
  };
  bool inside = false;
  size_t entering = 0;
  int entryX = 0, entryY = 0;
  for (size_t m = 0; m < n; ++m) {
    const uint8_t d = outline.steps[(first + m) % n];
    const int lastX = x, lastY = y;
    x += kDx[d], y += kDy[d];
    const bool cov = covered(x, y);
    if (!inside && !cov) {
      append(d);
    } else if (!inside) {
      // The step into the coverage is held back here and written when the crossing ends, since its
      // length decides how it is replaced.
      inside = true, entering = m, entryX = x, entryY = y;
    } else if (!cov) {
      Debug("Cutline Start: %d %d\n", entryX, entryY);
      Debug("Cutline End  : %d %d\n", lastX, lastY);
      const size_t span = m - entering;
      if (out.size() + 2 * span > capacity) {
        capacity += 2 * span;
        Debug("Cutline buffer length increased to %d\n", static_cast<int>(capacity));
      }
      // The step into the coverage joins the new path to the outline as
      // the step out of it does at the other end.
      if (span >= 50) {
        // Crossings of 50 steps or more are rerouted between the first and the last covered pixel;
        // shorter ones keep their traced steps.
        append(outline.steps[(first + entering) % n]);
        std::vector<uint8_t> path;
        LeastCostPath(cost, w, h, entryX, entryY, lastX, lastY, &path);
        for (uint8_t p : path) append(p);
      } else {
        for (size_t k = entering; k < m; ++k) append(outline.steps[(first + k) % n]);
      }
      append(d);
      inside = false;
    }
  }
  Debug("Cutline length before smoothing: %d\n", static_cast<int>(out.size()));
  return true;
}

// Marks the steps where the chain's heading profile bends from a straight
// line by more than 0.8 between the ends of [s, e).
void MarkBends(const std::vector<float>& profile, size_t s, size_t e, std::vector<uint8_t>& steps) {
  if (e - s <= 1) return;
  const float ps = profile[s], pe = profile[e - 1];
  float worst = 0;
  size_t at = 0;
  for (size_t i = s + 1; i + 1 < e; ++i) {
    const float d = std::fabs(ps + (pe - ps) * static_cast<float>(i - s) / static_cast<float>(e - s - 1) - profile[i]);
    if (d > worst) worst = d, at = i;
  }
  if (worst <= 0.8f) return;
  steps[at] |= kVertex;
  // The bend lies strictly between the ends, so both parts are shorter than the whole and the
  // recursion ends.
  MarkBends(profile, s, at, steps);
  MarkBends(profile, at, e, steps);
}

// The profile is the running sum of the heading, so a straight run in any direction is a straight
// line in it. Steps 0 0 0 1 1 1 give 0 0 0 1 2 3, which leaves the line from 0 to 3 by 1.2 at the
// third step; a vertex is set there.
void Simplify(Chain& chain, FILE* file2, CutlineResult* result) {
  std::vector<uint8_t>& steps = chain.steps;
  if (steps.empty()) return;
  std::vector<float> profile(steps.size(), 0);
  int heading = 0;
  for (size_t i = 1; i < steps.size(); ++i) {
    // Wraps the turn into -4 to 3: from code 7 to code 0 the difference -7 becomes 5 - 4 = 1, one
    // step counterclockwise.
    heading += ((steps[i] - steps[i - 1] + 12) % 8) - 4;
    profile[i] = profile[i - 1] + static_cast<float>(heading);
  }
  steps[0] |= kVertex;
  MarkBends(profile, 0, steps.size(), steps);
  ProjInfo_t p{};
  GDBProjectionIO(file2, 0, &p);
  std::vector<GDBVertex> vertices;
  int x = chain.x, y = chain.y;
  const auto emit = [&] { vertices.push_back({p.ul_x + x * p.pixel_x, p.ul_y + y * p.pixel_y, 0}); };
  for (uint8_t s : steps) {
    // The vertex is the pixel before the marked step is taken; the call after the loop adds the
    // end point, which closes the polygon.
    if (s & kVertex) emit();
    x += kDx[s & 7], y += kDy[s & 7];
  }
  emit();
  Debug("Cutline length after smoothing: %d\n", static_cast<int>(vertices.size()));
  result->vertices = static_cast<GDBVertex*>(std::malloc(vertices.size() * sizeof(GDBVertex)));
  std::copy(vertices.begin(), vertices.end(), result->vertices);
  result->count = static_cast<int>(vertices.size());
}

struct OverlapOwner {
  ImageOverlap o{};
  ~OverlapOwner() {
    std::free(o.values1);
    std::free(o.values2);
  }
};

void Cutline(const CutlineParms& parms, CutlineResult* result) {
  int w = 0, h = 0, channels = 0;
  GDBSizeInfo(parms.file2, &w, &h, &channels);
  std::vector<uint8_t> image(size_t(std::max(w, 0)) * std::max(h, 0));
  GDBByteChanIO(parms.file2, 0, 0, 0, w, h, image.data(), w, h, 1, &parms.channel2);
  size_t valid = 0;
  for (uint8_t& v : image)
    if (v != 0) v = 1, ++valid;
  if (valid == 0) {
    IMPError(0, IMP_WARNING, "%s",
             NLSLookup("@ImageDoesNotContainNonBGPixel:Image does not contain a non-background pixel.\n"));
    return;
  }
  Chain outline;
  // The least chain length grows with the image content: 10000 valid pixels ask for 50 steps.
  if (!TraceOutline(image, w, h, static_cast<size_t>(0.5 * std::sqrt(static_cast<double>(valid))), &outline)) {
    IMPError(0, IMP_WARNING, "%s",
             NLSLookup("@ImageDoesNotContainLargeImageRegion:Image does not contain a large image region.\n"));
    return;
  }
  // Gives the whole image's memory back before the overlap is loaded.
  std::vector<uint8_t>().swap(image);

  OverlapOwner overlap;
  LoadImageOverlap(parms.file1, parms.channel1, parms.file2, parms.channel2, &overlap.o);
  ImageOverlap& o = overlap.o;
  // Without an overlap there is nothing to reroute, and the plain outline becomes the cutline.
  if (o.width <= 0 || o.height <= 0 || !o.values1 || !o.values2) return Simplify(outline, parms.file2, result);
  const std::vector<float> cost = CostImage(o, parms.method);
  std::free(o.values2);
  // Cleared so that OverlapOwner does not free it a second time. values1 has to stay, as Reroute
  // takes the coverage from it.
  o.values2 = nullptr;
  Chain cut;
  if (!Reroute(outline, o, cost, &cut)) return;
  Simplify(cut, parms.file2, result);
}

}  // namespace

void GenerateCutline(const CutlineParms& parms, CutlineResult* result) {
  result->count = 0;
  result->vertices = nullptr;
  // The work goes into a local result, so the caller sees either a complete polygon or count 0 and
  // null.
  CutlineResult made{0, nullptr};
  if (IMPTrap([&] { Cutline(parms, &made); })) {
    *result = made;
  } else {
    std::free(made.vertices);
  }
}
