/*
 * Fills chip databases through the library and checks what comes back from searching them, merging
 * two of them and opening a chip as a raster image. The fixture keeps one open database for each
 * test, and its helpers turn a few values into an inserted chip and a C result list into a vector.
 * Chip numbers are given in order of insertion from 0, and the expected lists rely on that. Tests
 * that need the file closed, or work on other files, close the fixture's handle first and set it
 * to null.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdbfrmts/chipdb/chipdb.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "chipdb_testutil.h"
#include "testsupport.h"

namespace chipdb_search_test {

using namespace chiptest;

namespace {

// A test that closes fp_ itself must also set it to null, or TearDown would close the same stream
// a second time.
class ChipSearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    IMPFatal(0);
    path_ = dir_.file("chips.cdb");
    fp_ = CDBCreate(path_.c_str());
    ASSERT_NE(fp_, nullptr) << imp_errstring;
  }
  void TearDown() override {
    if (fp_) CDBClose(fp_);
  }
  // Inserts a small chip at a location; answers its number.
  int Insert(const char* id, const char* name, const char* date, const char* geosys, double x, double y,
             double elevation = 0, double resolution = 10, double value = 0) {
    // The strcpy calls check no lengths, so the strings given by the tests have to fit the fixed
    // fields of the pointer.
    CDBChipPointer p = Pointer(id);
    std::strcpy(p.name, name);
    std::strcpy(p.date, date);
    std::strcpy(p.geosys, geosys);
    p.x = x;
    p.y = y;
    p.elevation = elevation;
    p.pixelSizeX = p.pixelSizeY = resolution;
    p.values[0] = value;
    // One channel of type 1, 2 by 2 pixels: the four bytes below are exactly what this header
    // announces.
    CDBChipHeader h = Header(1, 1, 2, 2);
    const uint8_t pixels[4] = {1, 2, 3, 4};
    return CDBInsertChip(fp_, &p, &h, pixels, nullptr);
  }
  // CDBSearch hands over an allocated list ended by a negative number, which the caller frees. A
  // failed search also gives an empty list, so this helper cannot tell failure from no match;
  // tests of errors call CDBSearch directly.
  std::vector<int> Search(const CDBSearchCriteria& c) {
    int* found = CDBSearch(fp_, &c);
    std::vector<int> chips;
    for (int* f = found; f && *f >= 0; ++f) chips.push_back(*f);
    std::free(found);
    return chips;
  }

  TempDir dir_;
  std::string path_;
  FILE* fp_ = nullptr;
};

TEST_F(ChipSearchTest, CriteriaRemoveChipsInTurn) {
  ASSERT_EQ(Insert("1001", "ridge", "15Mar2021", "UTM 11 S E000", 500000, 4100000, 100, 10, 1.5), 0);
  ASSERT_EQ(Insert("1002", "river", "01Jan2019", "UTM 11 S E000", 520000, 4120000, 300, 30, 2.5), 1);
  ASSERT_EQ(Insert("2001", "ridge", "28feb2021", "LONG/LAT E000", -117.5, 37.2, 200, 5, 3.5), 2);
  ASSERT_EQ(Insert("2002", "pass", "10Dec2022", "PIXEL", 510000, 4110000, 200, 10, 4.5), 3);
  ASSERT_EQ(Insert("2003", "gone", "10Dec2022", "UTM 11 S E000", 510000, 4110000), 4);
  // Chip 4 would match several of the cases below, such as the name pattern's neighbours in the
  // first box, but a deleted chip must turn up in none of them.
  ASSERT_EQ(CDBDeleteChip(fp_, 4), 0);

  CDBSearchCriteria none{};
  // With every criterion switched off, all chips that are not deleted are found.
  EXPECT_EQ(Search(none), (std::vector<int>{0, 1, 2, 3}));

  struct Case {
    const char* what;
    void (*set)(CDBSearchCriteria*);
    std::vector<int> chips;
  } cases[] = {
      {"id",
       [](CDBSearchCriteria* c) {
         // The star stands for any ending: 1001 and 1002 match, 2001 does not.
         c->idOn = 1;
         std::strcpy(c->idPattern, "100*");
       },
       {0, 1}},
      {"name",
       [](CDBSearchCriteria* c) {
         c->nameOn = 1;
         std::strcpy(c->namePattern, "r?dge");
       },
       {0, 2}},
      {"resolution",
       [](CDBSearchCriteria* c) {
         // The limits are inclusive: chips 0 and 3 have a resolution of exactly 10, while 30 and 5
         // fall outside.
         c->resolutionOn = 1;
         c->minResolution = 6;
         c->maxResolution = 10;
       },
       {0, 3}},
      // 31 February passes: only the day's range is checked.
      {"date",
       [](CDBSearchCriteria* c) {
         // Month names are read in either case. Chip 2, of 28feb2021, still comes before the start
         // and drops out.
         c->dateOn = 1;
         std::strcpy(c->startDate, "31Feb2021");
         std::strcpy(c->endDate, "31dec2022");
       },
       {0, 3}},
      // The PIXEL chip is not comparable with a UTM box and goes; the
      // LONG/LAT chip is compared as it stands, and so falls outside.
      {"box",
       [](CDBSearchCriteria* c) {
         // Chip 3 at 510000, 4110000 lies within these numbers, so only its PIXEL system removes
         // it. Chip 1 at 520000 is past the right edge.
         c->boxOn = 1;
         std::strcpy(c->boxGeosys, "UTM 11 S E000");
         c->leftX = 490000;
         c->rightX = 515000;
         c->bottomY = 4090000;
         c->topY = 4115000;
       },
       {0}},
      {"box holding the long/lat chip",
       [](CDBSearchCriteria* c) {
         c->boxOn = 1;
         std::strcpy(c->boxGeosys, "UTM 11 S E000");
         c->leftX = -118;
         c->rightX = 600000;
         c->bottomY = 0;
         c->topY = 5000000;
       },
       {0, 1, 2}},
      {"box in pixels",
       [](CDBSearchCriteria* c) {
         // The system's name matches in either case. The limits would take in the numbers of chips
         // 0 and 1 as well, so those two go because of their UTM system.
         c->boxOn = 1;
         std::strcpy(c->boxGeosys, "pixel");
         c->leftX = 0;
         c->rightX = 1e7;
         c->bottomY = 0;
         c->topY = 1e7;
       },
       {3}},
      {"elevation",
       [](CDBSearchCriteria* c) {
         // Chip 1 at exactly 300 stays, as the upper limit is inclusive; chip 0 at 100 goes.
         c->elevationOn = 1;
         c->minElevation = 150;
         c->maxElevation = 300;
       },
       {1, 2, 3}},
      {"value",
       [](CDBSearchCriteria* c) {
         c->valueOn = 1;
         c->minValue = 2;
         c->maxValue = 4;
       },
       {1, 2}},
  };
  for (const Case& c : cases) {
    CDBSearchCriteria criteria{};
    c.set(&criteria);
    EXPECT_EQ(Search(criteria), c.chips) << c.what;
  }
}

TEST_F(ChipSearchTest, UnreadableDatesEndTheSearch) {
  // This chip's date is readable, so the failures in the loop come from the criteria alone.
  ASSERT_EQ(Insert("1", "a", "15Mar2021", "UTM 11 S E000", 0, 0), 0);
  struct Case {
    const char* start;
    const char* end;
    const char* text;
  } cases[] = {
      {"00Mar2021", "31Dec2021", "Invalid Starting Date input in CDBSearch"},
      {"32Mar2021", "31Dec2021", "Invalid Starting Date input in CDBSearch"},
      {"01Xyz2021", "31Dec2021", "Invalid Starting Date input in CDBSearch"},
      {"01Mar2021", "1", "Invalid Ending Date input in CDBSearch"},
  };
  for (const Case& c : cases) {
    CDBSearchCriteria criteria{};
    criteria.dateOn = 1;
    std::strcpy(criteria.startDate, c.start);
    std::strcpy(criteria.endDate, c.end);
    int* found = CDBSearch(fp_, &criteria);
    // A failed search still returns a list that has to be freed; its first entry is -1 and the
    // reason is in imp_errno.
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found[0], -1) << c.start;
    std::free(found);
    EXPECT_EQ(imp_errno, 100) << c.start;
    EXPECT_NE(std::string(imp_errstring).find(c.text), std::string::npos) << imp_errstring;
  }
  // A chip whose own date cannot be read ends the search too.
  ASSERT_EQ(Insert("2", "b", "someday", "UTM 11 S E000", 0, 0), 1);
  CDBSearchCriteria criteria{};
  // Both limits are readable and chip 0 lies between them, yet the list comes back empty: one
  // unreadable chip date discards the matches found before it.
  criteria.dateOn = 1;
  std::strcpy(criteria.startDate, "01Jan2000");
  std::strcpy(criteria.endDate, "01Jan2100");
  int* found = CDBSearch(fp_, &criteria);
  EXPECT_EQ(found[0], -1);
  std::free(found);
  EXPECT_EQ(imp_errno, 100);
}

TEST_F(ChipSearchTest, MergeCopiesAtMost2048ChipsWithTheirPixels) {
  CDBClose(fp_);
  fp_ = nullptr;
  const std::string names[] = {dir_.file("first.cdb"), dir_.file("second.cdb")};
  for (int d = 0; d < 2; ++d) {
    FILE* fp = CDBCreate(names[d].c_str());
    ASSERT_NE(fp, nullptr);
    for (int i = 0; i < 1500; ++i) {
      // The second file's identifiers start at 10000 and its pixel seeds at 1500, so each merged
      // chip shows which file and position it came from.
      const std::string id = std::to_string(d * 10000 + i);
      ASSERT_EQ(InsertBytes(fp, id.c_str(), 2, 1, d * 1500 + i), i) << imp_errstring;
    }
    // A deleted chip is not copied.
    ASSERT_EQ(CDBDeleteChip(fp, 0), 0);
    CDBClose(fp);
  }
  const std::string merged = dir_.file("merged.cdb");
  EXPECT_EQ(CDBMerge(names[0].c_str(), names[1].c_str(), merged.c_str()), 0) << imp_errstring;

  // Opened for writing, so that the refused insertion below is due to the full database and not to
  // the access.
  FILE* fp = CDBOpen(merged.c_str(), "r+");
  ASSERT_NE(fp, nullptr);
  RawDatabase raw(merged);
  EXPECT_EQ(raw.ChipCount(), CDB_MAX_CHIPS);
  // Each file gives 1,499 chips after its deletion. The first fills numbers 0 to 1498, so 1499 is
  // the second file's 10001, and 2047 is 548 further on: 10549.
  EXPECT_EQ(raw.Id(0), "1");
  EXPECT_EQ(raw.Id(1499), "10001");
  EXPECT_EQ(raw.Id(2047), "10549");
  // Pixels travel with their chips.
  uint8_t pixels[2];
  const int one[] = {1};
  ASSERT_EQ(CDBByteChanIO(fp, 0, 1499, 0, 0, 0, 2, 1, pixels, 2, 1, 1, one), 0);
  EXPECT_EQ(std::vector<uint8_t>(pixels, pixels + 2), Bytes(2, 1501));

  // A full database takes no more chips.
  EXPECT_EQ(InsertBytes(fp, "more", 1, 1, 0), -1);
  EXPECT_EQ(imp_errno, 68);
  CDBClose(fp);

  // A missing source and a null second name are not reported as a failure, so a result of 0 does
  // not prove that anything was merged.
  EXPECT_EQ(CDBMerge(dir_.file("missing.cdb").c_str(), nullptr, dir_.file("out.cdb").c_str()), 0);
  EXPECT_TRUE(ReadFile(dir_.file("out.cdb")).empty());
}

// The handles of the open-file table opened on the file.
int DatabaseHandles(const std::string& path) {
  int count = 0;
  // The list ends with a null entry. Only the list itself is freed, since the handles in it are
  // still in use.
  void** list = fpFileList();
  for (void** h = list; *h; ++h)
    if (fp2type(*h) == CDB_FILE_TYPE && fp2filename(*h) && path == fp2filename(*h)) ++count;
  std::free(list);
  return count;
}

TEST_F(ChipSearchTest, ChipOpensAsARasterThatSharesItsDatabase) {
  // Five small chips come first so that the one under test gets number 5; number 4 is deleted
  // later for the error cases.
  for (int i = 0; i < 5; ++i) ASSERT_EQ(InsertBytes(fp_, "1", 3, 3, i), i);
  CDBChipPointer p = Pointer("5", 'Y');
  CDBChipHeader h = Header(2, 1, 4, 3, 6, 5);
  // Two channels each: 4 by 3 pixels for the main image, 6 by 5 for the second. The different
  // sizes show which image was opened.
  std::vector<uint8_t> main = Bytes(2 * 4 * 3, 1), second = Bytes(2 * 6 * 5, 2);
  ASSERT_EQ(CDBInsertChip(fp_, &p, &h, main.data(), second.data()), 5);
  ASSERT_EQ(CDBDeleteChip(fp_, 4), 0);
  // Closed here so that the handles counted below are those opened by the rasters.
  CDBClose(fp_);
  fp_ = nullptr;

  CDBGDBRegister();
  // Registering a second time must do no harm.
  CDBGDBRegister();
  // The name holds the quoted path, the chip number and the image, 0 for the main one and 1 for
  // the second.
  FILE* image = GDBOpen(("CDB:\"" + path_ + "\" 5 1").c_str(), "r");
  ASSERT_NE(image, nullptr) << imp_errstring;
  int width = 0, height = 0, channels = 0;
  GDBSizeInfo(image, &width, &height, &channels);
  EXPECT_EQ(width, 6);
  EXPECT_EQ(height, 5);
  EXPECT_EQ(channels, 2);
  EXPECT_EQ(GDBChanType(image, 2), 1);
  std::vector<uint8_t> back(2 * 6 * 5);
  const int both[] = {1, 2};
  GDBByteChanIO(image, 0, 0, 0, 6, 5, back.data(), 6, 5, 2, both);
  EXPECT_EQ(back, second);

  FILE* mainImage = GDBOpen(("cdb:\"" + path_ + "\" 5 0").c_str(), "r");
  ASSERT_NE(mainImage, nullptr) << imp_errstring;
  // Two open images share one database handle. Closing the first must leave it open for the other,
  // and closing the last must release it.
  EXPECT_EQ(DatabaseHandles(path_), 1);
  GDBClose(image);
  std::vector<uint8_t> mainBack(2 * 4 * 3);
  GDBByteChanIO(mainImage, 0, 0, 0, 4, 3, mainBack.data(), 4, 3, 2, both);
  EXPECT_EQ(mainBack, main);
  GDBClose(mainImage);
  EXPECT_EQ(DatabaseHandles(path_), 0);

  // The driver's own reports name what is wrong.
  GDBInfo_s* driver = GDBGetFormatInfo(CDB_CHIP_FORMAT);
  ASSERT_NE(driver, nullptr);
  EXPECT_STREQ(driver->ShortName, "CDB");
  EXPECT_STREQ(driver->Description, "CDB Chip Interface");
  struct Case {
    std::string name;
    const char* access;
    int error;
    const char* text;
  } cases[] = {
      {"CDB:\"" + path_ + "\" 5", "r", 177, "FILE"},      {"CDB:\"" + path_ + "\" 5 1 2", "r", 177, "FILE"},
      {"CDB:\"" + path_ + "\" five 1", "r", 177, "FILE"}, {"CDB:\"" + path_ + "\" 4 0", "r", 177, "ChipId"},
      {"CDB:\"" + path_ + "\" 6 0", "r", 177, "ChipId"},  {"CDB:\"" + path_ + "\" 5 0", "w", 43, "access"},
  };
  // The first three names are malformed: a number missing, one too many, and a word in place of a
  // number. Chip 4 is deleted and 6 is past the last number, 5.
  for (const Case& c : cases) {
    EXPECT_EQ(driver->Open(c.name.c_str(), c.access), nullptr) << c.name;
    EXPECT_EQ(imp_errno, c.error) << c.name;
    EXPECT_NE(std::string(imp_errstring).find(c.text), std::string::npos) << imp_errstring;
  }
  // Opens that fail after reaching the database must give its handle back.
  EXPECT_EQ(DatabaseHandles(path_), 0);
  EXPECT_EQ(GDBOpen(("CDB:\"" + path_ + "\" 4 0").c_str(), "r"), nullptr);
}

}  // namespace

}  // namespace chipdb_search_test
