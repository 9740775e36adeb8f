#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/gdbseams.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "rawtestutil.h"
#include "testsupport.h"

namespace rawoverview_test {

using namespace rawtest;

namespace {

struct Progress {
  int calls = 0;
  int cancelAt = -1;  // the call that answers 0
  std::vector<std::string> texts;
  static int Call(double, const char* text, void* data) {
    Progress* p = static_cast<Progress*>(data);
    if (!p) return 1;
    if (text) p->texts.push_back(text);
    return p->calls++ == p->cancelAt ? 0 : 1;
  }
};

uint8_t BaseValue(int channel, int x, int y) { return static_cast<uint8_t>((x + 2 * y + 5 * channel) % 200 + 1); }

class RawOverviewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RawRegister();
    path_ = dir_.file("base.img");
    fp_ = RawCreate(path_.c_str(), 1000, 1000, 2, 1, nullptr);
    ASSERT_NE(fp_, nullptr) << ErrText();
    std::vector<uint8_t> image(1000 * 1000);
    for (int c = 1; c <= 2; ++c) {
      for (int y = 0; y < 1000; ++y)
        for (int x = 0; x < 1000; ++x) image[y * 1000 + x] = BaseValue(c, x, y);
      ASSERT_TRUE(IMPTrap([&] { RawByteChanIO(fp_, 1, 0, 0, 1000, 1000, image.data(), 1000, 1000, 1, &c); }));
    }
  }
  void TearDown() override {
    if (fp_) RawClose(fp_);
  }

  std::vector<RawOverviewInfo> Overviews() {
    int count = 0;
    RawOverviewInfo* list = RawGetOverviews(fp_, &count);
    return std::vector<RawOverviewInfo>(list, list + count);
  }
  // Fills an overview's channel with one value through its own handle.
  void Fill(const RawOverviewInfo& o, uint8_t value) {
    int w = 0, h = 0, n = 0;
    ASSERT_TRUE(IMPTrap([&] { RawSizeInfo(o.file, &w, &h, &n); }));
    std::vector<uint8_t> all(static_cast<size_t>(w) * h, value);
    ASSERT_TRUE(IMPTrap([&] { RawByteChanIO(o.file, 1, 0, 0, w, h, all.data(), w, h, 1, &o.channel); }));
  }
  uint8_t First(const RawOverviewInfo& o) {
    uint8_t v = 0;
    EXPECT_TRUE(IMPTrap([&] { RawByteChanIO(o.file, 0, 0, 0, 1, 1, &v, 1, 1, 1, &o.channel); }));
    return v;
  }
  // A reduced read of the whole channel; its first element.
  std::vector<uint8_t> Reduced(int channel, int width, int height) {
    std::vector<uint8_t> out(static_cast<size_t>(width) * height);
    EXPECT_TRUE(IMPTrap([&] { RawByteChanIO(fp_, 0, 0, 0, 1000, 1000, out.data(), width, height, 1, &channel); }));
    return out;
  }

  TempDir dir_;
  std::string path_;
  FILE* fp_ = nullptr;
};

