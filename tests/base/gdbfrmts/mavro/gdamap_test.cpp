// Tests of maps: creating, opening and closing them with their header
// groups, levels, view slots and description, in both byte orders, and
// damaged headers and chains.
#include "base/gdbfrmts/mavro/gdamap.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/gdbfrmts/grass/mapsupport.h"
#include "base/gdbfrmts/mavro/gdaslots.h"
#include "mavrofixture.h"
#include "testsupport.h"

// Every group is set in one session and read back in a second one, so the values must have gone
// through the file and not just through memory.
TEST(GdaMapTest, CreatedMapRoundTripsEveryGroup) {
  TempDir dir;
  const std::string base = dir.file("city");
  ASSERT_EQ(gdaMapCreate(base.c_str()), 0);
  MapRecord* m = nullptr;
  ASSERT_EQ(gdaMapOpen(base.c_str(), GDA_FILE_READ | GDA_FILE_WRITE, &m), 0) << LastGdaError();
  EXPECT_EQ(m->levelCount, 64);
  EXPECT_EQ(m->viewSlotCount, 100);
  // The structures are zeroed first because whole structures are compared at the end, with any
  // padding and the bytes behind each string's terminator.
  GdaMapExtents e{};
  e.word187 = 187;
  e.vectorExtent[2] = 1000;
  e.rasterExtent[3] = -2000;
  e.boxC[1] = 33;
  e.word9 = 9;
  e.word38 = 38;
  e.word39 = 39;
  GdaMapUnits u{};
  std::strcpy(u.codeA, "MM");
  u.sizeA = 1500;
  std::strcpy(u.codeB, "KM");
  u.sizeB = -7;
  GdaMapPairs pairs{};
  pairs.value[2] = 77;
  // This text has exactly ten characters and the one in misc exactly 24, so full-width texts must
  // survive without losing their last character.
  std::strcpy(pairs.text[2], "TENCHARSXY");
  pairs.words183[3] = 186;
  GdaMapProjection p{1, 2, 3600000, -7200000, {5, 6}, 10000000, 500000, 32};
  GdaMapMisc misc{};
  misc.headerWordA = 28;
  misc.headerWordB = 47;
  misc.word64 = 64;
  std::strcpy(misc.texts[5], "TWENTY-FOUR CHARACTERS!!");
  misc.words151[4] = 155;
  misc.word156 = 156;
  misc.words158[2] = 160;
  // Entry 0 is empty because group 0, the identification, is only read here. The loops start at 1
  // for that reason.
  const void* groups[6] = {nullptr, &e, &u, &pairs, &p, &misc};
  const size_t sizes[6] = {0, sizeof e, sizeof u, sizeof pairs, sizeof p, sizeof misc};
  for (int g = 1; g <= 5; ++g) ASSERT_EQ(gdaMapSetGroup(m, g, groups[g]), 0);
  // Setting a group marks the header as changed, and the changes must have reached the file once
  // the map is closed.
  EXPECT_EQ(m->headerDirty, 1);
  gdaMapSetDescription(m, "Streets of the old town");
  ASSERT_EQ(gdaMapClose(m), 0);

  ASSERT_EQ(gdaMapOpen(base.c_str(), GDA_FILE_READ, &m), 0) << LastGdaError();
  for (int g = 1; g <= 5; ++g) {
    // The call is not told the buffer's size, so the buffer has to be large enough for every
    // group.
    uint8_t back[512] = {};
    ASSERT_EQ(gdaMapGetGroup(m, g, back), 0);
    EXPECT_EQ(std::memcmp(back, groups[g], sizes[g]), 0) << "group " << g;
  }
  GdaMapIdent ident{};
  ASSERT_EQ(gdaMapGetGroup(m, 0, &ident), 0);
  // Creating the map and one writing session bring the count to 2. The read-only open does not
  // raise it.
  EXPECT_EQ(ident.writeCount, 2);
  EXPECT_EQ(gdaMapGetGroup(m, 6, &ident), gdaParamErr);
  char text[300];
  gdaMapGetDescription(m, text, sizeof text);
  EXPECT_STREQ(text, "Streets of the old town");
  gdaMapName(m, text, sizeof text);
  EXPECT_EQ(text, base);
  for (int level = 1; level <= 64; ++level) {
    char name[9];
    ASSERT_EQ(gdaLevelGetName(m, gdaLevelOwnName, level, name, sizeof name), 0);
    // Level names have at most eight characters, plus the terminator.
    char expected[9];
    std::snprintf(expected, sizeof expected, "LEVEL%02d", level);
    EXPECT_STREQ(name, expected);
  }
  // The default names do not make a level used, so a new map counts none.
  EXPECT_EQ(gdaLevelCountUsed(m), 0);
  EXPECT_EQ(gdaMapCLUTCount(m), 0);
  EXPECT_EQ(gdaMapDBViewCount(m), 0);
  EXPECT_EQ(gdaMapLineIndexCount(m), 0);
  ASSERT_EQ(gdaMapClose(m), 0);
  EXPECT_EQ(gdaErrorState(), nullptr);

  // An outside reader of the header file: the level table's seventh LEVEL
  // record holds "LEVEL07", and the font table stub its text.
  const std::string script = dir.file("read.py");
  WriteFile(script,
            "import struct,sys\n"
            "b=open(sys.argv[1],'rb').read()\n"
            "o='<' if b[0]==1 else '>'\n"
            "w=lambda a:struct.unpack_from(o+'h',b,2*(a-1))[0]\n"
            "l=lambda a:struct.unpack_from(o+'i',b,2*(a-1))[0]\n"
            "assert w(1)==1 and w(10)==1 and w(27)==64 and w(28)==16\n"
            "table=l(34); assert w(table)==4\n"
            "rec=l(table+6+20+2*6); assert w(rec)==5\n"
            "font=l(38); assert w(font)==7\n"
            "print(b[2*(rec+5):2*(rec+5)+8].decode().strip(), b[2*(font+5):2*(font+5)+8].decode(), w(29))\n");
  // A failed assertion in the script prints nothing to standard output, so the comparison catches
  // it as well as a wrong value.
  EXPECT_EQ(CommandOutput("/usr/bin/python3 " + ShellWord(script) + " " + ShellWord(base + ".hdr")),
            "LEVEL07 FONTABLE 28\n");
}

