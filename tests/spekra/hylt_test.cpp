// Lines per strip, affine band transforms of windows and code books, and
// linear-transform parameter files read back by an outside reader.
#include "spekra/hylt.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "hytestutil.h"

namespace hylt_test {

using hytest::Failure;
using hytest::Window;

// The wanted counts are a byte budget divided by the cost of one line, cut to maxLines. The budget
// is the given fraction of the memory hint but stops at 20971520 bytes, so a line of 400 * 200
// floats, about 320000 bytes, gives 65. Without pixel interleaving the count halves to 32, and a
// budget of zero still yields one line.
TEST(HYLPSTest, LinesPerStripWithinTheCappedBudget) {
  HYDataSet ds{};
  ds.VQubeInfo.nCodeVectors = 65535;
  struct Case {
    const char* ramMegabytes;
    int samples, bands, use, pixIntlv;
    float frac;
    int maxLines, want;
  } cases[] = {
      {"512", 400, 200, 0, 1, 0.25f, 1000, 65},
      {"512", 400, 200, 0, 0, 0.25f, 1000, 32},
      {"512", 400, 200, 0, 1, 0.25f, 40, 40},
      // 64 GiB: the share does not fit 32 bits before the cap.
      {"65536", 400, 200, 0, 1, 0.5f, 1000, 65},
      {"512", 400, 200, 0, 1, 0.0f, 1000, 1},
      {"512", 400, 200, 0, 1, 1.0f, 1000, 65},
      // The code book alone costs more than the budget.
      {"512", 400, 200, 1, 1, 0.25f, 1000, 1},
  };
  for (const Case& c : cases) {
    ScopedEnv ram("ZYQ_RAM_HINT", c.ramMegabytes);
    int lines = -1;
    ASSERT_EQ(HYLPS(&ds, c.samples, c.bands, c.use, c.pixIntlv, c.frac, c.maxLines, &lines), 0);
    EXPECT_EQ(lines, c.want) << c.ramMegabytes << " " << c.pixIntlv << " " << c.frac;
  }
  ds.VQubeInfo.nCodeVectors = 16;
  ScopedEnv ram("ZYQ_RAM_HINT", "512");
  int lines = -1;
  ASSERT_EQ(HYLPS(&ds, 400, 200, 2, 1, 0.25f, 1000, &lines), 0);
  // With 16 vectors the code book fits, so its (16 * 201 + 200) floats come off the budget first
  // and a line costs 804 bytes more: 20957856 / 320808 is 65.
  EXPECT_EQ(lines, (20971520 - (16 * 201 + 200) * 4) / (400 * 2 + 4 + 400 * 200 * 4 + 4));
  // Arguments out of range unwind with a message instead of returning a code, so the text is what
  // gets checked.
  EXPECT_NE(Failure([&] { HYLPS(&ds, 400, 200, 3, 1, 0.25f, 10, &lines); }).find("Unrecognized value for eWinUse"),
            std::string::npos);
  EXPECT_NE(Failure([&] { HYLPS(&ds, 400, 200, 0, 1, 1.5f, 10, &lines); }).find("fFrac > 1.0"), std::string::npos);
  EXPECT_NE(Failure([&] { HYLPS(&ds, 400, 200, 0, 1, 0.5f, 0, &lines); }).find("nMaxLPS < 1."), std::string::npos);
}

// Element (i, j) comes from values[i * cols + j], so the second row of a 2 x 3 matrix starts at
// the fourth value. The list must hold at least rows * cols numbers, as nothing checks its length,
// and the caller owns the result.
MAT* Matrix(int rows, int cols, std::vector<double> values) {
  MAT* m = m_get(rows, cols);
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < cols; ++j) m->me[i][j] = values[i * cols + j];
  return m;
}

VEC* Vector(std::vector<double> values) {
  VEC* v = v_get(static_cast<int>(values.size()));
  for (size_t i = 0; i < values.size(); ++i) v->ve[i] = values[i];
  return v;
}