TEST_F(RawOverviewTest, StandardPyramidIsBuiltListedAndRecorded) {
  Progress progress;
  const int one = 1;
  EXPECT_NE(RawBuildOverviews(fp_, 1, &one, 0, 0, "NEAREST", Progress::Call, &progress), 0) << ErrText();
  std::vector<RawOverviewInfo> list = Overviews();
  ASSERT_EQ(list.size(), 3u);
  const int sizes[3] = {37, 111, 333};
  for (int i = 0; i < 3; ++i) {
    int w = 0, h = 0, n = 0;
    ASSERT_TRUE(IMPTrap([&] { RawSizeInfo(list[i].file, &w, &h, &n); }));
    EXPECT_EQ(w, sizes[i]);
    EXPECT_EQ(h, sizes[i]);
    EXPECT_EQ(list[i].baseChannel, 1);
    EXPECT_EQ(list[i].valid, 1);
    EXPECT_EQ(list[i].built, 1);
    EXPECT_NEAR(list[i].ratio, 1000.0 / sizes[i], 1e-9);
    int tw = 0;
    EXPECT_EQ(RawGetTileInfo(list[i].file, 1, &tw, nullptr), 1);
    EXPECT_EQ(tw, 63);
    std::string name = fp2filename(list[i].file);
    EXPECT_EQ(name.substr(name.size() - 4), ".ovr");
    EXPECT_EQ(name.substr(0, dir_.path().size()), dir_.path());
  }
  EXPECT_EQ(progress.texts.front().rfind("Create 1/3 Overview file: ", 0), 0u) << progress.texts.front();
  // Overview line j is the middle base line of its swath, sampled at the
  // centres of the overview pixels.
  const RawOverviewInfo& third = list[2];
  uint8_t line[333];
  ASSERT_TRUE(IMPTrap([&] { RawByteChanIO(third.file, 0, 0, 10, 333, 1, line, 333, 1, 1, &third.channel); }));
  for (int i : {0, 1, 100, 332}) EXPECT_EQ(line[i], BaseValue(1, (2 * i + 1) * 1000 / 666, 31)) << i;

  EXPECT_EQ(RawSync(fp_), 1);
  for (int k = 1; k <= 3; ++k) {
    std::string value = AuxValue(path_, "ChanOverview-" + std::to_string(k));
    std::string file = fp2filename(list[k - 1].file);
    file = file.substr(file.rfind('/') + 1);
    EXPECT_EQ(value, "1 1 \"gdb:" + file + "/{IMG:1}\"");
  }
  // Closing the base closes the overview files, which describe themselves.
  std::string ovr = fp2filename(list[0].file);
  RawClose(fp_);
  fp_ = nullptr;
  EXPECT_EQ(fpValidate(list[0].file), 0);
  EXPECT_EQ(AuxValue(ovr, "RawDefinition"), "37 37 1");
  EXPECT_EQ(AuxValue(ovr, "ChanDefinition-1"), "8U 0 TILED 63 Unswapped");
}

TEST_F(RawOverviewTest, ReducedReadsUseTheBestValidOverview) {
  const int one = 1;
  ASSERT_NE(RawBuildOverviews(fp_, 1, &one, 0, 0, "NEAREST", Progress::Call, nullptr), 0) << ErrText();
  std::vector<RawOverviewInfo> list = Overviews();
  ASSERT_EQ(list.size(), 3u);
  Fill(list[0], 27);
  Fill(list[1], 9);
  Fill(list[2], 3);
  struct Case {
    int width, height, value;  // 0: base data
  };
  const Case cases[] = {{100, 100, 9},  {300, 300, 3}, {20, 20, 27}, {1000, 480, 0},
                        {500, 1000, 0}, {300, 100, 3}, {400, 100, 0}};
  for (const Case& c : cases) {
    std::vector<uint8_t> out = Reduced(1, c.width, c.height);
    EXPECT_EQ(out[0], c.value ? c.value : BaseValue(1, 1000 / (2 * c.width), 1000 / (2 * c.height)))
        << c.width << " x " << c.height;
  }
  // Integer and float buffers are served too; only the channel's own
  // elements of a wider buffer are written.
  std::vector<float> reals(100 * 100 * 2, -1.0f);
  const int list2[2] = {0, 1};
  ASSERT_TRUE(IMPTrap([&] { RawRealChanIO(fp_, 0, 0, 0, 1000, 1000, reals.data(), 100, 100, 2, list2); }));
  EXPECT_EQ(reals[0], -1.0f);
  EXPECT_EQ(reals[1], 9.0f);
  EXPECT_EQ(reals[100 * 100 * 2 - 1], 9.0f);
  // A write to the channel makes its overviews unusable until rebuilt.
  uint8_t v = 42;
  ASSERT_TRUE(IMPTrap([&] { RawByteChanIO(fp_, 1, 999, 999, 1, 1, &v, 1, 1, 1, &one); }));
  for (const RawOverviewInfo& o : Overviews()) EXPECT_EQ(o.valid, 0);
  EXPECT_EQ(Reduced(1, 100, 100)[0], BaseValue(1, 5, 5));
}

