// Edge-and-fill gridding: arcs drawn as barriers into an image of double
// resolution, the areas between them labelled line by line and given the
// values of their seeds, and the pixel centres sampled into the output.
#include <algorithm>
#include <cstring>
#include <numeric>
#include <vector>

#include "base/gdb/raster/bitmapio.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layergeometry.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/debug.h"
#include "base/low/imperror.h"
#include "base/raster/grdpol.h"
#include "base/raster/grdpolscan.h"
#include "base/raster/linebuffer.h"

namespace {

// The work image's line buffer, freed on every way out.
struct Work {
  // Zeroed at the start, so the destructor can tell from lineTable whether anything was allocated.
  FBImage_t image{};
  ~Work() {
    if (image.lineTable) FBFreeImage(&image);
  }
  // The line must have been brought into memory by FBAccessLine first; the buffer may hold fewer
  // lines than the image.
  float* Line(int k) { return reinterpret_cast<float*>(image.lineTable[k]); }
};

// Labels: the smallest label of a merged set leads it and holds its value.
struct Labels {
  // Entry 0 is a placeholder, which makes the first real label 1 and leaves 0 free to mean "not
  // yet labelled" in the image.
  std::vector<int> parent{0};
  std::vector<float> value{0};
  // Each step hangs k on its grandparent, which shortens the chain for later calls. With 5 under 3
  // and 3 under 1, Find(5) puts 5 directly under 1 and answers 1.
  int Find(int k) {
    while (parent[k] != k) k = parent[k] = parent[parent[k]];
    return k;
  }
  int New(float background) {
    const int k = static_cast<int>(parent.size());
    if (k % 1024 == 1023) Debug("GRDPOL: Increase label buffer size to %d\n", k + 1 + 1024);
    parent.push_back(k);
    value.push_back(background);
    return k;
  }
};

}  // namespace

