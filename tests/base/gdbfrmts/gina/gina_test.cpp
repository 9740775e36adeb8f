// VISION GINA files written here: the probe by version, tables and their
// class codes giving layers, coordinate kinds of the versions, quoted
// attribute values, values left out, and damaged definitions.
#include "base/gdbfrmts/gina/gina.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/debug.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "testsupport.h"

namespace gina_test {

namespace {

std::string Volume(const char* version, const std::string& features) {
  return std::string("! made for the tests\nudb-header ") + version +
         "\nudb-start\nudb-primary\n"
         "table roads ROAD 1\nfield NAME TEXT 20 0\nfield LANES NUM 4 0\nfield WIDTH NUM 8 2\nfc 100 100\n"
         "table empty EMPTY 2\nfield X TEXT 5 0\nfc 300 300\n"
         "table rivers RIVER 3\nfield RNAME TEXT 10 0\nfc 200 200\n"
         "udb-end-primary\nudb-feature\n" +
         features + "udb-end\n";
}

class GinaDriver : public ::testing::Test {
 protected:
  void SetUp() override { GIARegister(); }
  std::string Write(const std::string& text, const char* name = "roads.gin") {
    const std::string path = dir_.file(name);
    WriteFile(path, text);
    return path;
  }
  int Probe(const std::string& path) {
    GDBTestInfo* probe = GDBTestInfoMarshal(path.c_str(), nullptr);
    const int answer = GIATestOpen(probe);
    GDBTestInfoDestroy(probe);
    return answer;
  }
  TempDir dir_;
  IMPFatalScope trappable_;
};

}  // namespace

TEST_F(GinaDriver, VersionsLayersAndValues) {
  for (const char* version : {"2.5", "2.6", "2.7", "3.2"}) EXPECT_EQ(Probe(Write(Volume(version, ""))), 1) << version;
  for (const char* version : {"3.0", "1e300", "-1e300", "nan"})
    EXPECT_EQ(Probe(Write(Volume(version, ""))), 0) << version;

  const std::string features =
      "feat 7 999 1 2 p xy\ncoor 1 2\n"                                       // no table: "Default"
      "feat 10 100 3 4 l xy\ncoor 10 20 30 40\nattr \"MAIN, ROAD\",2,3.5\n"   // roads
      "feat 11 100 3 4 l xy\ncoor 50 60 70 80\nattr \"SIDE \"\"LANE\"\"\"\n"  // roads, values left out
      "feat 20 200 5 6 l xyz\ncoor 1 2 3 4 5 6\nattr THAMES\n";               // rivers, triples
  const std::string path = Write(Volume("2.7", features));
  FILE* fp = GDBOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr) << IMPErrString();
  EXPECT_EQ(fp2type(fp), GIA_FORMAT);
  // "Default" first; the table without features gives no layer.
  EXPECT_EQ(GIASegNext(fp, 116, 0), 1);
  EXPECT_EQ(GIASegNext(fp, 116, 2), 3);
  EXPECT_EQ(GIASegNext(fp, 116, 3), -1);
  GDBLayer_t* def = GIAGetLayer(fp, 1);
  GDBLayer_t* roads = GIAGetLayer(fp, 2);
  GDBLayer_t* rivers = GIAGetLayer(fp, 3);
  ASSERT_TRUE(def && roads && rivers);
  EXPECT_STREQ(def->pszName, "Default");
  EXPECT_STREQ(roads->pszName, "roads");
  EXPECT_STREQ(rivers->pszName, "rivers");
  EXPECT_EQ(GIAGetLayer(fp, 4), nullptr);
  ASSERT_EQ(roads->nFields, 7);
  EXPECT_EQ(roads->pasFieldDefn[5].nType, GDB_FIELD_INTEGER);
  EXPECT_EQ(roads->pasFieldDefn[6].nType, GDB_FIELD_DOUBLE);
  EXPECT_STREQ(roads->pasFieldDefn[6].pszFormat, "%8.2f");

  EXPECT_EQ(GIAGetNextShapeId(roads, -1), 10);
  EXPECT_EQ(GIAGetNextShapeId(roads, 10), 11);
  EXPECT_EQ(GIAGetNextShapeId(roads, 11), -1);
  // Read from the last down: each read goes back in the file.
  GDBShape* side = GIAGetShape(roads, 11);
  ASSERT_NE(side, nullptr);
  EXPECT_STREQ(side->pasRecord[4].s, "SIDE \"LANE\"");
  // Values the feature does not give are not the previous feature's.
  EXPECT_EQ(side->pasRecord[5].i, 0);
  GDBShape* main = GIAGetShape(roads, 10);
  ASSERT_NE(main, nullptr);
  EXPECT_STREQ(main->pasRecord[0].s, "100");
  EXPECT_EQ(main->pasRecord[1].i, 3);
  EXPECT_EQ(main->pasRecord[2].i, 4);
  EXPECT_STREQ(main->pasRecord[3].s, "l");
  EXPECT_STREQ(main->pasRecord[4].s, "MAIN, ROAD");
  EXPECT_EQ(main->pasRecord[5].i, 2);
  EXPECT_EQ(main->pasRecord[6].d, 3.5);
  ASSERT_EQ(main->nVertices, 2);
  EXPECT_EQ(main->pasVertices[1].x, 30);
  side = GIAGetShape(roads, 11);
  EXPECT_EQ(side->pasRecord[5].i, 0);
  EXPECT_EQ(side->pasRecord[6].d, 0);
  GDBShape* river = GIAGetShape(rivers, 20);
  ASSERT_NE(river, nullptr);
  ASSERT_EQ(river->nVertices, 2);
  EXPECT_EQ(river->pasVertices[1].x, 4);
  EXPECT_EQ(river->pasVertices[1].z, 6);
  EXPECT_EQ(GIAGetShape(rivers, 7), nullptr);
  GDBVertex low{}, high{};
  GDBGetExtents(roads, &low, &high);
  EXPECT_EQ(low.x, 1);
  EXPECT_EQ(high.x, 70);
  EXPECT_EQ(GIAClose(fp), 0);