// Seventeen significant digits let Python read back the very same doubles; the stream's default of
// six would give numpy slightly different input.
std::string Joined(const std::vector<double>& v) {
  std::ostringstream out;
  out.precision(17);
  for (size_t i = 0; i < v.size(); ++i) out << (i ? "," : "") << v[i];
  return out.str();
}

// Every sample of the destination is T (x - sub) + add as numpy computes
// it; without the vectors it is the plain product.
TEST(HYLTTest, WindowTransformEqualsNumpy) {
  if (!hytest::HavePython(false)) GTEST_SKIP() << "/usr/bin/python3 has no numpy";
  const std::vector<double> t = {0.5, -1, 2, 3, 0.25, -0.75};
  const std::vector<double> sub = {1, 2, 3}, add = {-10, 20};
  std::unique_ptr<MAT, MATFree> T(Matrix(2, 3, t));
  std::unique_ptr<VEC, VECFree> s(Vector(sub)), a(Vector(add));
  Window src(HY_BAND_SEQ, 0, 0, 4, 3, {0, 1, 2});
  std::vector<double> x;
  for (int i = 0; i < 36; ++i) src.pafSamples[i] = static_cast<float>(i * 7 % 11) - 3.0f;
  // Turns the band planes into one row of three values per pixel, the shape the script's
  // reshape(-1, 3) expects. Pixel 0 is (-3, 4, 0); less sub that is (-4, 2, -3), and T followed by
  // add gives -20 and 10.75.
  for (int y = 0; y < 3; ++y)
    for (int xx = 0; xx < 4; ++xx)
      for (int b = 0; b < 3; ++b) x.push_back(src.papafStart[b][y * 4 + xx]);
  TempDir dir;
  std::string out = GdalPython(
      dir, "import numpy as np\nT = np.array([" + Joined(t) + "]).reshape(2, 3)\nx = np.array([" + Joined(x) +
               "]).reshape(-1, 3)\nsub = np.array([" + Joined(sub) + "])\nadd = np.array([" + Joined(add) +
               "])\nfor r in (T @ (x - sub).T).T + add: print('%.9g %.9g' % tuple(r))\n"
               "for r in (T @ x.T).T: print('%.9g %.9g' % tuple(r))\n");
  std::vector<std::string> lines = TextLines(out);
  ASSERT_EQ(lines.size(), 24u) << out;
  for (int pass = 0; pass < 2; ++pass) {
    // Offsets and band numbers may differ from the source's. The width and the number of bands may
    // not, as the calls after the loop show.
    Window dst(HY_PIXEL_INTLV, 5, 5, 4, 3, {7, 8});
    ASSERT_EQ(HYLTWinEx(&src, &dst, T.get(), pass ? nullptr : s.get(), pass ? nullptr : a.get()), 0);
    for (int i = 0; i < 12; ++i) {
      std::istringstream in(lines[pass * 12 + i]);
      double w0, w1;
      in >> w0 >> w1;
      EXPECT_NEAR(dst.pafSamples[i * 2], w0, 1e-4) << pass << " " << i;
      EXPECT_NEAR(dst.pafSamples[i * 2 + 1], w1, 1e-4) << pass << " " << i;
    }
  }
  Window wrong(HY_PIXEL_INTLV, 0, 0, 4, 3, {1, 2, 3});
  EXPECT_EQ(HYLTWinEx(&src, &wrong, T.get(), nullptr, nullptr), 1);
  Window narrow(HY_PIXEL_INTLV, 0, 0, 3, 3, {1, 2});
  EXPECT_EQ(HYLTWinEx(&src, &narrow, T.get(), nullptr, nullptr), 1);
  EXPECT_EQ(HYLTWinEx(&src, &narrow, T.get(), a.get(), nullptr), 1);
}