TEST_F(RawOverviewTest, RebuildingTouchesOnlyOverviewsThatAreNotValid) {
  const int both[2] = {1, 2};
  ASSERT_NE(RawBuildOverviews(fp_, 2, both, 3, 0, "NEAREST", Progress::Call, nullptr), 0) << ErrText();
  std::vector<RawOverviewInfo> list = Overviews();
  ASSERT_EQ(list.size(), 2u);
  for (const RawOverviewInfo& o : list) Fill(o, 77);
  ASSERT_NE(RawBuildOverviews(fp_, 2, both, 3, 0, "NEAREST", Progress::Call, nullptr), 0);
  EXPECT_EQ(Overviews().size(), 2u);
  for (const RawOverviewInfo& o : list) EXPECT_EQ(First(o), 77);
  const int one = 1;
  uint8_t v = 1;
  ASSERT_TRUE(IMPTrap([&] { RawByteChanIO(fp_, 1, 500, 500, 1, 1, &v, 1, 1, 1, &one); }));
  ASSERT_NE(RawBuildOverviews(fp_, 2, both, 3, 0, "NEAREST", Progress::Call, nullptr), 0);
  for (const RawOverviewInfo& o : Overviews()) {
    EXPECT_EQ(o.valid, 1);
    EXPECT_EQ(First(o), o.baseChannel == 1 ? BaseValue(1, 1, 1) : 77) << o.baseChannel;
  }
  ASSERT_NE(RawBuildOverviews(fp_, 2, both, 3, 1, "NEAREST", Progress::Call, nullptr), 0);
  for (const RawOverviewInfo& o : Overviews()) EXPECT_EQ(First(o), BaseValue(o.baseChannel, 1, 1));
}

TEST_F(RawOverviewTest, UnknownMethodWritesNothingButTheOverviewIsValid) {
  const int one = 1;
  ASSERT_NE(RawBuildOverviews(fp_, 1, &one, 9, 0, "BOGUS", Progress::Call, nullptr), 0);
  std::vector<RawOverviewInfo> list = Overviews();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].valid, 1);
  EXPECT_EQ(First(list[0]), 0);
}

TEST_F(RawOverviewTest, CancellingLeavesTheOverviewNotValid) {
  const int both[2] = {1, 2};
  Progress early;
  early.cancelAt = 5;  // during the first channel
  EXPECT_EQ(RawBuildOverviews(fp_, 2, both, 3, 0, "NEAREST", Progress::Call, &early), 0);
  std::vector<RawOverviewInfo> list = Overviews();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].valid, 0);
  EXPECT_EQ(list[0].built, 0);
  // Cancelled on the last channel: the first one stays built and valid.
  Progress late;
  late.cancelAt = 346;  // its start and 333 lines, the second's creation, then its lines
  EXPECT_NE(RawBuildOverviews(fp_, 2, both, 3, 0, "NEAREST", Progress::Call, &late), 0);
  for (const RawOverviewInfo& o : Overviews()) EXPECT_EQ(o.valid, o.baseChannel == 1 ? 1 : 0) << o.baseChannel;
}

TEST_F(RawOverviewTest, AverageAndModeReduceEachBlock) {
  std::string path = dir_.file("small.img");
  FILE* fp = RawCreate(path.c_str(), 9, 9, 2, 1, nullptr);
  ASSERT_NE(fp, nullptr);
  RawCloser closer(fp);
  uint8_t values[81], modes[81];
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 9; ++x) {
      values[y * 9 + x] = static_cast<uint8_t>(x + 9 * y);
      // Every block holds its number four times, then 200s and a 7.
      int block = (y / 3) * 3 + x / 3, at = (y % 3) * 3 + x % 3;
      modes[y * 9 + x] = static_cast<uint8_t>(at == 0 || at == 2 || at == 4 || at == 8 ? block : at == 1 ? 7 : 200);
    }
  const int one = 1, two = 2;
  ASSERT_TRUE(IMPTrap([&] {
    RawByteChanIO(fp, 1, 0, 0, 9, 9, values, 9, 9, 1, &one);
    RawByteChanIO(fp, 1, 0, 0, 9, 9, modes, 9, 9, 1, &two);
  }));
  ASSERT_NE(RawBuildOverviews(fp, 1, &one, 3, 0, "AVERAGE", Progress::Call, nullptr), 0) << ErrText();
  ASSERT_NE(RawBuildOverviews(fp, 1, &two, 3, 0, "MODE", Progress::Call, nullptr), 0) << ErrText();
  int count = 0;
  RawOverviewInfo* list = RawGetOverviews(fp, &count);
  ASSERT_EQ(count, 2);
  for (int i = 0; i < 2; ++i) {
    uint8_t out[9];
    ASSERT_TRUE(IMPTrap([&] { RawByteChanIO(list[i].file, 0, 0, 0, 3, 3, out, 3, 3, 1, &list[i].channel); }));
    for (int j = 0; j < 9; ++j) {
      int want = list[i].baseChannel == 1 ? (3 * (j % 3) + 1) + 9 * (3 * (j / 3) + 1) : j;
      EXPECT_EQ(out[j], want) << list[i].baseChannel << " " << j;
    }
  }
}