TEST(GdaMapTest, PythonWrittenMapsOpenInBothOrders) {
  TempDir dir;
  for (const char* order : {"little", "big"}) {
    const std::string base = dir.file(order);
    ASSERT_EQ(WriteMavroFixture(base, order, "description=Harbour levelname=3:PIERS"), "");
    MapRecord* m = nullptr;
    ASSERT_EQ(gdaMapOpen(base.c_str(), GDA_FILE_READ, &m), 0) << LastGdaError();
    // Swapping is on for the big-endian file alone, which again assumes a little-endian host.
    EXPECT_EQ(m->header->swap, std::string(order) == "big");
    EXPECT_EQ(m->extents.vectorExtent[0], 10);
    EXPECT_EQ(m->extents.vectorExtent[3], 2000);
    EXPECT_STREQ(m->units.codeA, "MM");
    EXPECT_EQ(m->units.sizeA, 1500);
    EXPECT_STREQ(m->units.codeB, "KM");
    EXPECT_EQ(m->projection.projection, 1);
    EXPECT_EQ(m->projection.zone, 32);
    EXPECT_STREQ(m->misc.texts[0], "TEXT");
    char text[300];
    gdaMapGetDescription(m, text, sizeof text);
    EXPECT_STREQ(text, "Harbour");
    EXPECT_EQ(m->descriptionWord, 7);
    LevelHandle h;
    EXPECT_EQ(gdaLevelGet(m, 3, &h), 0);
    EXPECT_STREQ(h.name, "PIERS");
    // Naming a level is enough to make it count as used, even with no elements on it.
    EXPECT_EQ(gdaLevelCountUsed(m), 1);
    EXPECT_EQ(gdaMapClose(m), 0);
  }
}

