// Canny edges of small 8-bit images: the kernels, flat images, borders, a
// step edge and its directions, stopping, and an integer reference
// written in numpy from the rules.
#include "base/raster/cannyedge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "testsupport.h"

namespace cannyedge_test {

namespace {

int StopAtSecond(double, const char*, void* data) { return ++*static_cast<int*>(data) < 2; }

}  // namespace

TEST(CannyEdgeTest, KernelsFlatImagesBordersAndStopping) {
  CannyKernels k;
  CannyBuildKernels(5, &k);
  EXPECT_EQ(50, k.g[0]);
  EXPECT_EQ(2, k.g[5]);
  EXPECT_EQ(0, k.d[0]);

  std::vector<uint8_t> flat(12 * 9, 77), dirs(flat.size(), 9);
  ASSERT_EQ(1, CannyEdge(12, 9, flat.data(), 2, dirs.data(), nullptr, nullptr));
  EXPECT_EQ(std::vector<uint8_t>(flat.size(), 0), flat);
  EXPECT_EQ(std::vector<uint8_t>(flat.size(), 0), dirs);

  // Fewer than 5 % of the pixels differ: the contrast range is empty and
  // the magnitudes are scaled by 1, not divided by 0.
  std::vector<uint8_t> spot(20 * 20, 100);
  for (int y = 8; y < 11; ++y)
    for (int x = 8; x < 11; ++x) spot[y * 20 + x] = 250;
  ASSERT_EQ(1, CannyEdge(20, 20, spot.data(), 2, nullptr, nullptr, nullptr));
  EXPECT_EQ(255, *std::max_element(spot.begin(), spot.end()));

  std::vector<uint8_t> image(12 * 9, 30);
  int calls = 0;
  EXPECT_EQ(0, CannyEdge(12, 9, image.data(), 2, nullptr, StopAtSecond, &calls));
  EXPECT_EQ(std::vector<uint8_t>(image.size(), 30), image);  // stopped before any row was written
}

// The step passes through one pixel of the middle grey: a step falling
// between two pixels gives them equal magnitudes, and neither is strictly
// the larger.
TEST(CannyEdgeTest, AStepGivesOneLineOfMaximaAcrossIt) {
  const int w = 14, h = 10;
  for (bool brightRight : {true, false}) {
    std::vector<uint8_t> image(w * h), dirs(w * h, 7);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) image[y * w + x] = x == 7 ? 110 : (x > 7) == brightRight ? 200 : 20;
    std::vector<uint8_t> alone = image;
    ASSERT_EQ(1, CannyEdge(w, h, image.data(), 2, dirs.data(), nullptr, nullptr));
    ASSERT_EQ(1, CannyEdge(w, h, alone.data(), 2, nullptr, nullptr, nullptr));
    EXPECT_EQ(image, alone);
    for (int y = 0; y < h; ++y) {
      std::vector<int> edges;
      for (int x = 0; x < w; ++x)
        if (image[y * w + x]) edges.push_back(x);
      if (y == 0 || y == h - 1) {
        EXPECT_TRUE(edges.empty()) << "border row " << y;
        continue;
      }
      ASSERT_EQ(1u, edges.size()) << "row " << y;
      EXPECT_EQ(7, edges[0]);
      const int code = dirs[y * w + edges[0]];
      EXPECT_EQ(brightRight ? 0 : 128, code);
    }
  }
}

// The suppression's vector lanes give the plain loop's maxima bit for bit
// on rows of every width up to a few vectors, with gradients that are 0,
// equal in size across and along, of both signs, and near the 32-bit
// limits, where rounding in the interpolation matters most.
TEST(CannyEdgeTest, RowMaximaInLanesAreThePlainOnes) {
  std::mt19937 random(228);
  const int32_t big = 2147483647 / 2;
  auto value = [&](int kind) -> int32_t {
    switch (kind) {
      case 0:
        return 0;
      case 1:
        return static_cast<int32_t>(random() % 7) - 3;
      case 2:
        return static_cast<int32_t>(random() % 2001) - 1000;
      default:
        return static_cast<int32_t>(random() % (2 * static_cast<uint32_t>(big) + 1)) - big;
    }
  };
  for (int width = 1; width <= 27; ++width)
    for (int kind = 0; kind < 4; ++kind) {
      SCOPED_TRACE("width " + std::to_string(width) + ", kind " + std::to_string(kind));
      std::vector<int32_t> rows(6 * static_cast<size_t>(width));
      for (size_t i = 0; i < rows.size(); ++i) {
        rows[i] = value(kind == 3 && i % 5 == 0 ? 1 : kind);
        // Every so often |gx| = |gy| at the same pixel.
        if (i >= 3u * width && random() % 4 == 0) rows[i] = (random() % 2 ? 1 : -1) * std::abs(rows[i - 3 * width]);
      }
      const int32_t* gx[3] = {&rows[0], &rows[width], &rows[2 * width]};
      const int32_t* gy[3] = {&rows[3 * width], &rows[4 * width], &rows[5 * width]};
      std::vector<double> plain(width, -1), lanes(width, -1);
      CannyRowMaxima(gx, gy, width, plain.data(), false);
      CannyRowMaxima(gx, gy, width, lanes.data(), true);
      for (int x = 0; x < width; ++x) EXPECT_EQ(plain[x], lanes[x]) << "x " << x;
    }
}