TEST_F(RawOverviewTest, AverageOfUnevenBlocksOfEachType) {
  // 11 x 7 at level 3 is 3 x 2: blocks of 3, 4 and 4 columns, 3 lines.
  const int columns[] = {0, 3, 7, 11}, lines[] = {0, 3, 6};
  struct Case {
    int type;
    float (*value)(int x, int y);
    float (*stored)(double mean);
  } cases[] = {
      {1, [](int x, int y) { return static_cast<float>((x * 37 + y * 101) % 256); },
       [](double m) { return std::trunc(static_cast<float>(m)); }},
      {2, [](int x, int y) { return static_cast<float>(x * 997 - y * 3001); },
       [](double m) { return std::trunc(static_cast<float>(m)); }},
      {3, [](int x, int y) { return static_cast<float>(40000 + x * 311 + y * 5); },
       [](double m) { return std::trunc(static_cast<float>(m)); }},
      {4, [](int x, int y) { return x * 0.37f - y * 1.1f; }, [](double m) { return static_cast<float>(m); }},
  };
  for (const Case& c : cases) {
    std::string path = dir_.file("uneven" + std::to_string(c.type) + ".img");
    FILE* fp = RawCreate(path.c_str(), 11, 7, 1, c.type, nullptr);
    ASSERT_NE(fp, nullptr) << ErrText();
    RawCloser closer(fp);
    std::vector<float> image(11 * 7);
    for (int y = 0; y < 7; ++y)
      for (int x = 0; x < 11; ++x) image[static_cast<size_t>(y) * 11 + x] = c.value(x, y);
    const int one = 1;
    ASSERT_TRUE(IMPTrap([&] { RawRealChanIO(fp, 1, 0, 0, 11, 7, image.data(), 11, 7, 1, &one); }));
    ASSERT_NE(RawBuildOverviews(fp, 1, &one, 3, 0, "AVERAGE", Progress::Call, nullptr), 0) << ErrText();
    int count = 0;
    RawOverviewInfo* list = RawGetOverviews(fp, &count);
    ASSERT_EQ(count, 1);
    float out[6] = {};
    ASSERT_TRUE(IMPTrap([&] { RawRealChanIO(list[0].file, 0, 0, 0, 3, 2, out, 3, 2, 1, &list[0].channel); }));
    for (int j = 0; j < 2; ++j)
      for (int i = 0; i < 3; ++i) {
        double sum = 0;
        for (int y = lines[j]; y < lines[j + 1]; ++y)
          for (int x = columns[i]; x < columns[i + 1]; ++x) sum += image[static_cast<size_t>(y) * 11 + x];
        const double mean = sum / ((columns[i + 1] - columns[i]) * (lines[j + 1] - lines[j]));
        EXPECT_EQ(out[j * 3 + i], c.stored(mean)) << "type " << c.type << " at " << i << "," << j;
      }
  }
}

