// Chip extraction and selection: the grid of chips from a window, the
// stored records read back, a window too narrow for a chip, no-data chips,
// mixed channel types, the date search and the variance rules.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdbfrmts/chipdb/chipdb.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/geomodel/chipextract.h"
#include "base/low/imperror.h"
#include "base/proj/gctpconv.h"
#include "base/proj/projinfo.h"
#include "testsupport.h"

namespace chipextract_test {

namespace {

std::vector<int> Take(int* list) {
  std::vector<int> v;
  for (const int* p = list; p && *p >= 0; ++p) v.push_back(*p);
  std::free(list);
  return v;
}

// A 1000 x 500 image in UTM 18 with 30 m pixels: one 8-bit channel of
// texture, one 32-bit real channel.
struct Scene {
  TempDir dir;
  FILE* image = nullptr;
  FILE* database = nullptr;
  Scene() {
    IMPFatal(0);
    IDBRegister();
    image = IDBCreate(dir.file("scene.zyq").c_str(), 1000, 500, 1, 0, 0, 1, "BAND");
    ProjInfo_t utm{};
    Geosys2ProjInfo(&utm, "UTM 18 T E008", 400000, 5000000, 30, -30);
    GDBProjectionIO(image, 1, &utm);
    std::vector<uint8_t> v(1000 * 500);
    for (int y = 0; y < 500; ++y)
      for (int x = 0; x < 1000; ++x) v[y * 1000 + x] = static_cast<uint8_t>(1 + (x * 7 + y * 13 + x * y) % 250);
    const int channel = 1;
    GDBByteChanIO(image, 1, 0, 0, 1000, 500, v.data(), 1000, 500, 1, &channel);
    database = CDBCreate(dir.file("chips").c_str());
  }
  ~Scene() {
    if (database) CDBClose(database);
    if (image) IDBClose(image);
  }
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  int Extract(std::vector<int> window, int wanted, int size, std::vector<int>* chips, int channel = 1, int skip = 0,
              double noData = 0) {
    int* list = nullptr;
    const int count = HVChipExtract(image, &channel, 1, &noData, skip, window.data(), wanted, size, size, 0, database,
                                    "landsat", "12Jun2020", 3, 4, nullptr, 0, &list, nullptr);
    *chips = Take(list);
    return count;
  }
};

}  // namespace

TEST(HVChipExtract, GridOfChipsWithTheirRecords) {
  Scene s;
  std::vector<int> chips;
  ASSERT_EQ(s.Extract({0, 0, 1000, 500}, 100, 64, &chips), 98);  // 14 x 7
  ASSERT_EQ(chips.size(), 98u);
  CDBChipPointer** pointers = nullptr;
  CDBChipPointerIO(s.database, 0, nullptr, &pointers);
  CDBChipHeader first{}, last{};
  CDBChipHeaderIO(s.database, 0, chips.front(), &first);
  CDBChipHeaderIO(s.database, 0, chips.back(), &last);
  // Steps 1000 / 15 and 500 / 8.
  EXPECT_STREQ(first.description, "Scene auto extract from 66 62 64 64");
  EXPECT_STREQ(last.description, "Scene auto extract from 924 434 64 64");
  EXPECT_EQ(first.width, 64);
  EXPECT_STREQ(first.sourceChannels, "1");
  EXPECT_EQ(first.type, 1);
  EXPECT_EQ(first.secondMark, 'N');
  const CDBChipPointer& p = *pointers[chips.front()];
  EXPECT_STREQ(p.name, "landsat");
  EXPECT_STREQ(p.date, "12Jun2020");
  EXPECT_EQ(p.value1, 3);
  EXPECT_EQ(p.pixelSizeY, 30);
  // The centre of pixel (98, 94), as GDAL takes it from UTM 18 N to WGS 84.
  EXPECT_NEAR(p.x, -76.2339029, 1e-6);
  EXPECT_NEAR(p.y, 45.1212914, 1e-6);
  // Numbers go up, one per chip.
  EXPECT_EQ(std::string(pointers[chips[1]]->id), std::to_string(std::atoi(p.id) + 1));

  std::vector<uint8_t> pixels(64 * 64);
  const int channel = 1;
  CDBByteChanIO(s.database, 0, chips.front(), 0, 0, 0, 64, 64, pixels.data(), 64, 64, 1, &channel);
  std::vector<uint8_t> source(64 * 64);
  GDBByteChanIO(s.image, 0, 66, 62, 64, 64, source.data(), 64, 64, 1, &channel);
  EXPECT_EQ(pixels, source);
}

TEST(HVChipExtract, NarrowWindowsNoDataAndMixedTypes) {
  Scene s;
  std::vector<int> chips;
  EXPECT_EQ(s.Extract({0, 0, 50, 500}, 10, 64, &chips), 0);
  EXPECT_TRUE(chips.empty());
  // The real channel is all 0: with 0 as no-data every chip is skipped.
  EXPECT_EQ(s.Extract({0, 0, 1000, 500}, 4, 64, &chips, 2, 1, 0.0), 0);
  EXPECT_EQ(s.Extract({0, 0, 1000, 500}, 4, 64, &chips, 2, 0), 4);

  const int both[2] = {1, 2};
  const double noData[2] = {0, 0};
  int window[4] = {0, 0, 1000, 500};
  int* list = reinterpret_cast<int*>(1);
  EXPECT_EQ(HVChipExtract(s.image, both, 2, noData, 0, window, 4, 64, 64, 0, s.database, "", "", 0, 0, nullptr, 0,
                          &list, nullptr),
            -1);
  EXPECT_EQ(list, nullptr);
  EXPECT_NE(std::string(IMPErrString()).find("DBIC selected are of different type"), std::string::npos);
}

TEST(HVFindOverlap, WindowOfTheImageTheSceneCovers) {
  Scene s;
  // The raw scene: 200 x 200 pixels of 30 m from (400000, 5000000); the
  // image starts 100 pixels east and south of it.
  FILE* raw = IDBCreate(s.dir.file("raw.zyq").c_str(), 200, 200, 1, 0, 0, 0, "BAND");
  ProjInfo_t rawUtm{};
  Geosys2ProjInfo(&rawUtm, "UTM 18 T E008", 400000, 5000000, 30, -30);
  GDBProjectionIO(raw, 1, &rawUtm);
  FILE* image = IDBCreate(s.dir.file("placed.zyq").c_str(), 300, 300, 1, 0, 0, 0, "BAND");
  ProjInfo_t utm{};
  Geosys2ProjInfo(&utm, "UTM 18 T E008", 403000, 4997000, 30, -30);
  GDBProjectionIO(image, 1, &utm);
  int window[4] = {-1, -1, -1, -1}, date[2] = {7, 7};
  ASSERT_EQ(HVFindOverlap(raw, 0, image, 0, 0, window, date), 1);
  EXPECT_EQ(window[0], 0);
  EXPECT_EQ(window[1], 0);
  // The scene's longitude and latitude box reaches a little past its
  // grid rectangle.
  EXPECT_NEAR(window[2], 100, 6);
  EXPECT_NEAR(window[3], 100, 6);
  EXPECT_EQ(date[0], 0);
  // Wider chips widen the box.
  int wider[4];
  ASSERT_EQ(HVFindOverlap(raw, 0, image, 0.02f, 0.02f, wider, date), 1);
  EXPECT_GT(wider[2], window[2] + 20);

  // A scene wholly outside the image.
  ProjInfo_t far{};
  Geosys2ProjInfo(&far, "UTM 18 T E008", 600000, 5200000, 30, -30);
  GDBProjectionIO(raw, 1, &far);
  EXPECT_EQ(HVFindOverlap(raw, 0, image, 0, 0, window, date), 0);
  IDBClose(image);
  IDBClose(raw);
}

TEST(HVCheckGoodness, VarianceRulesAndDateSearch) {
  TempDir dir;
  IMPFatal(0);
  FILE* db = CDBCreate(dir.file("chips").c_str());
  ASSERT_NE(db, nullptr);
  // 25 chips of 10 x 10 whose spread grows with their number; chip 0 has
  // 11 zero pixels.
  std::vector<int> chips;
  for (int k = 0; k < 25; ++k) {
    CDBChipPointer p{};
    p.state = 'A';
    snprintf(p.id, sizeof p.id, "%d", k + 1);
    snprintf(p.date, sizeof p.date, "%s", k % 2 ? "15Mar2021" : "02Apr2020");
    p.secondImage = 'N';
    CDBChipHeader h{};
    h.channels = 1;
    h.type = 4;
    h.width = h.height = 10;
    h.secondMark = 'N';
    std::vector<float> v(100);
    for (int i = 0; i < 100; ++i) v[i] = 100 + (i % 2 ? 1 : -1) * (k + 1);
    if (k == 0)
      for (int i = 0; i < 11; ++i) v[i] = 0;
    chips.push_back(CDBInsertChip(db, &p, &h, v.data(), nullptr));
  }
  const double limits[2] = {1000, 0.5};
  EXPECT_EQ(HVCalcVariance(db, chips[0], 1, limits), -1);
  EXPECT_NEAR(HVCalcVariance(db, chips[4], 1, limits), 25 * 100 / 99.0, 1e-9);
  const double tight[2] = {100.5, 0.1};  // half the pixels lie above 100.5
  EXPECT_EQ(HVCalcVariance(db, chips[4], 1, tight), -1);

  int* flags = HVCheckGoodness(db, 1, chips.data(), 25, 4.0, 0, limits, nullptr);
  ASSERT_NE(flags, nullptr);
  EXPECT_EQ(flags[0], 0);  // variance -1
  EXPECT_EQ(flags[1], 1);  // 4 * 100 / 99 >= 4
  std::free(flags);
  flags = HVCheckGoodness(db, 1, chips.data(), 25, 10.0, 1, limits, nullptr);
  int dropped = 0;
  for (int k = 0; k < 25; ++k) dropped += flags[k] == 0;
  EXPECT_EQ(dropped, 3);
  EXPECT_EQ(flags[0] + flags[1] + flags[2], 0);
  std::free(flags);

  CDBChipPointer** pointers = nullptr;
  CDBChipPointerIO(db, 0, nullptr, &pointers);
  int* candidates = static_cast<int*>(std::malloc(26 * sizeof(int)));
  for (int k = 0; k < 25; ++k) candidates[k] = chips[k];
  candidates[25] = -1;
  const std::vector<int> march = Take(HVDateSearch(pointers, candidates, "*Mar2021"));
  ASSERT_EQ(march.size(), 12u);
  EXPECT_EQ(march[0], chips[1]);

  double minX = 5, maxX = 5, maxY = 5, minY = 5;
  HVDetermineCorners(2, 9, &minX, &maxX, &maxY, &minY);
  EXPECT_EQ(minX, 2);
  EXPECT_EQ(maxY, 9);
  EXPECT_EQ(maxX, 5);
  CDBClose(db);
}

}  // namespace chipextract_test