TEST(HYLTTest, CodeBookTransformStopsAtAShorterDestination) {
  HYCbk src, dst;
  HYInitCbk(&src);
  HYInitCbk(&dst);
  src.nNumBands = 2;
  src.nNumVects = 3;
  dst.nNumBands = 1;
  dst.nNumVects = 2;
  ASSERT_EQ(HYAllocCbk(&src), 0);
  ASSERT_EQ(HYAllocCbk(&dst), 0);
  for (int i = 0; i < 6; ++i) src.pafCodebook[i] = static_cast<float>(i);
  std::unique_ptr<MAT, MATFree> T(Matrix(1, 2, {1, 10}));
  std::unique_ptr<VEC, VECFree> sub(Vector({1, 1}));
  // The source vectors are (0, 1), (2, 3) and (4, 5). Less sub and times (1, 10), the first gives
  // -1 + 0 and the second 1 + 20, while the third has no place in the destination. The return of 1
  // reports that, yet the vectors that fit are written.
  EXPECT_EQ(HYLTCbk(&src, &dst, T.get(), sub.get(), nullptr), 1);
  EXPECT_EQ(dst.pafCodebook[0], -1.0f + 0.0f);
  EXPECT_EQ(dst.pafCodebook[1], 1.0f + 20.0f);
  HYFreeCbk(&src);
  HYFreeCbk(&dst);
}

// A file written here reads back, negative integers included, and an
// outside reader finds the four records in their order.
TEST(HYLTPTest, RoundTripAndAnOutsideReader) {
  TempDir dir;
  const std::string path = dir.file("pair.ltp");
  std::unique_ptr<MAT, MATFree> tf(Matrix(2, 3, {1, 2, 3, 4, 5, 6})), ti(Matrix(3, 2, {-1, 0.5, 0, 2, 7, 8}));
  std::unique_ptr<VEC, VECFree> ps(Vector({0.25, -9}));
  std::unique_ptr<IVEC, IVECFree> pc(iv_get(3));
  pc->ive[0] = -7;
  pc->ive[1] = 0;
  pc->ive[2] = 123456;
  // The call takes the S vector before the C vector, while the file holds C before S, as the
  // outside reader shows below.
  ASSERT_EQ(HYWriteLTP(path.c_str(), tf.get(), ti.get(), ps.get(), pc.get()), 0);
  MAT *rtf = nullptr, *rti = nullptr;
  VEC* rps = nullptr;
  IVEC* rpc = nullptr;
  ASSERT_EQ(HYReadLTP(path.c_str(), &rtf, &rti, &rps, &rpc), 0);
  EXPECT_EQ(rtf->m, 2u);
  EXPECT_EQ(rtf->me[1][2], 6.0);
  EXPECT_EQ(rti->me[2][1], 8.0);
  ASSERT_EQ(rpc->dim, 3u);
  EXPECT_EQ(rpc->ive[0], -7);
  EXPECT_EQ(rpc->ive[2], 123456);
  EXPECT_EQ(rps->ve[1], -9.0);
  m_free(rtf);
  m_free(rti);
  v_free(rps);
  iv_free(rpc);

  // An independent reader of the layout: five little-endian 32-bit
  // fields, the zero-terminated name, rows of doubles.
  std::string out = GdalPython(dir, R"(
data = open(sys.argv[0].replace('script.py', 'pair.ltp'), 'rb').read()
at = 0
while at < len(data):
    t, m, n, imag, nl = struct.unpack_from('<5i', data, at)
    at += 20
    name = data[at:at + nl - 1].decode()
    at += nl
    vals = struct.unpack_from('<%dd' % (m * n), data, at)
    at += 8 * m * n
    print(t, name, m, n, imag, ' '.join('%g' % v for v in vals))
)");
  EXPECT_EQ(out,
            "100 TF 2 3 0 1 2 3 4 5 6\n100 TI 3 2 0 -1 0.5 0 2 7 8\n100 C 1 3 0 -7 0 123456\n100 S 1 2 0 0.25 -9\n");
}

// Shifting as uint32_t keeps negative values well defined, and the low byte comes first whatever
// the host: -3 becomes fd ff ff ff.
std::string LE32(int32_t v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xff);
  return s;
}