void GridEdgeAndFill(GrdpolParams* params, GrdpolStats* statsOut) {
  GrdpolStats stats{};
  IMPTrap([&] {
    CumuCounterInit(params->progress ? params->progress : IMPDummyProgress, params->progressData);
    int width = 0, height = 0, channels = 0;
    GDBSizeInfo(params->output, &width, &height, &channels);
    if (width <= 0 || height <= 0) return;
    // Pixel c has its centre in cell 2c + 1 and its sides in the even cells. A width of 100 gives
    // 201 columns: centres in 1 to 199, with columns 0 and 200 left for the border.
    const int cols = 2 * width + 1, rows = 2 * height + 1;
    const int64_t fit = params->memory / (static_cast<int64_t>(cols) * 4);
    // At least 5 lines even under a tiny budget, because labelling looks back over two lines. A
    // budget of 1000000 bytes and 201 columns (804 bytes a line) gives 1243 lines, or all rows if
    // there are fewer.
    const int inMemory = static_cast<int>(std::max<int64_t>(std::min<int64_t>(fit, rows), 5));
    Work work;
    FBAllocImage(cols, rows, 4, inMemory, &work.image);
    float B = 0, E = 0;
    // Chosen from the seed values so that B (background) and E (barrier) can share the image with
    // them: seeds 3 and 7 give B = 0, E = -1; seeds 0 and 5 give B = -1, E = -2.
    grdpol::ValueScan(params, false, &stats, &B, &E);
    const int strip = work.image.linesInMemory;

    // Drawing. Arcs go in before seeds, so that a seed on an arc is found
    // on it whatever the order of the shapes.
    CumuCounterNewLevel();
    CumuCounterSetRange(0.0, 0.2);
    int handled = 0;
    for (int top = 0; top < rows; top += strip) {
      const int bottom = std::min(top + strip, rows);
      Debug("Current strip: top = %d, bottom = %d\n", top, bottom - 1);
      FBAccessLine(top, 0, bottom - top - 1, FB_WRITE, &work.image);
      for (int l = top; l < bottom; ++l) {
        float* line = work.Line(l);
        // The image is framed with barriers, so an area that runs off the raster is still closed.
        const bool edge = l == 0 || l == rows - 1;
        for (int c = 0; c < cols; ++c) line[c] = edge || c == 0 || c == cols - 1 ? E : B;
      }
      // Cells of other strips are dropped here; the same segment is drawn again when their strip
      // comes.
      auto set = [&](int c, int l) {
        if (c >= 0 && c < cols && l >= top && l < bottom) work.Line(l)[c] = E;
      };
      for (int pass = 0; pass < 2; ++pass)
        for (int k = 0; k < params->layerCount; ++k) {
          GDBLayer_t* layer = GDBGetLayer(params->input, params->segments[k]);
          if (!layer) continue;
          if (pass == 0) Debug("Gridding arc/node layer: segment %d\n", params->segments[k]);
          VTranInfo info;
          if (!grdpol::LayerTransform(params->output, layer, &info)) continue;
          for (int id = GDBGetFirst(layer); id != -1; id = GDBGetNext(layer, id)) {
            GDBShape* shape = GDBGetShapeRef(layer, id);
            // Progress counts shapes in the seed pass of the first strip, so a shape is not
            // counted again for later strips.
            if (pass == 1 && stats.shapes > 0 && top == 0)
              CumuCounterProgress(static_cast<double>(++handled) / stats.shapes);
            if (!shape || shape->nVertices <= 0) continue;
            const bool seed = shape->nVertices == 1;
            if (seed != (pass == 1)) continue;
            if (seed) {
              double x = 0, y = 0;
              VTranToPixel(&info, shape->pasVertices[0].x, shape->pasVertices[0].y, &x, &y);
              // The centre of pixel 0, x = 0.5, becomes 1.5 and so cell 1; the boundary x = 1
              // becomes 2.5 and so cell 2.
              const double wx = 2 * x + 0.5, wy = 2 * y + 0.5;
              // Written negated so that a NaN coordinate is rejected too. The line is tested
              // against the strip, the column against the whole image.
              if (!(wx >= 0 && wx <= cols - 0.00001 && wy >= top && wy <= bottom - 0.00001)) continue;
              const int c = static_cast<int>(wx), l = static_cast<int>(wy);
              float& cell = work.Line(l)[c];
              // The first seed in a cell wins. A cell that already differs from both B and E holds
              // an earlier seed's value.
              if (cell == B) {
                cell = grdpol::ShapeValue(layer, id, params->valueSources[k], shape);
              } else if (cell == E) {
                Debug("GRDPOL: seed at (%d,%d) too close to edge.\n", c / 2, l / 2);
                ++stats.seedsTooClose;
              } else {
                ++stats.duplicateSeeds;
              }
              continue;
            }
            // Each segment is cut at the work image, not at the strip, so
            // strips of any height draw the same cells.
            std::vector<double> px(static_cast<size_t>(shape->nVertices)), py(px.size());
            for (int v = 0; v < shape->nVertices; ++v) {
              VTranToPixel(&info, shape->pasVertices[v].x, shape->pasVertices[v].y, &px[v], &py[v]);
              px[v] = 2 * px[v] + 0.5;
              py[v] = 2 * py[v] + 0.5;
            }
            // Consecutive vertices are joined, but the last is not joined to the first: an area is
            // closed only if its arcs meet.
            for (int v = 0; v + 1 < shape->nVertices; ++v) {
              double x1 = px[v], y1 = py[v], x2 = px[v + 1], y2 = py[v + 1];
              if (std::max(y1, y2) < top - 1 || std::min(y1, y2) > bottom + 1) continue;
              // The small margin keeps the truncated coordinates at cols - 1 and rows - 1 at most.
              if (!ClipVector(&x1, &y1, &x2, &y2, 0, cols - 0.00001, 0, rows - 0.00001)) continue;
              grdpol::ThinLine(x1, y1, x2, y2, set);
            }
          }
        }
    }

    // Labelling: -1 barriers, 0 not yet labelled, labels from 1.
    CumuCounterSetRange(0.2, 0.4);
    Labels labels;
    FBAccessLine(0, 0, 0, FB_READ | FB_WRITE, &work.image);
    std::fill(work.Line(0), work.Line(0) + cols, -1.0f);
    std::vector<float> seeds(static_cast<size_t>(cols));
    std::vector<char> wasBarrier(static_cast<size_t>(cols));
    std::vector<char> previousBarrier(static_cast<size_t>(cols));
    auto label = [](float v) { return static_cast<int>(v); };
    // Gives barrier cells a label once they are no longer needed as barriers. It runs one line
    // late: the next line must still see -1 in them, or labels would leak downwards across an arc.
    auto fillLater = [&](int l, const std::vector<char>& barrier) {
      // A centre on an arc takes the area to its right, or the one above.
      float* line = work.Line(l);
      const float* above = work.Line(l - 1);
      for (int c = 0; c < cols; ++c)
        if (barrier[c]) line[c] = c + 1 < cols && !barrier[c + 1] ? line[c + 1] : above[c];
    };
    for (int l = 1; l <= rows - 2; ++l) {
      // Two earlier lines are kept in reach: l - 1 to inherit from, and l - 2 as the line above
      // when l - 1 is filled.
      FBAccessLine(l, std::min(l, 2), 0, FB_READ | FB_WRITE, &work.image);
      float* line = work.Line(l);
      const float* upper = work.Line(l - 1);
      for (int c = 0; c < cols; ++c) {
        // The seeds are saved before the labels overwrite them. Barriers are stored as B, so
        // whatever differs from B afterwards is a seed.
        seeds[c] = line[c] == E ? B : line[c];
        wasBarrier[c] = line[c] == E || c == 0 || c == cols - 1;
        line[c] = wasBarrier[c] ? -1.0f : 0.0f;
      }
      // An open cell first takes the label straight above it, unless that is a barrier.
      for (int c = 0; c < cols; ++c)
        if (line[c] == 0 && upper[c] != -1) line[c] = upper[c];
      for (int c = 1; c < cols; ++c) {
        if (line[c] != 0) continue;
        if (line[c - 1] != -1) {
          line[c] = line[c - 1];
          continue;
        }
        // A run with a barrier on its left looks right for a label before making a new one. In -1
        // 0 0 5 both open cells become 5; in -1 0 0 -1 the first gets a new label and the second
        // copies it.
        int r = c + 1;
        while (r < cols && line[r] == 0) ++r;
        line[c] = r < cols && line[r] != -1 ? line[r] : static_cast<float>(labels.New(B));
      }
      // Two different labels side by side belong to one area that was entered from separate places
      // above, as at the bottom of a U, and are merged.
      for (int c = 1; c < cols; ++c) {
        if (line[c] <= 0 || line[c - 1] <= 0 || line[c] == line[c - 1]) continue;
        int a = labels.Find(label(line[c - 1])), b = labels.Find(label(line[c]));
        if (a == b) continue;
        const int lo = std::min(a, b), hi = std::max(a, b);
        labels.parent[hi] = lo;
        // The leader keeps its own value or takes over the other's. If both had one, the leader's
        // stands and the other is counted as a duplicate seed.
        if (labels.value[lo] == B)
          labels.value[lo] = labels.value[hi];
        else if (labels.value[hi] != B)
          ++stats.duplicateSeeds;
        // E marks a label that has been merged away, so the counts further down skip it.
        labels.value[hi] = E;
      }
      // Seeds are applied after the merges of the line, so that they reach the current leader; an
      // area that already has a value keeps it.
      for (int c = 0; c < cols; ++c) {
        if (seeds[c] == B || line[c] <= 0) continue;
        const int root = labels.Find(label(line[c]));
        if (labels.value[root] == B)
          labels.value[root] = seeds[c];
        else
          ++stats.duplicateSeeds;
      }
      if (l == 2) {
        float* first = work.Line(1);
        for (int c = 0; c < cols; ++c) {
          if (!previousBarrier[c]) continue;
          if (c == 0) {
            if (!previousBarrier[1])
              first[0] = first[1];
            else if (!wasBarrier[0])
              first[0] = line[0];
            else
              first[0] = static_cast<float>(labels.New(B));
          } else {
            first[c] = !wasBarrier[c] ? line[c] : first[c - 1];
          }
        }
      } else if (l > 2) {
        fillLater(l - 1, previousBarrier);
      }
      // The labels will overwrite the -1 cells, so this copy is what remembers where the barriers
      // of the line were.
      previousBarrier = wasBarrier;
      CumuCounterProgress(static_cast<double>(l) / (rows - 2));
    }
    // The last line of centres: on a one-line raster the line above is
    // the border, and centres on an arc with a barrier to their right get
    // the background.
    fillLater(rows - 2, previousBarrier);

    const int highest = static_cast<int>(labels.parent.size()) - 1;
    // One count for each final area: B means that no seed reached it, E that it was merged into
    // another.
    for (int k = 1; k <= highest; ++k) {
      if (labels.value[k] == B)
        ++stats.unresolvedPolygons;
      else if (labels.value[k] != E)
        ++stats.griddedPolygons;
    }
    // Copies each leader's value to its members, so the output can look a label up directly.
    // Leaders hold their own value, so the order does not matter.
    for (int k = highest; k >= 1; --k) labels.value[k] = labels.value[labels.Find(k)];
    Debug("GRDPOL: Highest label: %d\n", highest);

    // Output: the pixel centres are the cells of odd coordinates.
    CumuCounterSetRange(0.6, 0.4);
    std::vector<float> out(static_cast<size_t>(width));
    std::vector<uint8_t> bits;
    if (params->bitmap) bits.assign(static_cast<size_t>((static_cast<int64_t>(width) * height + 7) / 8), 0);
    for (int r = 0; r < height; ++r) {
      FBAccessLine(2 * r + 1, 0, 0, FB_READ, &work.image);
      const float* line = work.Line(2 * r + 1);
      // With keep set, the channel's present line is read first and only its zero pixels are
      // replaced.
      if (!params->bitmap && params->keep)
        GDBRealChanIOLow(params->output, 0, 0, r, width, 1, out.data(), width, 1, 1, params->channel);
      for (int c = 0; c < width; ++c) {
        const int k = label(line[2 * c + 1]);
        const float v = k > 0 && k <= highest ? labels.value[k] : B;
        if (params->bitmap) {
          if (v != B) {
            // Bits are numbered across the whole raster, highest bit of a byte first: at width 10,
            // row 1, column 3 is bit 13, mask 0x04 of byte 1.
            const int64_t bit = static_cast<int64_t>(r) * width + c;
            bits[static_cast<size_t>(bit >> 3)] |= static_cast<uint8_t>(0x80 >> (bit & 7));
          }
        } else if (!params->keep || out[c] == 0.0f) {
          out[c] = v;
        }
      }
      if (!params->bitmap)
        GDBRealChanIOLow(params->output, 1, 0, r, width, 1, out.data(), width, 1, 1, params->channel);
      CumuCounterProgress(static_cast<double>(r + 1) / height);
    }
    if (params->bitmap)
      GDBBitmapIOLow(params->output, 1, *params->channel, 0, 0, width, height, bits.data(), width, height);
    CumuCounterExitLevel();
    CumuCounterProgress(1.0);
    if (Report) {
      std::fprintf(Report, "\n\tNumber of gridded polygons: \t\t\t%d\n", stats.griddedPolygons);
      std::fprintf(Report, "\tNumber of unresolved polygons (w/o seeds): \t%d\n", stats.unresolvedPolygons);
      if (stats.unresolvedPolygons)
        std::fprintf(Report, "\tUnresolved polygons are filled with value: \t%.0f\n", static_cast<double>(B));
      std::fprintf(Report, "\n\tTotal number of arcs:\t\t\t\t%d\n", stats.shapes - stats.seeds);
      std::fprintf(Report, "\tTotal number of seed points: \t\t\t%d\n", stats.seeds);
      std::fprintf(Report, "\tSeeds discarded for being too close to edges: \t%d\n", stats.seedsTooClose);
      std::fprintf(Report, "\tNumber of duplicated seeds discarded: \t\t%d\n\n", stats.duplicateSeeds);
    }
  });
  // Outside the trapped block, so the caller also gets the counts when the block returned early.
  if (statsOut) *statsOut = stats;
}
