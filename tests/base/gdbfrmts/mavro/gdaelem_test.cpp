// Tests of vector elements: reading what the independent writer made in
// both byte orders, sizes, attribute blocks, writing, relocating and
// deleting elements along their level chains, index records, and damaged
// elements and chains.
#include "base/gdbfrmts/mavro/gdaelem.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "mavrofixture.h"
#include "testsupport.h"

namespace {

// Closes the map at the end of the scope. A test that closes it by hand must set the pointer to
// null, or it would be closed twice.
struct OpenMap {
  MapRecord* map = nullptr;
  ~OpenMap() { gdaMapClose(map); }
};

// Opens a writer-made map, failing the test when it cannot.
void OpenFixture(const std::string& base, const std::string& order, const std::string& options, OpenMap* m,
                 int flags = GDA_FILE_READ) {
  // A failed ASSERT leaves only this helper, not the test, so callers check HasFatalFailure before
  // they touch the map.
  ASSERT_EQ(WriteMavroFixture(base, order, options), "");
  ASSERT_EQ(gdaMapOpen(base.c_str(), flags, &m->map), 0) << LastGdaError();
}

// Lists the addresses along a level's chain in order, with deleted elements negated, so that one
// comparison shows both order and state. The callback captures nothing and gets the vector through
// the user pointer; returning 0 keeps the scan going.
std::vector<int32_t> ChainOf(MapRecord* m, int level) {
  std::vector<int32_t> out;
  gdaLevelScan(
      m, level,
      [](MapRecord*, const SegHandle* h, void* user) {
        static_cast<std::vector<int32_t>*>(user)->push_back(h->deleted ? -h->address : h->address);
        return 0;
      },
      &out);
  return out;
}

}  // namespace

TEST(GdaElemTest, ReadsEveryKindTheWriterMakesInBothOrders) {
  for (const char* order : {"little", "big"}) {
    SCOPED_TRACE(order);
    TempDir dir;
    OpenMap m;
    OpenFixture(dir.file("roads"), order,
                "lineindex=1 textindex=1 pointindex=1 line=3:0,0,10,-5,20,40 text=3:hello "
                "point3=5:7,8,-9 polygon=6:0,0,4,0,4,4,0,0",
                &m);
    ASSERT_FALSE(HasFatalFailure());
    std::vector<int32_t> chain = ChainOf(m.map, 3);
    ASSERT_EQ(chain.size(), 2u);
    ElementHandle e;
    ASSERT_EQ(gdaElemRead(m.map, chain[0], &e), 0) << LastGdaError();
    EXPECT_EQ(e.type, gdaElem2DLine);
    EXPECT_EQ(e.level, 3);
    EXPECT_EQ(e.record, 7);
    EXPECT_EQ(e.extra, 99);
    ASSERT_EQ(e.count, 3);
    // Coordinates lie flat as x, y pairs, so elements 2 and 3 are the second point and element 5
    // is the y of the third.
    EXPECT_EQ(e.points[2], 10);
    EXPECT_EQ(e.points[3], -5);
    EXPECT_EQ(e.points[5], 40);
    EXPECT_EQ(gdaElemSize(&e), 35);
    // The link holds the address of the next element on the same level, here the text.
    EXPECT_EQ(e.link, chain[1]);
    gdaElemRelease(&e);

    ASSERT_EQ(gdaElemRead(m.map, chain[1], &e), 0) << LastGdaError();
    EXPECT_EQ(e.type, gdaElemText);
    EXPECT_STREQ(e.text, "hello");
    EXPECT_EQ(gdaElemSize(&e), 32);
    gdaElemRelease(&e);

    // Levels count from 1 but the arrays from 0, so index 4 is level 5.
    ASSERT_EQ(gdaElemRead(m.map, m.map->levelFirst[4], &e), 0) << LastGdaError();
    EXPECT_EQ(e.type, gdaElem3DPoint);
    EXPECT_EQ(e.z, -9);
    EXPECT_EQ(gdaElemSize(&e), 30);
    gdaElemRelease(&e);

    ASSERT_EQ(gdaElemRead(m.map, m.map->levelFirst[5], &e), 0) << LastGdaError();
    EXPECT_EQ(e.type, gdaElemPolygon);
    // The closing point, equal to the first, is counted as a point of its own.
    EXPECT_EQ(e.count, 4);
    gdaElemRelease(&e);
  }
}

