// List of Light files written here: the probe by name and field count,
// records by id with their degrees and cleaned texts, points placed by the
// coordinate fields, and the layer type kept out of the written metadata.
#include "base/gdbfrmts/lol/lol.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/sidefile.h"
#include "base/low/stringlist.h"
#include "testsupport.h"

namespace lol_test {

namespace {

std::string Record(int id, const char* latitude, const char* longitude, const char* remarks,
                   const char* name = "CAPE") {
  return std::to_string(id) + "|12|A1|3|HD|SHD|UHD|4|" + name + "|NE|" + latitude + "|" + longitude +
         "|Fl.W.5s|25|12|tower|" + remarks + "\n";
}

class LolDriver : public ::testing::Test {
 protected:
  void SetUp() override { LOLRegister(); }
  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = dir_.file(name);
    WriteFile(path, text);
    return path;
  }
  int Probe(const std::string& path) {
    GDBTestInfo* probe = GDBTestInfoMarshal(path.c_str(), nullptr);
    const int answer = LOLTestOpen(probe);
    GDBTestInfoDestroy(probe);
    return answer;
  }
  TempDir dir_;
  IMPFatalScope trappable_;
};

}  // namespace

TEST_F(LolDriver, ClaimedByNameAndSeventeenFields) {
  const std::string lights = Record(1, "51 30 36.0", "1 0 0", "none");
  struct Case {
    const char* name;
    std::string text;
    int claimed;
  } cases[] = {{"lights.txt", lights, 1},
               {"LIGHTS.TXT", lights, 1},
               {"harbour.lol", lights, 1},
               {"lights.dat", lights, 0},
               {"short.txt", "1|2|3|4|5|6|7|8|9|10|11|12|13|14|15|16\n", 0},
               {"noend.txt", "1|2|3|4|5|6|7|8|9|10|11|12|13|14|15|16|17", 0}};
  for (const Case& c : cases) EXPECT_EQ(Probe(Write(c.name, c.text)), c.claimed) << c.name;
  // A folder named like a list does not make its files lists.
  ::mkdir(dir_.file("lol.txt").c_str(), 0700);
  const std::string inside = dir_.file("lol.txt/lights.dat");
  WriteFile(inside, lights);
  EXPECT_EQ(Probe(inside), 0);
}

TEST_F(LolDriver, RecordsByIdWithDegreesAndCleanTexts) {
  const std::string path =
      Write("lights.txt", Record(1, "51 30 36.0", "1 15 0", "RED_LIGHT=ON&lsquo;") + "\n" +
                              Record(2, "50 0 0", "2 0 0", "^`~!$#@") + Record(3, "49 0 0", "3 0 0", "last", ""));
  FILE* fp = GDBOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr) << IMPErrString();
  EXPECT_EQ(fp2type(fp), LOL_FORMAT);
  GDBLayer_t* layer = LOLGetLayer(fp, 1);
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(LOLGetLayer(fp, 2), nullptr);
  EXPECT_EQ(LOLSegNext(fp, 116, 0), 1);
  EXPECT_EQ(LOLSegNext(fp, 116, 1), -1);
  EXPECT_STREQ(layer->pszName, "lights");
  ASSERT_EQ(layer->nFields, 17);
  EXPECT_EQ(LOLGetNextShapeId(layer, -1), 1);
  EXPECT_EQ(LOLGetNextShapeId(layer, 3), -1);
  // Shapes by id: 1, 2, then 1 again; 3 keeps its empty name in place.
  GDBShape* s = LOLGetShape(layer, 1);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->pasRecord[0].i, 1);
  EXPECT_NEAR(s->pasRecord[10].d, 51.51, 1e-7);
  EXPECT_NEAR(s->pasRecord[11].d, 1.25, 1e-7);
  EXPECT_STREQ(s->pasRecord[16].s, "RED LIGHT ON");
  s = LOLGetShape(layer, 2);
  EXPECT_EQ(s->pasRecord[0].i, 2);
  EXPECT_STREQ(s->pasRecord[16].s, "dms    ");
  EXPECT_EQ(LOLGetShape(layer, 1)->pasRecord[0].i, 1);
  s = LOLGetShape(layer, 3);
  EXPECT_STREQ(s->pasRecord[8].s, "");
  EXPECT_STREQ(s->pasRecord[9].s, "NE");
  EXPECT_EQ(LOLGetShape(layer, 4), nullptr);
  EXPECT_EQ(LOLGetShape(layer, 0), nullptr);

  // The data access layer places each point from the coordinate fields.
  GDBLayer_t* seen = GDBGetLayer(fp, 1);
  ASSERT_NE(seen, nullptr);
  int count = 0;
  GDBVertex* v = GDBGetVerticesRef(seen, 1, &count);
  ASSERT_EQ(count, 1);
  EXPECT_NEAR(v[0].x, 1.25, 1e-7);
  EXPECT_NEAR(v[0].y, 51.51, 1e-7);

  StringList meta = LOLMetaDataIO(fp, 0, 116, 1, nullptr);
  EXPECT_STREQ(FetchAuxEntry(meta, "LAYER_TYPE"), "POINTS");
  EXPECT_STREQ(FetchAuxEntry(meta, "XCoord_FieldID"), "longitude");
  // Writing keeps nothing of its own for the caller (the data access layer
  // drops a writer's result), and the derived layer type stays out of the file.
  EXPECT_EQ(LOLMetaDataIO(fp, 1, 116, 1, meta), nullptr);
  DestroyStringList(meta);
  GDBClose(fp);
  EXPECT_EQ(ReadFile(path + ".aux").find("LAYER_TYPE"), std::string::npos);

  EXPECT_EQ(LOLOpen(path.c_str(), "r+"), nullptr);
  EXPECT_EQ(IMPErrno(), 11);
  EXPECT_EQ(LOLClose(reinterpret_cast<FILE*>(&dir_)), -1);
  EXPECT_EQ(IMPErrno(), 177);
}

}  // namespace lol_test