TEST(GdaMapTest, IndexChainsAreFollowedThroughTheirLinks) {
  TempDir dir;
  const std::string base = dir.file("m");
  ASSERT_EQ(WriteMavroFixture(base, "big", "lineindex=3"), "");
  MapRecord* m = nullptr;
  ASSERT_EQ(gdaMapOpen(base.c_str(), GDA_FILE_READ, &m), 0) << LastGdaError();
  EXPECT_EQ(gdaMapLineIndexCount(m), 3);
  EXPECT_EQ(gdaMapTextIndexCount(m), 0);
  // The addresses are gathered from the links while the map is opened. The first equals the
  // chain's start, and the next records lie 20 words apart.
  ASSERT_EQ(varr_Count(m->chains[0].addresses), 3);
  EXPECT_EQ(varr_GetValue(m->chains[0].addresses, 0), m->chains[0].first);
  EXPECT_EQ(varr_GetValue(m->chains[0].addresses, 2) - varr_GetValue(m->chains[0].addresses, 1), 20);
  // Slots are numbered from 1, so 3 is the last one. Slot 1 of an empty chain is refused just like
  // slot 4 of this one.
  EXPECT_EQ(gdaSlotCheck(m, gdaKindLineIndex, 3), 0);
  EXPECT_EQ(gdaSlotCheck(m, gdaKindLineIndex, 4), gdaNoSuchObjectErr);
  EXPECT_EQ(gdaSlotCheck(m, gdaKindTextIndex, 1), gdaNoSuchObjectErr);
  gdaMapClose(m);
  // The same base name is written again, which is why the map is closed first. This chain loops,
  // and opening must report that instead of following it for ever.
  ASSERT_EQ(WriteMavroFixture(base, "big", "lineindex=3 cycleindex"), "");
  EXPECT_EQ(gdaMapOpen(base.c_str(), GDA_FILE_READ, &m), gdaInconsistentErr);
  gdaErrorStateFree();
}

TEST(GdaMapTest, SwappedMapsAreWrittenInTheirOwnOrder) {
  TempDir dir;
  const std::string base = dir.file("m");
  ASSERT_EQ(gdaMapCreateOrdered(base.c_str(), 1), 0);
  for (const char* ext : {".hdr", ".vfl", ".rfl", ".dfl"}) {
    // The high byte of a big-endian word comes first. The raster file's first word, for instance,
    // is 2001 or 0x07D1, so its first byte is 0x07.
    const std::string bytes = ReadFile(base + ext);
    EXPECT_EQ(bytes[0], ext[1] == 'h' ? 0 : ext[1] == 'v' ? 0x03 : ext[1] == 'r' ? 0x07 : 0x0B) << ext;
  }
  MapRecord* m = nullptr;
  ASSERT_EQ(gdaMapOpen(base.c_str(), GDA_FILE_READ | GDA_FILE_WRITE, &m), 0) << LastGdaError();
  EXPECT_EQ(m->header->swap, 1);
  // Negative values and values wider than one word are used because a missed swap or a lost sign
  // would show in them.
  GdaMapProjection p{3, 4, -1, 1, {2, -2}, 0, 500000, 60};
  ASSERT_EQ(gdaMapSetGroup(m, 4, &p), 0);
  ASSERT_EQ(gdaLevelSetName(m, gdaLevelOwnName, 64, "edge"), 0);
  ASSERT_EQ(gdaMapClose(m), 0);
  ASSERT_EQ(gdaMapOpen(base.c_str(), GDA_FILE_READ, &m), 0);
  GdaMapProjection back{};
  ASSERT_EQ(gdaMapGetGroup(m, 4, &back), 0);
  EXPECT_EQ(std::memcmp(&back, &p, sizeof p), 0);
  LevelHandle h;
  EXPECT_EQ(gdaLevelGet(m, 64, &h), 0);
  EXPECT_STREQ(h.name, "EDGE");
  gdaMapClose(m);
  // The zone, read from outside as a big-endian number at its word.
  const std::string bytes = ReadFile(base + ".hdr");
  // Header word 32 holds the Map segment's address. The zone lies 36 words past that segment's six
  // header words.
  const int32_t map = RawLong(bytes, 32, true);
  EXPECT_EQ(RawLong(bytes, map + 6 + 36, true), 60);
}

