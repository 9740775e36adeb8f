// Texture measures on tiny native files: flat windows, the pair count,
// the direction-invariant descriptions, and scikit-image's co-occurrence
// properties on the levels the quantiser produced.
#include "base/raster/texture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "base/gdb/core/segments.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/imperror.h"
#include "testsupport.h"

namespace texture_test {

namespace {

// Channel 1 is the input, 2 ... 14 one output per measure.
class TextureFile {
 public:
  // `values` must hold width x height pixels row by row, because the channel write reads that many
  // from its data pointer. The lists start out naming each measure m with output channel m + 1.
  TextureFile(int width, int height, std::vector<float> values) : width_(width), height_(height) {
    IDBRegister();
    fp_ = IDBCreate(dir_.file("t.zyq").c_str(), width, height, 0, 0, 0, 1 + TEX_MEASURES, "PIXEL");
    EXPECT_NE(fp_, nullptr) << IMPErrString();
    int one = 1;
    GDBRealChanIO(fp_, 1, 0, 0, width, height, values.data(), width, height, 1, &one);
    for (int m = 1; m <= TEX_MEASURES; ++m) {
      measures_.push_back(m);
      outputs_.push_back(m + 1);
    }
  }
  ~TextureFile() {
    if (fp_) IDBClose(fp_);
  }
  // A copy would close the same `fp_` a second time in its destructor.
  TextureFile(const TextureFile&) = delete;
  TextureFile& operator=(const TextureFile&) = delete;

  FILE* fp() const { return fp_; }
  // Every measure over the whole file, or the given ones.
  TextureParms_t Request(int fw, int fh, int dx, int dy, int levels, std::vector<int32_t> measures = {}) {
    // A list given here replaces `measures_` for good, so a later call without one repeats it. The
    // outputs are rebuilt to match, which keeps measure m in channel m + 1, where `Values` and
    // `Description` look. The result points into this object's members: use it before the next
    // call to `Request` and while the object lives.
    if (!measures.empty()) measures_ = measures;
    outputs_.clear();
    for (int32_t m : measures_) outputs_.push_back(m + 1);
    return TextureParms_t{fp_,
                          fp_,
                          &input_,
                          outputs_.data(),
                          measures_.data(),
                          static_cast<int32_t>(measures_.size()),
                          0,
                          0,
                          0,
                          0,
                          width_,
                          height_,
                          fw,
                          fh,
                          dx,
                          dy,
                          levels,
                          0};
  }
  // The values written for a measure.
  std::vector<float> Values(int measure) const {
    std::vector<float> v(static_cast<size_t>(width_) * height_);
    int channel = measure + 1;
    GDBRealChanIO(fp_, 0, 0, 0, width_, height_, v.data(), width_, height_, 1, &channel);
    return v;
  }
  std::string Description(int measure) const {
    // Zero-filled, so the text ends properly even if nothing is written into it.
    char text[GDB_DESCRIPTION_SIZE] = {};
    GDBChanDescIO(fp_, 0, measure + 1, text);
    return text;
  }