// Radii and sizes either side of where the passes' sums need 64 bits,
// images lower than the kernel and one column wide among them.
TEST(CannyEdgeTest, MatchesAnIntegerReference) {
  int status = 0;
  CommandOutput("/usr/bin/python3 -c 'import numpy' 2>/dev/null", &status);
  if (status != 0) GTEST_SKIP() << "python3-numpy is not installed";
  struct Case {
    int w, h, n;
  };
  for (const Case c : {Case{23, 17, 3}, Case{40, 9, 5}, Case{31, 4, 5}, Case{3, 12, 1}, Case{29, 27, 10},
                       Case{30, 28, 22}, Case{26, 24, 24}, Case{1, 6, 2}}) {
    const int w = c.w, h = c.h, n = c.n;
    SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h) + ", radius " + std::to_string(n));
    std::vector<uint8_t> image(w * h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        image[y * w + x] = static_cast<uint8_t>(
            ((x - w / 2) * (x - w / 2) + (y - h / 2) * (y - h / 2) < w * h / 8 ? 180 : 40) + (x * 7 + y * 13) % 23);
    TempDir dir;
    WriteFile(dir.file("in.u8"), std::string(image.begin(), image.end()));
    WriteFile(dir.file("ref.py"), R"(import numpy as np, math, sys
w, h, n = int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
img = np.fromfile(sys.argv[1], dtype=np.uint8).reshape(h, w).astype(np.int64)
s = 0.4 * n; b = 2 * s * s; a = 1.25 * n * n
G = [int(math.floor(math.exp((a - i * i) / b) + 0.5)) for i in range(n + 1)]
D = [int(math.floor(i * math.exp((a - i * i) / b) + 0.5)) for i in range(n + 1)]
N = int(b * math.exp(2 * a / b) * math.pi)
hist = np.bincount(img.ravel(), minlength=256); e = int(0.05 * w * h)
lo = int(np.argmax(np.cumsum(hist) >= e)); hi = 255 - int(np.argmax(np.cumsum(hist[::-1]) >= e))
sc = max(1, (hi - lo) * N // 255)
cl = lambda v, m: min(max(v, 0), m - 1)
Hs = np.zeros((h, w), np.int64); Hd = np.zeros((h, w), np.int64)
for y in range(h):
  for x in range(w):
    Hs[y, x] = G[0] * img[y, x] + sum(G[i] * (img[y, cl(x - i, w)] + img[y, cl(x + i, w)]) for i in range(1, n + 1))
    Hd[y, x] = sum(D[i] * (img[y, cl(x + i, w)] - img[y, cl(x - i, w)]) for i in range(1, n + 1))
row = lambda r, i: r if 0 <= r < h else i
gx = np.zeros((h, w), np.int64); gy = np.zeros((h, w), np.int64)
for i in range(h):
  gy[i] = sum(D[j] * (Hs[row(i + j, i)] - Hs[row(i - j, i)]) for j in range(1, n + 1))
  gx[i] = G[0] * Hd[i] + sum(G[j] * (Hd[row(i + j, i)] + Hd[row(i - j, i)]) for j in range(1, n + 1))
out = np.zeros((h, w), np.uint8); dirs = np.zeros((h, w), np.uint8)
def m2(r1, x1, r2, x2, u):
  X = gx[r1, x1] + u * (gx[r2, x2] - gx[r1, x1]); Y = gy[r1, x1] + u * (gy[r2, x2] - gy[r1, x1])
  return X * X + Y * Y
for r in range(1, h - 1):
  for x in range(1, w - 1):
    X = int(gx[r, x]); Y = int(gy[r, x])
    if X == 0 and Y == 0: continue
    sx = 1 if X >= 0 else -1; sy = 1 if Y >= 0 else -1
    M = float(X * X + Y * Y)
    if abs(X) >= abs(Y):
      u = abs(Y / X); p = m2(r, x + sx, r + sy, x + sx, u); q = m2(r, x - sx, r - sy, x - sx, u)
    else:
      u = abs(X / Y); p = m2(r + sy, x, r + sy, x + sx, u); q = m2(r - sy, x, r - sy, x - sx, u)
    if M > p and M > q:
      out[r, x] = min(max(int(math.sqrt(M) / sc), 1), 255)
      t = math.atan2(Y, X); t = t + 2 * math.pi if t < 0 else t
      dirs[r, x] = min(255, int(t * 40.74366543152521))
sys.stdout.buffer.write(out.tobytes() + dirs.tobytes())
)");
    const std::string expected =
        CommandOutput("/usr/bin/python3 " + ShellWord(dir.file("ref.py")) + " " + ShellWord(dir.file("in.u8")) + " " +
                      std::to_string(w) + " " + std::to_string(h) + " " + std::to_string(n));
    ASSERT_EQ(expected.size(), 2u * w * h);
    std::vector<uint8_t> dirs(w * h);
    ASSERT_EQ(1, CannyEdge(w, h, image.data(), n, dirs.data(), nullptr, nullptr));
    EXPECT_EQ(expected.substr(0, w * h), std::string(image.begin(), image.end()));
    EXPECT_EQ(expected.substr(w * h), std::string(dirs.begin(), dirs.end()));
    if (w * h < 200) continue;
    int edges = 0;
    for (uint8_t v : image) edges += v != 0;
    EXPECT_GT(edges, 10);  // the ring of the disc is found
  }
}

}  // namespace cannyedge_test