TEST(GdaMapTest, LevelNamesAreStoredUpperCaseWithoutBlanks) {
  TempDir dir;
  const std::string base = dir.file("m");
  ASSERT_EQ(gdaMapCreate(base.c_str()), 0);
  MapRecord* m = nullptr;
  ASSERT_EQ(gdaMapOpen(base.c_str(), GDA_FILE_READ | GDA_FILE_WRITE, &m), 0);
  LevelHandle h;
  // For an unused level the status says there is no such object, yet the handle is still filled in
  // with the default name. That name does not count as in use either.
  EXPECT_EQ(gdaLevelGet(m, 7, &h), gdaNoSuchObjectErr);
  EXPECT_STREQ(h.name, "LEVEL07");
  EXPECT_FALSE(gdaLevelNameInUse(7, h.name));
  ASSERT_EQ(gdaLevelSetName(m, gdaLevelOwnName, 7, " roads "), 0);
  ASSERT_EQ(gdaLevelSetName(m, gdaLevelPointTable, 7, "wells and springs"), 0);
  EXPECT_EQ(gdaLevelGet(m, 7, &h), 0);
  EXPECT_STREQ(h.name, "ROADS");
  EXPECT_EQ(gdaLevelCountUsed(m), 1);
  // This is the second way to rename a level: edit the handle and store it. The name is put into
  // upper case here too.
  std::strcpy(h.name, "rails");
  ASSERT_EQ(gdaLevelStore(&h), 0);
  h.level = 8;  // the check word no longer matches
  EXPECT_EQ(gdaLevelStore(&h), gdaInvalidStructErr);
  // Level 65 lies past the 64 a map has. The error state names the object and number asked for.
  EXPECT_EQ(gdaLevelGet(m, 65, &h), gdaNoSuchObjectErr);
  EXPECT_EQ(LastGdaError(), " { 10, gdaNoSuchObjectErr, VecLevel, 65 }");
  // Level 7 is taken, and the first free level, 1, is returned in the handle.
  EXPECT_EQ(gdaLevelFindFree(m, &h), 0);
  EXPECT_EQ(h.level, 1);
  ASSERT_EQ(gdaMapClose(m), 0);

  ASSERT_EQ(gdaMapOpen(base.c_str(), GDA_FILE_READ, &m), 0);
  char name[9];
  ASSERT_EQ(gdaLevelGetName(m, gdaLevelOwnName, 7, name, sizeof name), 0);
  EXPECT_STREQ(name, "RAILS");
  ASSERT_EQ(gdaLevelGetName(m, gdaLevelPointTable, 7, name, sizeof name), 0);
  // Eight characters fit, so "wells and springs" is cut after "WELLS AN".
  EXPECT_STREQ(name, "WELLS AN");
  EXPECT_EQ(gdaLevelSetName(m, gdaLevelOwnName, 7, "x"), gdaNotOpenForWriteErr);
  gdaMapClose(m);
  // The point table's name sits at words 25 to 28 of the LEVEL record.
  const std::string bytes = ReadFile(base + ".hdr");
  // Names are padded with blanks in the file and not with zeros.
  EXPECT_NE(bytes.find(std::string("RAILS   ") + std::string(32, ' ')), std::string::npos);
  EXPECT_NE(bytes.find("WELLS AN"), std::string::npos);
}

TEST(GdaMapTest, MissingRasterFileIsMadeOnlyForReadAndWrite) {
  TempDir dir;
  const std::string base = dir.file("m");
  // The fixture leaves out the raster file to show that opening read-only does not write anything
  // to disk.
  ASSERT_EQ(WriteMavroFixture(base, "big", "noraster"), "");
  MapRecord* m = nullptr;
  // Read-only, the map simply has no covers.
  ASSERT_EQ(gdaMapOpen(base.c_str(), GDA_FILE_READ, &m), 0) << LastGdaError();
  EXPECT_EQ(m->raster, nullptr);
  ASSERT_EQ(gdaMapClose(m), 0);
  // An empty result stands for a missing file here: neither the open nor the close may have made
  // one.
  EXPECT_TRUE(ReadFile(base + ".rfl").empty());
  ASSERT_EQ(gdaMapOpen(base.c_str(), GDA_FILE_READ | GDA_FILE_WRITE, &m), 0) << LastGdaError();
  ASSERT_EQ(gdaMapClose(m), 0);
  const std::string bytes = ReadFile(base + ".rfl");
  EXPECT_EQ(RawWord(bytes, 1, true), 2001);  // in the map's order
  EXPECT_EQ(RawWord(bytes, 10, true), gdaCompRaster);
  // The long at word 27 is the address of the first segment, right behind 256 header words.
  EXPECT_EQ(RawLong(bytes, 27, true), 257);
  EXPECT_EQ(RawWord(bytes, 257, true), 2002);
}