TEST(GdaElemTest, CompoundElementSizeCountsItsValues) {
  TempDir dir;
  OpenMap m;
  OpenFixture(dir.file("c"), "little", "", &m);
  ASSERT_FALSE(HasFatalFailure());
  ElementHandle e;
  ASSERT_EQ(gdaElemInit(m.map, &e), 0);
  e.type = gdaElemCompound;
  ASSERT_EQ(gdaElemSetCount(&e, 4), 0);
  EXPECT_EQ(gdaElemSize(&e), 47);
  // A refused count leaves the element as it was: the size below still builds on 47. The rectangle
  // then adds 11.
  EXPECT_EQ(gdaElemSetCount(&e, 251), gdaParamErr);
  const int32_t box[4] = {1, 2, 3, 4};
  ASSERT_EQ(gdaElemSetRectangle(&e, box), 0);
  EXPECT_EQ(gdaElemSize(&e), 47 + 11);
  EXPECT_EQ(gdaElemSetPosition(&e, 1, 2, 3), gdaParamErr);
  gdaElemRelease(&e);
}

TEST(GdaElemTest, AttributeBlocksAreCheckedAgainstTheirTotal) {
  struct Case {
    // The text gives the total, then type/length for each block. A block adds its length plus 2,
    // so 1/5 needs 7 and two such blocks need 14; a total of 6 for 1/5 is reported with both
    // numbers. In 5:1/3 the total agrees, but length 3 is too short for type 1.
    const char* blocks;
    int status;
    std::string error;  // the start of the last error's arguments
  } cases[] = {
      {"7:1/5", 0, ""},
      {"6:1/5", gdaBadAddInfoLengthErr, "{ 21, gdaBadAddInfoLengthErr, 1, 6, 7"},
      {"6:1/4", 0, ""},
      {"14:1/5,2/5", 0, ""},
      {"7:4/5", gdaUnknownAddInfoRecTypeErr, ""},
      {"5:1/3", gdaBadAddInfoErr, ""},
  };
  for (const char* order : {"little", "big"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(order) + " " + c.blocks);
      TempDir dir;
      OpenMap m;
      OpenFixture(dir.file("a"), order, std::string("lineindex=1 attrline=2:") + c.blocks, &m);
      ASSERT_FALSE(HasFatalFailure());
      ElementHandle e;
      EXPECT_EQ(gdaElemRead(m.map, m.map->levelFirst[1], &e), c.status) << LastGdaError();
      if (!c.error.empty()) EXPECT_NE(LastGdaError().find(c.error), std::string::npos) << LastGdaError();
      if (c.status == 0) {
        EXPECT_EQ(e.count, 2);
        EXPECT_EQ(e.points[3], 4);
        EXPECT_TRUE(e.attrs.hasPosition);
        // A type 1 block of length 4 is accepted without the trailing value, which then reads as
        // 0; with length 5 it is 14.
        EXPECT_EQ(e.attrs.positionValue, std::strcmp(c.blocks, "6:1/4") == 0 ? 0 : 14);
        EXPECT_EQ(e.attrs.hasOffset, std::strstr(c.blocks, "2/5") ? 1 : 0);
      }
      // The release also runs after a refused read, so gdaElemRead has to leave the handle in a
      // state that can be released.
      gdaElemRelease(&e);
    }
  }
}