 private:
  // Members are destroyed after the destructor's body, so the file is closed before its directory
  // goes away.
  TempDir dir_;
  int width_, height_;
  FILE* fp_ = nullptr;
  int32_t input_ = 1;
  std::vector<int32_t> measures_, outputs_;
};

}  // namespace

TEST(TextureMeasures, FlatWindowsPairCountAndDescriptions) {
  TextureFile flat(5, 5, std::vector<float>(25, 7));
  TextureParms_t p = flat.Request(3, 3, 1, 0, 4);
  ASSERT_EQ(1, TextureMeasures(&p, nullptr, nullptr)) << IMPErrString();
  // With one grey level a single co-occurrence cell holds probability 1: the sums of squares are
  // 1, the entropies -1 x ln 1 = 0, and each level difference is 0. Correlation would divide by a
  // zero variance; 0 is the value expected for it.
  struct Flat {
    int measure;
    float value;
  } flats[] = {{TEX_HOMOGENEITY, 1},   {TEX_CONTRAST, 0},
               {TEX_DISSIMILARITY, 0}, {TEX_STDDEV, 0},
               {TEX_CORRELATION, 0},   {TEX_ASM, 1},
               {TEX_ENTROPY, 0},       {TEX_GLDV_ASM, 1},
               {TEX_GLDV_ENTROPY, 0},  {TEX_INVERSE_DIFFERENCE, 1}};
  for (const Flat& c : flats) {
    SCOPED_TRACE(c.measure);
    // All 25 pixels are compared, including those at the edge whose 3 x 3 window reaches outside
    // the file.
    for (float v : flat.Values(c.measure)) ASSERT_NEAR(c.value, v, 1e-6);
  }
  EXPECT_EQ("Homogeneity, FLSZ=3x3, SPATIAL=1,0", flat.Description(TEX_HOMOGENEITY));

  // Six level-0 and three level-1 pixels (the last column): of the six
  // pairs at (1, 0) three differ by one.
  TextureFile step(3, 3, {0, 0, 10, 0, 0, 10, 0, 0, 10});
  p = step.Request(3, 3, 1, 0, 2);
  ASSERT_EQ(1, TextureMeasures(&p, nullptr, nullptr)) << IMPErrString();
  // Index 4 is the centre, the one pixel whose window lies wholly in the file. Contrast is 3 x 1²
  // / 6 = 0.5; homogeneity is (3 x 1 + 3 x 1/2) / 6 = 0.75.
  EXPECT_FLOAT_EQ(0.5f, step.Values(TEX_CONTRAST)[4]);
  EXPECT_FLOAT_EQ(0.75f, step.Values(TEX_HOMOGENEITY)[4]);

  // Direction invariant at distance 0 counts as 1.
  p = step.Request(3, 3, 0, 0, 2);
  p.directionInvariant = 1;
  ASSERT_EQ(1, TextureMeasures(&p, nullptr, nullptr)) << IMPErrString();
  EXPECT_EQ("Homogeneity, FLSZ=3x3, SPATIAL=1 (Dir.Inv.)", step.Description(TEX_HOMOGENEITY));
  // (1,0): 3 of 6 differ; (1,1): 2 of 4; (0,1): 0 of 6; (-1,1): 2 of 4.
  EXPECT_FLOAT_EQ(7.0f / 20, step.Values(TEX_CONTRAST)[4]);

  // Fourteen measures: nothing done, nothing said.
  std::vector<int32_t> fourteen(14, TEX_MEAN);
  p = step.Request(3, 3, 1, 0, 2, fourteen);
  Warnings w;
  // Read before the call: the means left by the direction-invariant run, which must survive
  // unchanged.
  const std::vector<float> before = step.Values(TEX_MEAN);
  EXPECT_EQ(0, TextureMeasures(&p, nullptr, nullptr));
  EXPECT_EQ(before, step.Values(TEX_MEAN));
  EXPECT_TRUE(w.seen.empty());

  // Requests the Part refuses: one level, measure 14, a filter taller
  // than the window.
  struct Bad {
    // Each row spoils one value of a request that is otherwise accepted. Levels are stored in
    // bytes, so 257 of them would not fit.
    int levels, measure, fh;
  } bad[] = {{1, TEX_MEAN, 3}, {257, TEX_MEAN, 3}, {2, 14, 3}, {2, TEX_MEAN, 5}};
  for (const Bad& b : bad) {
    p = step.Request(3, b.fh, 1, 0, b.levels, {b.measure});
    EXPECT_EQ(0, TextureMeasures(&p, nullptr, nullptr)) << b.levels << " " << b.measure;
    // The error number tells these refusals from the silent return for fourteen measures above.
    EXPECT_EQ(11, IMPErrno());
  }
}

TEST(TextureMeasures, MatchesScikitImageOnTheQuantisedLevels) {
  const int w = 9, h = 8, L = 8;
  std::vector<float> values;
  // A repeatable pattern of whole numbers from 0 to 52; i = 7 gives (259 + 11) % 53 = 5.
  for (int i = 0; i < w * h; ++i) values.push_back(static_cast<float>((i * 37 + i / 5 * 11) % 53));
  TextureFile file(w, h, values);
  std::vector<uint8_t> levels(w * h);
  // The reference script gets the levels from the quantiser itself, so a mismatch below points to
  // the co-occurrence step and not to how the grey values were binned. The window and level count
  // must equal those requested later.
  TextureQuantise(file.fp(), 1, ChannelWindow{0, 0, w, h}, L, levels.data());
  TempDir dir;
  WriteFile(dir.file("levels.u8"), std::string(levels.begin(), levels.end()));
  // The script repeats w, h, L and the filter size 5 as literals; change them together with the
  // C++ values. It prints one line of eight numbers per window, by offset, then row, then column.
  WriteFile(dir.file("ref.py"), R"(import sys
try:
  import numpy as np
  from skimage.feature import graycomatrix, graycoprops
except ImportError:
  print('missing'); sys.exit(0)
w, h, L, f = 9, 8, 8, 5
g = np.fromfile(sys.argv[1], dtype=np.uint8).reshape(h, w)
for dist, angle in ((1, 0.0), (2, np.pi / 2)):
  for y in range(h - f + 1):
    for x in range(w - f + 1):
      P = graycomatrix(g[y:y + f, x:x + f], [dist], [angle], levels=L, symmetric=True, normed=True)
      props = [graycoprops(P, k)[0, 0] for k in ('homogeneity', 'contrast', 'dissimilarity', 'ASM', 'correlation')]
      p = P[:, :, 0, 0]; i = np.arange(L)
      mean = (p.sum(1) * i).sum(); std = np.sqrt((p.sum(1) * (i - mean) ** 2).sum())
      ent = -(p[p > 0] * np.log(p[p > 0])).sum()
      print(' '.join(repr(float(v)) for v in props + [mean, std, ent]))
)");
  const std::string expected =
      CommandOutput("/usr/bin/python3 " + ShellWord(dir.file("ref.py")) + " " + ShellWord(dir.file("levels.u8")));
  if (expected.rfind("missing", 0) == 0) GTEST_SKIP() << "python3-skimage is not installed";
  std::istringstream ref(expected);
  // Same order as the numbers on each line of the script's output.
  const int measures[] = {TEX_HOMOGENEITY, TEX_CONTRAST, TEX_DISSIMILARITY, TEX_ASM,
                          TEX_CORRELATION, TEX_MEAN,     TEX_STDDEV,        TEX_ENTROPY};
  struct Offset {
    // The script's distance and angle pairs in the same order: 1 at angle 0 is one column, 2 at a
    // right angle is two rows.
    int dx, dy;
  } offsets[] = {{1, 0}, {0, 2}};
  for (const Offset& o : offsets) {
    SCOPED_TRACE(o.dy);
    TextureParms_t p =
        file.Request(5, 5, o.dx, o.dy, L, std::vector<int32_t>(std::begin(measures), std::end(measures)));
    ASSERT_EQ(1, TextureMeasures(&p, nullptr, nullptr)) << IMPErrString();
    std::vector<std::vector<float>> got;
    for (int m : measures) got.push_back(file.Values(m));
    // Only pixels whose 5 x 5 window fits in the file are compared, 5 x 4 per offset. The script
    // counts windows from their upper left corner, so its (0, 0) is the centre (2, 2) here.
    for (int y = 2; y < h - 2; ++y)
      for (int x = 2; x < w - 2; ++x)
        for (size_t k = 0; k < std::size(measures); ++k) {
          double want = 0;
          ref >> want;
          // Stops at once if the script printed too few numbers, since a failed read would leave 0
          // as the expected value.
          ASSERT_TRUE(ref);
          // The tolerance is absolute near zero and relative for large values: 1e-4 at 0, 1e-3 at
          // 9.
          EXPECT_NEAR(want, got[k][y * w + x], 1e-4 * (1 + std::fabs(want))) << measures[k] << " at " << x << "," << y;
        }
  }
  // Correlation alone rests on the mean and deviation it does not write.
  const std::vector<float> correlation = file.Values(TEX_CORRELATION);
  TextureParms_t p = file.Request(5, 5, 0, 2, L, {TEX_CORRELATION});
  ASSERT_EQ(1, TextureMeasures(&p, nullptr, nullptr));
  EXPECT_EQ(correlation, file.Values(TEX_CORRELATION));
}

}  // namespace texture_test