TEST(GdaMapTest, MissingViewExtensionIsWrittenAtTheNextFlush) {
  TempDir dir;
  for (const char* order : {"little", "big"}) {
    const bool big = std::string(order) == "big";
    const std::string base = dir.file(order);
    ASSERT_EQ(WriteMavroFixture(base, order, "noviewext"), "");
    MapRecord* m = nullptr;
    ASSERT_EQ(gdaMapOpen(base.c_str(), GDA_FILE_READ | GDA_FILE_WRITE, &m), 0) << LastGdaError();
    // Without the extension a map has 16 view slots. The open only marks the views as changed, and
    // the flush then writes an extension with 84 more, which makes the 100 seen after reopening.
    EXPECT_EQ(m->viewSlotCount, 16);
    EXPECT_EQ(m->viewDirty, 1);
    EXPECT_EQ(gdaMapFlush(m), 0);
    EXPECT_EQ(m->viewDirty, 0);
    ASSERT_EQ(gdaMapClose(m), 0);
    const std::string bytes = ReadFile(base + ".hdr");
    const int32_t extension = RawLong(bytes, 60, big);  // header word offset 59
    ASSERT_GT(extension, 256);
    EXPECT_EQ(RawWord(bytes, extension, big), 17);
    EXPECT_EQ(RawWord(bytes, extension + 2, big), 176);
    EXPECT_EQ(RawLong(bytes, extension + 6, big), 84);
    ASSERT_EQ(gdaMapOpen(base.c_str(), GDA_FILE_READ, &m), 0);
    EXPECT_EQ(m->viewSlotCount, 100);
    gdaMapClose(m);
  }
}

TEST(GdaMapTest, LevelStatisticsCountLiveAndDeletedElements) {
  TempDir dir;
  const std::string base = dir.file("m");
  // Level 5 gets one live and one deleted line.
  ASSERT_EQ(WriteMavroFixture(base, "little", "lines=5:+,-"), "");
  MapRecord* m = nullptr;
  ASSERT_EQ(gdaMapOpen(base.c_str(), GDA_FILE_READ | GDA_FILE_WRITE, &m), 0) << LastGdaError();
  LevelHandle h;
  ASSERT_EQ(gdaLevelGet(m, 5, &h), 0);
  ASSERT_EQ(gdaLevelStatistics(m, &h), 0);
  // Each element is counted under its kind, the live one at 3 and the deleted one 20 places on at
  // 23. Entry 40 is the total of both, and 41 and 42 hold one each. All other entries must stay 0,
  // so a line counted in the wrong place fails as well.
  int32_t expected[GDA_LEVEL_STATS] = {};
  expected[3] = expected[23] = 1;
  expected[40] = 2;
  expected[41] = expected[42] = 1;
  for (int i = 0; i < GDA_LEVEL_STATS; ++i) EXPECT_EQ(h.stats[i], expected[i]) << i;
  EXPECT_EQ(gdaLevelCountUsed(m), 1);
  // Clearing drops the start of the level's chain. The array counts from 0, so level 5 is entry 4,
  // and it must still be 0 after reopening.
  ASSERT_EQ(gdaLevelClear(m, 5), 0);
  EXPECT_EQ(m->levelFirst[4], 0);
  ASSERT_EQ(gdaMapClose(m), 0);
  ASSERT_EQ(gdaMapOpen(base.c_str(), GDA_FILE_READ, &m), 0);
  EXPECT_EQ(m->levelFirst[4], 0);
  EXPECT_EQ(gdaLevelGet(m, 5, &h), gdaNoSuchObjectErr);
  EXPECT_EQ(gdaLevelClear(m, 5), gdaNotOpenForWriteErr);
  gdaMapClose(m);
}