TEST(GdaElemTest, WritingRelocatesOutgrownAndMovedElements) {
  TempDir dir;
  const std::string base = dir.file("w");
  ASSERT_EQ(gdaMapCreate(base.c_str()), 0);
  OpenMap m;
  ASSERT_EQ(gdaMapOpen(base.c_str(), GDA_FILE_READ | GDA_FILE_WRITE, &m.map), 0) << LastGdaError();
  IndexRecord style{};
  std::strcpy(style.name, "ROAD");
  style.values[0] = 5;
  ASSERT_EQ(gdaLineIndexPut(m.map, 1, &style), 0) << LastGdaError();
  // Records are added without gaps: with one in the chain, number 2 would be next and 3 is
  // refused.
  EXPECT_EQ(gdaLineIndexPut(m.map, 3, &style), gdaParamErr);

  ElementDesc d;
  // Level 65 does not exist, so the descriptor is refused before any element is made.
  EXPECT_EQ(gdaElemDescInit(m.map, 65, 1, 0, 0, &d), gdaNoSuchObjectErr);
  EXPECT_EQ(gdaElemDescInit(m.map, 2, 2, 0, 0, &d), gdaNoSuchObjectErr);
  // Texts and points have no style record here: a descriptor for lines.
  d = ElementDesc{m.map, 2, 1, 0, 0, 3, 4, 77, 0};
  const int32_t three[] = {0, 0, 10, 20, -5, 7};
  ElementHandle e;
  ASSERT_EQ(gdaElemMakeLine(&d, 3, three, &e), 0) << LastGdaError();
  ASSERT_EQ(gdaElemWrite(&e), 0) << LastGdaError();
  const int32_t first = e.address;
  // The box follows from the points when the element is written: the lowest x of 0, 10, -5 and the
  // highest y of 0, 20, 7.
  EXPECT_EQ(e.box[0], -5);
  EXPECT_EQ(e.box[3], 20);

  // Two points fit the old place; four do not.
  ASSERT_EQ(gdaElemSetCount(&e, 2), 0);
  ASSERT_EQ(gdaElemWrite(&e), 0);
  EXPECT_EQ(e.address, first);
  ASSERT_EQ(gdaElemSetCount(&e, 4), 0);
  e.points[6] = 100;
  e.points[7] = 100;
  ASSERT_EQ(gdaElemWrite(&e), 0) << LastGdaError();
  const int32_t second = e.address;
  EXPECT_NE(second, first);
  // The outgrown place stays in the chain marked as deleted, and the new copy is linked in behind
  // it.
  EXPECT_EQ(ChainOf(m.map, 2), (std::vector<int32_t>{-first, second}));

  // Same size on another level: moved to the end of that level's chain.
  ElementHandle other;
  // This element occupies level 9 first, so the moved one has to be appended after it rather than
  // start the chain.
  ASSERT_EQ(gdaElemMakeLine(&d, 3, three, &other), 0);
  other.level = 9;
  ASSERT_EQ(gdaElemWrite(&other), 0);
  e.level = 9;
  ASSERT_EQ(gdaElemWrite(&e), 0) << LastGdaError();
  EXPECT_EQ(ChainOf(m.map, 9), (std::vector<int32_t>{other.address, e.address}));
  EXPECT_EQ(ChainOf(m.map, 2), (std::vector<int32_t>{-first, -second}));
  const int32_t moved = e.address;
  gdaElemRelease(&e);
  gdaElemRelease(&other);
  // Closed by hand to check the status; clearing the pointer keeps OpenMap from closing the map
  // again.
  ASSERT_EQ(gdaMapClose(m.map), 0) << LastGdaError();
  m.map = nullptr;

  // The chains and the style survive the close.
  ASSERT_EQ(gdaMapOpen(base.c_str(), GDA_FILE_READ, &m.map), 0) << LastGdaError();
  EXPECT_EQ(gdaMapLineIndexCount(m.map), 1);
  IndexRecord back{};
  ASSERT_EQ(gdaLineIndexGet(m.map, 1, &back), 0) << LastGdaError();
  EXPECT_STREQ(back.name, "ROAD");
  EXPECT_EQ(back.values[0], 5);
  // Index 8 is level 9, whose last element is the moved one.
  EXPECT_EQ(m.map->levelLast[8], moved);
  ASSERT_EQ(gdaElemRead(m.map, moved, &e), 0) << LastGdaError();
  EXPECT_EQ(e.count, 4);
  EXPECT_EQ(e.points[7], 100);
  EXPECT_EQ(e.extra, 77);
  EXPECT_EQ(gdaElemWrite(&e), gdaNotOpenForWriteErr);
  EXPECT_EQ(gdaElemDelete(m.map, moved), gdaNotOpenForWriteErr);
  gdaElemRelease(&e);
}