  EXPECT_EQ(GIAOpen(path.c_str(), "r+"), nullptr);
  EXPECT_EQ(IMPErrno(), 46);
}

TEST_F(GinaDriver, NewerCoordinateLinesAndDamage) {
  const std::string path =
      Write(Volume("3.2", "feat 30 200 1 1 l\ncoor 9 9 9 9 xycz 12.5 100 200 110 210\ncoor 0 0 0 0 300 400\n"));
  FILE* fp = GIAOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr);
  GDBLayer_t* rivers = GIAGetLayer(fp, 1);
  ASSERT_NE(rivers, nullptr);
  EXPECT_STREQ(rivers->pszName, "rivers");
  GDBShape* s = GIAGetShape(rivers, 30);
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->nVertices, 3);
  EXPECT_EQ(s->pasVertices[0].x, 100);
  EXPECT_EQ(s->pasVertices[0].z, 12.5);
  EXPECT_EQ(s->pasVertices[1].y, 210);
  EXPECT_EQ(s->pasVertices[1].z, 12.5);
  EXPECT_EQ(s->pasVertices[2].x, 300);
  EXPECT_EQ(s->pasVertices[2].z, 0);
  GIAClose(fp);

  for (const char* features : {"feat 1 2\n", ""}) {
    std::string text = Volume("2.7", features);
    if (!*features) text.replace(text.find("fc 200 200"), 10, "fc 200");
    fp = GIAOpen(Write(text, "bad.gin").c_str(), "r");
    ASSERT_NE(fp, nullptr);
    EXPECT_EQ(GIASegNext(fp, 116, 0), -1);
    EXPECT_NE(std::string(IMPErrString()).find("on line"), std::string::npos) << IMPErrString();
    GIAClose(fp);
  }
}

// The driver's traces written while the object lives, at the level that
// shows the readers' restarts (the runtime's own traces are left out).
std::string gTrace;
struct TraceCapture {
  int level = DebugMode;
  DebugHandler old = InstallDebugHandler([](const char* text) {
    if (std::strstr(text, "GIA") || std::strstr(text, "GINA")) gTrace += text;
  });
  TraceCapture() {
    gTrace.clear();
    DebugMode = 3;
  }
  ~TraceCapture() {
    InstallDebugHandler(old);
    DebugMode = level;
  }
};

TEST_F(GinaDriver, ReadsThatGoBackInTheFileAreTracedAsRestarts) {
  TraceCapture capture;
  EXPECT_EQ(Probe(Write(Volume("3.0", ""), "old.gin")), 0);
  EXPECT_NE(gTrace.find("Cannot read GINA file version 3.0\n"), std::string::npos) << gTrace;

  // In the file: 7 (Default), 10 and 11 (roads), 20 (rivers).
  const std::string path =
      Write(Volume("2.7",
                   "feat 7 999 1 2 p xy\ncoor 1 2\nfeat 10 100 3 4 l xy\ncoor 10 20 30 40\n"
                   "feat 11 100 3 4 l xy\ncoor 50 60 70 80\nfeat 20 200 5 6 l xy\ncoor 1 2 3 4\n"));
  FILE* fp = GIAOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr);
  GDBLayer_t* layers[] = {GIAGetLayer(fp, 1), GIAGetLayer(fp, 2), GIAGetLayer(fp, 3)};
  ASSERT_TRUE(layers[0] && layers[1] && layers[2]);
  const char* next = "<GIAGetNextShapeId(): rewind for layer restart>\n";
  const char* shape = "<GIAGetShape(): rewind for layer restart>\n";
  const struct {
    int layer;  // 0 Default, 1 roads, 2 rivers
    bool walk;  // GetNextShapeId, else GetShape
    int id, result;
    const char* trace;
  } steps[] = {
      {1, true, -1, 10, next},   // every walk starts at the top
      {1, false, 10, 1, ""},     // the feature just read
      {1, true, 10, 11, ""},     // onwards
      {1, false, 10, 1, shape},  // behind the feature read last
      {1, true, 10, 11, ""},     // from the current feature on
      {2, true, -1, 20, next},   //
      {0, false, 7, 1, shape},   // another layer read further on
      {1, true, 11, -1, next},   // another layer read further back
      {2, false, 99, 0, shape},  // not in the layer: read to the end twice
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(std::to_string(step.layer) + (step.walk ? " next " : " shape ") + std::to_string(step.id));
    gTrace.clear();
    GDBLayer_t* layer = layers[step.layer];
    if (step.walk)
      EXPECT_EQ(GIAGetNextShapeId(layer, step.id), step.result);
    else
      EXPECT_EQ(GIAGetShape(layer, step.id) != nullptr, step.result == 1);
    EXPECT_EQ(gTrace, step.trace);
  }
  GIAClose(fp);
}

}  // namespace gina_test