TEST(GdaMapTest, CreateRefusesAnExistingMapAndKeepsIt) {
  TempDir dir;
  const std::string base = dir.file("m");
  ASSERT_EQ(gdaMapCreate(base.c_str()), 0);
  // The header is kept aside to show that the refused second create did not touch a byte of it.
  const std::string before = ReadFile(base + ".hdr");
  EXPECT_EQ(gdaMapCreate(base.c_str()), gdaFileAlreadyExistsErr);
  EXPECT_EQ(ReadFile(base + ".hdr"), before);
  // Rename and delete work on closed maps by base name. Afterwards all four files of the map must
  // be gone.
  ASSERT_EQ(gdaMapRename(base.c_str(), dir.file("n").c_str()), 0);
  EXPECT_FALSE(DKCheck((base + ".hdr").c_str()));
  MapRecord* m = nullptr;
  ASSERT_EQ(gdaMapOpen(dir.file("n").c_str(), GDA_FILE_READ, &m), 0);
  gdaMapClose(m);
  ASSERT_EQ(gdaMapDelete(dir.file("n").c_str()), 0);
  for (const char* ext : {".hdr", ".vfl", ".rfl", ".dfl"}) EXPECT_FALSE(DKCheck((dir.file("n") + ext).c_str())) << ext;
}

// Damaged maps give a status, never a crash or an endless walk.
TEST(GdaMapTest, HostileHeadersAndChainsGiveAStatus) {
  TempDir dir;
  struct Case {
    const char* options;
    int status;
  } cases[] = {{"levels=100", gdaInconsistentErr},
               {"dbviews=A,B cycledbview", gdaInconsistentErr},
               {"dbviews=A,B hugedbview", gdaReadPastEndErr}};
  for (const Case& c : cases) {
    const std::string base = dir.file("hostile");
    // The base name is used again in each round, so the last map is removed first. The status is
    // ignored because the first round has nothing to delete.
    gdaMapDelete(base.c_str());
    ASSERT_EQ(WriteMavroFixture(base, "big", c.options), "");
    MapRecord* m = nullptr;
    // The time limit catches a walk that ends but takes far too long, such as one driven by a huge
    // count.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(gdaMapOpen(base.c_str(), GDA_FILE_READ, &m), c.status) << c.options << LastGdaError();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << c.options;
    EXPECT_EQ(m, nullptr);
    gdaErrorStateFree();
  }
  // A segment address past the end of the header file.
  const std::string base = dir.file("short");
  ASSERT_EQ(WriteMavroFixture(base, "little"), "");
  std::string bytes = ReadFile(base + ".hdr");
  // The two bytes make the low word 0x7000 in little-endian order, so the address points to word
  // 28672, well past the end of this small file.
  bytes[2 * 31 + 0] = '\x00';
  bytes[2 * 31 + 1] = '\x70';  // the Map segment's address, header word 31
  WriteFile(base + ".hdr", bytes);
  MapRecord* m = nullptr;
  EXPECT_EQ(gdaMapOpen(base.c_str(), GDA_FILE_READ, &m), gdaReadPastEndErr);
  gdaErrorStateFree();

  // A level chain that links back to its start.
  const std::string cyclic = dir.file("cyclic");
  ASSERT_EQ(WriteMavroFixture(cyclic, "little", "cyclelevel=2"), "");
  // Opening succeeds because a level's chain is not followed at that point. The loop shows up only
  // when the chain is walked.
  ASSERT_EQ(gdaMapOpen(cyclic.c_str(), GDA_FILE_READ, &m), 0);
  LevelHandle h;
  ASSERT_EQ(gdaLevelGet(m, 2, &h), 0);
  // The statistics call can report the loop through its status.
  EXPECT_EQ(gdaLevelStatistics(m, &h), gdaInconsistentErr);
  ObjectIter it = gdaIterElement(m);
  int visited = 0;
  // The iterator step gives no status in this loop, so on a looped chain it has to end by itself.
  // The cap keeps a faulty iterator from hanging the test, and the check after it then fails.
  for (; !gdaIterDone(&it) && visited < 100000; gdaIterNext(&it)) ++visited;
  EXPECT_TRUE(gdaIterDone(&it));
  gdaMapClose(m);
}