TEST(GdaElemTest, ScanStopsAtTheCallbacksExitAndAtCycles) {
  TempDir dir;
  OpenMap m;
  OpenFixture(dir.file("s"), "big", "lineindex=1 line=1:0,0,1,1 line=1:0,0,2,2 line=1:0,0,3,3 cyclelevel=2", &m);
  ASSERT_FALSE(HasFatalFailure());
  int visits = 0;
  // The callback asks to stop at the second of three elements. gdaExitScan ends the scan without
  // being an error, so the scan returns 0.
  EXPECT_EQ(gdaLevelScan(
                m.map, 1,
                [](MapRecord*, const SegHandle*, void* user) {
                  return ++*static_cast<int*>(user) == 2 ? static_cast<int>(gdaExitScan) : 0;
                },
                &visits),
            0);
  EXPECT_EQ(visits, 2);
  const auto start = std::chrono::steady_clock::now();
  visits = 0;
  // The chain of level 2 loops back on itself. The callback never stops, so the scan must notice
  // the cycle itself; the time limit turns a very long walk into a failure.
  EXPECT_EQ(gdaLevelScan(
                m.map, 2,
                [](MapRecord*, const SegHandle*, void* user) {
                  ++*static_cast<int*>(user);
                  return 0;
                },
                &visits),
            gdaInconsistentErr);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST(GdaElemTest, DamagedElementsGiveAStatus) {
  for (const char* order : {"little", "big"}) {
    SCOPED_TRACE(order);
    TempDir dir;
    OpenMap m;
    OpenFixture(dir.file("d"), order, "lineindex=1 badcount=1:30000 badcount=2:-3 lines=3:+", &m);
    ASSERT_FALSE(HasFatalFailure());
    ElementHandle e;
    // Counts of 30000 and -3 must be rejected before any points are read by them.
    EXPECT_EQ(gdaElemRead(m.map, m.map->levelFirst[0], &e), gdaParamErr);
    EXPECT_EQ(gdaElemRead(m.map, m.map->levelFirst[1], &e), gdaParamErr);
    // A segment too short for the fixed words of an element.
    EXPECT_EQ(gdaElemRead(m.map, m.map->levelFirst[2], &e), gdaParamErr);
    // Address 1 is the start of the file's header block, not a segment, so the type check refuses
    // it.
    EXPECT_EQ(gdaElemRead(m.map, 1, &e), gdaSegTypeErr);
  }
}

TEST(GdaElemTest, IndexChainsGrowOneRecordAtATime) {
  TempDir dir;
  const std::string base = dir.file("i");
  ASSERT_EQ(gdaMapCreate(base.c_str()), 0);
  OpenMap m;
  ASSERT_EQ(gdaMapOpen(base.c_str(), GDA_FILE_READ | GDA_FILE_WRITE, &m.map), 0) << LastGdaError();
  for (int chain = 0; chain < 3; ++chain) {
    SCOPED_TRACE(chain);
    IndexRecord r{};
    // The chain is still empty, so only number 1 could be added.
    EXPECT_EQ(gdaIndexPut(m.map, chain, 2, &r), gdaParamErr);
    for (int n = 1; n <= 3; ++n) {
      std::snprintf(r.name, sizeof r.name, "S%d", n);
      std::strcpy(r.secondName, "SECOND");
      r.values[1] = static_cast<int16_t>(10 * n);
      r.longs[0] = -n;
      r.pair[0] = 1;
      r.pair[1] = 2;
      ASSERT_EQ(gdaIndexPut(m.map, chain, n, &r), 0) << LastGdaError();
    }
    // Three records exist, so 4 would be the next number and 5 would leave a gap.
    EXPECT_EQ(gdaIndexPut(m.map, chain, 5, &r), gdaParamErr);
  }
  ASSERT_EQ(gdaMapClose(m.map), 0);
  m.map = nullptr;
  ASSERT_EQ(gdaMapOpen(base.c_str(), GDA_FILE_READ, &m.map), 0) << LastGdaError();
  for (int chain = 0; chain < 3; ++chain) {
    SCOPED_TRACE(chain);
    EXPECT_EQ(m.map->chains[chain].count, 3);
    IndexRecord r{};
    ASSERT_EQ(gdaIndexGet(m.map, chain, 2, &r), 0) << LastGdaError();
    EXPECT_STREQ(r.name, "S2");
    EXPECT_EQ(r.values[1], 20);
    EXPECT_EQ(r.pair[1], 2);
    // The chains keep different fields: only chain 2 stores the second name, and chain 0 stores no
    // longs. Fields a chain does not keep read back as empty or zero, although they were set on
    // the way in.
    EXPECT_STREQ(r.secondName, chain == 2 ? "SECOND" : "");
    EXPECT_EQ(r.longs[0], chain == 0 ? 0 : -2);
    // Reading one past the last record is refused, whereas a put at that number would extend the
    // chain.
    EXPECT_EQ(gdaIndexGet(m.map, chain, 4, &r), gdaNoSuchObjectErr);
  }
}