// One record as the layout gives it, values as doubles.
std::string Record(const char* name, int32_t rows, int32_t cols, std::vector<double> values, int32_t type = 100) {
  // The name length counts the terminating zero, so it is 3 for "TF". The number of values is not
  // tied to rows * cols, which lets the cases below build records that promise more than they
  // hold.
  std::string s = LE32(type) + LE32(rows) + LE32(cols) + LE32(0) + LE32(static_cast<int32_t>(std::strlen(name) + 1));
  s.append(name, std::strlen(name) + 1);
  for (double d : values) {
    char b[8];
    std::memcpy(b, &d, 8);
    s.append(b, 8);
  }
  return s;
}

TEST(HYLTPTest, DamagedAndMisorderedFilesAreRefused) {
  TempDir dir;
  const std::string path = dir.file("bad.ltp");
  const std::string tf = Record("TF", 1, 1, {2}), ti = Record("TI", 1, 1, {0.5}), c = Record("C", 1, 1, {-3}),
                    s = Record("S", 1, 1, {1});
  // A non-null marker that is compared but not followed: if an output still equals it after a
  // failed read, that output was left alone.
  MAT* keep = reinterpret_cast<MAT*>(&dir);
  MAT *a = keep, *b = keep;
  VEC* v = nullptr;
  IVEC* iv = nullptr;
  auto read = [&] { return Failure([&] { HYReadLTP(path.c_str(), &a, &b, &v, &iv); }); };
  WriteFile(path, ti + tf + c + s);
  EXPECT_NE(read().find("expected TF, got TI"), std::string::npos);
  // The message names the load that stopped the read and so tells how far it got. The 100000 x
  // 100000 record promises 10^10 values and is refused at TF; 1e12 is a valid double but exceeds
  // 2147483647.
  struct Case {
    std::string bytes;
    const char* message;
  } cases[] = {
      {tf + ti + c, "pS = m_load"},
      {Record("TF", 100000, 100000, {}) + ti + c + s, "pTF = m_load"},
      {tf + Record("TI", 2, 2, {1, 2, 3}), "pTI = m_load"},
      {tf + ti + Record("C", 1, 1, {1}, 1100) + s, "pC = m_load"},
      {tf + ti + Record("C", 1, 1, {1e12}) + s, "is not a 32-bit integer"},
      {"", "pTF = m_load"},
  };
  for (const Case& k : cases) {
    WriteFile(path, k.bytes);
    EXPECT_NE(read().find(k.message), std::string::npos) << k.message;
  }
  // A misnamed last record is only traced, and the read still fails.
  WriteFile(path, tf + ti + c + Record("X", 1, 1, {1}));
  // The body runs through to its end here, so the failure shows only in the returned 1. TF and TI
  // were well formed, yet a keeps its marker: a read that fails late leaves it alone.
  int result = -1;
  ASSERT_TRUE(IMPTrap([&] { result = HYReadLTP(path.c_str(), &a, &b, &v, &iv); }));
  EXPECT_EQ(result, 1);
  EXPECT_EQ(a, keep);
  EXPECT_EQ(v, nullptr);
  // Columns one after another and 32-bit floats are read too.
  std::string floats = LE32(10) + LE32(1) + LE32(2) + LE32(0) + LE32(2) + std::string("S\0", 2);
  float f[2] = {1.5f, -2.0f};
  floats.append(reinterpret_cast<const char*>(f), 8);
  WriteFile(path, Record("TF", 2, 2, {1, 2, 3, 4}, 0) + ti + c + floats);
  ASSERT_EQ(HYReadLTP(path.c_str(), &a, &b, &v, &iv), 0);
  // Stored by columns, element (0, 1) is the third value, 3; read by rows it would be 2.
  EXPECT_EQ(a->me[0][1], 3.0);
  EXPECT_EQ(v->ve[1], -2.0);
  EXPECT_EQ(iv->ive[0], -3);
  m_free(a);
  m_free(b);
  v_free(v);
  iv_free(iv);
}

}  // namespace hylt_test