TEST_F(RawOverviewTest, SideFileReferencesBringTheOverviewsBack) {
  const int one = 1;
  ASSERT_NE(RawBuildOverviews(fp_, 1, &one, 0, 0, "NEAREST", Progress::Call, nullptr), 0) << ErrText();
  std::vector<uint8_t> before = Reduced(1, 100, 100);
  std::string ninth = fp2filename(Overviews()[1].file);
  RawClose(fp_);
  fp_ = nullptr;
  // The overview file is changed by another opener meanwhile.
  FILE* other = RawOpenDescribed(ninth.c_str(), "r+");
  ASSERT_NE(other, nullptr) << ErrText();
  std::vector<uint8_t> nines(111 * 111, 99);
  const int first = 1;
  ASSERT_TRUE(IMPTrap([&] { RawByteChanIO(other, 1, 0, 0, 111, 111, nines.data(), 111, 111, 1, &first); }));
  RawClose(other);

  // Damaged and circular references are passed over.
  std::string aux = ReadFile(AuxPathOf(path_));
  aux += "ChanOverview-4: 1 1\n";
  aux += "ChanOverview-5: 1 1 \"gdb:/{IMG:1}\"\n";
  aux += "ChanOverview-6: 9 1 \"gdb:" + ninth.substr(ninth.rfind('/') + 1) + "/{IMG:1}\"\n";
  aux += "ChanOverview-7: 1 1 \"gdb:missing.ovr/{IMG:1}\"\n";
  WriteFile(AuxPathOf(path_), aux);
  std::string ninthAux = ReadFile(AuxPathOf(ninth));
  WriteFile(AuxPathOf(ninth), ninthAux + "ChanOverview-1: 1 1 \"gdb:../" +
                                  dir_.path().substr(dir_.path().rfind('/') + 1) + "/base.img/{IMG:1}\"\n");

  fp_ = GDBOpen(path_.c_str(), "r");
  ASSERT_NE(fp_, nullptr) << ErrText();
  std::vector<RawOverviewInfo> list = Overviews();
  ASSERT_EQ(list.size(), 3u);
  for (const RawOverviewInfo& o : list) {
    EXPECT_EQ(o.valid, 1);
    EXPECT_EQ(o.built, 1);
  }
  EXPECT_EQ(RawList->sideFileOverviews, 1);
  EXPECT_EQ(Reduced(1, 100, 100)[0], 99);  // as the overview file holds it now
  // Overviews opened read-only refuse writes; a rebuild writes through a
  // handle of its own, and reads then see the new data, not tiles kept
  // from before.
  EXPECT_FALSE(IMPTrap([&] { RawByteChanIO(list[1].file, 1, 0, 0, 111, 111, nines.data(), 111, 111, 1, &first); }));
  EXPECT_EQ(imp_errno, 46);
  ASSERT_NE(RawBuildOverviews(fp_, 1, &one, 9, 1, "NEAREST", Progress::Call, nullptr), 0) << ErrText();
  EXPECT_EQ(Reduced(1, 100, 100), before);
  GDBCloseHandle(fp_);
  fp_ = nullptr;
  for (const RawOverviewInfo& o : list) EXPECT_EQ(fpValidate(o.file), 0);
}

TEST_F(RawOverviewTest, CorrespondingOverviewsByRatioOrSize) {
  const int one = 1;
  ASSERT_NE(RawBuildOverviews(fp_, 1, &one, 4, 0, "NEAREST", Progress::Call, nullptr), 0);
  std::vector<RawOverviewInfo> list = Overviews();
  ASSERT_EQ(list.size(), 1u);  // (1000 + 1) / 4 = 250 pixels
  EXPECT_EQ(GDBIsCorrespondingOverview(fp_, 1, 4, &list[0]), 1);
  EXPECT_EQ(GDBIsCorrespondingOverview(fp_, 2, 4, &list[0]), 0);
  EXPECT_EQ(GDBIsCorrespondingOverview(fp_, 1, 5, &list[0]), 0);
  RawOverviewInfo odd = list[0];
  odd.ratio = 3.6;  // rounds to 4
  EXPECT_EQ(GDBIsCorrespondingOverview(fp_, 1, 4, &odd), 1);
  odd.ratio = 7.0;  // the sizes still match decimation 4
  EXPECT_EQ(GDBIsCorrespondingOverview(fp_, 1, 4, &odd), 1);
}

}  // namespace

}  // namespace rawoverview_test
